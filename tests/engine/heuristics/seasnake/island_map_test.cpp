// The island map: the record's squares, squares Black covers, pawn-guarded squares and the
// king's tempo step.
#include "engine/heuristics/seasnake/island_map.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/heuristics/seasnake/island_king_square.h"
#include "engine/heuristics/seasnake/sea_snake_analysis.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

std::uint8_t Sq(const char* sz) { return std::uint8_t(String2Square(sz)); }

using TRoot = test_heuristics::TSearchRoot;

TSeaSnakeState Record(const char* szFirst, const char* szSecond, const char* szTarget) {
    TSeaSnakeState r;
    r.m_FirstSquare = Sq(szFirst);
    r.m_SecondSquare = Sq(szSecond);
    r.m_TargetSquare = Sq(szTarget);
    r.m_ManCode = BLACK_BISHOP;
    return r;
}

// Black has no move wherever the White king stands (its king is boxed in, its pawn blocked), so
// every square Black does not cover is open; d5 covers c4 and e4.
const char* const kBoxed = "7k/8/5N1P/3p4/3P4/8/8/K7 w - -";
// The same pawn pinned by the bishop h1 along the diagonal through e4 to the king a8.
const char* const kPinnedAlong = "k7/3N4/PP6/3p4/3P4/8/8/K6B w - -";
// The pawn pinned on its rank by the rook a5: neither capture is free.
const char* const kPinnedAcross = "8/8/8/R2p3k/3P4/8/8/K7 w - -";

TEST(IslandMap, Classification) {
    const struct {
        const char* szName;
        const char* szFen;
        const char* szSquare;
        std::int8_t nValue;
    } aCases[] = {
        {"first square", kBoxed, "a3", ISLAND_CLOSED},
        {"second square", kBoxed, "a4", ISLAND_CLOSED},
        {"target", kBoxed, "a5", ISLAND_OPEN},
        {"free square", kBoxed, "e2", ISLAND_OPEN},
        {"a White man's square", kBoxed, "d4", ISLAND_CLOSED},
        {"the Black pawn's square, taken", kBoxed, "d5", ISLAND_OPEN},
        {"covered by the king on the seventh rank", kBoxed, "g7", ISLAND_CLOSED},
        {"covered by the unpinned pawn", kBoxed, "e4", ISLAND_PAWN_GUARDED},
        {"covered by the unpinned pawn", kBoxed, "c4", ISLAND_PAWN_GUARDED},
        {"pawn pinned along its capture", kPinnedAlong, "e4", ISLAND_PAWN_GUARDED},
        {"pawn pinned off its capture", kPinnedAlong, "c4", ISLAND_CLOSED},
        {"pawn pinned on its rank", kPinnedAcross, "e4", ISLAND_CLOSED},
        {"pawn pinned on its rank", kPinnedAcross, "c4", ISLAND_CLOSED},
    };
    for (const auto& c : aCases) {
        TRoot r(c.szFen, 29);
        TSeaSnakeState record = Record("a3", "a4", "a5");
        std::map<std::uint8_t, TSquareList> opened;
        const TChessboard before = r.m_node;
        const TIslandMap map = BuildIslandMap(r.m_node, record, opened, nullptr, TTickClock{});
        EXPECT_EQ(map.Squares[Sq(c.szSquare)], c.nValue) << c.szName << " " << c.szSquare;
        EXPECT_TRUE(SameBytes(before, r.m_node)) << c.szName;
        // Without a cache the tempo step is searched over the map itself: where it finds one it
        // is an open square; on the boxed board the first depth finds it next to the target.
        if (c.szFen == kBoxed) {
            ASSERT_NE(record.m_IslandStep, 255) << c.szName;
            EXPECT_EQ(KingDistance(record.m_IslandStep, Sq("a5")), 1) << c.szName;
        }
        if (record.m_IslandStep != 255) {
            EXPECT_TRUE(map.IsOpen(record.m_IslandStep)) << c.szName;
        }
        for (const std::int8_t v : map.Squares) EXPECT_GE(v, ISLAND_PAWN_GUARDED);
    }
}

TEST(IslandMap, RepliesThatEscapeCloseTheSquare) {
    // Black's king has moves: with White's king on e2 nothing mates after them.
    TRoot r("7k/8/8/8/8/8/8/K7 w - -", 29);
    TSquareList steps;
    bool bGuarded = true;
    EXPECT_FALSE(CanWhiteKingReachSquare(r.m_node, 4, 1, Record("a3", "a4", "a5"), &steps, &bGuarded));
    EXPECT_FALSE(bGuarded);
    EXPECT_EQ(steps.m_count, 0);
}

