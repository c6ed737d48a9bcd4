// TAnalysisCache: per-problem results of the White king's escape analysis (the island map and
// what is derived from it), keyed by the board without the White king and without the Black
// man under study, so one entry serves every king square of the same structure. Only the
// king-dependent part is recomputed, and only when the king leaves the stored region.
//
// Entries are handed out as shared, immutable snapshots: an update for a new king square
// builds a new entry and replaces the old one under the cache's section, so a reader never sees
// an entry change under it, and an entry stays alive while anyone holds it.
//
// The analyses themselves (the island map, the king paths, the square groups) belong to the
// special-heuristics code; the cache takes them as callables.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/chessboard.h"
#include "platform/locks.h"
#include "registers/temporary/chessboard_register.h"

namespace tarnwick {

// What the island's searches keep inside an entry, with its lock: the king-path search's square
// groups, the route cache (per square, the squares the king may take next from it: a square the
// island opened only because some king steps from it win lists those steps) and the turn-back
// square the tempo step search found (255 none).
struct TAnalysisMap {
    std::map<std::uint64_t, std::int16_t> m_groups;
    std::map<std::uint8_t, TSquareList> m_routes;
    std::uint8_t m_ucTurnBack = 255;
    mutable CSpinRWLock m_lock;

    TAnalysisMap() = default;
    TAnalysisMap(const TAnalysisMap& other);
    TAnalysisMap& operator=(const TAnalysisMap& other);
};

struct TAnalysisCacheEntry {
    std::array<std::int8_t, 64> m_aIsland;   // -1 unknown, 0 closed, 1 open, 2 open and marked
    std::array<std::int8_t, 64> m_aValues;   // escape value per region square
    std::array<std::uint8_t, 64> m_aTargets; // per region square, the square of a positive value
    std::array<std::uint8_t, 64> m_aRegion{};
    std::uint8_t m_nRegion = 0;
    bool m_bNearLeaves = false;  // computed with fewer than 9 plies left: may be replaced
    TAnalysisMap m_analysis;

    TAnalysisCacheEntry() {
        m_aIsland.fill(-1);
        m_aValues.fill(-1);
        m_aTargets.fill(0xFF);
    }
    [[nodiscard]] bool RegionHolds(std::uint8_t nSquare) const noexcept;
};

using TAnalysisEntryPtr = std::shared_ptr<const TAnalysisCacheEntry>;

// The sea-snake record of the thread, as far as the cache reads it: first, second and third
// square (255 none), a flag byte (255 not set) and a piece code.
struct TSeaSnakeSquares {
    std::uint8_t m_aSquare[3] = {255, 255, 255};
    std::uint8_t m_nFlag = 255;
    std::uint8_t m_nPieceCode = 0;
};

// The analyses of the special-heuristics code that the cache calls.
struct TAnalysisFunctions {
    // FindKingPath from a square towards t over the island map: > 0 a path, with the square
    // it reports through nReported.
    std::function<std::int8_t(const TChessboard& node, std::uint8_t nFrom, std::uint8_t nTarget,
                              const std::array<std::int8_t, 64>& aIsland, const TAnalysisMap& analysis,
                              std::uint8_t& nReported)>
        fnFindKingPath;
    // The corner rule of the island analysis over the new region values (marks squares 2).
    std::function<void(TAnalysisCacheEntry& entry)> fnMarkCorners;
    // FindLinedUpPieceNearPair for the sea-snake record's two squares: a square or 255.
    std::function<std::uint8_t(const TChessboard& node, const TSeaSnakeSquares& seaSnake)> fnFindLinedUpPiece;
    // BuildIslandMap of the thread's island mode: the map, and in analysis its route cache and
    // turn-back square.
    std::function<std::array<std::int8_t, 64>(const TChessboard& node, const TSeaSnakeSquares& seaSnake,
                                              TAnalysisMap& analysis)>
        fnBuildIslandMap;
};

// The key of a node: its board without the White king and without one Black man. True when a
// Black man was removed.
bool NormalizeForAnalysisCache(TBoard64& key, std::uint8_t s1, std::uint8_t s2, const TChessboard& node,
                               const TSeaSnakeSquares* pSeaSnake, const TAnalysisFunctions& functions);

// Brings the entry up to date for the node's White king: region walk, merge, king paths
// towards t, corner marks.
void UpdateAnalysisForKing(const TChessboard& node, TAnalysisCacheEntry& entry, std::uint8_t t,
                           const TAnalysisFunctions& functions);

class TAnalysisCache {
public:
    explicit TAnalysisCache(TAnalysisFunctions functions) : m_functions(std::move(functions)) {}

    // The entry of the node's key, brought up to date for its king square; null when absent.
    [[nodiscard]] TAnalysisEntryPtr Find(const TChessboard& node, std::uint8_t s1, std::uint8_t s2,
                                         const TSeaSnakeSquares* pSeaSnake);
    // Find, computing and storing the island map when absent (only when the sea-snake record's
    // flag is set; otherwise null). With bNeedTurnBack a computed island whose tempo step search
    // found no turn-back square is not stored (null then).
    [[nodiscard]] TAnalysisEntryPtr GetOrCompute(const TChessboard& node, std::uint8_t s1, std::uint8_t s2,
                                                 const TSeaSnakeSquares* pSeaSnake, bool bNeedTurnBack = false);
    // Stores a new entry when the key is absent or its entry was computed near the leaves.
    void Store(const TChessboard& node, const std::array<std::int8_t, 64>& aIsland, std::uint8_t s1, std::uint8_t s2,
               std::uint8_t s3, const TAnalysisMap& analysis, const TSeaSnakeSquares* pSeaSnake);
    // The same without the presence test (the island refinement).
    void StoreUnchecked(const TChessboard& node, const std::array<std::int8_t, 64>& aIsland, std::uint8_t s1,
                        std::uint8_t s2, std::uint8_t s3, const TAnalysisMap& analysis,
                        const TSeaSnakeSquares* pSeaSnake);

    [[nodiscard]] std::size_t Size() const;
    void Clear();

private:
    void StoreImpl(const TChessboard& node, const std::array<std::int8_t, 64>& aIsland, std::uint8_t s1,
                   std::uint8_t s2, std::uint8_t s3, const TAnalysisMap& analysis, const TSeaSnakeSquares* pSeaSnake,
                   bool bChecked);

    TAnalysisFunctions m_functions;
    std::map<TChessboardRegisterItem, std::shared_ptr<TAnalysisCacheEntry>> m_entries;
};

// The one section that serialises every analysis cache of the process.
[[nodiscard]] CCriticalSection& AnalysisCacheSection();

}  // namespace tarnwick
