// The relaxation of the special heuristics between passes. A pass under the heuristics can miss
// a mate; TryRelaxSpecialHeuristics then makes the set one step less selective (the next pass is
// "1b", "1c", ...) and returns 0 once nothing is left to relax, when the pass without heuristics
// follows. The order of the steps is fixed.
#pragma once

#include <cstdint>
#include <utility>

#include "core/chessboard.h"

namespace tarnwick {

inline constexpr std::uint8_t kRelaxTimeDependentStep = 255;  // the result of the time-dependent extra stage
inline constexpr std::uint8_t kRelaxMaxSteps = 255;           // a ladder that would run longer ends with 0
inline constexpr std::uint8_t kRelaxStampedSteps = 64;        // steps beyond it take no time-dependent stage

// One step on the root node of a pass (at a Black-to-move node the step is made on its parent).
// 0: no further pass with heuristics; 1: the set was relaxed; 255: the time-dependent extra
// forced-mate stage was taken (counted apart in the pass total).
std::uint8_t TryRelaxSpecialHeuristics(TChessboard& node);

// The dry run: calls the step until it returns 0 and reports (steps, time-dependent steps),
// leaving the node, the problem record and the thread's search state as they were. It writes
// nothing another thread reads: the step stamps are only read (an unset one counts the stage as
// possible), the safe-mode switch is kept in a copy, and no log line is written.
std::pair<std::uint64_t, std::uint64_t> CountRelaxationSteps(TChessboard& node, bool bStopWhenEdgeFree);

// The steady tick count (milliseconds) the time-dependent step reads; injectable for tests,
// nullptr restores the platform's.
using TRelaxationTickSource = std::uint64_t (*)();
void SetRelaxationTickSource(TRelaxationTickSource fn) noexcept;

// Fills the relaxation entries of the search's hook table (called by InstallHeuristics).
void InstallRelaxation();

}  // namespace tarnwick
