// One run of the engine on a problem's start position, on a thread of its own, as the window
// starts it with F5. The window never waits on the engine while it runs: it reads a snapshot of
// the run (node count, keys so far, time) on its own timer and learns of the end through fnDone.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/search/solve.h"
#include "problem/chess_problem.h"

namespace tarnwick {

struct TSolveSnapshot {
    bool m_bRunning = false;
    bool m_bStopRequested = false;
    std::uint64_t m_nNodes = 0;
    float m_fPercent = 0.0f;
    double m_fSeconds = 0.0;
    std::vector<TMove> m_vKeys;   // keys found so far, in the order found
};

class TSolveRun {
public:
    TSolveRun() = default;
    TSolveRun(const TSolveRun&) = delete;
    TSolveRun& operator=(const TSolveRun&) = delete;
    // Stops a run still going and waits for its thread.
    ~TSolveRun();

    // Starts solving the problem; false when a run is still going. fnDone is called on the solver
    // thread after the outcome is stored (the window posts it to itself). The problem must stay
    // alive until Join returns.
    bool Start(TChessProblem& problem, const TSolveRequest& request, std::function<void()> fnDone);

    // Asks every search thread of the run to stop (the problem's run-control word), and keeps
    // asking until the run ends: a stop asked for while the engine still starts up is not lost.
    void RequestStop() noexcept;
    // Waits until the solver thread has ended (no-op when none was started).
    void Join();

    [[nodiscard]] bool IsRunning() const noexcept { return m_bRunning.load(std::memory_order_acquire); }
    [[nodiscard]] bool HasRun() const noexcept { return m_thread.joinable() || m_bFinished; }
    [[nodiscard]] TChessProblem* Problem() const noexcept { return m_pProblem; }
    [[nodiscard]] TSolveSnapshot Snapshot() const;
    // The outcome of the last run; meaningful once IsRunning is false after a Start.
    [[nodiscard]] TSolveOutcome Outcome() const;

private:
    TChessProblem* m_pProblem = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStopRequested{false};
    bool m_bFinished = false;
    std::chrono::steady_clock::time_point m_tStart{};
    mutable std::mutex m_mutex;   // guards m_outcome and m_vKeysSoFar
    TSolveOutcome m_outcome;
    std::vector<TMove> m_vKeysSoFar;   // as the engine reports them, each once
    TChessProblem::TSolutionsCallback m_fnPreviousSolutions;
};

}  // namespace tarnwick
