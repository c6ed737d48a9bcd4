// The island per position: the root's island is stored by the detection, a White pawn move builds
// the island of the new structure once, king moves and the shuttling piece's moves find it again,
// and the threads cloned from a search share the islands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/movegen.h"
#include "engine/heuristics/island_candidates.h"
#include "engine/heuristics/sea_snake_detection.h"
#include "engine/heuristics/sea_snake_position_island.h"
#include "engine/search/move_lists.h"
#include "engine/search/search_thread_data.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

// The bishop shuttles a7-b8 while the White king walks; the detection sees it at the root.
struct TDetectedLine {
    test::TPlayedLine m_line{"6k1/b7/4KP1P/2Pp4/3P4/8/8/8 w - -", 8};
    TChessboard& m_root;
    TDetectedLine() : m_root(m_line.Node()) {
        AttachSearchData(m_root);
        ApplySeaSnakeDetection(m_root);
    }
    ~TDetectedLine() { FreeSearchData(m_root); }
    TDetectedLine(const TDetectedLine&) = delete;
    TDetectedLine& operator=(const TDetectedLine&) = delete;
    const TSeaSnakeState& Record() { return ThreadState(m_root).m_SeaSnake; }
};

TEST(SeaSnakePositionIsland, BuiltOncePerStructureAndFoundAgain) {
    TDetectedLine line;
    ASSERT_NE(line.m_root.Heur & SH_SEASNAKE, 0u);
    ASSERT_EQ(ThreadState(line.m_root).m_bSeaSnakeIslandSet, 1);
    const TSeaSnakeState record = line.Record();
    TAnalysisCache& cache = IslandAnalyses(line.m_root);
    ASSERT_EQ(cache.Size(), 1u);
    const TAnalysisEntryPtr pRoot = ChooseIslandAnalysis(line.m_root, record);
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->m_aIsland, ThreadState(line.m_root).m_aSeaSnakeIsland);

    // A White pawn move changes the structure: its island is built once.
    line.m_line.Play("c5c6");
    TChessboard& afterPawn = line.m_line.Play("a7b8");
    EXPECT_TRUE(IsIslandRefreshDue(afterPawn, record));
    const TAnalysisEntryPtr pPawn = ChooseIslandAnalysis(afterPawn, record);
    ASSERT_NE(pPawn, nullptr);
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(ChooseIslandAnalysis(afterPawn, record), pPawn);
    EXPECT_EQ(cache.Size(), 2u);

    // The king steps and the bishop shuttles back: no refresh, the same structure's island.
    line.m_line.Play("e6e7");
    TChessboard& afterKing = line.m_line.Play("b8a7");
    EXPECT_FALSE(IsIslandRefreshDue(afterKing, record));
    const TAnalysisEntryPtr pKing = ChooseIslandAnalysis(afterKing, record);
    ASSERT_NE(pKing, nullptr);
    EXPECT_EQ(pKing->m_aIsland, pPawn->m_aIsland);
    EXPECT_EQ(cache.Size(), 2u);

    // A thread cloned from this one holds the same islands.
    TChessboard clone;
    CopyNodeWithSearchData(clone, line.m_root);
    EXPECT_EQ(&IslandAnalyses(clone), &cache);
    FreeSearchData(clone);
}

// What makes a refresh due: a table of two-ply lines from the root.
TEST(SeaSnakePositionIsland, RefreshDueWhenThePawnsChange) {
    struct TCase {
        const char* szWhite;
        const char* szBlack;
        bool bDue;
    };
    const TCase kCases[] = {
        {"c5c6", "a7b8", true},   // a White pawn move
        {"e6e7", "a7b8", false},  // a king step and the shuttle
        {"e6d5", "a7b8", true},   // the king takes a Black pawn
    };
    for (const TCase& c : kCases) {
        TDetectedLine line;
        line.m_line.Play(c.szWhite);
        TChessboard& node = line.m_line.Play(c.szBlack);
        EXPECT_EQ(IsIslandRefreshDue(node, line.Record()), c.bDue) << c.szWhite << " " << c.szBlack;
    }
}

// The square the king approaches through, with the shuttling piece lifted: free here (the race
// scorer orders the walk), covered by the g3 pawn in the other position.
TEST(SeaSnakePositionIsland, ApproachSquareFreeAfterLifting) {
    TDetectedLine line;
    const TChessboard before = line.m_root;
    EXPECT_TRUE(IsPendulumSquareFreeAfterLifting(line.m_root, line.Record()));
    EXPECT_EQ(std::memcmp(&before, &line.m_root, sizeof before), 0);
    test::TPlayedLine hints("8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn w - -", 15);
    TSeaSnakeState record;
    record.m_FirstSquare = 6;    // g1, where the bishop stands
    record.m_SecondSquare = 15;  // h2
    record.m_ManCode = BLACK_BISHOP;
    EXPECT_FALSE(IsPendulumSquareFreeAfterLifting(hints.Node(), record));
}

// Both scorers only order: every move comes back once, and the race scorer's pushed pawns and
// lifted pieces leave the node as it was, along a line of the walk.
TEST(SeaSnakePositionIsland, ScorersOnlyOrder) {
    TDetectedLine line;
    const TSeaSnakeState record = line.Record();
    const auto Key = [](const TMove& m) { return (m.m_from << 16) | (m.m_to << 8) | m.PromotionKind(); };
    for (const char* szMove : {"", "c5c6", "a7b8", "e6d5", "b8a7"}) {
        TChessboard& node = *szMove ? line.m_line.Play(szMove) : line.m_line.Node();
        if (!node.WhiteToMove()) continue;
        const TAnalysisEntryPtr pEntry = ChooseIslandAnalysis(node, record);
        ASSERT_NE(pEntry, nullptr) << szMove;
        TMove aAll[kMoveListCapacity];
        const int nAll = GenerateAllWhiteMoves(node, aAll);
        std::vector<int> vAll;
        for (int i = 0; i < nAll; ++i) vAll.push_back(Key(aAll[i]));
        std::sort(vAll.begin(), vAll.end());
        for (const bool bRace : {false, true}) {
            TMove aMoves[kMoveListCapacity];
            std::copy(aAll, aAll + nAll, aMoves);
            const TChessboard before = node;
            const int n = bRace ? ScoreIslandMovesWithPawnRace(node, record, nAll, aMoves, record.m_IslandStep,
                                                               record.m_TargetSquare, 255, pEntry->m_aIsland)
                                : ScoreIslandMoves(node, record, nAll, aMoves, record.m_IslandStep,
                                                   record.m_TargetSquare, 255, pEntry->m_aIsland);
            EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << szMove << " race " << bRace;
            std::vector<int> vScored;
            for (int i = 0; i < n; ++i) vScored.push_back(Key(aMoves[i]));
            std::sort(vScored.begin(), vScored.end());
            EXPECT_EQ(vScored, vAll) << szMove << " race " << bRace;
        }
    }
}

}  // namespace
}  // namespace tarnwick
