/*
 * Weighs replies by how they change the Black king's room: its way to the centre in one term, and
 * the checks White keeps after a king move in the other. Both return a change of the primary
 * score, where lower means earlier. The edge term may play White's captures on a scratch child
 * board to see whether the progress lasts. The forced-mate term passes one move buffer through
 * generation, a legality filter and a safety probe, and scores what remains.
 */
#include "engine/ordering/replies/reply_king_centre_terms.h"

#include "core/attackers.h"
#include "engine/patterns/candidate_lists.h"
#include "core/check_tests.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/predicates.h"
#include "engine/heuristics/positions/king_zone_pressure.h"
#include "engine/ordering/replies/reply_black_king_zone.h"
#include "engine/ordering/replies/reply_saved_checks.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// After a man's reply to nTo that lets the Black king nearer to the centre: White takes the man
// (an unpinned taker, where Black has no free defender, or only its king against two or more
// takers) and the king is then no nearer than nEdgeRating steps.
[[nodiscard]] bool WhiteTakesAndHoldsTheEdge(TChessboard& child, int nTo, int nEdgeRating) noexcept {
    const int f = FileOf(nTo), r = RankOf(nTo);
    std::uint8_t aWhite[kAttackerListCapacity], aBlack[kAttackerListCapacity];
    const int nWhite = ListWhiteAttackersXray(child, f, r, aWhite);
    int nFreeWhite = 0;
    for (int i = 0; i < nWhite; ++i) nFreeWhite += (aWhite[i] & ATTACKER_PINNED) ? 0 : 1;
    if (nFreeWhite == 0) return false;
    const int nBlack = ListBlackAttackersXray(child, f, r, aBlack);
    int nFreeBlack = 0, nFree = -1;
    for (int i = 0; i < nBlack; ++i)
        if (!(aBlack[i] & ATTACKER_PINNED)) {
            ++nFreeBlack;
            nFree = aBlack[i] & ATTACKER_SQUARE_MASK;
        }
    // nFree is read only when exactly one free defender was found, so its initial -1 never indexes
    // the board. The two takers may include a pinned one, as nWhite counts the whole list.
    const bool bTakes = nFreeBlack == 0 || (nFreeBlack == 1 && child.m_board[nFree] == BLACK_KING && nWhite >= 2);
    if (!bTakes) return false;
    for (int i = 0; i < nWhite; ++i) {
        if (aWhite[i] & ATTACKER_PINNED) continue;
        TChessboard& capture = PrepareChild(child);
        const int nFrom = aWhite[i] & ATTACKER_SQUARE_MASK;
        TMove m = MakeMove(nFrom, nTo);
        // A pawn that takes on the last rank has to name a promotion piece; only the queen is
        // tried.
        if (child.m_board[nFrom] == WHITE_PAWN && r == 7) m = MakeMove(nFrom, nTo, FIG_QUEEN);
        // One capture that can be played and keeps the king at its old distance is enough.
        if (MakeWhiteMove(capture, m) && CountBlackKingStepsToCentre(capture) >= nEdgeRating) return true;
    }
    return false;
}

}  // namespace

int RateExtendedEdgeReply(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                          int nEdgeRating, bool& bSpoke) noexcept {
    bSpoke = false;
    if (nEdgeRating < 0 || child.m_nWhiteQueens + child.m_nWhiteRooks != 0 || (node.m_usNodeFlags & NODE_FLAG_WRONG_BISHOP))
        return 0;
    const int nNear = CountBlackKingStepsToCentreThroughEmpty(child);
    int d = nEdgeRating - nNear;
    // Only progress can be cancelled, and only for a reply by another man than the king; lost
    // steps keep their penalty.
    if (d > 0 && ucMover != BLACK_KING && WhiteTakesAndHoldsTheEdge(child, reply.m_to & 63, nEdgeRating)) d = 0;
    // Once the early exit is passed, this is false only when both distances are 6. A gain
    // cancelled above still counts as weighed, because the two distances differ.
    bSpoke = d != 0 || nEdgeRating != 6 || nNear != nEdgeRating;
    // Going from 4 steps to 2 gives d = 2 and a change of -2, or -4 with the trait set; going from
    // 4 to 5 gives +1 or +2.
    return (node.m_shPositionTraits & 0x02) ? -2 * d : -d;
}

int ForcedMateKingReplyTerm(TChessboard& node, TChessboard& child, int nReplyFlights, int nNodeFlights,
                            bool bPromotionPending) noexcept {
    int v = CountWhiteOfficersNextToBlackKing(child) > 0x0201 ? -1 : 0;
    if (!child.IsWhiteInCheck()) {
        TMove aChecks[kCheckingMovesCapacity];
        // Each stage writes its survivors back into aChecks, so the order matters and only the
        // first n entries are valid afterwards.
        const std::uint8_t nChecks = FilterLegalWhiteMoves(child, aChecks, GenerateWhiteCheckingMoves(child, aChecks));
        const int n = ProbeSavedWhiteMoves(child, aChecks, nChecks, aChecks);
        // A single remaining check is treated like none when White had no queen in the node and
        // the Black king keeps more than three flights after it.
        if (n == 0 || (n == 1 && node.m_nWhiteQueens == 0 && CountBlackKingFlightsAfterMove(child, aChecks[0]) > 3)) {
            v -= WhiteHasCheckingPawnMove(child) ? 1 : 3;
        } else {
            const bool bHalf = child.m_nWhiteRooks + child.m_nWhiteQueens == 0 && nReplyFlights > nNodeFlights;
            // The halving rounds down, so a single check adds 0 and three add 1; the capture
            // weight is added in full either way.
            v += bHalf ? n / 2 : n;
            v += BestSavedCaptureWeight(child, aChecks, n, bPromotionPending ? 1 : 0);
        }
    } else {
        v += CountSafeWhiteChecks(child);
    }
    TMove aSixthRank[24];
    // Only the count is used; the generated pawn moves are dropped.
    if (AddSixthRankPawnMoves(child, 0, aSixthRank) != 0) v += 1;
    return v;
}

}  // namespace tarnwick
