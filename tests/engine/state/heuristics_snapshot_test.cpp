// The heuristics snapshot's search-data half: what the root's special heuristics keep in the
// thread's search data comes back with the snapshot, the guarded men followed to the node.
#include <gtest/gtest.h>

#include <string>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

TEST(HeuristicsSnapshot, SearchStateComesBackFollowedToTheNode) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    // The Black knight on b8 is guarded, the rook on b1 is the key figure.
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "kn6/8/8/8/8/8/8/1R5K w - - 0 1", 10, sError)) << sError;
    TChessboard& root = *problem.GetPosition();
    root.m_pProblem = &problem;
    TSearchStatePlain& td = ThreadState(root);
    td.m_pRootNode = &root;
    root.Heur = SH_DONTLETFIGUREUNBLOCK | SH_KEYWHITEFIGURE | SH_FINDFORCEDMATE;
    td.m_DLFU.m_ucCount = 1;
    td.m_DLFU.m_aucSquares[0] = 57;  // b8
    td.m_DLFU.m_aucOrigins[0] = 57;
    root.DLFUSquares[0] = 57;
    td.FFMPassLevel = 5;
    td.m_ucFFMDepth = 2;
    td.m_ucFFMStartPassLevel = 4;
    td.VerifyHeuristics = 1;
    td.m_bFFMPreliminary = 1;
    td.m_uFFMSavedHeur = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE;
    td.m_nBlockBlackPawnsLevel = 7;
    td.m_ucSeaSnakeTarget = 42;
    td.m_SeaSnake.m_FirstSquare = 17;
    td.m_cKeyFigureSquare = 1;  // b1
    td.m_bAutoRelaxHeuristics = 1;
    problem.StoreHeuristicsSnapshot(root);

    // A node two plies on, the guarded knight moved on: the state as it was at the root.
    TChessboard& afterWhite = PrepareChild(root);
    TMove w = MakeMove(7, 15);  // Kh1-h2
    ASSERT_TRUE(MakeWhiteMove(afterWhite, w));
    TChessboard& node = PrepareChild(afterWhite);
    TMove b = MakeMove(57, 42);  // Nb8-c6
    ASSERT_EQ(MakeBlackMove(node, b, 0), MAKE_DONE);
    td.m_DLFU = TDLFUList{};
    td.FFMPassLevel = 2;
    td.m_ucFFMDepth = 0;
    td.m_ucFFMStartPassLevel = 2;
    td.VerifyHeuristics = -1;
    td.m_bFFMPreliminary = 0;
    td.m_uFFMSavedHeur = 0;
    td.m_nBlockBlackPawnsLevel = 0;
    td.m_ucSeaSnakeTarget = 255;
    td.m_SeaSnake = TSeaSnakeState{};
    td.m_cKeyFigureSquare = 255;
    td.m_bKeyLineStraight = 0;
    td.m_bAutoRelaxHeuristics = 0;
    ASSERT_TRUE(problem.ApplyHeuristicsSnapshot(node));
    EXPECT_EQ(node.Heur, SH_DONTLETFIGUREUNBLOCK | SH_KEYWHITEFIGURE | SH_FINDFORCEDMATE);
    EXPECT_EQ(td.m_DLFU.m_ucCount, 1);
    EXPECT_EQ(td.m_DLFU.m_aucSquares[0], 42) << "the guarded knight followed to c6";
    EXPECT_EQ(node.DLFUSquares[0], 42);
    EXPECT_EQ(td.m_DLFU.m_aucOrigins[0], 57) << "the root's squares stay as saved";
    EXPECT_EQ(td.FFMPassLevel, 5);
    EXPECT_EQ(td.m_ucFFMDepth, 2);
    EXPECT_EQ(td.m_ucFFMStartPassLevel, 4);
    EXPECT_EQ(td.VerifyHeuristics, 1);
    EXPECT_EQ(td.m_bFFMPreliminary, 1);
    EXPECT_EQ(td.m_uFFMSavedHeur, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(td.m_nBlockBlackPawnsLevel, 7);
    EXPECT_EQ(td.m_ucSeaSnakeTarget, 42);
    EXPECT_EQ(td.m_SeaSnake.m_FirstSquare, 17);
    EXPECT_EQ(td.m_cKeyFigureSquare, 1);
    EXPECT_EQ(td.m_bKeyLineStraight, 1) << "the key figure is a rook";
    EXPECT_EQ(td.m_bAutoRelaxHeuristics, 1);
}

}  // namespace
}  // namespace tarnwick
