// The forced-return search behind the marching king's avoid list: White, moving only its queen
// or passing, brings the board back against every defence.
#include <gtest/gtest.h>

#include <string>

#include "core/make_move.h"
#include "engine/ordering/white_scorer_force_return.h"
#include "engine/search/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

struct TReturnRoot : TFenRoot {
    explicit TReturnRoot(const std::string& sFen) : TFenRoot(sFen, 4) { StartSearch(1); }
    // A board the search can never reach: the target of searches that must end otherwise.
    TChessboard Elsewhere() const {
        TChessboard b = *m_pNode;
        b.m_board[Sq("h8")] = BLACK_ROOK;
        return b;
    }
};

TEST(ForceReturn, BlackKingAboveAWhitePawnHoldsAtOnce) {
    TReturnRoot root("4k3/4P3/8/8/8/8/8/Q3K3 w - - 0 1");
    TChessboard& node = PrepareChild(*root.m_pNode);
    TMove m = MakeMove(Sq("a1"), Sq("a2"));
    ASSERT_TRUE(MakeWhiteMove(node, m));
    TMoveTree tree;
    EXPECT_TRUE(CanWhiteForceReturn(node, 2, tree, root.Elsewhere(), false));
    EXPECT_TRUE(tree.empty());  // no Black move was even tried
}

TEST(ForceReturn, TakingTheBlackQueenSafelyEndsTheSearch) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bReturns; };
    const TRow aRows[] = {
        {"the Black queen falls and the queen stands safe", "4k3/8/8/8/8/8/q7/Q3K3 w - - 0 1", true},
        {"the capture is answered by the rook", "r3k3/8/8/8/8/8/q7/Q3K3 w - - 0 1", false},
    };
    for (const TRow& r : aRows) {
        TReturnRoot root(r.m_szFen);
        TMoveTree tree;
        EXPECT_EQ(CanWhiteForceReturn(*root.m_pNode, 1, tree, root.Elsewhere(), false), r.m_bReturns) << r.m_szWhat;
    }
}

TEST(ForceReturn, APassIsTriedFirstOnlyAfterAForcedReply) {
    for (const bool bForced : {true, false}) {
        TReturnRoot root("4k3/4P3/8/8/8/8/8/Q3K3 w - - 0 1");
        TMoveTree tree;
        ASSERT_TRUE(CanWhiteForceReturn(*root.m_pNode, 3, tree, root.Elsewhere(), bForced)) << bForced;
        ASSERT_FALSE(tree.empty());
        EXPECT_EQ(tree.front().m_move.m_from == tree.front().m_move.m_to, bForced) << bForced;
    }
}

TEST(ForceReturn, TreeEntriesAreRemovedByMove) {
    TMoveTree tree;
    AddTreeMove(tree, MakeMove(1, 2)).push_back(TMoveTreeNode{MakeMove(3, 4), {}});
    AddTreeMove(tree, MakeMove(5, 6));
    AddTreeMove(tree, MakeMove(1, 2, FIG_QUEEN));
    RemoveTreeMove(tree, MakeMove(1, 2));
    ASSERT_EQ(tree.size(), 2u);  // the promotion of the same squares is another move
    EXPECT_EQ(tree[0].m_move.m_from, 5);
}

}  // namespace
}  // namespace tarnwick
