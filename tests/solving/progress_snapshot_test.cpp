#include <gtest/gtest.h>

#include "core/fen.h"
#include "core/make_move.h"
#include "engine/search/run/progress.h"
#include "solving/progress_line.h"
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

    // The panel's words, which the command line's progress line prints too: the pass as the panel
    // heads it (not the engine's "Pass 0, "), then the numbered line; a node of no problem has no
    // register, share or nodes to show.
    const std::string sHead = ProgressPassText(node.m_ucSearchType, GetProgressHeuristics(node), false);
    EXPECT_EQ(BuildPanelProgressLine(node, false), sHead + "1. Rh1-h7, Ka8-b8, 2. Rh7-g7 ");
    EXPECT_EQ(BuildPanelProgressLine(node, true), sHead + "4. Rh1-h7, Ka8-b8, 2. Rh7-g7 ");
}

// The line is joined as the panel draws it: the resources after the pass, a number before every
// White move (0 as well: the last move with no ply left after it), the tail after the moves.
TEST(PanelProgressLine, JoinsItsPartsAsThePanelDrawsThem) {
    const TProgressLineParts parts{"Pass 1b SH(40h) ", "TR=10MB Thrds=4 ", "72.7% 123456", 0x40};
    const std::string aMoves[] = {"Nb1-a3", "Kh8-g7", "Qa1-a8"};
    EXPECT_EQ(JoinProgressLine(parts, {{1, aMoves[0]}, {-1, aMoves[1]}, {0, aMoves[2]}}),
              "Pass 1b SH(40h) TR=10MB Thrds=4 1. Nb1-a3, Kh8-g7, 0. Qa1-a8 72.7% 123456");
    EXPECT_EQ(JoinProgressLine(parts, {}), "Pass 1b SH(40h) TR=10MB Thrds=4 72.7% 123456");
}

}  // namespace
}  // namespace tarnwick
