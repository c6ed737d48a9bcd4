// The online answer of a run's root, asked before the search: for a long problem of few men
// whose material no verified endgame table covers, the online tablebase is asked about the root
// (when the switch is on) and the run waits for the answer at most 1,500 ms, so that the search
// finds it in the answer cache.
#pragma once

#include <optional>

#include "core/chessboard.h"
#include "tables/global_register.h"

namespace tarnwick {

// The root qualifies: the online switch on, more than 14 plies left, at most 7 men (kings
// included), and no verified table of its material in the folders (none given: no tables).
[[nodiscard]] bool ShouldPrefetchRootOnlineAnswer(const TChessboard& root,
                                                  const std::optional<tables::TTableFolders>& folders);

// Asks and waits when the root qualifies; returns the milliseconds waited (0 when it did not
// ask). The messages of the answer cache go to the program log; the lookup's notices stay for
// the run's report (TakeLiChessNotices).
int PrefetchRootOnlineAnswer(const TChessboard& root, const std::optional<tables::TTableFolders>& folders);

}  // namespace tarnwick
