#pragma once
// Random-access packed buffers: a table of 1- or 2-byte values cut into blocks of 8192 or
// 16384 values, each block packed on its own (tables/lzw_codec.h), so one value is reached
// by decoding the start of its own block only. The image lives in memory, or stays in its
// file with only the header and the offset table loaded.
//
// Packed image and file (little-endian):
//   offset  size  field
//   0       8     packed size: the image's length, header included (a file's length);
//                 bit 63 set when the blocks use the plain initial dictionary
//   8       8     value count
//   16      4     block size in values (8192 or 16384)
//   20      4     a field kept for the owner (0 in every file written here)
//   24      2     flags: 2 the index uses combination mappings, 4 two-byte values
//   26      2     0
//   28      4     0
//   32      8 B   offset of each block from the start of the image, B = blocks
//   ...           the packed blocks in order; a block ends where the next one starts, the
//                 last at the packed size (files written chunk by chunk add 8 zero bytes
//                 after each chunk's last block)
//
// A file is untrusted: loading refuses, with the file named in LastError(), a header shorter
// than 32 bytes, a block size other than the buffer's, a packed size other than the file's
// length, an offset table that does not fit, offsets not strictly ascending or outside the
// block area, and, for a file-backed buffer, a block longer than the read buffer. A block
// whose codes are damaged is found when it is decoded: GetValue then has no value.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tables/lzw_codec.h"

namespace tarnwick::tables {

inline constexpr std::size_t kPackedFileHeaderBytes = 32;
inline constexpr std::uint64_t kPlainDictionaryBit = 1ull << 63;
inline constexpr std::uint16_t kPackedFlagCombination = 2;
inline constexpr std::uint16_t kPackedFlagTwoBytes = 4;
inline constexpr const char* kUnpackErrorText = "Error unpacking LZW data";

struct TPackedFileHeader {
    std::uint64_t m_nPackedSize = 0;  // bit 63 cleared
    bool m_bPlainDictionary = false;
    std::uint64_t m_nValueCount = 0;
    std::uint32_t m_nBlockSize = 0;
    std::uint32_t m_nHeaderField = 0;
    std::uint32_t m_nFlags = 0;       // offsets 24 to 27 read as one number
};
[[nodiscard]] TPackedFileHeader ParsePackedFileHeader(std::span<const std::uint8_t, kPackedFileHeaderBytes> sp) noexcept;
// Reads the header of a packed file; empty when the file cannot be read or is too short.
[[nodiscard]] std::optional<TPackedFileHeader> ReadPackedFileHeader(const std::filesystem::path& path);

class CRandomAccessPackedBufferBase {
public:
    virtual ~CRandomAccessPackedBufferBase() = default;
    virtual bool LoadFromFile(const std::filesystem::path& path, bool bFileBacked) = 0;
    virtual bool SaveToFile(const std::filesystem::path& path, bool bPrepare, std::uint16_t nFlags) = 0;
    // The value at the index; empty for an index at or beyond the count, for a buffer
    // without an image, and for a damaged block.
    [[nodiscard]] virtual std::optional<std::uint16_t> GetValue(std::uint64_t nIndex, bool bWholeBlock) = 0;
    // Packed values cannot be changed in place: always throws std::logic_error.
    virtual bool Update(std::uint64_t nIndex, std::uint16_t nValue) = 0;
    // Every value, as little-endian bytes; empty when out of memory or a block is damaged
    // (the caller reports kUnpackErrorText).
    [[nodiscard]] virtual std::optional<std::vector<std::uint8_t>> UnpackAll() = 0;
    // Hands every block's values, decoded one block at a time, to fn: the index of its first
    // value and its values as little-endian bytes. False when a block is damaged or fn
    // returns false.
    using TBlockVisitor = std::function<bool(std::uint64_t, std::span<const std::uint8_t>)>;
    virtual bool ForEachBlock(const TBlockVisitor& fn) = 0;
    // The largest known value (the unknown value, all ones, is passed over) and up to nLimit
    // of its indexes, index 0 never among them; empty when a block is damaged.
    [[nodiscard]] virtual std::optional<std::uint16_t> FindMaxValueIndexes(std::set<std::uint64_t>& setIndexes,
                                                                           std::uint32_t nLimit) = 0;
    // Packs spValues (value count x value width bytes, little-endian) into a new in-memory image.
    virtual bool CompressFromArray(std::span<const std::uint8_t> spValues, bool bShrink, std::uint32_t nLeastBlockSpace,
                                   std::uint32_t nReserve, std::uint32_t nRepeat) = 0;
    [[nodiscard]] virtual std::uint64_t GetPackedSize() const = 0;
    [[nodiscard]] virtual std::uint64_t GetStorageSize() const = 0;
    virtual void PrepareForSave() = 0;
    virtual void ClearCache() = 0;
    virtual void SetHeaderField(std::uint32_t nValue) = 0;
    [[nodiscard]] virtual std::uint32_t GetHeaderField() const = 0;
    [[nodiscard]] virtual std::uint32_t GetBlockSize() const = 0;
    [[nodiscard]] virtual bool IsFileBacked() const = 0;
    // Packs nCount values read from the stream (2 bytes each when nFlags has bit 2) into a
    // packed file, one chunk of values at a time.
    virtual bool PackFile(const std::filesystem::path& path, std::istream& input, std::uint64_t nCount,
                          std::uint16_t nFlags) = 0;
    [[nodiscard]] virtual std::uint32_t GetBytesPerValue() const = 0;

