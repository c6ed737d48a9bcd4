// Material tests after a Black reply: the officer skewered behind the checked White king, and
// White's sole strongest officer.
#include <cstring>

#include <gtest/gtest.h>

#include "core/fen.h"
#include "engine/ordering/replies/reply_material_tests.h"

namespace tarnwick {
namespace {

// Maps a null name to 255, the value the finders return for no square, so a table row can write
// nullptr for "none". Otherwise "g4" gives 3 * 8 + 6 = 30; characters after the second are
// ignored.
int Square(const char* sz) { return sz ? (sz[1] - '1') * 8 + sz[0] - 'a' : 255; }

TChessboard Board(const char* szFen) {
    TChessboard b;
    bool bMismatch = false, bEnPassant = false;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. A bad
    // FEN is therefore reported, but the test goes on with whatever board is left.
    EXPECT_TRUE(ParseFEN(b, szFen, bMismatch, bEnPassant)) << szFen;
    return b;
}

TEST(ReplyMaterialTests, SkeweredOfficerTable) {
    // The officer must be the first man behind the king on the checker's line: a4 through e4
    // reaches the queen on g4. A knight check has no such line. For a bishop on g6 with another
    // White minor piece on the board, the h5 pawn's guard turns the answer from g6 to none.
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szSquare;  // null: 255
    } kRows[] = {
        {"a rook checks on the rank, the queen behind", "k7/8/8/8/r3K1Q1/8/8/8 w - - 0 1", "g4"},
        {"a bishop checks, White's only minor piece behind", "k7/8/6B1/8/4K3/8/8/1b6 w - - 0 1", "g6"},
        {"the same with a knight too, the bishop unguarded", "k7/8/6B1/8/4K3/8/8/1b5N w - - 0 1", "g6"},
        {"the same with a knight too, the bishop guarded", "k7/8/6B1/7P/4K3/8/8/1b5N w - - 0 1", nullptr},
        {"a pawn behind the king", "k7/8/8/8/r3KP2/8/8/8 w - - 0 1", nullptr},
        {"the edge behind the king", "k7/8/8/8/r6K/8/8/8 w - - 0 1", nullptr},
        {"a knight checks", "k7/8/3n4/8/4K1Q1/8/8/8 w - - 0 1", nullptr},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        EXPECT_EQ(FindOfficerSkeweredBehindWhiteKing(Board(row.m_szFen)), Square(row.m_szSquare));
    }
}

TEST(ReplyMaterialTests, SoleStrongestOfficerTable) {
    // The strongest kind present decides, and it must have a single man. Two rooks therefore give
    // none rather than falling through to the knight, and a bishop and a knight tie as equals,
    // while one queen stands out despite two rooks.
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szSquare;  // null: 255
    } kRows[] = {
        {"one queen and two rooks", "k7/8/8/8/8/8/8/R2QK2R w - - 0 1", "d1"},
        {"two queens", "k7/8/8/8/8/8/8/Q2QK3 w - - 0 1", nullptr},
        {"two rooks and a knight", "k7/8/8/8/8/8/8/R2NK2R w - - 0 1", nullptr},
        {"one rook and a bishop", "k7/8/8/8/8/8/8/2B1K2R w - - 0 1", "h1"},
        {"a bishop and a knight", "k7/8/8/8/8/8/8/2BNK3 w - - 0 1", nullptr},
        {"a lone knight", "k7/8/8/8/8/8/8/3NK3 w - - 0 1", "d1"},
        {"no officer", "k7/8/8/8/8/8/P7/4K3 w - - 0 1", nullptr},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        // Not const, since the flag is cleared below to ask the same question a second time.
        TChessboard b = Board(row.m_szFen);
        EXPECT_EQ(FindSoleStrongestWhiteOfficer(b), Square(row.m_szSquare));
        b.m_bWhitePieceSquaresValid = 0;  // the board scan gives the same square
        EXPECT_EQ(FindSoleStrongestWhiteOfficer(b), Square(row.m_szSquare));
    }
}

// The Black men White wins around d1, the square in front of a Black pawn on d2.
TEST(ReplyMaterialTests, WinnableBlackMenAroundSquareTable) {
    // From d1 the rook on c3 is a knight's jump away and the e4 knight can take it. That rates 3
    // while it is Black's sole rook and 2 when another stands on a8; a pawn won on the file rates
    // 1. The b4 pawn's guard of c3 brings the rate to 0, although a knight would be giving itself
    // for a rook, and so does the pin from d5 through e4 to g2.
    const struct {
        const char* m_szName;
        const char* m_szFen;
        int m_nRate;
    } kRows[] = {
        {"a lone rook a knight's jump away, a free knight takes it", "7k/8/8/8/4N3/2r5/8/6K1 w - - 0 1", 3},
        {"the same with a second Black rook", "r6k/8/8/8/4N3/2r5/8/6K1 w - - 0 1", 2},
        {"the same with a Black bishop: still the only rook", "b6k/8/8/8/4N3/2r5/8/6K1 w - - 0 1", 3},
        {"only a pawn on the file, a White rook wins it", "7k/8/8/8/3p3R/8/8/6K1 w - - 0 1", 1},
        {"the only knight attacker pinned to its king", "7k/8/8/3b4/4N3/2r5/6K1/8 w - - 0 1", 0},
        {"a knight beside the square and the White king, unguarded", "7k/8/8/8/8/8/5K2/4n3 w - - 0 1", 3},
        {"the rook guarded by a Black pawn", "7k/8/8/8/1p2N3/2r5/8/6K1 w - - 0 1", 0},
        {"nothing near the square", "7k/8/8/8/8/8/8/6K1 w - - 0 1", 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(row.m_szFen);
        const TChessboard before = b;
        EXPECT_EQ(int(RateWinnableBlackMenAroundSquare(b, Square("d1"))), row.m_nRate);
        // Compares the whole board object, not just the 64 squares, so anything the rating changes
        // while trying captures must be put back exactly.
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
    }
}

}  // namespace
}  // namespace tarnwick
