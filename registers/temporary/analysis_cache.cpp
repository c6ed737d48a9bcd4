#include "registers/temporary/analysis_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tarnwick {

namespace {

constexpr std::uint8_t kNoSquare = 255;

[[nodiscard]] int FileOf(int nSq) noexcept { return nSq & 7; }
[[nodiscard]] int RankOf(int nSq) noexcept { return nSq >> 3; }

[[nodiscard]] std::uint8_t WhiteKingSquareOf(const std::uint8_t* pBoard) noexcept {
    for (std::uint8_t sq = 0; sq < 64; ++sq)
        if (pBoard[sq] == 0x41) return sq;
    return kNoSquare;
}

[[nodiscard]] bool IsBlackNonPawn(std::uint8_t c) noexcept { return (c & 0x80) != 0 && c != 0x82; }

// A Black bishop diagonally next to one square and on the file or rank of the other, or a Black
// rook orthogonally next to one square and on neither the file nor the rank of the other.
[[nodiscard]] std::uint8_t FindGuardNextTo(const std::uint8_t* pBoard, std::uint8_t s1, std::uint8_t s2) noexcept {
    const std::uint8_t aPairs[2][2] = {{s1, s2}, {s2, s1}};
    for (const auto& pair : aPairs) {
        const int a = pair[0], other = pair[1];
        if (a >= 64 || other >= 64) continue;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if (df == 0 && dr == 0) continue;
                const int f = FileOf(a) + df, r = RankOf(a) + dr;
                if (f < 0 || f > 7 || r < 0 || r > 7) continue;
                const int sq = f + 8 * r;
                const bool bSharesLine = f == FileOf(other) || r == RankOf(other);
                if (df != 0 && dr != 0 && pBoard[sq] == 0x84 && bSharesLine) return static_cast<std::uint8_t>(sq);
                if ((df == 0 || dr == 0) && pBoard[sq] == 0x88 && !bSharesLine) return static_cast<std::uint8_t>(sq);
            }
    }
    return kNoSquare;
}

// Depth-first walk from the king's square over its eight neighbours: open squares are entered,
// closed ones stop the walk, unknown ones are entered unless a Black pawn off the walk's path
// guards them.
void CollectKingRegion(const std::uint8_t* pBoard, const std::array<std::int8_t, 64>& aIsland, int nSq,
                       std::vector<std::uint8_t>& aRegion, std::vector<std::uint8_t>& aPath) {
    aRegion.push_back(static_cast<std::uint8_t>(nSq));
    aPath.push_back(static_cast<std::uint8_t>(nSq));
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int f = FileOf(nSq) + df, r = RankOf(nSq) + dr;
            if (f < 0 || f > 7 || r < 0 || r > 7) continue;
            const int n = f + 8 * r;
            if (std::find(aRegion.begin(), aRegion.end(), n) != aRegion.end()) continue;
            const std::int8_t v = aIsland[static_cast<std::size_t>(n)];
            if (v == 0 || v < -1) continue;
            if (v == -1) {
                bool bGuarded = false;
                for (const int dg : {-1, 1}) {
                    const int gf = f + dg, gr = r + 1;
                    if (gf < 0 || gf > 7 || gr > 7) continue;
                    const int g = gf + 8 * gr;
                    if (pBoard[g] == 0x82 && std::find(aPath.begin(), aPath.end(), g) == aPath.end()) bGuarded = true;
                }
                if (bGuarded) continue;
            }
            CollectKingRegion(pBoard, aIsland, n, aRegion, aPath);
        }
    aPath.pop_back();
}

}  // namespace

CCriticalSection& AnalysisCacheSection() {
    static CCriticalSection s_section(4000);
    return s_section;
}

TAnalysisMap::TAnalysisMap(const TAnalysisMap& other) {
    CSharedLockGuard guard(other.m_lock);
    m_groups = other.m_groups;
    m_routes = other.m_routes;
    m_ucTurnBack = other.m_ucTurnBack;
}

