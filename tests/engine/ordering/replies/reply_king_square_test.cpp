// The Black king's rating of a square and White's last pawn.
#include <gtest/gtest.h>

#include <string>

#include "engine/ordering/replies/reply_king_square.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Square(const char* sz) { return (sz[1] - '1') * 8 + sz[0] - 'a'; }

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

}  // namespace
}  // namespace tarnwick
