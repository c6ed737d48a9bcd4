// Mates won by marching the White king up to the Black king while Black can do nothing useful:
// Black has a rook or queen but no checks, its other men are tied up, and White's few free
// pieces keep giving safe checks. The tests make moves on local copies; the node is left as it
// came.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The position has the shape of a king march (see the cpp for the eight conditions); with
// bRequireDLFU the guard list must be on.
[[nodiscard]] bool CanWhiteKingMarchToBlackKing(TChessboard& node, bool bRequireDLFU);
// A short forcing line (White checks, or at depth 2 and more the march candidates, each answered
// by Black's only reply) after which the position has that shape.
[[nodiscard]] bool FindWhiteKingMarchLine(TChessboard& node, int nDepth);
// White's moves that check, leave Black one legal move, threaten mate, or win material against
// a boxed king; made on copies. Returns the count written to pOut (room for kMaxMovesPerNode).
int CollectWhiteMarchMoves(TChessboard& node, TMove* pOut);
// Black's only reply that escapes at once (the king with at most one flight); false with two.
[[nodiscard]] bool FindOnlyBlackReply(TChessboard& node, TMove& out);
// Black's only reply after which White has no mate within the plies left.
[[nodiscard]] bool FindOnlyBlackDefence(TChessboard& node, TMove& out);
// Black pieces (not king or pawns) with a move that escapes mate in one and is not simply lost;
// at White to move after a White pass. Men on the guard list are not counted.
[[nodiscard]] int CountFreeBlackPieces(TChessboard& node);
// The Black man on (f, r) has a legal move (pins respected; the king: a flight square).
[[nodiscard]] bool BlackManHasLegalMove(const TChessboard& node, int f, int r);
[[nodiscard]] bool CanBlackBishopMove(const TChessboard& node, int f, int r) noexcept;
// The empty promotion square (f, 7) with a White pawn below it that no other White man covers,
// attacked by exactly one Black man with the pawn lifted.
[[nodiscard]] bool IsPromotionSquareGuardedOnce(TChessboard& node, int f, int r);
// Black to move: some move of the man on nSq is rejected or leaves White without a mate in one;
// White to move: asked after a White pass (in check: after every evasion).
[[nodiscard]] bool BlackManHasMoveAvoidingMateInOne(TChessboard& node, int nSq);
// White to move: no White mate in one, nor within the remaining plies up to three moves (a
// longer problem is asked for three moves only).
[[nodiscard]] bool IsFreeOfShortWhiteMate(TChessboard& c);

}  // namespace tarnwick
