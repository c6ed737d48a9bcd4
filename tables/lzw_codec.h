#pragma once
// The LZW variant that packs each block of a random-access buffer on its own.
//
// Codes are written least significant bit first, one after the other from bit 0 of the
// block's first byte; the code width is the bit count of the entry count (the least w with
// 2^w above it) and grows by one when an added entry makes the count reach 2^w. Every block
// starts from a fixed initial dictionary, so a block decodes without any other and decoding
// can stop once the wanted value has appeared. Encoder and decoder grow the dictionary by
// one rule, which is why it lives in one place (TLzwDictionary::CanAdd):
//   count below BlockSize / 4, pool units + header + length below the pool capacity
//   (4 x BlockSize), and for byte values a length of at most 255.
// Pool units count each entry's header (3 bytes for byte values, 2 units for 16-bit values)
// as the files were written with it; the strings themselves are kept in a flat array.
//
// String order (the encoder's sorted table and the numbering of the initial dictionaries):
// value by value, the shorter string first when one is a prefix of the other; bytes compare
// as unsigned numbers, 16-bit values by the sign of their difference taken as a signed 16-bit
// number (so 0xFFFF, the unknown value, sorts before 0).
//
// Initial dictionaries: plain (every single value: 0..255, or 0..1023 for 16-bit values) or
// seeded (the single values plus short runs of the unknown value, for old files).

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarnwick::tables {

template <class T, std::uint32_t BlockSize>
    requires(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>)
class TLzwDictionary {
public:
    static constexpr std::uint32_t kMostEntries = BlockSize / 4;
    static constexpr std::uint32_t kPoolCapacity = BlockSize * 4;
    static constexpr std::uint32_t kEntryHeader = sizeof(T) == 1 ? 3 : 2;
    static constexpr T kUnknown = T(~T(0));

    TLzwDictionary();
    // The initial dictionaries; a dictionary built one way is copied into the working ones.
    void InitPlainDictionary();
    void InitSeededDictionary();
    // Resets this working dictionary to a copy of an initial one (no allocation).
    void CopyFrom(const TLzwDictionary& initial) noexcept;

    [[nodiscard]] bool CanAdd(std::uint32_t nLength) const noexcept {
        if (m_nCount >= kMostEntries) return false;
        if (sizeof(T) == 1 && nLength > 255) return false;
        return m_nPoolUnits + nLength < kPoolCapacity - kEntryHeader;
    }
    // Adds the string as code m_nCount when the rule allows; true when added. With
    // nSortedAt given, the encoder's sorted table gets the new code at that position.
    bool Add(const T* pValues, std::uint32_t nLength, std::int64_t nSortedAt = -1) noexcept;
    // The decoder's add: the string of nBaseCode followed by one value, under the same rule.
    bool AddExtension(std::uint32_t nBaseCode, T last) noexcept;

    // Binary search of the sorted table: (found, position of the equal entry or of the
    // place where the string would go).
    [[nodiscard]] std::pair<bool, std::uint32_t> FindDictionaryEntry(const T* pValues,
                                                                     std::uint32_t nLength) const noexcept;

    [[nodiscard]] std::uint32_t Count() const noexcept { return m_nCount; }
    [[nodiscard]] std::uint32_t Width() const noexcept { return m_nWidth; }
    [[nodiscard]] std::uint32_t Threshold() const noexcept { return m_nThreshold; }
    [[nodiscard]] std::uint32_t PoolUnits() const noexcept { return m_nPoolUnits; }
    [[nodiscard]] const T* EntryValues(std::uint32_t nCode) const noexcept { return m_aValues.data() + m_anStart[nCode]; }
    [[nodiscard]] std::uint32_t EntryLength(std::uint32_t nCode) const noexcept { return m_anLength[nCode]; }
    [[nodiscard]] std::uint32_t SortedCode(std::uint32_t nPos) const noexcept { return m_anSorted[nPos]; }

    // -1, 0, 1 in string order.
    static int CompareStrings(const T* a, std::uint32_t na, const T* b, std::uint32_t nb) noexcept;

private:
    void Reset() noexcept;
    void BuildFromStrings(std::vector<std::vector<T>> aStrings);

    std::uint32_t m_nCount = 0;
    std::uint32_t m_nPoolUnits = 0;
    std::uint32_t m_nWidth = 1;
    std::uint32_t m_nThreshold = 2;
    std::uint32_t m_nValuesUsed = 0;
    std::vector<std::uint32_t> m_anStart;    // per code: first value in m_aValues
    std::vector<std::uint32_t> m_anLength;   // per code
    std::vector<std::uint16_t> m_anSorted;   // codes in string order; m_nCount of them
    std::vector<T> m_aValues;                // the strings, back to back
};

// Packs the values into spOut (which must be zero). Returns the packed length in bytes, or
// 0 when the block does not fit. Every value must be a single entry of the initial dictionary.
template <class T, std::uint32_t BlockSize>
std::size_t EncodeBlock(TLzwDictionary<T, BlockSize>& work, const TLzwDictionary<T, BlockSize>& initial,
                        std::span<std::uint8_t> spOut, std::span<const T> spValues) noexcept;

// Decodes from the block's first value until at least nWanted values are out (whole strings,
// never beyond spOut, which holds the block's value count). Returns the number decoded, or 0
// when the block is damaged: a code above the entry count, a code reaching past spPacked, or
// strings running past the block.
template <class T, std::uint32_t BlockSize>
std::size_t DecodeBlock(TLzwDictionary<T, BlockSize>& work, const TLzwDictionary<T, BlockSize>& initial,
                        std::span<const std::uint8_t> spPacked, std::span<T> spOut, std::size_t nWanted) noexcept;

}  // namespace tarnwick::tables
