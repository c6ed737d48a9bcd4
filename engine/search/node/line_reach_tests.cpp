#include "engine/search/node/line_reach_tests.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

// The test in line coordinates: "a" runs along the line to be controlled, "c" across it. For the
// rank version a is the file and c the rank; for the file version the other way round.
template <bool bRank>
struct TLineFrame {
    const TChessboard& b;
    [[nodiscard]] int Sq(int a, int c) const noexcept { return bRank ? SquareOf(a, c) : SquareOf(c, a); }
    [[nodiscard]] int A(int s) const noexcept { return bRank ? FileOf(s) : RankOf(s); }
    [[nodiscard]] int C(int s) const noexcept { return bRank ? RankOf(s) : FileOf(s); }
    [[nodiscard]] std::uint8_t At(int a, int c) const noexcept { return b.m_board[Sq(a, c)]; }
    // Squares strictly between two squares of one line (rank, file or diagonal) are empty.
    [[nodiscard]] bool Clear(int x, int y) const noexcept {
        const int df = FileOf(y) - FileOf(x), dr = RankOf(y) - RankOf(x);
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        const int n = std::max(std::abs(df), std::abs(dr));
        for (int i = 1; i < n; ++i)
            if (b.m_board[x + i * (sf + 8 * sr)] != EMPTY) return false;
        return true;
    }
};

bool SharesLine(int a, int b) noexcept {
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
}

// The pin test is worth making: P shares a line with the White king, and stands off the board's
// edge, or on the same edge file or rank as the king.
bool PinTestApplies(int p, int w) noexcept {
    if (!SharesLine(p, w)) return false;
    const int pf = FileOf(p), pr = RankOf(p), wf = FileOf(w), wr = RankOf(w);
    const bool bEdge = pf == 0 || pf == 7 || pr == 0 || pr == 7;
    if (!bEdge) return true;
    return ((pf == 0 || pf == 7) && pf == wf) || ((pr == 0 || pr == 7) && pr == wr);
}

template <bool bRank>
bool Reach(const TChessboard& b, int sf, int sr, int p) noexcept {
    const TLineFrame<bRank> L{b};
    const int s = SquareOf(sf, sr);
    const int sa = L.A(s), sc = L.C(s), pa = L.A(p), pc = L.C(p);
    const int w = b.WhiteKingSquare();
    std::uint8_t ucEntry = 0;
    const auto Pinned = [&]() { return IsPinnedToWhiteKing(b, FileOf(p), RankOf(p)); };
    if (pc == sc) {
        // On the line: a single man between P and S.
        int nMen = 0, nMan = -1;
        const int nStep = pa < sa ? 1 : -1;
        for (int a = pa + nStep; a != sa; a += nStep)
            if (L.At(a, sc) != EMPTY) {
                ++nMen;
                nMan = L.Sq(a, sc);
            }
        if (nMen == 1) {
            if (IsWhiteMan(b.m_board[nMan])) return true;
            // No pin test when the man stands on the line through P and the White king.
            const bool bOnPinLine = (FileOf(nMan) - FileOf(w)) * (RankOf(p) - RankOf(w)) ==
                                    (RankOf(nMan) - RankOf(w)) * (FileOf(p) - FileOf(w));
            const bool bPinTest = PinTestApplies(p, w) && !bOnPinLine;
            const bool bSkip = bPinTest && Pinned();
            if (!bSkip && !FindBlackAttackerNoKing(b, FileOf(nMan), RankOf(nMan), &ucEntry)) return true;
        }
    } else {
        // Along P's own file (rank) onto the line at A, then open from A to S.
        const int a = L.Sq(pa, sc);
        if (L.Clear(p, a) && L.Clear(a, s) && !IsWhiteMan(b.m_board[a])) {
            const bool bOnKingLine = bRank ? FileOf(p) == FileOf(w) : RankOf(p) == RankOf(w);
            const bool bSkip = PinTestApplies(p, w) && !bOnKingLine && Pinned();
            if (!bSkip && !FindBlackAttackerNoKing(b, FileOf(a), RankOf(a), &ucEntry)) return true;
        }
    }
    // A diagonal step onto the line.
    const int d = std::abs(pc - sc);
    if (d == 0) return false;
    const auto Lands = [&](int la) {
        const int l = L.Sq(la, sc);
        return L.Clear(p, l) && L.Clear(l, s) && !IsWhiteMan(b.m_board[l]) &&
               !FindBlackAttacker(b, FileOf(l), RankOf(l), &ucEntry);
    };
    if (pa + d <= 7 && Lands(pa + d)) return true;
    if (pa - d >= 0) return Lands(pa - d);
    return false;
}

}  // namespace

bool CanHeavyPieceReachRankLine(const TChessboard& b, int sf, int sr, int nPiece) noexcept {
    return Reach<true>(b, sf, sr, nPiece);
}

bool CanHeavyPieceReachFileLine(const TChessboard& b, int sf, int sr, int nPiece) noexcept {
    return Reach<false>(b, sf, sr, nPiece);
}

}  // namespace tarnwick
