// The longest defence of a lost position, checked against the reference solver after the keys
// of the peer set's two- and three-movers.
#include "solving/longest_defence.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/fen.h"
#include "engine/search/main/best_defence.h"
#include "solving/user_moves.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

TEST(LongestDefence, HoldsOutAsLongAsTheReferenceSays) {
    int nChecked = 0, nWithChoice = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves < 2 || row.m_nMoves > 3 || row.m_keysUci.empty()) continue;
        SCOPED_TRACE(row.m_sId);
        TFenRoot root(row.m_sFen, row.m_nMoves);
        TMove key{};
        for (const TMove& m : GuiLegalMoves(*root.m_pNode))
            if (MoveToLongAlgebraic(m) == row.m_keysUci.front()) key = m;
        TChessboard after;
        ASSERT_TRUE(MakeGuiMove(*root.m_pNode, key, after));
        if (IsCheckmated(after)) continue;
        const TLongestDefence d = FindLongestDefence(after);
        ASSERT_TRUE(d.m_bComplete);
        // The reference: each reply's shortest mate.
        int nLongest = 0;
        std::vector<std::string> vExpected;
        for (const TMove& reply : GuiLegalMoves(after)) {
            TChessboard child;
            ASSERT_TRUE(MakeGuiMove(after, reply, child));
            int nMate = 0;
            for (int k = 1; k < row.m_nMoves && nMate == 0; ++k) {
                TFenRoot passed(GetFENString(child, false), k);
                if (test::ReferenceWhiteMates(*passed.m_pNode, k)) nMate = k;
            }
            ASSERT_GT(nMate, 0) << "the key mates after every reply";
            if (nMate > nLongest) nLongest = nMate, vExpected.clear();
            if (nMate == nLongest) vExpected.push_back(MoveToLongAlgebraic(reply));
        }
        std::vector<std::string> vFound;
        for (const TMove& m : d.m_vBest) vFound.push_back(MoveToLongAlgebraic(m));
        std::sort(vFound.begin(), vFound.end());
        std::sort(vExpected.begin(), vExpected.end());
        EXPECT_EQ(d.m_nMateMoves, nLongest);
        EXPECT_EQ(vFound, vExpected);
        ++nChecked;
        nWithChoice += nLongest > 1 ? 1 : 0;
        if (nChecked >= 30) break;
    }
    EXPECT_GE(nChecked, 15);
    EXPECT_GE(nWithChoice, 3);
}

TEST(LongestDefence, AReplyThatEscapesIsReportedAlone) {
    // Not lost: Black's king escapes every mate within one move after Kb8.
    TSearchEngineInstalled engine;
    TChessProblem problem;
    std::string sError;
    ASSERT_TRUE(SetUpDefenceFromFen(problem, "k7/8/8/8/8/8/8/K6R b - - 0 1", 1, sError)) << sError;
    const TLongestDefence d = FindLongestDefence(*problem.GetPosition());
    EXPECT_TRUE(d.m_bComplete);
    EXPECT_EQ(d.m_nMateMoves, 0);
    EXPECT_EQ(d.m_vBest.size(), 1u);
    // A stop leaves it undecided.
    const std::atomic<bool> bStop{true};
    EXPECT_FALSE(FindLongestDefence(*problem.GetPosition(), &bStop).m_bComplete);
}

// An under-promotion named first gives way to the queen promotion of the same pawn move; other
// lists stay as they are.
TEST(LongestDefence, AQueenPromotionIsShownBeforeTheSameUnderPromotion) {
    const TMove knight = MakeMove(8, 0, FIG_KNIGHT), queen = MakeMove(8, 0, FIG_QUEEN), rook = MakeMove(8, 0, FIG_ROOK);
    const TMove other = MakeMove(9, 1, FIG_QUEEN), king = MakeMove(60, 61);
    const struct {
        std::vector<TMove> m_vIn, m_vOut;
    } rows[] = {
        {{knight, king, queen}, {queen, king, knight}},
        {{rook, queen, knight}, {queen, rook, knight}},
        {{knight, other}, {knight, other}},        // the queen of another pawn move
        {{queen, knight}, {queen, knight}},        // a queen already first
        {{king, knight, queen}, {king, knight, queen}},
        {{knight}, {knight}},
    };
    for (const auto& r : rows) {
        std::vector<TMove> v = r.m_vIn;
        PreferQueenPromotion(v);
        ASSERT_EQ(v.size(), r.m_vOut.size());
        for (std::size_t i = 0; i < v.size(); ++i) EXPECT_TRUE(IsSameMove(v[i], r.m_vOut[i])) << i;
    }
}

}  // namespace
}  // namespace tarnwick
