/*
 * Compares Black's hold on White's leading pawn before and after a reply. FindLeadingPawnOfNode
 * takes the snapshot in the node and ScoreLeadingPawnTerms sets the child against it. Negative
 * terms are gains: guard changes go to nFine, taking the pawn to nPrimary.
 */
#include "engine/ordering/replies/reply_leading_pawn.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/marked_attacker_lists.h"
#include "engine/patterns/pawn_race.h"
#include "engine/ordering/replies/reply_capture_terms.h"
#include "engine/ordering/heuristic_questions.h"

namespace tarnwick {

TLeadingPawn FindLeadingPawnOfNode(TChessboard& node) noexcept {
    TLeadingPawn lead;
    if (!(node.m_shPositionTraits & 0x08)) return lead;
    const int p = FindLeadingWhitePawn(node);
    if (p == 255) return lead;
    lead.m_nSquare = p;
    lead.m_bPawnAttacked = IsAttackedByBlack(node, FileOf(p), RankOf(p));
    lead.m_bAheadAttacked = IsAttackedByBlack(node, FileOf(p + 8), RankOf(p + 8));
    return lead;
}

void ScoreLeadingPawnTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                           std::uint8_t ucCaptured, const TLeadingPawn& lead, bool bLight, int& nPrimary,
                           int& nFine) noexcept {
    const int p = lead.m_nSquare;
    if (p >= 64) return;
    const int f = FileOf(p), r = RankOf(p), nAhead = p + 8;
    const int nFrom = reply.m_from & 63, nTo = reply.m_to & 63;
    if (child.m_board[p] == WHITE_PAWN) {
        int m = 0;
        if (ucMover == BLACK_KING || ucMover == BLACK_KNIGHT) m = KingDistance(nTo, nAhead) - KingDistance(nFrom, nAhead);
        const bool a = IsAttackedByBlack(child, f, r);
        // The pawn is lifted so that a Black rook behind it on the file is seen to guard the
        // square ahead, and put back for the later tests.
        child.m_board[p] = EMPTY;
        bool b = IsAttackedByBlackExceptKing(child, FileOf(nAhead), RankOf(nAhead));
        child.m_board[p] = WHITE_PAWN;
        if (!b && KingDistance(child.BlackKingSquare(), nAhead) == 1)
            b = (lead.m_bAheadAttacked && ucMover != BLACK_KING) || child.IsWhiteInCheck() ||
                !IsWhiteKingBesidePawnSquare(child, f, r) || (!bLight && ReplyHasBlackEscapeByCheck(child));
        // Gaining a guard of the square ahead gives 4 * 2 * (0 - 1) = -8, a new attack on the pawn
        // -4; losing them gives the opposite.
        m += 4 * (2 * (int(lead.m_bAheadAttacked) - int(b)) + int(lead.m_bPawnAttacked) - int(a));
        std::uint8_t aList[kAttackerListCapacity];
        const int n = m >= 0 ? 0 : ListWhiteAttackersXray(child, FileOf(nTo), RankOf(nTo), aList);
        std::uint8_t ucTaker = 0;
        // A gain (m < 0) counts only if White has no attacker on the moved man, or only the king
        // beside it while Black guards it; a loss is added regardless.
        if (m >= 0 || n == 0 ||
            (n == 1 && KingDistance(child.WhiteKingSquare(), nTo) == 1 &&
             FindBlackAttackerPinMarked(child, FileOf(nTo), RankOf(nTo), &ucTaker)))
            nFine += m;
    } else if (nTo == p && ucCaptured == FIG_PAWN) {
        if (node.m_nWhitePawns == 1)
            nPrimary -= 10;
        else if (r == 6 && !(nFrom == p + 8 && IsAttackedByWhite(child, f, 6)))
            nPrimary -= 5;
    }
}

}  // namespace tarnwick
