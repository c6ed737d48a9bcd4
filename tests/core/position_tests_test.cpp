// Small position tests: the cases that decide behaviour.
#include "core/position_tests.h"

#include <gtest/gtest.h>

#include "core/make_move.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return String2Square(sz); }

TEST(PositionTests, CountsAndBoxes) {
    EXPECT_EQ(CountWhitePieceMaterial(FromFen("k7/8/8/8/8/8/8/KQRRN3 w - -", 5)), 22);
    EXPECT_EQ(CountBlackPieceMaterial(FromFen("kqb5/8/8/8/8/8/8/K7 w - -", 5)), 12);
    const TChessboard e4 = FromFen("k7/8/8/8/4P3/8/8/K7 w - -", 5);
    EXPECT_TRUE(HasWhitePawnInBox(e4, 3, 2, 5, 4)) << "d3 to f5";
    EXPECT_FALSE(HasWhitePawnInBox(e4, 0, 0, 2, 7)) << "a1 to c8";
    const TChessboard black = FromFen("k7/6p1/8/8/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(HasBlackPawnInFilesAbove(black.m_board, 5, 2, 7));
    EXPECT_FALSE(HasBlackPawnInFilesAbove(black.m_board, 0, 2, 5));
    // On the a-file only the b-file squares are looked at.
    EXPECT_TRUE(IsLoneWhitePawnBelow(FromFen("k7/8/8/8/8/8/P7/K7 w - -", 5), 0, 2));
    EXPECT_FALSE(IsLoneWhitePawnBelow(FromFen("k7/8/8/8/8/8/PP6/K7 w - -", 5), 0, 2));
    EXPECT_FALSE(IsLoneWhitePawnBelow(FromFen("k7/8/8/8/8/1n6/P7/K7 w - -", 5), 0, 2));
    EXPECT_FALSE(IsLoneWhitePawnBelow(FromFen("k7/8/8/8/8/8/1P6/K7 w - -", 5), 0, 2)) << "no pawn below";
}

TEST(PositionTests, MajorPieceEyesTheKing) {
    EXPECT_TRUE(WhiteMajorPieceEyesBlackKing(FromFen("8/8/8/4k3/8/8/8/K1R5 w - -", 5)));
    EXPECT_FALSE(WhiteMajorPieceEyesBlackKing(FromFen("8/8/8/4k3/8/2N5/8/K1R5 w - -", 5)));
    EXPECT_TRUE(WhiteMajorPieceEyesBlackKing(FromFen("8/8/8/4k3/8/2N5/8/K1R3Q1 w - -", 5))) << "the queen g1 qualifies";
    EXPECT_FALSE(WhiteMajorPieceEyesBlackKing(FromFen("8/8/8/4k3/6p1/2N5/8/K1R3Q1 w - -", 5)));
    EXPECT_TRUE(WhiteMajorPieceEyesBlackKing(FromFen("8/8/8/4k3/8/7Q/8/K7 w - -", 5))) << "two ranks below, open rank";
}

TEST(PositionTests, BlackRookSafety) {
    const struct {
        const char* m_szFen;
        bool m_bSafe;
    } aCases[] = {
        {"8/4r3/8/4k3/8/8/8/K5N1 w - -", false},   // e7: two ranks above the king, a knight on the board
        {"5r2/8/8/4k3/8/8/8/K5N1 w - -", false},   // f8: one file and three ranks away
        {"8/8/8/4k3/7r/8/8/K5N1 w - -", true},     // h4: three files and one rank away
        {"8/8/8/4k3/7r/8/8/K7 w - -", true},
        {"8/8/8/3rk3/8/8/8/K7 w - -", false},      // next to the king
        {"8/8/8/4k3/8/8/7r/K7 w - -", false},      // on the king's diagonal
    };
    for (const auto& c : aCases) EXPECT_EQ(IsBlackRookSafe(FromFen(c.m_szFen, 5)), c.m_bSafe) << c.m_szFen;
}

TEST(PositionTests, NearlyImmobileBlackPiece) {
    // The rook went a8-b8 beside its king: no open line, c8 is covered by the queen, and the queen
    // d8 beyond is worth more: a way out.
    TChessboard root = FromFen("r2Q4/kp6/8/8/8/8/8/7K b - -", 6);
    TChessboard c = root;
    c.m_pParent = &root;
    TMove m = MakeMove(Sq("a8"), Sq("b8"));
    ASSERT_EQ(MakeBlackMove(c, m, 0), MAKE_DONE);
    EXPECT_TRUE(IsBlackPieceNearlyImmobile(c, m));
    // A rook in the open has two open lines: not immobile.
    TChessboard open = FromFen("k7/8/8/8/8/8/8/K7 b - -", 6);
    open.m_board[Sq("d4")] = BLACK_ROOK;
    ASSERT_TRUE(open.UpdateFromBoard(false));
    EXPECT_FALSE(IsBlackPieceNearlyImmobile(open, MakeMove(Sq("d5"), Sq("d4"))));
}

}  // namespace
}  // namespace tarnwick
