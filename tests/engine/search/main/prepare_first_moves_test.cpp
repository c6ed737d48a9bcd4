// The position preparation: the answer-count order keeps every key, drops only moves that cannot
// mate, marks moves with few answers without touching their promotion kind; the hopeless bishop
// ending; the mobility adjustment and the tablebase filter.
#include "engine/search/main/prepare_first_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/make_move.h"
#include "engine/state/move_lists.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

struct TRoot : TFenRoot {
    TRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) {}
    std::vector<TMove> Prepare(int* pProven = nullptr) {
        TMove aMoves[kMoveListCapacity + 8];
        const int nCount = GenerateAllWhiteMoves(*m_pNode, aMoves);
        int nProven = -1;
        const int nOut = PrepareFirstMoves(*m_pNode, nCount, aMoves, &nProven);
        if (pProven) *pProven = nProven;
        return std::vector<TMove>(aMoves, aMoves + nOut);
    }
};

bool Contains(const std::vector<TMove>& v, const std::string& sMove) {
    return std::any_of(v.begin(), v.end(), [&](const TMove& m) { return MoveToLongAlgebraic(m) == sMove; });
}

// Every peer problem up to four moves: each key stays in the list, no move appears twice, each
// move is legal, scores ascend, and a key below 2 carries the mark (low five bits untouched).
TEST(PrepareFirstMoves, KeepsEveryKeyOfThePeerProblems) {
    const auto rows = test::PeerTable();
    ASSERT_FALSE(rows.empty());
    int nChecked = 0;
    for (const auto& row : rows) {
        if (row.m_nMoves > 4) continue;
        TRoot root(row.m_sFen, row.m_nMoves);
        TMove aAll[kMoveListCapacity + 8];
        const int nAll = GenerateAllWhiteMoves(*root.m_pNode, aAll);
        int nProven = -1;
        const std::vector<TMove> v = root.Prepare(&nProven);
        EXPECT_EQ(nProven, 0);
        EXPECT_EQ(root.m_pNode->Heur, 0u);
        for (const std::string& sKey : row.m_keysUci) EXPECT_TRUE(Contains(v, sKey)) << row.m_sId << " lost " << sKey;
        EXPECT_LE(int(v.size()), nAll);
        for (std::size_t i = 0; i < v.size(); ++i) {
            const TMove& m = v[i];
            const bool bListed = std::any_of(aAll, aAll + nAll, [&](const TMove& a) {
                return IsSameMove(a, m) && a.PromotionKind() == (m.m_promotion & MOVE_PROMOTION_MASK);
            });
            EXPECT_TRUE(bListed) << row.m_sId << " " << MoveToLongAlgebraic(m);
            if (m.m_score < 2) {
                EXPECT_NE(m.m_promotion & MOVE_MARK_WHITE, 0) << row.m_sId << " " << MoveToLongAlgebraic(m);
            }
            if (i > 0) {
                EXPECT_LE(v[i - 1].m_score, m.m_score) << row.m_sId;
            }
            for (std::size_t j = i + 1; j < v.size(); ++j) EXPECT_FALSE(IsSameMove(v[i], v[j])) << row.m_sId;
            TChessboard& child = PrepareChild(*root.m_pNode);
            TMove made = m;
            EXPECT_TRUE(MakeWhiteMove(child, made)) << row.m_sId << " " << MoveToLongAlgebraic(m);
        }
        ++nChecked;
    }
    EXPECT_GT(nChecked, 100);
}

