// The bit-set form of the attack by Black against the byte walk: the same answer for every square
// of random positions (sparse and crowded, sliders of both kinds, the marked pawn among them),
// and the sets against a square-by-square reading.
#include <gtest/gtest.h>

#include <string>

#include "core/attacks.h"
#include "core/board_sets.h"
#include "core/fen.h"
#include "core/perft.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

TEST(BoardSets, SetsAreTheSquaresOfTheirCodes) {
    for (TChessboard& node : testing::RandomPositions(500, 11)) {
        node.m_board[0] = node.m_board[0] ? node.m_board[0] : BLACK_PAWN_MARKED;  // a code of its own
        std::uint64_t uOccupied = 0, uDiagonal = 0, uStraight = 0;
        for (int s = 0; s < 64; ++s) {
            const std::uint8_t c = node.m_board[s];
            if (c) uOccupied |= std::uint64_t(1) << s;
            if (IsBlackDiagonalSlider(c)) uDiagonal |= std::uint64_t(1) << s;
            if (IsBlackLineSlider(c)) uStraight |= std::uint64_t(1) << s;
        }
        ASSERT_EQ(SquaresOccupied(node.m_board), uOccupied) << GetFENString(node, false);
        ASSERT_EQ(SquaresMatching(node.m_board, 0x84, 0x84), uDiagonal) << GetFENString(node, false);
        ASSERT_EQ(SquaresMatching(node.m_board, 0x88, 0x88), uStraight) << GetFENString(node, false);
        const TBlackSliderSets sets = ReadBlackSliderSets(node.m_board);
        ASSERT_EQ(sets.m_uOccupied, uOccupied);
        ASSERT_EQ(sets.m_uDiagonal, uDiagonal);
        ASSERT_EQ(sets.m_uStraight, uStraight);
    }
}

TEST(BoardSets, AttackByBlackAgreesWithTheByteWalk) {
    int nAttacked = 0, nFree = 0;
    for (unsigned nSeed : {21u, 22u, 23u}) {
        for (TChessboard& node : testing::RandomPositions(3000, nSeed)) {
            for (int s = 0; s < 64; ++s) {
                const bool bExpected = IsAttackedByBlack(node, FileOf(s), RankOf(s));
                ASSERT_EQ(IsAttackedByBlackBitwise(node, s), bExpected)
                    << GetFENString(node, false) << " square " << s;
                (bExpected ? nAttacked : nFree) += 1;
            }
        }
    }
    // Both answers are well represented.
    EXPECT_GT(nAttacked, 100000);
    EXPECT_GT(nFree, 100000);
}

// Lone sliders on an open board: every line reaches the edge, the case the walk pays most for.
TEST(BoardSets, AttackByBlackOnOpenBoards) {
    for (const char* szFen : {"7k/8/8/3q4/8/8/8/K7 w - - 0 1", "k7/8/8/8/4b3/8/8/7K w - - 0 1",
                              "8/8/2k5/8/8/5r2/8/K7 w - - 0 1", "K7/8/8/8/8/8/8/6qk w - - 0 1"}) {
        TFenPosition position(szFen, 3);
        const TChessboard& node = position.Node();
        for (int s = 0; s < 64; ++s)
            ASSERT_EQ(IsAttackedByBlackBitwise(node, s), IsAttackedByBlack(node, FileOf(s), RankOf(s))) << szFen << " " << s;
    }
}

}  // namespace
}  // namespace tarnwick
