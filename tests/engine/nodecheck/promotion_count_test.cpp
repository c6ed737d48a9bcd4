// How many moves a White pawn needs to promote where Black cannot stop it, and the grace a
// tolerated queen loss gets from it.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/heuristic_flags.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/state/search_thread_data.h"
#include "tests/engine/nodecheck/node_fixtures.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

using test_nodecheck::TLine;
using test_nodecheck::TNode;
using test_nodecheck::TSnapshot;

TEST(PromotionCount, MovesToAnUnstoppablePromotion) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        int nPlies;  // odd: White to move
        bool bCaptures;
        int nMoves;  // kNoPromotion when none
    } const kCases[] = {
        {"a free push on the seventh rank", "7k/P7/8/8/8/8/8/K7 w - - 0 1", 5, true, 1},
        {"the promotion square held only by the king, White guards it", "k7/1PK5/8/8/8/8/8/8 w - - 0 1", 5, true, 1},
        {"the promotion square held only by the king, unguarded", "k7/1P6/8/8/8/8/8/7K w - - 0 1", 5, true,
         kNoPromotion},
        {"Black to move in check without an evasion", "k7/1Q6/1K6/8/8/8/P7/8 b - - 0 1", 6, true, 1},
        {"Black to move passes, then the pawn runs", "7k/8/P7/8/8/8/8/K7 b - - 0 1", 6, true, 2},
        {"a sixth-rank pawn the bishop cannot catch", "7k/8/P7/8/7b/8/4K3/8 w - - 0 1", 5, true, 2},
        {"a sixth-rank pawn the long-diagonal bishop stops", "7k/8/P7/8/8/8/4K3/7b w - - 0 1", 5, true,
         kNoPromotion},
        {"a rook on the board stops every free run", "7k/8/P7/8/8/8/4K3/7r w - - 0 1", 5, true, kNoPromotion},
        {"a fifth-rank pawn with a clear file", "7k/8/8/P7/8/8/8/K7 w - - 0 1", 5, true, 3},
        {"no White pawn", "7k/8/8/8/8/8/8/K7 w - - 0 1", 5, true, kNoPromotion},
        {"a capture onto the eighth rank nobody takes back", "1n5k/P7/8/8/8/8/7K/r7 w - - 0 1", 5, true, 1},
        {"the same capture taken back by the rook", "rn5k/P7/8/8/8/8/8/K7 w - - 0 1", 5, true, kNoPromotion},
    };
    for (const TCase& c : kCases) {
        TNode n(c.szFen, c.nPlies, 9, 0);
        const TSnapshot before(n.m_node);
        EXPECT_EQ(int(CountMovesToUnstoppablePromotion(n.m_node, c.bCaptures)), c.nMoves) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat << ": the node changed";
    }
}

TEST(PromotionCount, UnstoppablePromotion) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        int nPlies;
        bool bUnstoppable;
    } const kCases[] = {
        {"a safe promotion now", "7k/P7/8/8/8/8/8/K7 w - - 0 1", 5, true},
        {"no White pawn", "7k/8/8/8/8/8/8/K7 w - - 0 1", 5, false},
        {"a sixth-rank pawn nobody can catch", "7k/8/P7/8/8/8/8/K7 w - - 0 1", 5, true},
        {"the rook gets to the promotion square", "7k/8/P7/8/8/8/1r6/7K w - - 0 1", 5, false},
        {"Black to move: every king move leaves the promotion", "7k/1P6/8/8/8/8/8/K7 b - - 0 1", 6, true},
        {"a pawn outside the bare king's square", "8/8/8/8/P7/8/8/K6k w - - 0 1", 5, true},
        {"a pawn inside the king's square", "8/8/3k4/8/P7/8/8/K7 w - - 0 1", 5, false},
    };
    for (const TCase& c : kCases) {
        TNode n(c.szFen, c.nPlies, 9, 0);
        const TSnapshot before(n.m_node);
        EXPECT_EQ(CanWhitePromoteUnstoppably(n.m_node), c.bUnstoppable) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat << ": the node changed";
    }
}

