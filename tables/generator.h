#pragma once
// The table generator and the verification of a table's values.
//
// A run makes the tables of the material's successors first (captures, promotions), then works
// level by level: level n first marks every Black-to-move position whose every reply leads to
// a White-to-move position mated within n - 1 moves (checkmate within 0), then gives every
// still undecided White-to-move position with a move into such a position the value n. A level
// depends only on the levels before it, so any number of workers produces the same file. The
// run ends after a level that decided nothing once no successor's mate can still lengthen a
// line. Successor values are read from their registers: an unknown successor value never counts
// as a mate.
//
// En passant: a table holds boards without that right. A double step leads to a position that
// has it; such a position is judged from its moves (its board's value, or the en-passant
// capture's line when that is shorter).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/global_register.h"

namespace tarnwick::tables {

struct TGeneratorProgress {
    std::string m_sPosType;
    int m_nLevel = 0;          // the mate length being searched for
    int m_nAtLeast = 0;        // the longest mate known to be reachable through successors
    std::uint64_t m_nDone = 0; // indexes of this level done
    std::uint64_t m_nTotal = 0;
};

struct TGeneratorOptions {
    std::uint32_t m_nThreads = 1;
    // Called on the calling thread between pieces of work.
    std::function<void(const TGeneratorProgress&)> m_fnProgress;
    // Set by another thread (Ctrl-C) to stop; a stopped run writes nothing.
    const std::atomic<bool>* m_pbStop = nullptr;
};

struct TGeneratorResult {
    bool m_bOk = false;
    bool m_bStopped = false;
    std::string m_sError;
    std::vector<std::string> m_asMade;      // the types generated, successors first
    std::filesystem::path m_dataFile;       // of the asked type
    std::uint64_t m_nIndexes = 0;
    std::uint8_t m_nLongestMate = 0;
    std::uint64_t m_nBytes = 0;
    double m_dSeconds = 0;
};

// Generates the type (any letter order) and every missing successor into the map's folders;
// existing tables with valid manifests are reused.
[[nodiscard]] TGeneratorResult GeneratePrecalculatedData(TGlobalRegisterMap& map, std::string_view sPosType,
                                                         const TGeneratorOptions& options);

struct TVerifyResult {
    bool m_bOk = false;
    std::string m_sError;
    std::filesystem::path m_dataFile;
    std::uint64_t m_nChecked = 0;
    std::uint64_t m_nMismatches = 0;
    std::uint64_t m_nFirstMismatch = 0;
};

// Recomputes every value of the type's data file from the values one move later (its own and
// its successors', which must be verified) and, when all agree, writes its manifest.
[[nodiscard]] TVerifyResult VerifyPrecalculatedData(TGlobalRegisterMap& map, std::string_view sPosType,
                                                    const TGeneratorOptions& options);

// The value recomputed for one White-to-move index from its successors' stored values: 0 no
// mate, n mate in n, 255 when an unknown successor value leaves it open. Broken and illegal
// indexes give 0. Needs every successor register in the map.
[[nodiscard]] std::uint8_t RecomputeValue(TGlobalRegisterMap& map, const TGlobalRegister& reg, std::uint64_t nIndex);

struct TTableListing {
    std::string m_sPosType;
    std::filesystem::path m_dataFile;
    bool m_bVerified = false;
    std::string m_sWhyNot;
};
// Every data file under the folders' trees, with whether its manifest holds.
[[nodiscard]] std::vector<TTableListing> ListPrecalculatedData(const TTableFolders& folders);

}  // namespace tarnwick::tables
