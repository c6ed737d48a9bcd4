#include "ui/model/run_start.h"

#include <atomic>

namespace tarnwick::ui {

std::function<bool(int nThreads)> ThreadProposalAnswer(bool bResumesAnalysis, std::function<bool(int nThreads)> fnAsk) {
    // The interrupted run had its answer already; only its first proposal comes again.
    auto pTakeNext = std::make_shared<std::atomic<bool>>(bResumesAnalysis);
    return [pTakeNext, fnAsk = std::move(fnAsk)](int nThreads) {
        if (pTakeNext->exchange(false)) return true;
        return fnAsk ? fnAsk(nThreads) : false;
    };
}

}  // namespace tarnwick::ui
