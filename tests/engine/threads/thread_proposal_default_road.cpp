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

TEST(ThreadProposalDefaultRoad, HeavyMovesLoneHeavyDefenderAndFewUnits) {
    ASSERT_GE(GetProcessorCount(false, true), 4u) << "the proposals below are capped by twice the cores";
    const test::TRoadScope road{TEngineRoad{}};
    struct TRow {
        const char* m_szCase;
        const char* m_szFen;
        int m_nThreads;
        int m_nProposed;  // 0: none, the run searches
    };
    const TRow aRows[] = {
        // About thirty legal first moves: two thirds of them count as heavy, more than the
        // threads; Black's only mobile man is a rook, its king shut in: three times the threads.
        {"a lone Black rook moves", "6rk/7p/7P/8/8/8/8/K2Q4 w - - 0 1", 4, 12},
        {"a knight moves too", "6rk/7p/7P/n7/8/8/8/K2Q4 w - - 0 1", 4, 8},
        // A queen against the bare king on the edge: the count the user chose is kept.
        {"few units", "k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 2, 0},
    };
    for (const TRow& r : aRows) {
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, r.m_szFen, 8, sError)) << sError;
        TSolveRequest request;
        request.m_bAllSolutions = true;
        request.m_nThreads = r.m_nThreads;
        request.m_bAllowThreadProposal = true;
        const TSolveOutcome o = SolveProblemWithThreads(problem, request);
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
