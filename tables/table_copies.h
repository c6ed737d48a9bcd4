#pragma once
// The random-access copies of a finished table, written beside its data file:
//   "<data file>.lz4"         one LZ4e container of the values, unpacked whole on loading;
//   "<data file>.packed.lzw"  the values in LZW blocks of 16,384, read one block at a time,
//                             in memory or straight from the file.
// Each copy gets its own manifest, so the loader trusts it exactly as it trusts the data file.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace tarnwick::tables {

// ByMaterial: the ".lz4" copy for tables of up to five men (kings counted), which a load takes
// into memory, and the ".packed.lzw" copy from five men on, whatever the setting that decides
// which of them a load reads.
enum class TTableCopies : std::uint8_t { None, Lz4, Lz4AndPackedLzw, ByMaterial };

// Which copies eCopies gives a table of the type.
[[nodiscard]] bool WantsLz4Copy(TTableCopies eCopies, const std::string& sPosType) noexcept;
[[nodiscard]] bool WantsPackedLzwCopy(TTableCopies eCopies, const std::string& sPosType) noexcept;

[[nodiscard]] std::filesystem::path Lz4CopyOf(const std::filesystem::path& dataFile);
[[nodiscard]] std::filesystem::path PackedLzwCopyOf(const std::filesystem::path& dataFile);

// Removes both copies of the data file and their manifests (before its table is made anew, so
// that no copy of an older table outlives it).
void RemoveRandomAccessCopies(const std::filesystem::path& dataFile);

// Writes the copies asked for of the values (the data file's bytes: nWidth bytes per value,
// little-endian, the flag value first). Each copy is written under a temporary name, read back
// and compared with the values as it is decoded (the LZ4 copy through a read-only mapping, the
// packed copy a block at a time from its file, so no second copy of the values is held), then
// renamed and given its manifest. A copy that fails
// leaves nothing behind; false with sError naming the copy and the fault. *pbStop, when given,
// ends the writing once it is set (within moments while the ".lz4" copy is packed or written,
// between the steps of the packed copy): false, sError "the writing of COPY was stopped", no
// copy left behind.
bool WriteRandomAccessCopies(const std::filesystem::path& dataFile, const std::string& sPosType,
                             std::span<const std::uint8_t> spValues, std::uint32_t nWidth, std::uint32_t nFlags,
                             bool bCombination, TTableCopies eCopies, std::string& sError,
                             const std::atomic<bool>* pbStop = nullptr);

// Writes the ".lz4" copy alone (checked and given its manifest as above); the other copy stays.
bool WriteLz4Copy(const std::filesystem::path& dataFile, const std::string& sPosType,
                  std::span<const std::uint8_t> spValues, std::uint32_t nWidth, std::uint32_t nFlags, std::string& sError);

// Writes the packed LZW copy alone (checked and given its manifest as above).
bool WritePackedLzwCopy(const std::filesystem::path& dataFile, const std::string& sPosType,
                        std::span<const std::uint8_t> spValues, std::uint32_t nWidth, std::uint32_t nFlags,
                        bool bCombination, std::string& sError);

}  // namespace tarnwick::tables