TAnalysisMap& TAnalysisMap::operator=(const TAnalysisMap& other) {
    if (this == &other) return *this;
    CSharedLockGuard source(other.m_lock);
    CExclusiveLockGuard target(m_lock);
    m_groups = other.m_groups;
    m_routes = other.m_routes;
    m_ucTurnBack = other.m_ucTurnBack;
    return *this;
}

bool TAnalysisCacheEntry::RegionHolds(std::uint8_t nSquare) const noexcept {
    return std::find(m_aRegion.begin(), m_aRegion.begin() + m_nRegion, nSquare) != m_aRegion.begin() + m_nRegion;
}

bool NormalizeForAnalysisCache(TBoard64& key, std::uint8_t s1, std::uint8_t s2, const TChessboard& node,
                               const TSeaSnakeSquares* pSeaSnake, const TAnalysisFunctions& functions) {
    std::memcpy(key.data(), node.m_board, 64);
    if (const std::uint8_t nKing = WhiteKingSquareOf(key.data()); nKing < 64) key[nKing] = 0;
    std::uint8_t nRemove = kNoSquare;
    if (pSeaSnake != nullptr && pSeaSnake->m_aSquare[0] != kNoSquare) {
        const std::uint8_t a = pSeaSnake->m_aSquare[0], b = pSeaSnake->m_aSquare[1];
        if (a < 64 && key[a] == pSeaSnake->m_nPieceCode) nRemove = a;
        else if (b < 64 && key[b] == pSeaSnake->m_nPieceCode) nRemove = b;
        else if (functions.fnFindLinedUpPiece) nRemove = functions.fnFindLinedUpPiece(node, *pSeaSnake);
    } else if (s1 < 64 && IsBlackNonPawn(key[s1])) {
        nRemove = s1;
    } else if (s2 < 64 && IsBlackNonPawn(key[s2])) {
        nRemove = s2;
    } else {
        nRemove = FindGuardNextTo(key.data(), s1, s2);
    }
    if (nRemove >= 64) return false;
    key[nRemove] = 0;
    return true;
}

void UpdateAnalysisForKing(const TChessboard& node, TAnalysisCacheEntry& entry, std::uint8_t t,
                           const TAnalysisFunctions& functions) {
    const std::uint8_t nKing = WhiteKingSquareOf(node.m_board);
    if (nKing >= 64) return;
    std::vector<std::uint8_t> aRegion, aPath;
    CollectKingRegion(node.m_board, entry.m_aIsland, nKing, aRegion, aPath);
    if (entry.m_nRegion == 0) {
        std::copy(aRegion.begin(), aRegion.end(), entry.m_aRegion.begin());
        entry.m_nRegion = static_cast<std::uint8_t>(aRegion.size());
    } else {
        for (const std::uint8_t sq : aRegion)
            if (!entry.RegionHolds(sq) && entry.m_nRegion < 64) entry.m_aRegion[entry.m_nRegion++] = sq;
    }
    if (functions.fnFindKingPath) {
        for (const std::uint8_t b : aRegion) {
            std::uint8_t nReported = kNoSquare;
            const std::int8_t v = functions.fnFindKingPath(node, b, t, entry.m_aIsland, entry.m_analysis, nReported);
            entry.m_aValues[b] = v;
            if (v > 0) entry.m_aTargets[b] = v == 1 ? t : nReported;
        }
    }
    if (functions.fnMarkCorners) functions.fnMarkCorners(entry);
}

TAnalysisEntryPtr TAnalysisCache::Find(const TChessboard& node, std::uint8_t s1, std::uint8_t s2,
                                       const TSeaSnakeSquares* pSeaSnake) {
    TChessboardRegisterItem key;
    NormalizeForAnalysisCache(key.m_board, s1, s2, node, pSeaSnake, m_functions);
    CCriticalSectionLock section(AnalysisCacheSection(), true);
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) return nullptr;
    const std::uint8_t nKing = WhiteKingSquareOf(node.m_board);
    if (it->second->m_nRegion != 0 && it->second->RegionHolds(nKing)) return it->second;
    // A new king square: the update goes into a copy that replaces the entry, so holders of
    // the old one keep a consistent snapshot.
    auto pUpdated = std::make_shared<TAnalysisCacheEntry>(*it->second);
    UpdateAnalysisForKing(node, *pUpdated, pSeaSnake != nullptr ? pSeaSnake->m_aSquare[2] : kNoSquare, m_functions);
    it->second = pUpdated;
    return pUpdated;
}