TEST(PromotionCount, BlackStopsTheSeventhRankPawn) {
    struct TCase {
        const char* szWhat;
        const char* szFen;  // Black to move; the pawn just arrived on c7
        bool bStops;
    } const kCases[] = {
        {"guarded by pawns on both sides", "7r/1PPP4/8/8/8/8/8/K6k b - - 0 1", false},
        {"one guard against two rooks", "r6r/1PP5/8/8/8/8/8/K6k b - - 0 1", true},
        {"the promotion square taken", "2n4r/2P5/8/8/8/8/8/K6k b - - 0 1", true},
        {"the rook takes the pawn", "8/2P5/8/8/8/K7/8/2r4k b - - 0 1", true},
    };
    for (const TCase& c : kCases) {
        TNode n(c.szFen, 6, 9, 0);
        const TSnapshot before(n.m_node);
        EXPECT_EQ(CanBlackStopSeventhRankPawn(n.m_node, Square("c7")), c.bStops) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat << ": the node changed";
    }
}

TEST(PromotionCount, KingRecaptureFirst) {
    // The king takes the rook on b2; then the a-pawn runs (Black has no piece left).
    TNode taken("7k/8/P7/8/8/8/1r6/K7 w - - 0 1", 5, 9, 0);
    EXPECT_EQ(int(CountMovesToPromotionAfterKingRecapture(taken.m_node, Square("b2"))), 2);
    // A second Black piece ends it, and so does a king that is not next to the square.
    TNode guarded("7k/8/P7/8/8/8/1r6/K1b5 w - - 0 1", 5, 9, 0);
    EXPECT_EQ(int(CountMovesToPromotionAfterKingRecapture(guarded.m_node, Square("b2"))), int(kNoPromotion));
    TNode far("7k/8/P7/8/8/1r6/8/K7 w - - 0 1", 5, 9, 0);
    EXPECT_EQ(int(CountMovesToPromotionAfterKingRecapture(far.m_node, Square("b3"))), int(kNoPromotion));
}

// A queen lost to a bishop, with a pawn that promotes soon: the reply is marked and the grace limit is the
// plies left less two per move the pawn needs, never 0.
TEST(PromotionCount, GraceLimitOfAToleratedLoss) {
    struct TCase {
        const char* szWhat;
        const char* szFen;  // Black to move; c2d1 takes the queen
        int nPlies;
        int nLimit;
    } const kCases[] = {
        {"a pawn two moves away, 7 plies left", "8/8/P7/8/4k3/8/2b4K/3Q4 b - - 0 1", 8, 3},
        {"a pawn two moves away, 3 plies left", "8/8/P7/8/4k3/8/2b4K/3Q4 b - - 0 1", 4, 1},
    };
    for (const TCase& c : kCases) {
        TLine line(c.szFen, c.nPlies, SH_SAVEQUEENROOK);
        TChessboard& node = line.Play("c2d1");
        TSearchStatePlain& td = ThreadState(node);
        td.m_bSaveQueenRookOption = 1;
        td.m_shSaveQueenRookGracePly = 77;
        td.m_bSaveQueenRookLostRook = 1;
        TMove reply = MakeMove(Square("c2"), Square("d1"));
        EXPECT_EQ(CheckSaveQueenRookBlock(node, &reply), TBlockOutcome::Go) << c.szWhat;
        EXPECT_NE(reply.m_promotion & MOVE_MARK_BLACK, 0) << c.szWhat;
        EXPECT_EQ(int(td.m_shSaveQueenRookGracePly), c.nLimit) << c.szWhat;
        EXPECT_EQ(td.m_bSaveQueenRookLostRook, 0) << c.szWhat << ": a queen was lost";
    }
}

}  // namespace
}  // namespace tarnwick
