// The Black king's ring: walled in by its own men, a two-step run, guarded Black pawns that can
// still move, and the White queen's safe checks. Table cases from the edge of the board and the
// corner, and a comparison of the two-step run with a naive scan over perft trees.
#include "core/black_king_ring.h"

#include <gtest/gtest.h>

#include "core/safe_moves.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

struct TCase {
    const char* m_szName;
    const char* m_szFen;
    bool m_bExpected;
};

TEST(BlackKingRing, WalledIn) {
    const TCase aCases[] = {
        {"corner, g8 g7 h7 held", "6rk/6pp/8/8/8/8/8/K7 w - -", true},
        {"corner, h7 empty", "6rk/6p1/8/8/8/8/8/K7 w - -", false},
        {"corner, a White man on g7", "6rk/6Pp/8/8/8/8/8/K7 w - -", false},
        {"edge, five Black men", "3rkb2/3ppp2/8/8/8/8/8/K7 w - -", true},
        {"edge, four Black men", "3rk3/3ppp2/8/8/8/8/8/K7 w - -", false},
        {"middle, eight Black men", "8/8/2nbr3/2pkp3/2ppp3/8/8/K7 w - -", true},
        {"middle, seven Black men", "8/8/2nbr3/2pk4/2ppp3/8/8/K7 w - -", false},
    };
    for (const auto& c : aCases) EXPECT_EQ(IsBlackKingWalledIn(FromFen(c.m_szFen, 5)), c.m_bExpected) << c.m_szName;
}

TEST(BlackKingRing, MobileGuardedBlackPawn) {
    const TCase aCases[] = {
        {"knight guards a pawn with a free square in front", "7k/8/8/8/3p4/8/4n3/K7 w - -", true},
        {"guarded only by another pawn", "7k/8/8/4p3/3p4/8/8/K7 w - -", false},
        {"guarded by a piece but blocked in front", "7k/8/8/5b2/4p3/4P3/8/K7 w - -", false},
        {"blocked in front, a White man to take", "7k/8/8/5b2/4p3/3NP3/8/K7 w - -", true},
        {"the Black king in front", "8/8/8/5b2/4p3/4k3/8/K7 w - -", true},
        {"no guard at all", "7k/8/8/8/3p4/8/8/K7 w - -", false},
    };
    for (const auto& c : aCases) EXPECT_EQ(HasMobileGuardedBlackPawn(FromFen(c.m_szFen, 5)), c.m_bExpected) << c.m_szName;
}

// A naive twin: flights and second steps judged by scanning every White man on a board without
// the Black king.
bool NaiveEscapeTwoSteps(const TChessboard& b) {
    std::uint8_t a[64];
    std::copy(b.m_board, b.m_board + 64, a);
    const int k = b.BlackKingSquare();
    a[k] = EMPTY;
    auto Free = [&](int s) { return !testing::IsColor(a[s], false) && !testing::NaiveAttackedBy(a, s, true); };
    for (int f = 0; f < 64; ++f) {
        if (KingDistance(f, k) != 1 || !Free(f)) continue;
        for (int g = 0; g < 64; ++g)
            if (KingDistance(g, f) == 1 && KingDistance(g, k) == 2 && Free(g)) return true;
    }
    return false;
}

TEST(BlackKingRing, TwoStepEscapeAgreesWithNaiveScan) {
    std::vector<std::pair<std::string, int>> roots = {
        {"7k/5Q2/8/8/8/8/8/K7 w - -", 2},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 1);
    int nTrue = 0, nNodes = 0;
    for (auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 7);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            const TChessboard before = b;
            const bool bFast = HasBlackKingTwoStepEscape(b);
            ASSERT_TRUE(SameBytes(before, b));
            ASSERT_EQ(bFast, NaiveEscapeTwoSteps(b)) << GetFENString(b, false);
            nTrue += bFast;
            ++nNodes;
        });
    }
    EXPECT_GT(nTrue, 0);
    EXPECT_LT(nTrue, nNodes);
}

TEST(BlackKingRing, TwoStepEscapeCases) {
    const TCase aCases[] = {
        // The queen on f7 leaves the king no flight at all.
        {"no flight", "7k/5Q2/6K1/8/8/8/8/8 w - -", false},
        // g8 is a flight but f8 and f7 beyond it are covered by the rook and the king.
        {"a flight that leads nowhere", "7k/8/6K1/8/8/8/8/5R2 w - -", false},
        {"the same flight with the f-file open", "7k/8/6K1/8/8/8/8/R7 w - -", true},
        {"open board", "8/8/8/3k4/8/8/8/K7 w - -", true},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 5);
        EXPECT_EQ(HasBlackKingTwoStepEscape(b), c.m_bExpected) << c.m_szName;
    }
}

TEST(BlackKingRing, WhiteQueenSafeMove) {
    // Black to move in a double check: every queen is skipped whatever she could do.
    {
        TChessboard b = FromFen("4k3/8/8/1B6/8/8/8/K3Q3 b - -", 4);
        b.m_cBlackKingCheck = CHECK_DOUBLE;
        EXPECT_FALSE(WhiteQueenHasSafeMove(b));
    }
    // Black to move: the queen the check state names is skipped; without that state she has a
    // safe check (Qh5+).
    {
        TChessboard b = FromFen("4k3/8/8/8/8/8/8/K6Q b - -", 4);
        EXPECT_TRUE(WhiteQueenHasSafeMove(b));
        b.m_cBlackKingCheck = std::uint8_t(7);
        EXPECT_FALSE(WhiteQueenHasSafeMove(b));
    }
    TChessboard noQueen = FromFen("4k3/8/8/8/8/8/8/K3R3 w - -", 5);
    EXPECT_FALSE(WhiteQueenHasSafeMove(noQueen));
    TChessboard freeQueen = FromFen("7k/8/8/8/8/8/8/K2Q4 w - -", 5);
    EXPECT_TRUE(WhiteQueenHasSafeMove(freeQueen));
}

}  // namespace
}  // namespace tarnwick
