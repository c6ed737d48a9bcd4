// Square-attack tests: whether White or Black attacks a square and which men do. They are the
// hottest code of the engine: straight-line tests with early exits, gated by the man counters, no
// allocation. A few lift men off the board for the length of a test; they take the node by
// non-const reference and always put them back. The attacker lists (core/attackers.h) sit on them.
#pragma once

#include <cstdint>

#include "core/board_sets.h"
#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

namespace detail {

// Lifts the board byte of a square for the length of a scope (counters untouched).
class TLift {
public:
    TLift(TChessboard& b, int nSq) noexcept : m_b(b), m_nSq(nSq), m_ucCode(b.m_board[nSq]) { b.m_board[nSq] = EMPTY; }
    ~TLift() { m_b.m_board[m_nSq] = m_ucCode; }
    TLift(const TLift&) = delete;
    TLift& operator=(const TLift&) = delete;

private:
    TChessboard& m_b;
    int m_nSq;
    std::uint8_t m_ucCode;
};

// Number of squares from a square to the board edge in each of the eight directions.
enum TDirection : int { DIR_UP_RIGHT, DIR_UP_LEFT, DIR_DOWN_RIGHT, DIR_DOWN_LEFT, DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT };
inline constexpr int kDirectionStep[8] = {9, 7, -7, -9, -8, 8, -1, 1};
inline constexpr auto kRayLength = [] {
    std::array<std::array<std::uint8_t, 8>, 64> a{};
    for (int sq = 0; sq < 64; ++sq) {
        const int f = sq & 7, r = sq >> 3;
        const int nUp = 7 - r, nDown = r, nLeft = f, nRight = 7 - f;
        auto m = [](int x, int y) { return std::uint8_t(x < y ? x : y); };
        a[std::size_t(sq)] = {m(nUp, nRight), m(nUp, nLeft), m(nDown, nRight), m(nDown, nLeft),
                              std::uint8_t(nDown), std::uint8_t(nUp), std::uint8_t(nLeft), std::uint8_t(nRight)};
    }
    return a;
}();

// Direction index of a unit step (file step sx, rank step sy, not both 0).
[[nodiscard]] constexpr int DirectionIndex(int nSx, int nSy) noexcept {
    if (nSy > 0) return nSx > 0 ? DIR_UP_RIGHT : nSx < 0 ? DIR_UP_LEFT : DIR_UP;
    if (nSy < 0) return nSx > 0 ? DIR_DOWN_RIGHT : nSx < 0 ? DIR_DOWN_LEFT : DIR_DOWN;
    return nSx > 0 ? DIR_RIGHT : DIR_LEFT;
}

// Direction from square a towards square b when they share a rank, file or diagonal, else -1.
[[nodiscard]] constexpr int DirectionBetween(int a, int b) noexcept {
    const int nDf = FileOf(b) - FileOf(a), nDr = RankOf(b) - RankOf(a);
    if (a == b || !(nDf == 0 || nDr == 0 || nDf == nDr || nDf == -nDr)) return -1;
    return DirectionIndex((nDf > 0) - (nDf < 0), (nDr > 0) - (nDr < 0));
}

[[nodiscard]] constexpr int OppositeDirection(int nDir) noexcept {
    constexpr int aOpposite[8] = {DIR_DOWN_LEFT, DIR_DOWN_RIGHT, DIR_UP_LEFT, DIR_UP_RIGHT, DIR_UP, DIR_DOWN, DIR_RIGHT, DIR_LEFT};
    return aOpposite[nDir];
}

[[nodiscard]] constexpr bool IsDiagonalDirection(int nDir) noexcept { return nDir <= DIR_DOWN_LEFT; }

// First occupied square along a direction from sq (exclusive), or -1 at the edge.
[[nodiscard]] inline int FirstOccupied(const std::uint8_t* pBoard, int nSq, int nDir) noexcept {
    const int nStep = kDirectionStep[nDir];
    for (int n = kRayLength[std::size_t(nSq)][std::size_t(nDir)]; n > 0; --n) {
        nSq += nStep;
        if (pBoard[nSq]) return nSq;
    }
    return -1;
}

// True when every square strictly between two aligned squares is empty.
[[nodiscard]] inline bool IsBetweenEmpty(const std::uint8_t* pBoard, int nFrom, int nTo) noexcept {
    const int nDf = FileOf(nTo) - FileOf(nFrom), nDr = RankOf(nTo) - RankOf(nFrom);
    const int nStep = ((nDr > 0) - (nDr < 0)) * 8 + ((nDf > 0) - (nDf < 0));
    for (int s = nFrom + nStep; s != nTo; s += nStep)
        if (pBoard[s]) return false;
    return true;
}

// A cached White slider on nFrom attacks nTo along a shared file/rank (bRook) or diagonal (bBishop).
[[nodiscard]] inline bool CachedSliderHits(const std::uint8_t* pBoard, int nFrom, int nTo, bool bRook,
                                           bool bBishop) noexcept {
    if (nFrom == nTo) return false;
    const int nDf = FileOf(nFrom) - FileOf(nTo), nDr = RankOf(nFrom) - RankOf(nTo);
    if (bRook && (nDf == 0 || nDr == 0)) return IsBetweenEmpty(pBoard, nTo, nFrom);
    if (bBishop && (nDf == nDr || nDf == -nDr)) return IsBetweenEmpty(pBoard, nTo, nFrom);
    return false;
}

[[nodiscard]] inline bool WhiteSliderScan(const TChessboard& b, int nSq) noexcept {
    if (b.m_nWhiteQueens | b.m_nWhiteBishops) {
        for (int d = DIR_UP_RIGHT; d <= DIR_DOWN_LEFT; ++d) {
            const int s = FirstOccupied(b.m_board, nSq, d);
            if (s >= 0 && IsWhiteDiagonalSlider(b.m_board[s])) return true;
        }
    }
    if (b.m_nWhiteQueens | b.m_nWhiteRooks) {
        for (int d = DIR_DOWN; d <= DIR_RIGHT; ++d) {
            const int s = FirstOccupied(b.m_board, nSq, d);
            if (s >= 0 && IsWhiteLineSlider(b.m_board[s])) return true;
        }
    }
    return false;
}

// With bCachedKnights the knights are read from the cached squares while those are valid.
template <bool bCachedKnights = false>
[[nodiscard]] inline bool WhiteNonSliderAttacks(const TChessboard& b, int f, int r) noexcept {
    const int s = f + 8 * r;
    const int nKf = b.m_cWhiteKingFile - f, nKr = b.m_cWhiteKingRank - r;
    if (nKf >= -1 && nKf <= 1 && nKr >= -1 && nKr <= 1) return true;
    if (r >= 2) {
        if (f > 0 && b.m_board[s - 9] == WHITE_PAWN) return true;
        if (f < 7 && b.m_board[s - 7] == WHITE_PAWN) return true;
    }
    if (b.m_nWhiteKnights) {
        if (bCachedKnights && b.m_bWhitePieceSquaresValid && b.m_nWhiteKnights <= 2) {
            // The cached squares hold every White knight: two distance tests instead of eight reads.
            for (int i = 0; i < b.m_nWhiteKnights; ++i) {
                const int n = b.m_whiteKnightSquares[i];
                const int nDf = FileOf(n) - f, nDr = RankOf(n) - r;
                if (nDf * nDf + nDr * nDr == 5 && b.m_board[n] == WHITE_KNIGHT) return true;
            }
            return false;
        }
        for (int nOff : KnightJumpTable(s))
            if (b.m_board[s + nOff] == WHITE_KNIGHT) return true;
    }
    return false;
}

[[nodiscard]] inline bool BlackAttacksExceptKing(const TChessboard& b, int f, int r) noexcept {
    const int s = f + 8 * r;
    if (r <= 5) {
        if (f > 0 && IsBlackPawn(b.m_board[s + 7])) return true;
        if (f < 7 && IsBlackPawn(b.m_board[s + 9])) return true;
    }
    if (b.m_nBlackKnights) {
        for (int nOff : KnightJumpTable(s))
            if (b.m_board[s + nOff] == BLACK_KNIGHT) return true;
    }
    if (b.m_nBlackQueens | b.m_nBlackBishops) {
        for (int d = DIR_UP_RIGHT; d <= DIR_DOWN_LEFT; ++d) {
            const int t = FirstOccupied(b.m_board, s, d);
            if (t >= 0 && IsBlackDiagonalSlider(b.m_board[t])) return true;
        }
    }
    if (b.m_nBlackQueens | b.m_nBlackRooks) {
        for (int d = DIR_DOWN; d <= DIR_RIGHT; ++d) {
            const int t = FirstOccupied(b.m_board, s, d);
            if (t >= 0 && IsBlackLineSlider(b.m_board[t])) return true;
        }
    }
    return false;
}

}  // namespace detail

