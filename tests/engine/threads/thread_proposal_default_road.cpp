// The root driver's thread-count proposal on the engine's default road (the window's: the
// detection at the root, the root analysis's marks of heavy first moves), for eight-movers of
// many first moves searched with few threads.
#include <gtest/gtest.h>

#include <string>

#include "engine/threads/first_move_threads.h"
#include "engine/threads/processor_counts.h"
#include "problem/chess_problem.h"
#include "tests/support/engine_road.h"

namespace tarnwick {
namespace {

// The machine the proposals are made on: its cores bound the first rule (at most twice as many
// threads as cores, and only where twice the cores are more than the threads).
std::uint64_t g_nAssumedCores = 8;
detail::TProcessorQueryResult AssumedMachine() { return {2 * g_nAssumedCores, g_nAssumedCores}; }

TEST(ThreadProposalDefaultRoad, HeavyMovesLoneHeavyDefenderAndFewUnits) {
    const test::TRoadScope road{TEngineRoad{}};
    struct TRow {
        const char* m_szCase;
        const char* m_szFen;
        int m_nThreads;
        std::uint64_t m_nCores;
        int m_nProposed;  // 0: none, the run searches
    };
    const TRow aRows[] = {
        // About thirty legal first moves: two thirds of them count as heavy, more than the
        // threads; Black's only mobile man is a rook, its king shut in: three times the threads.
        // The cores do not bound this rule.
        {"a lone Black rook moves", "6rk/7p/7P/8/8/8/8/K2Q4 w - - 0 1", 4, 8, 12},
        {"a lone Black rook moves, one core", "6rk/7p/7P/8/8/8/8/K2Q4 w - - 0 1", 4, 1, 12},
        {"a knight moves too", "6rk/7p/7P/n7/8/8/8/K2Q4 w - - 0 1", 4, 8, 8},
        // Seven first moves for four threads: as many threads as moves, at most twice the cores.
        {"fewer moves than twice the threads", "5rrk/6pp/8/8/8/8/P7/K1N5 w - - 0 1", 4, 8, 7},
        {"fewer moves than twice the threads, three cores", "5rrk/6pp/8/8/8/8/P7/K1N5 w - - 0 1", 4, 3, 6},
        // A queen against the bare king on the edge: the count the user chose is kept.
        {"few units", "k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 2, 8, 0},
    };
    for (const TRow& r : aRows) {
        g_nAssumedCores = r.m_nCores;
        detail::SetProcessorQuery(&AssumedMachine);
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, r.m_szFen, 8, sError)) << sError;
        TSolveRequest request;
        request.m_bAllSolutions = true;
        request.m_nThreads = r.m_nThreads;
        request.m_bAllowThreadProposal = true;
        const TSolveOutcome o = SolveProblemWithThreads(problem, request);
        detail::SetProcessorQuery(nullptr);
        EXPECT_EQ(o.m_nProposedThreads, r.m_nProposed) << r.m_szCase;
        if (r.m_nProposed != 0) {
            EXPECT_TRUE(o.m_vKeys.empty()) << r.m_szCase << ": a proposal searches nothing";
        } else {
            EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << r.m_szCase;
            EXPECT_FALSE(o.m_vKeys.empty()) << r.m_szCase;
        }
    }
}

}  // namespace
}  // namespace tarnwick
