#include "core/man_route.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

struct TRoute {
    std::uint8_t m_aMap[64];
    std::uint8_t m_aPath[kRoutePathCapacity]{};
    TRoute() { std::memset(m_aMap, 1, sizeof m_aMap); }
    std::uint8_t Find(const TChessboard& b, const char* szFrom, const char* szTo, const TRouteContext& ctx = {}) {
        const int f = Sq(szFrom), t = Sq(szTo);
        return FindPieceRoute(b, FileOf(f), RankOf(f), FileOf(t), RankOf(t), m_aMap, m_aPath, 0, ctx);
    }
    // The walk is king steps from start to end through open squares, without repeats.
    void ExpectWalk(int n, const char* szFrom, const char* szTo) const {
        ASSERT_GE(n, 1);
        EXPECT_EQ(m_aPath[0], Sq(szFrom));
        EXPECT_EQ(m_aPath[n - 1], Sq(szTo));
        for (int i = 1; i < n; ++i) {
            EXPECT_EQ(KingDistance(m_aPath[i - 1], m_aPath[i]), 1);
            EXPECT_NE(m_aMap[m_aPath[i]], ROUTE_CLOSED);
            for (int j = 0; j < i; ++j) EXPECT_NE(m_aPath[i], m_aPath[j]);
        }
    }
};

TEST(PieceRoute, ShortestWalksAndLimits) {
    TChessboard b = FromFen("7k/8/8/8/8/8/8/K7 w - -", 29);
    TRoute r;
    EXPECT_EQ(r.Find(b, "c3", "c3"), 1);
    EXPECT_EQ(r.m_aPath[0], Sq("c3"));
    const int n = r.Find(b, "a1", "h7");
    EXPECT_EQ(n, 8);
    r.ExpectWalk(n, "a1", "h7");
    // A wall on the d-file with one gap on d8: the walk goes round it.
    for (int rank = 0; rank < 7; ++rank) r.m_aMap[SquareOf(3, rank)] = ROUTE_CLOSED;
    const int nRound = r.Find(b, "c1", "e1");
    EXPECT_EQ(nRound, 15);
    r.ExpectWalk(nRound, "c1", "e1");
    // The move limit: every square before the target counts against m_nMoves / 2 + 1 (14 squares
    // before e1 need 27 plies or more).
    b.m_nMoves = 25;
    EXPECT_EQ(r.Find(b, "c1", "e1"), ROUTE_NONE);
    TRouteContext probe;
    probe.m_bNoMoveLimit = true;
    EXPECT_EQ(r.Find(b, "c1", "e1", probe), 15);
}

TEST(PieceRoute, PawnGuardedSquaresOpenOnlyPastThePawn) {
    // b3 is open only unless a Black pawn attacks it: the pawn c4 does, so the walk a2-c2 may not
    // use b3; closing b1 and a3... leaves only the way over c4's square.
    TChessboard b = FromFen("7k/8/8/8/2p5/8/8/K7 w - -", 15);
    TRoute r;
    r.m_aMap[Sq("b3")] = ROUTE_OPEN_UNLESS_PAWN;
    r.m_aMap[Sq("b2")] = ROUTE_CLOSED;
    r.m_aMap[Sq("b1")] = ROUTE_CLOSED;
    r.m_aMap[Sq("a1")] = ROUTE_CLOSED;
    const int n = r.Find(b, "a2", "c2");
    r.ExpectWalk(n, "a2", "c2");
    for (int i = 0; i < n; ++i) EXPECT_NE(r.m_aPath[i], Sq("b3")) << "b3 used while c4 guards it";
    // Through c4 itself the guard is gone: a walk a4-b3 that passed c4 first.
    r.m_aMap[Sq("a3")] = ROUTE_CLOSED;
    r.m_aMap[Sq("a4")] = ROUTE_CLOSED;
    r.m_aMap[Sq("b4")] = ROUTE_CLOSED;
    const int m = r.Find(b, "c5", "b3");
    r.ExpectWalk(m, "c5", "b3");
    bool bPassedPawn = false;
    for (int i = 0; i < m; ++i) bPassedPawn |= r.m_aPath[i] == Sq("c4");
    EXPECT_TRUE(bPassedPawn);
}

TEST(PieceRoute, StepCacheAndStop) {
    TChessboard b = FromFen("7k/8/8/8/8/8/8/K7 w - -", 15);
    TRoute r;
    struct TCache {
        static bool Entry(const void*, int nSq, TSquareList& out) {
            if (nSq != Sq("d4")) return false;
            out.Clear();
            out.Add(std::uint8_t(Sq("c3")));
            return true;
        }
    };
    TRouteContext ctx;
    ctx.m_pfnStepEntry = &TCache::Entry;
    const int n = r.Find(b, "d4", "f6", ctx);
    r.ExpectWalk(n, "d4", "f6");
    EXPECT_EQ(r.m_aPath[1], Sq("c3"));
    EXPECT_EQ(n, 6);  // d4 c3 and round d4: c4 (or d3) and three more steps

    int nPolls = 0;
    TRouteContext stop;
    stop.m_pRunContext = &nPolls;
    stop.m_pfnShouldStop = [](void* p, const TChessboard&) {
        ++*static_cast<int*>(p);
        return true;
    };
    EXPECT_EQ(r.Find(b, "a1", "h8", stop), ROUTE_NONE);
    EXPECT_EQ(nPolls, 1);
}

}  // namespace
}  // namespace tarnwick
