// The sort indications a run of a problem searches with, built from its variants, its own list
// and the built-in indications of known problems, as the options and the problem ask. The window
// and the command line build them alike, so that a problem is ordered the same way wherever it
// is solved.
#pragma once

#include <optional>
#include <string>

#include "problem/chess_problem.h"

namespace tarnwick {

// Fills the problem's working list (m_SortIndications) for its next run: the main variant
// (UseMainVariantAsSortIndications 1, or the problem's USEMAINVARIANTASSORTINDICATIONS) or every
// variant (2), then the elements of the problem's own "//@SortIndications:" line, then the
// built-in indications (UsePredefinedIndications, or the problem's USEPREDEFINEDSETTINGS). When
// an indication cannot be used the list is left empty and the reason is returned.
[[nodiscard]] std::optional<std::string> BuildRunSortIndications(TChessProblem& problem);

}  // namespace tarnwick
