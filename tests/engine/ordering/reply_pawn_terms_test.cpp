// The terms of a Black pawn's advance down the board.
#include <gtest/gtest.h>

#include <string>

#include "core/make_move.h"
#include "engine/ordering/reply_pawn_terms.h"
#include "engine/ordering/reply_pawn_threats.h"
#include "engine/search/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Square(const char* sz) { return (sz[1] - '1') * 8 + sz[0] - 'a'; }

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
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        int nPrimary = 0, nFine = 0;
        ScorePawnAdvanceTerms(node, child, reply, row.m_bReduced, TReplyPawnThreats{}, nPrimary, nFine);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
        EXPECT_EQ(nFine, row.m_nFine);
    }
}

}  // namespace
}  // namespace tarnwick
