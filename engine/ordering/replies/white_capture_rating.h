// The capture-rating rule asked for the cheapest White taker: White wins the man on a square when
// it is worth more than White's cheapest direct taker, or when Black cannot take back.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The cheapest White man (its square) that takes on (f, r) profitably under the rule, the man on
// nSkip left out (255 skips nothing); 255 when there is none. Under the sweeping-rook heuristic
// only White rooks count as takers.
[[nodiscard]] std::uint8_t FindCheapestWhiteAttacker(const TChessboard& b, int f, int r, int nSkip) noexcept;

}  // namespace tarnwick
