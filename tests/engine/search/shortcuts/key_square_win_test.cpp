// The key-square win search on small queen endings.
#include "engine/search/shortcuts/key_square_win.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/shortcuts/node_rook_win.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(KeySquareWin, NeedsAKeySquareAndFindsTheWin) {
    TFenRoot root("r5k1/5ppp/8/8/8/8/8/Q5K1 w - - 0 1", 7);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    const TChessboard before = node;
    ASSERT_LT(ThreadState(node).m_cKeySquare, 0);
    EXPECT_FALSE(FindKeySquareWin(node, 3)) << "no key square: nothing is searched";
    ThreadState(node).m_cKeySquare = 56;  // a8
    // Qxa8 mates and takes the rook: won at the first White move.
    EXPECT_TRUE(FindKeySquareWin(node, 1));
    EXPECT_EQ(MoveToLongAlgebraic(ThreadState(node).m_KeySquareWinMove), "a1a8");
    EXPECT_TRUE(KeySquareWinSearch(node, 2));
    EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
}

TEST(KeySquareWin, NoWinWithoutMaterial) {
    // A lone White king cannot win anything: every depth answers false.
    TFenRoot root("r5k1/5ppp/8/8/8/8/8/6K1 w - - 0 1", 7);
    root.StartSearch(2);
    ThreadState(*root.m_pNode).m_cKeySquare = 56;
    for (std::uint16_t n = 1; n <= 3; ++n) EXPECT_FALSE(KeySquareWinSearch(*root.m_pNode, n)) << n;
}

TEST(KeySquareWin, GuardingPawnMoveIsADefence) {
    // White plays Qc1-d1, Black b7-b6; the pawn-guard rater calls it a defence when b7 is the guard square and
    // White has no mate at once. The plain rater never does (a White queen, no Black heavy men).
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nGuard; bool m_bExpected; };
    const TRow aRows[] = {
        {"the guarding pawn moves", "7k/1p6/8/8/8/3K4/8/2Q5 w - - 0 1", 49, true},
        {"another pawn guards", "7k/1p6/8/8/8/3K4/8/2Q5 w - - 0 1", 50, false},
        {"no guard square", "7k/1p6/8/8/8/3K4/8/2Q5 w - - 0 1", 0, false},
        {"White mates at once with Qh5", "7k/1p3K2/8/8/8/8/8/2Q5 w - - 0 1", 49, false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 7);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        ThreadState(node).m_KeySquarePawnGuard = std::uint8_t(r.m_nGuard);
        TChessboard after, child;
        CopyChild(after, node);
        TMove white{};
        white.m_from = 2;
        white.m_to = 3;
        ASSERT_TRUE(MakeWhiteMove(after, white)) << r.m_szWhat;
        CopyChild(child, after);
        TMove reply{};
        reply.m_from = 49;
        reply.m_to = 41;
        ASSERT_NE(MakeBlackMove(child, reply, 0), MAKE_REFUSED) << r.m_szWhat;
        EXPECT_FALSE(EvaluateBlackReply(child)) << r.m_szWhat;
        EXPECT_EQ(EvaluateBlackReplyPawnGuard(child), r.m_bExpected) << r.m_szWhat;
    }
}

TEST(KeySquareWin, PawnGuardFormAgreesWithoutAGuard) {
    // Without a guard square the pawn-guard pair searches exactly as the plain pair.
    TFenRoot root("r5k1/5ppp/8/8/8/8/8/Q5K1 w - - 0 1", 7);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    ThreadState(node).m_cKeySquare = 56;
    for (std::uint16_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(KeySquareWinSearchPawnGuard(node, n), KeySquareWinSearch(node, n)) << n;
        EXPECT_TRUE(FindKeySquareWinPawnGuard(node, n)) << n;
        EXPECT_EQ(MoveToLongAlgebraic(ThreadState(node).m_KeySquareWinMove), "a1a8") << n;
    }
}

}  // namespace
}  // namespace tarnwick
