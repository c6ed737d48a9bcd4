#include "solving/stoppable_solve.h"

#include <chrono>
#include <thread>

namespace tarnwick {

TSolveOutcome SolveProblemStoppable(TChessProblem& problem, const TSolveRequest& request,
                                    const std::atomic<bool>* pStop) {
    // A stop asked for before the run starts is kept: a short run could end before the watcher
    // first looks, and would report "complete" although it was asked to stop.
    if (pStop && pStop->load()) {
        TSolveOutcome stopped;
        stopped.m_eCompletion = TSearchCompletion::Stopped;
        return stopped;
    }
    std::atomic<bool> bEnded{false};
    std::thread watcher;
    if (pStop)
        watcher = std::thread([&] {
            while (!bEnded.load(std::memory_order_acquire)) {
                if (pStop->load()) problem.RequestStop();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    const TSolveOutcome outcome = SolveProblem(problem, request);
    bEnded.store(true, std::memory_order_release);
    if (watcher.joinable()) watcher.join();
    return outcome;
}

}  // namespace tarnwick
