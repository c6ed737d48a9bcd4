#include <gtest/gtest.h>

#include "core/fen.h"
#include "core/make_move.h"
#include "solving/progress_snapshot.h"

namespace tarnwick {
namespace {

// A line of three plies below a root of five: the panel numbers its White moves from 1, or by
// the plies left after each of them.
TEST(PanelProgressLine, NumbersTheLineByMoveOrByPliesLeft) {
    TChessboard root;
    bool bCastling = false, bEp = false;
    ASSERT_TRUE(ParseFEN(root, "k7/8/1K6/8/8/8/8/7R w - - 0 1", bCastling, bEp));
    root.m_nMoves = root.m_nRootMoves = 5;
    TChessboard a = root, b{}, c{};
    a.m_pParent = &root;
    TMove m1{SquareOf(7, 0), SquareOf(7, 6), 0};
    ASSERT_GT(MakeWhiteMove(a, m1), 0);
    b = a;
    b.m_pParent = &a;
    TMove m2{SquareOf(0, 7), SquareOf(1, 7), 0};
    ASSERT_GT(MakeBlackMove(b, m2, 0), 0);
    c = b;
    c.m_pParent = &b;
    TMove m3{SquareOf(7, 6), SquareOf(6, 6), 0};
    ASSERT_GT(MakeWhiteMove(c, m3), 0);
    TChessboard node = c;
    node.m_pParent = &c;
    ASSERT_EQ(c.m_nMoves, 2);

    const std::string sOrdinal = BuildPanelProgressLine(node, false);
    const std::string sRemaining = BuildPanelProgressLine(node, true);
    EXPECT_EQ(sOrdinal.rfind("Pass ", 0), 0u) << sOrdinal;
    EXPECT_NE(sOrdinal.find(", 1. Rh1-h7, Ka8-b8, 2. Rh7-g7, "), std::string::npos) << sOrdinal;
    EXPECT_NE(sRemaining.find(", 4. Rh1-h7, Ka8-b8, 2. Rh7-g7, "), std::string::npos) << sRemaining;
    EXPECT_NE(sOrdinal.back(), ' ');
}

}  // namespace
}  // namespace tarnwick
