// Safe checking moves of one White man; the square-list helpers of the sea-snake heuristics.
#include "engine/search/node/node_checks.h"

#include <gtest/gtest.h>

#include "engine/search/node/node_king_squares.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(SafeChecks, RookCornersAndCaptures) {
    TChessboard free = FromFen("7k/8/8/8/8/8/8/R3K3 w - -", 5);
    const TChessboard before = free;
    EXPECT_TRUE(GenerateWhiteCheckingMovesOfPiece(free, 0));
    EXPECT_TRUE(SameBytes(before, free));
    // The queen d5 takes on a8; h1 is out of reach behind the king e1.
    TChessboard covered = FromFen("7k/8/8/3q4/8/8/8/R3K3 w - -", 5);
    EXPECT_FALSE(GenerateWhiteCheckingMovesOfPiece(covered, 0));
    // The knight's check on g6 is taken by the pawn h7; the one on f7 is safe.
    TChessboard knight = FromFen("7k/7p/8/4N3/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(GenerateWhiteCheckingMovesOfPiece(knight, String2Square("e5")));
    TChessboard guarded = FromFen("5r1k/7p/8/4N3/8/8/8/K7 w - -", 5);  // the rook f8 covers f7
    EXPECT_FALSE(GenerateWhiteCheckingMovesOfPiece(guarded, String2Square("e5")));
    // Black to move, not in check: the answer after a Black pass.
    TChessboard black = FromFen("7k/8/8/8/8/8/8/R3K3 b - -", 4);
    EXPECT_TRUE(GenerateWhiteCheckingMovesOfPiece(black, 0));
}

TEST(SquareLists, SortByDistance) {
    TSquareList list;
    for (const char* s : {"h8", "c3", "d5", "e4", "d4", "c5"}) list.Add(String2Square(s));
    SortSquaresByDistance(list, String2Square("d4"));
    std::string sOut;
    for (std::uint8_t q : list) sOut += SquareName(q) + " ";
    EXPECT_EQ(sOut, "d4 d5 e4 c3 c5 h8 ");
    EXPECT_EQ(list.m_count, 6);
}

TEST(SquareLists, TrackedPieceNearPair) {
    // Pair e4-e5: the rook d4, orthogonally next to e4, shares neither the partner e5's file nor its
    // rank, so it is the tracked piece.
    const TChessboard b = FromFen("k7/8/8/8/3r4/8/8/K7 w - -", 5);
    TTrackedPieceView v;
    v.m_ucFirst = std::uint8_t(String2Square("e4"));
    v.m_ucSecond = std::uint8_t(String2Square("e5"));
    v.m_ucCode = BLACK_ROOK;
    EXPECT_EQ(FindLinedUpPieceNearPair(b, v), String2Square("d4"));
    // A rook diagonally next to the first square is never found, even on the partner's rank.
    const TChessboard diag = FromFen("k7/8/8/3r4/8/8/8/K7 w - -", 5);
    v.m_ucFirst = std::uint8_t(String2Square("e4"));
    v.m_ucSecond = std::uint8_t(String2Square("h5"));
    EXPECT_EQ(FindLinedUpPieceNearPair(diag, v), 255);
    // The list form: the first listed square holding the code.
    TSquareList list;
    list.Add(std::uint8_t(String2Square("a1")));
    list.Add(std::uint8_t(String2Square("d5")));
    v.m_bUseList = 1;
    v.m_pList = &list;
    EXPECT_EQ(FindLinedUpPieceNearPair(diag, v), String2Square("d5"));
}

}  // namespace
}  // namespace tarnwick
