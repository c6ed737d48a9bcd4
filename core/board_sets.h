// Bit sets of a board read sixteen squares at a time, and the attack test by Black built on them.
//
// The board is a byte per square; a test that walks the eight lines from a square reads up to 27
// bytes one by one. The sets below are read from the 64 bytes in a few vector steps, and each
// line is then answered by its nearest occupied square (the lowest or highest bit of the line's
// occupied squares), so an open board costs no more than a crowded one.
#pragma once

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

namespace detail {

// The squares beyond nSq along each direction: the four that raise the square index first
// (up, right, up-right, up-left), then the four that lower it. Rays d and d + 4 are opposite;
// bit 1 of d is set on the diagonals. One table serves the attack sets and the checking moves.
enum TRay : int { RAY_UP, RAY_RIGHT, RAY_UP_RIGHT, RAY_UP_LEFT, RAY_DOWN, RAY_LEFT, RAY_DOWN_LEFT, RAY_DOWN_RIGHT };
inline constexpr int kSetStep[8] = {8, 1, 9, 7, -8, -1, -9, -7};
inline constexpr int kSetFileStep[8] = {0, 1, 1, -1, 0, -1, -1, 1};
inline constexpr int kSetRankStep[8] = {1, 0, 1, 1, -1, 0, -1, -1};
inline constexpr auto kSetRays = [] {
    std::array<std::array<std::uint64_t, 64>, 8> a{};
    for (int d = 0; d < 8; ++d)
        for (int sq = 0; sq < 64; ++sq) {
            std::uint64_t u = 0;
            for (int f = FileOf(sq) + kSetFileStep[d], r = RankOf(sq) + kSetRankStep[d]; IsFileRankOnBoard(f, r);
                 f += kSetFileStep[d], r += kSetRankStep[d])
                u |= std::uint64_t(1) << SquareOf(f, r);
            a[std::size_t(d)][std::size_t(sq)] = u;
        }
    return a;
}();
// Directions 0, 1, 4, 5 are straight, 2, 3, 6, 7 diagonal.
inline constexpr auto kSetStraightRays = [] {
    std::array<std::uint64_t, 64> a{};
    for (std::size_t sq = 0; sq < 64; ++sq) a[sq] = kSetRays[0][sq] | kSetRays[1][sq] | kSetRays[4][sq] | kSetRays[5][sq];
    return a;
}();
inline constexpr auto kSetDiagonalRays = [] {
    std::array<std::uint64_t, 64> a{};
    for (std::size_t sq = 0; sq < 64; ++sq) a[sq] = kSetRays[2][sq] | kSetRays[3][sq] | kSetRays[6][sq] | kSetRays[7][sq];
    return a;
}();

// The ray of a unit step (file step nSx, rank step nSy, not both 0).
[[nodiscard]] constexpr int RayOfStep(int nSx, int nSy) noexcept {
    if (nSy > 0) return nSx > 0 ? RAY_UP_RIGHT : nSx < 0 ? RAY_UP_LEFT : RAY_UP;
    if (nSy < 0) return nSx > 0 ? RAY_DOWN_RIGHT : nSx < 0 ? RAY_DOWN_LEFT : RAY_DOWN;
    return nSx > 0 ? RAY_RIGHT : RAY_LEFT;
}
[[nodiscard]] constexpr bool IsRisingRay(int d) noexcept { return d < 4; }
[[nodiscard]] constexpr bool IsDiagonalRay(int d) noexcept { return (d & 2) != 0; }

// kSetDirection[64 * a + b]: the ray d of kSetRays from a that holds b, or -1 (b == a included).
inline constexpr auto kSetDirection = [] {
    std::array<std::int8_t, 64 * 64> a{};
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            a[std::size_t(64 * i + j)] = -1;
            for (int d = 0; d < 8; ++d)
                if ((kSetRays[std::size_t(d)][std::size_t(i)] >> j) & 1) a[std::size_t(64 * i + j)] = std::int8_t(d);
        }
    return a;
}();
static_assert(kSetStep[RAY_UP_LEFT] == 7 && kSetStep[RAY_DOWN_RIGHT] == -7 && kSetStep[RAY_LEFT] == -1);
static_assert(kSetDirection[64 * 0 + 63] == RAY_UP_RIGHT && kSetDirection[64 * 7 + 0] == RAY_LEFT &&
              kSetDirection[64 * 9 + 9] == -1 && kSetDirection[64 * 0 + 10] == -1);

// The nearest man along direction d from the square whose ray is uRay, given the occupied set.
[[nodiscard]] inline int NearestOnRay(std::uint64_t uRay, std::uint64_t uOccupied, int d) noexcept {
    const std::uint64_t u = uRay & uOccupied;
    if (u == 0) return -1;
    return d < 4 ? __builtin_ctzll(u) : 63 - __builtin_clzll(u);
}

}  // namespace detail

