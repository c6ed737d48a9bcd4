/*
 * Adapts the general route search to a search thread by filling a TRouteContext with callbacks:
 * one copies entries out of the shared step cache, the other tells the search when to give up.
 */
#include "engine/search/node/man_route_search.h"

#include "engine/state/run_poll.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

bool StepEntry(const void* pCache, int nSq, TSquareList& out) {
    return static_cast<const TRouteStepCache*>(pCache)->Lookup(nSq, out);
}

// A stop for this thread gives up at once; so does a switch for a ply above the node's.
bool ShouldStop(void*, const TChessboard& node) {
    // Without search data there is no thread number to ask about, so the route search is not
    // stopped.
    if (!node.m_pSearchData) return false;
    if (PollRunStop(node)) return true;
    const TChessProblem* pProblem = node.m_pProblem;
    if (!pProblem) return false;
    const std::int32_t nThread = node.m_pSearchData->m_State.m_Plain.m_nThreadNumber;
    // With a switch ply of 3, a node whose m_nMoves is 2 gives up and one with 3 goes on.
    return pProblem->GetRunStateFor(nThread) == RunState::Switch && node.m_nMoves < pProblem->GetEffectiveSwitchPly();
}

}  // namespace

bool TRouteStepCache::Lookup(int nSq, TSquareList& out) const noexcept {
    if (!m_lock.TryLockSharedFast()) m_lock.LockShared();
    const auto it = m_mapSteps.find(std::uint8_t(nSq));
    const bool bFound = it != m_mapSteps.end();
    // The copy is made before the unlock because a writer may change the entry afterwards; on a
    // miss out keeps its old content.
    if (bFound) out = it->second;
    m_lock.UnlockShared();
    return bFound;
}

std::uint8_t FindPieceRouteInSearch(const TChessboard& node, int ff, int fr, int tf, int tr, const std::uint8_t* pMap,
                                    std::uint8_t* pPath, const TRouteStepCache* pCache) noexcept {
    TRouteContext ctx;
    ctx.m_bNoMoveLimit = node.m_pSearchData && node.m_pSearchData->m_State.m_Plain.m_nQuickerMateNesting != 0;
    if (pCache) {
        ctx.m_pfnStepEntry = &StepEntry;
        ctx.m_pStepCache = pCache;
    }
    ctx.m_pfnShouldStop = &ShouldStop;
    return FindPieceRoute(node, ff, fr, tf, tr, pMap, pPath, 0, ctx);
}

}  // namespace tarnwick
