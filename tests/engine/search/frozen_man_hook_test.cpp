// The search's frozen-man hook: the single-queen-mate mode keeps the men of the thread's frozen
// list in place, the White king among them.
#include <gtest/gtest.h>

#include "core/fen.h"
#include "engine/patterns/frozen_men.h"
#include "core/heuristic_hooks.h"
#include "core/legal_filters.h"
#include "core/movegen.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {
namespace {

// Counts the White king's legal moves three times on one position: with no heuristic, with the
// single-queen-mate bit set, and with the bit still set but the frozen list emptied. The king must
// lose its moves only in the second case, so both the bit and the list are needed.
TEST(FrozenManHook, TheThreadsFrozenListHoldsTheKing) {
    InstallSearchEngine();
    TChessboard b;
    bool bMismatch = false, bEp = false;
    ASSERT_TRUE(ParseFEN(b, "k7/8/8/8/8/5p2/8/3QK3 w - - 0 1", bMismatch, bEp));
    b.m_nMoves = b.m_nRootMoves = 5;
    AttachSearchData(b);
    TSearchStatePlain& td = ThreadState(b);
    CollectFrozenMenLists(b, td.m_aucFrozenMen1, td.m_aucFrozenMen2);
    ASSERT_TRUE(td.m_aucFrozenMen1.Contains(4)) << "the White king is a frozen man";
    auto kingMoves = [&] {
        TMove a[kMaxMovesPerNode];
        // The generator fills the array as the argument is evaluated, before the filter cuts it
        // down.
        const int n = FilterLegalWhiteMoves(b, a, GenerateWhiteMoveList(b, a));
        int k = 0;
        for (int i = 0; i < n; ++i) k += (a[i].m_from & 63) == 4;
        return k;
    };
    // Guards against an empty proof: f3 covers e2 and g2, but d2, f1 and f2 stay open.
    EXPECT_GT(kingMoves(), 0);
    b.Heur = SH_SINGLEQUEENMATE;
    EXPECT_EQ(kingMoves(), 0);
    td.m_aucFrozenMen1.Clear();
    EXPECT_GT(kingMoves(), 0) << "an empty list freezes nothing";
    FreeSearchData(b);
}

}  // namespace
}  // namespace tarnwick
