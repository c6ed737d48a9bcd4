#include "tables/lzw_codec.h"

#include <algorithm>
#include <bit>

namespace tarnwick::tables {

template <class T, std::uint32_t BlockSize>
    requires(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>)
TLzwDictionary<T, BlockSize>::TLzwDictionary()
    : m_anStart(kMostEntries), m_anLength(kMostEntries), m_anSorted(kMostEntries), m_aValues(kPoolCapacity) {}

template <class T, std::uint32_t BlockSize>
    requires(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>)
void TLzwDictionary<T, BlockSize>::Reset() noexcept {
    m_nCount = m_nPoolUnits = m_nValuesUsed = 0;
    m_nWidth = 1;
    m_nThreshold = 2;
}

template <class T, std::uint32_t BlockSize>
    requires(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>)
int TLzwDictionary<T, BlockSize>::CompareStrings(const T* a, std::uint32_t na, const T* b, std::uint32_t nb) noexcept {
    const std::uint32_t n = std::min(na, nb);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        if constexpr (sizeof(T) == 1)
            return a[i] < b[i] ? -1 : 1;
        else
            return std::int16_t(std::uint16_t(a[i] - b[i])) < 0 ? -1 : 1;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

template <class T, std::uint32_t BlockSize>
    requires(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>)
bool TLzwDictionary<T, BlockSize>::Add(const T* pValues, std::uint32_t nLength, std::int64_t nSortedAt) noexcept {
    if (!CanAdd(nLength)) return false;
    const std::uint32_t nCode = m_nCount;
    m_anStart[nCode] = m_nValuesUsed;
    m_anLength[nCode] = nLength;
    std::copy_n(pValues, nLength, m_aValues.data() + m_nValuesUsed);
    m_nValuesUsed += nLength;
    if (nSortedAt >= 0) {
        std::copy_backward(m_anSorted.begin() + nSortedAt, m_anSorted.begin() + nCode, m_anSorted.begin() + nCode + 1);
        m_anSorted[std::size_t(nSortedAt)] = std::uint16_t(nCode);
    }
    m_nPoolUnits += kEntryHeader + nLength;
    ++m_nCount;
    if (m_nCount == m_nThreshold) {
        ++m_nWidth;
        m_nThreshold <<= 1;
    }
    return true;
}

template <class T, std::uint32_t BlockSize>
    requires(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>)
bool TLzwDictionary<T, BlockSize>::AddExtension(std::uint32_t nBaseCode, T last) noexcept {
    const std::uint32_t nLength = m_anLength[nBaseCode] + 1;
    if (!CanAdd(nLength)) return false;
    const std::uint32_t nCode = m_nCount;
    // The base string lies before the pool's end, so the forward copy never overlaps itself.
    std::copy_n(m_aValues.data() + m_anStart[nBaseCode], nLength - 1, m_aValues.data() + m_nValuesUsed);
    m_aValues[m_nValuesUsed + nLength - 1] = last;
    m_anStart[nCode] = m_nValuesUsed;
    m_anLength[nCode] = nLength;
    m_nValuesUsed += nLength;
    m_nPoolUnits += kEntryHeader + nLength;
    ++m_nCount;
    if (m_nCount == m_nThreshold) {
        ++m_nWidth;
        m_nThreshold <<= 1;
    }
    return true;
}

template <class T, std::uint32_t BlockSize>
    requires(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>)
std::pair<bool, std::uint32_t> TLzwDictionary<T, BlockSize>::FindDictionaryEntry(const T* pValues,
                                                                                   std::uint32_t nLength) const noexcept {
    std::uint32_t lo = 0, hi = m_nCount;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const std::uint32_t nCode = m_anSorted[mid];
        const int c = CompareStrings(EntryValues(nCode), m_anLength[nCode], pValues, nLength);
        if (c == 0) return {true, mid};
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return {false, lo};
}

template <class T, std::uint32_t BlockSize>
    requires(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>)
void TLzwDictionary<T, BlockSize>::BuildFromStrings(std::vector<std::vector<T>> aStrings) {
    std::stable_sort(aStrings.begin(), aStrings.end(), [](const std::vector<T>& a, const std::vector<T>& b) {
        return CompareStrings(a.data(), std::uint32_t(a.size()), b.data(), std::uint32_t(b.size())) < 0;
    });
    Reset();
    // Codes are positions in string order, so the sorted table is the identity.
    for (const auto& s : aStrings) Add(s.data(), std::uint32_t(s.size()), m_nCount);
}

template <class T, std::uint32_t BlockSize>
    requires(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>)
void TLzwDictionary<T, BlockSize>::InitPlainDictionary() {
    std::vector<std::vector<T>> a;
    const std::uint32_t nSingles = sizeof(T) == 1 ? 256 : 1024;
    for (std::uint32_t v = 0; v < nSingles; ++v) a.push_back({T(v)});
    BuildFromStrings(std::move(a));
}

template <class T, std::uint32_t BlockSize>
    requires(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>)
void TLzwDictionary<T, BlockSize>::InitSeededDictionary() {
    std::vector<std::vector<T>> a;
    const std::uint32_t nSingles = sizeof(T) == 1 ? 255 : 1024;  // the byte 255 is a run of one
    for (std::uint32_t v = 0; v < nSingles; ++v) a.push_back({T(v)});
    for (std::uint32_t v = 1; v <= 20; ++v) a.push_back({T(v), kUnknown});
    for (std::uint32_t n = 1; n <= 128; ++n) a.push_back(std::vector<T>(n, kUnknown));
    BuildFromStrings(std::move(a));
}

template <class T, std::uint32_t BlockSize>
    requires(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>)
void TLzwDictionary<T, BlockSize>::CopyFrom(const TLzwDictionary& initial) noexcept {
    m_nCount = initial.m_nCount;
    m_nPoolUnits = initial.m_nPoolUnits;
    m_nWidth = initial.m_nWidth;
    m_nThreshold = initial.m_nThreshold;
    m_nValuesUsed = initial.m_nValuesUsed;
    std::copy_n(initial.m_anStart.begin(), m_nCount, m_anStart.begin());
    std::copy_n(initial.m_anLength.begin(), m_nCount, m_anLength.begin());
    std::copy_n(initial.m_anSorted.begin(), m_nCount, m_anSorted.begin());
    std::copy_n(initial.m_aValues.begin(), m_nValuesUsed, m_aValues.begin());
}

namespace {

// ORs the code into the zeroed output at bit position nBit.
void PutCode(std::uint8_t* pOut, std::uint64_t nBit, std::uint32_t nCode) noexcept {
    std::uint64_t nBits = std::uint64_t(nCode) << (nBit % 8);
    for (std::uint8_t* p = pOut + nBit / 8; nBits != 0; nBits >>= 8) *p++ |= std::uint8_t(nBits);
}

// The code at bit position nBit; false when its bits reach past the packed block.
bool GetCode(std::span<const std::uint8_t> sp, std::uint64_t nBit, std::uint32_t nWidth, std::uint32_t& nCode) noexcept {
    const std::uint64_t nLastByte = (nBit + nWidth - 1) / 8;
    if (nLastByte >= sp.size()) return false;
    std::uint64_t nBits = 0;
    for (std::uint64_t i = nBit / 8, s = 0; i <= nLastByte; ++i, s += 8) nBits |= std::uint64_t(sp[i]) << s;
    nCode = std::uint32_t(nBits >> (nBit % 8)) & ((1u << nWidth) - 1);
    return true;
}

}  // namespace

template <class T, std::uint32_t BlockSize>
std::size_t EncodeBlock(TLzwDictionary<T, BlockSize>& work, const TLzwDictionary<T, BlockSize>& initial,
                        std::span<std::uint8_t> spOut, std::span<const T> spValues) noexcept {
    work.CopyFrom(initial);
    const std::uint64_t nRoomBits = std::uint64_t(spOut.size()) * 8;
    const std::size_t n = spValues.size();
    const T* x = spValues.data();
    std::uint64_t nBit = 0;
    std::size_t s = 0, nLen = 1;
    std::uint32_t nMatch = 0;
    bool bMatch = false;
    while (s + nLen <= n) {
        const auto [bFound, nPos] = work.FindDictionaryEntry(x + s, std::uint32_t(nLen));
        if (bFound) {
            nMatch = work.SortedCode(nPos);
            bMatch = true;
            ++nLen;
            continue;
        }
        if (!bMatch) return 0;  // a value outside the initial dictionary
        if (nBit + work.Width() > nRoomBits) return 0;
        PutCode(spOut.data(), nBit, nMatch);
        nBit += work.Width();
        work.Add(x + s, std::uint32_t(nLen), nPos);
        s += nLen - 1;
        nLen = 1;
        bMatch = false;
    }
    if (s < n) {
        if (!bMatch || nBit + work.Width() > nRoomBits) return 0;
        PutCode(spOut.data(), nBit, nMatch);
        nBit += work.Width();
    }
    return std::size_t((nBit + 7) / 8);
}

template <class T, std::uint32_t BlockSize>
std::size_t DecodeBlock(TLzwDictionary<T, BlockSize>& work, const TLzwDictionary<T, BlockSize>& initial,
                        std::span<const std::uint8_t> spPacked, std::span<T> spOut, std::size_t nWanted) noexcept {
    work.CopyFrom(initial);
    nWanted = std::min(nWanted, spOut.size());
    std::uint64_t nBit = 0;
    std::size_t d = 0;
    bool bPrev = false;
    std::uint32_t nPrev = 0;
    while (d < nWanted) {
        std::uint32_t nWidth = work.Width();
        // The encoder is one entry ahead: it added (previous + one value) right after writing
        // the previous code, and that entry may have widened the code we read now.
        if (bPrev && work.Count() + 1 == work.Threshold() && work.CanAdd(work.EntryLength(nPrev) + 1)) ++nWidth;
        std::uint32_t nCode = 0;
        if (!GetCode(spPacked, nBit, nWidth, nCode)) return 0;
        nBit += nWidth;
        if (nCode > work.Count() || (nCode == work.Count() && !bPrev)) return 0;
        if (bPrev) {
            const T first = nCode < work.Count() ? work.EntryValues(nCode)[0] : work.EntryValues(nPrev)[0];
            const std::uint32_t nBefore = work.Count();
            work.AddExtension(nPrev, first);
            if (nCode == nBefore && work.Count() == nBefore) return 0;  // refers to an entry never made
        }
        const std::uint32_t nLen = work.EntryLength(nCode);
        if (nLen > spOut.size() - d) return 0;
        std::copy_n(work.EntryValues(nCode), nLen, spOut.data() + d);
        d += nLen;
        nPrev = nCode;
        bPrev = true;
    }
    return d;
}

template class TLzwDictionary<std::uint8_t, 8192>;
template class TLzwDictionary<std::uint8_t, 16384>;
template class TLzwDictionary<std::uint16_t, 8192>;
template class TLzwDictionary<std::uint16_t, 16384>;

#define TARNWICK_LZW_INSTANCE(T, B)                                                                               \
    template std::size_t EncodeBlock<T, B>(TLzwDictionary<T, B>&, const TLzwDictionary<T, B>&,                    \
                                           std::span<std::uint8_t>, std::span<const T>) noexcept;                \
    template std::size_t DecodeBlock<T, B>(TLzwDictionary<T, B>&, const TLzwDictionary<T, B>&,                    \
                                           std::span<const std::uint8_t>, std::span<T>, std::size_t) noexcept;
TARNWICK_LZW_INSTANCE(std::uint8_t, 8192)
TARNWICK_LZW_INSTANCE(std::uint8_t, 16384)
TARNWICK_LZW_INSTANCE(std::uint16_t, 8192)
TARNWICK_LZW_INSTANCE(std::uint16_t, 16384)
#undef TARNWICK_LZW_INSTANCE

}  // namespace tarnwick::tables
