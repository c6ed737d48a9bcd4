// A solve of a problem on the calling thread that a caller's stop flag can end: a watcher thread
// passes a raised flag on to the problem's run control until the search returns.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"

namespace tarnwick {

// Solves problem as SolveProblem does; while it runs, pStop (may be null) raised asks the problem
// to stop. pNodes (may be null) counts the search's nodes as they grow, so that a run made of
// several searches shows them all on one count.
TSolveOutcome SolveProblemStoppable(TChessProblem& problem, const TSolveRequest& request,
                                    const std::atomic<bool>* pStop, std::atomic<std::uint64_t>* pNodes = nullptr);

}  // namespace tarnwick
