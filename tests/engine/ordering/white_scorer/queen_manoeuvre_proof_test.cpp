// The queen manoeuvre proof on small queen endings: the goals (the target board, a safe capture of
// Black's queen, Black without a legal reply), the queen that may not be taken back, the tree
// that keeps only proved lines, the Black pawn moves far from the king that need no answer and the
// pass that hands the move back on a forced line. The node asked is left as it was.
#include "engine/ordering/white_scorer/queen_manoeuvre_proof.h"

#include <gtest/gtest.h>

#include <cstring>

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
        const TChessboard before = node;
        EXPECT_EQ(ProveQueenManoeuvre(node, 1, tree, r.m_bTargetIsNode ? node : other, false, false), r.m_bExpected)
            << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << r.m_szWhat;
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

// After Qb1-a2 the king on h8 has no move and White no mate in one. The a-pawn's moves, both squares
// more than two king steps from the king, need no answer (nothing is recorded for them); an h-pawn
// move must be answered, and one White ply cannot reach an unrelated board.
TEST(QueenManoeuvreProof, FarPawnMovesNeedNoAnswer) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bExpected; };
    const TRow aRows[] = {
        {"only the far a-pawn can move", "7k/p4K1p/7P/4P3/8/8/8/1Q6 w - - 0 1", true},
        {"the h-pawn can move too", "7k/p4K1p/8/4P3/8/8/8/1Q6 w - - 0 1", false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        TChessboard black;
        CopyChild(black, node);
        TMove m = MoveOf("b1", "a2");
        ASSERT_EQ(MakeWhiteMove(black, m), 1) << r.m_szWhat;
        TChessboard other = node;
        other.m_board[0] = BLACK_PAWN;  // a board no line reaches
        const TChessboard before = black;
        TMoveTreeLevel tree;
        EXPECT_EQ(ProveQueenManoeuvre(black, 2, tree, other, false, false), r.m_bExpected) << r.m_szWhat;
        EXPECT_TRUE(tree.empty()) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &black, sizeof(TChessboard)), 0) << r.m_szWhat;
    }
}

// On a forced line with a safe queen White first tries to hand the move back: here the pass leaves
// Black stalemated, so the proof is the pass (recorded as a move from and to the same square). Off
// the forced line, or with the queen attacked by a Black man, the proof is a queen move.
TEST(QueenManoeuvreProof, PassOnAForcedLine) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bForced; bool m_bPassFirst; };
    const TRow aRows[] = {
        {"forced line, safe queen", "k7/2Q5/1K6/8/8/8/8/8 w - - 0 1", true, true},
        {"not a forced line", "k7/2Q5/1K6/8/8/8/8/8 w - - 0 1", false, false},
        {"forced line, the queen attacked by a rook", "k7/2Q5/1K6/8/8/8/8/2r5 w - - 0 1", true, false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        TChessboard other = node;
        other.m_board[7] = BLACK_PAWN;  // a board no line reaches
        const TChessboard before = node;
        TMoveTreeLevel tree;
        const bool bProved = ProveQueenManoeuvre(node, 3, tree, other, false, r.m_bForced);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << r.m_szWhat;
        if (r.m_bPassFirst) {
            ASSERT_TRUE(bProved) << r.m_szWhat;
            ASSERT_EQ(tree.size(), 1u) << r.m_szWhat;
            EXPECT_TRUE(tree[0].m_Move.IsPass()) << r.m_szWhat;
        } else if (bProved) {
            ASSERT_FALSE(tree.empty()) << r.m_szWhat;
            EXPECT_FALSE(tree[0].m_Move.IsPass()) << r.m_szWhat;
        }
    }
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
