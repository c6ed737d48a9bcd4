/*
 * Finds the positions of a loaded table that hold its longest mate, and keeps the list in a file
 * so that a later search can skip the scan. Two thin adapters give both kinds of table the same
 * calls, and the templates ReadCache and FindLongest work through these alone. A search with a
 * cache path tries ReadCache first; when that refuses, it scans the values, drops repeated boards
 * and hands the full list to WriteMaxMateIndexes, whose layout ReadCache checks again next time.
 */
#include "tables/longest_mate.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>

#include "core/types.h"
#include "tables/byte_order.h"
#include "tables/custom_generator.h"
#include "tables/pos_type.h"

namespace tarnwick::tables {
namespace {

// Bounds the buffer ReadCache allocates from the file's size alone: 2^24 indexes of 8 bytes are
// 128 MiB, plus the 8 bytes of the mate value.
constexpr std::uint64_t kMostCacheIndexes = 1u << 24;  // a cache longer than this is no cache of ours

// What the search reads of a table: a plain register's values from index 1 on (index 0 holds
// the flag byte), a custom table's from index 0.
struct TRegisterValues {
    // A reference, not a copy: the register must outlive the adapter, which the callers below
    // build for the length of one call.
    const TGlobalRegister& m_reg;
    [[nodiscard]] std::uint16_t Longest() const noexcept { return m_reg.LongestMateMoves(); }
    [[nodiscard]] std::uint64_t First() const noexcept { return 1; }
    [[nodiscard]] std::uint64_t Count() const noexcept { return m_reg.GetIndexCount(); }
    [[nodiscard]] std::uint16_t Value(std::uint64_t i) const noexcept { return m_reg.StoredValue16(i); }
    // Equal men give one board several indexes unless they are ranked as one group.
    [[nodiscard]] bool HasSeveralIndexesABoard() const {
        return HasEqualMen(m_reg.PosType()) && !m_reg.Layout().UsesCombinationMapping();
    }
    [[nodiscard]] bool Decode(std::uint64_t i, TPlacement& placement) const noexcept {
        return m_reg.Layout().Decode(i, placement);
    }
};

struct TCustomValues {
    const TCustomTable& m_table;
    [[nodiscard]] std::uint16_t Longest() const noexcept { return m_table.m_nLongestMate; }
    [[nodiscard]] std::uint64_t First() const noexcept { return 0; }
    [[nodiscard]] std::uint64_t Count() const noexcept { return m_table.m_aValues.size(); }
    [[nodiscard]] std::uint16_t Value(std::uint64_t i) const noexcept { return m_table.m_aValues[std::size_t(i)]; }
    // Free men of one letter ("Qkpp") give a board an index for each of their orders.
    [[nodiscard]] bool HasSeveralIndexesABoard() const noexcept { return m_table.m_type.HasEqualFreeLetters(); }
    [[nodiscard]] bool Decode(std::uint64_t i, TPlacement& placement) const noexcept {
        return m_table.m_type.Decode(i, placement);
    }
};

// Checks run from cheap to costly: file size, mate value, then the indexes one by one. The first
// failure refuses the whole file, so a partly valid list is not returned.
template <class TValues>
std::optional<TLongestMate> ReadCache(const TValues& values, const std::filesystem::path& cachePath, std::string& sError) {
    const std::string sFile = "\"" + cachePath.string() + "\"";
    std::error_code ec;
    const auto nSize = std::filesystem::file_size(cachePath, ec);
    if (ec) {
        sError = "no cache " + sFile;
        return std::nullopt;
    }
    // The test for fewer than 8 bytes comes first because nSize is unsigned and nSize - 8 would
    // wrap. A file of 32 bytes holds three indexes; one of 30 is refused, as 22 is no multiple of
    // 8. A file of just 8 bytes passes here and is refused at the end for its empty list.
    if (nSize < 8 || (nSize - 8) % 8 != 0 || (nSize - 8) / 8 > kMostCacheIndexes) {
        sError = "cache " + sFile + " refused: " + std::to_string(nSize) + " bytes fit no list of indexes";
        return std::nullopt;
    }
    std::vector<std::uint8_t> a(static_cast<std::size_t>(nSize));
    std::ifstream in(cachePath, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(a.data()), std::streamsize(a.size()))) {
        sError = "cache " + sFile + " cannot be read";
        return std::nullopt;
    }
    const auto nValue = std::int64_t(LoadLE<std::uint64_t>(a.data()));
    // Equality with the table's 16-bit value also makes the narrowing below lossless. A table
    // without a mate has the value 0 and accepts no cache.
    if (nValue != std::int64_t(values.Longest()) || nValue <= 0) {
        sError = "cache " + sFile + " refused: it names the longest mate #" + std::to_string(nValue) + ", the table #" +
                 std::to_string(values.Longest());
        return std::nullopt;
    }
    TLongestMate result;
    result.m_nMoves = std::uint16_t(nValue);
    result.m_bFromCache = true;
    std::uint64_t nLast = 0;
    for (std::size_t k = 8; k < a.size(); k += 8) {
        const std::uint64_t i = LoadLE<std::uint64_t>(a.data() + k);
        // Indexes must rise strictly, which also rules out duplicates. The first one has no
        // predecessor and needs the test for an empty set: index 0 of a custom table is not
        // greater than the initial nLast of 0.
        const bool bInOrder = result.m_setIndexes.empty() || i > nLast;
        // The range tests stand before Value(i), so an index read from the file cannot reach
        // outside the table's values.
        if (!bInOrder || i < values.First() || i >= values.Count() || values.Value(i) != result.m_nMoves) {
            sError = "cache " + sFile + " refused: index " + std::to_string(i) +
                     " is out of order, beyond the table or no longest mate";
            return std::nullopt;
        }
        nLast = i;
        // The indexes arrive ascending, so the hint at the end spares the set a search for each
        // insertion.
        result.m_setIndexes.insert(result.m_setIndexes.end(), i);
    }
    if (result.m_setIndexes.empty()) {
        sError = "cache " + sFile + " refused: it lists no position";
        return std::nullopt;
    }
    return result;
}

}  // namespace

