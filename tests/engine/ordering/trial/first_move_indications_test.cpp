// The problem's sort indications in the first-move preparation: an indicated first move goes in
// front of the answer-count order, one marked "~" to the end; nothing leaves the list; without
// indications, or past their move numbers, the order is the trial's.
#include "engine/search/main/first_move_indications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ordering/trial/white_move_trial.h"
#include "engine/search/main/move_lists.h"
#include "engine/search/main/prepare_first_moves.h"
#include "problem/sort_indications.h"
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

}  // namespace
}  // namespace tarnwick