// After a White capture Black checks with a pawn on f5: the forcing win passes the reply over
// when the White king may take the pawn there and hold the square (after the d-pawn's steps the
// rook mates on a8), not when another Black man defends f5, when nothing checks, when the king
// could not hold f5 (a free Black rook checks it away), or with too few plies left to ask.
TEST(IslandMap, CheckingPawnTakenByTheKing) {
    const struct {
        const char* szName;
        const char* szFen;
        int nPlies;
        bool bTaken;
    } aCases[] = {
        {"held", "7k/3p3p/1P5P/5p2/2B1KP2/8/8/R7 w - -", 9, true},
        {"defended by the g6 pawn", "7k/3p3p/1P4pP/5p2/2B1KP2/8/8/R7 w - -", 9, false},
        {"no check", "7k/3p3p/1P5P/5p2/2B2P2/3K4/8/R7 w - -", 9, false},
        {"Black escapes with the king on f5", "7k/3p3p/1P5P/5p2/2B1KP2/8/r7/R7 w - -", 9, false},
        {"too few plies", "7k/3p3p/1P5P/5p2/2B1KP2/8/8/R7 w - -", 3, false},
    };
    for (const auto& c : aCases) {
        TRoot r(c.szFen, c.nPlies);
        const TChessboard before = r.m_node;
        TSquareList steps;
        const TMove move = MakeMove(Sq("f6"), Sq("f5"));
        EXPECT_EQ(IsCheckingPawnTakenByKing(r.m_node, move, TSeaSnakeState{}, &steps), c.bTaken) << c.szName;
        EXPECT_TRUE(SameBytes(before, r.m_node)) << c.szName;
    }
}

// The escape tests of the continuation tests, Black to move with the king boxed on h8 and the rook
// two moves from mating on the b-file. Each quiet pawn move is mated in two but not in one: the
// short form counts it as an escape, the full form answers it. With the a-pawn alone a6 leads to
// stalemate, an escape for both, unless it is the excluded move: the only reply, never examined.
TEST(IslandMap, EscapeTestsAfterAWhiteMove) {
    const struct {
        const char* szName;
        const char* szFen;
        const char* szExcluded;  // nullptr: none
        bool bShortEscape;
        bool bFullEscape;
    } aCases[] = {
        {"mated in two, not in one", "7k/p1p2K2/6P1/P7/8/8/7P/R7 b - -", nullptr, true, false},
        {"stalemate", "7k/p4K2/6P1/P7/8/8/7P/R7 b - -", nullptr, true, true},
        {"the only reply excluded", "7k/p4K2/6P1/P7/8/8/7P/R7 b - -", "a7a6", false, false},
        {"mated in one", "7k/p4K2/6P1/P7/8/8/7P/1R6 b - -", nullptr, false, false},
    };
    for (const auto& c : aCases) {
        TRoot r(c.szFen, 6);
        const TChessboard before = r.m_node;
        const int nExcluded =
            c.szExcluded ? ExcludedMove(MakeMove(String2Square(std::string(c.szExcluded, 2).c_str()),
                                                 String2Square(std::string(c.szExcluded + 2, 2).c_str())))
                         : -1;
        EXPECT_EQ(CanBlackEscapeAfterWhiteMoveShort(r.m_node, nExcluded), c.bShortEscape) << c.szName;
        EXPECT_EQ(CanBlackEscapeAfterWhiteMove(r.m_node, nExcluded), c.bFullEscape) << c.szName;
        EXPECT_TRUE(SameBytes(before, r.m_node)) << c.szName;
    }
}

TEST(IslandMap, StoredWithTheStepSearched) {
    TRoot r(kBoxed, 29);
    TAnalysisCache cache(MakeSeaSnakeAnalysisFunctions());
    TSeaSnakeState record = Record("a3", "a4", "c2");
    std::map<std::uint8_t, TSquareList> opened;
    int nReads = 0;
    const TIslandMap map = BuildIslandMap(r.m_node, record, opened, &cache, [&nReads] {
        ++nReads;
        return std::uint64_t(0);
    });
    EXPECT_EQ(cache.Size(), 1u);
    ASSERT_NE(record.m_IslandStep, 255);
    EXPECT_TRUE(map.IsOpen(record.m_IslandStep));
    EXPECT_LE(KingDistance(record.m_IslandStep, Sq("c2")), 1);
    EXPECT_EQ(nReads, 2) << "the first depth finds the step";
    // The cache builds the same map for itself.
    TSeaSnakeSquares key;
    key.m_aSquare[0] = Sq("a3");
    key.m_aSquare[1] = Sq("a4");
    key.m_aSquare[2] = Sq("c2");
    key.m_nFlag = 1;
    key.m_nPieceCode = BLACK_BISHOP;
    TAnalysisCache fresh(MakeSeaSnakeAnalysisFunctions());
    const TAnalysisEntryPtr p = fresh.GetOrCompute(r.m_node, Sq("a3"), Sq("a4"), &key);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_aIsland, map.Squares);
}

