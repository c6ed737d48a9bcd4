/*
 * Answers questions about lines and reach by stepping over the board, which it leaves unchanged.
 * Two helpers are shared by several tests: one tells whether two squares lie on a line, the other
 * whether the squares between them are empty. The second may be asked only once the squares are
 * known to share a line. Pins are looked up only when a White piece's move is judged; the attack
 * and slider tests go by pattern and blocking men.
 */
#include "core/line_tests.h"

#include <cstdlib>

#include "core/attacks.h"
#include "core/legal_filters.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

// a and b on one file, rank or diagonal (a != b).
[[nodiscard]] bool OnOneLine(int a, int b) noexcept {
    const int nDf = FileOf(b) - FileOf(a), nDr = RankOf(b) - RankOf(a);
    return (nDf != 0 || nDr != 0) && (nDf == 0 || nDr == 0 || nDf == nDr || nDf == -nDr);
}

// Every square strictly between a and b (on one line) is empty.
[[nodiscard]] bool IsPathClear(const std::uint8_t* pBoard, int a, int b) noexcept {
    // The squares must share a line, or the walk misses b and runs off the board. From 0 to 27 the
    // step is 9 and squares 9 and 18 are read; equal or adjacent squares read nothing and pass.
    const int nStep = Sign(RankOf(b) - RankOf(a)) * 8 + Sign(FileOf(b) - FileOf(a));
    for (int s = a + nStep; s != b; s += nStep)
        if (pBoard[s] != EMPTY) return false;
    return true;
}

[[nodiscard]] bool IsBlackSliderOf(std::uint8_t c, bool bDiagonal) noexcept {
    return IsBlackMan(c) && (c & (bDiagonal ? FIG_BISHOP : FIG_ROOK)) && !(c & (FIG_KNIGHT | FIG_PAWN | FIG_KING));
}

}  // namespace

bool PieceAttacksSquare(const TChessboard& b, int nTarget, int nFrom) noexcept {
    const std::uint8_t c = b.m_board[nFrom];
    const int nDf = FileOf(nTarget) - FileOf(nFrom), nDr = RankOf(nTarget) - RankOf(nFrom);
    switch (PieceKind(c)) {
    case FIG_KING: return std::abs(nDf) < 2 && std::abs(nDr) < 2;
    case FIG_PAWN: return std::abs(nDf) == 1 && nDr == (IsWhiteMan(c) ? 1 : -1);
    case FIG_KNIGHT: return std::abs(nDf * nDr) == 2;
    // The pattern is tested before the path, because IsPathClear needs a common line. The test for
    // 0 turns away the man's own square, which would otherwise pass as a clear path.
    case FIG_BISHOP: return nDf != 0 && std::abs(nDf) == std::abs(nDr) && IsPathClear(b.m_board, nFrom, nTarget);
    case FIG_ROOK: return (nDf == 0) != (nDr == 0) && IsPathClear(b.m_board, nFrom, nTarget);
    case FIG_QUEEN: return OnOneLine(nFrom, nTarget) && IsPathClear(b.m_board, nFrom, nTarget);
    default: return false;
    }
}

std::uint8_t GetKingStepSquaresBetween(int nA, int nB, TSquareList& list) noexcept {
    list.Clear();
    // The common neighbours of two squares are exactly the squares next to both.
    std::uint8_t ucLast = 255;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(nA) + df, r = RankOf(nA) + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            const int s = SquareOf(f, r);
            // From 0 to 2 this adds 1, then 9, and returns 9. For squares more than two steps
            // apart nothing is next to both, so 255 comes back.
            if (s != nB && KingDistance(s, nB) == 1 && list.Add(std::uint8_t(s))) ucLast = std::uint8_t(s);
        }
    return ucLast;
}

bool IsRouteShortcut(const TChessboard& b, const std::uint8_t* pRoute, int nCount, int nSq) noexcept {
    for (int i = 0; i < nCount; ++i) {
        const int q = pRoute[i];
        const int d = KingDistance(q, nSq);
        if (d <= 1) return true;
        if (d == 2 && i + 1 < nCount) {
            TSquareList between;
            GetKingStepSquaresBetween(q, nSq, between);
            // One usable middle square is enough: with route 0, 1, 2 and square 16, the first
            // route square gets there through 8 or 9. A Black man on the way does not block.
            for (const std::uint8_t m : between)
                if (!IsWhiteMan(b.m_board[m]) && !IsAttackedByBlack(b, FileOf(m), RankOf(m))) return true;
        }
    }
    return false;
}

