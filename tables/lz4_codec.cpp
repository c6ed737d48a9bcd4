/*
 * Packs bytes into LZ4-style containers, and unpacks such containers or compares them with
 * expected bytes. Packing runs through Compress, a greedy search over hash buckets of earlier
 * positions that passes literals and matches to WriteSequence. For whole containers UnpackInto
 * checks the header, prepares the output and lets DecodeStream decode one stream, or one per chunk
 * into consecutive parts of the output. Writer and decoder share rules that must change together:
 * matches and offsets of at least 4, no match longer than an offset below 16, and the order of
 * length and offset bytes in both flavours.
 */
#include "tables/lz4_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <type_traits>

#include "tables/byte_order.h"

namespace tarnwick::tables {
namespace {

// The header stores sizes in 32 bits; Compress holds both its input and its finished output to
// this limit.
constexpr std::uint64_t kMaxInput = 0xFFFFFFFFull;

struct TFlavourConstants {
    std::uint64_t m_nWindow;       // largest offset + 1, and the purge interval
    std::size_t m_nTrimAt;         // a bucket holding this many entries is cut down ...
    std::size_t m_nTrimKeep;       // ... to its newest this many
    bool m_bFarMatches;            // offsets of 65,536 or more (only for matches of 19 bytes or more)
    char m_chTag;                  // fourth byte of the tag
};

// The windows follow from the offset fields: 65,535 is the largest offset in two bytes, 16,777,215
// the largest in three. Trimming removes 16 or 32 entries at a time, so that a full bucket does
// not shift its whole content for each new position. Losing old candidates can cost packing ratio
// but not correctness.
constexpr TFlavourConstants kStandard{65536, 2048, 2032, false, ' '};
constexpr TFlavourConstants kExtended{16777216, 4096, 4064, true, 'e'};

// A byte below 255 ends the length, so an exact multiple needs a closing 0: 255 is written as 255,
// 0 and 300 as 255, 45. The decoder reads on after a 255 and would otherwise take the next field
// for length.
void AppendLength255(TByteBuffer& aOut, std::size_t nExtra) {
    while (nExtra >= 255) {
        aOut.push_back(255);
        nExtra -= 255;
    }
    aOut.push_back(std::uint8_t(nExtra));
}

// Returns the number of bytes appended. nMatch is 0 for the closing sequence, which has literals
// alone, and otherwise at least 4, since nMatch - 4 is unsigned. The offset must fit its field:
// below 65,536 in the standard flavour and for extended matches under 19 bytes, below 2^24 for
// longer extended ones.
std::size_t WriteSequence(TByteBuffer& aOut, std::span<const std::uint8_t> spLiterals, std::size_t nMatch,
                          std::uint32_t nOffset, bool bExtended) {
    const std::size_t nStart = aOut.size();
    const std::size_t nLit = spLiterals.size();
    const std::size_t nM0 = nMatch == 0 ? 0 : nMatch - 4;
    // High half: literal count, low half: match length less 4. The value 15 in either half says
    // that more length bytes follow, so 15 literals already need one extra byte, a 0.
    aOut.push_back(std::uint8_t((std::min<std::size_t>(nLit, 15) << 4) | std::min<std::size_t>(nM0, 15)));
    if (nLit >= 15) AppendLength255(aOut, nLit - 15);
    aOut.insert(aOut.end(), spLiterals.begin(), spLiterals.end());
    if (nMatch == 0) return aOut.size() - nStart;
    if (!bExtended) {
        AppendLE<std::uint16_t>(aOut, std::uint16_t(nOffset));
        if (nM0 >= 15) AppendLength255(aOut, nM0 - 15);
    } else if (nM0 < 15) {
        // A short extended match has no byte that could flag a third offset byte, so it looks just
        // like a standard one.
        AppendLE<std::uint16_t>(aOut, std::uint16_t(nOffset));
    } else {
        const std::size_t nExtra = nM0 - 15;
        const bool bFar = nOffset >= 65536;
        // Here the length comes before the offset, unlike in the standard flavour, because its
        // first byte carries the flag for a third offset byte. A match of 150 at offset 70,000 has
        // nM0 = 146 and nExtra = 131: the bytes are 0xFF (flag and 127), 4, then 0x70, 0x11, 0x01
        // for 0x11170.
        aOut.push_back(std::uint8_t((bFar ? 0x80 : 0) | std::min<std::size_t>(nExtra, 127)));
        if (nExtra >= 127) AppendLength255(aOut, nExtra - 127);
        AppendLE<std::uint16_t>(aOut, std::uint16_t(nOffset));
        if (bFar) aOut.push_back(std::uint8_t(nOffset >> 16));
    }
    return aOut.size() - nStart;
}

// Equal groups of four bytes share a bucket, but so can different ones: the values 2 and 0x10000
// both hash to 2. A candidate therefore still needs its bytes compared. The 16-bit result matches
// the 65,536 buckets in Compress.
[[nodiscard]] std::uint32_t Hash4(const std::uint8_t* p) noexcept {
    const std::uint32_t v = LoadLE<std::uint32_t>(p);
    return (v ^ (v >> 15)) & 0xFFFF;
}

// Equal bytes from a and b, up to nLimit; eight at a time while eight more fit.
[[nodiscard]] std::uint64_t MatchLength(const std::uint8_t* a, const std::uint8_t* b, std::uint64_t nLimit) noexcept {
    std::uint64_t n = 0;
    while (n + 8 <= nLimit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        // On a little-endian machine the lowest differing bit lies in the first differing byte: a
        // difference in byte 3 sets its lowest bit somewhere in 24 to 31, and division by 8 gives
        // 3.
        if (x != y) return n + std::uint64_t(std::countr_zero(x ^ y) / 8);
        n += 8;
    }
    while (n < nLimit && a[n] == b[n]) ++n;
    return n;
}

// Input bytes between two looks at a watched packing's stop: a few milliseconds of work.
constexpr std::uint64_t kWatchEvery = std::uint64_t{64} << 10;

// Greedy: at each position the longest match found is taken at once, without trying whether the
// next position offers a better one. Returns false with an empty aOut when the input or output
// exceeds 32 bits or the watch asks to stop.
bool Compress(std::span<const std::uint8_t> spIn, TByteBuffer& aOut, const TFlavourConstants& k, bool bShrink,
              const TPackWatch& watch = {}) {
    aOut.clear();
    const std::uint64_t n = spIn.size();
    if (n > kMaxInput) return false;
    const bool bWatched = watch.m_pbStop != nullptr || watch.m_pnPacked != nullptr;
    // Unwatched, the next look lies beyond any input length, which leaves one failing comparison
    // per step. nTold is the position up to which progress was reported; adding differences lets
    // several packings share one counter.
    std::uint64_t nNextLook = bWatched ? kWatchEvery : ~std::uint64_t{0}, nTold = 0;
    // Worst case: all literals, one length byte per 255 literals from 15 on.
    aOut.reserve(std::max<std::size_t>(n * 105 / 100 + 16, 16 + 1 + n + n / 255 + 2));
    aOut.insert(aOut.end(), {'L', 'Z', '4', std::uint8_t(k.m_chTag)});
    // The unpacked size goes to offset 4. The two zero words take the header to 16 bytes: the one
    // at offset 8 receives the packed size at the end, the one at 12 stays 0.
    AppendLE<std::uint32_t>(aOut, std::uint32_t(n));
    AppendLE<std::uint32_t>(aOut, 0);
    AppendLE<std::uint32_t>(aOut, 0);

    // Each bucket holds input positions in ascending order, as they are added in input order and
    // removed without reordering. The search from the back relies on this.
    std::vector<std::vector<std::uint64_t>> aBuckets(65536);
    const std::uint8_t* p = spIn.data();
    // Bytes from nAnchor to nPos are literals not yet written. Positions below nHashed have been
    // entered in the buckets.
    std::uint64_t nPos = 0, nAnchor = 0, nHashed = 0, nPurged = 0;
    while (nPos < n) {
        if (nPos >= nNextLook) {
            nNextLook = nPos + kWatchEvery;
            if (watch.m_pnPacked) watch.m_pnPacked->fetch_add(nPos - nTold, std::memory_order_relaxed);
            nTold = nPos;
            if (watch.m_pbStop && watch.m_pbStop->load(std::memory_order_relaxed)) {
                aOut = {};
                return false;
            }
        }
        if (nPos > 0) {
            // Positions inside the match just taken are entered too, so later matches can start
            // there. The current position is left out until nPos has moved on, so it cannot be its
            // own candidate. The last three positions have no four bytes to hash.
            for (; nHashed < nPos; ++nHashed) {
                if (nHashed + 4 > n) continue;
                auto& aBucket = aBuckets[Hash4(p + nHashed)];
                if (aBucket.size() >= k.m_nTrimAt)
                    aBucket.erase(aBucket.begin(), aBucket.end() - std::ptrdiff_t(k.m_nTrimKeep));
                aBucket.push_back(nHashed);
            }
            // Purging once per window bounds the memory without touching 65,536 buckets at each
            // step. Between purges a bucket may hold positions that are too old, which the
            // distance test in the search catches.
            if (nPos - nPurged >= k.m_nWindow) {
                for (auto& aBucket : aBuckets)
                    std::erase_if(aBucket, [&](std::uint64_t nCand) { return nPos - nCand >= k.m_nWindow; });
                nPurged = nPos;
            }
        }
        // Too few bytes remain for the shortest match; they end up in the closing literals.
        if (n - nPos < 4) {
            ++nPos;
            continue;
        }
        const auto& aBucket = aBuckets[Hash4(p + nPos)];
        std::uint64_t nBestLen = 0, nBestPos = 0;
        // Newest first: together with the strict comparison of lengths below, this keeps the
        // smallest offset among equally long matches.
        for (auto it = aBucket.rbegin(); it != aBucket.rend(); ++it) {
            const std::uint64_t nCand = *it;
            if (std::memcmp(p + nCand, p + nPos, 4) != 0) continue;
            const std::uint64_t nDist = nPos - nCand;
            // Older entries are farther still, so the search can end here, while a mere hash
            // collision above just moves on to the next one.
            if (nDist >= k.m_nWindow) break;
            if (nDist < 4) continue;
            std::uint64_t nLimit = n - nPos;
            // The decoder refuses a match longer than an offset below 16, so near candidates may
            // not overlap their own copy. From 16 on they may: 100 equal bytes become 4 literals
            // and matches of 4, 8 and 84, the last at offset 16.
            if (nDist < 16) nLimit = std::min(nLimit, nDist);
            const std::uint64_t nLen = MatchLength(p + nCand, p + nPos, nLimit);
            // A far match needs 19 bytes because the flag for the third offset byte exists only
            // when the length less 4 reaches 15.
            if (nLen > nBestLen && (nDist <= 65535 || (k.m_bFarMatches && nLen >= 19))) {
                nBestLen = nLen;
                nBestPos = nCand;
                if (nBestLen == n - nPos) break;  // nothing older can be strictly longer
            }
        }
        // An accepted candidate has four equal bytes, a distance of at least 4 and four bytes
        // left, so its length is at least 4; the other branch means that none was found.
        if (nBestLen >= 4) {
            WriteSequence(aOut, spIn.subspan(nAnchor, nPos - nAnchor), nBestLen, std::uint32_t(nPos - nBestPos),
                          k.m_bFarMatches);
            nPos += nBestLen;
            nAnchor = nPos;
        } else {
            ++nPos;
        }
    }
    // Written even without literals left, as a single token 0. An empty input thus packs to the 16
    // header bytes and that token.
    WriteSequence(aOut, spIn.subspan(nAnchor), 0, 0, k.m_bFarMatches);
    if (watch.m_pnPacked) watch.m_pnPacked->fetch_add(n - nTold, std::memory_order_relaxed);
    // The packed size must fit its 32-bit field. Assigning an empty buffer also gives up the
    // storage, which clear() would keep.
    if (aOut.size() > kMaxInput) {
        aOut = {};
        return false;
    }
    StoreLE<std::uint32_t>(aOut.data() + 8, std::uint32_t(aOut.size()));
    // The reservation was for the worst case, so the unused part is returned. PackLZ4eBucket skips
    // this, and a buffer passed in again keeps its capacity.
    if (bShrink) aOut.shrink_to_fit();
    return true;
}

// A bounds-checked cursor over the packed input.
struct TReader {
    std::span<const std::uint8_t> m_sp;
    std::size_t m_nPos = 0;
    // m_nPos stays at or below the size, so the difference does not wrap; comparing it with n also
    // avoids an overflow of m_nPos + n for a huge length.
    [[nodiscard]] bool Left(std::size_t n) const noexcept { return m_sp.size() - m_nPos >= n; }
    // Adds to the length the caller already has, 15 from a token or 142 after an extended length
    // byte, and stops after the first byte below 255. False means the input ended first.
    [[nodiscard]] bool Length255(std::size_t& nLen) noexcept {
        for (;;) {
            if (!Left(1)) return false;
            const std::uint8_t b = m_sp[m_nPos++];
            nLen += b;
            if (b != 255) return true;
        }
    }
};

// Each packed byte yields at most 255 more output bytes (one length byte); a header claiming
// more than that is damaged, and is refused before its output is allocated.
[[nodiscard]] bool PlausibleUnpackedSize(std::uint64_t nUnpacked, std::uint64_t nPacked) noexcept {
    // The product is formed in 64 bits, so a large packed size does not wrap. A container of 20
    // bytes may claim up to 5,120 bytes.
    return nUnpacked <= nPacked * 256;
}

bool Fail(std::string& sError, const char* pText) {
    sError = pText;
    return false;
}

}  // namespace

std::size_t WriteLZ4Sequence(TByteBuffer& aOut, std::span<const std::uint8_t> spLiterals, std::size_t nMatch,
                             std::uint32_t nOffset) {
    return WriteSequence(aOut, spLiterals, nMatch, nOffset, false);
}

std::size_t WriteLZ4eSequence(TByteBuffer& aOut, std::span<const std::uint8_t> spLiterals, std::size_t nMatch,
                              std::uint32_t nOffset) {
    return WriteSequence(aOut, spLiterals, nMatch, nOffset, true);
}

bool PackLZ4(std::span<const std::uint8_t> spInput, TByteBuffer& aOut) {
    return Compress(spInput, aOut, kStandard, true);
}
bool PackLZ4e(std::span<const std::uint8_t> spInput, TByteBuffer& aOut) {
    return Compress(spInput, aOut, kExtended, true);
}
bool PackLZ4eBucket(std::span<const std::uint8_t> spInput, TByteBuffer& aOut) {
    return Compress(spInput, aOut, kExtended, false);
}
bool PackLZ4Watched(std::span<const std::uint8_t> spInput, TByteBuffer& aOut, const TPackWatch& watch) {
    return Compress(spInput, aOut, kStandard, true, watch);
}
bool PackLZ4eWatched(std::span<const std::uint8_t> spInput, TByteBuffer& aOut, const TPackWatch& watch) {
    return Compress(spInput, aOut, kExtended, true, watch);
}

// Looks at the tag alone, not at sizes or content. After "LZ4" the fourth byte is free, while the
// chunked tags must match in full.
bool IsLZ4ContainerTag(std::span<const std::uint8_t> spBytes) noexcept {
    if (spBytes.size() < 4) return false;
    if (std::memcmp(spBytes.data(), "LZ4", 3) == 0) return true;
    return std::memcmp(spBytes.data(), "lz4 ", 4) == 0 || std::memcmp(spBytes.data(), "lz4e", 4) == 0;
}

namespace {

// The output of a decoding: written (TByteBuffer, spans of bytes), or only compared with the
// bytes expected there (spans of const bytes), which then also serve as the history the
// matches copy from: every byte before the match was found equal already.
template <class TOut>
constexpr bool kComparing = std::is_const_v<typename TOut::element_type>;

// What the caller allows an unpacking: its largest output and a stop it asks between MiBs.
struct TUnpackControl {
    std::uint64_t m_nMaxUnpacked = ~std::uint64_t{0};
    // Null means that there is no one to ask. The function is not copied, so it must outlive the
    // decoding.
    const std::function<bool()>* m_pfnStop = nullptr;
    // Set: only the start of the output is wanted (DecodeLZ4StreamStart); the decoding ends
    // without a fault where the output is full or the stream's bytes end, and the bytes written
    // go here.
    std::size_t* m_pnStartOut = nullptr;
};
constexpr std::size_t kStopPollBytes = std::size_t(1) << 20;

// An empty output (a container of 0 bytes) has no buffer: memcpy and memcmp must not see its null
// pointer even for a length of 0.
inline void CopyBytes(std::uint8_t* pTo, const std::uint8_t* pFrom, std::size_t n) noexcept {
    if (n != 0) std::memcpy(pTo, pFrom, n);
}
inline bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) noexcept {
    return n == 0 || std::memcmp(a, b, n) == 0;
}

// Works through sequences of token, literals and match, keeping nOut at or below the output's size
// so that the subtractions below cannot wrap. A stream may end after its literals or after a
// match, and must then have filled the output exactly, unless just the start was asked for.
template <class TOut>
bool DecodeStream(std::span<const std::uint8_t> spStream, TLz4Flavour eFlavour, TOut spOut, std::string& sError,
                  const TUnpackControl& control = {}) {
    TReader in{spStream};
    std::size_t nOut = 0;
    // The first question comes after 1 MiB of output, so a shorter stream is decoded without
    // asking.
    std::size_t nNextPoll = kStopPollBytes;
    const bool bStartOnly = control.m_pnStartOut != nullptr;
    const auto StartDone = [&] {
        *control.m_pnStartOut = nOut;
        return true;
    };
    while (in.m_nPos < spStream.size()) {
        if (control.m_pfnStop != nullptr && nOut >= nNextPoll) {
            if ((*control.m_pfnStop)()) return Fail(sError, "unpacking was stopped");
            nNextPoll = nOut + kStopPollBytes;
        }
        const std::uint8_t nToken = spStream[in.m_nPos++];
        std::size_t nLit = nToken >> 4;
        if (nLit == 15 && !in.Length255(nLit))
            return bStartOnly ? StartDone() : Fail(sError, "literal length runs past the stream");
        // In start mode too many literals are no fault: as many as both the stream holds and the
        // output has room for are taken, and the decoding ends there.
        if (bStartOnly && (!in.Left(nLit) || spOut.size() - nOut < nLit)) {
            const std::size_t n = std::min({nLit, spStream.size() - in.m_nPos, spOut.size() - nOut});
            if constexpr (!kComparing<TOut>) CopyBytes(spOut.data() + nOut, spStream.data() + in.m_nPos, n);
            nOut += n;
            return StartDone();
        }
        if (!in.Left(nLit)) return Fail(sError, "literals run past the stream");
        if (spOut.size() - nOut < nLit) return Fail(sError, "output longer than the unpacked size");
        if constexpr (kComparing<TOut>) {
            if (!SameBytes(spOut.data() + nOut, spStream.data() + in.m_nPos, nLit))
                return Fail(sError, "literals differ from the values expected");
        } else {
            CopyBytes(spOut.data() + nOut, spStream.data() + in.m_nPos, nLit);
        }
        in.m_nPos += nLit;
        nOut += nLit;
        // The closing sequence has no match, so its token's low half is not looked at.
        if (in.m_nPos == spStream.size()) break;

        std::size_t nMatch = nToken & 15;
        std::uint32_t nOffset = 0;
        if (eFlavour == TLz4Flavour::Standard || nMatch < 15) {
            if (!in.Left(2)) return bStartOnly ? StartDone() : Fail(sError, "match offset runs past the stream");
            nOffset = LoadLE<std::uint16_t>(spStream.data() + in.m_nPos);
            in.m_nPos += 2;
            if (nMatch == 15 && !in.Length255(nMatch))
                return bStartOnly ? StartDone() : Fail(sError, "match length runs past the stream");
        } else {
            if (!in.Left(1)) return bStartOnly ? StartDone() : Fail(sError, "match length runs past the stream");
            // The low seven bits extend the length, the top bit announces a third offset byte. For
            // the bytes 0xFF, 4 the length is 15 + 127 + 4 = 146, and 150 with the 4 added below.
            const std::uint8_t x = spStream[in.m_nPos++];
            nMatch += x & 0x7F;
            if ((x & 0x7F) == 127 && !in.Length255(nMatch))
                return bStartOnly ? StartDone() : Fail(sError, "match length runs past the stream");
            const std::size_t nOffsetBytes = (x & 0x80) ? 3 : 2;
            if (!in.Left(nOffsetBytes))
                return bStartOnly ? StartDone() : Fail(sError, "match offset runs past the stream");
            nOffset = LoadLE<std::uint16_t>(spStream.data() + in.m_nPos);
            if (nOffsetBytes == 3) nOffset |= std::uint32_t(spStream[in.m_nPos + 2]) << 16;
            in.m_nPos += nOffsetBytes;
        }
        nMatch += 4;
        if (nOffset < 4) return Fail(sError, "match offset below 4");
        // Keeps the copy's source inside this output. For chunks the output is the chunk's own
        // part, so a match cannot reach into the chunk before.
        if (nOffset > nOut) return Fail(sError, "match reaches before the start of the output");
        if (nOffset < 16 && nMatch > nOffset) return Fail(sError, "match longer than its short offset");
        // Shortened after the checks above, so a match that breaks the offset rules still fails
        // when only the start is wanted.
        if (bStartOnly) nMatch = std::min(nMatch, spOut.size() - nOut);
        if (spOut.size() - nOut < nMatch) return Fail(sError, "output longer than the unpacked size");
        // Overlapping copies (offset below the length) repeat the pattern, byte by byte.
        if constexpr (kComparing<TOut>) {
            // The source bytes come from the expected data itself. They equal what a decoding
            // would have written, since the loop has already compared everything before nOut + i.
            for (std::size_t i = 0; i < nMatch; ++i)
                if (spOut[nOut + i] != spOut[nOut - nOffset + i]) return Fail(sError, "a match differs from the values expected");
        } else {
            for (std::size_t i = 0; i < nMatch; ++i) spOut[nOut + i] = spOut[nOut - nOffset + i];
        }
        nOut += nMatch;
        if (bStartOnly && nOut == spOut.size()) break;
    }
    if (bStartOnly) return StartDone();
    if (nOut != spOut.size()) return Fail(sError, "output shorter than the unpacked size");
    return true;
}

// Output of the whole container: the buffer sized to the header's unpacked size, or the span
// expected, which must have that size.
bool PrepareOutput(TByteBuffer& aOut, std::uint32_t nUnpacked, std::string&) {
    aOut.assign(nUnpacked, 0);
    return true;
}
// In comparison nothing is allocated; a difference in size is reported before a stream is decoded.
bool PrepareOutput(std::span<const std::uint8_t> spExpected, std::uint32_t nUnpacked, std::string& sError) {
    return spExpected.size() == nUnpacked || Fail(sError, "unpacked size differs from the values expected");
}
// The two overloads choose the mode: a buffer gives a span of writable bytes, the expected data a
// span of const bytes, and DecodeStream compares when the element type is const.
std::span<std::uint8_t> OutputSpan(TByteBuffer& aOut) { return aOut; }
std::span<const std::uint8_t> OutputSpan(std::span<const std::uint8_t> sp) { return sp; }

bool FailBeyondLimit(std::string& sError, std::uint64_t nUnpacked, const TUnpackControl& control) {
    sError = "it unpacks to " + std::to_string(nUnpacked) + " bytes, more than the " +
             std::to_string(control.m_nMaxUnpacked) + " bytes allowed";
    return false;
}

// Reads two layouts. A lower-case tag starts a chunked container, whose header gives the total of
// the chunk bytes and their number; an upper-case one is a single block. Sizes are checked before
// PrepareOutput, so a refused header costs no allocation.
template <class TOutput>
bool UnpackInto(std::span<const std::uint8_t> spContainer, TOutput& out, std::string& sError,
                const TUnpackControl& control = {}) {
    if (spContainer.size() < kContainerHeaderBytes) return Fail(sError, "container shorter than its header");
    const std::uint8_t* p = spContainer.data();
    if (std::memcmp(p, "lz4 ", 4) == 0 || std::memcmp(p, "lz4e", 4) == 0) {
        if (spContainer.size() < kChunkedHeaderBytes) return Fail(sError, "container shorter than its header");
        const std::uint32_t nUnpacked = LoadLE<std::uint32_t>(p + 4);
        const std::uint32_t nTotal = LoadLE<std::uint32_t>(p + 8);
        const std::uint32_t nChunks = LoadLE<std::uint32_t>(p + 12);
        if (nChunks == 0) return Fail(sError, "multi-chunk container without chunks");
        // This total leaves out the chunked header, whereas the size field of a single block
        // counts its own header too. The sum is formed in 64 bits so that a total near 2^32 does
        // not wrap.
        if (std::uint64_t(nTotal) + kChunkedHeaderBytes != spContainer.size())
            return Fail(sError, "chunk sizes do not add up to the container");
        if (!PlausibleUnpackedSize(nUnpacked, spContainer.size()))
            return Fail(sError, "unpacked size impossible for the container's length");
        if (nUnpacked > control.m_nMaxUnpacked) return FailBeyondLimit(sError, nUnpacked, control);
        if (!PrepareOutput(out, nUnpacked, sError)) return false;
        const auto spOut = OutputSpan(out);
        std::size_t nIn = kChunkedHeaderBytes, nOut = 0;
        for (std::uint32_t c = 0; c < nChunks; ++c) {
            if (spContainer.size() - nIn < kContainerHeaderBytes) return Fail(sError, "chunk runs past the container");
            const std::uint8_t* q = p + nIn;
            if (std::memcmp(q, "LZ4", 3) != 0) return Fail(sError, "chunk is not a single-block container");
            const std::uint32_t nLen = LoadLE<std::uint32_t>(q + 8);
            // With '2' as fourth byte the unpacked size stands at offset 12, otherwise at 4. The
            // packed size is at 8 in both cases.
            const std::uint32_t nChunkOut = LoadLE<std::uint32_t>(q + (q[3] == '2' ? 12 : 4));
            // The lower bound keeps the subtraction of the header below from wrapping, and makes
            // nIn advance with each chunk.
            if (nLen < kContainerHeaderBytes || nLen > spContainer.size() - nIn)
                return Fail(sError, "chunk runs past the container");
            if (nChunkOut > spOut.size() - nOut) return Fail(sError, "chunks unpack to more than the container");
            // The flavour comes from the chunk's own tag, not from the container's, so chunks of
            // both flavours can stand side by side.
            const TLz4Flavour eFlavour = q[3] == 'e' ? TLz4Flavour::Extended : TLz4Flavour::Standard;
            if (!DecodeStream(spContainer.subspan(nIn + kContainerHeaderBytes, nLen - kContainerHeaderBytes), eFlavour,
                              spOut.subspan(nOut, nChunkOut), sError, control))
                return false;
            nIn += nLen;
            nOut += nChunkOut;
        }
        if (nOut != spOut.size()) return Fail(sError, "chunks unpack to less than the container");
        return true;
    }
    if (std::memcmp(p, "LZ4", 3) != 0) return Fail(sError, "unknown container tag");
    const std::uint32_t nUnpacked = LoadLE<std::uint32_t>(p + (p[3] == '2' ? 12 : 4));
    if (LoadLE<std::uint32_t>(p + 8) != spContainer.size())
        return Fail(sError, "packed size field differs from the container's length");
    if (!PlausibleUnpackedSize(nUnpacked, spContainer.size()))
        return Fail(sError, "unpacked size impossible for the container's length");
    if (nUnpacked > control.m_nMaxUnpacked) return FailBeyondLimit(sError, nUnpacked, control);
    if (!PrepareOutput(out, nUnpacked, sError)) return false;
    return DecodeStream(spContainer.subspan(kContainerHeaderBytes),
                        p[3] == 'e' ? TLz4Flavour::Extended : TLz4Flavour::Standard, OutputSpan(out), sError, control);
}

}  // namespace

