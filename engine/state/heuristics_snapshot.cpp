#include "engine/state/heuristics_snapshot.h"

#include <cstring>
#include <type_traits>

#include "core/heuristic_flags.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// The block's layout; only this file reads it.
struct TSnapshotSearchState {
    std::uint32_t m_uFFMSavedHeur;
    std::int16_t m_nBlockBlackPawnsLevel;
    TDLFUList m_DLFU;
    TSeaSnakeState m_SeaSnake;
    std::uint8_t m_ucSeaSnakeTarget, m_ucSeaSnakeIslandStep;
    std::int8_t m_cSeaSnakeLevel;
    std::uint8_t m_ucFFMPassLevel, m_ucFFMDepth, m_ucFFMStartPassLevel, m_bFFMCustom, m_ucFFMCustomDepth,
        m_bFFMPreliminary;
    std::int8_t m_cVerifyHeuristics;
    std::uint8_t m_cKeyFigureSquare, m_ucKeyShieldSquare;
    std::uint8_t m_bAutoRelaxHeuristics, m_bDLFUDynamic;
    std::uint8_t m_bHeuristicsFallback;
};
static_assert(sizeof(TSnapshotSearchState) <= kSnapshotSearchStateBytes);
static_assert(std::is_trivially_copyable_v<TSnapshotSearchState>);

}  // namespace

void SaveHeuristicSearchState(const TChessboard& node, std::array<std::uint8_t, kSnapshotSearchStateBytes>& aState) {
    aState.fill(0);
    if (!node.m_pSearchData) return;
    const TSearchStatePlain& td = ThreadState(node);
    const TSnapshotSearchState s{td.m_uFFMSavedHeur,
                                 td.m_nBlockBlackPawnsLevel,
                                 td.m_DLFU,
                                 td.m_SeaSnake,
                                 td.m_ucSeaSnakeTarget,
                                 td.m_ucSeaSnakeIslandStep,
                                 td.m_cSeaSnakeLevel,
                                 td.FFMPassLevel,
                                 td.m_ucFFMDepth,
                                 td.m_ucFFMStartPassLevel,
                                 td.m_bFFMCustom,
                                 td.m_ucFFMCustomDepth,
                                 td.m_bFFMPreliminary,
                                 td.VerifyHeuristics,
                                 td.m_cKeyFigureSquare,
                                 td.m_ucKeyShieldSquare,
                                 td.m_bAutoRelaxHeuristics,
                                 td.m_bDLFUDynamic,
                                 td.m_bHeuristicsFallback};
    std::memcpy(aState.data(), &s, sizeof s);
}

void RestoreHeuristicSearchState(TChessboard& node, const std::array<std::uint8_t, kSnapshotSearchStateBytes>& aState) {
    if (!node.m_pSearchData) return;
    TSnapshotSearchState s;
    std::memcpy(&s, aState.data(), sizeof s);
    TSearchStatePlain& td = ThreadState(node);
    td.m_uFFMSavedHeur = s.m_uFFMSavedHeur;
    td.m_nBlockBlackPawnsLevel = s.m_nBlockBlackPawnsLevel;
    td.m_DLFU = s.m_DLFU;
    for (std::size_t i = 0; i < td.m_DLFU.m_aucSquares.size(); ++i) {
        std::uint8_t& rSq = td.m_DLFU.m_aucSquares[i];
        if (rSq != SQ_NONE) rSq = node.TrackSquareFromRoot(rSq);
        node.DLFUSquares[i] = rSq;
    }
    td.m_SeaSnake = s.m_SeaSnake;
    td.m_ucSeaSnakeTarget = s.m_ucSeaSnakeTarget;
    td.m_ucSeaSnakeIslandStep = s.m_ucSeaSnakeIslandStep;
    td.m_cSeaSnakeLevel = s.m_cSeaSnakeLevel;
    td.FFMPassLevel = s.m_ucFFMPassLevel;
    td.m_ucFFMDepth = s.m_ucFFMDepth;
    td.m_ucFFMStartPassLevel = s.m_ucFFMStartPassLevel;
    td.m_bFFMCustom = s.m_bFFMCustom;
    td.m_ucFFMCustomDepth = s.m_ucFFMCustomDepth;
    td.m_bFFMPreliminary = s.m_bFFMPreliminary;
    td.VerifyHeuristics = s.m_cVerifyHeuristics;
    td.m_cKeyFigureSquare = s.m_cKeyFigureSquare;
    td.m_ucKeyShieldSquare = s.m_ucKeyShieldSquare;
    td.m_bAutoRelaxHeuristics = s.m_bAutoRelaxHeuristics;
    td.m_bDLFUDynamic = s.m_bDLFUDynamic;
    td.m_bHeuristicsFallback = s.m_bHeuristicsFallback;
    if ((node.Heur & SH_KEYWHITEFIGURE) && td.m_cKeyFigureSquare < 64)
        td.m_bKeyLineStraight = node.m_board[td.m_cKeyFigureSquare] == WHITE_ROOK ? 1 : 0;
}

}  // namespace tarnwick