// The square (f, r) is attacked by a White man, the king included (its own square counts).
// Uses White's cached slider squares while they are valid; IsAttackedByWhiteScan always scans.
// Both give the same answer on every position.
[[nodiscard]] inline bool IsAttackedByWhite(const TChessboard& b, int f, int r) noexcept {
    if (detail::WhiteNonSliderAttacks<true>(b, f, r)) return true;
    const int s = f + 8 * r;
    if (!b.m_bWhitePieceSquaresValid) return detail::WhiteSliderScan(b, s);
    if (b.m_nWhiteQueens && detail::CachedSliderHits(b.m_board, b.m_whiteQueenSquare, s, true, true)) return true;
    if (b.m_nWhiteRooks) {
        if (detail::CachedSliderHits(b.m_board, b.m_whiteRookSquares[0], s, true, false)) return true;
        if (b.m_nWhiteRooks == 2 && detail::CachedSliderHits(b.m_board, b.m_whiteRookSquares[1], s, true, false))
            return true;
    }
    if (b.m_nWhiteBishops) {
        if (detail::CachedSliderHits(b.m_board, b.m_whiteBishopSquares[0], s, false, true)) return true;
        if (b.m_nWhiteBishops == 2 && detail::CachedSliderHits(b.m_board, b.m_whiteBishopSquares[1], s, false, true))
            return true;
    }
    return false;
}

