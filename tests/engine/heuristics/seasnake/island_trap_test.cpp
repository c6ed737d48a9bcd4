// The trap test of an island square.
#include "engine/heuristics/seasnake/island_trap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/heuristic_flags.h"
#include "engine/heuristics/seasnake/sea_snake_analysis.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

std::uint8_t Sq(const char* sz) { return std::uint8_t(String2Square(sz)); }

// The shuttling bishop g8/h7 and the approach square e1.
struct TRoot {
    TChessboard m_node;
    TRoot(const char* szFen, int nPlies) : m_node(FromFen(szFen, nPlies)) {
        AttachSearchData(m_node);
        TSeaSnakeState& r = ThreadState(m_node).m_SeaSnake;
        r.m_FirstSquare = Sq("g8");
        r.m_SecondSquare = Sq("h7");
        r.m_TargetSquare = Sq("e1");
        r.m_ManCode = BLACK_BISHOP;
        m_node.Heur = SH_SEASNAKE | SH_DONTLETFIGUREUNBLOCK;
        m_node.HeurParams = ComputeHeurParams(m_node);
    }
    ~TRoot() { FreeSearchData(m_node); }
};

TEST(IslandTrap, SquareHoldingAManThrows) {
    TRoot r("6bk/8/8/2p5/8/8/1P6/K7 w - -", 29);
    const TChessboard before = r.m_node;
    for (const char* s : {"b2", "a1", "g8"}) {
        try {
            (void)CanWhiteKingBeCaughtOnAnIsland(r.m_node, Sq(s) & 7, Sq(s) >> 3, nullptr);
            ADD_FAILURE() << s << " did not throw";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Error in CanWhiteKingBeCaughtOnAnIsland") << s;
        }
        EXPECT_TRUE(SameBytes(before, r.m_node)) << s;
    }
}

TEST(IslandTrap, AttackedSquaresAndPushesThatCutTheRoute) {
    // After c5-c4 (Black to move after White's pass) the cache holds the island of that position.
    const char* szAfterPush = "7k/8/8/8/2p5/8/8/K7 w - -";
    const struct {
        const char* szName;
        const char* szSquare;
        bool bStoreOpen;    // the stored island after the push: open everywhere, or shut but the square
        bool bStore;
        bool bExpected;
        bool bRoutesBarred;  // the stored route cache lets the king only shuttle c3-b2
    } aCases[] = {
        {"covered by the pawn", "d4", true, true, true, false},
        // With the bishop lifted its diagonal no longer covers f7.
        {"covered only by the shuttling piece", "f7", true, true, false, false},
        // Nothing stored: the cache builds the island after the push itself. Black's king moves
        // freely there, so no square but the target is held and the king has no route.
        {"analysis built after the push", "c3", true, false, true, false},
        {"the push leaves a route", "c3", true, true, false, false},
        {"the push cuts the route", "c3", false, true, true, false},
        {"the route cache bars the route", "c3", true, true, true, true},
        // The pawn on the square is taken off: nothing is left to push.
        {"a pawn on the square", "c5", false, true, false, false},
    };
    for (const auto& c : aCases) {
        TRoot r("6bk/8/8/2p5/8/8/8/K7 w - -", 29);
        TAnalysisCache cache(MakeSeaSnakeAnalysisFunctions());
        if (c.bStore) {
            const TChessboard after = FromFen(szAfterPush, 28);
            std::array<std::int8_t, 64> aIsland;
            aIsland.fill(c.bStoreOpen ? 1 : 0);
            aIsland[Sq(c.szSquare)] = 1;
            TSeaSnakeSquares key;
            key.m_aSquare[0] = Sq("g8");
            key.m_aSquare[1] = Sq("h7");
            key.m_aSquare[2] = Sq("e1");
            key.m_nFlag = 1;
            key.m_nPieceCode = BLACK_BISHOP;
            TAnalysisMap analysis;
            if (c.bRoutesBarred) {
                TSquareList toB2, toC3;
                toB2.Add(Sq("b2"));
                toC3.Add(Sq("c3"));
                analysis.m_routes[Sq("c3")] = toB2;
                analysis.m_routes[Sq("b2")] = toC3;
            }
            cache.Store(after, aIsland, Sq("g8"), Sq("h7"), Sq("e1"), analysis, &key);
        }
        const TChessboard before = r.m_node;
        const std::uint8_t s = Sq(c.szSquare);
        EXPECT_EQ(CanWhiteKingBeCaughtOnAnIsland(r.m_node, s & 7, s >> 3, &cache), c.bExpected) << c.szName;
        EXPECT_TRUE(SameBytes(before, r.m_node)) << c.szName;
    }
}

}  // namespace
}  // namespace tarnwick
