// Line tests and the king-move list routine of the short mating searches.
#include "engine/search/node/line_move_tests.h"

#include <gtest/gtest.h>

#include <string>

#include "core/node_small_tests.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using testing_oracle::FromFen;

// These tests cover three pieces of geometry: a line through a square to the Black king with a
// fitting White slider behind it, a diagonal judged by square numbers alone, and king steps that
// end two squares from the Black king. The first two only answer yes or no. The third appends to a
// caller's list and returns the new length, which the caller passes back in on the next call.
[[nodiscard]] int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(LineMoveTests, OpenLineToTheBlackKing) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        const char* szSquare;
        bool bOpen;
    };
    const TCase aCases[] = {
        {"between the king and a rook on its file", "4k3/8/8/8/8/8/8/K3R3 w - - 0 1", "e4", true},
        {"a bishop behind on the file", "4k3/8/8/8/8/8/8/K3B3 w - - 0 1", "e4", false},
        {"a queen behind on a diagonal", "4k3/8/6N1/7Q/8/8/8/K7 w - - 0 1", "g6", true},
        {"a rook behind on a diagonal", "4k3/8/6N1/7R/8/8/8/K7 w - - 0 1", "g6", false},
        {"off every line", "4k3/8/8/8/8/8/8/K3R3 w - - 0 1", "d5", false},
        {"a man between", "4k3/4p3/8/8/8/8/8/K3R3 w - - 0 1", "e4", false},
        {"the man on the square is not looked at", "4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", "e4", true},
        {"a Black rook behind", "4k3/8/8/8/8/8/8/K3r3 w - - 0 1", "e4", false},
        {"the king's own square", "4k3/8/8/8/8/8/8/K3R3 w - - 0 1", "e8", false},
    };
    for (const TCase& c : aCases) {
        const TChessboard b = FromFen(c.szFen, 3);
        EXPECT_EQ(IsOnOpenLineToBlackKing(b, Sq(c.szSquare)), c.bOpen) << c.szWhat;
    }
}

// c3 is 18, which is 18 from a1 (0) and 45 from h8 (63), both multiples of 9. For h1 (7) and the
// move a1-a2 the distances are 7 and 1, and the 1 rules it out.
TEST(LineMoveTests, MoveDiagonalBySquareNumbers) {
    EXPECT_TRUE(IsOnMoveDiagonal(Sq("e4"), MakeMove(Sq("e4"), Sq("e4"))));   // a pass on the square
    EXPECT_TRUE(IsOnMoveDiagonal(Sq("c3"), MakeMove(Sq("a1"), Sq("h8"))));   // the long diagonal
    EXPECT_TRUE(IsOnMoveDiagonal(Sq("h1"), MakeMove(Sq("a1"), Sq("a2"))) == false);
    EXPECT_TRUE(IsOnMoveDiagonal(Sq("a1"), MakeMove(Sq("h1"), Sq("h1"))));   // 7 apart, round the edge
}

TEST(LineMoveTests, KingMovesToDistanceTwo) {
    TChessboard b = FromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 3);
    TMove aMoves[16];
    EXPECT_EQ(AddKingMovesToDistanceTwo(b, aMoves, 0), 0);  // every step stays far away
    b = FromFen("8/8/4k3/8/8/4K3/8/8 w - - 0 1", 3);
    const std::uint8_t n = AddKingMovesToDistanceTwo(b, aMoves, 0);
    EXPECT_EQ(n, 3);  // d4, e4, f4
    for (int i = 0; i < int(n); ++i) EXPECT_EQ(KingDistance(aMoves[i].m_to, b.BlackKingSquare()), 2);
    // Passing n back in makes the first n entries count as already listed, so the same three steps
    // are recognised and the length stays 3.
    EXPECT_EQ(AddKingMovesToDistanceTwo(b, aMoves, n), n);  // nothing twice
}

}  // namespace
}  // namespace tarnwick
