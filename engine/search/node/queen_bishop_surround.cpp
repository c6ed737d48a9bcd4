/*
 * Swaps one heuristic bit of the node for another in place, after a row of early exits that each
 * leave the node untouched.
 */
#include "engine/search/node/queen_bishop_surround.h"

#include "core/heuristic_flags.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

bool HasOnlyQueenAndBishop(const TChessboard& node) noexcept {
    return node.m_nWhiteQueens == 1 && node.m_nWhiteBishops == 1 && node.m_nWhiteRooks == 0 && node.m_nWhiteKnights == 0;
}

bool SwitchEdgeToSurroundForQueenBishop(TChessboard& node) noexcept {
    if (!node.m_pSearchData) return false;
    const TSearchStatePlain& td = ThreadState(node);
    if (td.m_ucFFMCustomDepth != 0 || !(node.Heur & SH_KEEPKINGONTHEEDGE) || !td.m_bStrictKingOnEdge) return false;
    if (!HasOnlyQueenAndBishop(node)) return false;
    node.Heur = (node.Heur & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
    // Must follow the change of Heur: the parameters are computed from the node, and in the other
    // order they would belong to the old set.
    node.HeurParams = ComputeHeurParams(node);
    return true;
}

}  // namespace tarnwick
