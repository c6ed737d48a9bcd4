// The most the side to move can win with its very next move, in material units (9 a queen or a
// promotion, 5 a rook, 3 a bishop or knight, 1 a pawn, 0 nothing): a safe promotion first, then
// the capture of a man the other side cannot simply take back, dearest kind first. Static: men are
// lifted for a moment and put back, nothing else changes.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

[[nodiscard]] std::uint8_t GetWhiteImmediateGain(TChessboard& b) noexcept;

// White (Black) can take the man on nSq: the king when the square stays unguarded, another man,
// or en passant right after the double step; in check only the checker, or with the king.
[[nodiscard]] bool CanWhiteTakeOn(TChessboard& b, int nSq) noexcept;
[[nodiscard]] bool CanBlackTakeOn(TChessboard& b, int nSq) noexcept;

}  // namespace tarnwick