// The set iterates in ascending order, which is the order ReadCache demands. Three indexes give 8
// * (1 + 3) = 32 bytes.
bool WriteMaxMateIndexes(const std::filesystem::path& cachePath, std::uint16_t nMoves,
                         const std::set<std::uint64_t>& setIndexes, std::string& sError) {
    std::vector<std::uint8_t> a(8 * (1 + setIndexes.size()));
    StoreLE<std::uint64_t>(a.data(), std::uint64_t(std::int64_t(std::int16_t(nMoves))));
    std::size_t k = 8;
    for (std::uint64_t i : setIndexes) {
        StoreLE<std::uint64_t>(a.data() + k, i);
        k += 8;
    }
    return WriteFileAtomically(cachePath, a.data(), a.size(), sError);
}

namespace {

// With a cache path the result can hold more than nLimit positions, whether it was read from the
// cache or newly collected; a caller that wants fewer must cut the list itself.
template <class TValues>
TLongestMate FindLongest(const TValues& values, std::uint32_t nLimit, const std::filesystem::path& cachePath) {
    if (!cachePath.empty()) {
        std::string sWhy;
        if (auto o = ReadCache(values, cachePath, sWhy)) return std::move(*o);
        // The limit is lifted because the list will be stored: a shortened list would pass the
        // checks of ReadCache later and be taken for the whole one.
        nLimit = ~0u;
    }
    TLongestMate result;
    result.m_nMoves = values.Longest();
    if (result.m_nMoves == 0 || nLimit == 0) return result;
    // The first index of a board stands for it.
    const bool bDeduplicate = values.HasSeveralIndexesABoard();
    // Boards seen so far, 64 bytes each; it is filled only when one board can have several
    // indexes.
    std::set<std::array<std::uint8_t, 64>> setBoards;
    TPlacement placement;
    for (std::uint64_t i = values.First(); i < values.Count() && result.m_setIndexes.size() < nLimit; ++i) {
        if (values.Value(i) != result.m_nMoves) continue;
        // Decoding is done just for values equal to the longest mate. An index that does not
        // decode is left out, and so is one whose board is already in the set.
        if (bDeduplicate && (!values.Decode(i, placement) || !setBoards.insert(placement.m_aBoard).second)) continue;
        result.m_setIndexes.insert(result.m_setIndexes.end(), i);
    }
    std::error_code ec;
    // The folder is tested first, with an error code in place of an exception, so a missing folder
    // means that no write is attempted.
    if (!cachePath.empty() && !result.m_setIndexes.empty() &&
        std::filesystem::is_directory(cachePath.parent_path(), ec)) {
        std::string sError;  // a cache that cannot be written only means the next search runs again
        (void)WriteMaxMateIndexes(cachePath, result.m_nMoves, result.m_setIndexes, sError);
    }
    return result;
}

}  // namespace

