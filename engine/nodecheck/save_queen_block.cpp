// SH_SAVEQUEEN/ROOK: White keeps its queen (or, without a queen, its rook).
#include <cstdint>

#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/mate_tests.h"
#include "core/types.h"
#include "engine/heuristics/relaxation_patterns.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/heur_params.h"
#include "engine/search/level_search_hooks.h"
#include "engine/search/node_mate_tests.h"
#include "engine/search/search_thread_data.h"

namespace tarnwick {

namespace {

// Without a ply limit a loss is refused unless White mates at once.
TBlockOutcome StrictSaveQueenRook(TChessboard& node, const TChessboard& parent, std::uint8_t c) {
    if (c == EMPTY) return TBlockOutcome::Go;
    const bool bWantQueen = parent.m_nWhiteQueens > 0;
    const bool bMatches = c == WHITE_QUEEN || (!bWantQueen && c == WHITE_ROOK);
    if (!bMatches) return TBlockOutcome::Go;
    if (IsMateInTwoByCheck(node) || IsSmallMaterialNodeWithMateReply(node)) return TBlockOutcome::Pass;
    return TBlockOutcome::Reject;
}

// With the ply limit the loss may stand: White looks for a quick mate first, and a small-material
// mate that answers the loss lets the parent's search go on without the heuristic. The grace
// period itself (the limit carried down the line) needs the make-move to carry the reply's mark;
// until it does, a loss that the probes do not settle is accepted for good.
TBlockOutcome GraceSaveQueenRook(TChessboard& node, TChessboard& parent, std::uint8_t c) {
    if (node.m_nWhiteQueens) return TBlockOutcome::Go;
    if (node.m_nWhiteRooks && !parent.m_nWhiteQueens) return TBlockOutcome::Go;
    if (c != WHITE_ROOK && c != WHITE_QUEEN) return TBlockOutcome::Go;

    if (CountLiftedBlackKingFlights(node) <= 2) {
        if (IsWhiteMateInOne(node)) return TBlockOutcome::Pass;
        if (const TLevelSearchFn fn = LevelSearchHooks().m_fnNodeCheck; fn && node.m_pSearchData) {
            if (fn(node, 10) == RESULT_MATE) return TBlockOutcome::Pass;
        }
    }
    if (IsSmallMaterialNodeWithMateReply(node)) {
        parent.Heur &= ~SH_SAVEQUEENROOK;
        parent.HeurParams = ComputeHeurParams(parent);
    }
    return TBlockOutcome::Go;
}

}  // namespace

TBlockOutcome CheckSaveQueenRookBlock(TChessboard& node) {
    if (!node.m_pParent || node.m_lastMove.IsPass()) return TBlockOutcome::Go;
    TChessboard& parent = *node.m_pParent;
    const std::uint8_t c = CapturedByLastMove(node);
    const bool bGrace = node.m_pSearchData && ThreadState(node).m_bSaveQueenRookOption != 0;
    return bGrace ? GraceSaveQueenRook(node, parent, c) : StrictSaveQueenRook(node, parent, c);
}

}  // namespace tarnwick
