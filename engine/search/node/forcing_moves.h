// Threat tests of a Black-to-move node and the count of forcing first moves that the root
// drivers use to plan their threads.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Black to move and not in check: after a Black pass White mates in one.
[[nodiscard]] bool ThreatensMateInOne(TChessboard& node);
// The same, or after the pass White mates within three plies (the plies capped at 3).
[[nodiscard]] bool ThreatensMateInTwo(TChessboard& node);

// The number of first moves that give check, or that threaten a mate in one or in two; each move
// is made into the node's stack slot (the node needs search data). Refused moves do not count.
[[nodiscard]] std::uint8_t CountForcingFirstMoves(TChessboard& node, std::uint8_t nCount, const TMove* pMoves);

}  // namespace tarnwick
