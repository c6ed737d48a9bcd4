// SH_SAVEQUEEN/ROOK: White keeps its queen (or, without a queen, its rook).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/legal_filters.h"
#include "core/movegen.h"
#include "core/promotion_threat.h"

#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/mate_tests.h"
#include "core/types.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/state/heur_params.h"
#include "engine/search/hooks/level_search_hooks.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/stores/register_access.h"
#include "engine/state/search_thread_data.h"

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

// Black is left with at most one legal move when its turn comes (the node is White to move, so
// Black is not in check).
bool HasBlackAtMostOneMove(TChessboard& node) {
    TChessboard probe = node;
    std::array<TMove, kMaxMovesPerNode> aMoves;
    int nCount = 0;
    for (int s = 0; s < 64 && nCount + 28 <= int(kMaxMovesPerNode); ++s)
        if (IsBlackMan(probe.m_board[s])) nCount += GenerateBlackManMoves(probe, s, aMoves.data() + nCount);
    return FilterLegalBlackMoves(probe, aMoves.data(), std::uint8_t(nCount)) <= 1;
}

// With the ply limit the loss may stand: White looks for a quick mate first, and a small-material
// mate that answers the loss lets the parent's search go on without the heuristic. A loss White
// answers at once stands for good (bit 0x40 below the reply); one an unstoppable pawn makes up
// for stands for as many plies as the pawn needs (bit 0x20 and the thread's limit); any other
// loss is rejected.
TBlockOutcome GraceSaveQueenRook(TChessboard& node, TChessboard& parent, std::uint8_t c, TMove* pReply) {
    TSearchStatePlain& td = ThreadState(node);
    const int p = node.m_nMoves;
    const int G = td.m_shSaveQueenRookGracePly;

    // 1. A running grace: within it, withdrawn well past it, or just run out.
    if (node.m_usNodeFlags & NODE_FLAG_BLACK_MARK_5) {
        if (p >= G) return TBlockOutcome::Go;
        if (G - p >= 3) {
            node.m_usNodeFlags &= std::uint16_t(~NODE_FLAG_BLACK_MARK_5);
            node.HeurParams = ComputeHeurParams(node);
            parent.m_usNodeFlags &= std::uint16_t(~NODE_FLAG_BLACK_MARK_5);
            parent.HeurParams = ComputeHeurParams(parent);
        } else {
            const bool bReplaced = td.m_bSaveQueenRookLostRook ? (node.m_nWhiteQueens || node.m_nWhiteRooks)
                                                               : node.m_nWhiteQueens != 0;
            if (bReplaced || IsNodeKnownMateInTempRegister(node)) return TBlockOutcome::Go;
            return TBlockOutcome::Reject;
        }
    }

    // 2. Only the loss of the queen (or of the last heavy piece) is judged here.
    if (node.m_nWhiteQueens) return TBlockOutcome::Go;
    if (node.m_nWhiteRooks && !parent.m_nWhiteQueens) return TBlockOutcome::Go;
    const bool bAcceptedBefore = (node.m_usNodeFlags & NODE_FLAG_BLACK_MARK_6) != 0;
    if (c != WHITE_ROOK && c != WHITE_QUEEN && !bAcceptedBefore) return TBlockOutcome::Go;

    // 3. Quick mates.
    if (CountLiftedBlackKingFlights(node) <= 2) {
        if (IsWhiteMateInOne(node)) return TBlockOutcome::Pass;
        if (!HasWhitePromotionThreat(node)) {
            if (const TLevelSearchFn fn = LevelSearchHooks().m_fnNodeCheck; fn && node.m_pSearchData) {
                if (fn(node, 10) == RESULT_MATE) return TBlockOutcome::Pass;
            }
        }
    }

    // 4. The decision.
    if (IsSmallMaterialNodeWithMateReply(node)) {
        parent.Heur &= ~SH_SAVEQUEENROOK;
        parent.HeurParams = ComputeHeurParams(parent);
        return TBlockOutcome::Go;
    }
    if (IsPieceLossAnswered(node)) {
        if (!bAcceptedBefore) {
            if (pReply) pReply->m_promotion |= MOVE_MARK_BLACK;
            td.m_shSaveQueenRookGracePly = 0;
        }
        return TBlockOutcome::Go;
    }
    // Otherwise only a pawn that promotes soon makes up for the loss, and the grace lasts as many
    // plies as the promotion needs.
    std::uint8_t k = CountMovesToUnstoppablePromotion(node, p > 3);
    if (k == kNoPromotion) k = CountMovesToPromotionAfterKingRecapture(node, node.m_lastMove.m_to);
    if (k == kNoPromotion) return TBlockOutcome::Reject;
    td.m_bSaveQueenRookLostRook = c == WHITE_ROOK ? 1 : 0;
    if (pReply) pReply->m_promotion |= MOVE_MARK_BLACK;
    td.m_shSaveQueenRookGracePly = std::uint16_t(p > 2 * k ? p - 2 * k : 1);
    return TBlockOutcome::Go;
}

}  // namespace

bool IsPieceLossAnswered(TChessboard& node) {
    if (!node.m_pParent || node.m_lastMove.IsPass()) return false;
    const int t = node.m_lastMove.m_to;
    const int f = FileOf(t), r = RankOf(t);
    std::uint8_t ucEntry = 0;
    // A recapture: by a White man other than the king, or by the king on an undefended square.
    if (FindWhiteAttackerNoKing(node, f, r, &ucEntry)) return true;
    const int nKingDistance = std::max(std::abs(node.m_cWhiteKingFile - f), std::abs(node.m_cWhiteKingRank - r));
    if (nKingDistance == 1 && !IsAttackedByBlack(node, f, r)) return true;
    return HasBlackAtMostOneMove(node);
}

TBlockOutcome CheckSaveQueenRookBlock(TChessboard& node, TMove* pReply) {
    if (!node.m_pParent || node.m_lastMove.IsPass()) return TBlockOutcome::Go;
    TChessboard& parent = *node.m_pParent;
    const std::uint8_t c = CapturedByLastMove(node);
    const bool bGrace = node.m_pSearchData && ThreadState(node).m_bSaveQueenRookOption != 0;
    return bGrace ? GraceSaveQueenRook(node, parent, c, pReply) : StrictSaveQueenRook(node, parent, c);
}

}  // namespace tarnwick
