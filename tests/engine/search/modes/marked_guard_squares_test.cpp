// Marked guard squares (figures the root analysis added to the guard list) and men that came
// from a Black pawn not long ago.
#include "engine/search/modes/marked_guard_squares.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Sq(const char* sz) { return SquareOf(sz[0] - 'a', sz[1] - '1'); }

// One guard entry: e5 at the root and now.
void ListGuard(TChessboard& node, int nSq) {
    TDLFUList& list = ThreadState(node).m_DLFU;
    list.m_aucSquares[0] = std::uint8_t(nSq);
    list.m_aucOrigins[0] = std::uint8_t(nSq);
    list.m_ucCount = 1;
    node.DLFUSquares[0] = std::uint8_t(nSq);
}

TEST(MarkedGuardSquares, AddedFiguresOnly) {
    TFenRoot root("k7/8/8/4n3/8/8/8/K7 w - - 0 1", 5);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    ListGuard(node, Sq("e5"));
    EXPECT_FALSE(IsDLFUSquareMarked(node, Sq("e5"))) << "listed by the heuristic's own setting";
    EXPECT_FALSE(IsUnguardedAddedDLFUSquareNear(node, Sq("e4")));
    ThreadState(node).m_AddedDLFUSquares.Add(std::uint8_t(Sq("e5")));
    EXPECT_TRUE(IsDLFUSquareMarked(node, Sq("e5")));
    EXPECT_FALSE(IsDLFUSquareMarked(node, Sq("d5")));
    EXPECT_FALSE(IsDLFUSquareMarked(node, 255)) << "a free entry never matches";
    EXPECT_TRUE(IsUnguardedAddedDLFUSquareNear(node, Sq("e4")));
    EXPECT_FALSE(IsUnguardedAddedDLFUSquareNear(node, Sq("e3"))) << "two steps away";
    // A Black pawn on d6 defends the knight.
    TFenRoot guarded("k7/8/3p4/4n3/8/8/8/K7 w - - 0 1", 5);
    guarded.StartSearch(2);
    ListGuard(*guarded.m_pNode, Sq("e5"));
    ThreadState(*guarded.m_pNode).m_AddedDLFUSquares.Add(std::uint8_t(Sq("e5")));
    EXPECT_FALSE(IsUnguardedAddedDLFUSquareNear(*guarded.m_pNode, Sq("e4")));
}

TEST(MarkedGuardSquares, PromotedQueenRecently) {
    // 1. Kh2 b1=Q, then the kings and the queen shuffle: the queen promoted n Black moves back.
    TFenRoot root("8/8/8/8/8/k7/1p6/7K w - - 0 1", 11);
    root.StartSearch(2);
    EXPECT_FALSE(CameFromBlackPawnRecently(*root.m_pNode, Sq("b2"))) << "the root of a fresh problem";
    std::vector<TChessboard> line(20);
    TChessboard* pPrev = root.m_pNode;
    const char* aWhite[] = {"h1h2", "h2g2", "g2h2", "h2g2", "g2h2", "h2g2", "g2h2", "h2g2", "g2h2"};
    const char* aBlack[] = {"b2b1", "b1a1", "a1b1", "b1a1", "a1b1", "b1a1", "a1b1", "b1a1", "a1b1"};
    std::vector<bool> vFound;
    for (int i = 0; i < 9; ++i) {
        TChessboard& w = line[std::size_t(2 * i)];
        CopyChild(w, *pPrev);
        TMove mw = MakeMove(Sq(aWhite[i]), Sq(aWhite[i] + 2));
        ASSERT_TRUE(MakeWhiteMove(w, mw)) << aWhite[i];
        TChessboard& b = line[std::size_t(2 * i + 1)];
        CopyChild(b, w);
        TMove mb = MakeMove(Sq(aBlack[i]), Sq(aBlack[i] + 2), i == 0 ? FIG_QUEEN : 0);
        ASSERT_NE(MakeBlackMove(b, mb, 0), MAKE_REFUSED) << aBlack[i];
        vFound.push_back(CameFromBlackPawnRecently(b, b.m_lastMove.m_to));
        pPrev = &b;
    }
    // After Black's k-th move (k = 1 the promotion) the walk reaches it while k <= 7.
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(vFound[std::size_t(k - 1)], k <= 7) << "Black's move " << k;
}

}  // namespace
}  // namespace tarnwick
