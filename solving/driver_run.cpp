#include "solving/driver_run.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/search/stores/table_probe.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "registers/temporary/register_budget.h"
#include "registers/temporary/temporary_register.h"
#include "solving/table_use.h"

namespace tarnwick {

namespace {

// The runs going on, by the problems they search: as one starts or ends, each of the others keeps
// its register within its new share of the limit (the registers their steps make take it too).
std::mutex g_mxRunning;
std::vector<TChessProblem*> g_vRunning;   // under g_mxRunning

void ShareRegisterLimit() {
    const auto fnLimit = GetProblemEngineHooks().fnSetRegisterSizeLimit;
    if (!fnLimit) return;
    const std::uint32_t nLimit = RegisterSettings().m_nTempRegMemoryLimitMB.load();
    for (TChessProblem* p : g_vRunning) fnLimit(*p, nLimit);
}

void NoteRunning(TChessProblem& problem) {
    std::lock_guard lock(g_mxRunning);
    g_vRunning.push_back(&problem);
    NoteRunStarted();
    ShareRegisterLimit();
}

void NoteEnded(TChessProblem& problem) {
    std::lock_guard lock(g_mxRunning);
    if (const auto it = std::find(g_vRunning.begin(), g_vRunning.end(), &problem); it != g_vRunning.end()) {
        g_vRunning.erase(it);
        NoteRunEnded();
    }
    ShareRegisterLimit();
    // The problem keeps its register, idle, with the whole limit: its next run takes its share.
    if (TAggregatedTemporaryChessboardRegister* pRegister = problem.GetTempRegister())
        pRegister->SetRegisterSizeLimit(RegisterPhysicalMemory(), RegisterSettings().m_nTempRegMemoryLimitMB.load());
    ReleaseRetiredTables();
}

// What a driver set on the problem's run before this one was made.
void CarryOver(TEngineRun& run, const TEngineRun& before) {
    if (!run.m_pRunOverride) run.m_pRunOverride = before.m_pRunOverride;
    if (!run.m_pSolutionSlot) run.m_pSolutionSlot = before.m_pSolutionSlot;
    if (!run.m_fnSolutions) run.m_fnSolutions = before.m_fnSolutions;
    if (!run.m_fnReplyOrder) run.m_fnReplyOrder = before.m_fnReplyOrder;
    if (!run.m_fnHeuristicsDialog) run.m_fnHeuristicsDialog = before.m_fnHeuristicsDialog;
    if (!run.m_fnRunEvent) run.m_fnRunEvent = before.m_fnRunEvent;
    if (!run.m_pElapsed) run.m_pElapsed = before.m_pElapsed;
}

}  // namespace

void BeginDriverRun(TEngineRun& run, TChessProblem& problem, const TChessProblem& subject, std::int32_t nTimeLimitSeconds) {
    if (&problem.Run() != &run) CarryOver(run, problem.Run());
    // The run keeps the tables enabled now (none while the probes are off, or when its problem
    // refuses them) until it ends, whatever another run enables or switches off meanwhile.
    run.m_runTables = TablesWantedFor(subject) ? HoldEnabledTables() : NoTables();
    run.m_runTables.m_pRunProblem = &problem;
    run.m_nTimeLimitSeconds = nTimeLimitSeconds;
    (void)problem.LendRun(run);
    NoteRunning(problem);
}

void EndDriverRun(TEngineRun& run, TChessProblem& problem) noexcept {
    run.m_runTables = {};
    try {
        NoteEnded(problem);
    } catch (...) {
        // The idle register keeps its share of the limit until the next run sets it again.
    }
    if (&problem.Run() == &run) problem.TakeBackRun();
}

}  // namespace tarnwick
