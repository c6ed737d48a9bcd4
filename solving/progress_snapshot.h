// The progress line of a running search, as the window shows it. The searches report nodes when
// they like; at most every 500 ms one report is turned into text, on the reporting search thread,
// and kept here; the window reads the text on its own timer. Search threads never touch widgets.
#pragma once

#include <string>

namespace tarnwick {

// Makes the searches' progress callback write the snapshot (and empties it).
void InstallProgressSnapshot();
// Puts the previous callback back.
void RemoveProgressSnapshot();
// The latest line, without padding ("" before the first report).
[[nodiscard]] std::string ProgressSnapshotText();

}  // namespace tarnwick
