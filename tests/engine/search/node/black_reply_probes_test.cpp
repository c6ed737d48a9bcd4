// One Black move ahead: the promotion that survives every reply, and the rescue of an attacked
// Black man.
#include "engine/search/node/black_reply_probes.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(BlackReplyProbes, PromotionAfterEveryReply) {
    const struct {
        const char* m_pFen;
        bool m_bExpected;
        const char* m_pWhy;
    } aCases[] = {
        {"7k/2P5/8/8/8/8/8/K7 b - -", true, "no reply reaches c8"},
        {"3k4/2P5/8/8/8/8/8/K7 b - -", false, "the checked king takes the pawn"},
        {"r6k/2P5/8/8/8/8/8/K7 b - -", false, "the rook a8 watches c8 after a king move"},
        {"k7/2P5/1K6/8/8/8/8/8 b - -", false, "stalemate"},
        {"k7/1QP5/1K6/8/8/8/8/8 b - -", true, "checkmate"},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_pFen, 4);
        const TChessboard before = b;
        EXPECT_EQ(CanWhitePromoteAfterEveryBlackReply(b), c.m_bExpected) << c.m_pWhy;
        EXPECT_TRUE(SameBytes(before, b));
    }
}

TEST(BlackReplyProbes, RescueOfAnAttackedMan) {
    const struct {
        const char* m_pFen;
        const char* m_pMan;
        bool m_bExpected;
        const char* m_pWhy;
    } aCases[] = {
        {"7k/8/1p6/8/1n6/8/8/1R4K1 b - -", "b4", true, "the knight steps off the rook's file"},
        {"k7/8/8/8/8/7R/8/4K2n b - -", "h1", false, "g3 and f2 are covered, nothing can step between"},
        {"k7/8/8/8/8/7R/8/4K1bn b - -", "h1", true, "the bishop g1 steps between on h2"},
        {"n3R3/8/1P6/7k/8/8/8/7K b - -", "a8", true, "the knight takes the pawn b6 and is safe there"},
        {"n3R3/8/1P6/P6k/8/8/8/7K b - -", "a8", false, "b6 is defended by a5, c7 by b6"},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_pFen, 4);
        const TChessboard before = b;
        EXPECT_EQ(CanBlackRescueAttackedMan(b, FileOf(String2Square(c.m_pMan)), RankOf(String2Square(c.m_pMan))),
                  c.m_bExpected)
            << c.m_pWhy;
        EXPECT_TRUE(SameBytes(before, b));
    }
}

}  // namespace
}  // namespace tarnwick