    [[nodiscard]] virtual std::uint64_t GetValueCount() const = 0;
    // Why the last load, save or packing failed (names the file where there is one).
    [[nodiscard]] const std::string& LastError() const noexcept { return m_sError; }
    // A file-backed copy whose block read back differs from what the load read: the file was
    // changed under the reader, and no block of it is decoded any more.
    [[nodiscard]] bool HasChangedOnDisk() const noexcept { return m_bChangedOnDisk.load(std::memory_order_relaxed); }

protected:
    std::string m_sError;
    std::atomic<bool> m_bChangedOnDisk{false};
};

template <class T, std::uint32_t BlockSize, std::uint32_t DecodeSlots, bool Locking>
class CRandomAccessLZWBuffer final : public CRandomAccessPackedBufferBase {
public:
    static constexpr std::uint32_t kReadBufferBytes = BlockSize * 11 / 10;  // 110% of the block's value count
    static constexpr std::uint64_t kDefaultChunkValues = 1ull << 29;

    explicit CRandomAccessLZWBuffer(bool bPlainDictionary = true);
    ~CRandomAccessLZWBuffer() override;

    bool LoadFromFile(const std::filesystem::path& path, bool bFileBacked) override;
    bool SaveToFile(const std::filesystem::path& path, bool bPrepare, std::uint16_t nFlags) override;
    [[nodiscard]] std::optional<std::uint16_t> GetValue(std::uint64_t nIndex, bool bWholeBlock) override;
    bool Update(std::uint64_t nIndex, std::uint16_t nValue) override;
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> UnpackAll() override;
    bool ForEachBlock(const TBlockVisitor& fn) override;
    [[nodiscard]] std::optional<std::uint16_t> FindMaxValueIndexes(std::set<std::uint64_t>& setIndexes,
                                                                   std::uint32_t nLimit) override;
    bool CompressFromArray(std::span<const std::uint8_t> spValues, bool bShrink, std::uint32_t nLeastBlockSpace,
                           std::uint32_t nReserve, std::uint32_t nRepeat) override;
    [[nodiscard]] std::uint64_t GetPackedSize() const override;
    [[nodiscard]] std::uint64_t GetStorageSize() const override;
    void PrepareForSave() override {}
    void ClearCache() override {}
    void SetHeaderField(std::uint32_t nValue) override;
    [[nodiscard]] std::uint32_t GetHeaderField() const override;
    [[nodiscard]] std::uint32_t GetBlockSize() const override { return BlockSize; }
    [[nodiscard]] bool IsFileBacked() const override { return m_pFile != nullptr; }
    bool PackFile(const std::filesystem::path& path, std::istream& input, std::uint64_t nCount,
                  std::uint16_t nFlags) override;
    [[nodiscard]] std::uint32_t GetBytesPerValue() const override { return sizeof(T); }
    [[nodiscard]] std::uint64_t GetValueCount() const override { return m_nCount; }

