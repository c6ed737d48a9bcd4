// Node predicates of the core that read or write the thread's search data or the problem record:
// the search-side forms of the safe-move repetition test, the strict king-surround flag and the
// switch to the extended-edge heuristic for the preliminary pass.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// HasSafeMove2 with the problem's stipulation (search plies) as the limit of the repetition test;
// the node's root plies when it has no problem.
[[nodiscard]] bool HasSafeMove2InSearch(TChessboard& node, int nSq) noexcept;

// Sets the thread's strict flag of SH_ASSERTBLACKKINGSURROUNDED when IsStrictBlackKingSurround
// holds; never clears it. The node needs search data.
void DetectStrictBlackKingSurround(TChessboard& node) noexcept;

// For the preliminary pass (thread flag set) of a FindForcedMate search: saves Heur in the thread
// data, replaces SH_KEEPKINGONTHEEDGE and SH_ASSERTBLACKKINGSURROUNDED by SH_KEEPKINGWITHINEXTEDGE
// and recomputes HeurParams. False, nothing changed, otherwise.
bool SwitchToKeepKingWithinExtEdge(TChessboard& node) noexcept;

// x lies strictly between x1 and x2 and y strictly between y1 and y2, the corners in either
// order; all compared as signed bytes.
[[nodiscard]] constexpr bool IsStrictlyInsideRectangle(std::int8_t x, std::int8_t y, std::int8_t x1, std::int8_t y1,
                                                       std::int8_t x2, std::int8_t y2) noexcept {
    const auto between = [](std::int8_t v, std::int8_t a, std::int8_t b) { return (a < v && v < b) || (b < v && v < a); };
    return between(x, x1, x2) && between(y, y1, y2);
}

}  // namespace tarnwick
