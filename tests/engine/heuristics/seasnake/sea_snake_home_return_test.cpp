// After White took a promoted man and put the stop piece on the stop square, the generator asks
// the budgeted search for a short mate while one Black piece roams away from home. Here the rook
// that left f8 answers Re8+ by going back home, and the knight covers it there: no mate, so the
// generator must not claim one, whichever man it follows.
#include <gtest/gtest.h>

#include "core/heuristic_flags.h"
#include "engine/heuristics/seasnake/sea_snake_budgeted_mate.h"
#include "engine/heuristics/seasnake/sea_snake_candidates.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/played_line.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

std::uint8_t Sq(const char* sz) { return std::uint8_t(String2Square(sz)); }

// e2-e1=Q Rxe1, a3-a2 Nd3-b2 (the stop piece onto the stop square beside the king on its second
// rank), and the rook leaves home for f3 while the a-pawn is about to queen.
const char* const kKnightCoversHome = "5r1k/3n2pp/8/8/8/p2N4/2K1p3/3R4 b - -";
// The same with the knight on b8: going home no longer holds, Re8+ Rf8 Rxf8 mates.
const char* const kHomeUncovered = "1n3r1k/6pp/8/8/8/p2N4/2K1p3/3R4 b - -";

struct THomeReturnLine {
    test::TPlayedLine m_line;
    TChessboard& m_root;
    TChessboard* m_pNode = nullptr;
    explicit THomeReturnLine(const char* szFen) : m_line(szFen, 7), m_root(m_line.Node()) {
        AttachSearchData(m_root);
        TSeaSnakeState& record = ThreadState(m_root).m_SeaSnake;
        record.m_FirstSquare = Sq("g8");  // a pendulum off the board: nothing on its squares
        record.m_SecondSquare = Sq("h8");
        record.m_ManCode = BLACK_BISHOP;
        record.m_bWatchedManSet = 1;
        record.m_WatchedSquare = Sq("b2");
        record.m_WatchedManCode = WHITE_KNIGHT;
        for (const char* szMove : {"e2e1q", "d1e1", "a3a2", "d3b2"}) m_line.Play(szMove);
        m_pNode = &m_line.Play("f8f3");
    }
    ~THomeReturnLine() { FreeSearchData(m_root); }
    THomeReturnLine(const THomeReturnLine&) = delete;
    THomeReturnLine& operator=(const THomeReturnLine&) = delete;
};

TEST(SeaSnakeHomeReturn, RookGoingHomeKeepsTheMateFlagClear) {
    THomeReturnLine line(kKnightCoversHome);
    TChessboard& node = *line.m_pNode;
    ASSERT_EQ(node.m_nMoves, 9);
    // The refutation: Re8+ is met by Rf8 (home) or Nf8, and Rxf8+ Nxf8 is no mate.
    {
        TChessboard plain = node;
        plain.Heur = 0;
        plain.HeurParams = 0;
        EXPECT_FALSE(test::ReferenceWhiteMates(plain, 3));
    }
    for (const bool bTracked : {true, false}) {
        TChessboard probe = node;
        EXPECT_FALSE(BudgetedMateSearchRoot(probe, bTracked ? Sq("f3") : 255, bTracked ? Sq("f8") : 255))
            << "tracked " << bTracked;
    }
    node.Heur = SH_SEASNAKE;
    node.HeurParams = ComputeHeurParams(node);
    TMove aMoves[kMoveListCapacity];
    const TSeaSnakeCandidates c = GenerateWhiteCandidateMoves(node, aMoves);
    EXPECT_EQ(c.m_bMate, 0);
    EXPECT_GT(c.m_nCount, 0);
}

// The control: with home uncovered the same line is a mate in two, which the budgeted search
// proves and the generator reports with Re8+ leading the list.
TEST(SeaSnakeHomeReturn, UncoveredHomeGivesTheProvedMate) {
    THomeReturnLine line(kHomeUncovered);
    TChessboard& node = *line.m_pNode;
    {
        TChessboard plain = node;
        plain.Heur = 0;
        plain.HeurParams = 0;
        EXPECT_TRUE(test::ReferenceWhiteMates(plain, 2));
    }
    node.Heur = SH_SEASNAKE;
    node.HeurParams = ComputeHeurParams(node);
    TMove aMoves[kMoveListCapacity];
    const TSeaSnakeCandidates c = GenerateWhiteCandidateMoves(node, aMoves);
    EXPECT_EQ(c.m_bMate, 1);
    ASSERT_GT(c.m_nCount, 0);
    EXPECT_EQ(aMoves[0].m_from, Sq("e1"));
    EXPECT_EQ(aMoves[0].m_to, Sq("e8"));
}

}  // namespace
}  // namespace tarnwick
