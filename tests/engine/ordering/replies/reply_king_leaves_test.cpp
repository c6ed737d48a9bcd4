// A Black king reply leaving an officer behind outnumbered, and the count of the attackers that
// take part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/attackers.h"
#include "core/make_move.h"
#include "engine/ordering/replies/reply_king_leaves.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(ReplyKingLeaves, FreeListedAttackers) {
    constexpr std::uint8_t P = ATTACKER_PINNED, X = ATTACKER_XRAY;
    const struct {
        std::vector<std::uint8_t> m_aList;
        int m_nFree;
    } kRows[] = {
        {{3, 4}, 2},
        {{std::uint8_t(3 | P)}, 0},
        // Behind a pinned direct man an x-ray man still counts ...
        {{std::uint8_t(3 | P), std::uint8_t(11 | X)}, 1},
        // ... behind a pinned x-ray man the run of x-ray men does not.
        {{5, std::uint8_t(3 | P | X), std::uint8_t(11 | X), std::uint8_t(19 | X), 20}, 2},
    };
    for (const auto& row : kRows)
        EXPECT_EQ(CountFreeListedAttackers(row.m_aList.data(), int(row.m_aList.size())), row.m_nFree);
}

TEST(ReplyKingLeaves, OfficerLeftOutnumbered) {
    const struct {
        const char* m_szName;
        const char* m_szFen;  // White to move; White plays Ke1-f2 first
        const char* m_szReply;
        int m_nPrimary;
    } kRows[] = {
        // The king on e6 held the d5 knight against the d1 rook.
        {"knight_left", "8/8/4k3/3n4/8/8/8/3RK3 w - - 0 1", "e6f7", 2},
        {"still_beside", "8/8/4k3/3n4/8/8/8/3RK3 w - - 0 1", "e6e5", 0},
        // A pawn holds the knight too.
        {"pawn_holds", "8/8/2p1k3/3n4/8/8/8/3RK3 w - - 0 1", "e6f7", 0},
        // Nothing attacks the knight.
        {"not_attacked", "8/8/4k3/3n4/8/8/8/2R1K3 w - - 0 1", "e6f7", 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TFenRoot root(row.m_szFen, 3);
        root.StartSearch(2);
        TChessboard& white = *root.m_pNode;
        TChessboard& after = PrepareChild(white);
        TMove w = MakeMove(Square("e1"), Square("f2"));
        ASSERT_TRUE(MakeWhiteMove(after, w));
        TChessboard& node = white.m_pSearchData->StackNode(kSearchStackSize - 1);
        node = after;
        node.m_nMoves = 16;
        TChessboard& child = PrepareChild(node);
        TMove reply = MakeMove(Square(row.m_szReply), Square(row.m_szReply + 2));
        ASSERT_NE(MakeBlackMove(child, reply, 0), 0);
        int nPrimary = 0;
        ScoreKingLeavesOfficersTerms(node, child, reply.m_from, reply.m_to, nPrimary);
        EXPECT_EQ(nPrimary, row.m_nPrimary);
    }
}

}  // namespace
}  // namespace tarnwick