TEST(PrepareFirstMoves, FewAnswersFirstAndStalematingMovesDropped) {
    // 1.Qb6+?? and 1.Qc7 stalemate-free tries against the lone king in the corner: Qb6 and Qc7
    // stalemate (no answer, no check) and leave the list; the mates in one (no answer, check)
    // come first with score 0 and the mark.
    TRoot root("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 2);
    const std::vector<TMove> v = root.Prepare();
    ASSERT_FALSE(v.empty());
    EXPECT_FALSE(Contains(v, "c1c7"));  // stalemate
    EXPECT_TRUE(Contains(v, "c1h1"));   // mate in one
    EXPECT_EQ(v.front().m_score, 0);
    EXPECT_NE(v.front().m_promotion & MOVE_MARK_WHITE, 0);
    for (std::size_t i = 1; i < v.size(); ++i) EXPECT_LE(v[i - 1].m_score, v[i].m_score);

    // A promotion keeps its kind under the mark.
    TRoot promo("k7/2P5/1K6/8/8/8/8/8 w - - 0 1", 2);
    for (const TMove& m : promo.Prepare()) {
        if (m.m_from == 50) {
            EXPECT_NE(m.PromotionKind(), 0) << MoveToLongAlgebraic(m);
        }
    }
}

TEST(PrepareFirstMoves, HopelessBishopEnding) {
    struct TCase {
        const char* szFen;
        bool bHopeless;
    };
    const TCase aCases[] = {
        {"k7/8/8/8/8/8/8/B1B1K3 w - - 0 1", true},     // a1 and c1: both dark squares
        {"k7/8/8/8/8/8/8/BB2K3 w - - 0 1", false},     // a1 dark, b1 light
        {"k7/8/8/8/8/8/8/B3K3 w - - 0 1", true},       // one bishop
        {"k7/8/8/8/8/8/8/B1BBK3 w - - 0 1", false},    // a third bishop of the other colour
        {"k7/p7/8/8/8/8/8/B1B1K3 w - - 0 1", false},   // Black has a pawn
    };
    for (const TCase& c : aCases) {
        TRoot root(c.szFen, 3);
        EXPECT_EQ(IsHopelessBishopEnding(*root.m_pNode), c.bHopeless) << c.szFen;
        int nProven = -1;
        const std::vector<TMove> v = root.Prepare(&nProven);
        EXPECT_EQ(v.empty(), c.bHopeless) << c.szFen;
        EXPECT_EQ(nProven, 0) << c.szFen;
    }
}

TEST(PrepareFirstMoves, MobilityAdjustmentAndTablebaseFilter) {
    // Rook a1: from a1 it reaches 7 + 7 squares; after a1-a4 (rank 4 open) still 14: no change.
    // From a1 behind own pawns (reach 1) to d1 with an open file: the count falls, not below 2.
    TRoot root("k7/8/8/8/8/8/PP6/R3K3 w - - 0 1", 3);
    TChessboard& node = *root.m_pNode;
    int n = 1;
    AdjustAnswerCountForMobility(node, MakeMove(0, 3), n);
    EXPECT_EQ(n, 1);  // below 2: untouched
    n = 3;
    AdjustAnswerCountForMobility(node, MakeMove(0, 3), n);
    EXPECT_EQ(n, 2);  // gains 7 squares of reach: 3 - 2 = 1, held at 2
    n = 20;
    AdjustAnswerCountForMobility(node, MakeMove(0, 3), n);
    EXPECT_EQ(n, 18);
    n = 20;
    AdjustAnswerCountForMobility(node, MakeMove(4, 12), n);  // the king: no change
    EXPECT_EQ(n, 20);

    TMove aMoves[3] = {MakeMove(0, 1), MakeMove(0, 2), MakeMove(0, 3)};
    TTablebaseMoves tb;
    EXPECT_EQ(KeepTablebaseWinningMoves(node, aMoves, 3, tb), 3);
    tb[0].insert(MakeMove(0, 1));
    tb[9].insert(MakeMove(0, 2));  // mate in 9 plies: longer than the node's 5
    EXPECT_EQ(KeepTablebaseWinningMoves(node, aMoves, 3, tb), 3);
    tb[5].insert(MakeMove(0, 3));
    tb[-32768].insert(MakeMove(0, 1));
    // An answer only reorders: the claimed mate in 5 first, the unknown value next, the long
    // mate last; no move leaves the list.
    ASSERT_EQ(KeepTablebaseWinningMoves(node, aMoves, 3, tb), 3);
    EXPECT_TRUE(IsSameMove(aMoves[0], MakeMove(0, 3)));
    EXPECT_TRUE(IsSameMove(aMoves[1], MakeMove(0, 1)));
    EXPECT_TRUE(IsSameMove(aMoves[2], MakeMove(0, 2)));
}

TEST(PrepareFirstMoves, GuardsAndPressureNearTheBlackKing) {
    // Black king h8, the Black knight f7 covers h6 (a pinned man would not count); the White
    // queen b1 presses on g6 and h7.
    TRoot root("7k/5n2/8/8/8/8/8/1Q2K3 w - - 0 1", 2);
    EXPECT_GT(CountBlackGuardsNearBlackKing(*root.m_pNode), 0);
    EXPECT_GT(CountWhitePressureNearBlackKing(*root.m_pNode), 0);
    TRoot bare("7k/8/8/8/8/8/8/K7 w - - 0 1", 2);
    EXPECT_EQ(CountBlackGuardsNearBlackKing(*bare.m_pNode), 0);
    EXPECT_EQ(CountWhitePressureNearBlackKing(*bare.m_pNode), 0);
}

}  // namespace
}  // namespace tarnwick
