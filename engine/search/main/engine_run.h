// The start and the end the engine's entry (RunEngine, engine/threads/engine_entry.h) gives every
// run, whatever it searches (the mate search with one thread or several, the best defence): one
// reset of the run's counters and flags and one way to say how the run ended; and the searches
// of the one-thread mate and of the best defence it runs between them. The run-control word is no
// part of the reset: the run's driver makes it before the run starts and the engine only reads
// it, so a stop or a pause asked for before the search starts is never lost.
#pragma once

#include <string>
#include <string_view>

#include "core/types.h"
#include "engine/search/main/find_mate_entry.h"

namespace tarnwick {

class TChessProblem;
struct TSolveRequest;
struct TSolveOutcome;
struct TBestDefenceOutcome;

// Why the problem's position cannot be searched for its stipulation (mate in 1 to 300 moves);
// empty when it can. Checked before the run starts, so a refused problem is left as it was.
[[nodiscard]] std::string RefusedMateRun(const TChessProblem& problem);

// Why the problem is not set up for a best-defence run (SetUpDefenceFromFen, or the window's
// defence problem); empty when it is.
[[nodiscard]] std::string RefusedDefenceRun(const TChessProblem& problem);

// The run's counters to 0, its key list and flags cleared, the problem marked solving and the
// register's autosave interval started.
void BeginEngineRun(TChessProblem& problem);

// The problem no longer solving, with the run's completion (and the failure's text).
void EndEngineRun(TChessProblem& problem, TSearchCompletion eCompletion, std::string_view sError);

// The searches the entry runs between the two, on a problem it did not refuse. Each throws what
// fails; the entry's one catch makes it the run's failure. The mate search appends its keys to
// solutions and sets the outcome's completion and root heuristics; the entry fills in the rest.
void SearchMateInOneThread(TChessProblem& problem, TMoveList& solutions, TSolveOutcome& outcome);
// pSource: the problem whose preliminary analysis gives the passes before the exhaustive one
// their heuristics (null: the problem itself).
void SearchBestDefence(TChessProblem& problem, const TChessProblem* pSource, TBestDefenceOutcome& outcome);

}  // namespace tarnwick
