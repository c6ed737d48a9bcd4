// The terms of a Black pawn's advance down the board.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/ordering/replies/reply_pawn_terms.h"
#include "engine/ordering/replies/reply_pawn_threats.h"
#include "engine/ordering/replies/reply_scoring_probes.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(ReplyPawnTerms, AdvanceDownTheBoard) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move
        const char* m_szWhite;
        const char* m_szReply;
        int m_nPlies;
        std::uint16_t m_usTraits;
        bool m_bReduced;
        int m_nPrimary, m_nFine;
        std::uint32_t m_uHeur = 0;  // the node's heuristic word
    } kRows[] = {
        // Blocked by its own pawn with no officer left: +4, and nothing else.
        {"blocked", "4k3/8/8/8/4p3/8/4p3/K7 w - - 0 1", "a1b1", "e4e3", 16, 0, false, 0, 4},
        {"blocked_officers", "4k3/8/8/8/4p3/8/4p3/KRRQ4 w - - 0 1", "a1a2", "e4e3", 16, 0, false, 0, 0},
        // A free pawn: -1, on the third rank and below -2.
        {"free_fourth_rank", "4k3/8/8/2p5/8/8/8/K7 w - - 0 1", "a1b1", "c5c4", 16, 0, false, 0, -1},
        {"free_third_rank", "4k3/8/8/8/2p5/8/8/K7 w - - 0 1", "a1b1", "c4c3", 16, 0, false, 0, -2},
        // Too far for the plies left: nothing.
        {"too_far", "4k3/8/8/2p5/8/8/8/K7 w - - 0 1", "a1b1", "c5c4", 4, 0, false, 0, 0},
        // Edge-king traits: -1; onto the second rank -2 fine, and -4 more when the king guards the
        // pawn's square and the one below.
        {"traits_second_rank", "K7/8/8/8/8/3p4/2k5/8 w - - 0 1", "a8b8", "d3d2", 16, 0x02, false, -5, -2},
        {"traits_second_rank_reduced", "K7/8/8/8/8/3p4/2k5/8 w - - 0 1", "a8b8", "d3d2", 16, 0x02, true, -1, -2},
        // A run White cannot stop: one more (not in reduced mode); a rook covering the way: none.
        {"runs_through", "K7/8/8/7p/8/8/8/k7 w - - 0 1", "a8b8", "h5h4", 16, 0, false, 0, -2},
        {"runs_through_reduced", "K7/8/8/7p/8/8/8/k7 w - - 0 1", "a8b8", "h5h4", 16, 0, true, 0, -1},
        {"run_stopped", "K7/8/8/7p/8/8/6R1/k7 w - - 0 1", "a8b8", "h5h4", 16, 0, false, 0, -1},
        // The step to the second rank with the promotion square free of White: White wins no Black
        // man around the square, so the pawn comes first (-3, -3 more without a Black queen); so
        // too in reduced mode, or with a White man beside the square.
        {"second_rank_lone_rook", "k6K/8/8/8/8/3p4/8/r7 w - - 0 1", "h8g8", "d3d2", 16, 0, false, 0, -8},
        {"second_rank_reduced", "k6K/8/8/8/8/3p4/8/r7 w - - 0 1", "h8g8", "d3d2", 16, 0, true, 0, -8},
        {"second_rank_white_beside", "k6K/8/8/8/8/3p4/8/r1N5 w - - 0 1", "h8g8", "d3d2", 16, 0, false, 0, -8},
        {"second_rank_two_rooks", "k6K/8/8/8/8/3p4/8/r5r1 w - - 0 1", "h8h7", "d3d2", 16, 0, false, 0, -8},
        // White's rook covers the square and wins Black's only officer, the rook beside it on the
        // first rank: the step goes later by that (+2). Not guarded by Black: nothing more.
        {"second_rank_contested", "k6K/8/8/8/8/3p4/8/r6R w - - 0 1", "h8g8", "d3d2", 16, 0, false, 2, -2},
        {"second_rank_white_holds", "k6K/8/8/8/8/3p4/8/7R w - - 0 1", "h8g8", "d3d2", 16, 0, false, 0, -2},
        // While White keeps its heavy men: a guard of the promotion square that Black's king
        // guards puts the pawn 7 earlier.
        {"second_rank_guard_safe", "7K/8/8/8/8/3p4/1k6/r7 w - - 0 1", "h8g8", "d3d2", 16, 0, false, 0, -8},
        {"second_rank_guard_safe_heur", "7K/8/8/8/8/3p4/1k6/r7 w - - 0 1", "h8g8", "d3d2", 16, 0, false, -7, -8,
         SH_SAVEQUEENROOK},
        {"second_rank_guard_loose_heur", "k6K/8/8/8/8/3p4/8/r7 w - - 0 1", "h8g8", "d3d2", 16, 0, false, 0, -8,
         SH_SAVEQUEENROOK},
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
        node.m_nMoves = std::uint16_t(row.m_nPlies);
        node.m_shPositionTraits = row.m_usTraits;
        node.Heur = row.m_uHeur;
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        int nPrimary = 0, nFine = 0;
        ScorePawnAdvanceTerms(node, child, reply, row.m_bReduced, TReplyPawnThreats{}, nPrimary, nFine);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
        EXPECT_EQ(nFine, row.m_nFine);
    }
}

