// The one-move line reach of a White rook or queen onto the rank (file) through a square next to
// the Black king.
#include "engine/search/node/line_reach_tests.h"

#include <gtest/gtest.h>

#include "core/fen.h"

namespace tarnwick {
namespace {

TEST(LineReachTests, RookOntoTheRankThroughD5) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        int nPiece;
        bool bRank, bFile;
    } const kCases[] = {
        {"already on the rank with nothing between: only a diagonal step could help", "7k/8/8/7R/8/8/8/K7 w - - 0 1",
         SquareOf(7, 4), false, false},
        {"a White man between: at once", "7k/8/8/5P1R/8/8/8/K7 w - - 0 1", SquareOf(7, 4), true, false},
        {"an undefended Black man between", "7k/8/8/5p1R/8/8/8/K7 w - - 0 1", SquareOf(7, 4), true, false},
        {"the Black man between is defended", "7k/8/6p1/5p1R/8/8/8/K7 w - - 0 1", SquareOf(7, 4), false, false},
        {"the file is blocked: a diagonal step lands on d5", "7k/8/8/8/8/7P/8/K6R w - - 0 1", SquareOf(7, 0), true,
         false},
        {"up its own file to h5, then open to d5", "7k/8/8/8/8/8/8/K6R w - - 0 1", SquareOf(7, 0), true, false},
    };
    for (const TCase& c : kCases) {
        TChessboard b;
        bool bMismatch = false, bEp = false;
        ASSERT_TRUE(ParseFEN(b, c.szFen, bMismatch, bEp)) << c.szWhat;
        EXPECT_EQ(CanHeavyPieceReachRankLine(b, 3, 4, c.nPiece), c.bRank) << c.szWhat;
    }
    // The file version is the same test turned: a rook on d1 below d5 with a White man on d3 (g4
    // shuts the diagonal step onto the fifth rank).
    TChessboard b;
    bool bMismatch = false, bEp = false;
    ASSERT_TRUE(ParseFEN(b, "7k/8/8/8/6P1/3P4/8/K2R4 w - - 0 1", bMismatch, bEp));
    EXPECT_TRUE(CanHeavyPieceReachFileLine(b, 3, 4, SquareOf(3, 0)));
    EXPECT_FALSE(CanHeavyPieceReachRankLine(b, 3, 4, SquareOf(3, 0)));
}

}  // namespace
}  // namespace tarnwick
