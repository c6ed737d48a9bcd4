#include "engine/search/search_engine.h"

#include <mutex>

#include "core/heuristic_hooks.h"
#include "engine/search/search_thread_data.h"
#include "platform/threads.h"
#include "problem/autosave_hooks.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

namespace {

// What the register asks of its problem.
class TProblemRegisterOwner final : public IRegisterOwner {
public:
    explicit TProblemRegisterOwner(TChessProblem& problem) noexcept : m_problem(problem) {}
    [[nodiscard]] bool IsSafeMode() const noexcept override { return m_problem.m_bSafeMode != 0; }
    [[nodiscard]] bool IsStopOfAllThreadsRequested() const noexcept override {
        return m_problem.m_RunControl.IsStopRequestedForAll();
    }
    [[nodiscard]] bool IsSolving() const noexcept override { return m_problem.m_bSolving.load() != 0; }
    [[nodiscard]] std::uint16_t ProblemPlies() const noexcept override { return m_problem.m_nPlies; }
    // The autosave steps belong to the window's shell (problem/autosave_hooks.h); without its
    // hooks the mark is always "now", so a save is never due.
    [[nodiscard]] std::uint64_t StampTick() const noexcept override {
        const TAutoSaveHooks hooks = GetAutoSaveHooks();
        if (!hooks.fnEnabled || !hooks.fnMark || !hooks.fnEnabled(m_problem)) return platform::GetTickCount64();
        return hooks.fnMark(m_problem);
    }
    [[nodiscard]] std::filesystem::path AutoSavePendingPath() const override {
        const TAutoSaveHooks hooks = GetAutoSaveHooks();
        return hooks.fnPendingPath ? hooks.fnPendingPath() : std::filesystem::path{};
    }
    void CompleteAutoSave(bool bWritten) override {
        const TAutoSaveHooks hooks = GetAutoSaveHooks();
        if (hooks.fnComplete) hooks.fnComplete(m_problem, bWritten);
    }

private:
    TChessProblem& m_problem;
};

// A problem's register together with the adapter it points to, so both live and die together.
class TProblemTemporaryRegister final : public TAggregatedTemporaryChessboardRegister {
public:
    explicit TProblemTemporaryRegister(TChessProblem& problem) : m_owner(problem) { SetOwnerProblem(&m_owner); }

private:
    TProblemRegisterOwner m_owner;
};

TAggregatedTemporaryChessboardRegister* CreateTempRegister(TChessProblem& owner, std::uint32_t nBuckets) {
    auto* pRegister = new TProblemTemporaryRegister(owner);
    if (nBuckets != 0) pRegister->SetHashSize(nBuckets, false);
    return pRegister;
}

void DestroyTempRegister(TAggregatedTemporaryChessboardRegister* pRegister) noexcept { delete pRegister; }

void AttachRootData(TChessProblem&, TChessboard& root, std::uint16_t) { AttachSearchData(root); }

void ReleaseRootData(TChessboard& root) noexcept { FreeSearchData(root); }

// Every node made by a make-move starts with no repetition booked below it.
void ClearPlyWord(TChessboard& node) {
    if (node.m_pSearchData) ThreadState(node).m_ashRepetitionPly[node.m_nMoves % kSearchStackSize] = 0;
}

}  // namespace

void InstallSearchEngine() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        TProblemEngineHooks hooks = GetProblemEngineHooks();
        hooks.fnCreateTempRegister = &CreateTempRegister;
        hooks.fnDestroyTempRegister = &DestroyTempRegister;
        hooks.fnAttachRootData = &AttachRootData;
        hooks.fnReleaseRootData = &ReleaseRootData;
        SetProblemEngineHooks(hooks);
        g_heuristicHooks.fnClearPlyWord = &ClearPlyWord;
    });
}

}  // namespace tarnwick
