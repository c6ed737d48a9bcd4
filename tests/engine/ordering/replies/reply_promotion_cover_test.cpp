// White's cover of a Black pawn's promotion square: the first-rank generator's moves by kind, the
// cover tests over it and over the general generator, and whether a second-rank Black pawn gets
// through. Every row also checks that the board is unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fen.h"
#include "engine/ordering/replies/reply_promotion_cover.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

// The ply count handed to FenNode goes with the side to move: 9 when the FEN has " w ", 10
// otherwise. AfterBlackMove and TBlackNode keep the same parity, odd for White and even for Black,
// so a new row needs only a correct side field.
TChessboard Board(const char* szFen) {
    return FenNode(szFen, std::string_view(szFen).find(" w ") != std::string_view::npos ? 9 : 10);
}

// Neighbouring rows differ by one man, so a failure points at one rule. With the rook on d4 and
// target d1, a Black pawn on d2 gives d4d2, while a White pawn there gives no move. The knight on
// d2 has d2b3 toward c1 until a bishop on b4 pins it to the king on e1.
TEST(ReplyPromotionCover, FirstRankGeneratorTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szTarget;
        // Order and repeats are part of the expectation. The bishop row wants 13 entries: d3c2 and
        // d3e2 as direct moves, then all 11 bishop moves, which name those two again.
        const char* m_szExpected;
        bool m_bCovered;  // WhiteCanCoverDefendedPromotionSquare
    } kRows[] = {
        {"no White man reaches the target", "4k3/8/8/8/8/8/8/K7 w - - 0 1", "d1", "", false},
        {"a rook already on the target's file moves nowhere", "4k3/8/8/8/3R4/8/8/K7 w - - 0 1", "d1", "", false},
        {"the same rook takes a lone Black man between", "4k3/8/8/8/3R4/8/3p4/K7 w - - 0 1", "d1", "d4d2", true},
        {"a White man between: nothing", "4k3/8/8/8/3R4/8/3P4/K7 w - - 0 1", "d1", "", false},
        {"a queen on the first rank: toward and past the target, not back", "K3k3/8/8/8/8/8/8/6Q1 w - - 0 1", "d1",
         "g1f1 g1e1 g1d1 g1c1 g1b1 g1a1 g1d4 g1g4", true},
        {"a bishop on the file under a rook: its direct moves, then all", "K3k3/8/8/8/3R4/3B4/8/8 w - - 0 1", "d1",
         "d3c2 d3e2 d3c2 d3b1 d3c4 d3b5 d3a6 d3e2 d3f1 d3e4 d3f5 d3g6 d3h7", true},
        {"a seventh-rank pawn on the file: queen and rook", "K7/3P3k/8/8/8/8/8/8 w - - 0 1", "d1", "d7d8q d7d8r", true},
        {"the same with a man between", "K7/3P3k/8/8/3n4/8/8/8 w - - 0 1", "d1", "", false},
        {"a knight pinned on a diagonal", "4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1", "c1", "", false},
        {"the same knight free", "4k3/8/8/8/8/8/3N4/4K3 w - - 0 1", "c1", "d2b3", true},
        {"in check: only the covering move that answers it", "4r2k/8/8/8/2B5/8/8/4K3 w - - 0 1", "d1", "c4e2",
         false},  // the rook takes on e2
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(row.m_szFen);
        const TChessboard before = b;
        TMove aList[kFirstRankCoverCapacity];
        const int n = GenerateWhiteMovesTowardFirstRankSquare(b, Square(row.m_szTarget), 0, aList);
        std::string s;
        for (int i = 0; i < n; ++i) s += (i ? " " : "") + MoveCoordinates(aList[i]);
        EXPECT_EQ(s, row.m_szExpected);
        // Asked separately because a listed move need not hold the square: c4e2 is generated, yet
        // the row expects no cover.
        EXPECT_EQ(WhiteCanCoverDefendedPromotionSquare(b, Square(row.m_szTarget)), row.m_bCovered);
        // One comparison after both calls covers the two of them, and it takes in the whole
        // object, counters included, not just the squares.
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

// The function gets no square, so it has to find the pawn itself. In the bishop row c1b2 is the
// move that bears on a1, and the pawn on a2 cannot capture on b2.
TEST(ReplyPromotionCover, BlackPawnPromotes) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        bool m_bPromotes;
    } kRows[] = {
        {"nothing stops the pawn", "4k3/8/8/8/8/8/p7/7K w - - 0 1", true},
        {"a rook takes the pawn", "4k3/8/8/8/8/8/p6R/7K w - - 0 1", false},
        {"a rook covers the promotion square safely", "1R6/4k3/8/8/8/8/p7/7K w - - 0 1", false},
        {"a bishop takes on the promotion square", "4k3/8/8/8/8/8/p7/2B4K w - - 0 1", false},
        {"Black to move pushes", "4k3/8/8/8/8/8/p7/7K b - - 0 1", true},
        {"no pawn on the second rank", "4k3/p7/8/8/8/8/8/7K w - - 0 1", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        // The side to move matters here: the first row and the "b" row share one placement and
        // reach the function with 9 and 10 plies.
        TChessboard b = Board(row.m_szFen);
        const TChessboard before = b;
        EXPECT_EQ(CanBlackPawnPromote(b), row.m_bPromotes);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

}  // namespace
}  // namespace tarnwick
