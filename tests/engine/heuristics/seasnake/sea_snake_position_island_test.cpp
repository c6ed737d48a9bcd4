// The island per position: the root's island is stored by the detection, a White pawn move builds
// the island of the new structure once, king moves and the shuttling piece's moves find it again,
// and the threads cloned from a search share the islands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/movegen.h"
#include "engine/heuristics/seasnake/island_candidates.h"
#include "engine/heuristics/seasnake/island_map.h"
#include "engine/heuristics/seasnake/sea_snake_detection.h"
#include "engine/heuristics/seasnake/sea_snake_position_island.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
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

// A move of a White man with guard duties refreshes the island; a White guard without duties does
// not. The man is traced to the square it stood on when the pattern was found: the root's own
// square, or, when the pattern was found after one of the root's first moves, the square after it.
TEST(SeaSnakePositionIsland, RefreshDueWhenAManWithGuardDutiesMoves) {
    struct TCase {
        const char* szWhy;
        std::vector<const char*> vMoves;
        const char* szDutyMan;    // nullptr: no duties
        const char* szGuard;      // nullptr: no guards
        bool bKeyMoves;           // the pattern was found after the root's first move
        bool bDue;
    };
    const TCase kCases[] = {
        {"no duties", {"e6e7", "a7b8"}, nullptr, nullptr, false, false},
        {"the king has duties", {"e6e7", "a7b8"}, "e6", nullptr, false, true},
        {"a guard without duties", {"e6e7", "a7b8"}, nullptr, "e6", false, false},
        {"another man has duties", {"e6e7", "a7b8"}, "h6", nullptr, false, false},
        {"traced back to the root", {"e6e7", "a7b8", "e7e6", "b8a7"}, "e6", nullptr, false, true},
        {"the root's move not walked", {"e6e7", "a7b8", "e7e6", "b8a7"}, "e7", nullptr, true, true},
        {"the root's move walked", {"e6e7", "a7b8", "e7e6", "b8a7"}, "e7", nullptr, false, false},
        {"the root's move not walked", {"e6e7", "a7b8", "e7e6", "b8a7"}, "e6", nullptr, true, false},
    };
    for (const TCase& c : kCases) {
        TDetectedLine line;
        TSearchStatePlain& td = ThreadState(line.m_root);
        td.m_SeaSnakeDutyMen.Clear();
        td.m_SeaSnakeGuards.Clear();
        if (c.szDutyMan) td.m_SeaSnakeDutyMen.Add(String2Square(c.szDutyMan));
        if (c.szGuard) td.m_SeaSnakeGuards.Add(String2Square(c.szGuard));
        td.m_nSeaSnakeKeyMoves = c.bKeyMoves ? 1 : 0;
        TChessboard* pNode = &line.m_root;
        for (const char* szMove : c.vMoves) pNode = &line.m_line.Play(szMove);
        EXPECT_EQ(IsIslandRefreshDue(*pNode, line.Record()), c.bDue) << c.szWhy;
    }
}

// The detection keeps the keys of its guard-duties map as the White men with duties.
TEST(SeaSnakePositionIsland, DetectionKeepsTheMenWithGuardDuties) {
    TDetectedLine line;
    TSeaSnakeDetection d = DetectSeaSnake(line.m_root);
    ASSERT_FALSE(d.m_record.IsVoid());
    d.m_duties.clear();
    d.m_duties[std::uint8_t(String2Square("h6"))][std::uint8_t(String2Square("g8"))].Add(std::uint8_t(String2Square("h7")));
    StoreSeaSnakeDetection(line.m_root, d);
    const TSquareList& men = ThreadState(line.m_root).m_SeaSnakeDutyMen;
    EXPECT_EQ(men.m_count, 1);
    EXPECT_TRUE(men.Contains(std::uint8_t(String2Square("h6"))));
}

// An island built below the root searches its own tempo step: the cache entry keeps the turn-back
// square and the route cache of that build, the same as a build of the position on its own.
TEST(SeaSnakePositionIsland, BuildBelowTheRootKeepsItsTurnBackAndRoutes) {
    TDetectedLine line;
    const TSeaSnakeState record = line.Record();
    const TAnalysisEntryPtr pRoot = ChooseIslandAnalysis(line.m_root, record);
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->m_analysis.m_ucTurnBack, record.m_IslandStep);
    line.m_line.Play("c5c6");
    TChessboard& node = line.m_line.Play("a7b8");
    ASSERT_TRUE(IsIslandRefreshDue(node, record));
    TSeaSnakeState own = record;
    std::map<std::uint8_t, TSquareList> opened;
    TChessboard copy = node;
    const TIslandMap map = BuildIslandMap(copy, own, opened, nullptr, TTickClock{});
    const TAnalysisEntryPtr p = ChooseIslandAnalysis(node, record);
    ASSERT_NE(own.m_IslandStep, 255);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, pRoot);
    EXPECT_EQ(p->m_aIsland, map.Squares);
    EXPECT_EQ(p->m_analysis.m_ucTurnBack, own.m_IslandStep);
    EXPECT_TRUE(map.IsOpen(own.m_IslandStep));
    EXPECT_EQ(p->m_analysis.m_routes.size(), opened.size());
    for (const auto& [nSq, steps] : opened) {
        ASSERT_EQ(p->m_analysis.m_routes.count(nSq), 1u) << SquareToString(nSq);
        EXPECT_EQ(p->m_analysis.m_routes.at(nSq).m_count, steps.m_count) << SquareToString(nSq);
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
