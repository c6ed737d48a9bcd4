/*
 * Scores a Black king reply that walks away from its officers by counting, after the move, the
 * free attackers and defenders of each one left behind.
 */
#include "engine/ordering/replies/reply_king_leaves.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "engine/ordering/replies/reply_check_terms.h"

namespace tarnwick {

int CountFreeListedAttackers(const std::uint8_t* pList, int nCount) noexcept {
    int n = 0;
    bool bBehindPinned = false;
    for (int i = 0; i < nCount; ++i) {
        const bool bXray = (pList[i] & ATTACKER_XRAY) != 0, bPinned = (pList[i] & ATTACKER_PINNED) != 0;
        if (bBehindPinned && bXray) continue;
        // The flag stays set through a whole x-ray run. For the entries pinned x-ray, x-ray,
        // plain: the first is not counted, the second is skipped, the third clears the flag and
        // counts, giving 1.
        bBehindPinned = bPinned && bXray;
        if (!bPinned) ++n;
    }
    return n;
}

void ScoreKingLeavesOfficersTerms(TChessboard& node, TChessboard& child, int nFrom, int nTo, int& nPrimary) noexcept {
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(nFrom) + df, r = RankOf(nFrom) + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            const int s = r * 8 + f;
            const std::uint8_t c = node.m_board[s];
            if (!IsBlackMan(c) || c == BLACK_KING || c == BLACK_PAWN || KingDistance(s, nTo) < 2) continue;
            if (!IsAttackedByWhite(child, f, r)) continue;
            std::uint8_t aWhite[kAttackerListCapacity], aBlack[kAttackerListCapacity];
            const int n = CountFreeListedAttackers(aWhite, ListWhiteAttackersXray(child, f, r, aWhite));
            const int m = CountFreeListedAttackers(aBlack, ListBlackAttackersXray(child, f, r, aBlack));
            // Equal numbers, such as 2 against 2, count as held and add nothing.
            if (n > m) nPrimary += ReplySmallValue(node, c);
        }
}

}  // namespace tarnwick