// No turn-back square (no target to turn back to) and men to follow: the map is built again with
// the squares the tracked men stand on open, the pendulum's own squares included; the cache keeps
// the second map. A found step, or nothing tracked, leaves the first map.
TEST(IslandMap, RefinedWithTheTrackedMenWhenNoStepIsFound) {
    const struct {
        const char* szName;
        bool bTarget;
        bool bTracked;
        bool bCache;
        std::int8_t nWhitePawn;  // d4, a White man's square
        std::int8_t nFirst;      // a3, the pendulum's first square
    } aCases[] = {
        {"no step, men tracked", false, true, false, ISLAND_OPEN, ISLAND_OPEN},
        {"no step, men tracked, cached", false, true, true, ISLAND_OPEN, ISLAND_OPEN},
        {"no step, nothing tracked", false, false, true, ISLAND_CLOSED, ISLAND_CLOSED},
        {"a step found", true, true, true, ISLAND_CLOSED, ISLAND_CLOSED},
    };
    for (const auto& c : aCases) {
        TRoot r(kBoxed, 29);
        TChessProblem problem;
        r.m_node.m_pProblem = &problem;
        if (c.bTracked) problem.m_TrackedMen = {Sq("d4"), Sq("a3")};
        TSeaSnakeState record = Record("a3", "a4", "c2");
        if (!c.bTarget) record.m_TargetSquare = 255;
        TAnalysisCache cache(MakeSeaSnakeAnalysisFunctions());
        std::map<std::uint8_t, TSquareList> opened;
        const TChessboard before = r.m_node;
        const TIslandMap map =
            BuildIslandMap(r.m_node, record, opened, c.bCache ? &cache : nullptr, [] { return std::uint64_t(0); });
        EXPECT_EQ(map.Squares[Sq("d4")], c.nWhitePawn) << c.szName;
        EXPECT_EQ(map.Squares[Sq("a3")], c.nFirst) << c.szName;
        EXPECT_EQ(map.Squares[Sq("e2")], ISLAND_OPEN) << c.szName;
        EXPECT_EQ(record.m_IslandStep == 255, !c.bTarget) << c.szName;
        EXPECT_TRUE(SameBytes(before, r.m_node)) << c.szName;
        if (c.bCache) {
            TSeaSnakeSquares key;
            key.m_aSquare[0] = Sq("a3");
            key.m_aSquare[1] = Sq("a4");
            key.m_aSquare[2] = record.m_TargetSquare;
            key.m_nFlag = 1;
            key.m_nPieceCode = BLACK_BISHOP;
            const TAnalysisEntryPtr p = cache.Find(r.m_node, Sq("a3"), Sq("a4"), &key);
            ASSERT_TRUE(p) << c.szName;
            EXPECT_EQ(p->m_aIsland, map.Squares) << c.szName;
            EXPECT_EQ(cache.Size(), 1u) << c.szName;
        }
    }
}

// The queen takes the rook and every reply of the lone king loses to a mate in four, but only with
// quiet queen moves that the short forcing searches do not try: the probe-backed forcing win (the
// strongest reply test's) finds it, the plain and nested ones do not.
TEST(IslandMap, ProbeBackedForcingWinCountsAMateInFourAfterTheCapture) {
    const TSeaSnakeState none;
    const struct {
        const char* szFen;
    } aCases[] = {{"8/5r2/8/k2K4/8/8/5Q2/8 w - -"}, {"5r2/6Q1/8/8/k7/8/4K3/8 w - -"}};
    for (const auto& c : aCases) {
        TRoot r(c.szFen, 9);
        const TChessboard before = r.m_node;
        EXPECT_FALSE(HasWhiteForcingWin(r.m_node, 0, nullptr, none)) << c.szFen;
        EXPECT_FALSE(HasWhiteForcingWinNested(r.m_node, 0, nullptr, none)) << c.szFen;
        EXPECT_TRUE(HasWhiteForcingWinWithProbe(r.m_node, 0, nullptr, none)) << c.szFen;
        EXPECT_TRUE(SameBytes(before, r.m_node)) << c.szFen;
    }
}

}  // namespace
}  // namespace tarnwick
