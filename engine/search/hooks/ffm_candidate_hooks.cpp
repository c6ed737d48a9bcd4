/*
 * Holds the process-wide generator table and routes both candidate requests through one
 * dispatcher, which takes the level and the verifying form from the node's thread data.
 */
#include "engine/search/hooks/ffm_candidate_hooks.h"

#include "engine/state/search_thread_data.h"

namespace tarnwick {

TFFMCandidateHooks& FFMCandidateHooks() noexcept {
    static TFFMCandidateHooks s_hooks;
    return s_hooks;
}

bool UsesVerifyingFFMGenerators(const TChessboard& node) noexcept {
    if (!node.m_pSearchData) return false;
    const TSearchStatePlain& td = node.m_pSearchData->m_State.m_Plain;
    // Only the value 1 of VerifyHeuristics selects the verifying form; custom settings select it
    // whatever that value is.
    return td.VerifyHeuristics == 1 || td.m_bFFMCustom != 0;
}

namespace {

std::uint8_t Dispatch(const std::atomic<TFFMCandidateGenerator>& hook, TChessboard& node, TMove* pList,
                      bool bKnightCycle, std::size_t nCapacity) {
    if (!node.m_pSearchData) return 0;
    const int nLevel = node.m_pSearchData->m_State.m_Plain.FFMPassLevel;
    // Level 9 still reaches the generator and 10 does not; an early return leaves pList untouched,
    // so callers must go by the count.
    if (nLevel > 9) return 0;
    const TFFMCandidateGenerator fn = hook.load(std::memory_order_acquire);
    if (!fn) return 0;
    return fn(node, nLevel, UsesVerifyingFFMGenerators(node), pList, bKnightCycle, nCapacity);
}

}  // namespace

std::uint8_t DispatchFFMCandidateGenerator(TChessboard& node, TMove* pList, bool bKnightCycle, std::size_t nCapacity) {
    return Dispatch(FFMCandidateHooks().m_fnFirst, node, pList, bKnightCycle, nCapacity);
}

std::uint8_t GenerateFFMCandidatesAux(TChessboard& node, TMove* pList, bool bKnightCycle, std::size_t nCapacity) {
    return Dispatch(FFMCandidateHooks().m_fnFull, node, pList, bKnightCycle, nCapacity);
}

}  // namespace tarnwick
