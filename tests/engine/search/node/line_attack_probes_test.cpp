// The line and attack probes of the White move scorers on small boards.
#include "engine/search/node/line_attack_probes.h"

#include <gtest/gtest.h>

#include "core/make_move.h"
#include "core/movegen.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// Small fixed boards pin down what the line and attack probes answer. The first two groups read a
// bare position and take a file and a rank, both from 0, so 4, 3 is e4. The last two need a root:
// one plays a White move in a child and judges that move, the other fills a move list and returns
// its length.
int Sq(const char* sz) { return SquareOf(sz[0] - 'a', sz[1] - '1'); }

// The count says how many squares beyond the start must be empty, and the run must also stay on
// the board. A count of 0 gives false, so it cannot be used to mean that nothing is in the way.
TEST(LineAttackProbes, DiagonalRuns) {
    const TChessboard b = FromFen("k7/8/8/8/8/2p5/8/K7 w - -", 5);
    EXPECT_FALSE(AreDiagonalSquaresEmptyNE(b.m_board, 7, 3, 1)) << "from the h-file towards it";
    EXPECT_FALSE(AreDiagonalSquaresEmptyNE(b.m_board, 4, 3, 0)) << "a count of 0";
    EXPECT_TRUE(AreDiagonalSquaresEmptyNE(b.m_board, 4, 3, 3)) << "f5 g6 h7";
    EXPECT_FALSE(AreDiagonalSquaresEmptyNE(b.m_board, 4, 3, 4)) << "off the board after h7";
    EXPECT_FALSE(AreDiagonalSquaresEmptySW(b.m_board, 4, 4, 2)) << "d4 empty, c3 taken";
    EXPECT_TRUE(AreDiagonalSquaresEmptySE(b.m_board, 3, 3, 3)) << "e3 f2 g1";
    EXPECT_TRUE(AreDiagonalSquaresEmptyNW(b.m_board, 4, 3, 3)) << "d5 c6 b7";
}

TEST(LineAttackProbes, WhiteAttackWithoutTheKing) {
    const TChessboard lone = FromFen("k7/8/8/8/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(IsAttackedByWhiteExceptKing(lone, 0, 1)) << "the king next to a2 does not count";
    const TChessboard pinned = FromFen("k3r3/8/8/8/8/8/4R3/4K3 w - -", 5);
    // The rook e8 ties the rook e2 to the e-file, yet a2 still counts: an attack here means
    // covering a square, not having a legal move to it.
    EXPECT_TRUE(IsAttackedByWhiteExceptKing(pinned, 0, 1)) << "the pinned rook still attacks a2";
    const TChessboard pawnKnight = FromFen("k7/8/8/8/8/8/1P6/K5N1 w - -", 5);
    EXPECT_TRUE(IsAttackedByWhiteExceptKing(pawnKnight, 2, 2)) << "b2 pawn on c3";
    EXPECT_TRUE(IsAttackedByWhiteExceptKing(pawnKnight, 5, 2)) << "g1 knight on f3";
    EXPECT_FALSE(IsAttackedByWhiteExceptKing(pawnKnight, 1, 2)) << "b3 in front of the pawn";
}

TEST(LineAttackProbes, LastMoveAttacksBlackQueen) {
    struct TRow { const char* m_szWhat; const char* m_szFrom; const char* m_szTo; bool m_bExpected; };
    // The knight on c3 stands between White's queen on a1 and Black's queen on h8.
    const TRow aRows[] = {
        {"the knight uncovers the queen's diagonal", "c3", "e4", true},
        {"the king's step attacks nothing", "e1", "d1", false},
        {"the queen moves onto the 8th rank and attacks along it", "a1", "a8", true},
    };
    for (const TRow& r : aRows) {
        TFenRoot root("7q/8/8/8/8/2N5/8/Q3K2k w - - 0 1", 5);
        root.StartSearch(2);
        TChessboard child;
        // The probe gets only the child, so the move has to be made there first.
        CopyChild(child, *root.m_pNode);
        TMove m = MakeMove(Sq(r.m_szFrom), Sq(r.m_szTo));
        ASSERT_TRUE(MakeWhiteMove(child, m)) << r.m_szWhat;
        EXPECT_EQ(DoesLastMoveAttackBlackQueen(child), r.m_bExpected) << r.m_szWhat;
    }
}

// The listed moves land strictly between the given file and the Black king's. From file 0 to file
// 7 that gives five along the rank and seven up the file, 5 + 7 = 12; from file 6 no file lies
// between.
TEST(LineAttackProbes, CutOffMoves) {
    TFenRoot root("8/8/8/7k/8/8/8/KR6 w - - 0 1", 5);
    TMove aMoves[kMaxMovesPerNode];
    // c1..g1 along the rank, b2..b8 up the file; a1 and h1 lie on the bounding files.
    EXPECT_EQ(ListWhiteCutOffMoves(*root.m_pNode, 0, aMoves), 12);
    EXPECT_EQ(ListWhiteCutOffMoves(*root.m_pNode, 6, aMoves), 0) << "the king on the next file";
    TFenRoot none("8/8/8/7k/8/8/8/K7 w - - 0 1", 5);
    EXPECT_EQ(ListWhiteCutOffMoves(*none.m_pNode, 0, aMoves), 0) << "no queen or rook";
}

}  // namespace
}  // namespace tarnwick
