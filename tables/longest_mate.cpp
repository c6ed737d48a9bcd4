#include "tables/longest_mate.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>

#include "core/types.h"
#include "tables/byte_order.h"
#include "tables/pos_type.h"

namespace tarnwick::tables {
namespace {

constexpr std::uint64_t kMostCacheIndexes = 1u << 24;  // a cache longer than this is no cache of ours

}  // namespace

std::filesystem::path GetMaxMateIndexesPath(const TTableFolders& folders, const std::string& sPosType) {
    return folders.m_base / "MaxMateIndexesCache" / (PosTypeToFileName(sPosType) + ".idx");
}

bool HasEqualMen(const std::string& sPosType) {
    std::array<int, 256> an{};
    for (unsigned char ch : sPosType)
        if (++an[ch] > 1) return true;
    return false;
}

std::optional<TLongestMate> ReadMaxMateIndexes(const TGlobalRegister& reg, const std::filesystem::path& cachePath,
                                               std::string& sError) {
    const std::string sFile = "\"" + cachePath.string() + "\"";
    std::error_code ec;
    const auto nSize = std::filesystem::file_size(cachePath, ec);
    if (ec) {
        sError = "no cache " + sFile;
        return std::nullopt;
    }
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
    if (nValue != std::int64_t(reg.LongestMateMoves()) || nValue <= 0) {
        sError = "cache " + sFile + " refused: it names the longest mate #" + std::to_string(nValue) + ", the table #" +
                 std::to_string(reg.LongestMateMoves());
        return std::nullopt;
    }
    TLongestMate result;
    result.m_nMoves = std::uint16_t(nValue);
    result.m_bFromCache = true;
    std::uint64_t nLast = 0;
    for (std::size_t k = 8; k < a.size(); k += 8) {
        const std::uint64_t i = LoadLE<std::uint64_t>(a.data() + k);
        if (i <= nLast || i >= reg.GetIndexCount() || reg.StoredValue16(i) != result.m_nMoves) {
            sError = "cache " + sFile + " refused: index " + std::to_string(i) +
                     " is out of order, beyond the table or no longest mate";
            return std::nullopt;
        }
        nLast = i;
        result.m_setIndexes.insert(result.m_setIndexes.end(), i);
    }
    if (result.m_setIndexes.empty()) {
        sError = "cache " + sFile + " refused: it lists no position";
        return std::nullopt;
    }
    return result;
}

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

TLongestMate FindLongestMate(const TGlobalRegister& reg, std::uint32_t nLimit, const std::filesystem::path& cachePath) {
    if (!cachePath.empty()) {
        std::string sWhy;
        if (auto o = ReadMaxMateIndexes(reg, cachePath, sWhy)) return std::move(*o);
        nLimit = ~0u;
    }
    TLongestMate result;
    result.m_nMoves = reg.LongestMateMoves();
    if (result.m_nMoves == 0 || nLimit == 0) return result;
    // Equal men give one board several indexes: the first index of a board stands for it.
    const bool bDeduplicate = HasEqualMen(reg.PosType()) && !reg.Layout().UsesCombinationMapping();
    std::set<std::array<std::uint8_t, 64>> setBoards;
    TPlacement placement;
    for (std::uint64_t i = 1; i < reg.GetIndexCount() && result.m_setIndexes.size() < nLimit; ++i) {
        if (reg.StoredValue16(i) != result.m_nMoves) continue;
        if (bDeduplicate && (!reg.Layout().Decode(i, placement) || !setBoards.insert(placement.m_aBoard).second))
            continue;
        result.m_setIndexes.insert(result.m_setIndexes.end(), i);
    }
    std::error_code ec;
    if (!cachePath.empty() && !result.m_setIndexes.empty() &&
        std::filesystem::is_directory(cachePath.parent_path(), ec)) {
        std::string sError;  // a cache that cannot be written only means the next search runs again
        (void)WriteMaxMateIndexes(cachePath, result.m_nMoves, result.m_setIndexes, sError);
    }
    return result;
}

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
