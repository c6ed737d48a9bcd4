// Material tests of the position after a Black reply: the White officer a checking Black slider
// skewers behind the White king, and White's strongest officer when it is the only one of its
// class.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// White in check from a Black bishop, rook or queen (under a double check the man that moved):
// the square of the White officer first behind the king on the checking line when it is worth
// more than the checker, as much and White's only one of its class, or unguarded; 255 otherwise.
[[nodiscard]] std::uint8_t FindOfficerSkeweredBehindWhiteKing(const TChessboard& b) noexcept;

// The White queen's square when White has exactly one; without queens the rook's when exactly
// one; without rooks the square of the only bishop or knight. 255 otherwise.
[[nodiscard]] std::uint8_t FindSoleStrongestWhiteOfficer(const TChessboard& b) noexcept;

}  // namespace tarnwick
