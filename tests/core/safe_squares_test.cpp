// Safe-square counts of a Black queen or rook.
#include "core/safe_squares.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return String2Square(sz); }

// The expected counts stay at one per line of movement: on d4 the open queen has 27 moves but
// counts 8, the open rook 14 but counts 4. Taking an unguarded man counts, as with the knight on
// b8. In the last row each rook is guarded by its neighbours, so no capture is safe.
TEST(SafeSquares, DecidingCases) {
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        const char* m_szMan;
        bool m_bRook;
        int m_n;
    } aCases[] = {
        {"a queen in the open", "8/8/8/8/3q4/8/8/K6k w - -", "d4", false, 8},
        {"a rook in the open", "8/8/8/8/3r4/8/8/K6k w - -", "d4", true, 4},
        {"a queen walled in by her own men", "qn6/pp6/8/8/8/8/8/K6k w - -", "a8", false, 0},
        {"a rook beside an unguarded White knight", "rN6/p7/8/8/8/8/8/K6k w - -", "a8", true, 1},
        {"a queen facing a guarded rook on every side", "8/8/8/2RRR3/2RqR3/2RRR3/8/K6k w - -", "d4", false, 0},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 5);
        const TChessboard before = b;
        // White is to move in every row, so the count is asked for a man whose turn it is not.
        const int n = c.m_bRook ? CountSafeSquaresOfBlackRook(b, Sq(c.m_szMan)) : CountSafeSquaresOfBlackMan(b, Sq(c.m_szMan));
        EXPECT_EQ(n, c.m_n) << c.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
