#include "solving/brute_force.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "core/types.h"
#include "platform/system_info.h"

namespace tarnwick {

namespace {

// Puts the problem's run fields back at the end of the phases, however they end.
class TPhaseFieldsGuard {
public:
    explicit TPhaseFieldsGuard(TChessProblem& problem)
        : m_problem(problem),
          m_ucBruteForcePass(problem.Run().m_bBruteForcePass),
          m_ucSafeMode(problem.m_bSafeMode),
          m_pOverride(problem.Run().m_pRunOverride),
          m_nLFQMDepth(problem.m_nLFQMDepth),
          m_nLevels(problem.m_nMultithreadingLevels),
          m_nSchedulerLevels(problem.m_nSchedulerLevels),
          m_bCustomScheduler(problem.m_bCustomScheduler) {}
    ~TPhaseFieldsGuard() {
        m_problem.Run().m_bBruteForcePass = m_ucBruteForcePass;
        // The phases' quicker-mate depth is theirs: a later run of the problem starts from its own.
        m_problem.m_nLFQMDepth = m_nLFQMDepth;
        // Stored as the searches store it: the window reads it while the run goes on.
        std::atomic_ref<std::uint8_t>(m_problem.m_bSafeMode).store(m_ucSafeMode);
        m_problem.Run().m_pRunOverride = m_pOverride;
        m_problem.m_nMultithreadingLevels = m_nLevels;
        m_problem.m_nSchedulerLevels = m_nSchedulerLevels;
        m_problem.m_bCustomScheduler = m_bCustomScheduler;
    }
    TPhaseFieldsGuard(const TPhaseFieldsGuard&) = delete;
    TPhaseFieldsGuard& operator=(const TPhaseFieldsGuard&) = delete;

private:
    TChessProblem& m_problem;
    std::uint8_t m_ucBruteForcePass;
    std::uint8_t m_ucSafeMode;
    TRunSettingsOverride* m_pOverride;
    std::int16_t m_nLFQMDepth;
    std::uint8_t m_nLevels;
    std::uint8_t m_nSchedulerLevels;
    std::uint8_t m_bCustomScheduler;
};

}  // namespace

TBruteForceMode BruteForceModeFor(const TChessProblem& problem, TBruteForceMode eAsked) noexcept {
    if (eAsked != TBruteForceMode::Off) return eAsked;
    if (problem.m_nOptions & OPT_HYBRIDBRUTEFORCE) return TBruteForceMode::Hybrid;
    if (problem.m_nOptions & OPT_BRUTEFORCE) return TBruteForceMode::BruteForce;
    return TBruteForceMode::Off;
}

int BruteForceThreadCount() noexcept {
    return std::clamp<int>(int(platform::GetLogicalProcessorCount()), 1, 64);
}

TRunSettingsOverride BruteForcePhaseOverride() noexcept {
    TRunSettingsOverride ov;
    ov.m_nClearRegister = 0;
    ov.m_nForcedSafeMode = 1;
    ov.m_nLevels = 2;
    ov.m_nSchedulerLevels = 0;
    ov.m_nThreads = std::numeric_limits<std::int64_t>::max();
    ov.m_nNoHeuristics = 1;
    ov.m_nLFQMDepthMoves = 2;
    return ov;
}

TSolveOutcome SolveBruteForce(TChessProblem& problem, const TSolveRequest& request, TBruteForceMode eMode,
                              bool bRegression, const TPhaseSolver& fnSolve, const TPhaseStarted& fnPhase) {
    TSolveOutcome outcome;
    if (bRegression) {
        outcome.m_bNotSearched = true;
        return outcome;
    }
    if (eMode == TBruteForceMode::Off || !fnSolve) {
        outcome.m_eCompletion = TSearchCompletion::Failed;
        outcome.m_sError = "no brute-force mode";
        return outcome;
    }
    const bool bHybrid = eMode == TBruteForceMode::Hybrid;
    TPhaseFieldsGuard guard(problem);
    problem.m_nBruteForceState = bHybrid ? 1 : 0;
    problem.Run().m_bBruteForcePass = 0;

    bool bBrutePhase = true;
    if (bHybrid) {
        // The heuristic phase: one key, safe mode, the register cleared as a fresh run clears it.
        TRunSettingsOverride ov;
        ov.m_nClearRegister = -1;
        ov.m_nForcedSafeMode = 1;
        ov.m_nLFQMDepthMoves = 0;
        std::atomic_ref<std::uint8_t>(problem.m_bSafeMode).store(1);
        problem.Run().m_pRunOverride = &ov;
        if (fnPhase) fnPhase(1);
        TSolveRequest first = request;
        first.m_bAllSolutions = false;
        outcome = fnSolve(problem, first);
        problem.Run().m_pRunOverride = nullptr;
        bBrutePhase = outcome.m_eCompletion == TSearchCompletion::Complete && !problem.Run().m_bTimedOut.load() &&
                      !problem.Run().m_bStopped.load();
    }
    if (bBrutePhase) {
        problem.Run().m_bBruteForcePass = 1;
        if (bHybrid) problem.m_nBruteForceState = 2;
        // The register of the heuristic phase stays; no heuristics at the root; every processor.
        TRunSettingsOverride ov = BruteForcePhaseOverride();
        std::atomic_ref<std::uint8_t>(problem.m_bSafeMode).store(1);
        // The phase's levels and scheduler are the problem's while it runs (the guard puts the
        // problem's own back): the level threads and the scheduler read them there.
        problem.m_nMultithreadingLevels = std::uint8_t(ov.m_nLevels);
        problem.m_nSchedulerLevels = 0;
        problem.m_bCustomScheduler = 0;
        problem.Run().m_pRunOverride = &ov;
        if (fnPhase) fnPhase(2);
        TSolveRequest all = request;
        all.m_bAllSolutions = true;
        all.m_nThreads = BruteForceThreadCount();
        const TSolveOutcome first = outcome;
        outcome = fnSolve(problem, all);
        problem.Run().m_pRunOverride = nullptr;
        outcome.m_fSeconds += first.m_fSeconds;
        outcome.m_nNodes += first.m_nNodes;
        // Keys of the heuristic phase are proved mates: a stopped second phase does not lose them.
        for (const TMove& k : first.m_vKeys)
            if (std::none_of(outcome.m_vKeys.begin(), outcome.m_vKeys.end(),
                             [&](const TMove& m) { return IsSameMove(m, k); }))
                outcome.m_vKeys.push_back(k);
    }
    return outcome;
}

}  // namespace tarnwick
