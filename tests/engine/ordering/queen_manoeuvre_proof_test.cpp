// The queen manoeuvre proof on small queen endings: the goals (the target board, a safe capture of
// Black's queen, Black without a legal reply), the queen that may not be taken back, and the tree
// that keeps only proved lines.
#include "engine/ordering/queen_manoeuvre_proof.h"

#include <gtest/gtest.h>

#include "core/make_move.h"
#include "core/movegen.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Sq(const char* sz) { return SquareOf(sz[0] - 'a', sz[1] - '1'); }

TMove MoveOf(const char* szFrom, const char* szTo) {
    TMove m{};
    m.m_from = std::uint8_t(Sq(szFrom));
    m.m_to = std::uint8_t(Sq(szTo));
    return m;
}

TEST(QueenManoeuvreProof, GoalsAtWhitePlies) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bTargetIsNode; bool m_bExpected; };
    const TRow aRows[] = {
        {"no queen: the target board alone succeeds", "k7/8/1K6/8/8/8/8/7R w - - 0 1", true, true},
        {"no queen and another target", "k7/8/1K6/8/8/8/8/7R w - - 0 1", false, false},
        {"the queen takes Black's queen and the king takes back", "8/8/2k5/3q4/8/8/8/3Q2K1 w - - 0 1", false, false},
        {"the White king covers the capture", "8/8/2k5/3q4/4K3/8/8/3Q4 w - - 0 1", false, true},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        TChessboard other = node;
        other.m_board[0] = other.m_board[0] == EMPTY ? BLACK_PAWN : EMPTY;  // a board no line reaches
        TMoveTreeLevel tree;
        EXPECT_EQ(ProveQueenManoeuvre(node, 1, tree, r.m_bTargetIsNode ? node : other, false, false), r.m_bExpected)
            << r.m_szWhat;
        if (!r.m_bExpected) {
            EXPECT_TRUE(tree.empty()) << r.m_szWhat << ": failed lines leave no entries";
        }
    }
}

TEST(QueenManoeuvreProof, BlackWithoutRepliesAndTheTree) {
    TFenRoot root("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 5);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    // Qc1-c7 stalemates: a Black ply without a legal reply is proved.
    TChessboard child;
    CopyChild(child, node);
    TMove m = MoveOf("c1", "c7");
    ASSERT_EQ(MakeWhiteMove(child, m), 1);
    TMoveTreeLevel tree;
    EXPECT_TRUE(ProveQueenManoeuvre(child, 2, tree, node, false, false));
    EXPECT_TRUE(tree.empty());
    EXPECT_FALSE(ProveQueenManoeuvre(child, 0, tree, node, false, false)) << "no plies left";

    // At three plies the proof keeps its first White move and the answers below it.
    TMoveTreeLevel proof;
    ASSERT_TRUE(ProveQueenManoeuvre(node, 3, proof, child, false, false));
    ASSERT_EQ(proof.size(), 1u);
    EXPECT_EQ(node.m_board[proof[0].m_Move.m_from], WHITE_QUEEN);
}

TEST(QueenManoeuvreProof, TreeAppendAndRemove) {
    TMoveTreeLevel level;
    TMoveTreeLevel& a = AppendMoveToTree(level, MoveOf("d1", "d5"));
    AppendMoveToTree(a, MoveOf("c6", "d6"));
    AppendMoveToTree(level, TMove{});
    ASSERT_EQ(level.size(), 2u);
    RemoveMoveFromTree(level, MoveOf("d1", "d5"));
    ASSERT_EQ(level.size(), 1u);
    EXPECT_TRUE(level[0].m_Move.IsPass());
    RemoveMoveFromTree(level, MoveOf("a1", "a2"));
    EXPECT_EQ(level.size(), 1u) << "an absent move removes nothing";
}

}  // namespace
}  // namespace tarnwick
