#pragma once
// Where a table's files live and the manifest that vouches for them.
//
// Folders: "Precalc/" under the working directory (custom types: "CustomPrecalc/"), and the
// same tree under the optional additional folder. Inside either, a sub-folder named for the
// men ("4pieces-pawns", "5pieces+pawns") is used when it exists. A data file is
// <file-name form of the PosType>.precalc plus a packing suffix (".lz4", ".packed.lzw",
// ".packed.lz4").
//
// A table's values count as proofs only when its data file has a manifest next to it
// ("<data file>.manifest"), written by the run that generated or verified the file:
//   tarnwick-table-manifest 1
//   postype Qr
//   count 2621440
//   width 1
//   flags 1
//   size 2621440
//   sha256 <64 hex digits>
// The loader checks it against the file once per load; a missing or failing manifest leaves
// the table unused.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick::tables {

enum class TPacking : std::uint8_t { Plain, Lz4, PackedLzw, PackedLz4, Count };

struct TTableFolders {
    std::filesystem::path m_base;         // the working directory
    std::filesystem::path m_additional;   // PrecalcPath; empty when not set
};

// "Npieces+pawns" / "Npieces-pawns", N counting the kings.
[[nodiscard]] std::string MenSubFolderName(const std::string& sPosType);
// Candidate paths of a type's data file with the packing, in the order they are tried: the
// additional folder's (PrecalcPath), then the working directory's tree, but for the ".lz4" copy
// the other way round; each with the men sub-folder first when it exists.
[[nodiscard]] std::vector<std::filesystem::path> DataFileCandidates(const TTableFolders& folders,
                                                                    const std::string& sPosType, TPacking ePacking);
// The data file of a register named by an explicit name (a path relative to the working
// directory) under a packing: the name itself when it ends with the packing's suffix (always for
// the plain packing), else the name with "_SKIPTHIS" appended, which names no file.
[[nodiscard]] std::filesystem::path ExplicitDataFilePath(const std::filesystem::path& workingDir,
                                                         const std::string& sName, TPacking ePacking);
// Where a new data file of the type goes: <base>/Precalc/<name>.precalc (plus the suffix).
[[nodiscard]] std::filesystem::path NewDataFilePath(const TTableFolders& folders, const std::string& sPosType,
                                                    TPacking ePacking);
[[nodiscard]] std::filesystem::path ManifestPathOf(const std::filesystem::path& dataFile);
// Where the manifest of a data file that a check found wrong is kept aside
// ("<data file>.manifest.found-wrong"): nothing reads the file as a table until it is made again
// or repaired, and the user still sees what vouched for it.
[[nodiscard]] std::filesystem::path SetAsideManifestPathOf(const std::filesystem::path& dataFile);
// Moves the data file's manifest (when it has one) to SetAsideManifestPathOf; false with sError
// when the rename fails.
bool SetManifestAside(const std::filesystem::path& dataFile, std::string& sError);
// Why an entry at a data file's name is no table file ("is a folder, not a table file"), empty
// for a regular file or a name nothing stands at.
[[nodiscard]] std::string NotATableFileWhy(const std::filesystem::path& path);

struct TTableManifest {
    std::uint32_t m_nVersion = 1;
    std::string m_sPosType;
    std::uint64_t m_nCount = 0;   // values (index count)
    std::uint32_t m_nWidth = 1;   // bytes per value
    std::uint32_t m_nFlags = 0;   // the data's flag byte
    std::uint64_t m_nSize = 0;    // the data file's length
    std::string m_sSha256;        // of the data file's bytes

    friend bool operator==(const TTableManifest&, const TTableManifest&) = default;
};

// Manifests are a few lines: a longer file is no manifest and is refused unread.
inline constexpr std::size_t kMostManifestBytes = 4096;

