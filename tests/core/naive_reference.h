// Naive references for the attack, pin and attacker-list tests: every question is answered by
// looking at every man on the board, with no counters, caches or scan orders, so that the fast
// tests can be compared against something obviously right.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/fen.h"
#include "core/types.h"

namespace tarnwick::testing {

inline bool Aligned(int a, int b) {
    const int nDf = FileOf(a) - FileOf(b), nDr = RankOf(a) - RankOf(b);
    return a != b && (nDf == 0 || nDr == 0 || nDf == nDr || nDf == -nDr);
}
inline bool Diagonal(int a, int b) {
    return a != b && std::abs(FileOf(a) - FileOf(b)) == std::abs(RankOf(a) - RankOf(b));
}
inline int Step(int a, int b) {
    const int nDf = FileOf(b) - FileOf(a), nDr = RankOf(b) - RankOf(a);
    return ((nDr > 0) - (nDr < 0)) * 8 + ((nDf > 0) - (nDf < 0));
}
inline bool ClearBetween(const std::uint8_t* pBoard, int a, int b) {
    const int nStep = Step(a, b);
    for (int s = a + nStep; s != b; s += nStep)
        if (pBoard[s]) return false;
    return true;
}
inline bool Collinear(int a, int b, int c) {
    return (FileOf(b) - FileOf(a)) * (RankOf(c) - RankOf(b)) == (RankOf(b) - RankOf(a)) * (FileOf(c) - FileOf(b));
}

// The man on m attacks t by its move pattern on this board (a king also "attacks" its own square).
inline bool NaiveAttacks(const std::uint8_t* pBoard, int m, int t) {
    const std::uint8_t c = pBoard[m];
    if (!c) return false;
    const int nDf = FileOf(t) - FileOf(m), nDr = RankOf(t) - RankOf(m);
    switch (c & 0x1F) {
    case FIG_KING: return std::abs(nDf) <= 1 && std::abs(nDr) <= 1;
    case FIG_PAWN: return std::abs(nDf) == 1 && nDr == ((c & 0x40) ? 1 : -1);
    case FIG_KNIGHT: return std::abs(nDf * nDr) == 2;
    case FIG_BISHOP: return Diagonal(m, t) && ClearBetween(pBoard, m, t);
    case FIG_ROOK: return (nDf == 0) != (nDr == 0) && ClearBetween(pBoard, m, t);
    case FIG_QUEEN: return Aligned(m, t) && ClearBetween(pBoard, m, t);
    default: return false;
    }
}

inline bool IsColor(std::uint8_t c, bool bWhite) { return c && (bWhite ? (c & 0x40) : (c & 0x80)); }

inline bool NaiveAttackedBy(const std::uint8_t* pBoard, int t, bool bWhite, bool bWithKing = true) {
    for (int m = 0; m < 64; ++m)
        if (IsColor(pBoard[m], bWhite) && (bWithKing || !(pBoard[m] & FIG_KING)) && NaiveAttacks(pBoard, m, t))
            return true;
    return false;
}

inline std::uint8_t NaiveSummary(const std::uint8_t* pBoard, int t, bool bWhite) {
    int n = 0, nLast = 0;
    for (int m = 0; m < 64; ++m)
        if (IsColor(pBoard[m], bWhite) && NaiveAttacks(pBoard, m, t)) ++n, nLast = m;
    return n == 0 ? CHECK_NONE : n == 1 ? std::uint8_t(nLast) : CHECK_DOUBLE;
}

inline int KingOf(const std::uint8_t* pBoard, bool bWhite) {
    for (int s = 0; s < 64; ++s)
        if (pBoard[s] == (bWhite ? WHITE_KING : BLACK_KING)) return s;
    return -1;
}

// With the man on m lifted, an enemy slider behind m (seen from the king k) reaches k.
inline bool NaiveShieldsKing(const std::uint8_t* pBoard, int m, int k) {
    if (k < 0 || !Aligned(m, k)) return false;
    std::uint8_t aBoard[64];
    std::copy(pBoard, pBoard + 64, aBoard);
    const bool bWhite = (pBoard[k] & 0x40) != 0;
    aBoard[m] = 0;
    const int nStep = Step(k, m);
    for (int s = k + nStep;; s += nStep) {
        if (!IsOnBoard(s) || std::abs(FileOf(s) - FileOf(s - nStep)) > 1) return false;
        if (!aBoard[s]) continue;
        // The first man met must lie beyond m and be an enemy slider of the line.
        if (Step(s, m) == nStep || s == m) return false;
        return IsColor(aBoard[s], !bWhite) && NaiveAttacks(aBoard, s, k);
    }
}

// The man on m, capturing on t, is pinned for that capture.
inline bool NaivePinnedForCapture(const std::uint8_t* pBoard, int m, int t) {
    const bool bWhite = (pBoard[m] & 0x40) != 0;
    const int k = KingOf(pBoard, bWhite);
    if (k < 0 || !Aligned(m, k) || Collinear(k, m, t)) return false;
    return NaiveShieldsKing(pBoard, m, k);
}

// Attackers of t of one side: direct ones (the man reaches t now) and x-ray ones (the line to t is
// blocked only by men of its side that capture along the same line first, a pawn only as the
// first of them).
struct TNaiveAttackers {
    std::set<int> direct, xray, pinned;
    int nKing = -1;  // the side's king within one square of t
};

inline TNaiveAttackers NaiveAttackers(const std::uint8_t* pBoard, int t, bool bWhite) {
    TNaiveAttackers a;
    for (int m = 0; m < 64; ++m) {
        const std::uint8_t c = pBoard[m];
        if (!IsColor(c, bWhite)) continue;
        if (c & FIG_KING) {
            if (NaiveAttacks(pBoard, m, t)) a.nKing = m;
            continue;
        }
        if (NaiveAttacks(pBoard, m, t)) {
            a.direct.insert(m);
        } else if ((c & 0x1F) != FIG_PAWN && (c & 0x1F) != FIG_KNIGHT && Aligned(m, t)) {
            const bool bDiagonal = Diagonal(m, t);
            if (bDiagonal ? !(c & FIG_BISHOP) : !(c & FIG_ROOK)) continue;
            const int nStep = Step(t, m);
            bool bOk = true, bBlocked = false;
            for (int s = t + nStep; s != m; s += nStep) {
                const std::uint8_t x = pBoard[s];
                if (!x) continue;
                bBlocked = true;
                const bool bFirstPawn = s == t + nStep && bDiagonal && (x & 0x1F) == FIG_PAWN && IsColor(x, bWhite) &&
                                        NaiveAttacks(pBoard, s, t);
                const bool bSlider = IsColor(x, bWhite) && (x & 0x1F) != FIG_KING &&
                                     (bDiagonal ? (x & 0x1F) != FIG_PAWN && (x & FIG_BISHOP) : (x & FIG_ROOK)) &&
                                     (x & 0x1F) != FIG_KNIGHT;
                if (!bFirstPawn && !bSlider) bOk = false;
            }
            if (bOk && bBlocked) a.xray.insert(m);
        } else {
            continue;
        }
        if (NaivePinnedForCapture(pBoard, m, t)) a.pinned.insert(m);
    }
    return a;
}

// A node from a FEN (the side to move taken from its second field).
inline TChessboard NodeFromFen(const std::string& sFen) {
    TChessboard b;
    bool bMismatch = false, bEnPassant = false;
    if (!ParseFEN(b, sFen, bMismatch, bEnPassant)) throw std::string("bad FEN in test: ") + sFen;
    const bool bWhite = sFen.find(" b ") == std::string::npos;
    b.m_nMoves = b.m_nRootMoves = bWhite ? 5 : 4;
    return b;
}

// Random legal-looking positions (one king each, pawns off the edge ranks, at most one king in
// check) with varied material, for comparing fast tests with the naive ones.
inline std::vector<TChessboard> RandomPositions(int nCount, unsigned nSeed) {
    std::mt19937 rng(nSeed);
    std::vector<TChessboard> aNodes;
    static constexpr std::uint8_t aMen[] = {WHITE_PAWN, WHITE_PAWN, WHITE_PAWN, WHITE_KNIGHT, WHITE_BISHOP,
                                            WHITE_ROOK, WHITE_QUEEN, BLACK_PAWN, BLACK_PAWN, BLACK_PAWN,
                                            BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN};
    while (int(aNodes.size()) < nCount) {
        TChessboard b;
        auto freeSquare = [&](bool bPawn) {
            for (;;) {
                const int s = int(rng() % 64);
                if (b.m_board[s]) continue;
                if (bPawn && (RankOf(s) == 0 || RankOf(s) == 7)) continue;
                return s;
            }
        };
        b.m_board[freeSquare(false)] = WHITE_KING;
        b.m_board[freeSquare(false)] = BLACK_KING;
        const int nMen = 2 + int(rng() % 24);
        for (int i = 0; i < nMen; ++i) {
            const std::uint8_t c = aMen[rng() % std::size(aMen)];
            b.m_board[freeSquare((c & 0x1F) == FIG_PAWN)] = c;
        }
        if (!b.UpdateFromBoard(true)) continue;
        b.m_nMoves = b.m_nRootMoves = std::uint16_t(b.IsBlackInCheck() ? 6 : 5 + int(rng() % 2));
        if (b.WhiteToMove() ? b.IsBlackInCheck() : b.IsWhiteInCheck()) continue;
        aNodes.push_back(b);
    }
    return aNodes;
}

}  // namespace tarnwick::testing
