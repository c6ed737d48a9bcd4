// The surrounded-king test of the forced-mate searches: a roomy Black king is given up unless
// White mates quickly, how quickly depending on the plies left; the recording form differs only
// in the reason it leaves.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/heuristic_flags.h"
#include "engine/nodecheck/surrounded_king_test.h"
#include "engine/state/search_thread_data.h"
#include "tests/engine/nodecheck/node_fixtures.h"

namespace tarnwick {
namespace {

using test_nodecheck::TNode;
using test_nodecheck::TSnapshot;

TEST(SurroundedKingTest, QuickMatesExcuseTheRoomyKing) {
    struct TRow {
        const char* szWhat;
        const char* szFen;  // the node and its parent alike, White to move
        int nPlies;
        std::uint32_t uHeur;
        bool bReject;
    } const kRows[] = {
        {"a rook against the king in the open", "8/8/8/4k3/8/8/8/K5R1 w - - 0 1", 1, SH_ASSERTBLACKKINGSURROUNDED, true},
        {"the same under other heuristics", "8/8/8/4k3/8/8/8/K5R1 w - - 0 1", 1, SH_KEEPKINGONTHEEDGE, false},
        {"the king on the edge, the rook on the file beside it: two flights", "8/8/8/7k/8/8/8/K5R1 w - - 0 1", 1, SH_ASSERTBLACKKINGSURROUNDED, false},
        // Qb4 mates the king on c3 in spite of its room.
        {"mate in one, one ply left", "5Q2/8/8/K7/8/2k5/8/4N3 w - - 0 1", 1, SH_ASSERTBLACKKINGSURROUNDED, false},
        // Mate in two starting with a check, no mate in one.
        {"mate in two by a check, one ply left", "2Q5/7K/8/8/1k6/8/8/6R1 w - - 0 1", 1, SH_ASSERTBLACKKINGSURROUNDED, true},
        {"mate in two by a check, three plies left", "2Q5/7K/8/8/1k6/8/8/6R1 w - - 0 1", 3, SH_ASSERTBLACKKINGSURROUNDED, false},
        {"mate in two by a check, nine plies left", "2Q5/7K/8/8/1k6/8/8/6R1 w - - 0 1", 9, SH_ASSERTBLACKKINGSURROUNDED, false},
        {"no short mate, nine plies left", "8/8/8/4k3/8/8/8/K5R1 w - - 0 1", 9, SH_ASSERTBLACKKINGSURROUNDED, true},
    };
    for (const TRow& row : kRows) {
        SCOPED_TRACE(row.szWhat);
        TNode n(row.szFen, row.nPlies, 11, row.uHeur);
        n.m_node.Heur = row.uHeur;
        TSearchStatePlain& td = ThreadState(n.m_node);
        const std::uint8_t nNesting = td.m_nSpecialHeuristicsCheckNesting;
        const TSnapshot node(n.m_node), parent(n.m_parent);
        td.m_nDoubtfulReason = 0;
        EXPECT_EQ(CheckAssertBlackKingSurrounded(n.m_node), row.bReject);
        EXPECT_EQ(td.m_nDoubtfulReason, 0);
        EXPECT_EQ(CheckAssertBlackKingSurroundedWithReason(n.m_node), row.bReject);
        EXPECT_EQ(td.m_nDoubtfulReason, row.bReject ? std::int32_t(SH_ASSERTBLACKKINGSURROUNDED) : 0);
        EXPECT_EQ(td.m_nSpecialHeuristicsCheckNesting, nNesting);
        EXPECT_TRUE(node.Same(n.m_node));
        EXPECT_TRUE(parent.Same(n.m_parent));
    }
}

}  // namespace
}  // namespace tarnwick
