#include "engine/nodecheck/node_check.h"

namespace tarnwick {

namespace {
thread_local std::uint64_t t_nNodeChecks = 0;
}  // namespace

TSpecialHeuristicsVerdict CheckSpecialHeuristics(TChessboard&) {
    ++t_nNodeChecks;
    return SHV_PASS;
}

std::uint64_t NodeChecksOnThisThread() noexcept { return t_nNodeChecks; }

}  // namespace tarnwick
