// Small line tests: how far a White slider on a square could move, and the White king's steps off
// a royal battery. (Whether a man sees both its own king and a target is
// engine/patterns/black_line_escapes.h.)
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The squares a White bishop-mover (rook-mover) on nSq could move to: the empty squares of each
// ray and a first Black man; a White man ends the ray uncounted. The square's own content is not
// looked at. 0 to 13 (0 to 14).
[[nodiscard]] int CountDiagonalReachForWhite(const std::uint8_t* pBoard, int nSq) noexcept;
[[nodiscard]] int CountLineReachForWhite(const std::uint8_t* pBoard, int nSq) noexcept;
// With (f, r) on an open line from the White king and a White slider of that line's kind behind
// the king: appends the king's steps off the line to squares Black does not attack with the king
// lifted (from = the king's square, extra 0). Returns the number appended.
int AddWhiteKingUnmaskingMoves(TChessboard& node, int f, int r, TMove* pOut) noexcept;

}  // namespace tarnwick
