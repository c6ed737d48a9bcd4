// The threat probe of the budgeted search asks the full-width register-backed mate in three. The
// short forced-mate search it asked before tries only checks, line captures and queen promotions
// as White's second move: on the nodes of small trees every mate it finds the full-width search
// finds too, and the full-width search finds mates with a quiet second move that it misses, so
// the two are not interchangeable.
#include <gtest/gtest.h>

#include <string>

#include "core/fen.h"
#include "core/perft.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/register_mate_searches.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

TEST(SeaSnakeThreatProbe, FullWidthMateInThreeCoversTheShortForcedMate) {
    const char* aFens[] = {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "7k/5Kpp/8/8/8/8/R7/2b5 w - - 0 1",
                           "k7/8/8/3K4/8/8/8/6R1 w - - 0 1", "4k3/8/4K3/8/8/8/8/R7 w - - 0 1"};
    int nNodes = 0, nBoth = 0, nFullOnly = 0;
    for (const char* szFen : aFens) {
        TFenRoot root(szFen, 3);  // five plies: the register stays out of it
        root.StartSearch(2);
        ForEachTreeNode(*root.m_pNode, 2, [&](TChessboard& tree) {
            if (!tree.WhiteToMove() || tree.m_pParent == nullptr) return;
            TChessboard& white = root.m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
            white = tree;
            white.m_nMoves = 5;
            const std::string sWhere = GetFENString(white, false);
            const bool bShort = FindShortForcedMateNoLookup(white);
            const bool bFull = IsMateInThreeWithRegister(white);
            EXPECT_TRUE(bFull || !bShort) << sWhere << ": a short forced mate the full-width search misses";
            EXPECT_EQ(bFull, test::ReferenceWhiteMates(white, 3)) << sWhere;
            ++nNodes;
            nBoth += bFull && bShort;
            nFullOnly += bFull && !bShort;
        });
    }
    EXPECT_GT(nNodes, 100);
    EXPECT_GT(nBoth, 0);
    EXPECT_GT(nFullOnly, 0);
}

}  // namespace
}  // namespace tarnwick
