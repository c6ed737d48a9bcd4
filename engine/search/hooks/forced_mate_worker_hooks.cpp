/*
 * Lets a root driver hand a first move to the installed worker loop and turns the loop's answer
 * into mate or undecided. The move and its index go into the thread data before the call, because
 * the loop takes its first move from there.
 */
#include "engine/search/hooks/forced_mate_worker_hooks.h"

#include "core/heuristic_flags.h"
#include "engine/search/node/queen_bishop_surround.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

TForcedMateWorkerHooks& ForcedMateWorkerHooks() noexcept {
    static TForcedMateWorkerHooks s_hooks;
    return s_hooks;
}

bool UsesForcedMateWorker(const TChessboard& node, int nMinPlies) noexcept {
    // The ply test is strict: with nMinPlies of 5, a node with 5 plies left is refused and one
    // with 6 passes.
    return (node.Heur & SH_FINDFORCEDMATE) != 0 && int(node.m_nMoves) > nMinPlies && node.m_pSearchData &&
           ForcedMateWorkerHooks().m_fnSelectWorkerLoop.load(std::memory_order_acquire) != nullptr;
}

TSearchResult RunForcedMateWorker(TChessboard& node, const TMove& move, int nIndex, bool bLogMoves) {
    constexpr TSearchResult kUndecided = 0xFF;
    const auto fn = ForcedMateWorkerHooks().m_fnSelectWorkerLoop.load(std::memory_order_acquire);
    if (!fn || !node.m_pSearchData) return kUndecided;
    TSearchThreadData& data = *node.m_pSearchData;
    TSearchStatePlain& td = data.m_State.m_Plain;
    const std::size_t nPly = node.m_nMoves;
    td.m_FFMFirstMove = move;
    td.m_aucPlyMoveIndex[nPly] = std::uint8_t(nIndex);
    td.m_aucPlyMoveSlot[nPly] = std::uint8_t(nIndex);
    td.m_ucMoveHandOverMode = 0;
    // Saved before the edge rule is switched, so the destructor puts back the caller's values on
    // each way out below.
    const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
    struct TRestore {
        TChessboard& m_node;
        std::uint32_t m_uHeur, m_uParams;
        ~TRestore() {
            m_node.Heur = m_uHeur;
            m_node.HeurParams = m_uParams;
        }
    } restore{node, uHeur, uParams};
    (void)SwitchEdgeToSurroundForQueenBishop(node);
    const TSearchResult r = fn(node, bLogMoves);
    // Tested before the result is used: even a mate is dropped once the search was interrupted.
    if (td.m_bSearchInterrupted || data.m_State.m_ucStopFlag.load(std::memory_order_relaxed) >= 2) return kUndecided;
    return r == RESULT_MATE ? RESULT_MATE : kUndecided;
}

}  // namespace tarnwick
