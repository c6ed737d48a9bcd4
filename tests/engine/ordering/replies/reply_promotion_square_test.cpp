// The Black pawn about to promote and the terms of the replies that leave it standing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/make_move.h"
#include "engine/ordering/replies/reply_promotion_square.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(ReplyPromotionSquare, FindsThePawnWhiteCannotMeet) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // the board as Black sees it (White to move only for the set-up)
        int m_nPawn;
    } kRows[] = {
        {"free_push", "4k3/8/8/8/8/8/p7/4K3 w - - 0 1", 8},
        {"king_takes_the_new_queen", "4k3/8/8/8/8/8/p7/1K6 w - - 0 1", 255},
        {"blocked_no_capture", "4k3/8/8/8/8/8/p7/R3K3 w - - 0 1", 255},
        // The push square is covered by the rook, but the pawn takes the rook.
        {"capture_promotes", "4k3/8/8/8/8/8/p7/1R2K3 w - - 0 1", 8},
        // Pinned on the rank: neither the push nor a capture is left.
        {"rank_pin", "8/8/8/8/8/8/Rp5k/4K3 w - - 0 1", 255},
        // Pinned on the diagonal: taking the pinning bishop stays on the line.
        {"diagonal_pin_takes_pinner", "8/8/8/8/8/2k5/1p6/B3K3 w - - 0 1", 9},
        // A third-rank pawn beside the White king's file, both squares ahead held by the rook.
        {"third_rank_held", "1r2k3/8/8/8/8/1p6/8/2K5 w - - 0 1", 17},
        {"third_rank_unheld", "4k3/8/8/8/8/1p6/8/2K5 w - - 0 1", 255},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        EXPECT_EQ(FindBlackPromotionSquare(*root.m_pNode), row.m_nPawn);
        // With one ply left the third-rank pawn is not looked at.
        root.m_pNode->m_nMoves = 1;
        EXPECT_EQ(FindBlackPromotionSquare(*root.m_pNode), row.m_nPawn < 16 ? row.m_nPawn : 255);
    }
}

// The third-rank pawn whose step to the second rank leaves White no way to cover the square ahead
// and no check: the step is made, Black to move after White's king move.
TEST(ReplyPromotionSquare, ThirdRankPawnStepsThrough) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szWhite;  // White's move before the node
        int m_nPawn;
    } kRows[] = {
        {"step_free", "4k3/8/8/7K/8/1p6/8/8 w - - 0 1", "h5h4", 17},
        // The king two steps from b1 gets there over c2.
        {"king_reaches_the_square", "4k3/8/8/8/8/1p6/4K3/8 w - - 0 1", "e2d2", 255},
        // The rook covers neither square but checks on h8.
        {"white_checks_after_it", "4k3/7R/8/7K/8/1p6/8/8 w - - 0 1", "h5h4", 255},
        // The rook on the second rank holds b2: the step is not tried.
        {"second_rank_square_held", "4k3/8/8/7K/8/1p6/7R/8 w - - 0 1", "h5h4", 255},
        // The knight blocks the push; the capture of the a-pawn gets through.
        {"capture_step", "4k3/8/8/7K/8/1p6/PN6/8 w - - 0 1", "h5h4", 17},
        // The same capture with a1 occupied is no step that counts.
        {"capture_square_below_occupied", "4k3/8/8/7K/8/1p6/PN6/B7 w - - 0 1", "h5h4", 255},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        TChessboard& node = root.BlackToMoveAfter(row.m_szWhite);
        const TChessboard before = node;
        EXPECT_EQ(FindBlackPromotionSquare(node), row.m_nPawn);
        EXPECT_EQ(std::memcmp(before.m_board, node.m_board, sizeof node.m_board), 0);
        node.m_nMoves = 1;
        EXPECT_EQ(FindBlackPromotionSquare(node), 255);
    }
}

TEST(ReplyPromotionSquare, TermsOfTheRepliesLeavingThePawn) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move
        const char* m_szWhite;
        const char* m_szReply;
        bool m_bReduced;
        int m_nPrimary;
        bool m_bCheckless;
    } kRows[] = {
        // The knight takes the unguarded pawn: +4; guarded by the rook and no White pawn on it: +1.
        {"pawn_falls", "8/7r/8/8/8/2N5/p7/3K3k w - - 0 1", "d1e1", "h7h6", true, 4, false},
        {"pawn_guarded", "8/7r/8/8/8/2N5/p7/3K3k w - - 0 1", "d1e1", "h7a7", true, 1, false},
        // After a check only the king could take: nothing.
        {"check", "8/7r/8/8/8/2N5/p7/3K3k w - - 0 1", "d1e1", "h7e7", true, 0, false},
        // The pawn itself moves: no term.
        {"pawn_moves", "8/7r/8/8/8/2N5/p7/3K3k w - - 0 1", "d1e1", "a2a1", true, 0, false},
        // White has no safe check afterwards: -1 and the flag, outside the reduced mode.
        {"checkless", "8/7r/8/8/8/2N5/p7/3K3k w - - 0 1", "d1e1", "h7h6", false, 3, true},
        // The rook steps in front of the pawn with no White man beside that square: +1, and it
        // guards the pawn the knight attacks: +1.
        {"in_front", "7k/8/8/8/8/2N1K3/p7/7r w - - 0 1", "e3e2", "h1a1", true, 2, false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        root.StartSearch(2);
        TChessboard& white = *root.m_pNode;
        TChessboard& after = PrepareChild(white);
        TMove w = MakeMove(Square(row.m_szWhite), Square(row.m_szWhite + 2));
        ASSERT_TRUE(MakeWhiteMove(after, w));
        TChessboard& node = white.m_pSearchData->StackNode(kSearchStackSize - 1);
        node = after;
        node.m_nMoves = 16;
        node.m_nRootMoves = 17;
        const int nPawn = FindBlackPromotionSquare(node);
        ASSERT_EQ(nPawn, 8);
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2), row.m_szReply[3] == '1' && node.m_board[Square(row.m_szReply)] == BLACK_PAWN ? FIG_QUEEN : 0);
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        int nPrimary = 0;
        bool bCheckless = false;
        ScorePendingPromotionTerms(node, child, reply, {nPawn, row.m_bReduced, 2, 17}, nPrimary, bCheckless);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
        EXPECT_EQ(bCheckless, row.m_bCheckless);
    }
}

}  // namespace
}  // namespace tarnwick
