// When the cut of the Black queen's repeated checks is dropped at the root: without a Black queen,
// and where White's material outweighs twice Black's beyond one queen (Black keeping two pieces
// or more); short searches keep it.
#include "engine/search/queen_check_twice.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using testing_oracle::FromFen;

TEST(QueenCheckTwice, MaterialDecidesWhetherTheCutStays) {
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nPlies;
        bool m_bNeeded;
    } kCases[] = {
        {"no Black queen", "kr6/8/8/8/8/8/8/KQ6 w - -", 19, false},
        // Black: queen and rook, 14; the bound is 2 x (14 - 9) = 10.
        {"queen against queen and rook: 9, not above 10", "kr5q/8/8/8/8/8/8/KQ6 w - -", 19, true},
        {"queen and pawn: 10, not above 10", "kr5q/8/8/8/8/8/P7/KQ6 w - -", 19, true},
        {"queen and two pawns: 11, above 10", "kr5q/8/8/8/8/8/PP6/KQ6 w - -", 19, false},
        {"a lone Black queen is no piece pair", "k6q/8/8/8/8/8/PP6/KQQ5 w - -", 9, true},
        {"a short search keeps the cut", "k6q/8/8/8/8/8/8/KQ6 w - -", 9, true},
    };
    for (const auto& c : kCases) {
        const TChessboard b = FromFen(c.m_szFen, c.m_nPlies);
        EXPECT_EQ(IsQueenCheckTwiceHeuristicNeeded(b), c.m_bNeeded) << c.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
