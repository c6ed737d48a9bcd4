// Tests of White's passed pawns and of Black's replies that the scorer of White's lists asks:
// whether a White pawn runs through against the Black king and a lone Black bishop, which squares
// the Black king can walk to, whether every Black reply to a move loses, and whether White's men
// below a square still hold. Moves are tried on the next slots of the thread's node stack; the
// given node is left as it came.
#pragma once

#include <array>
#include <cstdint>

#include "core/chessboard.h"
#include "engine/search/node/line_attack_probes.h"
#include "core/types.h"

namespace tarnwick {

using TBlackKingRegion = TSquareListN<64>;

// The White pawn on (f, r) runs to promotion: Black has no officer but at most a bishop that cannot
// stop it, the Black king outside the pawn's square or unable to reach its file, and the file
// ahead free of Black men, White pawns and Black pawns beside it.
[[nodiscard]] bool CanWhitePawnOutrunDefence(TChessboard& node, int f, int r);
// The Black bishop on nBishop stops the White pawn on (f, r) in time.
[[nodiscard]] bool CanBlackBishopStopPawn(TChessboard& node, int nBishop, int f, int r);
// The squares the Black king can walk to by king steps over squares White does not attack and no
// Black man holds (its own square first unless it is in check).
void CollectBlackKingRegion(TChessboard& node, TBlackKingRegion& region);
// The first man below (f, r) on its file is a White pawn that outruns the defence.
[[nodiscard]] bool IsPawnBelowUnstoppable(TChessboard& node, int f, int r);
// Some White pawn outruns the defence and has the moves it needs within the node's plies.
[[nodiscard]] bool CanWhitePawnPromoteInTime(TChessboard& node);
// Breadth-first bishop moves over empty squares from the squares the caller set to 0 (every other
// entry 255); a man's square gets its distance but lines stop there.
void FillBishopDistanceMap(const TChessboard& node, std::array<std::uint8_t, 64>& map) noexcept;
// White's men below (f, r) on its file and the two beside it still hold: no king or pawn there,
// and no piece covering the file below the square is trapped; on the first rank, the White king
// stands at least two squares away.
[[nodiscard]] bool IsWhiteSupportBelowSquareIntact(TChessboard& node, int f, int r);
// child: Black to move after White's move. Every Black reply loses: the moved piece hangs, a White
// pawn then promotes in time, or a pawn break behind White's pawn capture wins; a rejected reply
// or one that takes a White piece does not. No reply: true only when Black is mated.
[[nodiscard]] bool DoAllBlackRepliesLose(TChessboard& child);


// Some White officer reaches the path of the Black pawn on nPawn in time: its square in one move,
// or a square of its way down in two (a queen any square Black does not attack).
[[nodiscard]] bool CanWhiteStopBlackPawn(TChessboard& node, int nPawn);
// The White rook / bishop on nFrom reaches (tf, tr) within nMoves (1 or 2) moves.
[[nodiscard]] bool CanWhiteRookReachSquare(TChessboard& node, int nFrom, int tf, int tr, int nMoves);
[[nodiscard]] bool CanWhiteBishopReachSquare(TChessboard& node, int nFrom, int tf, int tr, int nMoves);
// A White slider on nFrom can use the line to nTo: at most one man stands between, and it gives
// way (the White king, a Black man White can take, an unpinned White piece, a pawn that can step
// off the line).
[[nodiscard]] bool IsLineOpenForWhite(TChessboard& node, int nFrom, int nTo);


// Black to move: every Black reply is answered by a material win of White (its value plus
// nMargin) within nPlies (odd), by the shared material-gain search. No reply: true exactly when Black is in check.
[[nodiscard]] bool DoesWhiteWinMaterialAfterEveryReply(TChessboard& node, int nPlies, int nMargin, int nEdge);

}  // namespace tarnwick
