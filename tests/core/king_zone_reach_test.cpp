// Men bearing on the Black king's zone by the short geometric rules, and the filter of White's
// captures that keeps the officers watching the zone.
#include "core/king_zone_reach.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

using testing::NodeFromFen;

[[nodiscard]] int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(KingZoneReach, MenBearingOnTheZone) {
    // The Black king stands on e8 in every case.
    const struct {
        const char* szWhat;
        const char* szFen;
        const char* szMan;
        bool bBears;
    } aCases[] = {
        {"bishop two steps away", "4k3/8/2B5/8/8/8/8/K7 w - - 0 1", "c6", true},
        {"bishop down an open diagonal", "4k3/8/8/8/B7/8/8/K7 w - - 0 1", "a4", true},
        {"bishop, the diagonal blocked", "4k3/8/2p5/8/B7/8/8/K7 w - - 0 1", "a4", false},
        {"bishop far off the diagonals", "4k3/8/8/8/8/8/8/K6B w - - 0 1", "h1", false},
        {"rook on the next file", "4k3/8/8/8/8/8/8/K2R4 w - - 0 1", "d1", true},
        {"rook on the next file, blocked", "4k3/8/8/8/3p4/8/8/K2R4 w - - 0 1", "d1", false},
        {"rook on the seventh rank", "4k3/R7/8/8/8/8/8/K7 w - - 0 1", "a7", true},
        {"rook nowhere near", "4k3/8/8/8/8/8/8/R6K w - - 0 1", "a1", false},
        {"queen down a diagonal", "4k3/8/8/8/Q7/8/8/K7 w - - 0 1", "a4", true},
        {"queen on the king's file", "4k3/8/8/8/8/8/8/K3Q3 w - - 0 1", "e1", true},
        {"queen on the king's file, blocked", "4k3/8/8/8/4p3/8/8/K3Q3 w - - 0 1", "e1", false},
        {"knight three steps, five in all", "4k3/8/8/2N5/8/8/8/K7 w - - 0 1", "c5", true},
        {"knight three steps, six in all", "4k3/8/8/1N6/8/8/8/K7 w - - 0 1", "b5", false},
        {"a Black knight answers alike", "4k3/8/8/2n5/8/8/8/K7 w - - 0 1", "c5", true},
        {"a pawn never", "4k3/8/3P4/8/8/8/8/K7 w - - 0 1", "d6", false},
    };
    for (const auto& c : aCases) {
        const TChessboard b = NodeFromFen(c.szFen);
        EXPECT_EQ(PieceControlsBlackKingZone(b, Sq(c.szMan)), c.bBears) << c.szWhat;
    }
}

TEST(KingZoneReach, KeepOfficerCaptures) {
    const TChessboard b = NodeFromFen("4k3/2p5/2n5/8/8/5b2/1p6/KR5R w - - 0 1");
    TMove a[4] = {MakeMove(Sq("b1"), Sq("b2")), MakeMove(Sq("h1"), Sq("h3")), MakeMove(Sq("a1"), Sq("b2")),
                  MakeMove(Sq("h1"), Sq("c6"))};
    // b2 holds a pawn, h3 nothing; the knight c6 is two steps from the king.
    EXPECT_EQ(testing_oracle::MovesText(a, KeepOfficerCaptures(b, a, 4)), "h1c6");
    TMove pawns[2] = {MakeMove(Sq("b1"), Sq("b2")), MakeMove(Sq("a1"), Sq("b2"))};
    EXPECT_EQ(KeepOfficerCaptures(b, pawns, 2), 0);
    EXPECT_EQ(KeepOfficerCaptures(b, pawns, 0), 0);
    TMove two[3] = {MakeMove(Sq("h1"), Sq("c6")), MakeMove(Sq("b1"), Sq("b2")), MakeMove(Sq("h1"), Sq("f3"))};
    // The bishop f3 stands one file and five ranks from the king: off every diagonal to the zone.
    EXPECT_EQ(testing_oracle::MovesText(two, KeepOfficerCaptures(b, two, 3)), "h1c6");
}

}  // namespace
}  // namespace tarnwick
