#pragma once
// The packed container and its LZ4-style block codec.
//
// Single-block container (little-endian):
//   offset  size  field
//   0       4     tag: "LZ4 " (16-bit match offsets) or "LZ4e" (offsets up to 24 bits)
//   4       4     unpacked size in bytes
//   8       4     packed size: the whole container, this header included
//   12      4     0
//   16      ...   token stream
// Multi-chunk container (data packed in parallel):
//   0       4     tag "lz4 " ("lz4e" is read the same way)
//   4       4     unpacked size of the whole
//   8       4     sum of the chunks' packed sizes (this header not counted)
//   12      4     number of chunks
//   16      16    0
//   32      ...   the chunks, each a complete single-block container
//
// Token stream: sequences of {token (high nibble literal count, low nibble match length - 4),
// literal-length bytes when the nibble is 15 (each added; 255 means another follows),
// literals, then unless the stream ends: the match}. Standard stream: 2-byte offset, then the
// match-length bytes. Extended stream: below 15 a 2-byte offset; at 15 one byte X (bit 7: the
// offset has 3 bytes; bits 0-6 a length part, 127 meaning more bytes follow in the 255
// scheme), then the 2- or 3-byte offset. The last sequence carries literals only.
//
// The writer never emits an offset below 4, nor a match longer than its offset when the
// offset is below 16. The reader refuses anything that breaks the layout: a read past the
// container, a match reaching before the output, output beyond or short of the header's
// unpacked size, a multi-chunk container without chunks.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::tables {

using TByteBuffer = std::vector<std::uint8_t>;

inline constexpr std::size_t kContainerHeaderBytes = 16;
inline constexpr std::size_t kChunkedHeaderBytes = 32;

enum class TLz4Flavour : std::uint8_t { Standard, Extended };

// One sequence appended to the output; nMatch 0 writes a literals-only token. Returns the
// number of bytes written.
std::size_t WriteLZ4Sequence(TByteBuffer& aOut, std::span<const std::uint8_t> spLiterals, std::size_t nMatch,
                             std::uint32_t nOffset);
std::size_t WriteLZ4eSequence(TByteBuffer& aOut, std::span<const std::uint8_t> spLiterals, std::size_t nMatch,
                              std::uint32_t nOffset);

// One single-block container of the input into aOut (replaced). False for an input of 4 GiB
// or more and for a container that would not fit the 32-bit size field; aOut is then empty.
[[nodiscard]] bool PackLZ4(std::span<const std::uint8_t> spInput, TByteBuffer& aOut);
[[nodiscard]] bool PackLZ4e(std::span<const std::uint8_t> spInput, TByteBuffer& aOut);
// As PackLZ4e, keeping the output's spare capacity (the bucketed file writer reuses it).
[[nodiscard]] bool PackLZ4eBucket(std::span<const std::uint8_t> spInput, TByteBuffer& aOut);

// What a long packing looks at as it goes, after every 64 KiB of input (a few milliseconds):
// a stop that another thread may set, which ends the packing (false, aOut empty), and a count
// that grows by the input bytes packed (by all of them once the packing has ended). Either
// may be null.
struct TPackWatch {
    const std::atomic<bool>* m_pbStop = nullptr;
    std::atomic<std::uint64_t>* m_pnPacked = nullptr;
};
[[nodiscard]] bool PackLZ4Watched(std::span<const std::uint8_t> spInput, TByteBuffer& aOut, const TPackWatch& watch);
[[nodiscard]] bool PackLZ4eWatched(std::span<const std::uint8_t> spInput, TByteBuffer& aOut, const TPackWatch& watch);

inline constexpr std::string_view kUnpackNoMemory = "not enough memory for the unpacked data";

// Whether the first four bytes are a container tag (single block or multi-chunk).
[[nodiscard]] bool IsLZ4ContainerTag(std::span<const std::uint8_t> spBytes) noexcept;

// Unpacks a whole container (exactly spContainer.size() bytes) into aOut (replaced). On
// failure aOut is empty and *psError, when given, says what was wrong.
[[nodiscard]] bool UnpackLZ4Container(std::span<const std::uint8_t> spContainer, TByteBuffer& aOut,
                                      std::string* psError = nullptr);
// The same within limits: a container whose header names more than nMaxUnpacked bytes is refused
// before anything is allocated, and fnStop (when set) is asked after every MiB unpacked: true
// ends the unpacking with "unpacking was stopped". A packed file of repeated records unpacks to
// 256 times its size: the caller's memory budget, not the container, decides what is taken.
// Memory that cannot be had for the output is said as kUnpackNoMemory: no fault of the container.
[[nodiscard]] bool UnpackLZ4Container(std::span<const std::uint8_t> spContainer, TByteBuffer& aOut,
                                      std::string* psError, std::uint64_t nMaxUnpacked,
                                      const std::function<bool()>& fnStop);

// Checks that a whole container unpacks to exactly the bytes expected, without unpacking it
// anywhere: the same refusals as UnpackLZ4Container, and any byte that differs (sError says
// which fault came first).
[[nodiscard]] bool CompareLZ4Container(std::span<const std::uint8_t> spContainer,
                                       std::span<const std::uint8_t> spExpected, std::string& sError);

// Decodes a bare token stream into exactly spOut.size() bytes. False (with the reason in
// sError) when the stream is damaged or does not produce exactly that many bytes.
[[nodiscard]] bool DecodeLZ4Stream(std::span<const std::uint8_t> spStream, TLz4Flavour eFlavour,
                                   std::span<std::uint8_t> spOut, std::string& sError);

// Decodes the start of a token stream into spOut, as DecodeLZ4Stream does, until spOut is full
// or the bytes given end (spStream may be the first part of a longer stream); nOut receives the
// bytes written. False (with the reason in sError) only when what was read breaks the layout.
[[nodiscard]] bool DecodeLZ4StreamStart(std::span<const std::uint8_t> spStream, TLz4Flavour eFlavour,
                                        std::span<std::uint8_t> spOut, std::size_t& nOut, std::string& sError);

}  // namespace tarnwick::tables
