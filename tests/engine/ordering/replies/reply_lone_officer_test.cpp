// Black's only officer: whether White wins it in the node, and the replies that save it.
#include <gtest/gtest.h>

#include <string>

#include "core/make_move.h"
#include "engine/ordering/replies/reply_lone_officer.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(ReplyLoneOfficer, StateInTheNode) {
    // The state is 2 when White wins the officer, 1 when it is attacked but held and 0 otherwise.
    // In king_guards_one the e6 king can retake after Rd1xd5; in king_guards_two the b3 bishop
    // also covers d5, so the king may not retake and the state rises from 1 to 2.
    const struct {
        const char* m_szName;
        const char* m_szFen;
        // Squares count from a1 = 0 along each rank, so d5 is 4 * 8 + 3 = 35. With a second Black
        // officer no square is picked and 255 comes with state 0.
        int m_nSquare;
        int m_nState;
    } kRows[] = {
        {"hanging", "7k/4p3/8/3n4/8/8/8/3RK3 w - - 0 1", 35, 2},
        {"pawn_guards", "7k/8/4p3/3n4/8/8/8/3RK3 w - - 0 1", 35, 1},
        {"not_attacked", "7k/8/8/3n4/8/8/8/2R1K3 w - - 0 1", 35, 0},
        {"king_guards_one", "8/8/4k3/3n4/8/8/8/3RK3 w - - 0 1", 35, 1},
        {"king_guards_two", "8/8/4k3/3n4/8/1B6/8/3RK3 w - - 0 1", 35, 2},
        {"two_officers", "r6k/8/8/3n4/8/8/8/3RK3 w - - 0 1", 255, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        const TLoneOfficer lone = FindLoneBlackOfficer(*root.m_pNode);
        EXPECT_EQ(lone.m_nSquare, row.m_nSquare);
        EXPECT_EQ(lone.m_ucState, row.m_nState);
    }
}

TEST(ReplyLoneOfficer, RepliesForTheHangingKnight) {
    // After Ke1-f2 the rook on d1 still wins the knight on d5.
    const char* szFen = "7k/4p3/8/3n4/8/8/8/3RK3 w - - 0 1";
    // A reply earns -2 for moving the knight out of reach or guarding it. d5d4 is no knight's
    // jump; it just keeps the knight on the rook's file, where it stays lost and earns nothing.
    const struct {
        const char* m_szName;
        const char* m_szReply;
        int m_nPrimary;
    } kRows[] = {
        {"knight_saved", "d5b4", -2},
        {"knight_still_hit", "d5d4", 0},
        // Guarded now: White's rook would give itself for it.
        {"guard_added", "e7e6", -2},
        {"unrelated", "h8g8", 0},
        // Beside White's king, which takes it.
        {"king_takes", "d5e3", 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(szFen, 3);
        root.StartSearch(2);
        TChessboard& white = *root.m_pNode;
        TChessboard& after = PrepareChild(white);
        TMove w = MakeMove(Square("e1"), Square("f2"));
        ASSERT_TRUE(MakeWhiteMove(after, w));
        TChessboard& node = white.m_pSearchData->StackNode(kSearchStackSize - 1);
        // node is a reference, so this copies the position into the last stack slot. The counters
        // are set afterwards because the copy would overwrite them.
        node = after;
        node.m_nMoves = 16;
        node.m_nRootMoves = 17;
        const TLoneOfficer lone = FindLoneBlackOfficer(node);
        // Each row depends on the knight being lost before the reply; with another state the rows
        // that expect 0 could pass for the wrong reason.
        ASSERT_EQ(lone.m_ucState, 2);
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        int nPrimary = 0;
        // The scorer gets both boards plus the lone officer found before the reply, so it can
        // compare the knight's fate in node with that in child.
        ScoreLoneOfficerTerms(node, child, reply, lone, nPrimary);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
    }
}

TEST(ReplyLoneOfficer, LoneWhiteHeavyPieceBlackCanTake) {
    // White is to move in these positions, yet the question is what Black could capture. In
    // king_kept_off the c2 knight guards a1, so the b2 king may not take the rook. In
    // queen_and_rook the c3 knight hits both heavy men and the answer is still false.
    const struct {
        const char* m_szName;
        const char* m_szFen;
        bool m_bTest;
    } kRows[] = {
        {"rook_taken_by_knight", "4k3/8/8/8/8/2n5/8/1R2K3 w - - 0 1", true},
        {"rook_not_attacked", "4k3/8/8/8/8/8/8/1R2K3 w - - 0 1", false},
        {"king_takes", "8/8/8/8/8/8/1k6/R3K3 w - - 0 1", true},
        {"king_kept_off", "8/8/8/8/8/8/1kN5/R3K3 w - - 0 1", false},
        // Two heavy men: never.
        {"queen_and_rook", "4k3/8/8/8/8/2n5/8/1R1QK3 w - - 0 1", false},
        {"two_rooks", "4k3/8/8/8/8/2n5/8/1R2K2R w - - 0 1", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        EXPECT_EQ(LoneWhiteHeavyPieceTest(*root.m_pNode), row.m_bTest);
    }
}

}  // namespace
}  // namespace tarnwick
