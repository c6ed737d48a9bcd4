// The White move trial with the single-threaded level search installed: under its two-survivor
// rule the trial asks the level search about a reply that takes a White officer, and the mates it
// remembers from that search are mates in plain chess.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/levelmate/find_mate_level.h"
#include "engine/ordering/trial/white_move_trial.h"
#include "engine/search/hooks/level_search_hooks.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

std::atomic<int> g_nLevelCalls{0};
TLevelSearchFn g_fnRegistered = nullptr;

// The registered search, counted.
TSearchResult CountedSingleThreaded(TChessboard& node, std::uint16_t nDepth) {
    g_nLevelCalls.fetch_add(1);
    const TSearchResult r = g_fnRegistered(node, nDepth);
    // Every answer of mate is a mate within the depth and the plies.
    if (r == RESULT_MATE && node.Heur == 0) {
        TChessboard copy = node;
        EXPECT_TRUE(test::ReferenceWhiteMates(copy, std::min<int>(nDepth, (node.m_nMoves + 1) / 2)));
    }
    return r;
}

TEST(LevelTrial, RememberedMatesComeFromTheLevelSearchAndAreReal) {
    InstallMoveOrdering();
    RegisterFindMateLevelInstances();
    TLevelSearchHooks hooks = LevelSearchHooks();
    ASSERT_NE(hooks.m_fnSingleThreaded, nullptr);
    g_fnRegistered = hooks.m_fnSingleThreaded;
    hooks.m_fnSingleThreaded = &CountedSingleThreaded;
    SetLevelSearchHooks(hooks);
    g_nLevelCalls.store(0);
    const char* aFens[] = {
        "7k/6pp/6Q1/p1p5/P1P5/8/3n4/1n4KR w - - 0 1",
        "b6k/5Rpp/4b2p/p1p5/P1P5/2p5/6Q1/6K1 w - - 0 1",
        "7k/Q5pp/3R4/p1p5/P1P5/2b1p3/6p1/6K1 w - - 0 1",
    };
    std::size_t nRemembered = 0;
    for (const char* szFen : aFens) {
        TFenRoot root(szFen, 4);
        root.StartSearch(1);
        TChessboard& node = *root.m_pNode;
        TMove aCands[256];
        const int nCands = GenerateWhiteMoveList(node, aCands);
        for (int c = 0; c < nCands; ++c) {
            TWhiteMoveTrialRecord rec(aCands[c]);
            (void)WhiteMoveTrial<TTrialKind::SinglePosition>(node, rec, false, false, false, false);
        }
        for (const TRememberedMate& mate : root.m_problem.m_setRememberedMates) {
            TChessboard b = node;
            std::memcpy(b.m_board, mate.m_aBoard.data(), 64);
            b.m_pParent = nullptr;
            b.m_pSearchData = nullptr;
            ASSERT_TRUE(b.UpdateFromBoard(true));
            b.m_nMoves = b.m_nRootMoves = mate.m_nMoves;
            EXPECT_TRUE(test::ReferenceWhiteMates(b, (mate.m_nMoves + 1) / 2)) << szFen;
            ++nRemembered;
        }
    }
    hooks.m_fnSingleThreaded = g_fnRegistered;
    SetLevelSearchHooks(hooks);
    EXPECT_GT(g_nLevelCalls.load(), 0);
    EXPECT_GT(nRemembered, 0u);
}

}  // namespace
}  // namespace tarnwick
