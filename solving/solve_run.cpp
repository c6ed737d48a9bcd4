#include "solving/solve_run.h"

#include <bit>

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
    m_tStart = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_mutex);
        m_outcome = {};
        m_vKeysSoFar.clear();
    }
    // Keys reach the window through the engine's report, on the search threads, under the run's
    // lock; the window copies them out when it paints.
    m_fnPreviousSolutions = problem.m_fnSolutions;
    problem.m_fnSolutions = [this](std::uint32_t nMove, const char* szText, std::uint32_t, const wchar_t*) {
        if (!szText) return;   // the end-of-run report carries no new key
        const TMove move = std::bit_cast<TMove>(nMove);
        std::lock_guard lock(m_mutex);
        for (const TMove& m : m_vKeysSoFar)
            if (IsSameMove(m, move)) return;
        m_vKeysSoFar.push_back(move);
    };
    m_bRunning.store(true, std::memory_order_release);
    // No stop of an earlier run is left over; one requested from now on counts for this run.
    problem.m_RunControl.Reset();
    m_thread = std::thread([this, &problem, request, fnDone = std::move(fnDone)] {
        // The engine clears the run-control word as it starts (more than once, before the search
        // proper), so a stop asked for by the window just after the start would be lost: until the
        // run ends, a watcher asks again every millisecond once the window has asked.
        std::atomic<bool> bEnded{false};
        std::thread watcher([this, &problem, &bEnded] {
            while (!bEnded.load(std::memory_order_acquire)) {
                if (m_bStopRequested.load()) problem.RequestStop();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
        bEnded.store(true, std::memory_order_release);
        watcher.join();
        problem.m_fnSolutions = m_fnPreviousSolutions;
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
        std::lock_guard lock(m_mutex);
        s.m_vKeys = m_vKeysSoFar;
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
