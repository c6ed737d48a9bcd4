// The Black pawn stop test: a pawn that runs through, one blocked by a White pawn, one that can
// take a piece, the first-step rule after a pass, two guards of the square in front, and the
// rook that covers the promotion square while Black stays in zugzwang.
#include "engine/heuristics/positions/black_pawn_stop.h"

#include <gtest/gtest.h>

#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

struct TCase {
    const char* m_szName;
    const char* m_szFen;
    const char* m_szPawn;
    std::uint8_t m_ucPendulum;
    bool m_bAfterPass;
    bool m_bExpected;
    const char* m_szStopper;  // the first stop pawn recorded, nullptr: none
};

TEST(BlackPawnStop, Cases) {
    const TCase aCases[] = {
        {"runs through from the second rank", "7k/8/8/8/8/8/3p4/K7 w - -", "d2", 255, false, false, nullptr},
        {"blocked by a White pawn", "7k/8/8/3p4/3P4/8/8/K7 w - -", "d5", 255, false, true, "d4"},
        {"can take a White knight", "7k/8/8/3p4/2N5/3P4/8/K7 w - -", "d5", 255, false, false, nullptr},
        {"a White pawn to take on the first step", "7k/8/8/3p4/2P5/8/8/K7 w - -", "d5", 255, false, true, "c4"},
        {"the same after a pass", "7k/8/8/3p4/2P5/8/8/K7 w - -", "d5", 255, true, false, nullptr},
        {"two guards of the square in front: the left one", "7k/8/8/3p4/8/2P1P3/8/K7 w - -", "d5", 255, false, true, "c3"},
        {"no cover without a pendulum", "7k/5K2/8/8/8/8/3p4/R7 w - -", "d2", 255, false, false, nullptr},
    };
    for (const auto& c : aCases) {
        TChessboard node = FromFen(c.m_szFen, 7);
        AttachSearchData(node);
        const TChessboard before = node;
        TSquareList guards, stop;
        std::uint8_t ucRook = 0;
        const int s = Sq(c.m_szPawn);
        EXPECT_EQ(IsBlackPawnStopped(node, FileOf(s), RankOf(s), guards, stop, &ucRook, c.m_ucPendulum, c.m_bAfterPass),
                  c.m_bExpected)
            << c.m_szName;
        EXPECT_EQ(ucRook, 255) << c.m_szName;
        if (c.m_szStopper) {
            ASSERT_GE(stop.m_count, 1) << c.m_szName;
            EXPECT_EQ(stop.m_squares[0], Sq(c.m_szStopper)) << c.m_szName;
        }
        EXPECT_TRUE(SameBytes(before, node)) << c.m_szName;
        FreeSearchData(node);
    }
}

TEST(BlackPawnStop, RookCoversThePromotionSquare) {
    // Rd1 blocks d1; Black's only reply Kh7 is met by Rh1 mate, so Black stays in zugzwang.
    TChessboard node = FromFen("7k/5K2/8/8/8/8/3p4/R7 w - -", 7);
    AttachSearchData(node);
    TSquareList guards, stop;
    std::uint8_t ucRook = 0;
    EXPECT_TRUE(IsBlackPawnStopped(node, 3, 1, guards, stop, &ucRook, std::uint8_t(Sq("a8")), false));
    EXPECT_EQ(ucRook, Sq("a1"));
    EXPECT_TRUE(IsWhiteMoveKeepingZugzwang(node, Sq("a1"), Sq("d1"), std::uint8_t(Sq("a8"))));
    // With the king free to run the rook move keeps nothing.
    TChessboard open = FromFen("8/5K2/8/3k4/8/8/3p4/R7 w - -", 7);
    AttachSearchData(open);
    EXPECT_FALSE(IsWhiteMoveKeepingZugzwang(open, Sq("a1"), Sq("d1"), std::uint8_t(Sq("a8"))));
    FreeSearchData(open);
    FreeSearchData(node);
}

TEST(BlackPawnStop, GuardingPawnsAndWalledAttackers) {
    const TChessboard b = FromFen("7k/8/8/8/8/8/2P1P3/K7 w - -", 5);
    TSquareList list;
    EXPECT_EQ(FindWhitePawnGuardingSquare(b, 3, 2, list), Sq("c2"));
    list.Add(std::uint8_t(Sq("c2")));
    EXPECT_EQ(FindWhitePawnGuardingSquare(b, 3, 2, list), Sq("e2"));
    list.Add(std::uint8_t(Sq("e2")));
    EXPECT_EQ(FindWhitePawnGuardingSquare(b, 3, 2, list), 255);
    EXPECT_EQ(FindWhitePawnGuardingSquare(b, 3, 0, TSquareList{}), 255);
    // The knight on a1 is walled in by its own men on b3 and c2; it attacks b3 and c2 only.
    TChessboard walled = FromFen("7k/8/8/8/8/1P6/2P5/N6K w - -", 5);
    EXPECT_TRUE(HasWalledInWhiteAttacker(walled, 1, 2));
    TChessboard free = FromFen("7k/8/8/8/8/8/2P5/N6K w - -", 5);
    EXPECT_FALSE(HasWalledInWhiteAttacker(free, 2, 1));
}

}  // namespace
}  // namespace tarnwick
