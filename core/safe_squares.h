// Mobility counts of a Black queen or rook: the directions in which it has a safe destination. A
// square is acceptable when White does not attack it, or when Black covers it and White's cheapest
// attacker there is worth trading against (the queen: a White queen; the rook: a rook or queen).
// The counts lift the man (the ray counts the neighbouring square) for the attack tests and put it
// back.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Of the 8 (the rook: 4) directions from the Black man on nSq, those with a safe destination.
[[nodiscard]] std::uint8_t CountSafeSquaresOfBlackMan(TChessboard& b, int nSq) noexcept;
[[nodiscard]] std::uint8_t CountSafeSquaresOfBlackRook(TChessboard& b, int nSq) noexcept;
// The same counted from the neighbouring square nN, the direction (dx, dy) from nN back to the man
// left out (the queen: both ways along that line).
[[nodiscard]] std::uint8_t CountSafeQueenRaysFromSquare(TChessboard& b, int nN, int dx, int dy) noexcept;
[[nodiscard]] std::uint8_t CountSafeRookRaysFromSquare(TChessboard& b, int nN, int dx, int dy) noexcept;

}  // namespace tarnwick
