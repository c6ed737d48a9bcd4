// Ranking of groups of equal men: fixed ranks and the bijection over every instance.
#include "tables/combination_index.h"

#include <gtest/gtest.h>

namespace tarnwick::tables {
namespace {

TEST(CombinationIndex, DocumentedRanks) {
    struct TCase {
        std::uint32_t nGroup;
        bool bPawns;
        std::vector<std::uint8_t> aSquares;
        std::uint64_t nRank;
    };
    // Ranks follow lexicographic order of the ascending squares. For two pieces, the pairs
    // starting with square 0 take ranks 0 to 62, so {1, 2} gets 63; the last pair gets 64 * 63 / 2
    // - 1 = 2015. Pawn squares run from 8 to 55, so {8, 9, 10} is rank 0.
    const TCase aCases[] = {
        {5, false, {0, 1, 2, 3, 4}, 0},       {5, false, {59, 60, 61, 62, 63}, 7624511},
        {2, false, {0, 1}, 0},                {2, false, {0, 63}, 62},
        {2, false, {1, 2}, 63},               {2, false, {62, 63}, 2015},
        {3, true, {8, 9, 10}, 0},             {3, true, {53, 54, 55}, 17295},
        {2, true, {8, 9}, 0},                 {2, true, {54, 55}, 1127},
        {4, false, {60, 61, 62, 63}, 635375}, {5, true, {51, 52, 53, 54, 55}, 1712303},
    };
    for (const TCase& c : aCases) {
        const auto p = MakeCombinationMapping(c.nGroup, c.bPawns);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->SetToIndex(c.aSquares.data()), c.nRank) << c.nGroup << (c.bPawns ? " pawns" : " pieces");
    }
    const auto p = MakeCombinationMapping(3, true);
    // The two directions use different numbering for pawns: SetToIndex takes board squares, while
    // the row counts from 0 at square 8, so rank 0 reads 0, 1, 2.
    const std::uint8_t* pRow = p->IndexToSet(0);
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(pRow, pRow + 3), (std::vector<std::uint8_t>{0, 1, 2}));
    // The count itself is the first index past the end and gives null, as do group sizes just
    // outside 2 to 5.
    EXPECT_EQ(p->IndexToSet(p->GetCombinationCount()), nullptr);
    EXPECT_EQ(MakeCombinationMapping(1, false), nullptr);
    EXPECT_EQ(MakeCombinationMapping(6, true), nullptr);
}

// rank(unrank(i)) = i for every index of all eight instances; the rows are strictly
// ascending, in range and in lexicographic order.
TEST(CombinationIndex, RankOfUnrankIsTheIdentity) {
    for (bool bPawns : {false, true})
        for (std::uint32_t k = 2; k <= 5; ++k) {
            const auto p = MakeCombinationMapping(k, bPawns);
            const std::uint32_t nRange = bPawns ? 48 : 64, nFirst = bPawns ? 8 : 0;
            // Checked before the loop, which takes its bound from this count.
            ASSERT_EQ(p->GetCombinationCount(), Binomial(nRange, k));
            std::vector<std::uint8_t> aPrev;
            for (std::uint64_t i = 0; i < p->GetCombinationCount(); ++i) {
                const std::uint8_t* pRow = p->IndexToSet(i);
                std::uint8_t aSquares[5];
                for (std::uint32_t j = 0; j < k; ++j) {
                    // Shifts the row back to board squares before ranking: a pawn entry of 47
                    // becomes square 55.
                    aSquares[j] = std::uint8_t(pRow[j] + nFirst);
                    ASSERT_LT(pRow[j], nRange);
                    if (j > 0) {
                        ASSERT_LT(pRow[j - 1], pRow[j]);
                    }
                }
                std::vector<std::uint8_t> aRow(pRow, pRow + k);
                if (i > 0) {
                    // Vectors compare lexicographically, so strict growth also rules out a
                    // repeated row; with the binomial count, each set then appears exactly once.
                    ASSERT_LT(aPrev, aRow);
                }
                aPrev = std::move(aRow);
                ASSERT_EQ(p->SetToIndex(aSquares), i) << "k " << k << (bPawns ? " pawns" : " pieces");
            }
        }
}

}  // namespace
}  // namespace tarnwick::tables
