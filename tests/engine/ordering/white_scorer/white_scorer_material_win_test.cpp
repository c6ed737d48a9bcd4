// The preparation's material search: the first moves that force a material target.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/make_move.h"
#include "engine/ordering/white_scorer/white_scorer_material_win.h"
#include "engine/search/shortcuts/material_gain_searches.h"
#include "engine/state/search_thread_data.h"
#include "engine/state/move_lists.h"
#include "engine/search/main/solve.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(MaterialWinSearch, FirstMovesThatForceTheTarget) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nPlies; int m_nTarget; std::vector<std::string> m_aMoves; };
    const TRow aRows[] = {
        {"an undefended queen falls", "4k3/8/8/8/q7/8/8/3QK3 w - - 0 1", 1, 1, {"d1a4"}},
        {"a queen is not a rook's worth more", "4k3/8/8/8/q7/8/8/3QK3 w - - 0 1", 1, 10, {}},
        {"the pawn takes back", "4k3/8/8/1p6/q7/8/8/3QK3 w - - 0 1", 1, 1, {}},
        // Three plies: the knight forks king and rook, whatever Black answers the rook falls.
        {"a fork wins the rook", "r3k3/8/8/1N6/8/8/8/4K3 w - - 0 1", 3, 1, {"b5c7"}},
        {"no fork from afar", "r3k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 3, 1, {}},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 4);
        root.StartSearch(1);
        TMove aOut[kMoveListCapacity + 8];
        const int n = SearchMaterialWin(*root.m_pNode, r.m_nPlies, r.m_nTarget, 0, aOut);
        std::vector<std::string> got;
        for (int i = 0; i < n; ++i) got.push_back(MoveToLongAlgebraic(aOut[i]));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, r.m_aMoves) << r.m_szWhat;
    }
}

TEST(MaterialWinSearch, LastOfficersAndPromotionThreats) {
    // The promotion search asks the shared searches: Black's last officers won, and material
    // won after a queen promotion (edge rules off).
    {
        TFenRoot root("4k3/8/8/8/q7/8/8/3QK3 w - - 0 1", 4);
        root.StartSearch(1);
        EXPECT_TRUE(CanWhiteStripBlackPieces(*root.m_pNode, 1, 1, 0));
        TFenRoot two("4k3/8/8/8/q7/8/8/n2QK3 w - - 0 1", 4);
        two.StartSearch(1);
        EXPECT_FALSE(CanWhiteStripBlackPieces(*two.m_pNode, 1, 1, 0));
    }
    {
        // After a queen promotion: the loose rook is enough for a target of 2, not of 6, and a
        // promotion counts its value less three.
        TFenRoot root("4k3/8/8/8/r7/8/8/3QK3 w - - 0 1", 4);
        root.StartSearch(1);
        EXPECT_TRUE(CanWhiteWinMaterialAfterGain(*root.m_pNode, 1, 2, 0, -1));
        EXPECT_FALSE(CanWhiteWinMaterialAfterGain(*root.m_pNode, 1, 6, 0, -1));
        TFenRoot promote("7k/P7/8/8/8/8/8/4K3 w - - 0 1", 4);
        promote.StartSearch(1);
        EXPECT_TRUE(CanWhiteWinMaterialAfterGain(*promote.m_pNode, 1, 6, 0, -1));
        EXPECT_FALSE(CanWhiteWinMaterialAfterGain(*promote.m_pNode, 1, 7, 0, -1));
    }
    {
        // A safe promotion now: no first move at the root, a success below it.
        TFenRoot root("4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 5);
        root.StartSearch(1);
        TMove aOut[kMoveListCapacity + 8];
        EXPECT_EQ(SearchPromotionWin(*root.m_pNode, 9, aOut, 0), 0);
        EXPECT_EQ(SearchPromotionWin(*root.m_pNode, 9, nullptr, 0), 1);
    }
    {
        // The rook takes the only guard of b8: the pawn then promotes safely.
        TFenRoot root("4k3/bP6/8/8/8/8/8/R3K3 w - - 0 1", 5);
        root.StartSearch(1);
        TMove aOut[kMoveListCapacity + 8];
        const int n = SearchPromotionWin(*root.m_pNode, 9, aOut, 0);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(MoveToLongAlgebraic(aOut[0]), "a1a7");
    }
    {
        // Black stalemated after Kf6-f7: a Black side without moves is White's success.
        TFenRoot root("7k/8/5KP1/8/8/p7/P7/8 w - - 0 1", 5);
        root.StartSearch(1);
        TChessboard& child = PrepareChild(*root.m_pNode);
        TMove move = MakeMove(45, 53);
        ASSERT_TRUE(MakeWhiteMove(child, move));
        EXPECT_EQ(SearchPromotionWin(child, 2, nullptr, 0), 1);
    }
}

}  // namespace
}  // namespace tarnwick
