// The problem's sort indications in the first-move preparation: an indicated first move goes in
// front of the answer-count order, one marked "~" to the end; nothing leaves the list; without
// indications, or past their move numbers, the order is the trial's.
#include "engine/search/main/first_move_indications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ordering/trial/white_move_trial.h"
#include "engine/state/move_lists.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/shortcuts/indicated_route.h"
#include "problem/chess_problem.h"
#include "problem/sort_indications.h"
#include "problem/sort_matching.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

std::vector<std::string> Prepare(const char* szIndications, int nMoves = 4) {
    InstallMoveOrdering();   // the preparation's trial, which the indications join
    TFenRoot root("7k/8/2n3K1/8/8/8/8/2R5 w - - 0 1", nMoves);
    root.StartSearch(1);
    if (szIndications) ParseSortIndications(root.m_problem.m_SortIndications, szIndications);
    TMove aMoves[kMoveListCapacity + 8];
    const int nCount = GenerateAllWhiteMoves(*root.m_pNode, aMoves);
    int nProven = 0;
    const int nOut = PrepareFirstMoves(*root.m_pNode, nCount, aMoves, &nProven);
    std::vector<std::string> v;
    for (int i = 0; i < nOut; ++i) v.push_back(MoveToLongAlgebraic(aMoves[i]));
    return v;
}

TEST(FirstMoveIndications, IndicatedMovesGoFrontOrLast) {
    const std::vector<std::string> vPlain = Prepare(nullptr);
    ASSERT_GT(vPlain.size(), 3u);
    ASSERT_NE(vPlain.front(), "g6f6");
    const struct {
        const char* m_szIndications;
        const char* m_szMove;
        bool m_bFront;
    } aCases[] = {
        {"1.Kg6-f6", "g6f6", true},     // numbered for the key move
        {"Kg6-f6", "g6f6", true},       // any White move
        {"~1.Rc1:c6", "c1c6", false},   // "~": to the end
    };
    for (const auto& c : aCases) {
        const std::vector<std::string> v = Prepare(c.m_szIndications);
        ASSERT_EQ(v.size(), vPlain.size()) << c.m_szIndications;   // nothing leaves the list
        EXPECT_EQ(c.m_bFront ? v.front() : v.back(), c.m_szMove) << c.m_szIndications;
    }
    // An element for White's second move leaves the first moves in the trial's order.
    EXPECT_EQ(Prepare("2.Kg6-f6"), vPlain);
}

// A remembered zugzwang of the position itself (a White pass into it): the moves by which White
// forces its way back into the position go first; with 13 plies or fewer there are none.
TEST(FirstMoveIndications, MovesBackIntoARememberedZugzwangGoFirst) {
    InstallMoveOrdering();
    for (const int nMoves : {8, 7}) {
        // Rook and king hold the Black king to a8 and b8: Rg7 Kb8 Rh7 Ka8 returns.
        TFenRoot root("k7/7R/2K5/p5p1/P5P1/8/8/8 w - - 0 1", nMoves);
        root.StartSearch(1);
        TChessboard& node = *root.m_pNode;
        RememberCandidatePosition(root.m_problem, node, MakeMove(0, 0), TSquareList{});
        ASSERT_TRUE(root.m_problem.AreAllFirstMovesSelected());
        TMove aBack[kMoveListCapacity + 8];
        const int nBack = ListMovesTowardIndicatedPositions(node, aBack);
        if (nMoves == 7) {
            EXPECT_EQ(nBack, 0);
            continue;
        }
        ASSERT_GT(nBack, 0);
        TMove aMoves[kMoveListCapacity + 8];
        const int nCount = GenerateAllWhiteMoves(node, aMoves);
        int nProven = 0;
        const int nOut = PrepareFirstMoves(node, nCount, aMoves, &nProven);
        ASSERT_GE(nOut, nBack);
        for (int i = 0; i < nBack; ++i) {
            bool bBack = false;
            for (int j = 0; j < nBack; ++j) bBack = bBack || IsSameMove(aMoves[i], aBack[j]);
            EXPECT_TRUE(bBack) << MoveToLongAlgebraic(aMoves[i]) << " at " << i;
        }
    }
}

}  // namespace
}  // namespace tarnwick
