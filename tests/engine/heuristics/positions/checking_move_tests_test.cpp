// The checking-move predicates: a cross-check against a check, the en-passant capture that opens
// a line, the White queen's checks, and a Black piece's checks.
#include "engine/heuristics/positions/checking_move_tests.h"

#include <gtest/gtest.h>

#include "core/fen.h"
#include "tests/support/played_line.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

// Builds the positions that are given outright, with 9 as the fixed second argument, so rows
// differ only in the board; the en-passant cases are reached by a played move instead.
TChessboard Node(const char* szFen) { return FenNode(szFen, 9); }

// A double check can be met only by a king move, so rows three and four differ just in the pawn
// c3. It takes d2 away, and a king on d1 or f1 would still block the rook h1 from a1.
TEST(CheckingMoveTests, CrossCheckAgainstACheck) {
    const struct {
        const char* m_szFen;
        bool m_bParries;
        const char* m_szWhy;
    } kRows[] = {
        {"4r3/7k/8/8/8/8/8/4K2B w - -", true, "the bishop steps between on e4 and sees h7"},
        {"4r3/7k/6p1/8/8/8/8/4K2B w - -", false, "g6 closes the diagonal from e4"},
        {"4r3/8/8/8/8/3n4/8/k3K2R w - -", true, "double check: the king steps to d2 and opens the rook's rank"},
        {"4r3/8/8/8/8/2pn4/8/k3K2R w - -", false, "double check with d2 covered by the pawn c3"},
        {"8/2R5/8/8/8/2b4k/8/4K3 w - -", true, "the rook takes the checking bishop on c3 and checks along the rank"},
    };
    for (const auto& row : kRows) {
        TChessboard b = Node(row.m_szFen);
        // The predicate is asked only about a White king in check. A row that breaks this ends the
        // test here instead of giving a meaningless answer.
        ASSERT_TRUE(b.IsWhiteInCheck()) << row.m_szFen;
        EXPECT_EQ(WhiteCanParryCheckWithCheck(b), row.m_bParries) << row.m_szWhy;
    }
}

// The right to take en passant lasts one move, so Black's double step is really played first. The
// arguments 4, 4 are the zero-based file and rank of the capturing pawn e5, not of its target d6.
TEST(CheckingMoveTests, EnPassantOpensALine) {
    {
        test::TPlayedLine line("8/1k1p4/2n5/4P3/8/8/8/4K2B b - - 0 1", 4);
        TChessboard& b = line.Play("d7d5");
        EXPECT_FALSE(WhiteEnPassantUncoversCheck(b, 4, 4)) << "the knight c6 still closes the diagonal";
    }
    {
        test::TPlayedLine line("8/1k1p4/8/4P3/8/8/8/4K2B b - - 0 1", 4);
        TChessboard& b = line.Play("d7d5");
        EXPECT_TRUE(WhiteEnPassantUncoversCheck(b, 4, 4)) << "taking d5 opens h1-b7";
    }
    {
        test::TPlayedLine line("8/3p4/8/k3P2R/8/8/8/4K3 b - - 0 1", 4);
        TChessboard& b = line.Play("d7d5");
        EXPECT_TRUE(WhiteEnPassantUncoversCheck(b, 4, 4)) << "both pawns leave the fifth rank";
    }
}

// A pinned queen may still move along the pin line, so the pin alone doesn't settle the answer. In
// the second position Qd5 would check h1 but leaves the diagonal, while b4, c3 and the capture on
// a5 give no check.
TEST(CheckingMoveTests, QueenChecks) {
    // The queen e3 is pinned on the e-file by the rook e8 and still checks from e4 along the rank.
    const TChessboard pinned = Node("4r3/8/8/8/7k/4Q3/8/4K3 w - -");
    EXPECT_TRUE(WhiteQueenHasCheckingMove(pinned, Square("e3")));
    // Pinned on the diagonal by the bishop a5 with every checking square off it.
    const TChessboard diagonal = Node("8/8/8/b7/8/8/3Q4/4K2k w - -");
    EXPECT_FALSE(WhiteQueenHasCheckingMove(diagonal, Square("d2"))) << "only b4 and c3 stay on the pin line";
}

// White is to move in each row, yet the question concerns Black's checks. The first two rows both
// have a knight on g5 that could reach f3; only the pin against h6 turns the answer to false.
TEST(CheckingMoveTests, BlackPieceChecks) {
    const struct {
        const char* m_szFen;
        bool m_bChecks;
        const char* m_szWhy;
    } kRows[] = {
        {"7k/8/8/6n1/8/8/8/4K3 w - -", true, "the knight jumps to f3"},
        {"8/8/7k/6n1/8/4B3/8/4K3 w - -", false, "the knight is pinned to its king by the bishop e3"},
        {"7k/pppp4/8/8/8/8/8/4K3 w - -", false, "pawns only"},
        {"7k/8/8/8/8/8/r7/4K3 w - -", true, "the rook a2 checks from a1 or from e2"},
        {"7k/8/1b6/8/8/8/8/4K3 w - -", true, "the bishop to a5 or f2"},
        {"7k/8/8/b7/8/2N5/8/4K3 w - -", true, "the bishop takes the knight c3 with check"},
    };
    for (const auto& row : kRows) {
        const TChessboard b = Node(row.m_szFen);
        EXPECT_EQ(BlackPieceHasCheckingMove(b), row.m_bChecks) << row.m_szWhy;
    }
}

}  // namespace
}  // namespace tarnwick
