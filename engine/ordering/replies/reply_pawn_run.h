// How far a Black pawn can run to promotion as the reply scorer judges it after a reply: stopped,
// running through, or running through unless White finds an answer. Ordering only.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

inline constexpr std::uint8_t PAWN_RUN_STOPPED = 0;
inline constexpr std::uint8_t PAWN_RUN_THROUGH = 1;
inline constexpr std::uint8_t PAWN_RUN_UNLESS_ANSWERED = 255;

// The Black pawn on (f, r): can it walk down its file to the first rank? With Black to move a
// capture onto a White man diagonally below (itself running on from there) lets it through; with
// White to move a White pawn or king taking it, or (unless White has a single piece and a Black
// pawn takes back) another White man taking it, stops it. Each square of the way stops it when a
// White man or a Black pawn stands there, when White covers it (with a thorough count of attackers
// and defenders where the material makes that matter) or when White's king stands beside it
// unguarded. The board is as it was on return.
[[nodiscard]] std::uint8_t RateSquareAgainstBlack(TChessboard& b, int f, int r) noexcept;

}  // namespace tarnwick
