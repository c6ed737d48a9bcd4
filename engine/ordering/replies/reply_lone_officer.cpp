/*
 * Rates a reply by what it does for Black's single officer. FindLoneBlackOfficer grades the danger
 * in the node, and ScoreLoneOfficerTerms acts only on state 2, looking again after the reply and
 * lowering nPrimary when the officer is better off. LoneWhiteHeavyPieceTest separately asks about
 * White's queen or rook.
 */
#include "engine/ordering/replies/reply_lone_officer.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/marked_attacker_lists.h"
#include "core/material_gain.h"
#include "engine/ordering/replies/reply_check_terms.h"

namespace tarnwick {

TLoneOfficer FindLoneBlackOfficer(TChessboard& node) noexcept {
    TLoneOfficer lone;
    if (node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights != 1) return lone;
    for (const std::uint8_t c : {BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_QUEEN}) {
        for (int s = 0; s < 64 && lone.m_nSquare == 255; ++s)
            if (node.m_board[s] == c) lone.m_nSquare = s;
        if (lone.m_nSquare != 255) break;
    }
    const int x = lone.m_nSquare;
    if (x == 255) return lone;
    const int f = FileOf(x), r = RankOf(x);
    std::uint8_t ucEntry = 0;
    const bool bManAttacks = FindWhiteAttackerNoKing(node, f, r, &ucEntry);
    const bool bBlackMan = FindBlackAttackerNoKing(node, f, r, &ucEntry);
    const bool bBlackKing = KingDistance(node.BlackKingSquare(), x) == 1;
    const bool bWhiteKing = KingDistance(node.WhiteKingSquare(), x) == 1;
    // Either nobody attacks the officer, or the White king alone does while a Black man or the
    // Black king holds it; the state stays 0 although the square is set.
    if (!bManAttacks && (!bWhiteKing || bBlackMan || bBlackKing)) return lone;
    std::uint8_t aList[kAttackerListCapacity];
    const int n = ListWhiteAttackersXray(node, f, r, aList);
    int nUnpinned = 0;
    for (int i = 0; i < n; ++i) nUnpinned += (aList[i] & ATTACKER_PINNED) == 0;
    // With only the Black king beside it, one unpinned attacker gives 1 and two give 2; a
    // defending Black man gives 1 however many attack.
    lone.m_ucState = bBlackMan || (bBlackKing && nUnpinned <= 1) ? 1 : 2;
    return lone;
}

void ScoreLoneOfficerTerms(TChessboard& node, TChessboard& child, const TMove& reply, const TLoneOfficer& lone,
                           int& nPrimary) noexcept {
    if (lone.m_nSquare >= 64 || lone.m_ucState != 2) return;
    // An officer that moved is judged where it landed.
    const int x = (reply.m_from & 63) == lone.m_nSquare ? reply.m_to & 63 : lone.m_nSquare;
    const int f = FileOf(x), r = RankOf(x);
    const int nValue = ReplySmallValue(child, node.m_board[lone.m_nSquare]);
    std::uint8_t aAttackers[kAttackerListCapacity];
    const int n = ListWhiteAttackersNoKingXrayUnpinned(child, f, r, aAttackers);
    if (n > 0) {
        const std::uint8_t a = PickLeastValuablePiece(child.m_board, n, aAttackers);
        if (a == 255) return;
        const int nCheapest = a & ATTACKER_SQUARE_MASK;
        std::uint8_t aBlack[kAttackerListCapacity];
        if (node.m_board[nCheapest] == WHITE_PAWN || ListBlackAttackers(child, f, r, aBlack) == 0) return;
        // If the officer's small value were 5 and the attacker's 3, the term would be 3: White
        // gets the officer but can lose the attacker for it.
        nPrimary -= std::min(nValue, ReplySmallValue(child, child.m_board[nCheapest]));
        return;
    }
    std::uint8_t ucTaker = 0;
    if (KingDistance(child.WhiteKingSquare(), x) == 1 && !FindBlackAttackerPinMarked(child, f, r, &ucTaker)) return;
    nPrimary -= nValue;
}

bool LoneWhiteHeavyPieceTest(TChessboard& node) noexcept {
    if (node.m_nWhiteQueens + node.m_nWhiteRooks != 1) return false;
    // The two counts add up to 1, so a nonzero queen count rules out a rook.
    const std::uint8_t c = node.m_nWhiteQueens != 0 ? WHITE_QUEEN : WHITE_ROOK;
    for (int s = 0; s < 64; ++s)
        if (node.m_board[s] == c) return CanBlackTakeOn(node, s);
    return false;
}

}  // namespace tarnwick
