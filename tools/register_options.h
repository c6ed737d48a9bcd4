#pragma once
// The register options of `solve`: a register file loaded into each problem's temporary register
// before its solve (--register-load FILE), the register written to a file after the solve
// (--register-save FILE), and the solved-problems database that records each finished problem
// (--solved-db FOLDER). Messages go to standard error; standard output keeps its lines.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/search/main/solve.h"

namespace tarnwick {
class TChessProblem;
}

namespace tarnwick::cli {

struct TRegisterOptions {
    std::string m_sLoad;
    std::string m_sSave;
    std::string m_sSolvedDb;
};

// When aArgs[i] is one of the register flags: takes it and its value (i moves on) and returns
// true; otherwise false and nothing changes.
bool ParseRegisterFlag(std::span<const std::string_view> aArgs, std::size_t& i, TRegisterOptions& options);

// Before the work that makes a register: whether sFile may receive it (a new name or a register
// file, never the problem file of the run, however either is named). False after a message
// naming the file and why it is refused; the file is then left as it is.
[[nodiscard]] bool CheckRegisterTarget(const std::string& sFile, const std::string& sProblemFile = {});

// Before a solve: loads the register file into the problem's register. False (after a message
// naming the file) when the file cannot be read or is refused; nothing of it is then loaded and
// the problem is solved without it.
[[nodiscard]] bool PrepareRegister(TChessProblem& problem, const TRegisterOptions& options);
// After a solve: writes the register file and records the run in the database. False (after a
// message) when a file could not be written, or the register file is refused (CheckRegisterTarget,
// asked again: the file may have changed during the solve).
[[nodiscard]] bool FinishRegister(TChessProblem& problem, const TSolveOutcome& outcome, const TRegisterOptions& options);

// "<folder of the executable>/SavedTmpRegisterData": where a long solve autosaves its register.
void SetAutoSaveFolderBesideProgram();

}  // namespace tarnwick::cli
