// Forcing White moves and the forced safe promotion.
#include "engine/heuristics/positions/forcing_white_moves.h"

#include <gtest/gtest.h>

#include <string>

#include "core/movegen.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

using TRoot = TFenRoot;

// Maps file and rank to 0..63 with a1 as 0, so c8 gives 2 + 8 * 7 = 58.
[[nodiscard]] int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

// Counts instead of searching, so a duplicate shows up as 2 and a missing move as 0.
[[nodiscard]] int CountOf(const TMove* p, int n, const TMove& m) {
    int k = 0;
    for (int i = 0; i < n; ++i) k += IsSameMove(p[i], m);
    return k;
}

// The list goes in with one entry and the count 1; the returned n covers that entry and the
// appended ones. After Qc7 the queen and the king b6 cover a7, b7 and b8, so Black has no move
// although he is not in check.
TEST(ForcingWhiteMoves, ChecksOnceAndTheQuietSqueeze) {
    TRoot root("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 3);
    TChessboard& node = *root.m_pNode;
    TMove aList[kForcingListCapacity + 8];
    aList[0] = MakeMove(Sq("c1"), Sq("c8"));  // a check already listed
    const int n = AddForcingOrSqueezingWhiteMoves(node, 1, aList);
    EXPECT_EQ(CountOf(aList, n, MakeMove(Sq("c1"), Sq("c8"))), 1);
    EXPECT_EQ(CountOf(aList, n, MakeMove(Sq("c1"), Sq("c7"))), 1);   // no flight, no move: appended
    EXPECT_EQ(CountOf(aList, n, MakeMove(Sq("c1"), Sq("a3"))), 1);   // check
    // Starts at 1 because entry 0 was counted above; each appended move is compared with the whole
    // list.
    for (int i = 1; i < n; ++i) EXPECT_EQ(CountOf(aList, n, aList[i]), 1);
}

TEST(ForcingWhiteMoves, ForcedSafePromotion) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        bool bForced;
    };
    // Rows two and three share the pawn on e6, and only the Black king's place decides: from a8 he
    // is too far from e8, on e7 he bars the way.
    const TCase aCases[] = {
        {"promotes safely at once", "k7/4P3/8/8/8/8/8/K7 w - - 0 1", true},
        {"a step to the seventh rank Black cannot stop", "k7/8/4P3/8/8/8/8/K7 w - - 0 1", true},
        {"the king blocks and takes it", "8/4k3/4P3/8/8/8/8/K7 w - - 0 1", false},
        {"no pawn", "k7/8/8/8/8/8/8/K6R w - - 0 1", false},
    };
    for (const TCase& c : aCases) {
        TRoot root(c.szFen, 3);
        EXPECT_EQ(CanWhiteForceSafePromotion(*root.m_pNode), c.bForced) << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
