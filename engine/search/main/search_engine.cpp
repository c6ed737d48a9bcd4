#include "engine/search/main/make_move_steps.h"
#include "engine/search/main/search_engine.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <system_error>

#include "core/heuristic_hooks.h"
#include "engine/state/heur_params.h"
#include "engine/state/heuristics_snapshot.h"
#include "engine/search/modes/one_colour_mode.h"
#include "engine/search/stores/table_coverage.h"
#include "platform/log.h"
#include "platform/threads.h"
#include "engine/state/search_thread_data.h"
#include "platform/threads.h"
#include "problem/autosave_hooks.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "registers/temporary/chessboard_register.h"
#include "registers/temporary/register_budget.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

namespace {

std::mutex g_autoSaveMutex;
std::filesystem::path g_autoSaveFolder;  // under g_autoSaveMutex; empty: no autosave

// What the register asks of its problem.
class TProblemRegisterOwner final : public IRegisterOwner {
public:
    explicit TProblemRegisterOwner(TChessProblem& problem) noexcept : m_problem(problem) {}
    [[nodiscard]] bool IsSafeMode() const noexcept override {
        return std::atomic_ref<std::uint8_t>(m_problem.m_bSafeMode).load() != 0;  // stored by search threads
    }
    [[nodiscard]] bool IsStopOfAllThreadsRequested() const noexcept override {
        return m_problem.Run().m_RunControl.IsStopRequestedForAll();
    }
    [[nodiscard]] bool IsSolving() const noexcept override { return m_problem.Run().m_bSolving.load() != 0; }
    [[nodiscard]] std::uint16_t ProblemPlies() const noexcept override { return m_problem.m_nPlies; }
    // The window's shell runs the autosave through its hooks (problem/autosave_hooks.h); without
    // them the register goes to the folder the driver set. The interval runs from the start of
    // the root search, or from the last attempt.
    [[nodiscard]] std::uint64_t StampTick() const override {
        const TAutoSaveHooks hooks = GetAutoSaveHooks();
        if (hooks.fnEnabled && hooks.fnMark)
            return hooks.fnEnabled(m_problem) ? hooks.fnMark(m_problem) : platform::GetTickCount64();
        return std::max(m_problem.Run().m_nStartTick, m_nLastAutoSaveTick.load(std::memory_order_relaxed));
    }
    [[nodiscard]] std::filesystem::path AutoSavePendingPath() const override {
        const TAutoSaveHooks hooks = GetAutoSaveHooks();
        if (hooks.fnPendingPath) return hooks.fnPendingPath();
        const std::filesystem::path folder = RegisterAutoSaveFolder();
        if (folder.empty()) return {};
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);  // a failure shows as a failed save
        return folder / "AutoSavePending.tmp";
    }
    void CompleteAutoSave(bool bWritten) override {
        const TAutoSaveHooks hooks = GetAutoSaveHooks();
        if (hooks.fnComplete) {
            hooks.fnComplete(m_problem, bWritten);
            return;
        }
        m_nLastAutoSaveTick.store(platform::GetTickCount64(), std::memory_order_relaxed);
        const std::filesystem::path pending = AutoSavePendingPath();
        if (pending.empty()) return;
        if (!bWritten) {
            platform::WriteLog("Autosave of the temporary register to %s failed", pending.string());
            return;
        }
        const std::filesystem::path target = pending.parent_path() / "AutoSave.tmpReg";
        std::filesystem::path backup = target;
        backup += ".BAK";
        std::error_code ec;
        if (std::filesystem::exists(target, ec)) std::filesystem::rename(target, backup, ec);
        ec.clear();
        std::filesystem::rename(pending, target, ec);
        if (ec) platform::WriteLog("Autosave of the temporary register: renaming to %s failed", target.string());
    }

private:
    TChessProblem& m_problem;
    std::atomic<std::uint64_t> m_nLastAutoSaveTick{0};
};

// A problem's register together with the adapter it points to, so both live and die together.
// Beside it lives the solved-problems register of the problem's start position: the problem
// record cannot own register objects itself, and the two share the problem's lifetime.
class TProblemTemporaryRegister final : public TAggregatedTemporaryChessboardRegister {
public:
    explicit TProblemTemporaryRegister(TChessProblem& problem) : m_owner(problem) { SetOwnerProblem(&m_owner); }

