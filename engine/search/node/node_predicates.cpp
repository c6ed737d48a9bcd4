/*
 * Ties core position tests to the running search: the first function takes its ply limit from the
 * problem record, while the other two act on the thread's state and do nothing on a node without
 * search data.
 */
#include "engine/search/node/node_predicates.h"

#include "core/heuristic_hooks.h"
#include "core/predicates.h"
#include "core/safe_moves.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

bool HasSafeMove2InSearch(TChessboard& node, int nSq) noexcept {
    const int nPlies = node.m_pProblem ? node.m_pProblem->m_nSearchPlies : node.m_nRootMoves;
    // The negative case is clamped before the cast, because -1 would otherwise turn into a limit
    // of 65535 plies.
    return HasSafeMove2(node, nSq, std::uint16_t(nPlies < 0 ? 0 : nPlies));
}

void DetectStrictBlackKingSurround(TChessboard& node) noexcept {
    if (!node.m_pSearchData) return;
    if (IsStrictBlackKingSurround(node)) ThreadState(node).m_bStrictAssertBKS = 1;
}

bool SwitchToKeepKingWithinExtEdge(TChessboard& node) noexcept {
    if (!node.m_pSearchData) return false;
    TSearchStatePlain& td = ThreadState(node);
    if (!td.m_bFFMPreliminary || !(node.Heur & SH_FINDFORCEDMATE)) return false;
    td.m_uFFMSavedHeur = node.Heur;
    node.Heur = (node.Heur & ~(SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)) | SH_KEEPKINGWITHINEXTEDGE;
    node.HeurParams = ComputeHeurParams(node);
    return true;
}

}  // namespace tarnwick
