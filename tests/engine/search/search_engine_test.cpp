// What the search installs for the layers below it.
#include <gtest/gtest.h>

#include "core/fen.h"
#include "engine/search/search_engine.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

// The root of a later-position run has real moves behind it: the move-origin walk looks through
// them only then. History: d7-d5 was played; the root's d5 pawn came from a Black pawn on d7.
TEST(SearchEngine, MoveOriginWalkSeesTheProblemsLaterPositionFlag) {
    InstallSearchEngine();
    TChessboard history;
    bool bMismatch = false, bEp = false;
    ASSERT_TRUE(ParseFEN(history, "4k3/3p4/8/8/8/8/8/R3K3 b - - 0 1", bMismatch, bEp));
    TChessboard root = history;
    root.m_pParent = &history;
    root.m_lastMove = MakeMove(SquareOf(3, 6), SquareOf(3, 4));
    root.m_board[SquareOf(3, 6)] = EMPTY;
    root.m_board[SquareOf(3, 4)] = BLACK_PAWN;
    root.m_nMoves = root.m_nRootMoves = 5;
    ASSERT_TRUE(root.IsSearchRoot());

    TChessProblem problem;
    root.m_pProblem = &problem;
    problem.m_bLaterPositionRun = 1;
    EXPECT_TRUE(root.CameFromBlackPawn(SquareOf(3, 4)));
    problem.m_bLaterPositionRun = 0;
    EXPECT_FALSE(root.CameFromBlackPawn(SquareOf(3, 4)));
    root.m_pProblem = nullptr;  // no problem: no later-position run
    EXPECT_FALSE(root.CameFromBlackPawn(SquareOf(3, 4)));
}

}  // namespace
}  // namespace tarnwick
