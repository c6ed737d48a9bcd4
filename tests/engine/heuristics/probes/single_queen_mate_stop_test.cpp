// The single-queen-mate probe under a stop: it answers "no mate" without a verdict (the thread is
// marked interrupted, no root mate is noted, the target state comes back), and it leaves nothing
// behind that would change the answer of the same probe once the run goes on.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/heuristic_flags.h"
#include "engine/heuristics/probes/single_queen_mate_probe.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using TNode = test_heuristics::TSearchRoot;

TEST(SingleQueenMateStop, AStopGivesNoVerdictAndLeavesNothingBehind) {
    const struct {
        const char* m_szFen;
        int m_nPlies;
    } kCases[] = {
        {"7k/7p/7p/7P/8/8/8/K2Q4 w - -", 3},
        {"7k/7p/7p/7P/8/8/8/K2Q4 w - -", 5},
        {"6k1/6pp/6pp/6PP/8/8/8/K2Q4 w - -", 5},
        {"k7/p7/p7/P7/8/8/8/5Q1K w - -", 5},
        {"7k/7p/7p/7P/8/8/8/KQ6 w - -", 7},
    };
    int nMates = 0;
    for (const auto& c : kCases) {
        // The answer of an undisturbed probe.
        std::uint8_t ucPlain = 0;
        {
            TChessProblem problem;
            TNode n(c.m_szFen, c.m_nPlies);
            n.m_node.m_pProblem = &problem;
            n.m_node.Heur = SH_SINGLEQUEENMATE;
            ucPlain = ProbeSingleQueenMate(n.m_node);
            n.m_node.m_pProblem = nullptr;
        }
        nMates += ucPlain == 1;

        TChessProblem problem;
        TNode n(c.m_szFen, c.m_nPlies);
        n.m_node.m_pProblem = &problem;
        n.m_node.Heur = SH_SINGLEQUEENMATE;
        auto& state = n.m_node.m_pSearchData->m_State;
        state.m_ucStopFlag.store(2);
        EXPECT_EQ(ProbeSingleQueenMate(n.m_node), 0) << c.m_szFen;
        EXPECT_EQ(n.Td().m_bSearchInterrupted, 1) << c.m_szFen;
        EXPECT_TRUE(state.m_RootMates.m_moves.empty()) << c.m_szFen;
        EXPECT_EQ(n.Td().m_ucQueenMateState, 1) << c.m_szFen;
        EXPECT_EQ(n.m_node.Heur, SH_SINGLEQUEENMATE) << c.m_szFen;

        // The run goes on in the same register: the same answer as without the stop.
        state.m_ucStopFlag.store(0);
        n.Td().m_bSearchInterrupted = 0;
        EXPECT_EQ(ProbeSingleQueenMate(n.m_node), ucPlain) << c.m_szFen;
        n.m_node.m_pProblem = nullptr;
    }
    EXPECT_GT(nMates, 0) << "some row must have a mate the stop hides";
}

}  // namespace
}  // namespace tarnwick
