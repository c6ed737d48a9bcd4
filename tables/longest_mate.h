#pragma once
// The longest mate of a table and the positions that have it, with a cache of those positions
// per type: "MaxMateIndexesCache/<file name of the type>.idx" under the working directory, used
// only when that folder exists (nothing creates it).
//
// A custom type's table (tables/custom_generator.h) is searched and cached the same way, under the
// file name of its custom PosType; its index 0 is a position like any other.
//
// Cache file, little-endian: the longest mate in moves as a signed 64-bit number, then the
// position indexes holding it, 64 bits each, ascending, up to the end of the file. A cache is
// read only when it is whole and agrees with the loaded table (the value is the table's longest
// mate and every index holds it); any other cache is passed over and written anew.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "tables/global_register.h"

namespace tarnwick::tables {

struct TCustomTable;

struct TLongestMate {
    std::uint16_t m_nMoves = 0;           // 0: no mate in the table
    std::set<std::uint64_t> m_setIndexes; // positions with that mate, one index per board
    bool m_bFromCache = false;
};

// A custom PosType (one with fixed men after "+") takes its own file-name form.
[[nodiscard]] std::filesystem::path GetMaxMateIndexesPath(const TTableFolders& folders, const std::string& sPosType);
// Whether a letter of the type occurs twice (such men have several indexes for one board).
[[nodiscard]] bool HasEqualMen(const std::string& sPosType);

// The loaded table's longest mate with at most nLimit of its positions (0: the value only).
// With a cache path the cache is read first; when it is missing or refused, every position is
// collected and the cache written (when its folder exists).
[[nodiscard]] TLongestMate FindLongestMate(const TGlobalRegister& reg, std::uint32_t nLimit,
                                           const std::filesystem::path& cachePath = {});
// The cache as read and checked against the table; empty (sError says why) otherwise.
[[nodiscard]] std::optional<TLongestMate> ReadMaxMateIndexes(const TGlobalRegister& reg,
                                                             const std::filesystem::path& cachePath,
                                                             std::string& sError);
// The same for a custom type's table.
[[nodiscard]] TLongestMate FindLongestMate(const TCustomTable& table, std::uint32_t nLimit,
                                           const std::filesystem::path& cachePath = {});
[[nodiscard]] std::optional<TLongestMate> ReadMaxMateIndexes(const TCustomTable& table,
                                                             const std::filesystem::path& cachePath,
                                                             std::string& sError);
// Writes the cache through a temporary file and a rename.
bool WriteMaxMateIndexes(const std::filesystem::path& cachePath, std::uint16_t nMoves,
                         const std::set<std::uint64_t>& setIndexes, std::string& sError);

// The position of a placement as FEN, no castling or en-passant right.
[[nodiscard]] std::string PlacementToFen(const TPlacement& placement, bool bWhiteToMove);

}  // namespace tarnwick::tables
