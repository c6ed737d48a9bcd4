// Stuck White men and trapped White bishops: a pawn behind a Black pawn that a walled-in bishop
// backs, the bishop in the corner behind its blocked pawn, and the walk along the edge.
#include "engine/search/node/trapped_men.h"

#include <gtest/gtest.h>

#include "engine/search/node/node_safe_moves.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(TrappedMen, WhiteManGetAway) {
    // The knight on e4 stands behind e5, which the bishop on d6 backs while its own men wall it in:
    // stuck, however many safe moves the knight has.
    TChessboard stuck = FromFen("7k/2p1p3/3b4/2p1p3/4N3/8/8/K7 w - -", 5);
    EXPECT_TRUE(WhitePieceHasSafeMove(stuck, Sq("e4")));
    EXPECT_FALSE(CanWhiteManGetAway(stuck, 4, 3));
    // With c7 open the bishop is not walled in: the knight's safe move decides.
    TChessboard free = FromFen("7k/4p3/3b4/2p1p3/4N3/8/8/K7 w - -", 5);
    EXPECT_TRUE(CanWhiteManGetAway(free, 4, 3));
    // A pawn without a Black pawn in front: its own safe move decides (e5 is the bishop's).
    TChessboard pawn = FromFen("7k/2p1p3/3b4/2p5/4P3/8/8/K7 w - -", 5);
    EXPECT_EQ(CanWhiteManGetAway(pawn, 4, 3), WhitePieceHasSafeMove(pawn, Sq("e4")));
    // The king: its free square.
    EXPECT_TRUE(CanWhiteManGetAway(free, 0, 0));
}

TEST(TrappedMen, GuardedFigureReachesSquare) {
    TChessboard node = FromFen("7k/8/8/4p3/3n4/8/8/K7 w - -", 5);
    AttachSearchData(node);
    ThreadState(node).m_DLFU.m_ucCount = 1;
    node.DLFUSquares[0] = std::uint8_t(Sq("d4"));
    EXPECT_FALSE(IsSquareReachedByDLFUMan(node, Sq("e5"))) << "a knight on d4 does not reach e5";
    EXPECT_TRUE(IsSquareReachedByDLFUMan(node, Sq("f5")));
    EXPECT_FALSE(IsSquareReachedByDLFUMan(node, Sq("d4"))) << "its own square";
    FreeSearchData(node);
}

TEST(TrappedMen, WhiteBishop) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szBishop;
        bool m_bExpected;
    };
    const TCase aCases[] = {
        {"a1 behind a blocked pawn without captures", "7k/8/8/8/8/1p6/1P6/B6K w - -", "a1", true},
        {"a1 with b2 free", "7k/8/8/8/8/8/8/B6K w - -", "a1", false},
        {"a1 behind a pawn that can take a knight", "7k/8/8/8/8/1pn5/1P6/B6K w - -", "a1", false},
        {"a1 behind a pawn a Black pawn guards", "7k/8/8/8/8/pp6/1P6/B6K w - -", "a1", true},
        // c1: b2 and d2 guarded by Black pawns, a3 and e3 beyond them guarded too.
        {"c1 shut in by a pawn chain", "7k/8/8/8/1p1p4/p1p1p3/8/2B4K w - -", "c1", true},
        {"c1 with the chain broken", "7k/8/8/8/1p6/p1p5/8/2B4K w - -", "c1", false},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 5);
        const TChessboard before = b;
        EXPECT_EQ(IsWhiteBishopTrapped(b, Sq(c.m_szBishop)), c.m_bExpected) << c.m_szName;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szName;
    }
}

}  // namespace
}  // namespace tarnwick
