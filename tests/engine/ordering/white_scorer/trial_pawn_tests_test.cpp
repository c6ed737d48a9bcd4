// Queen-loss, abandoned-piece, stuck-pawn and safe-capture tests of the trial.
#include "engine/ordering/white_scorer/trial_pawn_tests.h"

#include <gtest/gtest.h>

#include <string>

#include "core/make_move.h"
#include "core/types.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

struct TRoot : TFenRoot {
    using TFenRoot::TFenRoot;
    // The node after White's move (Black to move), in the node stack.
    TChessboard& After(int nFrom, int nTo) {
        TChessboard& child = PrepareChild(*m_pNode);
        TMove m = MakeMove(nFrom, nTo);
        EXPECT_TRUE(MakeWhiteMove(child, m));
        return child;
    }
};

[[nodiscard]] int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(TrialPawnTests, QueenLoss) {
    {
        TRoot root("4k3/8/8/8/3r4/8/8/K2Q4 w - - 0 1", 2);
        EXPECT_EQ(WhiteQueenLossValue(root.After(Sq("a1"), Sq("b1"))), 9);  // left hanging
    }
    {
        TRoot root("4k3/8/8/8/3r4/8/8/K2Q4 w - - 0 1", 2);
        EXPECT_EQ(WhiteQueenLossValue(root.After(Sq("d1"), Sq("d2"))), 0);  // has just moved there
    }
    {
        TRoot root("4k3/8/8/8/3r4/8/8/K2R4 w - - 0 1", 2);
        EXPECT_EQ(WhiteQueenLossValue(root.After(Sq("a1"), Sq("b1"))), 5);  // the only rook
    }
    {
        TRoot root("4k3/8/8/8/3r4/8/8/K1RQ4 w - - 0 1", 2);
        EXPECT_EQ(WhiteQueenLossValue(root.After(Sq("a1"), Sq("b1"))), 0);  // defended
    }
    {
        TRoot root("4k3/8/8/2p5/8/8/8/K2Q4 w - - 0 1", 2);
        EXPECT_EQ(WhiteQueenLossValue(root.After(Sq("d1"), Sq("d4"))), 0);  // just moved, pawn or not
    }
}

TEST(TrialPawnTests, KingStepAbandonsARook) {
    struct TCase {
        const char* szStep;
        int nValue;
    };
    // a6 is covered by the rook itself; c7 is no edge square.
    const TCase aCases[] = {{"a8", 5}, {"b8", 5}, {"a7", 5}, {"a6", 0}, {"c7", 0}};
    for (const TCase& c : aCases) {
        TRoot root("8/1k6/2r5/8/8/8/8/K6R w - - 0 1", 2);
        TChessboard& node = root.After(Sq("h1"), Sq("c1"));
        EXPECT_EQ(KingStepAbandonValue(node, FileOf(Sq(c.szStep)), RankOf(Sq(c.szStep))), c.nValue) << c.szStep;
    }
}

TEST(TrialPawnTests, StuckPawns) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        const char* szPawn;
        bool bBlocked;
    };
    const TCase aCases[] = {
        {"free path to the first rank", "4k3/8/8/8/8/8/3p4/K7 w - - 0 1", "d2", false},
        {"blocked by a knight", "4k3/8/8/8/8/3p4/3N4/K7 w - - 0 1", "d3", true},
        {"a capture opens the way", "4k3/8/8/8/8/3p4/3NN3/K7 w - - 0 1", "d3", false},
        {"no pawn there", "4k3/8/8/8/8/8/8/K7 w - - 0 1", "d3", false},
    };
    for (const TCase& c : aCases) {
        TRoot root(c.szFen, 2);
        EXPECT_EQ(IsBlackPawnPathBlocked(*root.m_pNode, Sq(c.szPawn), true), c.bBlocked) << c.szWhat;
    }
}

TEST(TrialPawnTests, SafeCaptures) {
    {
        // After White's pass Black's rook takes on a4 and nothing mates at once.
        TRoot root("4k3/8/8/8/R6r/8/8/K7 w - - 0 1", 2);
        EXPECT_TRUE(CanBlackTakeOnSquareSafely(*root.m_pNode, 0, 3));
    }
    {
        // The only taker is the back-rank rook: taking lets the queen mate on the eighth rank.
        TRoot root("3rk3/3ppp2/8/8/8/8/8/K2R2Q1 w - - 0 1", 2);
        EXPECT_FALSE(CanBlackTakeOnSquareSafely(*root.m_pNode, 3, 0));
    }
    {
        // White in check: any Black taker counts, and no move is made.
        TRoot root("4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 2);
        TChessboard& node = *root.m_pNode;
        ASSERT_TRUE(node.IsWhiteInCheck());
        TChessboard& slot = node.m_pSearchData->StackNode(node.m_nMoves);
        slot.m_nMoves = 4321;
        EXPECT_TRUE(CanBlackTakeOnSquareSafely(node, 2, 0));
        EXPECT_FALSE(CanBlackTakeOnSquareSafely(node, 7, 7));
        EXPECT_EQ(slot.m_nMoves, 4321);
    }
}

}  // namespace
}  // namespace tarnwick
