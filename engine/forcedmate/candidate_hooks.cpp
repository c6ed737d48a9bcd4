#include "engine/forcedmate/candidate_generators.h"
#include "engine/search/hooks/ffm_candidate_hooks.h"

namespace tarnwick {

namespace {

std::uint8_t FirstCandidates(TChessboard& node, int nLevel, bool bVerify, TMove* pList, bool bKnightCycle,
                             std::size_t nCapacity) {
    return GenerateFirstFFMCandidatesByLevel(node, nLevel, bVerify, pList, bKnightCycle, nCapacity);
}

std::uint8_t FullCandidates(TChessboard& node, int nLevel, bool bVerify, TMove* pList, bool bKnightCycle,
                            std::size_t nCapacity) {
    // Level 9 is the highest the dispatchers hand on; the by-level functions would map 10 to 12
    // onto it as well, which the dispatchers' table does not.
    if (nLevel < 0 || nLevel > 9) return 0;
    return bVerify ? GenerateFFMCandidatesByLevelVerify(node, nLevel, pList, bKnightCycle, nCapacity)
                   : GenerateFFMCandidatesByLevel(node, nLevel, pList, bKnightCycle, nCapacity);
}

}  // namespace

void InstallFFMCandidateGenerators() noexcept {
    TFFMCandidateHooks& hooks = FFMCandidateHooks();
    hooks.m_fnFirst.store(&FirstCandidates, std::memory_order_release);
    hooks.m_fnFull.store(&FullCandidates, std::memory_order_release);
}

}  // namespace tarnwick
