// The queen-en-prise test, Black's escapes by check and White's unattacked checks.
#include "engine/heuristics/positions/check_escapes.h"

#include <gtest/gtest.h>

#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

using TRoot = test_heuristics::TSearchRoot;

TEST(CheckEscapes, WhiteQueenEnPrise) {
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        bool m_bInvalidCache;
        bool m_bEnPrise;
    } aCases[] = {
        {"no attacker", "k7/8/8/8/3Q4/8/8/K7 w - -", false, false},
        {"attacked by a rook, free to go", "k7/8/8/3r4/3Q4/8/8/K7 w - -", false, false},
        {"hemmed in by her own men and attacked", "k7/8/8/8/8/6n1/6PP/K5RQ w - -", false, true},
        // Her only flight c4 is next to the Black king, where the pawn b3 guards her: Black cannot
        // win her there, so she is not en prise; without the pawn she is.
        {"her only flight next to the Black king, guarded", "8/8/6p1/1P1k1b2/3P4/1PPQP3/2PPP3/K7 w - -", false, false},
        {"the same flight unguarded", "8/8/6p1/1P1k1b2/3P4/2PQP3/2PPP3/K7 w - -", false, true},
        {"two queens and no valid cache", "k7/8/8/3r4/3Q4/8/8/K6Q w - -", true, false},
    };
    for (const auto& c : aCases) {
        TRoot r(c.m_szFen, 9);
        if (c.m_bInvalidCache) r.m_node.m_bWhitePieceSquaresValid = 0;
        const TChessboard before = r.m_node;
        std::uint8_t nCount = 7;
        EXPECT_EQ(IsWhiteQueenEnPrise(r.m_node, &nCount), c.m_bEnPrise) << c.m_szWhat;
        EXPECT_EQ(nCount, 0) << c.m_szWhat;
        EXPECT_TRUE(SameBytes(before, r.m_node)) << c.m_szWhat;
    }
    // In check by the only attacker of the queen, which nothing else of White's guards: the
    // count of her attackers is reported.
    TRoot check("8/7k/8/2b5/8/r1Q5/8/K7 w - -", 9);
    std::uint8_t nCount = 0;
    EXPECT_TRUE(IsWhiteQueenEnPrise(check.m_node, &nCount));
    EXPECT_EQ(nCount, 1);
}

TEST(CheckEscapes, BlackChecksAndWhiteChecks) {
    // Black's only check (Rh1-a1... here Rb2-b1+) lets the White king take the undefended rook.
    TRoot taken("7k/8/8/8/8/8/1r6/K7 b - -", 8);
    EXPECT_FALSE(HasBlackEscapeByCheck(taken.m_node));
    EXPECT_EQ(CountBlackEscapesByCheck(taken.m_node), 0);
    // A rook check from afar is an escape.
    TRoot far("7k/8/8/8/8/8/8/K6r b - -", 8);
    EXPECT_TRUE(HasBlackEscapeByCheck(far.m_node));
    EXPECT_GE(CountBlackEscapesByCheck(far.m_node), 1);
    // White in check, to move: true at once.
    TRoot inCheck("7k/8/8/8/8/8/8/K6r w - -", 9);
    EXPECT_TRUE(HasBlackEscapeByCheck(inCheck.m_node));
    EXPECT_EQ(CountBlackEscapesByCheck(inCheck.m_node), 1);

    // Only a discovered check by a king step: Black cannot take the king.
    TRoot king("4k3/8/8/8/8/8/4K3/4R3 w - -", 9);
    EXPECT_TRUE(HasUnattackedWhiteCheck(king.m_node));
    // Every check lands next to the king, unguarded.
    TRoot none("k7/8/2p5/p7/8/8/8/1Q5K w - -", 9);
    EXPECT_FALSE(HasUnattackedWhiteCheck(none.m_node));
    TRoot black("k7/8/8/8/8/8/8/K6R b - -", 8);
    EXPECT_TRUE(HasUnattackedWhiteCheck(black.m_node)) << "after a Black pass";
}

}  // namespace
}  // namespace tarnwick
