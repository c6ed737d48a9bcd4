#include "engine/patterns/man_route.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "tests/core/mate_test_oracle.h"
#include "tests/support/walk_man_route.h"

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

// A king shut in a corner: every walk of the open board fails, and a depth-first walk tries
// them all (each node polls the run control once). The search must answer from the square
// graph instead; the poll stops a runaway walk after 5000 nodes so the test ends either way.
TEST(PieceRoute, ShutInTargetAnswersAtOnce) {
    TChessboard b = FromFen("7k/8/8/8/8/8/8/K7 w - -", 1);
    TRoute r;
    for (const char* sz : {"g8", "g7", "h7"}) r.m_aMap[Sq(sz)] = ROUTE_CLOSED;
    int nPolls = 0;
    TRouteContext ctx;
    ctx.m_bNoMoveLimit = true;
    ctx.m_pRunContext = &nPolls;
    ctx.m_pfnShouldStop = [](void* p, const TChessboard&) { return ++*static_cast<int*>(p) > 5000; };
    EXPECT_EQ(r.Find(b, "a1", "h8", ctx), ROUTE_NONE);
    EXPECT_LE(nPolls, 2);
    // One gap in the ring: the walk goes through it.
    r.m_aMap[Sq("g7")] = 1;
    nPolls = 0;
    const int n = r.Find(b, "a1", "h8", ctx);
    EXPECT_EQ(n, 8);
    r.ExpectWalk(n, "a1", "h8");
    EXPECT_LE(nPolls, 2);
}

// The gate c4 is guarded by the pawns b5 and d5; the walk must pass over both before it goes
// through, and the first of them stands next to c4 two or more squares back: a detour, which
// the walk only allows below 12 squares. A search over squares and passed pawns alone would
// give the 13-square walk from h1 as well.
TEST(PieceRoute, DetourPastGuardingPawnsOnlyInShortWalks) {
    TChessboard b = FromFen("7k/8/8/1p1p4/8/8/8/K7 w - -", 1);
    TRoute r;
    std::memset(r.m_aMap, ROUTE_CLOSED, sizeof r.m_aMap);
    for (const char* sz : {"h1", "h2", "h3", "h4", "h5", "g6", "f6", "e5", "d5", "c5", "c6", "b5", "b3"})
        r.m_aMap[Sq(sz)] = 1;
    r.m_aMap[Sq("c4")] = ROUTE_OPEN_UNLESS_PAWN;
    TRouteContext probe;
    probe.m_bNoMoveLimit = true;
    EXPECT_EQ(r.Find(b, "h1", "b3", probe), ROUTE_NONE);
    const int n = r.Find(b, "h2", "b3", probe);
    EXPECT_EQ(n, 12);
    r.ExpectWalk(n, "h2", "b3");
    testing_route::TWalkBudget budget{1'000'000};
    std::uint8_t aWalk[kRoutePathCapacity];
    EXPECT_EQ(testing_route::FindPieceRouteByWalk(b, 7, 0, 1, 2, r.m_aMap, aWalk, 0, probe, budget), ROUTE_NONE);
}

// Random maps, pawns, step caches, move bounds, bounds on the length and walks begun by the
// caller: the route search gives the same length and the same walk as the depth-first walk
// over self-avoiding walks, and the walk keeps every rule of a walk.
namespace differential {

struct TCase {
    TChessboard m_node;
    std::uint8_t m_aMap[64];
    bool m_abEntry[64];
    TSquareList m_aEntry[64];
    TRouteContext m_ctx;
    int m_nFrom = 0, m_nTo = 0, m_nDepth = 0;
    std::uint8_t m_aPrefix[kRoutePathCapacity];
    std::uint8_t m_nBest = ROUTE_NONE;

