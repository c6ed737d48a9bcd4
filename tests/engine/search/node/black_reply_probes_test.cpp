// One Black move ahead: the promotion that survives every reply, and the rescue of an attacked
// Black man.
#include "engine/search/node/black_reply_probes.h"

#include <gtest/gtest.h>

#include "core/attacks.h"
#include "core/board_queries.h"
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
        {"7k/3p4/8/4P3/8/8/8/3R3K b - -", "d7", false, "the pawn e5 covers d6, the rook d1 d5"},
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

// The form the White move scorer used before: a man counted as lost on any square White attacks.
bool OldSaveForm(TChessboard& node, int nSq) {
    TMove aReplies[kMaxMovesPerNode];
    const int n = GenerateBlackReplyList(node, aReplies);
    for (int i = 0; i < n; ++i) {
        TChessboard g;
        CopyChild(g, node);
        TMove reply = aReplies[i];
        const std::int8_t r = MakeBlackMove(g, reply, 0);
        if (r == MAKE_REFUSED) continue;
        if (r == MAKE_HOPELESS) return true;
        const int from = aReplies[i].m_from & 63, to = aReplies[i].m_to & 63;
        if (from == nSq && from != to) {
            const std::uint8_t ucTaken = node.m_board[to];
            if (IsWhiteMan(ucTaken) && ucTaken != WHITE_PAWN) return true;
            if (!IsAttackedByWhite(g, to & 7, to >> 3)) return true;
        } else if (!IsAttackedByWhite(g, nSq & 7, nSq >> 3)) {
            return true;
        }
    }
    return false;
}

// On the Black-to-move nodes below the peer problems, for every Black man White attacks: what the
// old form called saved stays saved, except a pawn's double step that White takes en passant; the
// new answers add the men that go to (or stay on) a square White attacks but cannot take without
// Black taking back.
TEST(BlackReplyProbes, RescueKeepsEveryOldRescueOnThePeerSet) {
    int nAsked = 0, nOldSaved = 0, nMore = 0, nEnPassant = 0;
    for (const std::string& sFen : PeerFens()) {
        TChessboard root = FromFen(sFen, 5);
        WalkTree(root, 1, [&](TChessboard& b) {
            if (b.WhiteToMove()) return;
            for (int s = 0; s < 64; ++s) {
                const std::uint8_t c = b.m_board[s];
                if (!IsBlackMan(c) || c == BLACK_KING || !IsAttackedByWhite(b, FileOf(s), RankOf(s))) continue;
                const bool bOld = OldSaveForm(b, s), bNew = CanBlackRescueAttackedMan(b, FileOf(s), RankOf(s));
                ++nAsked;
                nOldSaved += bOld;
                if (bOld && !bNew) {
                    // The old form let a pawn's double step beside a White pawn count as a rescue.
                    ASSERT_TRUE(c == BLACK_PAWN && RankOf(s) == 6) << sFen << " man " << s;
                    ++nEnPassant;
                }
                nMore += bNew && !bOld;
            }
        });
    }
    EXPECT_GT(nAsked, 500);
    EXPECT_GT(nOldSaved, 100);
    EXPECT_GT(nMore, 0) << "a retreat to a defended square counts as a rescue now";
    EXPECT_GT(nEnPassant, 0) << "the set holds double steps that White takes en passant";
}

}  // namespace
}  // namespace tarnwick
