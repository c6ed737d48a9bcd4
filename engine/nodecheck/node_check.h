// The per-node test of the active special heuristics: after a Black reply, does the position
// still keep every heuristic in force, and can White still mate in the moves left?
//
// Least form: the heuristic blocks and the mate-impossible rules are not here yet, so every node
// passes. A pass only lets a line stand; callers never read it as a proof. Each call is counted
// per thread so that tests can see which searches ask.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

enum TSpecialHeuristicsVerdict : std::uint8_t {
    SHV_PASS = 0,
    SHV_REJECT = 1,
    SHV_IMPOSSIBLE = 2,
    SHV_DOUBTFUL = 0xFF,
};

// The node after a Black reply (White to move).
[[nodiscard]] TSpecialHeuristicsVerdict CheckSpecialHeuristics(TChessboard& node);

// Calls of CheckSpecialHeuristics made on this thread so far.
[[nodiscard]] std::uint64_t NodeChecksOnThisThread() noexcept;

}  // namespace tarnwick