// Who can bring a man to a square (White to move): no one, only pawns, a piece, Black's only piece
// (or its only rook or queen). A man White takes there, or one pinned for the move, does not count.
TEST(ReplyPawnTerms, RateByDistanceTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szSquare;
        int m_nRate;
    } kRows[] = {
        {"nobody", "k6K/8/8/8/8/8/8/8 w - - 0 1", "d1", 0},
        {"pawn_step", "k6K/8/8/8/8/8/3p4/8 w - - 0 1", "d1", 1},
        {"pawn_taken_there", "k6K/8/8/8/8/8/3p4/7R w - - 0 1", "d1", 0},
        {"pawn_capture", "k6K/8/8/8/8/8/2p5/3N4 w - - 0 1", "d1", 1},
        {"lone_rook", "k6K/8/8/8/8/8/8/r7 w - - 0 1", "d1", 3},
        {"only_rook_beside_knight", "k6K/8/8/8/8/8/8/r5n1 w - - 0 1", "d1", 3},
        {"one_of_two_rooks", "k6K/8/8/8/8/8/8/r6r w - - 0 1", "d1", 2},
        {"knight_beside_bishop", "k6K/8/8/8/8/8/1n6/7b w - - 0 1", "d1", 2},
        {"rook_pinned", "k6K/8/8/r7/8/8/8/R7 w - - 0 1", "d5", 0},
        {"rook_unpinned", "k6K/8/8/r7/8/8/8/8 w - - 0 1", "d5", 3},
        {"white_king_takes", "k7/8/8/8/8/8/4K3/r7 w - - 0 1", "d1", 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        TChessboard& b = *root.m_pNode;
        const TChessboard before = b;
        EXPECT_EQ(int(RateByDistanceTable(b, Square(row.m_szSquare))), row.m_nRate);
        EXPECT_EQ(std::memcmp(before.m_board, b.m_board, 64), 0);
    }
}

// White's only queen wins a man by a fork (White to move): a safe check that takes it, or a safe
// check along a line that also bears on it with the Black king far away.
TEST(ReplyScoringProbes, WhiteQueenForks) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szTarget;
        bool m_bWins;
    } kRows[] = {
        {"takes_with_check", "4k3/8/8/8/r7/8/8/3Q3K w - - 0 1", "a4", true},
        {"no_queen", "4k3/8/8/8/r7/8/8/3R3K w - - 0 1", "a4", false},
        {"two_queens", "4k3/8/8/8/r7/8/8/2QQ3K w - - 0 1", "a4", false},
        // The check onto the man decides: Black takes the queen back.
        {"takes_but_retaken", "4k3/8/1n6/8/r7/8/8/3Q3K w - - 0 1", "a4", false},
        // The pawn on c3 shuts the long diagonal: the fork can only come from d4.
        {"fork_from_d4", "7k/8/8/8/n7/2p5/8/3Q3K w - - 0 1", "a4", true},
        {"fork_square_guarded", "7k/8/1b6/8/n7/2p5/8/3Q3K w - - 0 1", "a4", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        root.StartSearch(2);
        TChessboard& b = *root.m_pNode;
        const TChessboard before = b;
        EXPECT_EQ(ProbeWhiteQueenMoves(b, Square(row.m_szTarget)), row.m_bWins);
        EXPECT_EQ(std::memcmp(before.m_board, b.m_board, 64), 0);
    }
    // Without valid cached squares the queen's square is found and written, the cache stays
    // marked not valid.
    TFenRoot root("4k3/8/8/8/r7/8/8/3Q3K w - - 0 1", 3);
    root.StartSearch(2);
    TChessboard& b = *root.m_pNode;
    b.m_bWhitePieceSquaresValid = 0;
    b.m_whiteQueenSquare = 255;
    EXPECT_TRUE(ProbeWhiteQueenMoves(b, Square("a4")));
    EXPECT_EQ(b.m_whiteQueenSquare, Square("d1"));
    EXPECT_EQ(b.m_bWhitePieceSquaresValid, 0);
}

}  // namespace
}  // namespace tarnwick
