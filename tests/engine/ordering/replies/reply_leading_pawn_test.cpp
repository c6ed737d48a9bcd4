// The race against White's leading pawn in a pawn ending: the reply's change of Black's hold on
// the pawn and the square ahead of it, and the pawn taken.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/make_move.h"
#include "engine/ordering/replies/reply_leading_pawn.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(ReplyLeadingPawn, HoldOnThePawnAndTakingIt) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move
        const char* m_szWhite;
        const char* m_szReply;
        std::uint16_t m_usTraits;
        int m_nPrimary, m_nFine;
    } kRows[] = {
        // The king steps beside d6 (one step nearer): -1 and the new hold on the ahead square -8.
        {"king_to_ahead", "8/8/5k2/3P4/8/8/8/1K6 w - - 0 1", "b1a1", "f6e7", 0x08, 0, -9},
        // A step away from the ahead square: +1.
        {"king_away", "8/8/5k2/3P4/8/8/8/1K6 w - - 0 1", "b1a1", "f6g7", 0x08, 0, 1},
        // Without the pawn-ending traits nothing.
        {"no_traits", "8/8/5k2/3P4/8/8/8/1K6 w - - 0 1", "b1a1", "f6e7", 0, 0, 0},
        // Taking White's only pawn: -10.
        {"only_pawn_taken", "8/8/8/3P4/2k5/8/8/7K w - - 0 1", "h1g1", "c4d5", 0x08, -10, 0},
        // Taking a leading pawn on the seventh rank of two: -5.
        {"seventh_rank_taken", "8/Pk6/8/8/8/8/7P/7K w - - 0 1", "h2h3", "b7a7", 0x08, -5, 0},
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
        node.m_shPositionTraits = row.m_usTraits;
        const TLeadingPawn lead = FindLeadingPawnOfNode(node);
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        const std::uint8_t ucMover = node.m_board[reply.m_from];
        const std::uint8_t ucCaptured = std::uint8_t(node.m_board[reply.m_to] & FIG_KIND_MASK);
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        const TChessboard before = child;
        int nPrimary = 0, nFine = 0;
        ScoreLeadingPawnTerms(node, child, reply, ucMover, ucCaptured, lead, false, nPrimary, nFine);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
        EXPECT_EQ(nFine, row.m_nFine);
        EXPECT_EQ(std::memcmp(before.m_board, child.m_board, 64), 0);
    }
}

}  // namespace
}  // namespace tarnwick