// The squares whose code c has (c & ucMask) == ucValue; with ucMask 0xFF and ucValue 0 the
// empty squares.
[[nodiscard]] inline std::uint64_t SquaresMatching(const std::uint8_t* pBoard, std::uint8_t ucMask,
                                                   std::uint8_t ucValue) noexcept {
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi8(static_cast<char>(ucMask));
    const __m128i value = _mm_set1_epi8(static_cast<char>(ucValue));
    std::uint64_t u = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBoard + 16 * k));
        const int nBits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, mask), value));
        u |= std::uint64_t(static_cast<std::uint16_t>(nBits)) << (16 * k);
    }
    return u;
#else
    std::uint64_t u = 0;
    for (int sq = 0; sq < 64; ++sq)
        if ((pBoard[sq] & ucMask) == ucValue) u |= std::uint64_t(1) << sq;
    return u;
#endif
}

// The occupied squares and Black's sliders of each kind (the queen in both), in one reading.
struct TBlackSliderSets {
    std::uint64_t m_uOccupied;
    std::uint64_t m_uDiagonal;
    std::uint64_t m_uStraight;
};
[[nodiscard]] inline TBlackSliderSets ReadBlackSliderSets(const std::uint8_t* pBoard) noexcept {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i diagonal = _mm_set1_epi8(static_cast<char>(0x84));
    const __m128i straight = _mm_set1_epi8(static_cast<char>(0x88));
    std::uint64_t uEmpty = 0, uDiagonal = 0, uStraight = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBoard + 16 * k));
        const int nShift = 16 * k;
        uEmpty |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)))) << nShift;
        uDiagonal |= std::uint64_t(static_cast<std::uint16_t>(
                         _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, diagonal), diagonal))))
                     << nShift;
        uStraight |= std::uint64_t(static_cast<std::uint16_t>(
                         _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, straight), straight))))
                     << nShift;
    }
    return {~uEmpty, uDiagonal, uStraight};
#else
    return {SquaresOccupied(pBoard), SquaresMatching(pBoard, 0x84, 0x84), SquaresMatching(pBoard, 0x88, 0x88)};
#endif
}

// The occupied squares, Black's men and White's pawns, in one reading of the board.
struct TBoardSets {
    std::uint64_t m_uOccupied;
    std::uint64_t m_uBlack;
    std::uint64_t m_uWhitePawns;
};
[[nodiscard]] inline TBoardSets ReadBoardSets(const std::uint8_t* pBoard) noexcept {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i pawn = _mm_set1_epi8(static_cast<char>(WHITE_PAWN));
    std::uint64_t uEmpty = 0, uBlack = 0, uPawns = 0;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBoard + 16 * k));
        const int nShift = 16 * k;
        uEmpty |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)))) << nShift;
        uBlack |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(v))) << nShift;
        uPawns |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pawn)))) << nShift;
    }
    return {~uEmpty, uBlack, uPawns};
#else
    return {SquaresOccupied(pBoard), SquaresWithColour(pBoard, FIG_BLACK), SquaresMatching(pBoard, 0xFF, WHITE_PAWN)};
#endif
}

// The square is attacked by a Black man, the king included: the same answer as
// IsAttackedByBlack on every board, the lines answered from bit sets.
[[nodiscard]] inline bool IsAttackedByBlackBitwise(const TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    const int nKf = b.m_cBlackKingFile - f, nKr = b.m_cBlackKingRank - r;
    if (nKf >= -1 && nKf <= 1 && nKr >= -1 && nKr <= 1) return true;
    const std::uint8_t* pB = b.m_board;
    if (r <= 5) {
        if (f > 0 && IsBlackPawn(pB[nSq + 7])) return true;
        if (f < 7 && IsBlackPawn(pB[nSq + 9])) return true;
    }
    if (b.m_nBlackKnights) {
        for (int nOff : KnightJumpTable(nSq))
            if (pB[nSq + nOff] == BLACK_KNIGHT) return true;
    }
    const bool bDiagonals = (b.m_nBlackQueens | b.m_nBlackBishops) != 0;
    const bool bLines = (b.m_nBlackQueens | b.m_nBlackRooks) != 0;
    if (!bDiagonals && !bLines) return false;
    const TBlackSliderSets sets = ReadBlackSliderSets(pB);
    if (bDiagonals && (sets.m_uDiagonal & detail::kSetDiagonalRays[std::size_t(nSq)])) {
        for (int d : {2, 3, 6, 7}) {
            const int s = detail::NearestOnRay(detail::kSetRays[std::size_t(d)][std::size_t(nSq)], sets.m_uOccupied, d);
            if (s >= 0 && ((sets.m_uDiagonal >> s) & 1)) return true;
        }
    }
    if (bLines && (sets.m_uStraight & detail::kSetStraightRays[std::size_t(nSq)])) {
        for (int d : {0, 1, 4, 5}) {
            const int s = detail::NearestOnRay(detail::kSetRays[std::size_t(d)][std::size_t(nSq)], sets.m_uOccupied, d);
            if (s >= 0 && ((sets.m_uStraight >> s) & 1)) return true;
        }
    }
    return false;
}

}  // namespace tarnwick
