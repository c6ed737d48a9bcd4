#include "engine/ordering/replies/reply_pawn_threats.h"

#include <algorithm>
#include <cstdlib>

#include "core/attacks.h"
#include "core/heuristic_hooks.h"
#include "core/material_gain.h"
#include "core/position_tests.h"
#include "core/attackers.h"
#include "core/pins.h"
#include "engine/ordering/replies/pawn_threat_lists.h"
#include "engine/ordering/replies/reply_hanging_men.h"
#include "engine/ordering/replies/reply_pawn_run.h"
#include "engine/ordering/replies/reply_promotion_answers.h"
#include "engine/search/node/node_checks.h"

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

// A White king, a White pawn or a Black pawn on the files f - 1 to f + 1, ranks r1 to r2.
[[nodiscard]] bool AnyPawnOrWhiteKingIn(const TChessboard& b, int f, int r1, int r2) noexcept {
    for (int x = std::max(f - 1, 0); x <= std::min(f + 1, 7); ++x)
        for (int y = r1; y <= r2; ++y) {
            const std::uint8_t c = b.m_board[y * 8 + x];
            if (c == WHITE_KING || c == WHITE_PAWN || c == BLACK_PAWN) return true;
        }
    return false;
}

[[nodiscard]] bool SharesLineWith(int a, int b) noexcept {
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
}

// The Black pawn on s is pinned against its king in b.
[[nodiscard]] bool IsPawnPinned(const TChessboard& b, int s) noexcept {
    return SharesLineWith(s, b.BlackKingSquare()) && IsPinnedToBlackKing(b, FileOf(s), RankOf(s));
}

// The promotion threat of the pawn on s is no more than an answerable one (none, or none at all).
[[nodiscard]] bool PromotionThreatIsWeak(TChessboard& child, int s) noexcept {
    return std::int8_t(RateBlackPromotionThreat(child, FileOf(s), RankOf(s))) <= 0;
}

}  // namespace

bool BlackPawnPathImprovedByReply(TChessboard& child, int nSq) noexcept {
    TChessboard* pNode = child.m_pParent;
    if (!pNode || child.m_board[nSq] != BLACK_PAWN) return false;
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (r == 0) return false;
    for (int q = nSq - 8; q >= 0; q -= 8)
        if (child.m_board[q] != EMPTY) return false;
    // White takes the pawn (the empty square below is "lifted": nothing changes): Black must take
    // back. Black, having just moved, is not in check.
    if (CanWhiteCaptureWithManRemoved(child, f, r, nSq - 8)) {
        std::uint8_t ucEntry = 0;
        const bool bKingRetakes =
            KingDistance(nSq, child.BlackKingSquare()) <= 1 && !IsAttackedByWhite(child, f, r);
        if (!bKingRetakes && !FindBlackAttackerNoKing(child, f, r, &ucEntry)) return false;
    }
    for (int q = r - 1; q >= 0; --q) {
        const bool bWhiteNow = CanWhiteCaptureWithManRemoved(child, f, q, nSq);
        if (!bWhiteNow) {
            if (CanWhiteCaptureWithManRemoved(*pNode, f, q, nSq)) return true;
        } else if (!CanBlackCaptureWithManRemoved(*pNode, f, q, nSq) && CanBlackCaptureWithManRemoved(child, f, q, nSq)) {
            return true;
        }
    }
    return false;
}

bool AnyListedBlackPawnQualifies(TChessboard& child, const TSquareList& list) noexcept {
    for (const std::uint8_t s : list)
        if (s < 64 && child.m_board[s] == BLACK_PAWN && BlackPawnPathImprovedByReply(child, s)) return true;
    return false;
}

bool TestAdjacentFiles(const TChessboard& b, int f, int nRanks) noexcept {
    return nRanks > 0 && AnyPawnOrWhiteKingIn(b, f, 0, std::min(nRanks, 8) - 1);
}

bool AnyManOnFilesAhead(const TChessboard& b, int f, int r) noexcept {
    return r < 6 && AnyPawnOrWhiteKingIn(b, f, r + 1, 6);
}

void ScoreKingNeighbourTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucCaptured,
                             bool bReduced, const TReplyPawnThreats& threats, int& nPrimary, int& nFine,
                             int& nEdgeTerm) noexcept {
    const int nTo = reply.m_to & 63;
    const int nOldKing = node.BlackKingSquare(), nNewKing = child.BlackKingSquare();
    const bool bWhiteHeavy = child.m_nWhiteQueens + child.m_nWhiteRooks != 0;
    const int W = WhiteOfficers(child);
    int nHolds = -1;  // Black holds material in the child: asked once, when needed
    const auto Holds = [&] {
        if (nHolds < 0) nHolds = IsBlackCounterplayDangerous(child) ? 1 : 0;
        return nHolds == 1;
    };
    const auto TakeBackEdgeTerm = [&] {
        if (nEdgeTerm > 0) {
            nFine -= nEdgeTerm;
            nEdgeTerm = 0;
        }
    };
    const bool bBlackBare = !(BlackOfficers(node) > 1 || node.m_nBlackQueens + node.m_nBlackRooks != 0 ||
                              threats.m_First.Size() != 0 || threats.m_Second.Size() != 0);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int fs = FileOf(nTo) + df, rs = RankOf(nTo) + dr;
            if ((df == 0 && dr == 0) || fs < 0 || fs > 7 || rs < 0 || rs > 7) continue;
            const int s = rs * 8 + fs;
            const std::uint8_t x = node.m_board[s];
            if (IsWhiteMan(x)) {
                // An unprotected White man the king now stands beside.
                if (KingDistance(s, nOldKing) == 1 || IsAttackedByWhite(child, fs, rs)) continue;
                if (!bReduced && WhiteManCanCaptureBlackPiece(node, s)) continue;
                if (x != WHITE_PAWN || bBlackBare) {
                    nPrimary -= 1;
                    continue;
                }
                // A pawn with men ahead of it on its files, or a White pawn above it, is no prize.
                bool bPawnAbove = false;
                for (int y = rs + 1; y <= 6 && !bPawnAbove; ++y) bPawnAbove = node.m_board[y * 8 + fs] == WHITE_PAWN;
                if (AnyManOnFilesAhead(node, fs, rs) || bPawnAbove) {
                    nFine -= 1;
                } else if (WhiteMaterial(node) + 9 > BlackMaterial(node) && !CanBlackCaptureWithManRemoved(node, fs, 7, s)) {
                    nPrimary -= 1;
                } else {
                    nFine -= 1;
                }
                continue;
            }
            if (x != BLACK_PAWN || rs == 0) continue;
            const int nFront = s - 8;
            const bool bListed = threats.m_First.Contains(std::uint8_t(s));
            const bool bRuns = RateSquareAgainstBlack(child, fs, rs) != PAWN_RUN_STOPPED;
            if (bListed && !bRuns) {
                // The king beside a runner White still stops: little gained there.
                nFine += bWhiteHeavy ? 1 : 4;
            } else if (bListed) {
                if (IsPawnPinned(node, s) && !IsPawnPinned(child, s)) {
                    // The king freed its runner from a pin.
                    int u = 0;
                    if (KingDistance(nNewKing, nFront) == 1) {
                        u = 2;
                        for (int q = nFront; q >= 0 && u == 2; q -= 8)
                            if (KingDistance(nNewKing, q) != 1) u = 1;
                    }
                    nFine -= u + 2;
                    if (!bReduced && rs == 1 && PromotionThreatIsWeak(child, s)) {
                        nPrimary -= 1;
                        if (!(rs < W && (W > 2 || bWhiteHeavy))) {
                            nPrimary -= 1;
                            TakeBackEdgeTerm();
                        }
                    }
                } else if (!bReduced && rs == 1 && !IsPawnPinned(child, s) && PromotionThreatIsWeak(child, s)) {
                    nPrimary -= 1;
                }
            } else if (bRuns) {
                // A pawn that runs though not listed: the king beside it helps it on.
                int c = -4;
                if (bWhiteHeavy) {
                    bool bLowerRunner = false;
                    for (const std::uint8_t q : threats.m_First) bLowerRunner = bLowerRunner || RankOf(q) < rs;
                    c = !Holds() || bLowerRunner ? -1 : -4;
                }
                nFine += c;
                if (!bReduced && rs == 1 && PromotionThreatIsWeak(child, s)) {
                    nPrimary -= 2;
                    if (!(1 < W && (W > 2 || bWhiteHeavy))) {
                        nPrimary -= 1;
                        TakeBackEdgeTerm();
                    }
                }
            } else if (s == nTo + 8 && ucCaptured == 0) {
                // The king steps right in front of its own stopped pawn and blocks it.
                if (Holds() && !TestAdjacentFiles(child, fs, rs)) nFine += 2;
            } else if (KingDistance(s, nOldKing) != 1 && Holds() && !TestAdjacentFiles(child, fs, rs)) {
                // A stopped pawn the king comes to: what holds its next square.
                if (!IsAttackedByWhite(child, fs, rs) || IsAttackedByBlackExceptKing(child, fs, rs)) {
                    const std::uint8_t y = child.m_board[nFront];
                    const bool bHeld = IsAttackedByWhite(child, FileOf(nFront), RankOf(nFront)) ||
                                       (IsWhiteMan(y) && y != WHITE_QUEEN && y != WHITE_KING);
                    if (bHeld && !IsAttackedByBlackExceptKing(child, FileOf(nFront), RankOf(nFront))) nFine -= 3;
                } else {
                    nPrimary -= 1;
                }
            }
        }
}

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
