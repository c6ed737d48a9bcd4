// The node-check helpers around a capture and a promotion: the captures on one square, whether
// winning a square leaves White a safe promotion, a queen White promoted a few moves ago, and the
// line an en-passant capture opens on the Black king.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/attackers.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// Rxc7 draws the knight that guards b8 away from it (Nxc7), and b8 promotes safely; a queen
// taking back on c7 still guards b8. With two plies or fewer nothing is tried.
TEST(PromotionViaCapture, WinningTheSquareLeavesASafePromotion) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move
        int m_nMoves;
        bool m_bExpected;
    } kRows[] = {
        {"the knight is drawn off b8", "8/1Pb5/n7/7k/8/8/8/2R3K1 w - - 0 1", 3, true},
        {"too few plies", "8/1Pb5/n7/7k/8/8/8/2R3K1 w - - 0 1", 1, false},
        {"the queen takes back and guards b8", "8/1Pb5/3q4/7k/8/8/8/2R3K1 w - - 0 1", 3, false},
        {"no pawn on the seventh rank", "8/2b5/nP6/7k/8/8/8/2R3K1 w - - 0 1", 3, false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, row.m_nMoves);
        root.StartSearch(2);
        TChessboard& b = *root.m_pNode;
        const TChessboard before = b;
        EXPECT_EQ(CanForcePromotionVia(b, Square("c7")), row.m_bExpected);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

TEST(PromotionViaCapture, CapturesOnASquare) {
    TMove aMoves[kAttackerListCapacity];
    {
        // b7 takes on a8 as a knight; the rook on a1 takes on a8 too.
        TFenRoot root("r3k3/1P6/8/8/8/8/8/R3K3 w - - 0 1", 3);
        const std::uint8_t n = GenerateWhiteCapturesOnSquare(*root.m_pNode, Square("a8"), aMoves);
        ASSERT_EQ(n, 2);
        for (std::uint8_t i = 0; i < n; ++i)
            EXPECT_EQ(aMoves[i].PromotionKind(), aMoves[i].m_from == Square("b7") ? FIG_KNIGHT : 0);
    }
    {
        // In check from the rook on e8: no capture on another square.
        TFenRoot root("4r1k1/8/8/3n4/8/8/8/3QK3 w - - 0 1", 3);
        EXPECT_EQ(GenerateWhiteCapturesOnSquare(*root.m_pNode, Square("d5"), aMoves), 0);
        EXPECT_EQ(GenerateWhiteCapturesOnSquare(*root.m_pNode, Square("e8"), aMoves), 0);
    }
    {
        // Black's twin: b2 takes on a1 as a knight.
        TFenRoot root("1k6/8/8/8/8/8/1p6/R3K3 w - - 0 1", 3);
        ASSERT_EQ(GenerateBlackCapturesOnSquare(*root.m_pNode, Square("a1"), aMoves), 1);
        EXPECT_EQ(aMoves[0].m_from, Square("b2"));
        EXPECT_EQ(aMoves[0].PromotionKind(), FIG_KNIGHT);
    }
}

TEST(PromotionViaCapture, QueenPromotedRecently) {
    {
        TFenRoot root("8/1P6/8/8/8/8/8/K5k1 w - - 0 1", 4);
        EXPECT_FALSE(WasWhiteQueenPromotedRecently(*root.m_pNode, 3));
        TChessboard& child = PlayBlackReply(root.BlackToMoveAfter("b7b8q"), "g1g2");
        EXPECT_TRUE(WasWhiteQueenPromotedRecently(child, 3));
        EXPECT_FALSE(WasWhiteQueenPromotedRecently(child, 0));
    }
    {
        TFenRoot root("8/1P6/8/8/8/7k/8/KQ6 w - - 0 1", 4);
        TChessboard& child = PlayBlackReply(root.BlackToMoveAfter("b1b2"), "h3h4");
        EXPECT_FALSE(WasWhiteQueenPromotedRecently(child, 3));
    }
}

// e5 takes d5 en passant (landing on d6): the White slider it uncovers on the Black king.
TEST(PromotionViaCapture, EnPassantCheckLines) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szSlider;  // "" for none
    } kRows[] = {
        {"the diagonal through the taken pawn", "k7/8/8/3pP3/8/5B2/8/K7 w - - 0 1", "f3"},
        {"both pawns leave the king's rank", "8/8/8/k2pP2R/8/8/8/K7 w - - 0 1", "h5"},
        {"the diagonal through the capturing pawn", "7k/8/8/3pP3/8/8/1B6/K7 w - - 0 1", "b2"},
        {"the file the capturing pawn leaves", "4k3/8/8/3pP3/8/8/8/K3R3 w - - 0 1", "e1"},
        {"the pawn lands on the line", "1k6/8/8/3pP3/8/6B1/8/K7 w - - 0 1", ""},
        {"no slider", "4k3/8/8/3pP3/8/8/8/K7 w - - 0 1", ""},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        const TMove m = MakeMove(Square("e5"), Square("d6"));
        const int nExpected = *row.m_szSlider ? Square(row.m_szSlider) : 255;
        EXPECT_EQ(TestMoveCheckLines(*root.m_pNode, m), nExpected);
        EXPECT_EQ(FindDiscoveringSlider(*root.m_pNode, m), nExpected == 255 ? -1 : nExpected);
    }
}

}  // namespace
}  // namespace tarnwick