std::filesystem::path GetMaxMateIndexesPath(const TTableFolders& folders, const std::string& sPosType) {
    const bool bCustom = sPosType.find('+') != std::string::npos;
    return folders.m_base / "MaxMateIndexesCache" /
           ((bCustom ? CustomPosTypeToFileName(sPosType) : PosTypeToFileName(sPosType)) + ".idx");
}

// Case counts: "Qkpp" has two equal men, while the K and k of "KQk" differ. The loop variable is
// unsigned char so that it cannot be a negative array index.
bool HasEqualMen(const std::string& sPosType) {
    std::array<int, 256> an{};
    for (unsigned char ch : sPosType)
        if (++an[ch] > 1) return true;
    return false;
}

std::optional<TLongestMate> ReadMaxMateIndexes(const TGlobalRegister& reg, const std::filesystem::path& cachePath,
                                               std::string& sError) {
    return ReadCache(TRegisterValues{reg}, cachePath, sError);
}

std::optional<TLongestMate> ReadMaxMateIndexes(const TCustomTable& table, const std::filesystem::path& cachePath,
                                               std::string& sError) {
    return ReadCache(TCustomValues{table}, cachePath, sError);
}

TLongestMate FindLongestMate(const TGlobalRegister& reg, std::uint32_t nLimit, const std::filesystem::path& cachePath) {
    return FindLongest(TRegisterValues{reg}, nLimit, cachePath);
}

TLongestMate FindLongestMate(const TCustomTable& table, std::uint32_t nLimit, const std::filesystem::path& cachePath) {
    return FindLongest(TCustomValues{table}, nLimit, cachePath);
}

// FEN lists the ranks from the eighth down and the files from a to h, so r falls while f rises;
// square f + 8 * r puts a1 at 0 and h8 at 63. A rank with a lone white king on its fifth file
// becomes "4K3", an empty rank "8".
std::string PlacementToFen(const TPlacement& placement, bool bWhiteToMove) {
    std::string s;
    for (int r = 7; r >= 0; --r) {
        int nEmpty = 0;
        for (int f = 0; f < 8; ++f) {
            const std::uint8_t c = placement.m_aBoard[std::size_t(f + 8 * r)];
            if (c == EMPTY) {
                ++nEmpty;
                continue;
            }
            // A run of empty squares is written when a man ends it, and once more after the rank
            // for a run that reaches the last file. It is at most 8 long, so one digit is enough.
            if (nEmpty) s += char('0' + nEmpty);
            nEmpty = 0;
            s += LetterOfPieceCode[c];
        }
        if (nEmpty) s += char('0' + nEmpty);
        if (r) s += '/';
    }
    return s + (bWhiteToMove ? " w - - 0 1" : " b - - 0 1");
}

}  // namespace tarnwick::tables
