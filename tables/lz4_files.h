#pragma once
// Front ends of the LZ4-style codec: parallel chunked packing of a buffer, ".lz4" files
// holding one extended container, and bucketed ".packed.lz4" files whose 16 MiB buckets
// unpack one by one.
//
// Bucketed file (little-endian):
//   offset  size  field
//   0       8     32 + the total length of the bucket streams (the offset table not counted)
//   8       8     raw size in bytes
//   16      8     bucket size, 16,777,216
//   24      2     flags from the caller (2 combination mapping, 4 two-byte values)
//   26      2     0
//   28      4     tag "LZ4e"
//   32      8 B   absolute file offset of each bucket's stream, B = raw size / bucket size
//                 rounded up
//   32+8B   ...   the extended token streams, back to back, without container headers
// A ".packed.lz4" name may also hold a single extended container (tag at offset 0); the
// readers tell the two apart by where the tag stands.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tables/lz4_codec.h"

namespace tarnwick::tables {

inline constexpr std::uint64_t kBucketBytes = 16777216;
inline constexpr std::uint64_t kChunkedPackingFrom = 0x200000;  // 2 MiB

// One chunk thread's work: a single-block container of the chunk ("LZ4e" when bExtended).
bool PackLZ4ChunkProc(std::span<const std::uint8_t> spChunk, TByteBuffer& aOut, bool bExtended);
// A multi-chunk "lz4 " container packed by nThreads threads (one chunk each). A thread that
// cannot be started is retried for a bounded time; then the packing fails.
[[nodiscard]] bool PackLZ4Chunked(std::span<const std::uint8_t> spInput, TByteBuffer& aOut, std::uint32_t nThreads);
// Inputs of 2 MiB or more go to PackLZ4Chunked when the machine has more than one physical
// core (nCores 0: ask the system); smaller ones give one "LZ4 " container.
[[nodiscard]] bool PackLZ4Buffer(std::span<const std::uint8_t> spInput, TByteBuffer& aOut, std::uint32_t nCores = 0);

// Packs a buffer block by block, so that a stop ends the packing within moments however large
// the buffer: an input below 2 MiB gives one "LZ4 " container, a larger one a multi-chunk
// "lz4 " container whose chunks are blocks of nBlockBytes (the last holds the rest), packed by
// nThreads threads that take the blocks in turn (0: the physical cores). The calling thread
// meanwhile asks fnStop about every 10 ms (true ends the packing: Stopped) and tells
// fnProgress, when set, how many input bytes are packed so far. Stopped and Failed leave aOut
// empty. The readers of both containers take either.
inline constexpr std::uint64_t kPackBlockBytes = std::uint64_t{4} << 20;
enum class TPackEnd : std::uint8_t { Packed, Stopped, Failed };
[[nodiscard]] TPackEnd PackLZ4Blocks(std::span<const std::uint8_t> spInput, TByteBuffer& aOut, std::uint32_t nThreads,
                                     const std::function<bool()>& fnStop,
                                     const std::function<void(std::uint64_t nPacked)>& fnProgress = {},
                                     std::uint64_t nBlockBytes = kPackBlockBytes);

// Writes one "LZ4e" container of the input; never leaves a short file behind. A failed write
// leaves its reason in errno (0 when the packing itself failed). *pbStop, when given, is looked
// at while the input is packed and between the MiB written: once set, the packing or the write
// ends, the file is removed and errno is ECANCELED.
[[nodiscard]] bool PackToLZ4eFile(std::span<const std::uint8_t> spInput, const std::filesystem::path& path,
                                  const std::atomic<bool>* pbStop = nullptr);

// Packs nRawSize bytes from the source, 16 MiB at a time, into a bucketed file, rewriting
// "<path>.log" after every bucket with the progress line. False on any failure (the
// incomplete file stays for the caller to report).
[[nodiscard]] bool WriteBucketedPackedFile(const std::filesystem::path& path, std::istream& source,
                                           std::uint64_t nRawSize, std::uint16_t nFlags);

// A bucketed file opened for reading one bucket at a time. Open checks the header and the
// offset table against the file: size fields that disagree with its length, a bucket size
// other than 16 MiB, offsets not ascending or outside the file.
class TBucketedPackedFile {
public:
    TBucketedPackedFile() = default;
    TBucketedPackedFile(const TBucketedPackedFile&) = delete;
    TBucketedPackedFile& operator=(const TBucketedPackedFile&) = delete;
    ~TBucketedPackedFile();

    bool Open(const std::filesystem::path& path);
    [[nodiscard]] std::uint64_t RawSize() const noexcept { return m_nRawSize; }
    [[nodiscard]] std::uint16_t Flags() const noexcept { return m_nFlags; }
    [[nodiscard]] std::uint64_t BucketCount() const noexcept { return m_anOffsets.size(); }
    // Unpacks bucket k into aOut (resized to the bucket's raw length).
    bool UnpackBucket(std::uint64_t k, TByteBuffer& aOut);
    [[nodiscard]] const std::string& LastError() const noexcept { return m_sError; }

private:
    bool Refuse(const std::string& sWhy);

    std::filesystem::path m_path;
    std::FILE* m_pFile = nullptr;
    std::uint64_t m_nFileSize = 0;
    std::uint64_t m_nRawSize = 0;
    std::uint16_t m_nFlags = 0;
    std::vector<std::uint64_t> m_anOffsets;
    std::string m_sError;
};

// Whether the first 32 bytes of a file are a bucketed file's header (tag at offset 28).
[[nodiscard]] bool IsBucketedPackedHeader(std::span<const std::uint8_t> spHead) noexcept;

// Reads a whole ".lz4" or ".packed.lz4" file (a container, or the bucketed layout) into aOut.
// On failure aOut is empty and sError names the file and the fault.
[[nodiscard]] bool ReadPackedLZ4File(const std::filesystem::path& path, TByteBuffer& aOut, std::string& sError);

}  // namespace tarnwick::tables
