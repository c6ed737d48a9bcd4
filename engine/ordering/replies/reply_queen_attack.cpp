#include "engine/ordering/replies/reply_queen_attack.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/pins.h"
#include "core/promotion_threat.h"
#include "core/safe_moves.h"
#include "engine/ordering/replies/reply_attack_reach.h"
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

// A White man other than the queen and the king, worth less than the Black man on nSq, attacks it.
[[nodiscard]] bool CheaperWhiteTakerExists(const TChessboard& child, int nSq, int nQueen) noexcept {
    std::uint8_t aList[kAttackerListCapacity];
    const int n = ListWhiteAttackersNoKing(child, FileOf(nSq), RankOf(nSq), aList);
    const int nValue = PieceValueTable[child.m_board[nSq] & FIG_KIND_MASK];
    for (int i = 0; i < n; ++i) {
        const int s = aList[i] & 63;
        if (s != nQueen && PieceValueTable[child.m_board[s] & FIG_KIND_MASK] < nValue) return true;
    }
    return false;
}

// The Black bishop-, rook- or queen-mover the last move uncovered toward nSq: the first man
// beyond the move's origin on the line from nSq through it, when it moves along lines of that kind,
// is not pinned to its king, and is guarded by another Black man (looking through its own square)
// or stands beside its king against at most one White attacker. 255 when there is none.
[[nodiscard]] int TestLineFromLastMoveOrigin(TChessboard& child, int nSq) noexcept {
    const TMove& last = child.m_lastMove;
    if (!child.m_pParent || last.IsPass()) return 255;
    const int o = last.m_from & 63;
    const int df = FileOf(o) - FileOf(nSq), dr = RankOf(o) - RankOf(nSq);
    const bool bStraight = df == 0 || dr == 0;
    if (o == nSq || !(bStraight || std::abs(df) == std::abs(dr))) return 255;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    int f = FileOf(o) + sf, r = RankOf(o) + sr;
    while (f >= 0 && f < 8 && r >= 0 && r < 8 && child.m_board[r * 8 + f] == EMPTY) f += sf, r += sr;
    if (f < 0 || f > 7 || r < 0 || r > 7) return 255;
    const int s = r * 8 + f;
    const std::uint8_t c = child.m_board[s];
    if (!(c == BLACK_QUEEN || (bStraight ? c == BLACK_ROOK : c == BLACK_BISHOP))) return 255;
    if (PinnedOnKingLine(child, s, child.BlackKingSquare(), true)) return 255;
    std::uint8_t ucEntry = 0;
    if (FindBlackAttackerWithSquareEmptied(child, f, r, &ucEntry, s)) return s;
    if (KingDistance(s, child.BlackKingSquare()) != 1) return 255;
    std::uint8_t aList[kAttackerListCapacity];
    return ListWhiteAttackers(child, f, r, aList) <= 1 ? s : 255;
}

}  // namespace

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
                                     !CheaperWhiteTakerExists(child, nTo, nQueen);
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
        if (TestLineFromLastMoveOrigin(child, nQueen) != 255) FallBack();
    }
}

int ScanWhiteKingFiles(TChessboard& child, bool bWide) noexcept {
    const int nLast = child.m_lastMove.m_to & 63;
    if (IsBlackMan(child.m_board[nLast]) && CanWhiteTakeOnSquare(child, nLast)) return 0;
    if (HasSafeWhiteCheck(child)) return 0;
    const int nKing = child.WhiteKingSquare();
    int nBest = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(nKing) + df, r = RankOf(nKing) + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            const std::uint8_t c = child.m_board[r * 8 + f];
            if (!IsWhiteMan(c)) continue;
            std::uint8_t aList[kAttackerListCapacity];
            const int n = ListBlackAttackers(child, f, r, aList);
            int nUnpinned = 0;
            bool bLine = false;
            for (int i = 0; i < n; ++i) {
                if (aList[i] >= 64) continue;
                ++nUnpinned;
                const std::uint8_t a = child.m_board[aList[i]];
                const bool bDiagonal = FileOf(aList[i]) != f && RankOf(aList[i]) != r;
                bLine = bLine || a == BLACK_QUEEN || (a == BLACK_BISHOP && bDiagonal) || (a == BLACK_ROOK && !bDiagonal);
            }
            std::uint8_t ucEntry = 0;
            if (nUnpinned < 2 || FindWhiteAttackerNoKing(child, f, r, &ucEntry) || (bWide && !bLine)) continue;
            nBest = std::max(nBest, int(PieceValueTable[c & FIG_KIND_MASK]));
        }
    return nBest;
}

}  // namespace tarnwick
