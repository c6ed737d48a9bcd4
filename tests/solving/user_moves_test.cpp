// The legality of moves played in the window, on the perft trees of the standard positions, with
// special heuristics switched on in the node: exactly the legal moves are accepted.
#include "solving/user_moves.h"

#include <gtest/gtest.h>

#include "core/fen.h"
#include "core/perft.h"
#include "engine/search/main/search_engine.h"

namespace tarnwick {
namespace {

struct TTreeRow {
    const char* m_szName;
    const char* m_szFen;
    std::uint64_t m_nPerft3;   // published leaf count three plies deep
};

constexpr TTreeRow kTrees[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8'902},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 97'862},
    {"rook ending, en passant pins", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 2'812},
    {"promotions and castling", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 9'467},
    {"promotion with check", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 1", 62'379},
};

// Two checks together make the sets equal: GuiLegalMoves must give as many moves as LegalMoves,
// and IsLegalMove must accept each move of the reference list.
TEST(GuiLegality, ExactlyTheLegalMovesOnThePerftTreesEvenWithHeuristics) {
    InstallSearchEngine();
    for (const TTreeRow& row : kTrees) {
        SCOPED_TRACE(row.m_szName);
        TFenPosition position(row.m_szFen, 3);
        TChessboard& root = position.Node();
        std::uint64_t nLeaves = 0;
        ForEachTreeNode(root, 2, [&](TChessboard& node) {
            // The reference comes from a copy with the node's own heuristic bits; the code under
            // test sees the copy with every bit set, so a bit that pruned moves there would show
            // as a difference.
            TChessboard plain = node;
            const std::vector<TMove> vReference = LegalMoves(plain);
            // The same node as a run leaves it: every heuristic bit set.
            TChessboard marked = node;
            marked.Heur = ~0u;
            marked.HeurParams = ~0u;
            const std::vector<TMove> vGui = GuiLegalMoves(marked);
            // A failed ASSERT returns from this lambda only, so the leaf total after the walk is
            // still compared.
            ASSERT_EQ(vGui.size(), vReference.size()) << GetFENString(node, false);
            for (const TMove& m : vReference) {
                EXPECT_TRUE(IsLegalMove(marked, m)) << MoveCoordinates(m);
                if (m.PromotionKind() != 0) {
                    // A pawn reaching the last rank must name its piece: the same squares with
                    // m_promotion 0 are refused.
                    TMove bare = m;
                    bare.m_promotion = 0;
                    EXPECT_FALSE(IsLegalMove(marked, bare)) << "promotion without its piece " << MoveCoordinates(m);
                }
                TChessboard child;
                EXPECT_TRUE(MakeGuiMove(marked, m, child));
                // The child points at marked itself, so it may be used only while marked lives.
                // Its Heur is 0 although the parent's bits are all set: they must not pass to a
                // played move.
                EXPECT_EQ(child.m_pParent, &marked);
                EXPECT_EQ(child.Heur, 0u);
            }
            // Men of the side not to move never move.
            for (int sq = 0; sq < 64; ++sq) {
                const std::uint8_t c = node.m_board[sq];
                // Empty squares and men of the side to move are skipped. In the start position
                // this leaves 16 black men with 64 targets each, 1,024 refusals.
                if (c == EMPTY || IsWhiteMan(c) == node.WhiteToMove()) continue;
                for (int nTo = 0; nTo < 64; ++nTo) EXPECT_FALSE(IsLegalMove(marked, MakeMove(sq, nTo)));
            }
            // Nodes two plies down add their move counts, which gives the three-ply leaves without
            // playing the third ply.
            if (root.m_nMoves - node.m_nMoves == 2) nLeaves += vGui.size();
        });
        EXPECT_EQ(nLeaves, row.m_nPerft3);
    }
}

TEST(GuiLegality, MateAndStalemateOfTheSideToMove) {
    const struct {
        const char* m_szFen;
        bool m_bMate, m_bStalemate;
    } aRows[] = {
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", true, false},
        {"k7/8/1QK5/8/8/8/8/8 b - - 0 1", false, true},
        {"k7/8/1K6/8/8/8/8/7Q b - - 0 1", false, false},
        {"7k/8/8/8/8/8/5PPP/r5K1 w - - 0 1", true, false},
    };
    // The third row is a check that is no mate, as b8 is free; the last has White mated, so both
    // colours are asked.
    for (const auto& row : aRows) {
        TFenPosition position(row.m_szFen, 2);
        EXPECT_EQ(IsCheckmated(position.Node()), row.m_bMate) << row.m_szFen;
        EXPECT_EQ(IsStalemated(position.Node()), row.m_bStalemate) << row.m_szFen;
    }
}

}  // namespace
}  // namespace tarnwick
