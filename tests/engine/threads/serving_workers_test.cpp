// First-move workers that run out of first moves serve the other workers' splits on their own
// threads until the last worker is done. With splits far down the tree (White nodes of three
// plies, Black nodes of two in the tail) many helper tasks go to such workers, and every run
// still gives exactly the keys of the exhaustive reference solver; a run for the first key gives
// one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/heuristic_rules.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "engine/threads/move_split.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

// Deep splits, no head start and the run statistics for the test's lifetime (process-wide).
struct TDeepSplitsScope {
    TMoveSplitSettings m_saved = MoveSplitSettings();
    bool m_bSavedStats = CollectThreadRunStats.load();
    std::uint32_t m_nSavedHeadStart = ShortRunHeadStartMs.load();
    TDeepSplitsScope() {
        ShortRunHeadStartMs.store(0);  // every worker at once, also in the short runs
        TMoveSplitSettings& st = MoveSplitSettings();
        st.m_nMinPlies = 3;
        st.m_nMinMovesLeft = 2;
        st.m_nMinTailBlackPlies = 2;
        st.m_nTailFreeShare = 10;
        CollectThreadRunStats.store(true);
    }
    ~TDeepSplitsScope() {
        MoveSplitSettings() = m_saved;
        CollectThreadRunStats.store(m_bSavedStats);
        ShortRunHeadStartMs.store(m_nSavedHeadStart);
    }
};

TEST(ServingWorkers, WorkersOutOfFirstMovesServeTheSplitsAndKeepTheReferenceKeys) {
    InstallCoreHeuristicRules();
    InstallSearchEngine();
    InstallReplyScorers();
    const TDeepSplitsScope scope;
    // The first five three-movers of the peer table and those with more than one key.
    std::vector<test::TDirectmateRow> aRows;
    for (const test::TDirectmateRow& r : test::ReadDirectmates(std::string(TARNWICK_PEER_TABLE))) {
        if (r.m_nMoves != 3) continue;
        const bool bManyKeys = r.m_keysUci.size() > 1;
        if (aRows.size() < 5 || (bManyKeys && aRows.size() < 9)) aRows.push_back(r);
    }
    ASSERT_GE(aRows.size(), 5u);
    std::uint64_t nServed = 0, nHelperJobs = 0;
    for (const test::TDirectmateRow& row : aRows) {
        SCOPED_TRACE(row.m_sId + " " + row.m_sFen);
        std::vector<std::string> aExpected;
        {
            TChessProblem problem;
            TRootHistory history;
            std::string sError;
            ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
            TChessboard reference = *problem.GetPosition();
            aExpected = SortedMoveTexts(test::ReferenceMatingKeys(reference, row.m_nMoves));
        }
        // Twice each, all keys then the first key, at two thread counts.
        for (const int nThreads : {16, 32}) {
            for (const bool bAll : {true, false}) {
                TChessProblem problem;
                TRootHistory history;
                std::string sError;
                ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
                TSolveRequest request;
                request.m_nThreads = nThreads;
                request.m_bAllSolutions = bAll;
                const TSolveOutcome o = SolveProblemWithThreads(problem, request);
                ASSERT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << nThreads << " threads: " << o.m_sError;
                const std::vector<std::string> aFound = SortedMoveTexts(o.m_vKeys);
                if (bAll) {
                    EXPECT_EQ(aFound, aExpected) << nThreads << " threads";
                } else {
                    ASSERT_EQ(aFound.size(), aExpected.empty() ? 0u : 1u) << nThreads << " threads, first key";
                    if (!aFound.empty()) {
                        EXPECT_TRUE(std::find(aExpected.begin(), aExpected.end(), aFound[0]) != aExpected.end())
                            << aFound[0] << " at " << nThreads << " threads is no key";
                    }
                }
                const TThreadRunStats st = LastThreadRunStats();
                nServed += st.m_nServedJobs;
                nHelperJobs += st.m_nHelperJobs;
                EXPECT_LE(st.m_nServedJobs, st.m_nHelperJobs);
            }
        }
    }
    // The runs shared their nodes, and workers out of first moves took part of the tasks.
    EXPECT_GT(nHelperJobs, 0u);
    EXPECT_GT(nServed, 0u);
}

}  // namespace
}  // namespace tarnwick
