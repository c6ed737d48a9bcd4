// The full scorer's king-side terms: the extended-edge term by the Black king's steps to the
// centre, and the forced-mate passes' weight of a king reply by White's safe checks after it.
#include <gtest/gtest.h>

#include <cstring>

#include "core/fen.h"
#include "core/make_move.h"
#include "engine/ordering/replies/reply_black_king_zone.h"
#include "engine/ordering/replies/reply_king_centre_terms.h"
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

TEST(ReplyKingCentreTerms, ExtendedEdgeTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // Black to move
        const char* m_szReply;
        std::uint16_t m_usTraits;
        int m_nChange;
        bool m_bSpoke;
    } kRows[] = {
        {"the king steps into the centre", "8/8/8/8/8/8/1k6/7K b - - 0 1", "b2c3", 0, -1, true},
        {"the same with the edge-king traits", "8/8/8/8/8/8/1k6/7K b - - 0 1", "b2c3", 0x02, -2, true},
        {"the king steps into the corner", "8/8/8/8/8/8/1k6/7K b - - 0 1", "b2a1", 0, 1, true},
        {"White keeps a rook", "8/8/8/8/8/8/1k6/6RK b - - 0 1", "b2c3", 0, 0, false},
        // The rook takes the knight that held b2: the king gains a step, unless White's king
        // takes the rook back and holds the king off the centre again.
        {"a man's capture opens the way", "3r3K/8/8/8/8/3N4/8/k7 b - - 0 1", "d8d3", 0, -1, true},
        {"White takes the man back", "3r4/8/8/8/8/3N4/4K3/k7 b - - 0 1", "d8d3", 0, 0, true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TBlackNode black(row.m_szFen);
        TChessboard& node = black.m_node;
        node.m_shPositionTraits = row.m_usTraits;
        const int nRating = CountBlackKingStepsToCentre(node);
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        bool bSpoke = false;
        EXPECT_EQ(RateExtendedEdgeReply(node, child, reply, node.m_board[reply.m_from], nRating, bSpoke), row.m_nChange);
        EXPECT_EQ(bSpoke, row.m_bSpoke);
    }
}

TEST(ReplyKingCentreTerms, ForcedMateKingReplyTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // Black to move
        const char* m_szReply;
        int m_nChange;
    } kRows[] = {
        {"no safe check left", "k7/8/8/8/8/8/8/2K4N b - - 0 1", "a8b8", -3},
        {"one safe check of the rook", "k7/7R/8/8/8/8/8/2K5 b - - 0 1", "a8b8", 1},
        {"two unguarded White knights beside the king", "8/8/8/8/8/8/1N6/k1N3K1 b - - 0 1", "a1b1", -4},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TBlackNode black(row.m_szFen);
        TChessboard& node = black.m_node;
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        const TChessboard before = child;
        EXPECT_EQ(ForcedMateKingReplyTerm(node, child, 0, 0, false), row.m_nChange);
        EXPECT_EQ(std::memcmp(&before, &child, sizeof child), 0);
    }
}

}  // namespace
}  // namespace tarnwick
