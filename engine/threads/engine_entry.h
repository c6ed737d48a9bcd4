// The engine's one entry: a run of the mate search (in one thread or with first-move workers) or
// of Black's best defence, on a problem, with a run context (TEngineRun) the caller owns.
#pragma once

#include <cstdint>

#include "engine/search/main/best_defence.h"
#include "engine/search/main/solve.h"
#include "problem/run_context.h"

namespace tarnwick {

class TChessProblem;

enum class TEngineTask : std::uint8_t { Mate, BestDefence };

struct TEngineInput {
    TEngineTask m_eTask = TEngineTask::Mate;
    // The mate search: every key or the first, the thread count, whether the engine may answer
    // with the thread count it wants instead of searching.
    TSolveRequest m_request;
    // The best defence: the problem whose preliminary analysis gives the passes before the
    // exhaustive one their heuristics (the problem whose later position this is; null: itself).
    const TChessProblem* m_pDefenceSource = nullptr;
};

// The answer of the task the input named (the other stays as made).
struct TEngineOutcome {
    TSolveOutcome m_mate;
    TBestDefenceOutcome m_defence;
};

// Runs the input's task on the problem with `run` as the run's context: the problem is on that run
// for the call (and on what it was on before, after). A problem that cannot be searched is refused
// before the run is touched. Otherwise the run's counters and flags are reset once (never its
// control word: a stop or pause the caller asked for before holds), the task runs, and every way
// out, an exception included (one catch: the run's failure with its text), ends the run with its
// completion. Never throws.
[[nodiscard]] TEngineOutcome RunEngine(TChessProblem& problem, TEngineRun& run, const TEngineInput& input);

// The callers on the run the problem is on (the one a driver lent, else its own).
//
// The mate search for the problem's stipulation in one thread. Never throws: a failure is reported
// in the outcome (m_eCompletion Failed with the reason).
[[nodiscard]] TSolveOutcome SolveProblem(TChessProblem& problem, const TSolveRequest& request);
// The same with request.m_nThreads first-move workers (one thread: SolveProblem itself).
[[nodiscard]] TSolveOutcome SolveProblemWithThreads(TChessProblem& problem, const TSolveRequest& request);
// Black's best defence: the root runs first under the special heuristics CopyProblemForDefence
// finds for pSource (null: the problem itself), relaxed step by step, then without them. Only
// exact answers count: a reply mated under heuristics is proved again without them before it
// counts, a reply that escapes under them stays open for the next pass, and the pass without
// heuristics decides every reply still open. So the refutations and the verdict are those of the
// exhaustive search. The root runs on a search thread with a deep stack (the moves-log form while
// the option LogMoves is on).
[[nodiscard]] TBestDefenceOutcome SolveBestDefence(TChessProblem& problem, const TChessProblem* pSource = nullptr);

}  // namespace tarnwick
