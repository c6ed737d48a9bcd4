// Exchange values and Black man tests: the cases that decide behaviour.
#include "engine/search/node/node_black_men.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(BlackMen, LastMovedPieceHanging) {
    // ...Qxd4 takes a rook and the pawn e3 takes back: hanging (the pawn is worth less).
    test::TPlayedLine queen("3q3k/8/8/8/3R4/4P3/8/K7 b - - 0 1", 3);
    EXPECT_TRUE(IsLastMovedPieceHanging(queen.Play("d8d4")));
    // ...Rxd4 takes a queen: the trade is won whatever follows.
    test::TPlayedLine rook("3r3k/8/8/8/3Q4/4P3/8/K7 b - - 0 1", 3);
    EXPECT_FALSE(IsLastMovedPieceHanging(rook.Play("d8d4")));
    // A knight next to its king attacked by one bishop only: defended by the king.
    test::TPlayedLine knight("8/8/8/1n2k3/8/8/8/B6K b - - 0 1", 3);
    EXPECT_FALSE(IsLastMovedPieceHanging(knight.Play("b5d4")));
    // The same knight far from its king and undefended on the bishop's diagonal: hanging.
    test::TPlayedLine alone("7k/8/8/1n6/8/8/8/B6K b - - 0 1", 3);
    EXPECT_TRUE(IsLastMovedPieceHanging(alone.Play("b5c3")));
}

// The hanging test of either mover: a Black mover loses nothing by an equal trade, a White mover
// only by taking a man worth more.
TEST(BlackMen, LastMovedManHangingTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szMove;
        bool m_bHanging;
    } kRows[] = {
        {"a Black knight took a bishop, a White pawn attacks it", "7k/8/2n5/8/3B4/4P3/8/K7 b - - 0 1", "c6d4", false},
        {"a White bishop took a knight, a Black pawn attacks it", "7k/8/8/4p3/3n4/8/1B6/K7 w - - 0 1", "b2d4", true},
        {"a rook beside its king attacked once by a rook", "6k1/r7/8/8/8/8/8/5R1K b - - 0 1", "a7f7", false},
        {"the same rook away from its king", "7k/r7/8/8/8/8/8/5R1K b - - 0 1", "a7f7", true},
        {"a queen a knight attacks, however guarded", "4r2k/q7/8/8/8/8/8/5N1K b - - 0 1", "a7e3", true},
        {"rook and queen against a bishop guard", "k2r4/1b6/8/7Q/8/8/8/3R2K1 b - - 0 1", "d8d5", false},
        {"two rooks against a queen guard", "k2r4/1q6/8/7R/8/8/8/3R2K1 b - - 0 1", "d8d5", true},
        {"the king moved", "7k/8/8/8/8/8/8/K7 w - - 0 1", "a1b2", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        test::TPlayedLine line(row.m_szFen, 3);
        EXPECT_EQ(IsLastMovedManHanging(line.Play(row.m_szMove)), row.m_bHanging);
    }
}

TEST(BlackMen, CapturesAndPromotions) {
    TChessboard none = FromFen("7k/8/7K/8/8/8/8/8 b - -", 4);
    EXPECT_EQ(BestBlackPromotionCaptureValue(none), 0);
    TChessboard free = FromFen("7k/8/7K/8/8/8/p7/8 b - -", 4);
    const TPromotionRating r = RateBlackPromotionMove(free, 0, 1, 0, 0);
    EXPECT_TRUE(r.m_bGood);
    EXPECT_EQ(r.m_nGain, 8);
    EXPECT_EQ(BestBlackPromotionCaptureValue(free), 8);
    // The rook h1 covers a1: the push is not safe.
    TChessboard covered = FromFen("7k/8/7K/8/8/8/p7/7R b - -", 4);
    EXPECT_FALSE(IsBlackPromotionSafe(covered, 0, 1, 0, 0).m_bGood);
    // Black to move can take the unprotected rook next to its king.
    TChessboard take = FromFen("6Rk/8/8/8/8/8/8/K7 b - -", 4);
    EXPECT_EQ(BestBlackCaptureValue(take), 5);
}

TEST(BlackMen, SmallTests) {
    const TChessboard hemmed = FromFen("rn5k/p7/8/8/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(IsBlackManHemmedIn(hemmed, 0, 7));
    const TChessboard open = FromFen("r6k/p7/8/8/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(IsBlackManHemmedIn(open, 0, 7));
    const TChessboard corner = FromFen("kn6/pp6/8/8/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(HasNeighbourWithoutBlackMan(corner, 0, 7));
    EXPECT_TRUE(HasNeighbourWithoutBlackMan(corner, 1, 7));
    // The knight b7 stands between the king a8 and the bishop d5: its square is pinned.
    const TChessboard pin = FromFen("k7/1n6/8/3B4/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(IsSquarePinnedToBlackKing(pin, String2Square("b7")));
    EXPECT_FALSE(IsSquarePinnedToBlackKing(pin, String2Square("c6"))) << "the knight stands between";
    const TChessboard rook = FromFen("k7/1n6/8/3R4/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(IsSquarePinnedToBlackKing(rook, String2Square("b7"))) << "a rook does not pin on a diagonal";
}

}  // namespace
}  // namespace tarnwick
