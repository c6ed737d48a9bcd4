// White's promotion at once onto a square where the new piece is safe.
#include "engine/heuristics/positions/safe_promotion.h"

#include <gtest/gtest.h>

#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(SafePromotion, PromotesNowOntoASafeSquare) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        bool bSafe;
    };
    const TCase aCases[] = {
        {"push square next to the king, guarded by White", "7R/3kP3/8/8/8/8/8/K7 w - - 0 1", true},
        {"push square next to the king, unguarded", "8/3kP3/8/8/8/8/8/K7 w - - 0 1", false},
        {"push square covered by a rook", "7r/3kP3/8/8/8/8/8/K7 w - - 0 1", false},
        {"in check: taking the checker promotes", "5b2/3kP3/7K/8/8/8/8/8 w - - 0 1", true},
        {"pinned pawn: only the capture along the pin", "k4b2/4P3/3K4/8/8/8/8/8 w - - 0 1", true},
    };
    for (const TCase& c : aCases) {
        TFenRoot root(c.szFen, 2);
        EXPECT_EQ(HasSafePromotionNow(*root.m_pNode), c.bSafe) << c.szWhat;
    }
    // In check from the promotion square of the capture, the push is no answer.
    TFenRoot root("5b2/3kP3/7K/8/8/8/8/8 w - - 0 1", 2);
    EXPECT_FALSE(IsSafePromotionMove(*root.m_pNode, 4, 6, 4, 7));
    EXPECT_TRUE(IsSafePromotionMove(*root.m_pNode, 4, 6, 5, 7));
    TFenRoot pinned("k4b2/4P3/3K4/8/8/8/8/8 w - - 0 1", 2);
    EXPECT_FALSE(IsSafePromotionMove(*pinned.m_pNode, 4, 6, 4, 7));
}

}  // namespace
}  // namespace tarnwick
