// King route estimates on small boards: the White king's walk next to a target, the Black king's
// move count, forbidden squares and boxed-in kings.
#include "engine/search/node/king_route_searches.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return SquareOf(sz[0] - 'a', sz[1] - '1'); }

bool WhiteRoute(TChessboard& b, const char* szTarget, TKingRoute& route, TRouteSafety& safety) {
    route[0] = std::uint8_t(b.WhiteKingSquare());
    TRouteResults results;
    results.fill(255);
    return FindWhiteKingRouteNear(b, 1, route, b.WhiteKingSquare(), Sq(szTarget), safety, results);
}

TEST(KingRoutes, WhiteKing) {
    TChessboard b = FromFen("7k/8/8/8/8/8/8/K7 w - -", 5);
    const TChessboard before = b;
    TKingRoute route{};
    TRouteSafety safety;
    safety.fill(255);
    ASSERT_TRUE(WhiteRoute(b, "e5", route, safety));
    EXPECT_EQ(std::vector<int>(route.begin(), route.begin() + 5),
              (std::vector<int>{Sq("a1"), Sq("b2"), Sq("c3"), Sq("d4"), Sq("e5")}));
    EXPECT_TRUE(SameBytes(before, b));
    // A target next to the first step: done at once.
    safety.fill(255);
    ASSERT_TRUE(WhiteRoute(b, "c3", route, safety));
    EXPECT_EQ(route[2], Sq("c3"));
    // Every square around the king forbidden by the caller.
    safety.fill(255);
    for (const char* sz : {"a2", "b1", "b2"}) safety[std::size_t(Sq(sz))] = 1;
    EXPECT_FALSE(WhiteRoute(b, "e5", route, safety));
    // Next to the Black king every square is unsafe: no route ends there.
    safety.fill(255);
    EXPECT_FALSE(WhiteRoute(b, "h8", route, safety));
}

TEST(KingRoutes, BlackKing) {
    TChessboard b = FromFen("k7/8/8/8/8/8/8/7K w - -", 5);
    TKingRoute route{};
    EXPECT_EQ(CountBlackKingStepsNear(b, Sq("a8"), Sq("e4"), &route), 3);
    EXPECT_EQ(std::vector<int>(route.begin(), route.begin() + 4),
              (std::vector<int>{Sq("a8"), Sq("b7"), Sq("c6"), Sq("d5")}));
    // The queen on b6 takes every square around the cornered king.
    TChessboard boxed = FromFen("k7/8/1Q6/8/8/8/8/7K w - -", 5);
    EXPECT_EQ(CountBlackKingStepsNear(boxed, Sq("a8"), Sq("e4"), nullptr), 255);
}

}  // namespace
}  // namespace tarnwick
