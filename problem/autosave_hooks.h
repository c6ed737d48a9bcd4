#pragma once
// The periodic autosave of a running analysis belongs to the window's shell, which sits above the
// engine; the register owner of the engine reaches it through these hooks. Without hooks (the
// command line, the tests) nothing is ever saved.
#include <cstdint>
#include <filesystem>

namespace tarnwick {

class TChessProblem;

struct TAutoSaveHooks {
    // The problem's run saves its register now and then.
    bool (*fnEnabled)(const TChessProblem& problem) = nullptr;
    // Tick count (milliseconds) of the run's start or of its last save.
    std::uint64_t (*fnMark)(const TChessProblem& problem) = nullptr;
    // Where the register is written before it replaces the previous save.
    std::filesystem::path (*fnPendingPath)() = nullptr;
    // After a save attempt (on the search thread that made it): rename, companion files, new mark.
    void (*fnComplete)(TChessProblem& problem, bool bWritten) = nullptr;
};

void SetAutoSaveHooks(const TAutoSaveHooks& hooks) noexcept;
[[nodiscard]] TAutoSaveHooks GetAutoSaveHooks() noexcept;

}  // namespace tarnwick