bool DecodeLZ4Stream(std::span<const std::uint8_t> spStream, TLz4Flavour eFlavour, std::span<std::uint8_t> spOut,
                     std::string& sError) {
    return DecodeStream(spStream, eFlavour, spOut, sError);
}

// nOut tells how many bytes of spOut were filled, which may be fewer than its size when the stream
// ends early. It is set on success alone and stays 0 after a failure.
bool DecodeLZ4StreamStart(std::span<const std::uint8_t> spStream, TLz4Flavour eFlavour, std::span<std::uint8_t> spOut,
                          std::size_t& nOut, std::string& sError) {
    nOut = 0;
    TUnpackControl control;
    control.m_pnStartOut = &nOut;
    return DecodeStream(spStream, eFlavour, spOut, sError, control);
}

// spExpected takes the place of the output and is read, not written, so the check needs no second
// buffer of the unpacked size.
bool CompareLZ4Container(std::span<const std::uint8_t> spContainer, std::span<const std::uint8_t> spExpected,
                         std::string& sError) {
    sError.clear();
    return UnpackInto(spContainer, spExpected, sError);
}

bool UnpackLZ4Container(std::span<const std::uint8_t> spContainer, TByteBuffer& aOut, std::string* psError) {
    return UnpackLZ4Container(spContainer, aOut, psError, ~std::uint64_t{0}, {});
}

// psError may be null and is written on failure alone. A failure also empties aOut, so partly
// decoded bytes do not reach the caller.
bool UnpackLZ4Container(std::span<const std::uint8_t> spContainer, TByteBuffer& aOut, std::string* psError,
                        std::uint64_t nMaxUnpacked, const std::function<bool()>& fnStop) {
    std::string sError;
    aOut.clear();
    // An empty function becomes a null pointer, because calling it would throw
    // std::bad_function_call.
    const TUnpackControl control{nMaxUnpacked, fnStop ? &fnStop : nullptr};
    try {
        if (UnpackInto(spContainer, aOut, sError, control)) return true;
    } catch (const std::bad_alloc&) {
        sError = kUnpackNoMemory;
    }
    aOut = {};
    if (psError) *psError = std::move(sError);
    return false;
}

}  // namespace tarnwick::tables
