// The forced-return search behind the marching king's avoid list (the queen manoeuvre's outer half,
// Black answering with king moves): White, moving only its queen or passing, brings the board back
// against every defence.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/make_move.h"
#include "engine/ordering/white_scorer/white_scorer_force_return.h"
#include "engine/state/search_thread_data.h"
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
    TMoveTreeLevel tree;
    EXPECT_TRUE(ProveReturnToPosition(node, 2, tree, root.Elsewhere(), true, false));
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
        TMoveTreeLevel tree;
        EXPECT_EQ(ProveReturnToPosition(*root.m_pNode, 1, tree, root.Elsewhere(), true, false), r.m_bReturns) << r.m_szWhat;
    }
}

TEST(ForceReturn, APassIsTriedFirstOnlyAfterAForcedReply) {
    for (const bool bForced : {true, false}) {
        TReturnRoot root("4k3/4P3/8/8/8/8/8/Q3K3 w - - 0 1");
        TMoveTreeLevel tree;
        ASSERT_TRUE(ProveReturnToPosition(*root.m_pNode, 3, tree, root.Elsewhere(), true, bForced)) << bForced;
        ASSERT_FALSE(tree.empty());
        EXPECT_EQ(tree.front().m_Move.m_from == tree.front().m_Move.m_to, bForced) << bForced;
    }
}

TEST(ForceReturn, TreeEntriesAreRemovedByMove) {
    TMoveTreeLevel tree;
    AppendMoveToTree(tree, MakeMove(1, 2)).push_back(TMoveTreeEntry{MakeMove(3, 4), {}});
    AppendMoveToTree(tree, MakeMove(5, 6));
    AppendMoveToTree(tree, MakeMove(1, 2, FIG_QUEEN));
    RemoveMoveFromTree(tree, MakeMove(1, 2));
    ASSERT_EQ(tree.size(), 2u);  // the promotion of the same squares is another move
    EXPECT_EQ(tree[0].m_Move.m_from, 5);
}

// The marching king's avoid list: after a White pass the Black king has a single step, and the
// queen's return is proved from there; the squares Black's knight reaches along the proof are the
// ones to avoid. Too few plies, or no queen, and the list stays empty.
TEST(ForceReturn, AvoidSquaresOfTheMarchingKing) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nMoves; const char* m_szAvoid; };
    const TRow aRows[] = {
        {"the knight's squares after the pass", "n6k/5K2/8/8/8/8/Q7/8 w - - 0 1", 9, "b6 c7 "},
        {"sixteen plies or fewer", "n6k/5K2/8/8/8/8/Q7/8 w - - 0 1", 8, ""},
        {"no queen", "n6k/5K2/8/8/8/8/R7/8 w - - 0 1", 9, ""},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TFenRoot root(r.m_szFen, r.m_nMoves);
        root.StartSearch(1);
        TSearchStatePlain& td = ThreadState(*root.m_pNode);
        td.m_nKingMarchAvoidCount = 1;  // an old list is replaced
        const TChessboard before = *root.m_pNode;
        ComputeKingMarchAvoidSquares(*root.m_pNode);
        std::string s;
        for (int i = 0; i < td.m_nKingMarchAvoidCount; ++i)
            s += std::string{char('a' + (td.m_aucKingMarchAvoidSquares[std::size_t(i)] & 7)),
                             char('1' + (td.m_aucKingMarchAvoidSquares[std::size_t(i)] >> 3)), ' '};
        EXPECT_EQ(s, r.m_szAvoid);
        EXPECT_EQ(std::memcmp(&before, root.m_pNode, sizeof before), 0);
    }
}

}  // namespace
}  // namespace tarnwick
