// The key-square win search on small queen endings.
#include "engine/search/key_square_win.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/search/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(KeySquareWin, NeedsAKeySquareAndFindsTheWin) {
    TFenRoot root("r5k1/5ppp/8/8/8/8/8/Q5K1 w - - 0 1", 7);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    const TChessboard before = node;
    ASSERT_LT(ThreadState(node).m_cKeySquare, 0);
    EXPECT_FALSE(FindKeySquareWin(node, 3)) << "no key square: nothing is searched";
    ThreadState(node).m_cKeySquare = 56;  // a8
    // Qxa8 mates and takes the rook: won at the first White move.
    EXPECT_TRUE(FindKeySquareWin(node, 1));
    EXPECT_EQ(MoveToLongAlgebraic(ThreadState(node).m_KeySquareWinMove), "a1a8");
    EXPECT_TRUE(KeySquareWinSearch(node, 2));
    EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
}

TEST(KeySquareWin, NoWinWithoutMaterial) {
    // A lone White king cannot win anything: every depth answers false.
    TFenRoot root("r5k1/5ppp/8/8/8/8/8/6K1 w - - 0 1", 7);
    root.StartSearch(2);
    ThreadState(*root.m_pNode).m_cKeySquare = 56;
    for (std::uint16_t n = 1; n <= 3; ++n) EXPECT_FALSE(KeySquareWinSearch(*root.m_pNode, n)) << n;
}

}  // namespace
}  // namespace tarnwick
