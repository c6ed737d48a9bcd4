#include "engine/ordering/reply_pawn_terms.h"

#include "core/attacks.h"
#include "core/position_tests.h"
#include "engine/ordering/reply_pawn_threats.h"

namespace tarnwick {

void ScorePawnAdvanceTerms(TChessboard& node, TChessboard& child, const TMove& reply, bool bReduced,
                           const TReplyPawnThreats& threats, int& nPrimary, int& nFine) noexcept {
    const int t = reply.m_to & 63, f = FileOf(t), r = RankOf(t);
    if (r == 0 || child.m_nMoves / 2 < r + 1) return;
    // A man of White's or a Black pawn on the way down the file (not asked while another pawn
    // runs: then the race decides, not this pawn's way).
    for (int q = r - 1; q >= 0 && !threats.m_bFlag; --q) {
        const std::uint8_t c = node.m_board[q * 8 + f];
        if (c != EMPTY && (IsWhiteMan(c) || c == BLACK_PAWN)) {
            const int nOfficers = WhiteOfficers(node) + node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops +
                                  node.m_nBlackKnights;
            if (nOfficers < 3) nFine += 4;
            return;
        }
    }
    const bool bDouble = (reply.m_from & 63) - t == 16;
    if (node.m_shPositionTraits & 0x02) {
        // Another pawn nearer promotion: this step only supports it.
        if (bReduced || !threats.m_bFlag)
            nPrimary -= 1;
        else if (HasListedPawnBelowRank(threats, r))
            nFine -= 3;
        else
            nPrimary -= 1;
        if (bDouble) nFine -= 1;
        if (r == 1) {
            nFine -= 2;
            if (!bReduced && node.m_board[t - 8] == EMPTY && IsAttackedByBlack(child, f, 1) && IsAttackedByBlack(child, f, 0))
                nPrimary -= 4;
        }
        return;
    }
    nFine -= r < 3 ? 2 : 1;
}

}  // namespace tarnwick
