// The trace of the relaxation steps: a "BEFORE" line when a step starts and an "AFTER " line when
// it ends, each with the thread's id and the node's heuristics text, so the path of a solve's
// relaxation can be followed across passes and threads.
#pragma once

#include <ctime>
#include <string>

#include "core/chessboard.h"

namespace tarnwick {

// The wall clock of the lines (local time); injectable for tests, nullptr restores the default.
using TRelaxationLogClock = std::tm (*)();
void SetRelaxationLogClock(TRelaxationLogClock fn) noexcept;
// The file the lines go to; "TryRelaxSpecialHeuristics.log" in the working directory unless a
// test points it elsewhere (an empty path restores the default).
void SetRelaxationLogPath(const std::string& sPath);

// One line, when the option TryRelaxSpecialHeuristicsLog is on, appended in one write (a link or
// FIFO at the name is refused). A file that cannot be written loses the line; the failure is said
// once (platform::ReportWriteFailure) and the search goes on.
void LogRelaxationStep(const TChessboard& node, bool bBefore);

// The text of one line (without the line feed), as LogRelaxationStep writes it.
[[nodiscard]] std::string FormatRelaxationLogLine(const TChessboard& node, bool bBefore, const std::tm& when);

}  // namespace tarnwick
