// Static mobility tests on one node: squares Black's pawns deny to White pieces, trapped White
// knights, Black men that can move or are blocked, the White king's flights, and the single-
// blocker line test of the short mate searches. Nothing is changed for good: a man lifted for a
// test is back before the function returns.
//
// Black's pin rule here: a Black man may leave its square in a direction when it shares no line
// with its king; or it stands on the board's edge and the king is off the edge or on another
// edge line (the line leaves the board at the man); or the step runs along the line; or it is not
// pinned.
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// A White piece cannot use the square: a White pawn there is blocked by a Black man in front with
// nothing to take, or the square (not holding a Black piece) is guarded by a Black pawn.
[[nodiscard]] bool IsSquareDeniedByBlackPawns(const TChessboard& b, int f, int r) noexcept;
// Every knight jump from nSq on the board lands on a denied square.
[[nodiscard]] bool IsWhiteKnightTrapped(const TChessboard& b, int nSq) noexcept;
// The White queen on nSq cannot get out: in every direction the neighbour is off the board, a
// denied square (an empty one starts a slide that finds no usable square), a corner, or an edge
// square from which the next square inwards is denied. A square in a slide is usable when it is not
// denied and holds no White man or a White man with a safe move (WhitePieceHasSafeMove; the king:
// a free square).
[[nodiscard]] bool IsWhiteQueenTrapped(TChessboard& b, int nSq) noexcept;
// The White rook on nSq cannot get out: along each of its lines, up to a White man or the first
// Black man, every square is denied by Black's pawns or attacked by Black.
[[nodiscard]] bool IsWhiteRookTrapped(const TChessboard& b, int nSq) noexcept;
// The Black rook on (f, r) can step to a neighbour on its rank or file (empty or White) under the
// pin rule.
[[nodiscard]] bool CanBlackRookMove(const TChessboard& b, int f, int r) noexcept;
// The Black knight on (f, r) has a jump onto a square without a Black man, and is not pinned.
[[nodiscard]] bool CanBlackKnightMove(const TChessboard& b, int f, int r) noexcept;
// Squares next to the White king without a White man that Black does not attack, the king lifted.
[[nodiscard]] int CountWhiteKingFlightSquares(TChessboard& b) noexcept;
// Every Black man but the king is blocked now: a pawn by a man in front (not the Black king) with
// nothing to take, a piece by Black men (not the king) on every square it could step to.
[[nodiscard]] bool AreBlackPiecesBlocked(const TChessboard& b) noexcept;
// As AreBlackPiecesBlocked, but a pawn is followed down its file: a Black man (not the king) or
// the White king further down stops it for good; a White man beside its path that it could take
// on a run that is not stopped frees it.
[[nodiscard]] bool AreBlackPiecesBlockedLongTerm(const TChessboard& b) noexcept;
// Apart from White's single queen and the kings nothing can move: at least 8 plies remain, Black
// has two or more queens, rooks, bishops and knights, White exactly one queen; with the queen
// lifted every Black man but the king is blocked (nVariant 0: now, else for good) and every White
// man stands frozen behind a defended Black pawn (IsWhiteFrozenByBlackPawns). The queen is back on
// return.
[[nodiscard]] bool IsNoMovePosition(TChessboard& b, int nVariant) noexcept;
// The walk of a Black pawn that has just captured onto (f, r): true when it is stopped for good.
[[nodiscard]] bool IsBlackPawnRunStopped(const TChessboard& b, int f, int r) noexcept;

// The White slider on nSq has exactly one man between itself and the Black king: nSq shares a
// rank or file (the man a White rook or queen) or a diagonal (a White bishop or queen) with the
// king, and the first man towards the king is not a Black slider of that line (a Black rook or
// queen on a rank or file, a Black bishop or queen on a diagonal), with nothing behind it.
[[nodiscard]] bool HasSingleBlockerToBlackKing(const TChessboard& b, int nSq) noexcept;

}  // namespace tarnwick
