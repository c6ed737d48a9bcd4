// Safe moves of single White men: the edge cases that decide behaviour; the node is unchanged.
#include "engine/search/node/node_safe_moves.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(SafeMoves, Table) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szSquare;
        bool m_bSafe;
    };
    const TCase aCases[] = {
        {"a pawn that can take is safe, defended target or not", "k7/8/8/2p5/1p6/P7/8/K7 w - -", "a3", true},
        {"a bishop takes a knight at once", "k7/8/8/8/8/2n5/1p6/B6K w - -", "a1", true},
        {"a queen whose every square is guarded by pawns", "k7/8/8/8/8/pp6/pp6/Q6K w - -", "a1", false},
        {"a rook boxed in by its own men", "k7/8/8/8/8/8/PP6/RN5K w - -", "a1", false},
        {"a rook on an open board", "k7/8/8/8/8/8/8/R6K w - -", "a1", true},
        {"a knight with a free square", "k7/8/8/8/8/8/8/N6K w - -", "a1", true},
        {"the king is never asked", "k7/8/8/8/8/8/8/K7 w - -", "a1", false},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 5);
        const TChessboard before = b;
        EXPECT_EQ(WhitePieceHasSafeMove(b, String2Square(c.m_szSquare)), c.m_bSafe) << c.m_szName;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szName;
    }
}

TEST(SafeMoves, DoubleCheckAndCheckAnswers) {
    TChessboard dbl = FromFen("k3r3/8/8/8/8/5n2/3P1P2/3QKB2 w - -", 5);
    ASSERT_EQ(dbl.m_cWhiteKingCheck, CHECK_DOUBLE);
    EXPECT_FALSE(WhitePieceHasSafeMove(dbl, String2Square("d1")));
    // Single check by the rook e8: the bishop f1 may interpose on e2, the queen d1 takes nothing.
    TChessboard one = FromFen("k3r3/8/8/8/8/8/3P1P2/3QKB2 w - -", 5);
    ASSERT_TRUE(one.IsWhiteInCheck());
    const TChessboard before = one;
    EXPECT_TRUE(WhitePieceHasSafeMove(one, String2Square("f1")));
    EXPECT_TRUE(SameBytes(before, one));
}

TEST(SafeMoves, LostOnSquareAndAttackers) {
    // Rook to g7 next to the Black king h8, defended by the bishop b2: the king cannot take it.
    TChessboard b = FromFen("7k/8/8/8/8/8/1B6/K5R1 w - -", 5);
    EXPECT_FALSE(IsRookLostOnSquare(b, 6, 0, 6, 6));
    TChessboard undefended = FromFen("7k/8/8/8/8/8/8/K5R1 w - -", 5);
    EXPECT_TRUE(IsRookLostOnSquare(undefended, 6, 0, 6, 6));
    // A rook with the queen behind it on the file: the rook, then the queen marked.
    const TChessboard x = FromFen("k7/8/4p3/8/8/4R3/4Q3/K7 w - -", 5);
    std::uint8_t a[35];
    ASSERT_EQ(ListWhiteAttackersXrayUnpinned(x, 4, 5, a), 2);
    EXPECT_EQ(a[0], String2Square("e3"));
    EXPECT_EQ(a[1], String2Square("e2") + 128);
}

TEST(SafeMoves, CanManMove) {
    TChessboard b = FromFen("k7/8/8/8/8/8/PP6/RN5K w - -", 5);
    EXPECT_FALSE(CanWhiteManMove(b, 0)) << "rook a1 boxed in";
    EXPECT_TRUE(CanWhiteManMove(b, 1)) << "knight b1 jumps to c3";
    TChessboard pinned = FromFen("k3r3/8/8/8/8/8/4N3/4K3 w - -", 5);
    EXPECT_FALSE(CanWhiteManMove(pinned, String2Square("e2")));
}

}  // namespace
}  // namespace tarnwick
