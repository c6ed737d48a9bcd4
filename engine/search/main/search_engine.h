// Start-up of the search engine: installs the services that the layers below call without
// linking against the engine (the problem record's register and root-data hooks, the thread-data
// upkeep of the make-moves). Call once, before the first problem is built and before any search
// thread runs; further calls do nothing.
#pragma once

#include <filesystem>

namespace tarnwick {

class TChessProblem;
template <typename TResult>
class TChessboardRegister;

void InstallSearchEngine();

// The solved-problems register of the problem's start position (keyed by the file reader);
// null for a problem built before InstallSearchEngine.
[[nodiscard]] TChessboardRegister<bool>* PositionRegister(const TChessProblem& problem) noexcept;

// Hands the options that the registers read (memory ratio of the temporary register, coherency
// check, autosave, register log, the language) to the registers. Call after ReadOptions, before the first
// problem is built: a register takes its memory budget when it is made.
void PublishOptionsToRegisters() noexcept;
// Hands the user's language (GetLanguageIndex) to the registers, whose messages and errors are
// written in it; PublishOptionsToRegisters does it too. Call after every change of language.
void PublishLanguageToRegisters() noexcept;

// The folder of the periodic autosave of a solving problem's temporary register (after
// `AutoSaveMinutes` of solving): the register goes to "AutoSavePending.tmp" there and, once
// written, replaces "AutoSave.tmpReg" (the one before kept as "AutoSave.tmpReg.BAK"). Empty, as
// at start-up, turns the autosave off. A save that fails is written to the program log.
void SetRegisterAutoSaveFolder(std::filesystem::path folder);
[[nodiscard]] std::filesystem::path RegisterAutoSaveFolder();

}  // namespace tarnwick
