#include "problem/sort_matching.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/fen.h"
#include "core/make_move.h"
#include "problem/chess_problem.h"
#include "problem/moves_line.h"

namespace tarnwick {
namespace {

// A short line from "k7/8/8/8/8/8/8/K5Q1": 1.Qg1-g7 Ka8-b8 2.Qg7-b7+ (the queen can be taken).
class SortMatching : public ::testing::Test {
protected:
    void SetUp() override {
        bool b1 = false, b2 = false;
        ASSERT_TRUE(ParseFEN(m_aNodes[0], "k7/8/8/8/8/8/8/K5Q1", b1, b2));
        m_aNodes[0].m_nMoves = m_aNodes[0].m_nRootMoves = 5;
        Play(1, MakeMove(6, 54));
        Play(2, MakeMove(56, 57));
        Play(3, MakeMove(54, 49));
    }
    void Play(int i, TMove move) {
        TChessboard& parent = m_aNodes[i - 1];
        ASSERT_TRUE(FindLegalMove(parent, move));
        std::memcpy(static_cast<void*>(&m_aNodes[i]), &parent, sizeof(TChessboard));
        m_aNodes[i].m_pParent = &parent;
        const bool bMade = parent.WhiteToMove() ? MakeWhiteMove(m_aNodes[i], move) != 0
                                                : MakeBlackMove(m_aNodes[i], move, 1) != 0;
        ASSERT_TRUE(bMade);
    }
    std::uint8_t Rate(const char* szList, std::int16_t nNumber) {
        TSortIndications ind;
        ParseSortIndications(ind, szList);
        return RateSortIndications(ind, nNumber, m_aNodes[2], m_aNodes[3], m_aNodes[3].m_lastMove);
    }
    TChessboard m_aNodes[4];
};

TEST_F(SortMatching, ElementsAgainstTheSecondMove) {
    EXPECT_EQ(Rate("2.Qg7-b7", 2), 1);
    EXPECT_EQ(Rate("~2.Qb7", 2), 255);
    EXPECT_EQ(Rate("2.Qb7+", 2), 1);
    EXPECT_EQ(Rate("2.Qb7++", 2), 0);       // no double check
    EXPECT_EQ(Rate("2.Qb7*", 2), 0);        // the king takes the queen: not safe
    EXPECT_EQ(Rate("2.Q:b7", 2), 0);        // no capture
    EXPECT_EQ(Rate("2.Rb7", 2), 0);         // another piece
    EXPECT_EQ(Rate("2.Qb6", 2), 0);
    EXPECT_EQ(Rate("Qb7", 2), 1);           // number 0 applies to every move
    EXPECT_EQ(Rate("3.Qb7", 2), 0);
    // Earlier moves must have met their own elements.
    EXPECT_EQ(Rate("1.Qg1-g7; 2.Qb7", 2), 1);
    EXPECT_EQ(Rate("1.Qg1-g2; 2.Qb7", 2), 0);
}

TEST_F(SortMatching, VariantPaths) {
    TVariant v;
    ParseVariantLine(v, L"{v} Qg1-g7 Ka8-b8 Qg7-b7", false);
    EXPECT_TRUE(IsNodePathMatchingMoves(v, m_aNodes[2], 2));
    EXPECT_FALSE(IsNodePathMatchingMoves(v, m_aNodes[1], 2));  // the path is shorter
    TSortIndications ind;
    ind.AddVariant(v);
    EXPECT_EQ(RateSortIndications(ind, 2, m_aNodes[2], m_aNodes[3], m_aNodes[3].m_lastMove), 1);
    TVariant w;
    ParseVariantLine(w, L"{w} Qg1-g8 Ka8-b8 Qg7-b7", false);
    TSortIndications other;
    other.AddVariant(w);
    EXPECT_EQ(RateSortIndications(other, 2, m_aNodes[2], m_aNodes[3], m_aNodes[3].m_lastMove), 0);
}

TEST(ExpectedSortWhiteMoves, FirstDifferenceIsMarkedAndStops) {
    TChessProblem p;
    p.m_vExpectedSortWhiteMoves.m_moves = {MakeMove(1, 2), MakeMove(3, 4), MakeMove(5, 6)};
    const TMove aList[] = {MakeMove(1, 2), MakeMove(3, 5), MakeMove(5, 6)};
    MatchExpectedSortWhiteMoves(p, aList, 3, nullptr);
    EXPECT_EQ(p.GetRunState().m_eState, RunState::Stop);
    EXPECT_EQ(CheckExpectedSortWhiteMoves(p), "ExpectedSortWhiteMoves failed: move 2");
    EXPECT_EQ(CheckExpectedSortWhiteMoves(p), "");
    EXPECT_EQ(p.m_vExpectedSortWhiteMoves.m_moves[1].m_from, 3);

    TChessProblem q;
    q.m_vExpectedSortWhiteMoves.m_moves = {MakeMove(1, 2)};
    q.m_nOptions = OPT_EXPECTEDSORTWHITEMOVES;
    MatchExpectedSortWhiteMoves(q, aList, 3, nullptr);
    EXPECT_EQ(q.GetRunState().m_eState, RunState::Run);
    q.m_nOptions |= OPT_EXPECTEDSORTWHITEMOVESONLY;
    MatchExpectedSortWhiteMoves(q, aList, 3, nullptr);
    EXPECT_EQ(q.GetRunState().m_eState, RunState::Stop);
    EXPECT_EQ(CheckExpectedSortWhiteMoves(q), "");
    // Mirrored: the expected squares are mirrored before the comparison.
    TChessProblem r;
    r.m_bMirrored = 1;
    r.m_vExpectedSortWhiteMoves.m_moves = {MakeMove(6, 5)};
    MatchExpectedSortWhiteMoves(r, aList, 3, nullptr);
    EXPECT_EQ(r.GetRunState().m_eState, RunState::Run);
}

TEST(RememberCandidatePosition, StoresTheReachedPosition) {
    TChessProblem p;
    bool b1 = false, b2 = false;
    ASSERT_TRUE(ParseFEN(*p.GetPosition(), "k7/8/8/8/8/8/8/K5Q1", b1, b2));
    p.SetPlies(3);
    TSquareList squares;
    squares.Add(10);
    RememberCandidatePosition(p, *p.GetPosition(), MakeMove(6, 54), squares);
    ASSERT_TRUE(p.IsFirstMoveSelected(MakeMove(6, 54)));
    const TFirstMoveIndication& v = p.m_pFirstMoveIndications->at(MakeMove(6, 54));
    TChessboard reached;
    std::memcpy(static_cast<void*>(&reached), v.m_aNode.data(), sizeof(TChessboard));
    EXPECT_EQ(reached.m_board[54], WHITE_QUEEN);
    EXPECT_EQ(reached.m_board[6], EMPTY);
    EXPECT_EQ(v.m_Squares.Size(), 1u);
}

}  // namespace
}  // namespace tarnwick
