// Measures of the Black king's surroundings the full reply scorers take: how far the king is from
// the centre over squares White does not attack, whether a Black pawn near it lost its guard with
// the last move, and how many White officers stand next to it that it could take one by one.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// King steps from the Black king's square to an empty centre square (c3-f6), every square after
// the first not attacked by White with the Black king lifted; capped at 6 (no way counts as 6).
// The plain count also lets the second step go onto a White man White does not guard (the king
// takes it on the way); the through-empty count enters empty squares only. The board is restored.
[[nodiscard]] std::int8_t CountBlackKingStepsToCentre(TChessboard& b) noexcept;
[[nodiscard]] std::int8_t CountBlackKingStepsToCentreThroughEmpty(TChessboard& b) noexcept;

// A Black pawn within three files and ranks of the Black king is not attacked by Black here but
// was on the parent node. False without a parent.
[[nodiscard]] bool HasBlackPawnNearKingLostGuard(const TChessboard& b) noexcept;

// Low byte: White officers (bishop, rook, queen, knight) next to the Black king. High byte, only
// when there are two or more: how many of them the king can take one after another (unguarded,
// or guarded only by officers it takes before).
[[nodiscard]] std::uint16_t CountWhiteOfficersNextToBlackKing(const TChessboard& b) noexcept;

}  // namespace tarnwick
