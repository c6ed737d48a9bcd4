// Start-up of the search engine: installs the services that the layers below call without
// linking against the engine (the problem record's register and root-data hooks, the thread-data
// upkeep of the make-moves). Call once, before the first problem is built and before any search
// thread runs; further calls do nothing.
#pragma once

#include <filesystem>

namespace tarnwick {

void InstallSearchEngine();

// The folder of the periodic autosave of a solving problem's temporary register (after
// `AutoSaveMinutes` of solving): the register goes to "AutoSavePending.tmp" there and, once
// written, replaces "AutoSave.tmpReg" (the one before kept as "AutoSave.tmpReg.BAK"). Empty, as
// at start-up, turns the autosave off. A save that fails is written to the program log.
void SetRegisterAutoSaveFolder(std::filesystem::path folder);
[[nodiscard]] std::filesystem::path RegisterAutoSaveFolder();

}  // namespace tarnwick
