// The confining double check: a battery opened with a double check that leaves the Black king at
// most two flights, each leading again to at most two.
#include "engine/heuristics/probes/confining_double_check.h"

#include <gtest/gtest.h>

#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using testing_oracle::FromFen;

TEST(ConfiningDoubleCheck, Table) {
    const struct {
        const char* m_szFen;
        bool m_bExpected;
        const char* m_szWhy;
    } kCases[] = {
        {"7k/8/5K2/8/7N/8/8/7R w - -", true, "Ng6 double check: g8 the one flight, and from g8 none"},
        {"7k/8/8/8/7N/8/8/K6R w - -", false, "the step to g7 reaches four flights"},
        {"7k/8/5K2/7N/8/8/8/7R w - -", false, "the knight h5 has no checking square"},
        {"7k/8/5K2/8/7N/8/8/8 w - -", false, "no rear piece: no battery"},
        {"7k/8/5K2/8/7N/8/8/6BR w - -", true, "a second White piece changes nothing"},
        // The same battery along the rank, with the queen behind the knight.
        {"8/8/8/8/8/5K2/8/Q2N3k w - -", true, "Nf2 double check along the first rank"},
        {"8/8/8/8/8/5K2/8/B2N3k w - -", false, "a bishop cannot be the rear piece on a rank"},
    };
    for (const auto& c : kCases) {
        TChessboard node = FromFen(c.m_szFen, 13);
        AttachSearchData(node);
        const TChessboard before = node;
        EXPECT_EQ(HasConfiningDoubleCheck(node), c.m_bExpected) << c.m_szFen << ": " << c.m_szWhy;
        EXPECT_TRUE(std::equal(before.m_board, before.m_board + 64, node.m_board));
        FreeSearchData(node);
    }
}

}  // namespace
}  // namespace tarnwick
