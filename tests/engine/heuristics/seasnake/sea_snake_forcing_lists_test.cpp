// White's moves that leave Black no way out: against a brute-force count of replies at a shallow
// horizon, and the back-step rule (a harmless shuttle, unless it repeats a position).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/heuristics/seasnake/sea_snake_forcing_lists.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;
using test_heuristics::TSearchRoot;

std::set<std::string> Listed(TChessboard& node, bool bQuicker) {
    TMove a[kMaxMovesPerNode];
    const TChessboard before = node;
    const int n = bQuicker ? ListWhiteMovesForcingQuickerMate(node, a) : ListWhiteMovesForcingMate(node, a);
    EXPECT_TRUE(SameBytes(before, node));
    std::set<std::string> s;
    for (int i = 0; i < n; ++i) s.insert(MoveText(a[i]));
    return s;
}

// At the root (no Black move before) with three plies left every reply is tested with a mate in
// one: the list is the moves after which Black is out of moves or every reply is mated at once.
TEST(SeaSnakeForcingLists, MatchBruteForceAtThreePlies) {
    const char* aFens[] = {
        "7k/8/6K1/8/8/8/8/R7 w - -",        // rook mates along the back rank
        "k7/2K5/8/1Q6/8/8/8/8 w - -",       // queen: mates and stalemates next to each other
        "4k3/8/4K3/8/8/8/8/3R1R2 w - -",    // two rooks
        "6k1/5ppp/8/8/8/8/8/R3K3 w Q -",    // back-rank mate, castling available
    };
    for (const char* szFen : aFens) {
        TSearchRoot root(szFen, 3);
        std::set<std::string> expected;
        for (auto& l : LegalMoves(root.m_node)) {
            l.m_child.m_pParent = &root.m_node;
            auto replies = LegalMoves(l.m_child);
            bool bForcing = true;
            for (auto& r : replies) {
                r.m_child.m_pParent = &l.m_child;
                if (!BruteMateInOne(r.m_child)) bForcing = false;
            }
            if (bForcing) expected.insert(MoveText(l.m_move));
        }
        EXPECT_EQ(Listed(root.m_node, false), expected) << szFen;
        EXPECT_FALSE(expected.empty()) << szFen;
    }
}

// The Black king can only shuttle g8-h8. After White's king went a1-a2 and Black's Kh8-g8, the
// king going back to a1 lets Black repeat the start with Kg8-h8: that move is dropped, while
// Ka2-b1 keeps the list (the back-step repeats nothing and is passed over). When White's first
// move was a capture, no repetition is possible and Ka2-a1 is listed too.
TEST(SeaSnakeForcingLists, BackStepCountsOnlyWhenItRepeats) {
    const struct {
        const char* szFen;
        bool bUndoListed;
    } aCases[] = {
        {"7k/1R6/8/8/8/8/8/K4R2 w - -", false},
        {"7k/1R6/8/8/8/8/p7/K4R2 w - -", true},  // Ka1xa2: the line holds a capture
    };
    for (const auto& c : aCases) {
        TSearchRoot root(c.szFen, 9);
        TChessboard afterWhite, node;
        CopyChild(afterWhite, root.m_node);
        TMove w = MakeMove(String2Square("a1"), String2Square("a2"));
        ASSERT_EQ(MakeWhiteMove(afterWhite, w), 1);
        CopyChild(node, afterWhite);
        TMove p = MakeMove(String2Square("h8"), String2Square("g8"));
        ASSERT_EQ(MakeBlackMove(node, p, 0), MAKE_DONE);
        const std::set<std::string> listed = Listed(node, false);
        EXPECT_EQ(listed.count("a2a1") == 1, c.bUndoListed) << c.szFen;
        EXPECT_EQ(listed.count("a2b1"), 1u) << c.szFen;
        // A reply that is not the back-step is tested: Rf8+ Kxf8 is no mate.
        EXPECT_EQ(listed.count("f1f8"), 0u) << c.szFen;
    }
}

// The quicker-mate twin lists a mate in one and never a move that allows an escape.
TEST(SeaSnakeForcingLists, QuickerMateTwinKeepsMates) {
    TSearchRoot root("7k/8/6K1/8/8/8/8/R7 w - -", 3);
    const std::set<std::string> listed = Listed(root.m_node, true);
    EXPECT_EQ(listed.count("a1a8"), 1u);
    for (const std::string& s : listed) EXPECT_TRUE(Listed(root.m_node, false).count(s) == 1) << s;
}

}  // namespace
}  // namespace tarnwick
