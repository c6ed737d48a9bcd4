// The route search as search threads run it: stop requests, the quicker-mate allowance and the
// shared step cache.
#include "engine/search/node/man_route_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

// Installs the engine before the problem is built, so that its root node gets search data.
struct TEngineInstalled {
    TEngineInstalled() { InstallSearchEngine(); }
};

struct TRouteFixture : TEngineInstalled {
    TChessProblem m_problem;
    TRootHistory m_history;
    TChessboard* m_pNode = nullptr;
    std::uint8_t m_aMap[64];
    std::uint8_t m_aPath[kRoutePathCapacity]{};

    explicit TRouteFixture(int nMoves) {
        InstallSearchEngine();
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(m_problem, m_history, "7k/8/8/8/8/8/8/K7 w - - 0 1", nMoves, sError));
        m_pNode = m_problem.GetPosition();
        std::memset(m_aMap, 1, sizeof m_aMap);
    }
    std::uint8_t Find(const char* szFrom, const char* szTo, const TRouteStepCache* pCache = nullptr) {
        const int f = Sq(szFrom), t = Sq(szTo);
        return FindPieceRouteInSearch(*m_pNode, f & 7, f >> 3, t & 7, t >> 3, m_aMap, m_aPath, pCache);
    }
};

TEST(PieceRouteSearch, StopAndQuickerMateAllowance) {
    TRouteFixture f(4);  // 7 plies: walks of at most 4 squares
    EXPECT_EQ(f.Find("a1", "d4"), 4);
    EXPECT_EQ(f.Find("a1", "f6"), ROUTE_NONE);
    ThreadState(*f.m_pNode).m_nQuickerMateNesting = 1;
    EXPECT_EQ(f.Find("a1", "f6"), 6);
    ThreadState(*f.m_pNode).m_nQuickerMateNesting = 0;
    f.m_problem.RequestStop();
    EXPECT_EQ(f.Find("a1", "d4"), ROUTE_NONE);
}

TEST(PieceRouteSearch, StepCacheRestrictsTheWay) {
    TRouteFixture f(6);
    TRouteStepCache cache;
    TSquareList only;
    only.Add(std::uint8_t(Sq("a2")));
    cache.m_mapSteps[std::uint8_t(Sq("a1"))] = only;
    const std::uint8_t n = f.Find("a1", "c3", &cache);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(f.m_aPath[1], Sq("a2"));
    EXPECT_EQ(cache.m_lock.Readers(), 0);
}

}  // namespace
}  // namespace tarnwick
