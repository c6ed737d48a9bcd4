#include "solving/solve_run.h"

#include "engine/threads/first_move_threads.h"

namespace tarnwick {

TSolveRun::~TSolveRun() {
    RequestStop();
    Join();
}

bool TSolveRun::Start(TChessProblem& problem, const TSolveRequest& request, std::function<void()> fnDone) {
    if (IsRunning()) return false;
    Join();
    m_pProblem = &problem;
    m_bFinished = false;
    m_bStopRequested = false;
    m_slot.m_nReserved = 0;
    m_slot.m_nWritten = 0;
    problem.m_pSolutionSlot = &m_slot;
    m_tStart = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_mutex);
        m_outcome = {};
    }
    m_bRunning.store(true, std::memory_order_release);
    m_thread = std::thread([this, &problem, request, fnDone = std::move(fnDone)] {
        TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
        problem.m_pSolutionSlot = nullptr;
        {
            std::lock_guard lock(m_mutex);
            m_outcome = std::move(outcome);
        }
        m_bRunning.store(false, std::memory_order_release);
        if (fnDone) fnDone();
    });
    return true;
}

void TSolveRun::RequestStop() noexcept {
    if (!IsRunning() || !m_pProblem) return;
    m_bStopRequested = true;
    m_pProblem->RequestStop();
}

void TSolveRun::Join() {
    if (m_thread.joinable()) {
        m_thread.join();
        m_bFinished = true;
    }
}

TSolveSnapshot TSolveRun::Snapshot() const {
    TSolveSnapshot s;
    s.m_bRunning = IsRunning();
    s.m_bStopRequested = m_bStopRequested;
    if (!m_pProblem) return s;
    if (s.m_bRunning) {
        s.m_nNodes = m_pProblem->m_nNodeCounter.load(std::memory_order_relaxed);
        s.m_fPercent = m_pProblem->m_fProgressPercent.load(std::memory_order_relaxed);
        s.m_fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_tStart).count();
        const std::uint32_t n = std::min<std::uint32_t>(m_slot.m_nWritten.load(std::memory_order_acquire),
                                                        TSolutionSlot::kCapacity);
        s.m_vKeys.assign(m_slot.m_aMoves.begin(), m_slot.m_aMoves.begin() + n);
    } else {
        const TSolveOutcome o = Outcome();
        s.m_nNodes = o.m_nNodes;
        s.m_fSeconds = o.m_fSeconds;
        s.m_vKeys = o.m_vKeys;
        s.m_fPercent = 100.0f;
    }
    return s;
}

TSolveOutcome TSolveRun::Outcome() const {
    std::lock_guard lock(m_mutex);
    return m_outcome;
}

}  // namespace tarnwick
