// Brute-force and hybrid runs. A brute-force run searches without special heuristics, on every
// logical processor, for all keys, to show that no (further) key exists. A hybrid run first
// solves with heuristics for one key and then runs the brute-force phase for the duals; the
// brute-force phase keeps the register of the first so that what it proved is not searched again.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"

namespace tarnwick {

enum class TBruteForceMode : std::uint8_t { Off = 0, BruteForce = 1, Hybrid = 2 };

// The mode a run takes: the one asked for (a menu command), else the problem's own option
// (HYBRIDBRUTEFORCE over BRUTEFORCE), else Off.
[[nodiscard]] TBruteForceMode BruteForceModeFor(const TChessProblem& problem, TBruteForceMode eAsked) noexcept;

// The entry that solves one phase (SolveProblemWithThreads in the product, a fake in tests).
using TPhaseSolver = std::function<TSolveOutcome(TChessProblem&, const TSolveRequest&)>;
// Told when a phase begins: 1 the heuristic phase, 2 the brute-force phase (the display of the
// run starts afresh then).
using TPhaseStarted = std::function<void(int nPhase)>;

// Runs the phases of the mode (not Off) on the problem. bRegression: regression runs never run
// brute-force problems: the outcome is empty and says that nothing was searched (m_bNotSearched),
// so that no one reads it as "no key".
// The brute-force phase runs when the mode is BruteForce, or after a heuristic phase that was
// neither stopped nor timed out nor failed. Keys the heuristic phase proved stay in the outcome
// even when the brute-force phase is stopped. The problem's brute-force byte, hybrid phase,
// safe mode and run override are put back however the phases end (exceptions pass through).
[[nodiscard]] TSolveOutcome SolveBruteForce(TChessProblem& problem, const TSolveRequest& request,
                                            TBruteForceMode eMode, bool bRegression, const TPhaseSolver& fnSolve,
                                            const TPhaseStarted& fnPhase = {});

// The threads of the brute-force phase: every logical processor, within the window's range.
[[nodiscard]] int BruteForceThreadCount() noexcept;

// What the brute-force phase runs with: the register of the phase before kept, safe mode, two
// multithreading levels, no scheduler, every processor, no heuristics at the root, quicker mates
// sought to #2. The run's settings box reads the phase from here too.
[[nodiscard]] TRunSettingsOverride BruteForcePhaseOverride() noexcept;

}  // namespace tarnwick
