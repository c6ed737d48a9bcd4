// Nodes for the node-check tests: a White-to-move node with a parent of the same board, and a
// line played from a Black-to-move root.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/chessboard.h"
#include "core/fen.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick::test_nodecheck {

// The node's bytes, to show that a test left it as it found it.
struct TSnapshot {
    std::array<unsigned char, sizeof(TChessboard)> m_a{};
    explicit TSnapshot(const TChessboard& b) { std::memcpy(m_a.data(), &b, sizeof b); }
    [[nodiscard]] bool Same(const TChessboard& b) const { return std::memcmp(m_a.data(), &b, sizeof b) == 0; }
};

// A node with White to move and search data, as a reply leaves it; its parent (Black to move)
// holds the same board, so that tests of the parent see the same king.
struct TNode {
    TChessboard m_parent;
    TChessboard m_node;
    TNode(const char* szFen, int nPlies, int nRootPlies, std::uint32_t uHeur) {
        bool bMismatch = false, bEp = false;
        EXPECT_TRUE(ParseFEN(m_parent, szFen, bMismatch, bEp)) << szFen;
        m_parent.m_nMoves = std::uint16_t(nPlies + 1);
        m_parent.m_nRootMoves = std::uint16_t(nRootPlies);
        m_parent.Heur = uHeur;
        AttachSearchData(m_parent);
        m_node = m_parent;
        m_node.m_pParent = &m_parent;
        m_node.m_nMoves = std::uint16_t(nPlies);
    }
    ~TNode() { FreeSearchData(m_parent); }
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;
};

// A line played from a root with Black to move; every node keeps its parent.
struct TLine {
    TChessboard m_aNodes[8];
    int m_nCount = 1;
    explicit TLine(const char* szFen, int nPlies = 8, std::uint32_t uHeur = 0) {
        bool bMismatch = false, bEp = false;
        EXPECT_TRUE(ParseFEN(m_aNodes[0], szFen, bMismatch, bEp)) << szFen;
        m_aNodes[0].m_nMoves = m_aNodes[0].m_nRootMoves = std::uint16_t(nPlies);
        m_aNodes[0].Heur = uHeur;
        AttachSearchData(m_aNodes[0]);
    }
    ~TLine() { FreeSearchData(m_aNodes[0]); }
    TLine(const TLine&) = delete;
    TLine& operator=(const TLine&) = delete;
    TChessboard& Play(const char* szMove) {
        TChessboard& parent = m_aNodes[m_nCount - 1];
        TChessboard& child = m_aNodes[m_nCount++];
        CopyChild(child, parent);
        const std::string s = szMove;
        // A fifth letter names the promotion: q, r, b or n.
        const int nKind = s.size() < 5 ? 0 : s[4] == 'q' ? FIG_QUEEN : s[4] == 'r' ? FIG_ROOK : s[4] == 'b' ? FIG_BISHOP : FIG_KNIGHT;
        TMove m = MakeMove((s[0] - 'a') + 8 * (s[1] - '1'), (s[2] - 'a') + 8 * (s[3] - '1'), nKind);
        const bool bMade = parent.WhiteToMove() ? MakeWhiteMove(child, m) != 0 : MakeBlackMove(child, m, 0) != 0;
        EXPECT_TRUE(bMade) << szMove;
        return child;
    }
};

// Walks Black's replies from `black` and White's answers below them, nDepth Black plies deep, on
// the node stack of the search data; judge(whiteNode, reply) is asked at every White node reached.
// A fatal failure in the judge stops the descent.
template <class FJudge>
void WalkBlackReplies(TChessboard& black, int nDepth, FJudge&& judge) {
    TMove aReplies[kMaxMovesPerNode];
    const int n = GenerateBlackReplyList(black, aReplies);
    TChessboard& white = black.m_pSearchData->StackNode(black.m_nMoves);
    for (int i = 0; i < n; ++i) {
        CopyChild(white, black);
        TMove r = aReplies[i];
        if (MakeBlackMove(white, r, 0) == MAKE_REFUSED) continue;
        judge(white, aReplies[i]);
        if (testing::Test::HasFatalFailure() || nDepth <= 1) continue;
        TMove aMoves[kMaxMovesPerNode];
        const int nWhite = GenerateWhiteMoveList(white, aMoves);
        TChessboard& next = black.m_pSearchData->StackNode(white.m_nMoves);
        for (int k = 0; k < nWhite; ++k) {
            CopyChild(next, white);
            TMove m = aMoves[k];
            if (MakeWhiteMove(next, m)) WalkBlackReplies(next, nDepth - 1, judge);
        }
    }
}

}  // namespace tarnwick::test_nodecheck