// Writes "<data file>.manifest" through a temporary file and a rename, so a reader never
// sees half a manifest; a manifest kept aside by an earlier check is removed then.
bool WriteManifest(const std::filesystem::path& dataFile, const TTableManifest& manifest, std::string& sError);
// The manifest of the data file; empty (sError naming the manifest) when there is none, it does
// not read, is larger than kMostManifestBytes or is no regular file (a FIFO or a device is
// refused without waiting on it).
[[nodiscard]] std::optional<TTableManifest> ReadManifest(const std::filesystem::path& dataFile, std::string& sError);
// The manifest of the file as it is now (size and digest computed).
[[nodiscard]] std::optional<TTableManifest> ManifestOfFile(const std::filesystem::path& dataFile,
                                                           const std::string& sPosType, std::uint64_t nCount,
                                                           std::uint32_t nWidth, std::uint32_t nFlags);
// Whether the data file's manifest exists and matches the file and the expected type and
// count; sError says why not. The file's size is compared before its digest is computed, and
// the digest stops (the check then fails) when LongReadStop says so.
[[nodiscard]] bool CheckManifest(const std::filesystem::path& dataFile, const std::string& sPosType,
                                 std::uint64_t nCount, std::string& sError);

// What the long reads of table files (the digests of the manifest checks) ask between pieces
// of a mebibyte: true ends the read and the check fails. Installed by a driver at start-up
// (its stop signals); empty by default.
void SetLongReadStop(std::function<bool()> fnStop);
// A table read from disk found changed since it was checked (once per file): the word for the
// user, taken by the driver or the window after the run.
void NoteChangedTable(const std::filesystem::path& dataFile);
// A table file passed over because its manifest is missing or fails, or its load failed (once
// per file), with the reason.
void NoteRefusedTable(const std::filesystem::path& dataFile, const std::string& sWhy);
[[nodiscard]] std::vector<std::string> TakeTableNotices();
[[nodiscard]] const std::function<bool()>& LongReadStop();

// A descriptor of the path opened for reading, or -1 (sWhy naming the file) when it cannot be
// opened or is no regular file (a FIFO is refused without waiting for a writer).
[[nodiscard]] int OpenRegularFile(const std::filesystem::path& path, std::string& sWhy);

// The same for a plain material's data file or copy, whose count follows from the flags its
// manifest records (combination mapping of equal men or not), so that tables written either way
// are checked; pnFlags gets those flags.
[[nodiscard]] bool CheckPlainTableManifest(const std::filesystem::path& dataFile, const std::string& sPosType,
                                           std::string& sError, std::uint32_t* pnFlags = nullptr);

// A whole file mapped read-only (its pages are read as they are touched and dropped under
// memory pressure, so reading through it takes no memory of its own).
class TReadOnlyMapping {
public:
    TReadOnlyMapping() = default;
    TReadOnlyMapping(const TReadOnlyMapping&) = delete;
    TReadOnlyMapping& operator=(const TReadOnlyMapping&) = delete;
    ~TReadOnlyMapping();
    // Maps nBytes from the file's start (the file's length when nBytes is empty); false when it
    // cannot be opened or mapped. An empty file maps to an empty span.
    bool Map(const std::filesystem::path& path, std::optional<std::uint64_t> onBytes = std::nullopt);
    [[nodiscard]] std::span<const std::uint8_t> Bytes() const noexcept { return {m_pData, m_nBytes}; }

private:
    const std::uint8_t* m_pData = nullptr;
    std::size_t m_nBytes = 0;
};

// "cannot <what> "<path>" (<the system's reason>)": the reason is left out for an error of 0.
[[nodiscard]] std::string CannotWrite(const std::filesystem::path& path, int nError, const char* pWhat = "write");

// Writes the bytes to the path through a temporary file in the same folder and a rename; a
// failure's message names the file and the system's reason.
bool WriteFileAtomically(const std::filesystem::path& path, const std::uint8_t* pData, std::size_t nBytes,
                         std::string& sError);

}  // namespace tarnwick::tables