void ListPieceDirections(std::uint8_t ucCode, TSquareList& list) noexcept {
    list.Clear();
    const std::uint8_t k = PieceKind(ucCode);
    if (k != FIG_BISHOP && k != FIG_ROOK && k != FIG_QUEEN && k != FIG_KNIGHT) return;
    for (const std::uint8_t o : {FIG_BISHOP, FIG_ROOK, FIG_QUEEN, FIG_KNIGHT})
        if (o != k) list.Add(o);
}

bool IsRookBatteryLine(const TChessboard& b, int f1, int r1, int f2, int r2) noexcept {
    if (f1 != f2 && r1 != r2) return false;
    if (f1 == f2 && r1 == r2) return true;
    const int nFirst = SquareOf(f1, r1), nSecond = SquareOf(f2, r2);
    // Squares in falling order pass without a look at the board, so a real test needs the lower
    // square first.
    if (nSecond < nFirst) return true;
    const int nStep = f1 == f2 ? 8 : 1;
    // A first square without a White man is treated like a Black one. From 0 to 24 squares 8 and
    // 16 are read; two rooks of the other colour there make nOther 2 and the answer false.
    const bool bFirstWhite = IsWhiteMan(b.m_board[nFirst]);
    int nOther = 0;
    for (int s = nFirst + nStep; s < nSecond; s += nStep) {
        const std::uint8_t c = b.m_board[s];
        if (c == EMPTY) continue;
        if (!(c & FIG_ROOK) || (c & (FIG_KNIGHT | FIG_PAWN | FIG_KING))) return false;
        if (IsWhiteMan(c) != bFirstWhite) ++nOther;
    }
    return nOther <= 1;
}

bool HasWhiteBatteryOnKingRay(const TChessboard& b, int nDf, int nDr) noexcept {
    const bool bDiagonal = nDf != 0 && nDr != 0;
    const std::uint8_t ucLine = bDiagonal ? FIG_BISHOP : FIG_ROOK;
    int n = 0;
    // nDf and nDr must not both be 0, or the walk would never leave the king's square.
    for (int f = b.m_cBlackKingFile + nDf, r = b.m_cBlackKingRank + nDr; f >= 0 && f < 8 && r >= 0 && r < 8;
         f += nDf, r += nDr) {
        const std::uint8_t c = b.m_board[SquareOf(f, r)];
        if (IsWhiteMan(c) && (c & ucLine) && !(c & (FIG_KNIGHT | FIG_PAWN | FIG_KING)) && ++n >= 2) return true;
    }
    return false;
}

bool IsLineToBlackSliderBeyond(const std::uint8_t* pBoard, const TMove& move, int nSq) noexcept {
    const int t = move.m_to & 63;
    if (nSq == t || !OnOneLine(t, nSq) || !IsPathClear(pBoard, t, nSq)) return false;
    const int nDf = Sign(FileOf(nSq) - FileOf(t)), nDr = Sign(RankOf(nSq) - RankOf(t));
    const bool bDiagonal = nDf != 0 && nDr != 0;
    // The man on nSq itself is not looked at. With t 0 and nSq 18, square 9 must be empty and the
    // first man from 27 onwards decides.
    for (int f = FileOf(nSq) + nDf, r = RankOf(nSq) + nDr; f >= 0 && f < 8 && r >= 0 && r < 8; f += nDf, r += nDr) {
        const std::uint8_t c = pBoard[SquareOf(f, r)];
        if (c != EMPTY) return IsBlackSliderOf(c, bDiagonal);
    }
    return false;
}