    TChessboardRegister<bool> m_positionRegister;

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

// The reader keys the solved-problems register to the start board it has just read. The files
// are only named and loaded when the register is first consulted, so reading a problem file
// touches no database file.
void KeyPositionRegister(TChessProblem& problem) {
    if (TChessboardRegister<bool>* pRegister = PositionRegister(problem); pRegister && problem.GetPosition())
        pRegister->SetPosition(problem.GetPosition()->m_board, true);
}

std::uint32_t ComputeHeurParamsHook(TChessboard& node) { return ComputeHeurParams(node); }

// A remembered mate goes in like any proved mate: through the store guard, which makes room
// when the register is full and drops the result when it stays full.
bool StoreRememberedMate(TChessProblem& problem, TChessboard& work, std::uint16_t nMoves) {
    TAggregatedTemporaryChessboardRegister* pRegister = problem.GetTempRegister();
    return pRegister && pRegister->StoreResultBudgeted(nMoves, work, true);
}

void SetRegisterSizeLimit(TChessProblem& problem, std::uint32_t nLimitMB) {
    // While several runs go on, each register keeps to its run's share of the limit.
    if (TAggregatedTemporaryChessboardRegister* pRegister = problem.GetTempRegister())
        pRegister->SetRegisterSizeLimit(RegisterPhysicalMemory(), RunShareOfLimitMB(nLimitMB));
}

// Every node made by a make-move starts with no repetition booked below it: the make-moves clear
// the node's word of the repetition plies in its thread's data, found at this offset. The record
// holds no virtual base, so the offset is the same in every object (GCC answers offsetof on such
// types as it lays them out).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr std::size_t kRepetitionPlyOffset = offsetof(TSearchThreadData, m_State.m_Plain.m_ashRepetitionPly);
#pragma GCC diagnostic pop

bool IsLaterPositionRun(const TChessProblem& problem) { return problem.m_bLaterPositionRun != 0; }

// The single-queen-mate mode keeps the men of the thread's frozen list where they stand.
bool IsFrozenMan(const TChessboard& node, TSquare ucSquare) {
    return node.m_pSearchData && ThreadState(node).m_aucFrozenMen1.Contains(ucSquare);
}

// The make-moves report each side's first three captures of the line into the thread's log.
void LogCaptureToThread(TChessboard& node, bool bByWhite, unsigned nIndex, TPieceCode ucCaptured, TSquare ucSquare) {
    if (!node.m_pSearchData || nIndex >= 3) return;
    TSearchStatePlain& td = ThreadState(node);
    (bByWhite ? td.m_aWhiteCaptureLog : td.m_aBlackCaptureLog)[nIndex] = TCapturedMan{ucCaptured, ucSquare};
}

}  // namespace

void SetRegisterAutoSaveFolder(std::filesystem::path folder) {
    std::lock_guard lock(g_autoSaveMutex);
    g_autoSaveFolder = std::move(folder);
}

std::filesystem::path RegisterAutoSaveFolder() {
    std::lock_guard lock(g_autoSaveMutex);
    return g_autoSaveFolder;
}

void InstallSearchEngine() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        TProblemEngineHooks hooks = GetProblemEngineHooks();
        hooks.fnCreateTempRegister = &CreateTempRegister;
        hooks.fnDestroyTempRegister = &DestroyTempRegister;
        hooks.fnAttachRootData = &AttachRootData;
        hooks.fnReleaseRootData = &ReleaseRootData;
        hooks.fnKeyPositionRegister = &KeyPositionRegister;
        hooks.fnComputeHeurParams = &ComputeHeurParamsHook;
        hooks.fnSaveSearchState = &SaveHeuristicSearchState;
        hooks.fnRestoreSearchState = &RestoreHeuristicSearchState;
        hooks.fnStoreRememberedMate = &StoreRememberedMate;
        hooks.fnSetRegisterSizeLimit = &SetRegisterSizeLimit;
        SetProblemEngineHooks(hooks);
        g_heuristicHooks.nPlyWordsOffset = std::uint32_t(kRepetitionPlyOffset);
        g_heuristicHooks.nPlyWords = std::uint32_t(kSearchStackSize);
        g_heuristicHooks.fnIsLaterPositionRun = &IsLaterPositionRun;
        g_heuristicHooks.fnIsFrozenMan = &IsFrozenMan;
        g_heuristicHooks.fnSeparatedBishopSquares = &SeparatedBishopSquares;
        g_heuristicHooks.fnLogCapture = &LogCaptureToThread;
        InstallPrecalculatedDataRule();  // the tables' coverage after captures and promotions
        InstallSearchMakeMoveSteps();  // the make-moves' rules that read the thread's search data
    });
}

TChessboardRegister<bool>* PositionRegister(const TChessProblem& problem) noexcept {
    auto* pRegister = dynamic_cast<TProblemTemporaryRegister*>(problem.GetTempRegister());
    return pRegister ? &pRegister->m_positionRegister : nullptr;
}

// The registers judge a file by the largest register this machine could be given: the options'
// cap of the ratio.
static_assert(kLargestTempRegRatioPercent == kMaxTempRegRatioPercent);

void PublishOptionsToRegisters() noexcept {
    const TOptions& o = Options();
    TRegisterSettings& r = RegisterSettings();
    r.m_nTempRegMemoryLimitMB.store(ComputeTempRegMemoryLimitMB(RegisterPhysicalMemory(), o.m_nMaxMemRatioForTempReg));
    r.m_bCheckTempRegCoherency.store(o.m_bCheckTempRegCoherency);
    r.m_nAutoSaveMinutes.store(std::uint32_t(std::max(o.m_nAutoSaveMinutes, 0)));
    r.m_nAutoSaveMB.store(std::uint32_t(std::max(o.m_nAutoSaveMB, 0)));
    r.m_bRegisterInfoLog.store(o.m_bRegisterInfoLog);
    PublishLanguageToRegisters();
}

void PublishLanguageToRegisters() noexcept {
    const int nLanguage = GetLanguageIndex();
    TChessboardRegister<bool>::SetLanguage(nLanguage == kLanguagePolish       ? TUiLanguage::Polish
                                           : nLanguage == kLanguageUkrainian ? TUiLanguage::Ukrainian
                                                                             : TUiLanguage::English);
}

}  // namespace tarnwick
