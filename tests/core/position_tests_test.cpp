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

TEST(PositionTests, PiecePlacement) {
    // Pawns on c6, d6, d5 and c5 control d5, e5, e4 and d4.
    EXPECT_TRUE(DoBlackPawnsControlCentre(FromFen("k7/8/2pp4/2pp4/8/8/8/K7 w - -", 5)));
    // Three of the centre and one outer square (f5 from e6): four, not enough.
    EXPECT_FALSE(DoBlackPawnsControlCentre(FromFen("k7/8/4pp2/5p2/8/8/8/K7 w - -", 5)));
    EXPECT_FALSE(DoBlackPawnsControlCentre(FromFen("k7/8/8/8/8/8/8/K7 w - -", 5)));
    // The pawn c6 pinned on the c-file may not take on d5: two centre squares only; unpinned, three
    // and two outer ones.
    EXPECT_FALSE(DoBlackPawnsControlCentre(FromFen("2k5/8/2pp4/3p4/8/8/8/K1R5 w - -", 5)));
    EXPECT_TRUE(DoBlackPawnsControlCentre(FromFen("2k5/8/2pp4/3p4/8/8/8/K6R w - -", 5)));

    // An undefended rook next to the king, Black to move: not counted; defended by its king: it is.
    TChessboard loose = FromFen("8/8/8/4k3/3R4/8/8/K7 b - -", 4);
    EXPECT_FALSE(HasWhiteRookNearBlackKing(loose));
    TChessboard guarded = FromFen("8/8/8/4k3/3R4/2K5/8/8 b - -", 4);
    EXPECT_TRUE(HasWhiteRookNearBlackKing(guarded));
    // A rook one file away whose file is open past the king; closed by a man in between.
    TChessboard open = FromFen("8/8/8/4k3/8/8/8/K2R4 w - -", 5);
    EXPECT_TRUE(HasWhiteRookNearBlackKing(open));
    TChessboard closed = FromFen("8/8/8/4k3/3n4/8/8/K2R4 w - -", 5);
    EXPECT_FALSE(HasWhiteRookNearBlackKing(closed));
    // The square beyond the king may hold a man, even a White one; with the king on the last rank
    // the line need only reach the king's rank.
    TChessboard beyond = FromFen("8/8/3P4/4k3/8/8/8/K2R4 w - -", 5);
    EXPECT_TRUE(HasWhiteRookNearBlackKing(beyond));
    TChessboard lastRank = FromFen("4k3/8/8/8/8/8/8/K2R4 w - -", 5);
    EXPECT_TRUE(HasWhiteRookNearBlackKing(lastRank));

    // Knights: free; every jump onto White men; pinned on a diagonal.
    EXPECT_TRUE(WhiteKnightHasMove(FromFen("k7/8/8/8/8/8/8/K1N5 w - -", 5), 2, 0));
    EXPECT_FALSE(WhiteKnightHasMove(FromFen("k7/8/8/8/8/1P1P4/P3P3/K1N5 w - -", 5), 2, 0));
    EXPECT_FALSE(WhiteKnightHasMove(FromFen("k7/8/8/8/3b4/8/1N6/K7 w - -", 5), 1, 1));
    // On the edge with the king on another edge line: never pinned, no pin test needed.
    EXPECT_TRUE(WhiteKnightHasMove(FromFen("k7/8/8/8/8/8/8/K6N w - -", 5), 7, 0));
}

}  // namespace
}  // namespace tarnwick
