#include "engine/ordering/reply_capture_terms.h"

#include "core/material_gain.h"
#include "core/position_tests.h"
#include "engine/ordering/reply_promotion_tests.h"
#include "engine/ordering/white_scorer_terms.h"

namespace tarnwick {

void ScoreWhitePawnCaptureTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                                bool bLight, int& nPrimary, int& nFine) noexcept {
    const int nTo = reply.m_to;
    // Whether the pawn taken was running to promote (the seventh rank has its own term).
    const bool bRunning = !bLight && RatePromotionSquare(node, nTo);
    if (RankOf(nTo) != 6 && !(node.m_shPositionTraits & 0x02) && !bRunning) nFine += 3;
    // No White officer: the pawn race. Taking a pawn level with White's leading pawn comes first.
    if (WhiteOfficers(node) == 0 && (bLight || node.m_nWhitePawns == 1 || !CanWhiteTakeOn(child, nTo))) {
        const int nLead = FindLeadingWhitePawn(node);
        if (nLead != 255 && RankOf(nLead) == RankOf(nTo))
            nPrimary -= 1;
        else
            nFine -= 1;
    }
    if (bRunning) {
        if (ucMover == BLACK_PAWN || ucMover == BLACK_KING)
            nFine -= 2;
        else
            nFine -= CanWhiteTakeOn(child, nTo) ? 1 : 2;
    }
}

}  // namespace tarnwick
