// The reference mate solver against the key sets of the peer problem table (#2 rows here; #3 and
// #4 in the slow suite), and its mate/stalemate rules on small cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/perft.h"
#include "tests/core/reference_solver_rows.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

TEST(ReferenceSolver, MateIsCheckWithoutReplyAndStalemateIsNot) {
    struct TCase {
        const char* szName;
        const char* szFen;
        int nMoves;
        std::vector<std::string> keys;
    };
    const TCase aCases[] = {
        {"queen mate guarded by the king", "7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", 1, {"g1g7"}},
        {"rook mate on the back rank", "k7/8/1K6/8/8/8/8/2R5 w - - 0 1", 1, {"c1c8"}},
        // Qg6 leaves Black without a move but not in check: stalemate is not mate.
        {"stalemate is not mate", "7k/5K2/8/8/8/8/8/6Q1 w - - 0 1", 1, {"g1g7", "g1g8", "g1h1", "g1h2"}},
        {"no mate in one", "7k/8/8/8/8/8/8/K5Q1 w - - 0 1", 1, {}},
    };
    for (const TCase& c : aCases) {
        TFenPosition position(c.szFen, c.nMoves);
        std::vector<std::string> keys;
        for (const TMove& m : test::ReferenceMatingKeys(position.Node(), c.nMoves)) keys.push_back(MoveToUci(m));
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, c.keys) << c.szName;
    }
}

TEST(ReferenceSolver, AgreesWithThePeerKeysOfTheTwoMovers) {
    const int nRows = testing::CheckPeerRows(2);
    EXPECT_GE(nRows, 50);
}

}  // namespace
}  // namespace tarnwick
