// The Black king's rating of a square and White's last pawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/ordering/replies/reply_king_square.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(ReplyKingSquare, RatingOfASquare) {
    const struct {
        const char* m_szFen;
        const char* m_szSquare;
        int m_nRating;
    } kRows[] = {
        // King on g7: the file beside it counts 0 on the seventh rank; d1 is 3 files off.
        {"8/6k1/8/8/8/8/8/4K3 w - - 0 1", "f1", 0},
        {"8/6k1/8/8/8/8/8/4K3 w - - 0 1", "d1", 6},
        {"8/6k1/8/8/8/8/8/4K3 w - - 0 1", "g1", 0},
        {"8/6k1/8/8/8/8/8/4K3 w - - 0 1", "g7", 255},
        // Squares above the king: 12 a rank.
        {"8/8/8/8/8/8/6k1/4K3 w - - 0 1", "g5", 36},
        {"8/8/8/8/k7/8/8/4K3 w - - 0 1", "h1", 14},
    };
    for (const auto& row : kRows) {
        TFenRoot root(row.m_szFen, 3);
        const int s = Square(row.m_szSquare);
        EXPECT_EQ(RateSquareForBlackKing(*root.m_pNode, FileOf(s), RankOf(s)), row.m_nRating)
            << row.m_szFen << " " << row.m_szSquare;
    }
}

TEST(ReplyKingSquare, LastWhitePawnAndTheKingTerm) {
    TFenRoot pawns("7k/8/8/8/8/P7/7P/4K3 w - - 0 1", 3);
    EXPECT_EQ(FindLastWhitePawn(*pawns.m_pNode), Square("a3"));  // in square order, not by file
    TFenRoot none("7k/8/8/8/8/8/8/4K3 w - - 0 1", 3);
    EXPECT_EQ(FindLastWhitePawn(*none.m_pNode), 255);
    EXPECT_EQ(LastWhitePawnKingTerm(*none.m_pNode, 255, 7), 0);
    // The king on g7 rates d1 at 6: from a node rating of 9 the term is -3.
    TFenRoot g7("8/6k1/8/8/8/8/8/4K3 w - - 0 1", 3);
    EXPECT_EQ(LastWhitePawnKingTerm(*g7.m_pNode, Square("d1"), 9), -3);
}

TEST(ReplyKingSquare, WalkToARoomySquare) {
    const struct {
        const char* m_szFen;
        int m_nSteps;
        bool m_bReaches;
        const char* m_szWhy;
    } kRows[] = {
        {"k7/8/8/8/8/8/8/1R5K w - - 0 1", 1, false, "a7 is the only free step and has two flights"},
        {"k7/8/8/8/8/8/8/1R5K w - - 0 1", 3, false, "down the a-file every square keeps two flights"},
        {"k7/8/8/8/8/8/8/7K w - - 0 1", 1, true, "a7 has five flights"},
        {"k7/p7/8/8/8/8/8/7K w - - 0 1", 1, true, "the pawn a7 is not asked about: only attacks count"},
    };
    for (const auto& row : kRows) {
        TFenRoot root(row.m_szFen, 3);
        TChessboard& b = *root.m_pNode;
        const TChessboard before = b;
        EXPECT_EQ(BlackKingCanReachWithin(b, row.m_nSteps, b.m_cBlackKingFile, b.m_cBlackKingRank), row.m_bReaches)
            << row.m_szWhy;
        EXPECT_EQ(0, std::memcmp(before.m_board, b.m_board, 64));
    }
}

TEST(ReplyKingSquare, KnightChecksAndTheParityTest) {
    // White king e1, Black knight e5: the checking squares d3 and f3 in the table's order.
    TFenRoot root("7k/8/8/4n3/8/8/8/4K3 w - - 0 1", 3);
    TChessboard& b = *root.m_pNode;
    TMove a[8];
    ASSERT_EQ(ListBlackKnightCheckingMoves(b, 4, 4, a), 2);
    EXPECT_EQ(a[0].m_to, Square("d3"));
    EXPECT_EQ(a[1].m_to, Square("f3"));
    EXPECT_EQ(a[0].m_from, Square("e5"));
    TFenRoot blocked("7k/8/8/4n3/8/3p4/8/4K3 w - - 0 1", 3);
    ASSERT_EQ(ListBlackKnightCheckingMoves(*blocked.m_pNode, 4, 4, a), 1) << "d3 holds a Black man";
    EXPECT_EQ(a[0].m_to, Square("f3"));
    TFenRoot odd("7k/8/8/8/4n3/8/8/4K3 w - - 0 1", 3);
    EXPECT_EQ(ListBlackKnightCheckingMoves(*odd.m_pNode, 4, 3, a), 0) << "odd distance: no jump can check";
    // A knight that can check stands at an even distance from the White king, so every square a
    // jump away from it is at an odd one: the parity test, which wants an even square, never holds.
    for (int q = 0; q < 64; ++q) EXPECT_FALSE(TestWhiteKingDistanceParity(b, q)) << q;
}

}  // namespace
}  // namespace tarnwick
