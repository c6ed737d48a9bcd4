// The pin terms of the reply scorers: a Black line piece that lands pinning a White man against
// the White king, rated by how well White can protect the man.
#include <gtest/gtest.h>

#include "core/fen.h"
#include "core/make_move.h"
#include "engine/ordering/replies/reply_pin_terms.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

// A Black-to-move node with search data, 16 plies left.
struct TBlackNode {
    TChessboard m_node;
    explicit TBlackNode(const char* szFen) {
        bool bMismatch = false, bEnPassant = false;
        EXPECT_TRUE(ParseFEN(m_node, szFen, bMismatch, bEnPassant)) << szFen;
        m_node.m_nMoves = m_node.m_nRootMoves = 16;
        AttachSearchData(m_node);
        ThreadState(m_node).m_pRootNode = &m_node;
    }
    ~TBlackNode() { FreeSearchData(m_node); }
};

TEST(ReplyPinTerms, PinTermTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // Black to move
        const char* m_szReply;
        bool m_bAhead, m_bFull, m_bLight;
        int m_nPrimary, m_nFine;
    } kRows[] = {
        // The knight e3 pinned on the e-file; the White king can step beside it to guard it.
        {"ahead: a guardable piece", "r3k3/8/8/8/8/4N3/8/4K3 b - - 0 1", "a8e8", true, true, false, -2, 0},
        {"ahead, light scorer: the same", "r3k3/8/8/8/8/4N3/8/4K3 b - - 0 1", "a8e8", true, false, true, -2, 0},
        // The Black king beside the knight: White cannot guard it in one move.
        {"ahead: a piece White cannot guard", "r7/8/8/8/8/3kN3/8/4K3 b - - 0 1", "a8e8", true, true, false, -5, 0},
        // Not ahead: the rating of the pinned piece on the fine score (the queen a2 can guard it).
        {"not ahead: the fine score", "r3k3/8/8/8/8/4N3/Q7/4K3 b - - 0 1", "a8e8", false, true, false, 0, -1},
        {"not ahead, light mode: nothing", "r3k3/8/8/8/8/4N3/Q7/4K3 b - - 0 1", "a8e8", false, true, true, 0, 0},
        {"not ahead, the light scorer: nothing", "r3k3/8/8/8/8/4N3/Q7/4K3 b - - 0 1", "a8e8", false, false, true, 0, 0},
        // The pinning rook only moves along the line where it held the knight already.
        {"stepping along a held line", "4r1k1/8/8/8/8/4N3/8/4K3 b - - 0 1", "e8e6", true, true, false, 0, 0},
        {"no pin", "r3k3/8/8/8/8/3N4/8/4K3 b - - 0 1", "a8e8", true, true, false, 0, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TBlackNode black(row.m_szFen);
        TChessboard& node = black.m_node;
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        int nPrimary = 0, nFine = 0;
        ScorePinTerms(node, child, reply.m_from, reply.m_to, row.m_bAhead, row.m_bFull, row.m_bLight, nPrimary, nFine);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
        EXPECT_EQ(nFine, row.m_nFine);
    }
}

}  // namespace
}  // namespace tarnwick
