// The material-gain search near the Black king and its two node tests.
#include <gtest/gtest.h>

#include "engine/nodecheck/node_check_blocks.h"
#include "tests/engine/nodecheck/node_fixtures.h"

namespace tarnwick {
namespace {

using test_nodecheck::TNode;
using test_nodecheck::TSnapshot;

TEST(MaterialGain, KingZoneControllersAndMovablePieces) {
    struct TZone {
        const char* szFen;
        int nControllers;
    } const kZones[] = {
        {"8/8/R7/4k3/8/2NP4/8/K6B w - - 0 1", 3},  // knight, rook and bishop; the pawn does not count
        {"8/8/R7/4k3/8/2NP4/8/K7 w - - 0 1", 2},
        {"8/8/8/4k3/8/8/8/K7 w - - 0 1", 0},
    };
    for (const TZone& c : kZones) {
        TNode n(c.szFen, 5, 9, 0);
        EXPECT_EQ(CountWhiteControllersOfBlackKingZone(n.m_node), c.nControllers) << c.szFen;
    }
    struct TMovable {
        const char* szFen;
        bool bMovable;
    } const kMovable[] = {
        {"k7/8/8/8/8/8/8/K6n w - - 0 1", true},
        {"k7/n7/8/8/8/8/8/R6K w - - 0 1", false},  // pinned against its king
        {"k7/p7/8/8/8/8/8/7K w - - 0 1", false},   // pawns do not count
    };
    for (const TMovable& c : kMovable) {
        TNode n(c.szFen, 5, 9, 0);
        const TSnapshot before(n.m_node);
        EXPECT_EQ(HasMovableBlackPiece(n.m_node), c.bMovable) << c.szFen;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szFen;
    }
}

bool Always(TChessboard&) { return true; }

TEST(MaterialGain, CaptureSearch) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        int nPlies;
        bool bGain;
    } const kCases[] = {
        {"a free queen", "k7/8/8/3q4/8/8/8/K2R4 w - - 0 1", 1, true},
        {"a queen defended by a pawn is still worth the rook", "k7/8/2p5/3q4/8/8/8/K2R4 w - - 0 1", 1, true},
        {"a knight defended by a pawn is not worth the rook", "k7/8/2p5/3n4/8/8/8/K2R4 w - - 0 1", 1, false},
        {"nor three plies deep", "k7/8/2p5/3n4/8/8/8/K2R4 w - - 0 1", 3, false},
        {"nothing to take", "k7/8/8/8/8/8/8/K2R4 w - - 0 1", 3, false},
    };
    for (const TCase& c : kCases) {
        TNode n(c.szFen, 5, 9, 0);
        const TSnapshot before(n.m_node);
        EXPECT_EQ(SearchMaterialGain(n.m_node, c.nPlies, 0, &Always), c.bGain) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat;
    }
    // The success test decides: a gain with the king free is no cage.
    TNode free("k7/8/8/3q4/8/8/8/K2R4 w - - 0 1", 5, 9, 0);
    EXPECT_FALSE(CanWinMaterialAndCageKing(free.m_node));
    // Rxd5 wins the queen while two rooks and a knight hold the king's squares.
    TNode caged("7k/R7/8/3q1N2/8/8/7K/3R2R1 w - - 0 1", 5, 9, 0);
    EXPECT_TRUE(CanWinMaterialAndCageKing(caged.m_node));
    // Fewer than five plies: not tried.
    TNode shortLine("k7/8/8/3q4/8/8/8/K2R4 w - - 0 1", 3, 9, 0);
    EXPECT_FALSE(CanWinMaterialAndCageKing(shortLine.m_node));
}

}  // namespace
}  // namespace tarnwick
