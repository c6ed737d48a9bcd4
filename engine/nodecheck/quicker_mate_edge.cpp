// The quicker-mate probe run as if the Black king had to stay on the edge: when it stands there
// (or on b2, b7, g2, g7) the probe's own node checks hold it there, which keeps the probe small.
// A mate the probe proves is a mate with or without the heuristic: it only narrows Black's replies
// the probe refutes, never White's.
#include <algorithm>

#include "core/heuristic_flags.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/state/heur_params.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

int EdgeTable(int i) noexcept { return i < 4 ? i : 7 - i; }

}  // namespace

template <int N>
bool LookForQuickerMateWithEdgeHeuristic(TChessboard& b) {
    if (!b.m_pSearchData) return false;
    TSearchStatePlain& td = ThreadState(b);
    const std::uint32_t uHeur = b.Heur, uParams = b.HeurParams;
    const bool bMark8 = (b.m_usNodeFlags & NODE_FLAG_BLACK_MARK_8) != 0;
    const std::uint8_t ucStrict = td.m_bStrictKingOnEdge, ucAlmost = td.m_bAlmostStrictKingOnEdge,
                       ucCaptures = td.m_ucExtEdgeC, ucAdvanced = td.m_bDynRelaxOnAdvancedPawn, ucCorner = td.m_bEdgeCorner;
    const bool bNearEdge = b.BlackKingEdgeDistance() == 0 ||
                           std::max(EdgeTable(b.m_cBlackKingFile), EdgeTable(b.m_cBlackKingRank)) == 1;
    if (bNearEdge) {
        b.Heur |= SH_KEEPKINGONTHEEDGE;
        td.m_bEdgeCorner = 1;
        td.m_bStrictKingOnEdge = 0;
        td.m_bAlmostStrictKingOnEdge = 0;
        td.m_ucExtEdgeC = 0;
        td.m_bDynRelaxOnAdvancedPawn = 0;
        b.m_usNodeFlags &= std::uint16_t(~NODE_FLAG_BLACK_MARK_8);
        b.HeurParams = ComputeHeurParams(b);
    }
    const bool bMate = LookForQuickerMate<N>(b);
    b.Heur = uHeur;
    b.HeurParams = uParams;
    td.m_bStrictKingOnEdge = ucStrict;
    td.m_bAlmostStrictKingOnEdge = ucAlmost;
    td.m_ucExtEdgeC = ucCaptures;
    td.m_bDynRelaxOnAdvancedPawn = ucAdvanced;
    td.m_bEdgeCorner = ucCorner;
    if (bMark8) b.m_usNodeFlags |= NODE_FLAG_BLACK_MARK_8;
    return bMate;
}

template bool LookForQuickerMateWithEdgeHeuristic<9>(TChessboard&);
template bool LookForQuickerMateWithEdgeHeuristic<11>(TChessboard&);

}  // namespace tarnwick
