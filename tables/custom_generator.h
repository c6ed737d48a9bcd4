#pragma once
// Tables of custom position types (tables/custom_type.h), made level by level: level n gives
// the value n to every position not decided yet in which White, moving only free men, never
// onto a fixed man but a capturable pawn, has a move after which every legal Black reply leads
// to a position mated within n - 1 moves. A reply that moves a fixed Black man or takes a
// fixed White man escapes, so no line of the proof moves a fixed man. Replies are valued from
// the type's own table and from the tables a capture leads to (fewer free men, or a capturable
// pawn gone), which are made first; a reply into any other position (a promotion, a man
// leaving its range) escapes too. A White move to a square a fixed Black man attacks is not
// tried unless it uncovers a check. A Black double step beside a White pawn is answered by the
// en-passant capture as well, which the values (positions without rights) cannot hold.
//
// White is only restricted and Black never is, so a value n is a mate in n moves in plain chess
// for a position of the type with White to move and no Black castling right; 0 proves nothing
// (White may mate with a move the type forbids). A continued run rechecks every mate it read
// from the unfinished file before the table gets its manifest.
// Files: CustomPrecalc/<file name of the type>.precalc under the working directory, one byte a
// custom index (n, 0 for no mate found or no position), with a manifest as the plain tables
// have (flags kCustomTableRules), and its ".lz4" copy with a manifest of its own.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tables/custom_type.h"
#include "tables/generator.h"

namespace tarnwick::tables {

// The manifest flags of a custom table made by the rules above: every legal Black reply
// answered (1) and the capturable pawns taken (2). A table made before (fixed Black men kept
// still, no pawn taken) has other flags and is refused.
inline constexpr std::uint32_t kCustomTableRules = 3;

struct TCustomTable {
    TCustomType m_type;
    std::vector<std::uint8_t> m_aValues;
    std::filesystem::path m_dataFile;
    std::uint8_t m_nLongestMate = 0;
};

[[nodiscard]] std::filesystem::path CustomDataFilePath(const TTableFolders& folders, const std::string& sPosType);
// The type's table from its data file when the manifest holds; null (sError) otherwise.
[[nodiscard]] std::shared_ptr<const TCustomTable> LoadCustomTable(const TTableFolders& folders,
                                                                  const TCustomType& type, std::string& sError);

struct TCustomGeneratorResult {
    bool m_bOk = false;
    bool m_bStopped = false;
    std::string m_sError;
    std::vector<std::string> m_asMade;  // the types generated, fewer free men first
    std::filesystem::path m_dataFile;
    std::uint64_t m_nIndexes = 0;
    std::uint8_t m_nLongestMate = 0;
    double m_dSeconds = 0;
    int m_nFirstLevel = 1;  // of the last table made: above 1 when a run was continued
};

// The custom tables under CustomPrecalc/, with whether each manifest holds.
[[nodiscard]] std::vector<TTableListing> ListCustomTables(const TTableFolders& folders);

// Makes the type's table and those of every type a capture leads to (fewer free men, kings
// kept; capturable pawns taken) that has no valid table yet. The table is written after every level (without a manifest until it is
// complete); a data file without a manifest is an unfinished run, continued or started over
// as the control says (refused by default).
[[nodiscard]] TCustomGeneratorResult GenerateCustomType(const TTableFolders& folders, const TCustomType& type,
                                                        const TGeneratorOptions& options);
[[nodiscard]] TCustomGeneratorResult GenerateCustomType(const TTableFolders& folders, const TCustomType& type,
                                                        const TGeneratorOptions& options,
                                                        const TGeneratorRunControl& control);

}  // namespace tarnwick::tables
