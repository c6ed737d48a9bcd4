// The White king's path over the island, the tempo step search and the island cache's callables.
#include "engine/heuristics/seasnake/island_king_path.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/heuristics/seasnake/sea_snake_analysis.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

std::uint8_t Sq(const char* sz) { return std::uint8_t(String2Square(sz)); }

std::array<std::int8_t, 64> MapOpen(std::initializer_list<const char*> open) {
    std::array<std::int8_t, 64> a;
    a.fill(0);
    for (const char* s : open) a[Sq(s)] = 1;
    return a;
}

std::array<std::int8_t, 64> AllOpen() {
    std::array<std::int8_t, 64> a;
    a.fill(1);
    return a;
}

std::array<std::int8_t, 64> DistanceTo(const char* szTarget) {
    std::array<std::int8_t, 64> a;
    for (int s = 0; s < 64; ++s) a[std::size_t(s)] = std::int8_t(KingDistance(s, Sq(szTarget)));
    return a;
}

TEST(IslandKingPath, Lengths) {
    // The kings stand out of the way; White's king walks from a square of its choice.
    const TChessboard b = FromFen("7k/8/8/8/8/8/8/K7 w - -", 29);
    const struct {
        const char* szName;
        std::array<std::int8_t, 64> aIsland;
        const char* szFrom;
        const char* szTo;
        int nLength;
        const char* szFirst;  // nullptr: not checked
    } aCases[] = {
        {"next to the target", AllOpen(), "a1", "b2", 1, "b2"},
        {"open board", AllOpen(), "a1", "g7", 6, nullptr},
        {"target shut in", MapOpen({"a1", "b1", "c1"}), "a1", "f6", -1, nullptr},
    };
    for (const auto& c : aCases) {
        std::uint8_t nFirst = 0;
        const int n = WhiteKingPathLength(b, Sq(c.szFrom), Sq(c.szTo), c.aIsland, nFirst);
        EXPECT_EQ(n, c.nLength) << c.szName;
        if (c.szFirst) {
            EXPECT_EQ(nFirst, Sq(c.szFirst)) << c.szName;
        }
        if (n < 0) {
            EXPECT_EQ(nFirst, 255) << c.szName;
        }
    }
}

TEST(IslandKingPath, RoundAWall) {
    // White's own men wall the b-file off: the king walks up the a-file, over b8 and down the c-file.
    const TChessboard b = FromFen("7k/1P6/1P6/1P6/1P6/1P6/1P6/KN6 w - -", 29);
    std::uint8_t nFirst = 0;
    EXPECT_EQ(WhiteKingPathLength(b, Sq("a1"), Sq("c1"), AllOpen(), nFirst), 14);
    EXPECT_EQ(nFirst, Sq("a2"));
    // Closing b8 on the map shuts the only way round.
    auto aIsland = AllOpen();
    aIsland[Sq("b8")] = 0;
    EXPECT_EQ(WhiteKingPathLength(b, Sq("a1"), Sq("c1"), aIsland, nFirst), -1);
}

TEST(IslandKingPath, FailedSearchMarksDeadEnds) {
    const TChessboard b = FromFen("7k/8/8/8/8/8/8/K7 w - -", 29);
    std::array<std::uint8_t, 64> aAttacked, aDeadEnds;
    aAttacked.fill(1);
    aDeadEnds.fill(255);
    for (const char* s : {"b1", "c1", "d1", "b2"}) aAttacked[Sq(s)] = 0;
    std::uint8_t aPath[66] = {Sq("a1")};
    EXPECT_FALSE(FindWhiteKingPath(b, 1, aPath, Sq("a1"), Sq("h5"), aAttacked, aDeadEnds));
    for (const char* s : {"b1", "b2"}) EXPECT_EQ(aDeadEnds[Sq(s)], 0) << s;
}

