// The marching king's avoid list used to come from a forced-return search of its own; it now
// asks the queen manoeuvre proof's outer half. The former search is kept here, frozen, as the
// reference: on the White nodes with a queen of some small queen endings and peer positions, with
// a target two plies back and budgets of one, three and five plies, both give the same answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/fen.h"
#include "core/perft.h"
#include "engine/nodecheck/node_check.h"
#include "engine/ordering/white_scorer/queen_manoeuvre_proof.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/state/move_lists.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace former {

struct TMoveTreeNode {
    TMove m_move{};
    std::vector<TMoveTreeNode> m_children;
};
using TMoveTree = std::vector<TMoveTreeNode>;
TMoveTree& AddTreeMove(TMoveTree& tree, const TMove& move);
void RemoveTreeMove(TMoveTree& tree, const TMove& move);
bool CanWhiteForceReturn(TChessboard& node, int b, TMoveTree& tree, const TChessboard& target, bool bForcedReply);

namespace {

constexpr int kMoveRoom = int(kMaxMovesPerNode) + 8;

[[nodiscard]] int Chebyshev(int a, int b) noexcept {
    return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3)));
}

[[nodiscard]] bool SameMove(const TMove& a, const TMove& b) noexcept {
    return a.m_from == b.m_from && a.m_to == b.m_to && a.m_promotion == b.m_promotion;
}

[[nodiscard]] bool SameBoard(const TChessboard& a, const TChessboard& b) noexcept {
    return std::memcmp(a.m_board, b.m_board, 64) == 0;
}

[[nodiscard]] int FirstWhiteQueen(const TChessboard& b) noexcept {
    for (int sq = 0; sq < 64; ++sq)
        if (b.m_board[sq] == WHITE_QUEEN) return sq;
    return -1;
}

// The queen on q is not simply lost (Black to move).
[[nodiscard]] bool IsQueenSafe(TChessboard& pos, int q) {
    const int f = q & 7, r = q >> 3;
    const bool bKingNext = Chebyshev(pos.BlackKingSquare(), q) == 1;
    if (!pos.IsBlackInCheck() || pos.m_cBlackKingCheck == q) {
        if (bKingNext && !IsAttackedByWhite(pos, f, r)) return false;
        std::uint8_t ucEntry = 0;
        return !FindBlackAttackerNoKing(pos, f, r, &ucEntry);
    }
    if (!bKingNext) return true;
    const int k = pos.BlackKingSquare();
    pos.m_board[k] = EMPTY;
    const bool bCovered = IsAttackedByWhite(pos, f, r);
    pos.m_board[k] = BLACK_KING;
    return bCovered;
}

// White mates at once, or (budget 4 or more) within two moves.
[[nodiscard]] bool WhiteMatesSoon(TChessboard& pos, int b) {
    if (IsWhiteMateInOne(pos)) return true;
    if (b < 4) return false;
    if (pos.m_nMoves <= 1) return false;
    if (pos.m_nMoves <= 3) return IsMateInTwo(pos);
    TChessboard copy = pos;
    copy.m_nMoves = 3;
    return IsMateInTwo(copy);
}

bool WhiteSide(TChessboard& node, int b, TMoveTree& tree, const TChessboard& target, bool bForced, bool bAll);

// Black to move: every defence (the king's moves, or every legal move) still lets White return.
bool BlackSide(TChessboard& node, int b, TMoveTree& tree, const TChessboard& target, bool bForced, bool bAll) {
    if (b <= 0) return false;
    TMove aMoves[kMoveRoom];
    std::uint8_t n = bAll ? GenerateBlackReplyList(node, aMoves)
                          : GenerateBlackKingMoves(node, node.m_cBlackKingFile, node.m_cBlackKingRank, aMoves);
    n = FilterLegalBlackMoves(node, aMoves, n);
    if (n == 0) return true;
    const bool bSingle = bForced && n == 1;
    const int k = node.BlackKingSquare();
    if (!bAll && (k >> 3) == 7 && node.m_board[k - 8] == WHITE_PAWN) return true;
    for (int i = 0; i < n; ++i) {
        const TMove m0 = aMoves[i];
        const int from = m0.m_from & 63, to = m0.m_to & 63;
        if (bAll) {
            if ((from >> 3) == 7 && node.m_board[from - 8] == WHITE_PAWN) continue;
            if (!node.IsBlackInCheck() && node.m_board[from] == BLACK_PAWN && Chebyshev(from, k) > 2 &&
                Chebyshev(to, k) > 2)
                continue;
        }
        TChessboard& child = PrepareChild(node);
        TMove m = m0;
        const std::int8_t r = MakeBlackMove(child, m, 1);
        if (r == MAKE_REFUSED) continue;
        if (r < 0) return false;
        if (child.m_ucSearchType <= 1) {
            const TSpecialHeuristicsVerdict v = CheckSpecialHeuristics(child);
            if (v == SHV_REJECT || v == SHV_IMPOSSIBLE) return false;
        }
        if (WhiteMatesSoon(child, b)) continue;
        TMoveTree& sub = AddTreeMove(tree, m0);
        if (!WhiteSide(child, b - 1, sub, target, bSingle, true)) {
            RemoveTreeMove(tree, m0);
            return false;
        }
    }
    return true;
}

