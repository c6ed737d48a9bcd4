// Black's mobility, stalemating moves, the null move and the mate-escape test.
#include "engine/heuristics/positions/black_mobility.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/board_queries.h"
#include "core/safe_moves.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return String2Square(sz); }

// A root with search data, freed on destruction.
using TRoot = test_heuristics::TSearchRoot;

TEST(BlackMobility, MovesOntoASquare) {
    // A knight and a pawn onto the empty promotion square: the knight first, then the four
    // promotions, queen first.
    TRoot q("k7/3P4/2N5/8/8/8/8/K7 w - -", 9);
    TMove aMoves[256];
    ASSERT_EQ(GenerateWhiteMovesOntoSquare(q.m_node, Sq("d8"), aMoves), 5);
    EXPECT_EQ(aMoves[0].m_from, Sq("c6"));
    EXPECT_EQ(aMoves[1].PromotionKind(), FIG_QUEEN);
    EXPECT_EQ(aMoves[2].PromotionKind(), FIG_ROOK);
    EXPECT_EQ(aMoves[3].PromotionKind(), FIG_BISHOP);
    EXPECT_EQ(aMoves[4].PromotionKind(), FIG_KNIGHT);
    // The king last.
    TRoot k("k7/8/8/8/8/8/1K1P4/1N6 w - -", 9);
    ASSERT_EQ(GenerateWhiteMovesOntoSquare(k.m_node, Sq("c3"), aMoves), 2);
    EXPECT_EQ(aMoves[0].m_from, Sq("b1")) << "the knight before the king";
    EXPECT_EQ(aMoves[1].m_from, Sq("b2"));

    // No White man reaches h5: vacuously stalemating.
    TRoot none("k7/8/8/8/8/8/8/K7 w - -", 9);
    EXPECT_TRUE(HasStalematingMove(none.m_node, Sq("h5")));
    // Qc7 stalemates the king a8 (White king a6); Qc8+ does not.
    TRoot stale("k7/8/K7/8/8/8/8/2Q5 w - -", 9);
    EXPECT_TRUE(HasStalematingMove(stale.m_node, Sq("c7")));
    EXPECT_FALSE(HasStalematingMove(stale.m_node, Sq("c8")));
}

TEST(BlackMobility, NullMoveAndPieceMobility) {
    TRoot checked("k7/8/8/8/8/8/8/K6R b - -", 8);
    TChessboard& parent = checked.m_node;
    ASSERT_FALSE(parent.IsBlackInCheck());
    TChessboard child = parent;
    child.m_pParent = &parent;
    ASSERT_TRUE(MakeBlackNullMove(child));
    EXPECT_TRUE(child.m_lastMove.IsPass());
    EXPECT_EQ(child.m_nMoves, parent.m_nMoves - 1);
    TRoot check("k6R/8/8/8/8/8/8/K7 b - -", 8);
    TChessboard refused = check.m_node;
    refused.m_pParent = &check.m_node;
    EXPECT_FALSE(MakeBlackNullMove(refused)) << "Black in check cannot pass";

    // Only the king and a blocked pawn: the king a8 is boxed in by the queen.
    TRoot boxed("k7/p1Q5/P1K5/8/8/8/8/8 b - -", 8);
    EXPECT_FALSE(CanBlackPieceMove(boxed.m_node));
    TRoot rook("k7/p1Q5/P1K5/8/8/8/8/7r b - -", 8);
    EXPECT_TRUE(CanBlackPieceMove(rook.m_node));
    TRoot white("k7/p1Q5/P1K5/8/8/8/8/7r w - -", 9);
    EXPECT_TRUE(CanBlackPieceMove(white.m_node)) << "asked after a White pass";
}

TEST(BlackMobility, MateEscapes) {
    // White to move with one ply: the answer is that of the safe-check test.
    for (const char* szFen : {"k7/8/1K6/8/8/8/8/7R w - -", "k7/8/8/8/8/8/8/K7 w - -", "k7/8/2p5/p7/8/8/8/1Q5K w - -"}) {
        TRoot r(szFen, 1);
        EXPECT_EQ(CanBlackAvoidMate(r.m_node, 1), !HasSafeWhiteCheckNoRepetition(r.m_node, 1)) << szFen;
    }
    // Black mated: no escape; stalemated: an escape.
    TRoot mated("k7/1Q6/1K6/8/8/8/8/8 b - -", 2);
    EXPECT_FALSE(CanBlackAvoidMate(mated.m_node, 2));
    TRoot stalemate("k7/2Q5/1K6/8/8/8/8/8 b - -", 2);
    EXPECT_TRUE(CanBlackAvoidMate(stalemate.m_node, 2));
    // No check at all: an escape. A check the king takes is answered; one nothing takes is not.
    TRoot quiet("k1r5/8/8/8/8/8/8/K6R w - -", 3);
    EXPECT_TRUE(CanBlackAvoidMate(quiet.m_node, 3));
    TRoot taken("k7/8/8/8/8/8/8/KR6 w - -", 3);
    EXPECT_TRUE(CanBlackAvoidMate(taken.m_node, 3));
    TRoot lost("k7/8/1K6/8/8/8/8/7R w - -", 3);
    EXPECT_FALSE(CanBlackAvoidMate(lost.m_node, 3));
}

// Every node of perft trees and the peer problems: the moves onto a square are the legal moves
// that end there, a stalemating square stalemates with every such move, and a Black piece that
// can move has a legal move.
TEST(BlackMobilityDifferential, PerftTreesAndPeerProblems) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 1},
        {"k7/p1Q5/P1K5/8/8/8/8/8 w - -", 3},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 1);
    int nNodes = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        AttachSearchData(root);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            ++nNodes;
            b.m_pSearchData = root.m_pSearchData;
            const TChessboard before = b;
            const std::string sWhere = GetFENString(b, false);
            auto legal = LegalMoves(b);
            if (b.WhiteToMove()) {
                for (int s = 0; s < 64; s += 3) {
                    TMove aMoves[256];
                    const int n = GenerateWhiteMovesOntoSquare(b, s, aMoves);
                    std::multiset<std::uint32_t> got, naive;
                    for (int i = 0; i < n; ++i) got.insert(std::uint32_t(aMoves[i].m_from) << 16 | s << 8 | aMoves[i].PromotionKind());
                    bool bAllStalemate = true;
                    for (auto& l : legal) {
                        if (l.m_move.m_to != s) continue;
                        naive.insert(std::uint32_t(l.m_move.m_from) << 16 | s << 8 | l.m_move.PromotionKind());
                        bAllStalemate = bAllStalemate && !l.m_child.IsBlackInCheck() && LegalMoves(l.m_child).empty();
                    }
                    ASSERT_EQ(got, naive) << sWhere << " onto " << s;
                    ASSERT_EQ(HasStalematingMove(b, s), bAllStalemate) << sWhere << " onto " << s;
                }
            } else {
                bool bPiece = false;
                for (auto& l : legal) bPiece = bPiece || PieceKind(b.m_board[l.m_move.m_from]) != FIG_PAWN;
                const bool bAfterCheckedPass = b.m_lastMove.IsPass() && b.m_pParent && b.m_pParent->IsWhiteInCheck();
                if (!bAfterCheckedPass) {
                    ASSERT_EQ(CanBlackPieceMove(b), bPiece) << sWhere;
                }
            }
            ASSERT_TRUE(SameBytes(before, b)) << sWhere;
        });
        FreeSearchData(root);
    }
    EXPECT_GT(nNodes, 500);
}

}  // namespace
}  // namespace tarnwick