    static bool Entry(const void* p, int nSq, TSquareList& out) {
        const auto* pCase = static_cast<const TCase*>(p);
        if (!pCase->m_abEntry[nSq]) return false;
        out = pCase->m_aEntry[nSq];
        return true;
    }
};

// Whether path[0 .. n - 1] is a walk the route search may give for c.
std::string WalkFault(const TCase& c, const std::uint8_t* pPath, int n) {
    if (pPath[c.m_nDepth] != c.m_nFrom || pPath[n - 1] != c.m_nTo) return "wrong ends";
    const int nLimit = c.m_ctx.m_bNoMoveLimit ? 64 : c.m_node.m_nMoves / 2 + 2;
    if (n > nLimit && n > c.m_nDepth + 1) return "beyond the move bound";
    for (int k = c.m_nDepth + 1; k < n; ++k) {
        const int x = pPath[k - 1], q = pPath[k];
        if (KingDistance(x, q) != 1) return "not a king step at " + std::to_string(k);
        if (x == c.m_nTo) return "through the target";
        if (c.m_abEntry[x] && !c.m_aEntry[x].Contains(std::uint8_t(q))) return "step outside the entry";
        if (c.m_aMap[q] == ROUTE_CLOSED) return "closed square";
        for (int j = 0; j < k; ++j)
            if (pPath[j] == q) return "square repeated";
        if (c.m_aMap[q] == ROUTE_OPEN_UNLESS_PAWN && RankOf(q) < 7)
            for (int pf : {FileOf(q) - 1, FileOf(q) + 1}) {
                if (pf < 0 || pf > 7) continue;
                const int p = SquareOf(pf, RankOf(q) + 1);
                bool bPassed = false;
                for (int j = 0; j < k; ++j) bPassed |= pPath[j] == p;
                if (IsBlackPawn(c.m_node.m_board[p]) && !bPassed) return "guarded square entered";
            }
    }
    if (n >= 13)
        for (int i = 0; i < n - 1; ++i)
            for (int j = i + 2; j < n - 1; ++j)
                if (KingDistance(pPath[i], pPath[j]) <= 1 && !c.m_abEntry[pPath[i]]) return "detour";
    return {};
}

TCase RandomCase(std::mt19937& rng) {
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    TCase c;
    c.m_node = FromFen("7k/8/8/8/8/8/8/K7 w - -", 1);
    c.m_node.m_board[Sq("h8")] = c.m_node.m_board[Sq("a1")] = EMPTY;  // the search reads only men
    const int nPawns = chance(0.3) ? 0 : pick(9);
    for (int i = 0; i < nPawns; ++i) c.m_node.m_board[SquareOf(pick(8), 1 + pick(6))] = BLACK_PAWN;
    const double dClosed = std::array{0.0, 0.15, 0.3, 0.45, 0.6}[std::size_t(pick(5))];
    const double dGuarded = std::array{0.0, 0.3, 0.8}[std::size_t(pick(3))];
    for (auto& uc : c.m_aMap)
        uc = chance(dClosed) ? ROUTE_CLOSED : chance(dGuarded) ? ROUTE_OPEN_UNLESS_PAWN : std::uint8_t(1 + pick(254));
    const double dEntries = chance(0.7) ? 0.0 : 0.2;
    for (int q = 0; q < 64; ++q) {
        c.m_abEntry[q] = chance(dEntries);
        c.m_aEntry[q].Clear();
        for (int d = 0; d < 64; ++d)
            if (KingDistance(q, d) == 1 && chance(0.6)) c.m_aEntry[q].Add(std::uint8_t(d));
    }
    if (dEntries > 0) c.m_ctx.m_pfnStepEntry = &TCase::Entry;  // the cache pointer is set where the case lives
    c.m_nFrom = pick(64);
    c.m_nTo = chance(0.03) ? c.m_nFrom : pick(64);
    // Long walks only where the map is dense enough for the reference walk to finish.
    c.m_ctx.m_bNoMoveLimit = dClosed >= 0.45 && chance(0.4);
    c.m_node.m_nMoves = std::uint16_t(pick(dClosed >= 0.3 ? 40 : 22));
    if (chance(0.4)) {
        // Passages: the squares of a random king walk from the start (crossing itself here and
        // there) and a few more, the target somewhere along it; long walks and detours.
        // Mostly thin: a new square next to none of the passage but the last square.
        bool abOpen[64] = {};
        int q = c.m_nFrom, nSteps = 10 + pick(40);
        abOpen[q] = true;
        for (int k = 0; k < nSteps; ++k) {
            int x = -1;
            for (int nTry = 0; nTry < 30 && x < 0; ++nTry) {
                const int y = q + std::array{-9, -8, -7, -1, 1, 7, 8, 9}[std::size_t(pick(8))];
                if (y < 0 || y > 63 || KingDistance(y, q) != 1) continue;
                bool bThin = !abOpen[y];
                for (int z = 0; z < 64 && bThin; ++z) bThin = !(abOpen[z] && z != q && KingDistance(z, y) <= 1);
                if (bThin || chance(0.05)) x = y;
            }
            if (x < 0) break;
            abOpen[x] = true;
            q = x;
            if (k >= nSteps / 2 && chance(0.1)) c.m_nTo = q;
        }
        if (c.m_nTo != q && chance(0.5)) c.m_nTo = q;
        for (int x = 0; x < 64; ++x) {
            if (!abOpen[x] && !chance(0.05)) c.m_aMap[x] = ROUTE_CLOSED;
            else if (c.m_aMap[x] == ROUTE_CLOSED) c.m_aMap[x] = 1;
        }
        c.m_ctx.m_bNoMoveLimit = chance(0.6);
        c.m_node.m_nMoves = std::uint16_t(10 + pick(60));
    }
    if (chance(0.1)) {
        c.m_nDepth = 1 + pick(3);
        for (int i = 0; i < c.m_nDepth; ++i) {
            int q;
            do q = pick(64);
            while (q == c.m_nFrom || q == c.m_nTo);
            c.m_aPrefix[i] = std::uint8_t(q);
        }
    }
    if (chance(0.1)) c.m_nBest = std::uint8_t(2 + pick(12));
    return c;
}

TEST(PieceRoute, SameWalksAsTheDepthFirstWalk) {
    std::mt19937 rng(20261229);
    int nCompared = 0, nFound = 0, nGuardedFound = 0, nLong = 0, nSkipped = 0;
    for (int nCase = 0; nCase < 8000; ++nCase) {
        TCase c = RandomCase(rng);
        c.m_ctx.m_pStepCache = &c;
        std::uint8_t aOld[kRoutePathCapacity], aNew[kRoutePathCapacity];
        std::memcpy(aOld, c.m_aPrefix, sizeof aOld);
        std::memcpy(aNew, c.m_aPrefix, sizeof aNew);
        const int ff = FileOf(c.m_nFrom), fr = RankOf(c.m_nFrom), tf = FileOf(c.m_nTo), tr = RankOf(c.m_nTo);
        testing_route::TWalkBudget budget{200'000};
        const std::uint8_t nOld =
            testing_route::FindPieceRouteByWalk(c.m_node, ff, fr, tf, tr, c.m_aMap, aOld, c.m_nDepth, c.m_ctx, budget,
                                                c.m_nBest);
        if (budget.m_bExhausted) {
            ++nSkipped;
            continue;
        }
        const std::uint8_t nNew = FindPieceRoute(c.m_node, ff, fr, tf, tr, c.m_aMap, aNew, c.m_nDepth, c.m_ctx, c.m_nBest);
        ++nCompared;
        ASSERT_EQ(nNew, nOld) << "case " << nCase;
        if (nNew == ROUTE_NONE) continue;
        ++nFound;
        bool bGuarded = false;
        for (int k = c.m_nDepth; k < nNew; ++k) bGuarded |= c.m_aMap[aNew[k]] == ROUTE_OPEN_UNLESS_PAWN;
        nGuardedFound += bGuarded;
        nLong += nNew >= 13;
        ASSERT_EQ(std::string(), WalkFault(c, aNew, nNew)) << "case " << nCase << " length " << int(nNew) << " moves " << c.m_node.m_nMoves << " probe " << c.m_ctx.m_bNoMoveLimit << " depth " << c.m_nDepth;
        for (int k = 0; k < nNew; ++k) ASSERT_EQ(aNew[k], aOld[k]) << "case " << nCase << " square " << k;
    }
    // The cases must reach what they are for: many walks, some through guarded squares, and
    // few cases the reference walk could not finish.
    EXPECT_GT(nFound, 1500);
    EXPECT_GT(nGuardedFound, 200);
    EXPECT_GT(nLong, 100);
    EXPECT_LT(nSkipped, 300);
    std::printf("compared %d, found %d (%d over guarded squares, %d of 13 squares or more), skipped %d\n", nCompared,
                nFound, nGuardedFound, nLong, nSkipped);
}

}  // namespace differential

}  // namespace
}  // namespace tarnwick