// White to move: a pass (after a forced reply) or a queen move that brings the board back.
bool WhiteSide(TChessboard& node, int b, TMoveTree& tree, const TChessboard& target, bool bForced, bool bAll) {
    if (SameBoard(node, target)) return true;
    const int q = FirstWhiteQueen(node);
    if (q < 0 || b <= 0) return false;
    if (bForced && !node.IsWhiteInCheck()) {
        // The queen's safety where it stands, as Black would see it after the pass.
        TChessboard& passed = PrepareChild(node);
        MakeWhitePass(passed);
        if (IsQueenSafe(passed, q)) {
            const TMove pass = MakeMove(0, 0);
            TMoveTree& sub = AddTreeMove(tree, pass);
            const TChessboard after = passed;
            if (BlackSide(passed, b - 1, sub, after, false, false)) return true;
            RemoveTreeMove(tree, pass);
        }
    }
    (void)bAll;
    TMove aMoves[kMoveRoom];
    int n = GenerateWhiteManMoves(node, q, aMoves);
    if (b >= 11 && n > 0) {
        int nMate = 0;
        std::uint8_t ucProved = 0;
        n = ScoreWhiteMoves(node, n, aMoves, &nMate, &ucProved, false, nullptr);
        if (nMate != 0) return true;
    }
    for (int i = 0; i < n; ++i) {
        const TMove m0 = aMoves[i];
        TChessboard& child = PrepareChild(node);
        TMove m = m0;
        const bool bTakesQueen = node.m_board[m0.m_to & 63] == BLACK_QUEEN;
        if (!MakeWhiteMove(child, m)) continue;
        if (bTakesQueen && IsQueenSafe(child, m0.m_to & 63)) return true;
        if (b == 1 && child.IsBlackInCheck()) {
            TMove aReplies[kMoveRoom];
            std::uint8_t nr = GenerateBlackReplyList(child, aReplies);
            nr = FilterLegalBlackMoves(child, aReplies, nr);
            if (nr == 1) {
                TChessboard& reply = PrepareChild(child);
                TMove rm = aReplies[0];
                if (MakeBlackMove(reply, rm, 1) > 0 && SameBoard(reply, target)) return true;
            }
        }
        TMoveTree& sub = AddTreeMove(tree, m0);
        if (BlackSide(child, b - 1, sub, target, bForced, true)) return true;
        RemoveTreeMove(tree, m0);
    }
    return false;
}

}  // namespace

TMoveTree& AddTreeMove(TMoveTree& tree, const TMove& move) {
    tree.push_back(TMoveTreeNode{move, {}});
    return tree.back().m_children;
}

void RemoveTreeMove(TMoveTree& tree, const TMove& move) {
    std::erase_if(tree, [&](const TMoveTreeNode& e) { return SameMove(e.m_move, move); });
}

bool CanWhiteForceReturn(TChessboard& node, int b, TMoveTree& tree, const TChessboard& target, bool bForcedReply) {
    return node.WhiteToMove() ? WhiteSide(node, b, tree, target, bForcedReply, false)
                              : BlackSide(node, b, tree, target, bForcedReply, false);
}

}  // namespace former

namespace {

TEST(ForceReturnIdentity, QueenProofAnswersAsTheFormerSearch) {
    std::vector<std::pair<std::string, int>> roots = {
        {"4k3/4P3/8/8/8/8/8/Q3K3 w - - 0 1", 3},
        {"k7/2Q5/1K6/8/8/8/8/8 w - - 0 1", 3},
        {"n6k/5K2/8/8/8/8/Q7/8 w - - 0 1", 3},
        {"8/8/2k5/3q4/4K3/8/8/3Q4 w - - 0 1", 2},
    };
    const std::vector<test::TDirectmateRow> peers = test::RequireDirectmates(TARNWICK_PEER_TABLE);
    for (std::size_t i = 0; i < peers.size(); i += 24) roots.emplace_back(peers[i].m_sFen, 2);
    int nCompared = 0, nProved = 0;
    for (const auto& [sFen, nDepth] : roots) {
        SCOPED_TRACE(sFen);
        TFenRoot root(sFen, 7);
        root.StartSearch(1);
        ForEachTreeNode(*root.m_pNode, nDepth, [&](TChessboard& b) {
            if (!b.WhiteToMove() || b.m_nWhiteQueens == 0 || !b.m_pParent || !b.m_pParent->m_pParent || b.m_nMoves < 7)
                return;
            const TChessboard target = *b.m_pParent->m_pParent;
            for (const int nPlies : {1, 3, 5}) {
                former::TMoveTree formerTree;
                TMoveTreeLevel tree;
                const bool bFormer = former::CanWhiteForceReturn(b, nPlies, formerTree, target, true);
                ASSERT_EQ(ProveReturnToPosition(b, std::uint8_t(nPlies), tree, target, true, true), bFormer)
                    << nPlies << " plies: " << GetFENString(b, false);
                EXPECT_EQ(tree.empty(), formerTree.empty()) << nPlies << " plies: " << GetFENString(b, false);
                nProved += bFormer;
                ++nCompared;
            }
        });
    }
    EXPECT_GT(nCompared, 1500);
    EXPECT_GT(nProved, 500);
}

}  // namespace
}  // namespace tarnwick
