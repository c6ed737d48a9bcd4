// The status line while a stop of a run is carried out.
#pragma once

#include <string>

namespace tarnwick::ui {

// "Stop pending..." in the window's language; while a search is loading a table, which the stop
// has to wait for, that it may take a few seconds.
[[nodiscard]] std::wstring StopPendingText();

}  // namespace tarnwick::ui
