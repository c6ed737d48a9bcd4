// Mate or a queen Black cannot take: the promotion square's safety and the levels' depth.
#include <gtest/gtest.h>

#include "engine/heuristics/seasnake/sea_snake_mate_or_queen.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;
using test_heuristics::TSearchRoot;

TEST(SeaSnakeMateOrQueen, PromotionSquareSafetyAndLevels) {
    const struct {
        const char* szFen;
        int nPlies;
        bool bLevel1, bLevel4;
    } aCases[] = {
        // The queen square is far from the Black king: safe at every level, one ply left or not.
        {"8/4P3/8/8/8/8/8/k6K w - -", 1, true, true},
        {"8/4P3/8/8/8/8/8/k6K w - -", 7, true, true},
        // Next to the Black king and undefended: not safe; no mate in one either.
        {"3k4/4P3/8/8/8/8/8/7K w - -", 1, false, false},
        // The same square covered by the rook behind the pawn: safe.
        {"3k4/4P3/8/8/8/8/8/4R2K w - -", 1, true, true},
        // A Black rook watches the promotion square from afar.
        {"r7/4P3/8/8/8/8/8/k6K w - -", 1, false, false},
        // Mate in one counts at level 1 as well.
        {"7k/8/6K1/8/8/8/8/R7 w - -", 1, true, true},
    };
    for (const auto& c : aCases) {
        TSearchRoot root(c.szFen, c.nPlies);
        const TChessboard before = root.m_node;
        EXPECT_EQ(HasMateOrSafeQueenPromotion<1>(root.m_node), c.bLevel1) << c.szFen;
        EXPECT_EQ(HasMateOrSafeQueenPromotion<4>(root.m_node), c.bLevel4) << c.szFen;
        EXPECT_TRUE(SameBytes(before, root.m_node)) << c.szFen;
    }
}

// A deeper level sees what the shallower one cannot: Kf7 guards the queen square against the
// Black king on d7, and whatever Black answers, e8=Q then stands safe.
TEST(SeaSnakeMateOrQueen, DeeperLevelGuardsTheSquareFirst) {
    TSearchRoot root("8/3kP3/5K2/8/8/8/8/8 w - -", 3);
    EXPECT_FALSE(HasMateOrSafeQueenPromotion<1>(root.m_node));
    EXPECT_TRUE(HasMateOrSafeQueenPromotion<2>(root.m_node));
    // With one ply left the deeper level may not look at Black's replies.
    TSearchRoot shallow("8/3kP3/5K2/8/8/8/8/8 w - -", 1);
    EXPECT_FALSE(HasMateOrSafeQueenPromotion<4>(shallow.m_node));
}

}  // namespace
}  // namespace tarnwick