TEST(IslandNeighbourStep, Triangles) {
    const TChessboard b = FromFen("7k/8/8/8/8/8/8/K7 w - -", 29);
    const struct {
        const char* szName;
        std::array<std::int8_t, 64> aIsland;
        const char* szDistanceTo;
        int n;
        const char* szFrom;
        const char* szResult;  // nullptr: none
        const char* szFirst;
    } aCases[] = {
        {"open board", AllOpen(), "e8", 1, "e4", "e5", "e5"},
        {"triangle e4 e5 d5", MapOpen({"e4", "e5", "d5"}), "e8", 1, "e4", "e5", "e5"},
        {"a line has no triangle", MapOpen({"e4", "e5", "e6"}), "e8", 1, "e4", nullptr, nullptr},
        // The square beside the king is nearer than the one ahead: the step goes sideways.
        {"sideways partner", MapOpen({"e4", "e3", "d4"}), "a4", 1, "e4", "d4", "d4"},
        {"one step away", MapOpen({"c1", "c2", "c3", "d3"}), "c8", 2, "c1", "c3", "c2"},
        {"too far for one step", MapOpen({"c1", "c2", "c3", "d3"}), "c8", 1, "c1", nullptr, nullptr},
    };
    for (const auto& c : aCases) {
        const std::array<std::int8_t, 64> aDistance = DistanceTo(c.szDistanceTo);
        TIslandStepView view;
        view.m_pIsland = &c.aIsland;
        view.m_pDistance = &aDistance;
        std::uint8_t nFirst = 255;
        const std::uint8_t t = FindIslandNeighbourStep(b, c.n, Sq(c.szFrom), view, TSquareList64{}, 255, &nFirst);
        EXPECT_EQ(t, c.szResult ? Sq(c.szResult) : 255) << c.szName;
        EXPECT_EQ(nFirst, c.szFirst ? Sq(c.szFirst) : 255) << c.szName;
    }
}

TEST(IslandNeighbourStep, RouteEntryRestrictsTheSteps) {
    const TChessboard b = FromFen("7k/8/8/8/8/8/8/K7 w - -", 29);
    const auto aIsland = MapOpen({"c1", "c2", "c3", "d3", "b1", "a2", "b2"});
    const auto aDistance = DistanceTo("c8");
    std::map<std::uint8_t, TSquareList> routes;
    routes[Sq("c1")].Add(Sq("c2"));
    TIslandStepView view{&aIsland, &aDistance, &routes};
    std::uint8_t nFirst = 255;
    EXPECT_EQ(FindIslandNeighbourStep(b, 2, Sq("c1"), view, TSquareList64{}, 255, &nFirst), Sq("c3"));
    EXPECT_EQ(nFirst, Sq("c2"));
    // Without the entry the first neighbour in order (b1) already leads to a triangle.
    view.m_pRoutes = nullptr;
    EXPECT_EQ(FindIslandNeighbourStep(b, 2, Sq("c1"), view, TSquareList64{}, 255, &nFirst), Sq("b2"));
    EXPECT_EQ(nFirst, Sq("b1"));
}

TEST(IslandAnalysisCache, CallablesFillTheEntry) {
    // The cache keyed on the board without the White king and the shuttling bishop: the king's
    // paths towards the approach square are computed for the region it stands in.
    TAnalysisCache cache(MakeSeaSnakeAnalysisFunctions());
    const TChessboard b = FromFen("8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn w - -", 29);
    TSeaSnakeSquares record;
    record.m_aSquare[0] = Sq("g1");
    record.m_aSquare[1] = Sq("h2");
    record.m_aSquare[2] = Sq("e3");
    record.m_nFlag = 1;
    record.m_nPieceCode = BLACK_BISHOP;
    auto aIsland = MapOpen({"d1", "c1", "c2", "d2", "e2", "d3", "e3", "c3"});
    cache.Store(b, aIsland, Sq("g1"), Sq("h2"), Sq("e3"), TAnalysisMap{}, &record);
    const TAnalysisEntryPtr p = cache.Find(b, Sq("g1"), Sq("h2"), &record);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->RegionHolds(Sq("d1")));
    EXPECT_EQ(p->m_aValues[Sq("d1")], 2);   // d1-d2-e3
    EXPECT_EQ(p->m_aTargets[Sq("d1")], Sq("d2"));
    EXPECT_EQ(p->m_aValues[Sq("d2")], 1);
    EXPECT_EQ(p->m_aTargets[Sq("d2")], Sq("e3"));
    // The shuttling bishop on h2 instead of g1: the same entry.
    const TChessboard moved = FromFen("8/3p1p1p/3p1p2/3p1B2/8/6pN/5pPb/3K1k1n w - -", 29);
    EXPECT_EQ(cache.Find(moved, Sq("g1"), Sq("h2"), &record), p);
}

}  // namespace
}  // namespace tarnwick
