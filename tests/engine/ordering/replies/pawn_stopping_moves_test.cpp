// The tests behind White's moves against a Black pawn on the second rank: the quick legality
// verdict, the covering test, Black's capture of the moved man, and the list while White is in
// check.
#include "engine/ordering/replies/pawn_stopping_moves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fen.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

TChessboard Node(const char* szFen) { return FenNode(szFen, 9); }

TMove Move(const char* szFrom, const char* szTo, std::uint8_t ucKind = 0) {
    return TMove{std::uint8_t(Square(szFrom)), std::uint8_t(Square(szTo)), ucKind, 0};
}

TEST(PawnStoppingMoves, QuickLegality) {
    const struct {
        const char* m_szFen;
        const char* m_szFrom;
        const char* m_szTo;
        int m_nVerdict;
        const char* m_szWhy;
    } kRows[] = {
        {"4k3/3r4/8/8/8/8/8/4K3 w - -", "e1", "d1", 0, "a king step onto the rook's file"},
        {"4k3/3r4/8/8/8/8/8/4K3 w - -", "e1", "f1", 1, "a free king step"},
        {"4k3/3r4/8/8/8/8/8/4K2R w - -", "e1", "g1", -1, "castling is made to be judged"},
        {"4r2k/8/8/8/8/8/4R3/4K3 w - -", "e2", "e5", 1, "the pinned rook along its file"},
        {"4r2k/8/8/8/8/8/4R3/4K3 w - -", "e2", "a2", 0, "the pinned rook sideways"},
        {"4k3/8/8/4P3/8/8/8/4K3 w - -", "e5", "d6", -1, "a pawn stepping aside onto an empty square"},
    };
    for (const auto& row : kRows) {
        const TChessboard b = Node(row.m_szFen);
        EXPECT_EQ(GetWhiteMoveLegality(b, Move(row.m_szFrom, row.m_szTo)), row.m_nVerdict) << row.m_szWhy;
    }
}

TEST(PawnStoppingMoves, CoveringASquare) {
    // The knight c1 stands between the rook a1 and h1: any jump off the rank opens the line.
    TChessboard knight = Node("7k/8/8/8/8/4K3/8/R1N5 w - -");
    const TChessboard before = knight;
    EXPECT_TRUE(DoesWhiteMoveCoverSquare(knight, Move("c1", "b3"), Square("h1")));
    EXPECT_EQ(0, std::memcmp(before.m_board, knight.m_board, 64));
    TChessboard queen = Node("7k/8/8/8/8/4K3/8/R1Q5 w - -");
    EXPECT_FALSE(DoesWhiteMoveCoverSquare(queen, Move("c1", "c3"), Square("h1"))) << "a queen counts by its own attack";
    EXPECT_TRUE(DoesWhiteMoveCoverSquare(queen, Move("c1", "c6"), Square("h1"))) << "c6-h1 is a diagonal";
    TChessboard pawn = Node("7k/6P1/8/8/8/8/8/4K3 w - -");
    EXPECT_TRUE(DoesWhiteMoveCoverSquare(pawn, Move("g7", "g8", FIG_KNIGHT), Square("e7"))) << "as the new knight";
    EXPECT_FALSE(DoesWhiteMoveCoverSquare(pawn, Move("g7", "g8", FIG_QUEEN), Square("e7")));
    TChessboard bishop = Node("7k/8/8/8/8/8/1B6/4K3 w - -");
    EXPECT_FALSE(DoesWhiteMoveCoverSquare(bishop, Move("b2", "e5"), Square("e5"))) << "a bishop on the square itself";
    EXPECT_TRUE(DoesWhiteMoveCoverSquare(bishop, Move("b2", "e5"), Square("g7")));
}

TEST(PawnStoppingMoves, BlackTakesTheMovedMan) {
    const struct {
        const char* m_szFen;
        const char* m_szFrom;
        const char* m_szTo;
        bool m_bTakes;
        const char* m_szWhy;
    } kRows[] = {
        {"4k3/R7/8/1B6/8/8/8/4K3 w - -", "a7", "d7", false, "next to the king, guarded by the bishop b5"},
        {"4k3/R7/8/8/8/8/8/4K3 w - -", "a7", "d7", true, "next to the king and unguarded"},
        {"7k/8/6p1/8/3N4/8/8/B3K3 w - -", "d4", "f5", false, "the knight uncovers the bishop's check"},
        {"7k/8/6p1/8/3N4/8/8/4K3 w - -", "d4", "f5", true, "the pawn g6 takes on f5"},
        {"7k/8/8/8/3N4/8/8/4K3 w - -", "d4", "f5", false, "nothing attacks f5"},
    };
    for (const auto& row : kRows) {
        TChessboard b = Node(row.m_szFen);
        EXPECT_EQ(CanBlackTakeMovedWhiteMan(b, Move(row.m_szFrom, row.m_szTo)), row.m_bTakes) << row.m_szWhy;
    }
}

TEST(PawnStoppingMoves, ListWhileInCheck) {
    TMove a[64];
    // Single check from the rook d1, which shares the first rank with b1: the rook d7 takes it;
    // the knight f2 takes it too but does not stand on a line to b1 afterwards.
    TChessboard single = Node("7k/3R4/8/8/8/8/1p3N2/3rK3 w - -");
    ASSERT_TRUE(single.IsWhiteInCheck());
    int n = GenerateWhiteMovesStoppingPawnInCheck(single, 1, 1, 1, 0, a);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(a[0].m_from, Square("d7"));
    EXPECT_EQ(a[0].m_to, Square("d1"));
    // Double check from the rook e8 and the knight d3: no capture; the king steps off the first
    // rank to d2 and opens the rook h1's line to b1 (e2 and f2 are covered).
    TChessboard dbl = Node("4r1k1/1R6/8/8/8/3n4/1p6/4K2R w - -");
    ASSERT_EQ(dbl.m_cWhiteKingCheck, 64);
    n = GenerateWhiteMovesStoppingPawnInCheck(dbl, 1, 1, 1, 0, a);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(a[0].m_from, Square("e1"));
    EXPECT_EQ(a[0].m_to, Square("d2"));
    // The king next to the pawn takes it when Black does not guard it.
    TChessboard take = Node("7k/8/8/8/8/8/1p6/2K4r w - -");
    n = GenerateWhiteMovesStoppingPawnInCheck(take, 1, 1, 1, 0, a);
    ASSERT_GE(n, 1);
    EXPECT_EQ(a[0].m_to, Square("b2"));
}

}  // namespace
}  // namespace tarnwick
