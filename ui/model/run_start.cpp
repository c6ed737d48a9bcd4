#include "ui/model/run_start.h"

#include <atomic>

namespace tarnwick::ui {

std::function<bool(int nThreads)> ThreadProposalAnswer(bool bResumesAnalysis, std::function<bool(int nThreads)> fnAsk) {
    // The interrupted run had its answer already: its first proposal, which comes again, is not
    // asked about, and the resumed run goes on with the threads it was started with (the count
    // the thread button shows), never with more than the user agreed to.
    auto pSkipNext = std::make_shared<std::atomic<bool>>(bResumesAnalysis);
    return [pSkipNext, fnAsk = std::move(fnAsk)](int nThreads) {
        if (pSkipNext->exchange(false)) return false;
        return fnAsk ? fnAsk(nThreads) : false;
    };
}

}  // namespace tarnwick::ui