bool IsSquareInSliderCrossfire(const TChessboard& b, const TMove& move) noexcept {
    const int d = move.m_to & 63;
    if (IsBlackMan(b.m_board[d])) return false;
    static constexpr int kDirections[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    int aNoted[8];
    int nNoted = 0;
    for (const auto& dir : kDirections) {
        const int nDf = dir[0], nDr = dir[1];
        const bool bDiagonal = nDf != 0 && nDr != 0;
        bool bCounted = false;
        for (int f = FileOf(d) + nDf, r = RankOf(d) + nDr; f >= 0 && f < 8 && r >= 0 && r < 8; f += nDf, r += nDr) {
            const std::uint8_t c = b.m_board[SquareOf(f, r)];
            if (c == EMPTY) continue;
            bCounted = IsBlackSliderOf(c, bDiagonal);
            break;
        }
        // The noted square lies across d from the slider; if it falls off the board, that slider
        // does not count.
        const int f = FileOf(d) - nDf, r = RankOf(d) - nDr;
        if (bCounted && f >= 0 && f < 8 && r >= 0 && r < 8) aNoted[nNoted++] = SquareOf(f, r);
    }
    // A line through d holds only two of the directions, so three notes cannot share one. Two
    // notes fail when they are opposite: with d 27, notes 26 and 28 give false, while 26 and 19
    // give true.
    if (nNoted >= 3) return true;
    if (nNoted < 2) return false;
    const int a = aNoted[0], c = aNoted[1];
    if (FileOf(a) == FileOf(c) && FileOf(a) == FileOf(d)) return false;
    if (RankOf(a) == RankOf(c) && RankOf(a) == RankOf(d)) return false;
    const bool bDiagonalAll = std::abs(FileOf(a) - FileOf(d)) == std::abs(RankOf(a) - RankOf(d)) &&
                              std::abs(FileOf(c) - FileOf(d)) == std::abs(RankOf(c) - RankOf(d)) &&
                              (FileOf(a) - FileOf(d)) * (RankOf(c) - RankOf(d)) == (RankOf(a) - RankOf(d)) * (FileOf(c) - FileOf(d));
    return !bDiagonalAll;
}

bool AreKnightSquaresBlackOccupied(const TChessboard& b, int f, int r) noexcept {
    static constexpr int kJumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    for (const auto& j : kJumps) {
        // The pairs hold the rank step first, then the file step. Even a corner has two jumps on
        // the board (10 and 17 from square 0), so true never comes from having nothing to test.
        const int nf = f + j[1], nr = r + j[0];
        if (nf < 0 || nf > 7 || nr < 0 || nr > 7) continue;
        const std::uint8_t c = b.m_board[SquareOf(nf, nr)];
        if (!IsBlackMan(c) || c == BLACK_KING) return false;
    }
    return true;
}

bool CanWhitePieceMoveTo(const TChessboard& b, int nFrom, int nTo) noexcept {
    const std::uint8_t c = b.m_board[nFrom];
    if (!IsWhiteMan(c) || nFrom == nTo || IsWhiteMan(b.m_board[nTo])) return false;
    const int nDf = FileOf(nTo) - FileOf(nFrom), nDr = RankOf(nTo) - RankOf(nFrom);
    const std::uint8_t k = PieceKind(c);
    // A knight's jump cannot stay on the pin line, so any pin forbids it.
    if (k == FIG_KNIGHT) return std::abs(nDf * nDr) == 2 && !IsWhiteManPinned(b, FileOf(nFrom), RankOf(nFrom));
    bool bFits = false;
    if (k == FIG_BISHOP) bFits = std::abs(nDf) == std::abs(nDr);
    else if (k == FIG_ROOK) bFits = nDf == 0 || nDr == 0;
    else if (k == FIG_QUEEN) bFits = OnOneLine(nFrom, nTo);
    else return false;
    if (!bFits || !IsPathClear(b.m_board, nFrom, nTo)) return false;
    if (!IsPinnedToWhiteKing(b, FileOf(nFrom), RankOf(nFrom))) return true;
    // A pinned slider may still move along the pin line (towards its king or the pinner).
    const int nKing = SquareOf(b.m_cWhiteKingFile, b.m_cWhiteKingRank);
    // Equal products mean that king, piece and target lie on one line. With the king on 4 and a
    // rook on 20, going to 36 gives 0 and 0, so it may; going to 19 gives 0 and -2, so it may not.
    return (FileOf(nFrom) - FileOf(nKing)) * (RankOf(nTo) - RankOf(nKing)) ==
           (RankOf(nFrom) - RankOf(nKing)) * (FileOf(nTo) - FileOf(nKing));
}

}  // namespace tarnwick
