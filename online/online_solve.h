// The online tablebase around one solve (off by default): what `solve --online` and the
// `tablebase` command do before and after.
#pragma once

#include <string>
#include <vector>

#include "core/chessboard.h"

namespace tarnwick {

// Turns the online tablebase on for this process: reads the online keys of options.ini (the
// service's address among them) and sets the switch.
void EnableOnlineTablebase();
// With the switch on: loads the problem's cache file, then asks about the root position and
// waits at most 1,500 ms for the answer. Returns the messages for the user.
std::vector<std::string> PrefetchOnlineAnswer(const TChessboard& root);
// After the solve: empties the answer cache; returns the messages the worker left.
std::vector<std::string> FinishOnlineSolve();

}  // namespace tarnwick
