// The Black pawn breakthrough test on small boards: pawns stopped by their own pawns, pawns White
// can win at once, a capture onto the 1st rank, and the side flag of a lone blocking piece.
#include "engine/search/node/black_pawn_breakthrough.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return SquareOf(sz[0] - 'a', sz[1] - '1'); }

TEST(BlackPawnBreakthrough, Table) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nPlies;
        const char* m_szPawn;
        int m_nExpected;
        int m_nFlag;
    };
    const TRow aRows[] = {
        {"a Black pawn further down the file", "k7/8/8/4p3/8/4p3/8/K7 w - -", 5, "e5", 0, 0},
        {"a free run to the 1st rank", "k7/8/8/4p3/8/8/8/K7 w - -", 5, "e5", 1, 0},
        {"a White pawn attacks it, the walk is free", "k7/8/8/4p3/3P4/8/8/K7 w - -", 5, "e5", 254, 0},
        {"b2 takes on a1 where White does not reach", "8/8/8/8/8/8/1pK5/N6k b - -", 4, "b2", 1, 0},
        {"a1 covered: the king beside b1 stops it", "R7/8/8/8/8/8/1pK5/N6k b - -", 4, "b2", 0, 0},
        {"a lone knight in front, nothing else near", "k7/8/8/4p3/8/8/4N3/K7 w - -", 5, "e5", 0, 1},
        {"a lone knight in front, the White king below beside it", "k7/8/8/4p3/8/8/4N3/3K4 w - -", 5, "e5", 0, 0},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, r.m_nPlies);
        const TChessboard before = b;
        const int p = Sq(r.m_szPawn);
        std::uint8_t ucFlag = 0;
        EXPECT_EQ(TestBlackPawnBreakthrough(b, FileOf(p), RankOf(p), &ucFlag), r.m_nExpected) << r.m_szWhat;
        EXPECT_EQ(ucFlag, r.m_nFlag) << r.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << r.m_szWhat;
        // Without the flag every flag case answers 0 as well.
        EXPECT_EQ(TestBlackPawnBreakthroughAt(b, FileOf(p), RankOf(p)), r.m_nExpected) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
