// Material tests of the position after a Black reply: the White officer a checking Black slider
// skewers behind the White king, White's strongest officer when it is the only one of its class,
// and the Black men White can win around a square.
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

// The Black men White wins around q (White to move): Black officers a knight's jump from q that
// an unpinned White knight takes for nothing, and the first Black man on each of the five lines
// from q along its rank, up its file and up its two diagonals that a White line piece takes for
// nothing, or that stands beside q and the White king with neither q nor (the king lifted) the
// man guarded by Black. A man Black can take back is not counted (a Black king in check takes back
// only by itself). 0 when none; else 1, 2 with a Black officer among them, 3 when that officer is
// Black's only officer, or its only rook or queen. The board is as it was on return.
[[nodiscard]] std::uint8_t RateWinnableBlackMenAroundSquare(TChessboard& b, int q) noexcept;

}  // namespace tarnwick
