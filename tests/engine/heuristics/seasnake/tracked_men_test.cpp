// Following men along a line: the first move of the line is not replayed when the first moves are
// chosen, a captured man drops out, and the problem's tracked men are listed where they stand.
#include "engine/heuristics/seasnake/tracked_men.h"

#include <gtest/gtest.h>

#include "core/make_move.h"
#include "problem/chess_problem.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

struct TLine {
    TChessboard m_root, m_child, m_grandchild, m_third;
    TLine() : m_root(FromFen("k7/8/8/8/8/8/6r1/K6R w - -", 7)) {
        m_child = m_root;
        m_child.m_pParent = &m_root;
        TMove w1 = MakeMove(Sq("h1"), Sq("h7"));
        EXPECT_TRUE(MakeWhiteMove(m_child, w1));
        m_grandchild = m_child;
        m_grandchild.m_pParent = &m_child;
        TMove b1 = MakeMove(Sq("g2"), Sq("g7"));
        EXPECT_EQ(MakeBlackMove(m_grandchild, b1, 0), MAKE_DONE);
        m_third = m_grandchild;
        m_third.m_pParent = &m_grandchild;
        TMove w2 = MakeMove(Sq("h7"), Sq("g7"));
        EXPECT_TRUE(MakeWhiteMove(m_third, w2));
    }
};

TEST(TrackedMen, AlongTheLine) {
    TLine line;
    EXPECT_EQ(TrackSquareAlongLine(line.m_root, Sq("h1")), Sq("h1"));
    EXPECT_EQ(TrackSquareAlongLine(line.m_child, Sq("h1")), Sq("h1")) << "the first move is not replayed";
    EXPECT_EQ(TrackSquareAlongLine(line.m_grandchild, Sq("g2")), Sq("g7"));
    EXPECT_EQ(TrackSquareAlongLine(line.m_third, Sq("g2")), 255) << "taken on g7";
    EXPECT_EQ(TrackSquareAlongLine(line.m_third, Sq("h7")), Sq("g7"));
    // From the root every move counts.
    EXPECT_EQ(line.m_third.TrackSquareFromRoot(Sq("h1")), Sq("g7"));
}

TEST(TrackedMen, ProblemList) {
    TLine line;
    TChessProblem problem;
    line.m_third.m_pProblem = &problem;
    TSquareList list;
    CollectTrackedMenSquares(line.m_third, list);
    EXPECT_EQ(list.m_count, 0) << "no tracked men";
    problem.m_TrackedMen = {std::uint8_t(Sq("h1")), std::uint8_t(Sq("g2")), std::uint8_t(Sq("a8"))};
    CollectTrackedMenSquares(line.m_third, list);
    // From the root: the rook went h1-h7-g7, the Black rook was taken, the king stayed.
    EXPECT_EQ(std::vector<std::uint8_t>(list.begin(), list.end()),
              (std::vector<std::uint8_t>{std::uint8_t(Sq("g7")), std::uint8_t(Sq("a8"))}));
    // With a first move chosen the line is followed from the position after it.
    problem.m_pFirstMoveIndications = std::make_unique<TFirstMoveIndications>();
    (*problem.m_pFirstMoveIndications)[MakeMove(Sq("h1"), Sq("h7"))] = {};
    problem.m_TrackedMen = {std::uint8_t(Sq("h7")), std::uint8_t(Sq("g2"))};
    TSquareList along;
    CollectTrackedMenSquares(line.m_third, along);
    EXPECT_EQ(std::vector<std::uint8_t>(along.begin(), along.end()), (std::vector<std::uint8_t>{std::uint8_t(Sq("g7"))}));
}

}  // namespace
}  // namespace tarnwick
