// The guards' moves under the sea snake: a White man that alone keeps a frozen Black man off some
// squares may move only where White can still take that man there.
#include "engine/heuristics/seasnake/sea_snake_covering_moves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "problem/chess_problem.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using test_heuristics::TSearchRoot;

std::uint8_t Sq(const char* sz) { return std::uint8_t(String2Square(sz)); }

std::set<std::string> Destinations(const TMove* pMoves, int nFrom, int nTo) {
    std::set<std::string> s;
    for (int i = nFrom; i < nTo; ++i) s.insert(SquareToString(pMoves[i].m_to));
    return s;
}

TEST(SeaSnakeCoveringMoves, TheGuardKeepsTheKnightOffItsSquares) {
    // The rook d1 alone keeps the knight e5 off d3.
    TSearchRoot r("7k/8/8/4n3/8/8/8/K2R4 w - -", 29);
    TChessProblem problem;
    r.m_node.m_pProblem = &problem;
    TSquareList d3;
    d3.Add(Sq("d3"));
    const TChessboard before = r.m_node;
    TMove a[kMaxMovesPerNode];

    // No duties: nothing added.
    EXPECT_EQ(GenerateTrackedMenCoveringMoves(r.m_node, 0, a), 0);

    // The rook stays on the d-file, off d3 itself (the knight would take it there unanswered).
    problem.m_SeaSnakeGuardDuties[Sq("d1")][Sq("e5")] = d3;
    int n = GenerateTrackedMenCoveringMoves(r.m_node, 0, a);
    EXPECT_EQ(Destinations(a, 0, n), (std::set<std::string>{"D2", "D4", "D5", "D6", "D7", "D8"}));
    for (int i = 0; i < n; ++i) EXPECT_EQ(a[i].m_from, Sq("d1"));
    EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0);

    // A move already listed is not added twice.
    a[0] = MakeMove(Sq("d1"), Sq("d2"));
    n = GenerateTrackedMenCoveringMoves(r.m_node, 1, a);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(Destinations(a, 1, n), (std::set<std::string>{"D4", "D5", "D6", "D7", "D8"}));

    // A duty whose Black man is no longer on its square binds nothing: every rook move.
    problem.m_SeaSnakeGuardDuties.clear();
    problem.m_SeaSnakeGuardDuties[Sq("d1")][Sq("e6")] = d3;
    n = GenerateTrackedMenCoveringMoves(r.m_node, 0, a);
    EXPECT_EQ(n, 13);

    // A guard that is gone gives nothing.
    problem.m_SeaSnakeGuardDuties.clear();
    problem.m_SeaSnakeGuardDuties[Sq("c1")][Sq("e5")] = d3;
    EXPECT_EQ(GenerateTrackedMenCoveringMoves(r.m_node, 0, a), 0);
    r.m_node.m_pProblem = nullptr;
}

}  // namespace
}  // namespace tarnwick
