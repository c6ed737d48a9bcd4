// The special heuristics a problem's start position is detected with, found as a solve start
// finds them: the problem's search data attached, its start position made the root, White's
// first moves prepared (which runs the detection unless the run is a later position's). Used by
// the search of the collection by heuristics.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tarnwick {

class TChessProblem;

struct TDetectedHeuristics {
    std::uint32_t m_uFlags = 0;   // the root's Heur after the preparation; 0 for none
    std::uint8_t m_ucSafeMode = 0;  // the problem's SafeMode byte after it
};

// A Black king in check, a refused start position or a root of 3 plies or fewer detects nothing.
// bReleaseMemory: the problem's registers and search data are given back afterwards (a problem
// that is not the one shown). The root keeps the set it was detected with.
[[nodiscard]] TDetectedHeuristics DetectProblemHeuristics(TChessProblem& problem, bool bReleaseMemory);

// After DetectProblemHeuristics without release, on the root it prepared (nothing without one):
// the edge heuristics switched to the extended edge as a forced-mate search's preliminary pass
// would (true when the set changed); one relaxation step as the passes take it, giving the set
// after it (0: no step left) and whether it was the time-dependent step; the set as the solution
// text names it.
[[nodiscard]] bool SwitchProblemToExtEdge(TChessProblem& problem);
[[nodiscard]] std::pair<std::uint32_t, bool> RelaxProblemHeuristics(TChessProblem& problem);
// On the root DetectProblemHeuristics prepared: the verification of its forced-mate passes (+1,
// 0, -1) and the form of its edge heuristic (0 plain or none, 1 strict, 2 strict with
// exceptions). {0, 0} without a prepared root.
[[nodiscard]] std::pair<int, int> ProblemVerifyAndStrictness(const TChessProblem& problem);
[[nodiscard]] std::string ProblemHeuristicsText(const TChessProblem& problem);

}  // namespace tarnwick