[[nodiscard]] inline bool IsAttackedByWhiteScan(const TChessboard& b, int f, int r) noexcept {
    return detail::WhiteNonSliderAttacks(b, f, r) || detail::WhiteSliderScan(b, f + 8 * r);
}

namespace detail {

inline constexpr auto kSetKnightJumps = [] {
    std::array<std::uint64_t, 64> a{};
    constexpr int aDf[8] = {-2, -2, -1, -1, 1, 1, 2, 2}, aDr[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
    for (int sq = 0; sq < 64; ++sq)
        for (int k = 0; k < 8; ++k)
            if (IsFileRankOnBoard(FileOf(sq) + aDf[k], RankOf(sq) + aDr[k]))
                a[std::size_t(sq)] |= std::uint64_t(1) << SquareOf(FileOf(sq) + aDf[k], RankOf(sq) + aDr[k]);
    return a;
}();
// The squares next to a square (the square itself not included).
inline constexpr auto kSetKingRing = [] {
    std::array<std::uint64_t, 64> a{};
    for (int sq = 0; sq < 64; ++sq)
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if ((df | dr) != 0 && IsFileRankOnBoard(FileOf(sq) + df, RankOf(sq) + dr))
                    a[std::size_t(sq)] |= std::uint64_t(1) << SquareOf(FileOf(sq) + df, RankOf(sq) + dr);
    return a;
}();
// The squares whose file (bFile) or rank is within one of i - 1, for i = 0..9: the band a king's
// file (rank) byte from -1 to 8 covers.
template <bool bFile>
inline constexpr auto kSetBand = [] {
    std::array<std::uint64_t, 10> a{};
    for (int i = 0; i < 10; ++i)
        for (int sq = 0; sq < 64; ++sq)
            if (const int n = (bFile ? FileOf(sq) : RankOf(sq)) - (i - 1); n >= -1 && n <= 1)
                a[std::size_t(i)] |= std::uint64_t(1) << sq;
    return a;
}();
static_assert(kSetBand<true>[0] == 0x0101010101010101ULL && kSetBand<false>[9] == 0xFF00000000000000ULL);
inline constexpr std::uint64_t kSetFileA = 0x0101010101010101ULL;
inline constexpr std::uint64_t kSetFileH = 0x8080808080808080ULL;

// The squares of uTargets a slider on nFrom reaches along its lines (bStraight) and diagonals
// (bDiagonal), the first occupied square of each line included.
template <bool bStraight, bool bDiagonal>
[[nodiscard]] inline std::uint64_t SliderReachAmong(int nFrom, std::uint64_t uOccupied, std::uint64_t uTargets) noexcept {
    std::uint64_t u = 0;
    if constexpr (bStraight && !bDiagonal)
        if ((kSetStraightRays[std::size_t(nFrom)] & uTargets) == 0) return 0;
    if constexpr (bDiagonal && !bStraight)
        if ((kSetDiagonalRays[std::size_t(nFrom)] & uTargets) == 0) return 0;
    auto fnLine = [&](int d) {
        std::uint64_t uRay = kSetRays[std::size_t(d)][std::size_t(nFrom)];
        if ((uRay & uTargets) == 0) return;
        if (const int s = NearestOnRay(uRay, uOccupied, d); s >= 0) uRay &= ~kSetRays[std::size_t(d)][std::size_t(s)];
        u |= uRay;
    };
    if constexpr (bStraight) {
        fnLine(0);
        fnLine(1);
        fnLine(4);
        fnLine(5);
    }
    if constexpr (bDiagonal) {
        fnLine(2);
        fnLine(3);
        fnLine(6);
        fnLine(7);
    }
    return u & uTargets;
}

// The squares of the set ucMask/ucValue picks (see SquaresMatching) that reach a target along
// their lines or diagonals.
template <bool bStraight, bool bDiagonal>
[[nodiscard]] inline std::uint64_t SlidersReachAmong(std::uint64_t uSliders, std::uint64_t uOccupied,
                                                     std::uint64_t uTargets) noexcept {
    std::uint64_t u = 0;
    for (; uSliders; uSliders &= uSliders - 1)
        u |= SliderReachAmong<bStraight, bDiagonal>(__builtin_ctzll(uSliders), uOccupied, uTargets);
    return u;
}

}  // namespace detail

// The squares of uTargets (one bit per square) that IsAttackedByWhite calls attacked, square by
// square the same answer, on the board with the occupied squares uOccupied and White's pawns on
// uWhitePawns (the other men read from the node): one pass over White's men for a whole set of
// squares, such as the field of a king, instead of a walk of the lines from each. A square left
// out of uOccupied counts as empty, so a man is lifted for the test by leaving its bit out.
[[nodiscard]] inline std::uint64_t WhiteAttacksAmong(const TChessboard& b, std::uint64_t uTargets, std::uint64_t uOccupied,
                                                     std::uint64_t uWhitePawns) noexcept {
    if (uTargets == 0) return 0;
    const std::uint8_t* pB = b.m_board;
    std::uint64_t u = 0;
    if (const int i = b.m_cWhiteKingFile + 1, j = b.m_cWhiteKingRank + 1; unsigned(i) < 10u && unsigned(j) < 10u)
        u = detail::kSetBand<true>[std::size_t(i)] & detail::kSetBand<false>[std::size_t(j)];
    // A pawn on the first rank counts for nothing, as in the square test.
    const std::uint64_t uPawns = uWhitePawns & ~std::uint64_t(0xFF);
    u |= ((uPawns & ~detail::kSetFileH) << 9) | ((uPawns & ~detail::kSetFileA) << 7);
    if ((u & uTargets) == uTargets) return uTargets;
    if (b.m_nWhiteKnights) {
        if (b.m_bWhitePieceSquaresValid && b.m_nWhiteKnights <= 2) {
            for (int i = 0; i < b.m_nWhiteKnights; ++i) {
                const int n = b.m_whiteKnightSquares[i];
                if (n < 64 && pB[n] == WHITE_KNIGHT) u |= detail::kSetKnightJumps[std::size_t(n)];
            }
        } else {
            for (std::uint64_t uKnights = SquaresMatching(pB, 0xFF, WHITE_KNIGHT); uKnights; uKnights &= uKnights - 1)
                u |= detail::kSetKnightJumps[std::size_t(__builtin_ctzll(uKnights))];
        }
    }
    u &= uTargets;
    const std::uint64_t uOpen = uTargets & ~u;
    if (uOpen == 0) return u;
    if (b.m_bWhitePieceSquaresValid) {
        if (b.m_nWhiteQueens && b.m_whiteQueenSquare < 64)
            u |= detail::SliderReachAmong<true, true>(b.m_whiteQueenSquare, uOccupied, uOpen);
        // The second cached square counts with exactly two men, as in the square test.
        if (b.m_nWhiteRooks) {
            if (b.m_whiteRookSquares[0] < 64)
                u |= detail::SliderReachAmong<true, false>(b.m_whiteRookSquares[0], uOccupied, uOpen);
            if (b.m_nWhiteRooks == 2 && b.m_whiteRookSquares[1] < 64)
                u |= detail::SliderReachAmong<true, false>(b.m_whiteRookSquares[1], uOccupied, uOpen);
        }
        if (b.m_nWhiteBishops) {
            if (b.m_whiteBishopSquares[0] < 64)
                u |= detail::SliderReachAmong<false, true>(b.m_whiteBishopSquares[0], uOccupied, uOpen);
            if (b.m_nWhiteBishops == 2 && b.m_whiteBishopSquares[1] < 64)
                u |= detail::SliderReachAmong<false, true>(b.m_whiteBishopSquares[1], uOccupied, uOpen);
        }
        return u;
    }
    if (b.m_nWhiteQueens | b.m_nWhiteBishops)
        u |= detail::SlidersReachAmong<false, true>(SquaresMatching(pB, 0x44, 0x44), uOccupied, uOpen);
    if (b.m_nWhiteQueens | b.m_nWhiteRooks)
        u |= detail::SlidersReachAmong<true, false>(SquaresMatching(pB, 0x48, 0x48), uOccupied, uOpen);
    return u;
}

// The same on the board as it stands.
[[nodiscard]] inline std::uint64_t WhiteAttacksAmong(const TChessboard& b, std::uint64_t uTargets) noexcept {
    if (uTargets == 0) return 0;
    const TBoardSets sets = ReadBoardSets(b.m_board);
    return WhiteAttacksAmong(b, uTargets, sets.m_uOccupied, sets.m_uWhitePawns);
}

// The square is attacked by a Black man, the king included (marked pawns capture too).
[[nodiscard]] inline bool IsAttackedByBlack(const TChessboard& b, int f, int r) noexcept {
    const int nKf = b.m_cBlackKingFile - f, nKr = b.m_cBlackKingRank - r;
    if (nKf >= -1 && nKf <= 1 && nKr >= -1 && nKr <= 1) return true;
    return detail::BlackAttacksExceptKing(b, f, r);
}

[[nodiscard]] inline bool IsAttackedByBlackExceptKing(const TChessboard& b, int f, int r) noexcept {
    return detail::BlackAttacksExceptKing(b, f, r);
}

// IsAttackedByWhiteScan with the man on nSq lifted for the test.
[[nodiscard]] bool IsAttackedByWhiteWithSquareEmptied(TChessboard& b, int f, int r, int nSq) noexcept;

// IsAttackedByBlack with the man on nSq lifted for the test (the board is as it was on return).
[[nodiscard]] bool IsSquareAttackedWithSquareCleared(TChessboard& b, int f, int r, int nSq) noexcept;

// Attacked by White when lines blocked only by White men other than pawns count as open: White
// covers the square now or once its own pieces step aside. A line passes through any number of
// such men, on the cached path as on the scanning path.
[[nodiscard]] bool IsAttackedByWhiteThroughOwnPieces(const TChessboard& b, int f, int r) noexcept;

// Attack summary byte of (f, r): 255 nothing attacks it, the attacker's square when exactly one
// man does (the king included), 64 when two or more do. Every attacker but the king is appended
// to pList as a (file, rank) pair and counts one in *pCount; a null pList writes nothing and
// leaves *pCount alone. Pinned men count: this is an attack test, not a legality test.
std::uint8_t FindWhiteAttackersOfSquare(const TChessboard& b, int f, int r, std::uint8_t* pList,
                                        std::uint64_t* pCount) noexcept;
std::uint8_t FindBlackAttackersOfSquare(const TChessboard& b, int f, int r, std::uint8_t* pList,
                                        std::uint64_t* pCount) noexcept;

}  // namespace tarnwick
