// The record of one solved board in a temporary register, its hash and its order.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwick {

// A board as the registers see it: the first 64 bytes of a node, one piece code per square
// (a1 = 0 ... h8 = 63).
using TBoardBytes = std::span<const std::uint8_t, 64>;
using TBoard64 = std::array<std::uint8_t, 64>;

// TRegisterCombinedMapItem, 68 bytes:
// offset  size  field
//      0    64  m_board    the board
//     64     4  m_nCounts  low 16 bits: mate count M (White mates within M plies; 0 none known)
//                          high 16 bits: no-mate count N (no mate within N plies; 0 none known)
struct TRegisterCombinedMapItem {
    std::uint8_t m_board[64];
    std::uint32_t m_nCounts;
};
static_assert(sizeof(TRegisterCombinedMapItem) == 68);
static_assert(offsetof(TRegisterCombinedMapItem, m_nCounts) == 64);

[[nodiscard]] constexpr std::uint16_t MateCount(std::uint32_t nCounts) noexcept {
    return static_cast<std::uint16_t>(nCounts & 0xFFFF);
}
[[nodiscard]] constexpr std::uint16_t NoMateCount(std::uint32_t nCounts) noexcept {
    return static_cast<std::uint16_t>(nCounts >> 16);
}
[[nodiscard]] constexpr std::uint32_t PackCounts(std::uint16_t nMate, std::uint16_t nNoMate) noexcept {
    return static_cast<std::uint32_t>(nMate) | (static_cast<std::uint32_t>(nNoMate) << 16);
}

// Sum over the squares of code x (square + 1)^2, in 32-bit arithmetic. The bucket of a board
// is this hash masked by the bucket count - 1. Every probe and store computes it: with SSE2 the
// 64 products are summed sixteen lanes at a time (the largest sum, 255 x 89,440, fits a lane).
[[nodiscard]] inline std::uint32_t ComputeChessboardHashScalar(const std::uint8_t* pBoard) noexcept {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < 64; ++i) n += static_cast<std::uint32_t>(pBoard[i]) * (i + 1) * (i + 1);
    return n;
}

#if defined(__SSE2__)
namespace detail {
inline constexpr auto kBoardHashWeights = [] {
    std::array<std::int16_t, 64> a{};
    for (int i = 0; i < 64; ++i) a[std::size_t(i)] = static_cast<std::int16_t>((i + 1) * (i + 1));
    return a;
}();
}  // namespace detail

[[nodiscard]] inline std::uint32_t ComputeChessboardHash(const std::uint8_t* pBoard) noexcept {
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    const std::int16_t* pWeights = detail::kBoardHashWeights.data();
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBoard + 16 * k));
        const __m128i wLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pWeights + 16 * k));
        const __m128i wHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pWeights + 16 * k + 8));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), wLow));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), wHigh));
    }
    acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, 0x4E));
    acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, 0xB1));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(acc));
}
#else
[[nodiscard]] inline std::uint32_t ComputeChessboardHash(const std::uint8_t* pBoard) noexcept {
    return ComputeChessboardHashScalar(pBoard);
}
#endif

[[nodiscard]] inline std::uint64_t BoardWord(const std::uint8_t* pBoard, int nWord) noexcept {
    std::uint64_t n;
    std::memcpy(&n, pBoard + 8 * nWord, 8);
    return n;
}

// A 7-bit digest of the whole board, independent of the bucket hash (whose low bits every
// board of one bucket shares): each word weighed by its own odd constant, the top bits of the
// sum. Two boards that differ on any square get the same digest about once in 128.
[[nodiscard]] inline std::uint32_t BoardFingerprint(const std::uint8_t* pBoard) noexcept {
    constexpr std::uint64_t aK[8] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                     0xD6E8FEB86659FD93ull, 0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull,
                                     0x94D049BB133111EBull, 0xBF58476D1CE4E5B9ull};
    std::uint64_t n = 0;
    for (int w = 0; w < 8; ++w) n += BoardWord(pBoard, w) * aK[w];
    n ^= n >> 29;
    n *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::uint32_t>(n >> 57);
}

[[nodiscard]] inline bool IsSameBoard(const std::uint8_t* pA, const std::uint8_t* pB) noexcept {
    return std::memcmp(pA, pB, 64) == 0;
}

// The order of sorted buckets and of the database maps: the eight little-endian 64-bit words
// (squares a1-h1 first) compared as signed integers, so a word whose top byte holds a Black
// code (top bit set) sorts before one with a White code.
[[nodiscard]] inline bool IsChessboardLess(const std::uint8_t* pA, const std::uint8_t* pB) noexcept {
    for (int w = 0; w < 8; ++w) {
        const auto a = static_cast<std::int64_t>(BoardWord(pA, w));
        const auto b = static_cast<std::int64_t>(BoardWord(pB, w));
        if (a != b) return a < b;
    }
    return false;
}

// Board validity of stored results: only empty squares and the twelve man codes (the marked
// Black pawn 0xA2 too when bAllowMarkedPawn), exactly one king of each colour, and no pawn on
// the first or the last rank. Results read from outside must pass it before they are stored.
[[nodiscard]] bool IsStorableBoard(const std::uint8_t* pBoard, bool bAllowMarkedPawn) noexcept;

}  // namespace tarnwick
