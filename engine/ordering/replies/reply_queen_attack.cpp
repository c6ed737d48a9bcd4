#include "engine/ordering/replies/reply_queen_attack.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/pins.h"
#include "core/promotion_threat.h"
#include "core/safe_moves.h"
#include "engine/ordering/replies/reply_attack_reach.h"
#include "engine/ordering/replies/white_capture_rating.h"
#include "engine/search/node/node_safe_moves.h"
#include "engine/search/node/node_scoring.h"

namespace tarnwick {

namespace {

// The squares strictly between a and b on a common rank, file or diagonal are empty (true for
// neighbours); false when the two share no line.
[[nodiscard]] bool IsLineOpen(const TChessboard& b, int a, int c, bool bStraight) noexcept {
    const int df = FileOf(c) - FileOf(a), dr = RankOf(c) - RankOf(a);
    if (a == c) return false;
    if (bStraight ? (df != 0 && dr != 0) : std::abs(df) != std::abs(dr)) return false;
    const int nStep = (dr > 0 ? 8 : (dr < 0 ? -8 : 0)) + (df > 0 ? 1 : (df < 0 ? -1 : 0));
    for (int s = a + nStep; s != c; s += nStep)
        if (b.m_board[s] != EMPTY) return false;
    return true;
}

// The man on nSq stands on a rank, file or diagonal through nKing and is pinned to that king.
[[nodiscard]] bool PinnedOnKingLine(const TChessboard& b, int nSq, int nKing, bool bBlack) noexcept {
    const int df = FileOf(nSq) - FileOf(nKing), dr = RankOf(nSq) - RankOf(nKing);
    if (!(df == 0 || dr == 0 || std::abs(df) == std::abs(dr))) return false;
    return bBlack ? IsPinnedToBlackKing(b, FileOf(nSq), RankOf(nSq)) : IsPinnedToWhiteKing(b, FileOf(nSq), RankOf(nSq));
}

// With the White queen on nQueen lifted, Black can take on nSq: a Black man other than the king
// attacks it, or the Black king stands beside it and White does not guard it.
[[nodiscard]] bool BlackDefendsWithoutQueen(TChessboard& child, int nSq, int nQueen) noexcept {
    const std::uint8_t ucQueen = child.m_board[nQueen];
    child.m_board[nQueen] = EMPTY;
    std::uint8_t ucEntry = 0;
    bool b = FindBlackAttackerNoKing(child, FileOf(nSq), RankOf(nSq), &ucEntry);
    if (!b && KingDistance(nSq, child.BlackKingSquare()) == 1) b = !IsAttackedByWhite(child, FileOf(nSq), RankOf(nSq));
    child.m_board[nQueen] = ucQueen;
    return b;
}

}  // namespace

std::uint8_t FindLinePieceUncoveredByLastMove(TChessboard& b, int nFile, int nRank) noexcept {
    const TMove& last = b.m_lastMove;
    const int G = SquareOf(nFile, nRank), O = last.m_from & 63, M = last.m_to & 63;
    if (O == G) return 255;
    const int df = FileOf(O) - nFile, dr = RankOf(O) - nRank;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    // The first man beyond the origin, on the line from G through it.
    int f = FileOf(O) + sf, r = RankOf(O) + sr;
    while (f >= 0 && f < 8 && r >= 0 && r < 8 && b.m_board[SquareOf(f, r)] == EMPTY) f += sf, r += sr;
    if (f < 0 || f > 7 || r < 0 || r > 7) return 255;
    const int X = SquareOf(f, r);
    const std::uint8_t c = b.m_board[X];
    // A man of the side that moved, moving along lines of this kind.
    const bool bBlack = IsBlackMan(b.m_board[M]);
    if (bBlack ? !IsBlackMan(c) : !IsWhiteMan(c)) return 255;
    if (!(c & (sf != 0 && sr != 0 ? FIG_BISHOP : FIG_ROOK))) return 255;
    // Pinned to its own king across another line: not free to act.
    const int K = bBlack ? b.BlackKingSquare() : b.WhiteKingSquare();
    const int xf = FileOf(X) - FileOf(K), xr = RankOf(X) - RankOf(K);
    const bool bSharesLine = xf == 0 || xr == 0 || xf == xr || xf == -xr;
    const int cross = (FileOf(X) - FileOf(O)) * xr - (RankOf(X) - RankOf(O)) * xf;
    if (bSharesLine && cross != 0 && (bBlack ? IsPinnedToBlackKing(b, f, r) : IsPinnedToWhiteKing(b, f, r))) return 255;
    // The man on G takes it: does its own side take back?
    std::uint8_t ucEntry = 0;
    bool bGuarded = false;
    if (bBlack) {
        const std::uint8_t ucG = b.m_board[G];
        b.m_board[G] = EMPTY;
        bGuarded = FindBlackAttackerNoKing(b, f, r, &ucEntry);
        b.m_board[G] = ucG;
    } else if (b.m_board[G] != EMPTY) {
        const TTemporaryPieceRemoval lift(b, G);
        bGuarded = FindWhiteAttackerNoKing(b, f, r, &ucEntry);
    } else {
        bGuarded = FindWhiteAttackerNoKing(b, f, r, &ucEntry);
    }
    if (bGuarded) return std::uint8_t(X);
    // Beside its own king it holds against at most one attacker (pinned men and men behind
    // pawns counted).
    if (KingDistance(X, K) > 1) return 255;
    std::uint8_t aList[kAttackerListCapacity];
    const int nAttackers = bBlack ? ListWhiteAttackersXray(b, f, r, aList) : ListBlackAttackersXray(b, f, r, aList);
    return nAttackers <= 1 ? std::uint8_t(X) : 255;
}

bool CanWhiteTakeOnSquare(TChessboard& child, int s) noexcept {
    const int nKing = child.WhiteKingSquare();
    auto KingTakes = [&] {
        if (KingDistance(s, nKing) != 1) return false;
        child.m_board[nKing] = EMPTY;
        const bool bGuarded = IsAttackedByBlack(child, FileOf(s), RankOf(s));
        child.m_board[nKing] = WHITE_KING;
        return !bGuarded;
    };
    if (child.IsWhiteInCheck() && child.m_cWhiteKingCheck != s) return KingTakes();
    std::uint8_t ucEntry = 0;
    return FindWhiteAttackerNoKing(child, FileOf(s), RankOf(s), &ucEntry) || KingTakes();
}

// Attacks on White's only queen: a reply that attacks her directly (a rook or bishop on an open
// line, a knight, a pawn) comes first, more so when she was not attacked before, when she has no
// safe line move to fall back on, and when the attack also checks.
void ScoreQueenAttackTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucCaptured,
                           bool bLight, int& nPrimary, int& nFine) noexcept {
    if (child.m_nWhiteQueens != 1) return;
    int nQueen = -1;
    for (int s = 0; s < 64 && nQueen < 0; ++s)
        if (child.m_board[s] == WHITE_QUEEN) nQueen = s;
    if (nQueen < 0) return;
    const int nFrom = reply.m_from & 63, nTo = reply.m_to & 63;
    const std::uint8_t ucMan = child.m_board[nTo];
    const int nBase = (node.m_shPositionTraits & 0x02) ? 4 : 2, nSmall = (node.m_shPositionTraits & 0x02) ? 2 : 1;
    const int nQf = FileOf(nQueen), nQr = RankOf(nQueen);
    bool bDirect = false;
    if (ucMan == BLACK_ROOK)
        bDirect = IsLineOpen(child, nTo, nQueen, true);
    else if (ucMan == BLACK_BISHOP)
        bDirect = IsLineOpen(child, nTo, nQueen, false);
    else if (ucMan == BLACK_KNIGHT)
        bDirect = std::abs(FileOf(nTo) - nQf) * std::abs(RankOf(nTo) - nQr) == 2;
    else if (ucMan == BLACK_PAWN)
        bDirect = RankOf(nTo) == nQr + 1 && std::abs(FileOf(nTo) - nQf) == 1;
    const bool bQueenPinned = PinnedOnKingLine(child, nQueen, child.WhiteKingSquare(), false);
    const auto FallBack = [&] {
        if (child.m_nWhiteRooks == 0 && child.m_nWhiteBishops + child.m_nWhiteKnights <= 1 &&
            !WhiteQueenHasSafeLineMove(child, nQueen) && !HasWhitePromotionThreat(child))
            nPrimary -= 7;
    };
    // Black could take on the queen's square in the node already.
    const auto ExposedBefore = [&] { return CanBlackTakeOnSquare(node, nQueen); };
    // A direct attack by the man that moved; every reply then goes on to the discovered attack.
    const auto DirectAttack = [&] {
        if (!bDirect || PinnedOnKingLine(child, nTo, child.BlackKingSquare(), true)) return;
        bool bCheckStep = false;
        if (ucMan == BLACK_ROOK || ucMan == BLACK_BISHOP) {
            if (bLight) {
                // The man already stood on the line through the queen: the move goes along it.
                const int df = FileOf(nTo) - FileOf(nFrom), dr = RankOf(nTo) - RankOf(nFrom);
                const int qf = nQf - FileOf(nFrom), qr = nQr - RankOf(nFrom);
                const bool bSameLine = df * qr == dr * qf;
                // ... and took a man standing between it and the queen.
                const bool bBetween = bSameLine && (df * qf > 0 || dr * qr > 0) && KingDistance(nFrom, nQueen) > KingDistance(nFrom, nTo);
                if (!bSameLine || (bBetween && ucCaptured != 0)) {
                    nFine -= nBase;
                    bCheckStep = true;
                } else if (ucCaptured != 0) {
                    nFine -= nSmall;
                    bCheckStep = true;
                }
            } else {
                const bool bCounts = (bQueenPinned || BlackDefendsWithoutQueen(child, nTo, nQueen)) &&
                                     FindCheapestWhiteAttacker(child, FileOf(nTo), RankOf(nTo), nQueen) == SQ_NONE;
                if (!bCounts) return;
                if (!ExposedBefore()) {
                    nFine -= nBase;
                } else if (ucCaptured != 0) {
                    nFine -= nSmall;
                } else {
                    return;
                }
                FallBack();
                bCheckStep = true;
            }
        } else {
            if (!bLight) {
                const bool bCounts = ucMan == BLACK_PAWN ? bQueenPinned || BlackDefendsWithoutQueen(child, nTo, nQueen)
                                                         : !CanWhiteTakeOnSquare(child, nTo);
                if (!bCounts) return;
            }
            if (!ExposedBefore()) {
                if (node.m_shPositionTraits & 0x02)
                    nPrimary -= 1;
                else
                    nFine -= 2;
                FallBack();
            }
            if (ucMan == BLACK_PAWN) {
                bCheckStep = true;
            } else if (child.IsWhiteInCheck() && (bLight || !WhitePieceHasSafeMove(child, nQueen))) {
                nPrimary -= child.m_nWhiteQueens + child.m_nWhiteRooks + child.m_nWhiteBishops + child.m_nWhiteKnights <= 2 ? 4 : 3;
            }
        }
        // The attack also checks.
        if (bCheckStep && child.IsWhiteInCheck()) {
            bool bAnswered = false;
            if (!bLight) {
                const int c = child.m_cWhiteKingCheck;
                bAnswered = (c < 64 && CanWhiteTakeOnSquare(child, c) && KingDistance(c, child.WhiteKingSquare()) == 1 &&
                             !IsAttackedByBlack(child, FileOf(c), RankOf(c))) ||
                            (c == nTo && !bQueenPinned && !BlackDefendsWithoutQueen(child, nTo, nQueen)) ||
                            WhitePieceHasSafeMove(child, nQueen);
            }
            if (!bAnswered) {
                nPrimary -= 2;
                if (child.m_nWhiteQueens + child.m_nWhiteRooks + child.m_nWhiteBishops + child.m_nWhiteKnights <= 2)
                    nPrimary -= 1;
            }
        }
    };
    DirectAttack();
    // A discovered attack: the reply left a line from the queen to a Black line piece that holds.
    if (IsLineOpen(child, nFrom, nQueen, true) || IsLineOpen(child, nFrom, nQueen, false)) {
        if (FindLinePieceUncoveredByLastMove(child, FileOf(nQueen), RankOf(nQueen)) != 255) FallBack();
    }
}

}  // namespace tarnwick
