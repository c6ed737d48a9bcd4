// The edge-holding test: at White nodes the Black king on the edge holds at once (two squares from
// the White king when asked), a queen side's safe capture of a piece holds; at Black nodes a king
// with only edge steps is held unless Black escapes by check. The last-move analysis wins by a
// seventh- or sixth-rank pawn or by the queen taking the first movable Black piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/make_move.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/heuristics/positions/white_king_march.h"
#include "engine/ordering/white_scorer/edge_holding.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TChessboard& Play(TChessboard& node, const std::string& sMove) {
    TMove aList[kMoveListCapacity + 8];
    const int n = node.WhiteToMove() ? GenerateAllWhiteMoves(node, aList) : GenerateAllBlackReplies(node, aList);
    const TMove* pMove = std::find_if(aList, aList + n, [&](const TMove& m) { return MoveToLongAlgebraic(m) == sMove; });
    if (pMove == aList + n) throw std::runtime_error("no move " + sMove);
    TChessboard& child = PrepareChild(node);
    TMove m = *pMove;
    const bool bMade = node.WhiteToMove() ? MakeWhiteMove(child, m) != 0 : MakeBlackMove(child, m, 0) != 0;
    if (!bMade) throw std::runtime_error("refused " + sMove);
    return child;
}

TEST(EdgeHolding, Table) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        const char* m_szMove;  // White's move first (the test then runs at the Black node), or ""
        bool m_bOpposition;
        bool m_bHolds;
    };
    const TRow aRows[] = {
        {"the king on the edge holds at once", "k7/8/8/8/8/8/8/K6R w - - 0 1", "", false, true},
        {"in opposition range: kings two apart", "k7/8/K7/8/8/8/8/7R w - - 0 1", "", true, true},
        {"the queen takes a rook the king cannot reach", "8/8/3k4/8/8/2r5/8/K1Q5 w - - 0 1", "", false, true},
        {"the king has only edge steps", "k7/8/1K6/8/8/8/8/6R1 w - - 0 1", "g1h1", false, true},
        {"the same king escapes by a rook check", "k7/8/1K6/8/8/8/r7/6R1 w - - 0 1", "g1h1", false, false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        TChessboard& node = *r.m_szMove ? Play(*root.m_pNode, r.m_szMove) : *root.m_pNode;
        const TChessboard before = node;
        EXPECT_EQ(CanHoldBlackKingOnEdge(node, 2, r.m_bOpposition), r.m_bHolds);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
    }
}

TEST(EdgeHolding, AfterAMateNoReplyHolds) {
    TFenRoot root("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 5);
    root.StartSearch(2);
    TChessboard& mated = Play(*root.m_pNode, "g1g8");
    EXPECT_TRUE(CanHoldBlackKingOnEdgeAfterCheck(mated, 1, false));
}

TEST(EdgeHolding, LastMoveAnalysis) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        bool m_bWin;
    };
    const TRow aRows[] = {
        {"a seventh-rank pawn promotes", "8/P7/8/3k4/8/8/8/K7 w - - 0 1", true},
        {"its promotion square is covered, no queen", "7r/P7/8/3k4/8/8/8/K7 w - - 0 1", false},
        {"a sixth-rank pawn gets through", "8/8/P7/3k4/8/8/8/K7 w - - 0 1", true},
        {"the queen wins the movable knight", "8/8/8/3k4/8/8/1n6/KQ6 w - - 0 1", true},
        {"the queen cannot reach it", "8/8/8/3k4/8/8/6n1/KQ6 w - - 0 1", false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        const TChessboard before = node;
        EXPECT_EQ(HasLastMoveWin(node), r.m_bWin);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
    }
}

}  // namespace
}  // namespace tarnwick
