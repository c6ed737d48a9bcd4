// Black king flight analysis: the flight counts, the four-flight pattern, the edge weighting, the
// rook-control tests and the promoted-man test.
#include "engine/search/node/node_flights.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/core/mate_test_oracle.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(KingFlights, FourFlightsOnTheEdge) {
    // King b2 with the flights a1, b1, c1 and a3; White has a rook and no queen.
    TChessboard b = FromFen("7R/8/8/8/8/1nn5/pkp5/7K w - -", 5);
    const TChessboard before = b;
    EXPECT_EQ(MinMovesToCoverBlackKingFlights(b, 3, 0), 3);
    EXPECT_TRUE(SameBytes(before, b));
}

TEST(KingFlights, CountsModesAndEdgeWeight) {
    TChessboard open = FromFen("8/8/8/4k3/8/8/8/K7 w - -", 5);
    EXPECT_EQ(MinMovesToCoverBlackKingFlights(open, 3, 0), 8);
    EXPECT_EQ(MinMovesToCoverBlackKingFlights(open, 8, 0), 8) << "within n: the count itself";
    EXPECT_TRUE(BlackKingHasMoreFlightsEdgeOnce(open, 7) == true);
    // King a5: flights a4, a6 (edge) and b5.
    TChessboard edge = FromFen("8/8/1n6/k7/1n6/8/8/7K w - -", 5);
    EXPECT_EQ(MinMovesToCoverBlackKingFlightsEdgeWeighted(edge, 5, 0), 2);
    EXPECT_EQ(MinMovesToCoverBlackKingFlights(edge, 5, 0), 3);
    EXPECT_FALSE(BlackKingHasMoreFlightsEdgeOnce(edge, 2)) << "a4 and a6 count once";
    EXPECT_TRUE(BlackKingHasMoreFlightsEdgeOnce(edge, 1));
}

TEST(KingFlights, RookControlAndSmallTests) {
    const TChessboard b = FromFen("8/8/8/4k3/8/R7/8/K7 w - -", 5);
    EXPECT_TRUE(WhiteRookControlsRank(b, 2));
    EXPECT_FALSE(WhiteRookControlsRank(b, 3));
    EXPECT_FALSE(WhiteRookControlsFile(b, 8));
    EXPECT_TRUE(WhiteRookControlsFile(b, 0));
    const std::uint8_t aFlights[3] = {std::uint8_t(String2Square("a8")), std::uint8_t(String2Square("b8")),
                                      std::uint8_t(String2Square("a7"))};
    EXPECT_TRUE(AreFlightsCoverableByOne(aFlights, 3));
    EXPECT_FALSE(AreFlightsCoverableByOne(aFlights + 1, 2)) << "no corner";
}

TEST(KingFlights, PromotedPiece) {
    test::TPlayedLine line("8/8/8/8/8/8/p7/2k2K2 b - - 0 1", 4);
    EXPECT_FALSE(IsPromotedPiece(line.Node(), 0)) << "the root";
    line.Play("a2a1q");
    line.Play("f1f2");
    line.Play("c1c2");
    const TChessboard& b = line.Play("f2f3");
    EXPECT_TRUE(IsPromotedPiece(b, 0));
    EXPECT_FALSE(IsPromotedPiece(b, String2Square("c2")));
}

TEST(KingFlights, CountWithAManMovedPutsTheBoardBack) {
    // King a8: a7 is covered by the rook a1, b7 and b8 by the rook b2.
    TChessboard b = FromFen("k7/8/8/8/8/8/1R5P/R6K b - -", 4);
    const TChessboard before = b;
    EXPECT_EQ(CountFlightSquaresWithManMoved(b, 0, 7, String2Square("h2")), 0);
    EXPECT_EQ(CountFlightSquaresWithManMoved(b, 0, 7, String2Square("a1")), 1);
    EXPECT_EQ(CountFlightSquaresWithManMoved(b, 0, 7, String2Square("b2")), 2);
    EXPECT_EQ(CountFlightSquaresWithManMoved(b, 1, 6, String2Square("h2")), 3)
        << "from b7: c6, c7, c8; a8 counts as covered by the rook a1 once the king is lifted";
    EXPECT_EQ(0, std::memcmp(before.m_board, b.m_board, 64));
    EXPECT_EQ(before.m_nWhiteRooks, b.m_nWhiteRooks);
    EXPECT_EQ(before.m_nWhitePawns, b.m_nWhitePawns);
    // The two cached rook squares may change places, never their set.
    EXPECT_EQ(before.m_whiteRookSquares[0] + before.m_whiteRookSquares[1], b.m_whiteRookSquares[0] + b.m_whiteRookSquares[1]);
    EXPECT_TRUE(b.m_whiteRookSquares[0] == String2Square("a1") || b.m_whiteRookSquares[1] == String2Square("a1"));
}

TEST(KingZoneLines, RookBatteryTowardBlackKing) {
    // Black king e8; the rook d1 stands behind the bishop d3 on the d-file.
    const TChessboard open = FromFen("4k3/8/8/8/8/3B4/8/3R3K w - -", 5);
    EXPECT_TRUE(IsRookBatteryTowardBlackKing(open, 3, 4)) << "d5: d6 empty, the rook behind the bishop counts";
    EXPECT_FALSE(IsRookBatteryTowardBlackKing(open, 2, 4)) << "c5: two files from the king";
    EXPECT_FALSE(IsRookBatteryTowardBlackKing(open, 5, 4)) << "f5: nothing behind on the f-file";
    const TChessboard blocked = FromFen("4k3/8/3p4/8/8/3B4/8/3R3K w - -", 5);
    EXPECT_FALSE(IsRookBatteryTowardBlackKing(blocked, 3, 4)) << "d6 closes the way to the zone";
    EXPECT_TRUE(IsRookBatteryTowardBlackKing(blocked, 3, 6)) << "d7 is at the zone already";
    const TChessboard rank = FromFen("4k3/Q7/8/8/8/8/8/7K w - -", 5);
    EXPECT_TRUE(IsRookBatteryTowardBlackKing(rank, 2, 6)) << "c7 with the queen a7 behind it on the rank";
    EXPECT_FALSE(IsRookBatteryTowardBlackKing(rank, 4, 6)) << "e7: nothing behind it on the e-file, and on the king's file the rank is not asked";
}

}  // namespace
}  // namespace tarnwick
