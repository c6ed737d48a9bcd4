// The single-queen-mate probe: a mate it reports is a real mate (checked with the reference
// solver); the frozen-pawn test that lets it choose its targets; the thread's target state comes
// back as it was when the probe chose the targets itself.
#include "engine/heuristics/single_queen_mate_probe.h"

#include <gtest/gtest.h>

#include "core/heuristic_flags.h"
#include "engine/search/search_thread_data.h"
#include "problem/chess_problem.h"
#include "tests/engine/heuristics/search_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using TNode = test_heuristics::TSearchRoot;

TEST(SingleQueenMateProbe, FrozenPawns) {
    const struct {
        const char* m_szFen;
        bool m_bFrozen;
    } kCases[] = {
        {"7k/7p/7p/7P/8/8/8/K2Q4 w - -", true},     // doubled h-pawns stand on each other and on h5
        {"7k/6pp/8/8/8/8/8/K2Q4 w - -", false},     // g7 can step forward
        {"7k/7p/6Pp/7P/8/8/8/K2Q4 w - -", false},   // h7 can take on g6
        {"7k/8/8/8/8/8/8/K2Q4 w - -", true},        // no Black pawn
    };
    for (const auto& c : kCases) {
        TNode n(c.m_szFen, 5);
        EXPECT_EQ(AreBlackPawnsFrozen(n.m_node), c.m_bFrozen) << c.m_szFen;
    }
}

TEST(SingleQueenMateProbe, MatesAreReal) {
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
        TChessProblem problem;
        TNode n(c.m_szFen, c.m_nPlies);
        n.m_node.m_pProblem = &problem;
        n.m_node.Heur = SH_SINGLEQUEENMATE;
        const std::uint8_t r = ProbeSingleQueenMate(n.m_node);
        EXPECT_EQ(n.Td().m_ucQueenMateState, 1) << c.m_szFen;
        if (r == 1) {
            ++nMates;
            TChessboard plain = n.m_node;
            plain.Heur = 0;
            EXPECT_TRUE(test::ReferenceWhiteMates(plain, (c.m_nPlies + 1) / 2)) << c.m_szFen;
        }
        n.m_node.m_pProblem = nullptr;
    }
    EXPECT_GT(nMates, 0) << "some row must show the probe's mate";
}

}  // namespace
}  // namespace tarnwick
