// The veto probe of the forced-mate setting: at the top only a mate in one, SH_KEYSQUARE or the
// scorer's dynamic guard list accepts; the inner call accepts a quicker mate. The node comes back
// as it was.
#include "engine/heuristics/probes/forced_mate_veto.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/heuristic_flags.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using TNode = test_heuristics::TSearchRoot;

TEST(ForcedMateVeto, TopAndInnerCalls) {
    const struct {
        const char* m_szFen;
        int m_nPlies;
        std::uint32_t m_uHeur;
        bool m_bTop;
        int m_nProbe;  // moves the probe may look ahead
        int m_nExpected;
        const char* m_szWhy;
    } kCases[] = {
        {"k7/8/8/2K5/8/8/8/1Q6 w - -", 7, 0, true, 0, 0, "no mate in one, no scorer: the top call rejects"},
        {"k7/8/8/2K5/8/8/8/1Q6 w - -", 7, SH_KEYSQUARE, true, 0, 1, "SH_KEYSQUARE accepts at the top"},
        {"k7/8/1K6/8/8/8/8/7Q w - -", 7, 0, true, 0, 1, "Qh8 mates at once"},
        {"k7/8/8/2K5/8/8/8/1Q6 w - -", 7, 0, false, 0, 1, "the inner call finds the mate in three"},
        {"8/8/8/3k4/8/8/8/K6R w - -", 7, 0, false, 0, 0, "no mate within seven plies, n = 0"},
        {"k7/8/8/2K5/8/8/8/1Q6 w - -", 7, 0, false, 3, 1, "deepened from no move: the mate in three before any deeper line"},
    };
    for (const auto& c : kCases) {
        TChessProblem problem;
        TNode n(c.m_szFen, c.m_nPlies);
        n.m_node.m_pProblem = &problem;
        n.m_node.Heur = c.m_uHeur;
        const TChessboard before = n.m_node;
        EXPECT_EQ(int(ProbeMateWithBlackKingSurrounded(n.m_node, c.m_nProbe, c.m_bTop)), c.m_nExpected) << c.m_szWhy;
        EXPECT_EQ(n.m_node.Heur, before.Heur) << c.m_szWhy;
        EXPECT_TRUE(std::equal(before.m_board, before.m_board + 64, n.m_node.m_board)) << c.m_szWhy;
        n.m_node.m_pProblem = nullptr;
    }
}

// The probe of a long problem on a crowded board (a row of bench/long, mate in 13, with Black's
// pieces free and White's queen-less men spread): five moves deep with a quicker-mate search at
// every node it ran for minutes before the solve's first move. Past its node budget it answers
// "not accepted", as a stop does, and leaves the node and the run's state as they were.
TEST(ForcedMateVeto, ACrowdedBoardEndsAtTheBudget) {
    TChessProblem problem;
    TNode n("1r6/1n2NNp1/5p2/R1p2B2/4pk1P/2P4R/1Bp3p1/3n1bK1 w - -", 25);
    n.m_node.m_pProblem = &problem;
    const TChessboard before = n.m_node;
    EXPECT_EQ(int(ProbeMateWithBlackKingSurrounded(n.m_node, 5, false)), 0);
    EXPECT_EQ(n.m_node.Heur, before.Heur);
    EXPECT_TRUE(std::equal(before.m_board, before.m_board + 64, n.m_node.m_board));
    EXPECT_EQ(n.m_node.m_pSearchData->m_State.m_Plain.m_bSearchInterrupted, 0) << "the budget is no stop of the run";
    n.m_node.m_pProblem = nullptr;
}

// A stop ends the probe at once as "not accepted": on a crowded board it can otherwise search
// five moves deep for minutes after the user stopped the run.
TEST(ForcedMateVeto, AStopEndsTheProbe) {
    // Qh8 mates at once; with n = 1 the probe's own move loop finds it even where the quicker-mate
    // test is cut short by the stop.
    TChessProblem problem;
    TNode n("k7/8/1K6/8/8/8/8/7Q w - -", 7);
    n.m_node.m_pProblem = &problem;
    ASSERT_NE(n.m_node.m_pSearchData, nullptr);
    ASSERT_EQ(int(ProbeMateWithBlackKingSurrounded(n.m_node, 1, false)), 1) << "found unstopped";
    problem.Run().m_RunControl.RequestStop();
    EXPECT_EQ(int(ProbeMateWithBlackKingSurrounded(n.m_node, 1, false)), 0);
    EXPECT_EQ(n.m_node.m_pSearchData->m_State.m_Plain.m_bSearchInterrupted, 1) << "the thread knows its answer was cut";
    n.m_node.m_pProblem = nullptr;
}

}  // namespace
}  // namespace tarnwick
