// The piece route search as a plain depth-first walk over self-avoiding king walks, kept as the
// reference the product's route search is checked against: it tries the steps towards the
// target first, keeps the first shortest walk, cuts walks that cannot beat the best one and,
// from 12 squares on, walks that come back next to an earlier square of their own. Its cost
// grows with the number of such walks, so it carries a budget of visited walk squares.
#pragma once

#include <cstdint>

#include "engine/patterns/man_route.h"

namespace tarnwick::testing_route {

struct TWalkBudget {
    std::int64_t m_nLeft = 0;    // squares the walk may still visit
    bool m_bExhausted = false;   // set when it ran out (the answer then means nothing)
};

// FindPieceRoute's contract, answered by the walk (see engine/patterns/man_route.h).
std::uint8_t FindPieceRouteByWalk(const TChessboard& node, int ff, int fr, int tf, int tr, const std::uint8_t* pMap,
                                  std::uint8_t* pPath, int nDepth, const TRouteContext& ctx, TWalkBudget& budget,
                                  std::uint8_t nBest = ROUTE_NONE) noexcept;

}  // namespace tarnwick::testing_route