    // Values per chunk of PackFile (a multiple of 16384); smaller than the default only in tests.
    void SetPackFileChunkValues(std::uint64_t nValues) noexcept { m_nChunkValues = nValues; }

private:
    using TDictionary = TLzwDictionary<T, BlockSize>;

    [[nodiscard]] std::uint32_t ClaimDecodeSlot(std::uint32_t nBlock) noexcept;
    void FreeDecodeSlot(std::uint32_t nSlot) noexcept { m_anSlotBlock[nSlot].store(~0u, std::memory_order_release); }
    // Values decoded into the slot (at least up to nPosition, or the whole block for -1); 0
    // when the block cannot be read or is damaged.
    [[nodiscard]] std::size_t ReadBlock(std::uint32_t nBlock, std::int64_t nPosition, std::uint32_t nSlot) noexcept;
    [[nodiscard]] std::size_t BlockValueCount(std::uint32_t nBlock) const noexcept;
    [[nodiscard]] std::uint64_t BlockOffset(std::uint32_t nBlock) const noexcept;
    [[nodiscard]] std::uint64_t ImagePackedSize() const noexcept;
    bool CheckOffsets(const std::filesystem::path& path, std::uint64_t nPackedSize, bool bFileBacked);
    bool Refuse(const std::filesystem::path& path, const std::string& sWhy);
    void Release() noexcept;

    std::uint64_t m_nCount = 0;
    std::vector<std::uint8_t> m_aImage;  // whole image, or header and offsets when file-backed
    std::FILE* m_pFile = nullptr;
    std::vector<std::vector<std::uint8_t>> m_aaReadBuffers;
    // File-backed: the digest of each block's packed bytes as first read (the load decodes every
    // block once, right after the manifest check); 0 until then.
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_anBlockDigests;
    std::uint32_t m_nBlocks = 0;
    std::vector<std::vector<T>> m_aaDecoded;
    std::unique_ptr<std::atomic<std::uint32_t>[]> m_anSlotBlock;
    std::vector<std::unique_ptr<TDictionary>> m_apDictionaries;
    TDictionary m_initial;
    std::mutex m_bufferLock;
    std::mutex m_slotLock;
    bool m_bPlain;
    std::uint64_t m_nChunkValues = kDefaultChunkValues;
};

using TPackedReader8K1 = CRandomAccessLZWBuffer<std::uint8_t, 8192, 8, true>;
using TPackedReader16K1 = CRandomAccessLZWBuffer<std::uint8_t, 16384, 8, true>;
using TPackedReader8K2 = CRandomAccessLZWBuffer<std::uint16_t, 8192, 8, true>;
using TPackedReader16K2 = CRandomAccessLZWBuffer<std::uint16_t, 16384, 8, true>;
using TPackedWriter1 = CRandomAccessLZWBuffer<std::uint8_t, 16384, 1, false>;
using TPackedWriter2 = CRandomAccessLZWBuffer<std::uint16_t, 16384, 1, false>;

// The reading instance for a file's header (value width from flag bit 2, block size); null
// for a block size other than 8192 or 16384.
[[nodiscard]] std::unique_ptr<CRandomAccessPackedBufferBase> MakePackedReader(const TPackedFileHeader& header);
// The packing instance for the value width.
[[nodiscard]] std::unique_ptr<CRandomAccessPackedBufferBase> MakePackedWriter(std::uint32_t nBytesPerValue);

}  // namespace tarnwick::tables
