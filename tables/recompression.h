#pragma once
// The compressed copies a user may ask for of a table that is read from its plain data file on
// disk (the memory could not hold it), and the plain file of a packed copy unpacked into memory.
// The questions go through the process-wide prompt, as far as the setting allows (0 never,
// 1 the run-length image of five-men tables, 2 also the packed LZW copy, 3 also the bucketed
// LZ4e file); every load from disk asks again.
//
// Run-length image of a one-byte table of C values, written as one "LZ4e" container to
// "<data file>.packed.lz4" (all numbers little-endian):
//   offset   size     field
//   0        4        T, the image's bytes
//   4        4        B, the blocks of 2048 values, C / 2048 rounded up
//   8        4 x B    each block's code offset from the start of the code area (block 0: 0)
//   8 + 4B   the rest the codes, one after another
// A code byte below 0x80 or 0xFF is the next position's value; a byte r of 0x80 to 0xFE repeats
// the value before it r - 0x7F times. Every block starts with a value and no run passes its end;
// tables holding a value of 0x80 to 0xFE are not written so.
//
// The bucketed file goes to the same name (the one written later replaces the other); the packed
// LZW copy gets its manifest, and so does a plain file saved from an unpacked copy.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick::tables {

struct TRecompressionSettings {
    std::uint8_t m_nAskForRecompression = 0;  // AskForGlobalRegisterRecompression, 0 to 3
    bool m_bAskSaveUnpacked = false;          // AskIfSaveAfterDecompressAllToMem
    int m_nLanguage = 1;                      // 0 Polish, 1 English, 2 Ukrainian
};
// Process-wide; a driver sets it from its options before tables are loaded.
void SetRecompressionSettings(const TRecompressionSettings& settings);
[[nodiscard]] TRecompressionSettings RecompressionSettings();

inline constexpr std::uint32_t kSimpleImageBlock = 2048;

// The image of one-byte values; empty when one is 0x80 to 0xFE, which the code cannot hold.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> BuildSimpleRandomAccessImage(
    std::span<const std::uint8_t> spValues);
// The value at nIndex of an image; 255 (unknown) for an index or a code outside the image.
[[nodiscard]] std::uint8_t SimpleImageValue(std::span<const std::uint8_t> spImage, std::uint64_t nIndex) noexcept;

// Every value of an image of nCount values, in order; empty when the image is damaged (a block
// outside it, a run before a value or past its block, a block shorter or longer than its values).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ExpandSimpleImage(std::span<const std::uint8_t> spImage,
                                                                         std::uint64_t nCount);

// A verified plain data file and what its manifest says of it.
struct TPlainTableFile {
    std::filesystem::path m_dataFile;
    std::string m_sPosType;
    std::uint64_t m_nCount = 0;
    std::uint32_t m_nWidth = 1;
    std::uint32_t m_nFlags = 0;
    bool m_bCombination = false;
};

// Asks for and writes the copies of the file up to nLevel (the setting caps it): the image for
// five men (three letters), the packed LZW copy and the bucketed file for five men or more.
// Failures are shown; nothing is returned.
void CompressForRandomAccess(const TPlainTableFile& file, int nLevel);
// Offers (when the setting asks) to save the values of the packed copy, unpacked into memory,
// as the plain data file named by target, with its manifest.
void OfferSaveUnpacked(const TPlainTableFile& target, std::span<const std::uint8_t> spValues);

}  // namespace tarnwick::tables
