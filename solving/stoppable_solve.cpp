#include "solving/stoppable_solve.h"
#include "engine/threads/engine_entry.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tarnwick {

TSolveOutcome SolveProblemStoppable(TChessProblem& problem, const TSolveRequest& request,
                                    const std::atomic<bool>* pStop, std::atomic<std::uint64_t>* pNodes) {
    // A stop asked for before the run starts is kept: a short run could end before the watcher
    // first looks, and would report "complete" although it was asked to stop.
    if (pStop && pStop->load()) {
        TSolveOutcome stopped;
        stopped.m_eCompletion = TSearchCompletion::Stopped;
        return stopped;
    }
    std::atomic<bool> bEnded{false};
    // The nodes passed on so far; the search's own count starts from 0.
    std::uint64_t nCounted = 0;
    auto fnCount = [&] {
        if (!pNodes) return;
        const std::uint64_t n = problem.Run().m_nNodeCounter.load(std::memory_order_relaxed);
        if (n > nCounted) pNodes->fetch_add(n - nCounted, std::memory_order_relaxed);
        nCounted = std::max(nCounted, n);
    };
    // The count of an earlier search of the problem is not this one's.
    problem.Run().m_nNodeCounter.store(0, std::memory_order_relaxed);
    std::thread watcher;
    if (pStop || pNodes)
        watcher = std::thread([&] {
            while (!bEnded.load(std::memory_order_acquire)) {
                if (pStop && pStop->load()) problem.RequestStop();
                fnCount();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    const TSolveOutcome outcome = SolveProblem(problem, request);
    bEnded.store(true, std::memory_order_release);
    if (watcher.joinable()) watcher.join();
    if (pNodes) {
        const std::uint64_t n = outcome.m_nNodes;
        if (n > nCounted) pNodes->fetch_add(n - nCounted, std::memory_order_relaxed);
    }
    return outcome;
}

}  // namespace tarnwick
