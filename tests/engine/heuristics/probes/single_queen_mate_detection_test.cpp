// The single-queen mate is switched on only where nothing but White's queen (or the queen its
// lone pawn is about to become) can move, and then with its target squares stored.
#include "engine/search/shortcuts/single_queen_mate.h"

#include <gtest/gtest.h>

#include "core/heuristic_flags.h"
#include "engine/state/search_thread_data.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using TNode = test_heuristics::TSearchRoot;

TEST(SingleQueenMateDetection, SwitchesOnOnlyForTheNoMovePattern) {
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nPlies;
        bool m_bOn;
    } kCases[] = {
        {"only the queen moves", "3b3k/2prp3/2PpP3/3Pp3/4K3/8/Q7/8 w - -", 9, true},
        {"fewer than 8 plies", "3b3k/2prp3/2PpP3/3Pp3/4K3/8/Q7/8 w - -", 7, false},
        {"the bishop has a free square", "3b3k/2pr4/2PpP3/3Pp3/4K3/8/Q7/8 w - -", 9, false},
        {"a White rook besides the queen", "3b3k/2prp3/2PpP3/3Pp3/4K3/8/Q7/R7 w - -", 9, false},
    };
    for (const auto& c : kCases) {
        TNode n(c.m_szFen, c.m_nPlies);
        n.Td().m_ucQueenMateVariant = 7;
        const bool bOn = DetectSingleQueenMate(n.m_node);
        EXPECT_EQ(bOn, c.m_bOn) << c.m_szWhat;
        EXPECT_EQ((n.m_node.Heur & SH_SINGLEQUEENMATE) != 0, c.m_bOn) << c.m_szWhat;
        if (c.m_bOn) {
            EXPECT_NE(n.Td().m_ucQueenMateVariant, 255) << c.m_szWhat;
            EXPECT_LT(n.Td().m_aucQueenMateSquares[0], 64) << c.m_szWhat << ": a target square is stored";
        } else {
            EXPECT_EQ(n.Td().m_ucQueenMateVariant, 255) << c.m_szWhat;
        }
    }
}

TEST(SingleQueenMateDetection, BitAlreadySetStaysOn) {
    TNode n("3b3k/2prp3/2PpP3/3Pp3/4K3/8/Q7/8 w - -", 9);
    n.m_node.Heur = SH_SINGLEQUEENMATE;
    EXPECT_TRUE(DetectSingleQueenMate(n.m_node));
}

}  // namespace
}  // namespace tarnwick
