// Can Black bring a man to a square in time? A geometric test of two-move routes (the man's own
// route, or a step aside that opens a Black slider's line), the same asked of every other Black
// man, and whether Black has a legal checking move. Used by the promotion tests: whether a White
// pawn's promotion square can still be covered. The node leaves as it came.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The Black man on nFrom can get to nTo within two moves of its own, or by stepping out of the
// line of a Black slider behind it that then reaches nTo. The second move is judged on the current
// board; White's reply in between is not considered. One-move reach is not a route.
[[nodiscard]] bool CanBlackPieceReachSquare(TChessboard& node, int nFrom, int nTo) noexcept;

// Some Black man other than the one on (f, r) reaches it that way; pinned men are left out (the
// king is not pin-tested, and pawns that keep to their pin line are not either).
[[nodiscard]] bool CanAnotherBlackManReachSquare(TChessboard& node, int f, int r) noexcept;

// Black (to move) has a legal move that gives check (in check: an evasion that gives check).
// Every legal move is made on a copy without the heuristics. bPiecesOnly: moves of Black's king and
// pawns do not count.
[[nodiscard]] bool BlackHasCheckingMove(const TChessboard& node, bool bPiecesOnly = false) noexcept;

}  // namespace tarnwick
