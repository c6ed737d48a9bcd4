// The sort-indications dialog's reading: the edited line, blanks around it dropped, replaces the
// indications; a text the parser refuses leaves them as they were and names the fault.
#pragma once

#include <optional>
#include <string>

#include "problem/sort_indications.h"

namespace tarnwick::ui {

// The line the dialog shows.
[[nodiscard]] std::wstring SortIndicationsLine(const TSortIndications& ind);
// Applies the edited line; the parser's message when it refuses (nothing changed then).
[[nodiscard]] std::optional<std::wstring> ApplySortIndicationsLine(TSortIndications& ind, const std::wstring& sLine,
                                                                   int nLanguage);

}  // namespace tarnwick::ui
