/*
 * Adjusts the order of Black replies that capture White pawns and judges White's own captures by
 * board tests alone. A lower score puts a reply earlier, so a subtraction is a bonus here. The two
 * pawn terms weigh the node before the reply against the child, or the flight counts, after it.
 * RateWhiteManCaptures runs through the targets of one White man and asks IsWhiteCaptureProfitable
 * only about those worth more than its best so far.
 */
#include "engine/ordering/replies/reply_capture_terms.h"

#include "core/attackers.h"
#include "core/heuristic_flags.h"
#include "core/line_tests.h"
#include "core/material_gain.h"
#include "core/position_tests.h"
#include "engine/ordering/replies/reply_promotion_tests.h"
#include "engine/patterns/pawn_race.h"

namespace tarnwick {

void ScoreWhitePawnCaptureTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                                bool bLight, int& nPrimary, int& nFine) noexcept {
    const int nTo = reply.m_to;
    // Whether the pawn taken was running to promote (the seventh rank has its own term).
    const bool bRunning = !bLight && RatePromotionSquare(node, nTo);
    // Light mode leaves bRunning false, so there a pawn taken off the seventh rank gets this
    // penalty unless trait bit 0x02 is set, even if it was running.
    if (RankOf(nTo) != 6 && !(node.m_shPositionTraits & 0x02) && !bRunning) nFine += 3;
    // No White officer: the pawn race. Taking a pawn level with White's leading pawn comes first.
    if (WhiteOfficers(node) == 0 && (bLight || node.m_nWhitePawns == 1 || !CanWhiteTakeOn(child, nTo))) {
        // The leader is looked up in the node, where the captured pawn still stands, so taking the
        // leader itself also matches the rank.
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

int SixthRankPawnCaptureTerm(const TChessboard& node, int nTo, int nNodeFlights, int nReplyFlights) noexcept {
    if (RankOf(nTo) != 5 || nNodeFlights != 0 || nReplyFlights <= 0) return 0;
    const int nKing = node.BlackKingSquare();
    bool bNeighbour = false;
    for (const int nSide : {-1, 1}) {
        const int f = FileOf(nTo) + nSide;
        if (f < 0 || f > 7) continue;
        const int p = f + 8 * 6;
        bNeighbour = bNeighbour || (node.m_board[p] == WHITE_PAWN && KingDistance(p, nKing) == 1);
    }
    if (!bNeighbour) return 0;
    // The taken pawn bears on the king's field: below it by one or two ranks, on its file or beside.
    const int nDf = FileOf(nTo) - FileOf(nKing), nDr = RankOf(nKing) - RankOf(nTo);
    // With the king on g8, a pawn taken on f6 gives nDf -1 and nDr 2, so the term applies, given a
    // White pawn on g7.
    if (nDr < 1 || nDr > 2 || nDf < -1 || nDf > 1) return 0;
    int v = -1;
    if (node.Heur & SH_FINDFORCEDMATE) v -= 1;
    if (WhiteMaterial(node) < BlackMaterial(node)) v -= 1;
    return v;
}

bool IsWhiteCaptureProfitable(TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    std::uint8_t aList[kAttackerListCapacity];
    int n = ListWhiteAttackersXray(b, f, r, aList);
    if (b.Heur & SH_SWEEPINGWHITEROOK) n = KeepWhiteRookSquares(b, aList, n);
    if (n == 0) return false;
    const std::uint8_t ucTaker = PickLeastValuablePiece(b.m_board, n, aList);
    if (ucTaker >= 64) return false;
    // Equal values do not pass here: a rook that takes a rook still has to survive the recapture
    // test below.
    if (PieceValue(b.m_board[nSq]) > PieceValue(b.m_board[ucTaker])) return true;
    std::uint8_t ucEntry = 0;
    bool bTakesBack = false;
    if (n == 1) {
        // The lone taker lifted by its board byte alone: the piece lists stay as they are.
        const std::uint8_t ucSaved = b.m_board[ucTaker];
        // With the taker's square empty, a Black slider lined up behind it counts as a recapturer
        // too.
        b.m_board[ucTaker] = EMPTY;
        bTakesBack = FindBlackAttackerNoKing(b, f, r, &ucEntry);
        b.m_board[ucTaker] = ucSaved;
    } else {
        bTakesBack = FindBlackAttackerNoKing(b, f, r, &ucEntry);
    }
    if (bTakesBack) return false;
    return !(n == 1 && KingDistance(b.BlackKingSquare(), nSq) <= 1);
}

std::uint8_t RateWhiteManCaptures(TChessboard& b, int nSq) noexcept {
    const std::uint8_t ucMan = b.m_board[nSq];
    if (!IsWhiteMan(ucMan)) return 255;
    std::uint8_t ucBest = 255;
    for (int w = 0; w < 64; ++w) {
        const std::uint8_t c = b.m_board[w];
        if (!IsBlackMan(c) || c == BLACK_KING || !PieceAttacksSquare(b, w, nSq)) continue;
        if (ucBest != 255 && PieceValue(c) <= PieceValue(b.m_board[ucBest])) continue;
        if (IsWhiteCaptureProfitable(b, w)) ucBest = std::uint8_t(w);
    }
    return ucBest;
}

}  // namespace tarnwick
