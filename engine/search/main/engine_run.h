// The start and the end every engine entry gives a run (the mate search with one thread or
// several, the best defence): one reset of the problem's run counters and flags, the same for
// each, and one way to say how the run ended. The run-control word is no part of it: the run's
// driver makes it before the run starts and the engine only reads it, so a stop or a pause asked
// for before the search starts is never lost.
#pragma once

#include <string>
#include <string_view>

#include "engine/search/main/find_mate_entry.h"

namespace tarnwick {

class TChessProblem;

// Why the problem's position cannot be searched for its stipulation (mate in 1 to 300 moves);
// empty when it can. Checked before the run starts, so a refused problem is left as it was.
[[nodiscard]] std::string RefusedMateRun(const TChessProblem& problem);

// The run's counters to 0, its key list and flags cleared, the problem marked solving and the
// register's autosave interval started.
void BeginEngineRun(TChessProblem& problem);

// The problem no longer solving, with the run's completion (and the failure's text).
void EndEngineRun(TChessProblem& problem, TSearchCompletion eCompletion, std::string_view sError);

}  // namespace tarnwick
