// A White promotion in sight: the seventh-rank pawn under a pin (the push is refused, a capture
// along the pin line counts), the sixth-rank race with and without Black's checks, and one ply.
#include <gtest/gtest.h>

#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

using TNode = test_heuristics::TSearchRoot;

TEST(PromotionInSight, SeventhRankPawn) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        bool m_bExpected;
    };
    const TCase aCases[] = {
        {"pinned: the push is refused and e8 is defended", "4br2/3P4/2K5/8/8/8/8/7k w - -", false},
        {"not pinned: the push to d8 is safe", "4br2/3P4/8/8/8/8/8/K6k w - -", true},
        {"pinned: the capture along the pin line counts", "4b3/3P4/2K5/8/8/8/8/7k w - -", true},
        {"the king guards the promotion square", "3k4/3P4/8/8/8/8/8/K7 w - -", false},
        {"blocked in front, the only man beside it the Black king", "2kn4/3P4/3K4/8/8/8/8/8 w - -", false},
        {"blocked in front, a rook to take that nobody guards", "2rn3k/3P4/8/8/8/8/8/K7 w - -", true},
    };
    for (const auto& c : aCases) {
        TNode n(c.m_szFen, 5);
        const TChessboard before = n.m_node;
        EXPECT_EQ(IsSafeWhitePromotion(n.m_node, Sq("d7")), c.m_bExpected) << c.m_szName;
        EXPECT_TRUE(SameBytes(before, n.m_node)) << c.m_szName;
    }
}

TEST(PromotionInSight, SixthRankRace) {
    // e6-e7 and e8: the rook on a2 cannot reach e8 in time, but it can check the White king.
    TNode n("8/p7/4P3/7k/8/8/r7/4K3 w - -", 5);
    const TChessboard before = n.m_node;
    EXPECT_TRUE(SixthRankPromotionRace(n.m_node, false));
    EXPECT_FALSE(SixthRankPromotionRace(n.m_node, true));
    EXPECT_TRUE(HasWhitePromotionInSight(n.m_node, false));
    EXPECT_FALSE(HasWhitePromotionInSight(n.m_node, true));
    EXPECT_TRUE(SameBytes(before, n.m_node));
    // With a7 gone the rook reaches e8 by a8: no race.
    TNode open("8/8/4P3/7k/8/8/r7/4K3 w - -", 5);
    EXPECT_FALSE(SixthRankPromotionRace(open.m_node, false));
    // One ply left: no race.
    TNode last("8/p7/4P3/7k/8/8/r7/4K3 w - -", 1);
    EXPECT_FALSE(SixthRankPromotionRace(last.m_node, false));
    // The Black king on the last rank beside the file: both squares covered by White.
    TNode covered("3k4/8/4P3/8/8/8/8/K3R3 w - -", 5);
    EXPECT_TRUE(SixthRankPromotionRace(covered.m_node, true));
}

}  // namespace
}  // namespace tarnwick
