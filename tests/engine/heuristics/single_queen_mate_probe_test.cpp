// The single-queen-mate probe: a mate it reports is a real mate (checked with the reference
// solver); the frozen-pawn test that lets it choose its targets; the thread's target state comes
// back as it was when the probe chose the targets itself.
#include "engine/heuristics/single_queen_mate_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/frozen_men.h"
#include "core/heuristic_flags.h"
#include "core/movegen.h"
#include "engine/search/heur_params.h"
#include "engine/search/heuristic_pass_hooks.h"
#include "engine/search/single_queen_mate.h"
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

// The root's pre-pass (one-thread entry and threads driver alike): the probe's mating first move goes to the front of the list, nothing
// else changes (heuristics, target state, root mates). Without the single-queen mate at the root
// the list stays as it was.
TEST(SingleQueenMatePrePass, OrdersTheProbesMateFirst) {
    const auto savedProbe = SpecialHeuristicsHooks().fnSingleQueenMateWhiteNode;
    SpecialHeuristicsHooks().fnSingleQueenMateWhiteNode = &ProbeSingleQueenMate;
    const char* szFen = "7k/7p/7p/7P/8/8/8/K2Q4 w - -";
    const int nPlies = 5;
    for (const bool bDetected : {true, false}) {
        TChessProblem problem;
        TNode n(szFen, nPlies);
        n.m_node.m_pProblem = &problem;
        if (bDetected) {
            // The targets as the detection keeps them.
            const std::uint32_t uPacked = PackSingleQueenMateSquares(n.m_node);
            ASSERT_NE(uPacked, 255u);
            for (std::size_t i = 0; i < 4; ++i) n.Td().m_aucQueenMateSquares[i] = std::uint8_t(uPacked >> (8 * i));
            n.m_node.Heur = SH_SINGLEQUEENMATE;
        }
        n.m_node.Heur |= SH_KEEPKINGONTHEEDGE;
        n.m_node.HeurParams = ComputeHeurParams(n.m_node);
        TMove aMoves[kMaxMovesPerNode];
        const int nCount = GenerateWhiteMoveList(n.m_node, aMoves);
        // The list's last move first, so that a no-op cannot pass for a reordering.
        std::rotate(aMoves, aMoves + nCount - 1, aMoves + nCount);
        std::vector<TMove> vBefore(aMoves, aMoves + nCount);
        const std::uint32_t uHeur = n.m_node.Heur, uParams = n.m_node.HeurParams;
        const std::uint8_t ucState = n.Td().m_ucQueenMateState, ucIndex = n.Td().m_ucQueenMateIndex;

        TryQueenMateSquaresAtRoot(n.m_node, aMoves, nCount);

        EXPECT_EQ(n.m_node.Heur, uHeur);
        EXPECT_EQ(n.m_node.HeurParams, uParams);
        EXPECT_EQ(n.Td().m_ucQueenMateState, ucState);
        EXPECT_EQ(n.Td().m_ucQueenMateIndex, ucIndex);
        EXPECT_TRUE(n.m_node.m_pSearchData->m_State.m_RootMates.m_moves.empty());
        std::vector<TMove> vAfter(aMoves, aMoves + nCount);
        EXPECT_TRUE(std::is_permutation(vAfter.begin(), vAfter.end(), vBefore.begin(),
                                        [](const TMove& a, const TMove& b) { return IsSameMove(a, b); }));
        if (!bDetected) {
            EXPECT_TRUE(std::equal(vAfter.begin(), vAfter.end(), vBefore.begin(),
                                   [](const TMove& a, const TMove& b) { return IsSameMove(a, b); }));
            continue;
        }
        EXPECT_FALSE(IsSameMove(aMoves[0], vBefore[0])) << "the probe's mate moved to the front";
        TChessboard plain = testing_oracle::FromFen(szFen, nPlies);
        bool bKey = false;
        for (const TMove& k : test::ReferenceMatingKeys(plain, (nPlies + 1) / 2)) bKey |= IsSameMove(k, aMoves[0]);
        EXPECT_TRUE(bKey) << "the first move is a real key";
        n.m_node.m_pProblem = nullptr;
    }
    SpecialHeuristicsHooks().fnSingleQueenMateWhiteNode = savedProbe;
}

}  // namespace
}  // namespace tarnwick
