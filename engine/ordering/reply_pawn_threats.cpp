#include "engine/ordering/reply_pawn_threats.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/heuristic_hooks.h"
#include "core/material_gain.h"
#include "core/position_tests.h"
#include "engine/ordering/pawn_threat_lists.h"
#include "engine/ordering/reply_promotion_answers.h"
#include "engine/search/node_checks.h"

namespace tarnwick {

namespace {

// How much a pawn on this rank (from White's side, 0-based) weighs against the Black king's
// distance to it: the nearer to promotion, the more.
constexpr int kPromotionWeight[8] = {0, 8, 4, 2, 2, 1, 1, 0};

// The distance sums of one list seen from one king square: sum1 the king steps beyond the first,
// sum2 the pawns the king stands beside, sum3 the pawns whose way down the king also guards.
struct TDistanceSums {
    int m_n1 = 0, m_n2 = 0, m_n3 = 0;
};

[[nodiscard]] TDistanceSums SumPawnDistances(const TSquareList& list, int nKing) noexcept {
    TDistanceSums s;
    for (const std::uint8_t p : list) {
        if (p >= 64) continue;
        const int pw = kPromotionWeight[RankOf(p)];
        const int d = KingDistance(nKing, p);
        s.m_n1 += (d - 1) * pw;
        if (d != 1) continue;
        s.m_n2 += pw;
        if (p >= 8 && KingDistance(nKing, p - 8) == 1)
            s.m_n3 += p > 15 && KingDistance(nKing, p - 16) == 1 ? 2 * pw : pw;
    }
    return s;
}

}  // namespace

void PrepareReplyPawnThreats(TChessboard& node, bool bLight, bool bReduced, TReplyPawnThreats& threats) noexcept {
    threats = TReplyPawnThreats{};
    if (bLight || (node.Heur & SH_FINDFORCEDMATE) || node.m_nBlackPawns == 0) return;
    if (!bReduced && WhiteOfficers(node) <= 2) {
        threats.m_bFewWhiteOfficers = true;
        CanWhiteCaptureBlackPawnThreat(node, threats.m_First, threats.m_aucValues.data(), threats.m_Second);
    } else {
        ListBlackPawnThreats(node, threats.m_First, nullptr, threats.m_Second);
    }
    if (threats.m_First.Size() == 0 && threats.m_Second.Size() == 0) return;
    threats.m_bBlackHoldsMaterial = IsBlackCounterplayDangerous(node);
    threats.m_bFlag = threats.m_bBlackHoldsMaterial;
    // With Black's counterplay in hand, a pawn White takes only by giving up the man is as good
    // as one White cannot take.
    if (threats.m_bFewWhiteOfficers && threats.m_bBlackHoldsMaterial)
        for (std::uint8_t& v : threats.m_aucValues)
            if (v == 1) v = 0;
}

int CountListSquaresNearBlackKingRank(const TChessboard& node, const TSquareList& list) noexcept {
    int n = 0;
    for (const std::uint8_t s : list)
        if (s <= 16 && s >= 8 && KingDistance(s - 8, node.BlackKingSquare()) <= 2) ++n;
    return n;
}

bool PawnThreatsCancelKingEdgeTerm(const TChessboard& child, const TReplyPawnThreats& threats,
                                   int nReplyFlights) noexcept {
    if (!threats.m_bFlag) return false;
    const int g = KingDistance(child.WhiteKingSquare(), child.BlackKingSquare());
    const int nLimit = g > 3 || WhiteOfficers(child) <= 1 ? 1 : 2;
    return nLimit < nReplyFlights;
}

void ScoreKingPawnDistanceTerms(const TChessboard& node, const TChessboard& child, const TReplyPawnThreats& threats,
                                int& nPrimary, int& nFine) noexcept {
    const int nBefore = node.BlackKingSquare(), nAfter = child.BlackKingSquare();
    if (threats.m_Second.Size() != 0) {
        const TDistanceSums n = SumPawnDistances(threats.m_Second, nBefore);
        const TDistanceSums c = SumPawnDistances(threats.m_Second, nAfter);
        nFine += (c.m_n3 - n.m_n3) / -2 + (c.m_n1 - n.m_n1) / 4 - (c.m_n2 - n.m_n2) / 2;
        if (threats.m_Second.Size() > 1 && CountListSquaresNearBlackKingRank(child, threats.m_Second) > 1)
            nPrimary -= 2;
    }
    if (threats.m_First.Size() != 0) {
        const TDistanceSums n = SumPawnDistances(threats.m_First, nBefore);
        const TDistanceSums c = SumPawnDistances(threats.m_First, nAfter);
        // White's heavy men answer a runner sooner: the king's walk counts more.
        const bool bHeavy = node.m_nWhiteQueens + node.m_nWhiteRooks != 0;
        const int d1 = bHeavy ? 8 : 16, d23 = bHeavy ? 4 : 8;
        nFine += (c.m_n1 - n.m_n1) / d1 - (c.m_n3 - n.m_n3) / d23 - (c.m_n2 - n.m_n2) / d23;
    }
}

void ScoreRunningPawnUpdate(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                            const TReplyPawnThreats& threats, int& nFine) noexcept {
    if (!threats.m_bFewWhiteOfficers || threats.m_First.Size() == 0) return;
    const int nFrom = reply.m_from & 63, nTo = reply.m_to & 63;
    for (std::size_t i = 0; i < threats.m_First.Size(); ++i) {
        int q = threats.m_First.m_squares[i];
        if (q >= 64) continue;
        if (q == nFrom && nFrom != nTo) {
            if (RankOf(nTo) == 0) continue;  // promoted: no longer a pawn to take
            q = nTo;
        }
        const int f = FileOf(q), r = RankOf(q);
        int t = 0;
        if (CanWhiteTakeOn(child, q)) {
            const bool bSafe = CanWhiteCaptureOn(child, f, r);
            t = bSafe ? 2 : (threats.m_bBlackHoldsMaterial ? 0 : 1);
        }
        nFine += 2 * (t - int(threats.m_aucValues[i]));
        if (ucMover == BLACK_PAWN || r == 0) continue;
        const int nBelow = q - 8;
        nFine += 2 * (int(node.m_board[nBelow] == EMPTY) - int(child.m_board[nBelow] == EMPTY));
        // A pawn on the second rank with its promotion square free: a reply that lets Black cover
        // that square where it could not, while White could take there, goes first.
        if (t != 0 || r != 1 || !(child.m_nMoves > 24 || BlackMaterial(child) < WhiteMaterial(child))) continue;
        if (node.m_board[nBelow] != EMPTY || child.m_board[nBelow] != EMPTY) continue;
        const bool bWhiteBeside = (f > 0 && IsWhiteMan(node.m_board[nBelow - 1])) ||
                                  (f < 7 && IsWhiteMan(node.m_board[nBelow + 1]));
        if (bWhiteBeside) continue;
        if (CanWhiteCaptureWithManRemoved(node, f, 0, q) && !CanBlackCaptureWithManRemoved(node, f, 0, q) &&
            CanBlackCaptureWithManRemoved(child, f, 0, q))
            nFine -= 2;
    }
}

int PawnBlockingTerm(const TMove& reply, std::uint8_t ucMover, const TReplyPawnThreats& threats) noexcept {
    const int nTo = reply.m_to & 63;
    return ucMover != BLACK_PAWN && nTo < 56 && threats.m_First.Contains(std::uint8_t(nTo + 8)) ? 1 : 0;
}

bool HasListedPawnBelowRank(const TReplyPawnThreats& threats, int nRank) noexcept {
    const auto Below = [&](const TSquareList& list) {
        return std::any_of(list.begin(), list.begin() + list.Size(), [&](std::uint8_t s) { return s < 64 && RankOf(s) < nRank; });
    };
    return Below(threats.m_Second) || Below(threats.m_First);
}

}  // namespace tarnwick
