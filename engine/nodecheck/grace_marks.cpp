// The make-move side of the king-edge grace period: a Black king move that the node check marked
// (the move broke SH_KEEPKINGONTHEEDGE or SH_KEEPKINGWITHINEXTEDGE and was let through for a few
// moves) sets the node's grace bit, which every node below inherits; the edge blocks reject the
// line once the grace has run out.
#include <algorithm>
#include <cstdint>

#include "core/chessboard.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "engine/nodecheck/node_check.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

void SetGraceOnMarkedKingMove(TChessboard& b) {
    TSearchStatePlain& td = ThreadState(b);
    const int nEdge = b.BlackKingEdgeDistance();
    if (b.Heur & SH_KEEPKINGONTHEEDGE) {
        const int f = b.m_cBlackKingFile, r = b.m_cBlackKingRank;
        const bool bCorner = (f == 0 || f == 7) && (r == 0 || r == 7);
        if (td.m_bStrictKingOnEdge ? !bCorner : nEdge != 0) b.m_usNodeFlags |= NODE_FLAG_BLACK_MARK_8;
    }
    if ((b.Heur & SH_KEEPKINGWITHINEXTEDGE) && nEdge > 1) b.m_usNodeFlags |= NODE_FLAG_BLACK_MARK_8;
    if (!(b.m_usNodeFlags & NODE_FLAG_BLACK_MARK_8)) return;
    b.HeurParams = ComputeHeurParams(b);
    // The make-move has not lowered the plies yet: they are still the parent's.
    td.m_shDeferCheckPly = std::uint16_t(std::max(1, int(b.m_nMoves) - 2 * int(td.m_shDeferCheckMoves)));
}

// The capture side of the save-queen/rook grace: the node check tolerated the loss on this reply
// and left the limit in the thread data; a limit of 0 means the loss stands for good.
void SetGraceOnMarkedCapture(TChessboard& b) {
    const TSearchStatePlain& td = ThreadState(b);
    b.m_usNodeFlags |= td.m_shSaveQueenRookGracePly != 0 ? NODE_FLAG_BLACK_MARK_5 : NODE_FLAG_BLACK_MARK_6;
    b.HeurParams = ComputeHeurParams(b);
}

namespace {
void MarkedKingMoveStep(TChessboard& child) { SetGraceOnMarkedKingMove(child); }
void MarkedCaptureStep(TChessboard& child) { SetGraceOnMarkedCapture(child); }
}  // namespace

void InstallNodeCheckMakeMoveSteps() noexcept {
    if (!g_heuristicHooks.fnBlackMarkedKingMoveStep) g_heuristicHooks.fnBlackMarkedKingMoveStep = &MarkedKingMoveStep;
    if (!g_heuristicHooks.fnBlackMarkedCaptureStep) g_heuristicHooks.fnBlackMarkedCaptureStep = &MarkedCaptureStep;
    InstallKeySquareMakeMoveSteps();
}

}  // namespace tarnwick
