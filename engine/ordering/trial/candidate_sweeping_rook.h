// The sweeping rook: White's first rook is to take Black's pawns one by one. Before the special
// scorer's loop, AnalyseSweepingRook looks for a Black pawn the rook can take now (a negative
// square) or win after one rook move onto its file (a positive square), without letting another
// Black pawn break through; the scorer's rook rules read the answer. Behind the capture decisions
// stands a small threat search: White moves that threaten mate, and whether Black can stop it.
// Temporary board changes are undone before every return; tries use the node stack's next slots.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White to move: 0 nothing, -p take the pawn on p now, +p a rook move wins the pawn on p. When the
// piece-square cache is not valid, the first White rook's square is written into its first rook
// slot (and stays there).
[[nodiscard]] int AnalyseSweepingRook(TChessboard& node);
// The Black pawn first above nSq on its file that White's rook can take (undefended, and safe to
// take or the capture verified), else 0.
[[nodiscard]] std::uint8_t FindTakeablePawnAbove(TChessboard& node, int nSq);
// A low Black pawn and a third-rank pawn beside a first-rank square a Black man (not the king)
// can take on: a pawn may break through when the rook leaves file nFile.
[[nodiscard]] bool HasBlackPawnBreakThreat(const TChessboard& node, int nFile) noexcept;
// Black to move: a Black man other than the one on nSq can come to defend nSq safely.
[[nodiscard]] bool CanBlackDefendSquare(TChessboard& node, int nSq);
// White to move: the White moves that threaten mate (or, ahead in material, that leave the Black
// king no more flights than they take). pOut needs room for kMoveListCapacity moves.
std::uint8_t ListWhiteThreatMoves(TChessboard& node, TMove* pOut);
// Black (after a White pass when White is to move) can bring a man to bear on nSq without being
// mated in one.
[[nodiscard]] bool CanBlackReachSquareUnmated(TChessboard& node, int nSq);
// Black to move, not in check: after a Black pass White mates in one (the move is recorded).
[[nodiscard]] bool ThreatensMateAfterBlackPass(TChessboard& node);
// Black to move: before any reply that takes the threatening man on nThreat, one covers the mate
// square nMate.
[[nodiscard]] bool CanBlackCoverMateSquare(TChessboard& node, int nMate, int nThreat);
// Below the root: the square of the Black officer that moved last within nine plies and still
// stands there, else -1.
[[nodiscard]] int FindLastMovedBlackOfficer(const TChessboard& node) noexcept;
// The moves of the Black pawn on (f, r) (a promotion counts 4), pins respected.
[[nodiscard]] int CountBlackPawnMovesFrom(const TChessboard& node, int f, int r) noexcept;
// Black's pawn moves: the sum over the pawns; in single check the pawns' legal evasions; in double
// check 0.
[[nodiscard]] int CountBlackPawnMoves(TChessboard& node) noexcept;
// Some Black officer can be won: a defended one attacked by a White pawn (a queen by anything worth
// less than 6), an undefended one attacked at all.
[[nodiscard]] bool IsBlackOfficerEnPrise(const TChessboard& node) noexcept;

}  // namespace tarnwick
