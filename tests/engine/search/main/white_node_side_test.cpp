// The king-on-the-edge retry test and the two re-orderings of White's list.
#include "engine/search/main/white_node_side.h"

#include <gtest/gtest.h>

#include <string>

#include "core/make_move.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/move_lists.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

struct TSideRoot : TFenRoot {
    TSideRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) {
        m_pNode->m_pSearchData->m_State.Reset(true);
    }
};

TEST(WhiteNodeSide, KingKeptOnEdgeRetryTest) {
    // The node after Black's Kc7-b8: White Ka6, Nb6, Bd8 take every flight of the b8 king.
    struct TCase {
        const char* szFen;
        int nFrom;  // where the Black king came from
        bool bExpected;
    };
    const TCase aCases[] = {
        {"1k1B4/8/KN6/8/8/8/8/7b w - - 0 1", 50, true},    // c7 (inner) to b8 (edge), one Black bishop
        {"1k1B4/8/KN6/8/8/8/8/7n w - - 0 1", 50, false},   // a Black knight instead
        {"1k1B4/8/KN6/8/8/8/8/R6b w - - 0 1", 50, false},  // a rook on the board
        {"1k1B4/8/KN6/8/8/8/8/7b w - - 0 1", 56, false},   // from a8: along the edge
        {"1k6/8/KN6/8/8/8/8/7b w - - 0 1", 50, false},     // c7 is free: a flight square
    };
    for (const TCase& c : aCases) {
        TSideRoot root(c.szFen, 2);
        TChessboard& node = *root.m_pNode;
        TChessboard parent = node;  // the position before Black's king move
        parent.m_board[57] = EMPTY;
        parent.m_board[c.nFrom] = BLACK_KING;
        parent.m_pParent = nullptr;
        node.m_pParent = &parent;
        node.m_lastMove = MakeMove(c.nFrom, 57);
        EXPECT_EQ(ShouldTryKingKeptOnEdge(node), c.bExpected) << c.szFen;
        node.m_pParent = nullptr;
    }
}

// The Black node's form looks at Black's king move from the position after White's answer.
TEST(WhiteNodeSide, KingPawnSpecialCaseSeesBlacksKingMove) {
    for (const bool bRetry : {true, false}) {
        TSideRoot root("1k1B4/8/KN6/8/8/8/7P/7b w - - 0 1", 2);
        TChessboard& node = *root.m_pNode;
        ThreadState(node).m_bKingOnEdgeRetry = bRetry ? 1 : 0;
        TChessboard parent = node;  // before Black's Kc7-b8
        parent.m_board[57] = EMPTY;
        parent.m_board[50] = BLACK_KING;
        parent.m_pParent = nullptr;
        node.m_pParent = &parent;
        node.m_lastMove = MakeMove(50, 57);
        TChessboard& child = PrepareChild(node);
        TMove move = MakeMove(15, 23);  // h2-h3 leaves every flight taken
        ASSERT_TRUE(MakeWhiteMove(child, move));
        EXPECT_EQ(IsKingPawnSpecialCase(child), bRetry);
        node.m_pParent = nullptr;
    }
}

// The retry's search runs under the strict edge rule and gives back the node and the thread as
// they were, whether it finds the mate or not.
TEST(WhiteNodeSide, KingKeptOnEdgeRetryRestoresTheNode) {
    const struct {
        const char* szFen;
        TSearchResult r;
    } aCases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", RESULT_MATE},     // Rh8 mates
        {"k7/8/8/8/8/8/8/K6R w - - 0 1", RESULT_NO_MATE},  // no mate in one
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szFen);
        TSideRoot root(c.szFen, 1);
        root.StartSearch(1);
        TChessboard& node = *root.m_pNode;
        TSearchStatePlain& td = ThreadState(node);
        td.m_bStrictKingOnEdge = 0;
        const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
        EXPECT_EQ(FindMateWithKingKeptOnEdge(node), c.r);
        EXPECT_EQ(node.Heur, uHeur);
        EXPECT_EQ(node.HeurParams, uParams);
        EXPECT_EQ(td.m_bStrictKingOnEdge, 0);
        EXPECT_EQ(td.m_nKingOnEdgeRetryNesting, 0);
    }
}

TEST(WhiteNodeSide, PreferredSecondMovesAndTriangleMoves) {
    TSideRoot root("k7/8/1K6/8/8/8/8/7R w - - 0 1", 2);
    TMove aMoves[kMoveListCapacity + 8] = {MakeMove(7, 15), MakeMove(7, 23)};
    std::set<TMove, TMoveOrder> preferred;
    EXPECT_EQ(AddPreferredSecondMovesToFront(*root.m_pNode, aMoves, 2, preferred), 2);
    preferred.insert(MakeMove(7, 15));  // already listed
    preferred.insert(MakeMove(7, 63));  // Rh8+, legal
    preferred.insert(MakeMove(7, 0));   // Rh1-a1, legal
    preferred.insert(MakeMove(7, 62));  // not a rook move: illegal
    const int n = AddPreferredSecondMovesToFront(*root.m_pNode, aMoves, 2, preferred);
    ASSERT_EQ(n, 4);
    // Set order: h1a1 before h1h8; each insertion goes to the front.
    EXPECT_EQ(MoveToLongAlgebraic(aMoves[0]), "h1h8");
    EXPECT_EQ(MoveToLongAlgebraic(aMoves[1]), "h1a1");
    EXPECT_EQ(MoveToLongAlgebraic(aMoves[2]), "h1h2");
    EXPECT_EQ(MoveToLongAlgebraic(aMoves[3]), "h1h3");

    TMove aList[5] = {MakeMove(1, 2), MakeMove(3, 4), MakeMove(5, 6), MakeMove(7, 8), MakeMove(9, 10)};
    const TMove aQueen[2] = {MakeMove(5, 6), MakeMove(9, 10)};
    MoveZugzwangTriangleMovesToFront(aList, 5, aQueen, 2);
    EXPECT_TRUE(IsSameMove(aList[0], MakeMove(9, 10)));
    EXPECT_TRUE(IsSameMove(aList[1], MakeMove(5, 6)));
    EXPECT_TRUE(IsSameMove(aList[2], MakeMove(1, 2)));
    EXPECT_TRUE(IsSameMove(aList[3], MakeMove(3, 4)));
    EXPECT_TRUE(IsSameMove(aList[4], MakeMove(7, 8)));
}

}  // namespace
}  // namespace tarnwick