TAnalysisEntryPtr TAnalysisCache::GetOrCompute(const TChessboard& node, std::uint8_t s1, std::uint8_t s2,
                                               const TSeaSnakeSquares* pSeaSnake, bool bNeedTurnBack) {
    if (TAnalysisEntryPtr p = Find(node, s1, s2, pSeaSnake)) return p;
    if (!m_functions.fnBuildIslandMap) return nullptr;
    const TSeaSnakeSquares none;
    TAnalysisMap analysis;
    const std::array<std::int8_t, 64> aIsland =
        m_functions.fnBuildIslandMap(node, pSeaSnake != nullptr ? *pSeaSnake : none, analysis);
    if (pSeaSnake == nullptr || pSeaSnake->m_nFlag == kNoSquare) return nullptr;
    if (bNeedTurnBack && analysis.m_ucTurnBack == kNoSquare) return nullptr;
    Store(node, aIsland, pSeaSnake->m_aSquare[0], pSeaSnake->m_aSquare[1], pSeaSnake->m_aSquare[2], analysis,
          pSeaSnake);
    return Find(node, s1, s2, pSeaSnake);
}

void TAnalysisCache::StoreImpl(const TChessboard& node, const std::array<std::int8_t, 64>& aIsland, std::uint8_t s1,
                               std::uint8_t s2, std::uint8_t s3, const TAnalysisMap& analysis,
                               const TSeaSnakeSquares* pSeaSnake, bool bChecked) {
    TChessboardRegisterItem key;
    NormalizeForAnalysisCache(key.m_board, s1, s2, node, pSeaSnake, m_functions);
    auto mayStore = [&] {
        const auto it = m_entries.find(key);
        return it == m_entries.end() || it->second->m_bNearLeaves;
    };
    if (bChecked) {
        CCriticalSectionLock section(AnalysisCacheSection(), true);
        if (!mayStore()) return;
    }
    // The computation runs outside the section; two threads may compute the same entry and
    // the later store wins where replacement is allowed.
    auto pEntry = std::make_shared<TAnalysisCacheEntry>();
    pEntry->m_aIsland = aIsland;
    pEntry->m_analysis = analysis;
    UpdateAnalysisForKing(node, *pEntry, s3, m_functions);
    pEntry->m_bNearLeaves = node.m_nMoves < 9;
    CCriticalSectionLock section(AnalysisCacheSection(), true);
    if (bChecked && !mayStore()) return;
    m_entries[key] = std::move(pEntry);
}

void TAnalysisCache::Store(const TChessboard& node, const std::array<std::int8_t, 64>& aIsland, std::uint8_t s1,
                           std::uint8_t s2, std::uint8_t s3, const TAnalysisMap& analysis,
                           const TSeaSnakeSquares* pSeaSnake) {
    StoreImpl(node, aIsland, s1, s2, s3, analysis, pSeaSnake, true);
}

void TAnalysisCache::StoreUnchecked(const TChessboard& node, const std::array<std::int8_t, 64>& aIsland,
                                    std::uint8_t s1, std::uint8_t s2, std::uint8_t s3, const TAnalysisMap& analysis,
                                    const TSeaSnakeSquares* pSeaSnake) {
    StoreImpl(node, aIsland, s1, s2, s3, analysis, pSeaSnake, false);
}

std::size_t TAnalysisCache::Size() const {
    CCriticalSectionLock section(AnalysisCacheSection(), true);
    return m_entries.size();
}

void TAnalysisCache::Clear() {
    CCriticalSectionLock section(AnalysisCacheSection(), true);
    m_entries.clear();
}

}  // namespace tarnwick
