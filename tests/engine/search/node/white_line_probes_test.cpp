// The clear-line test between two squares of a rank or file.
#include "engine/search/node/white_line_probes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// Asks IsClearRookLineBetween about two named squares in small positions, where a single rook of
// either colour in between leaves the line clear, but a pawn or two Black heavy men close it.
TEST(RookLines, ClearRookLineBetween) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szA; const char* m_szB; bool m_bExpected; };
    // In the row along a rank only the Black rook on c1 stands between; the White queen on g1 is
    // itself an end square.
    const TRow aRows[] = {
        {"an empty file", "1k6/8/8/8/8/8/8/R6K w - -", "a1", "a8", true},
        {"no shared line", "1k6/8/8/8/8/8/8/R6K w - -", "a1", "b8", false},
        {"a White rook between", "1k6/8/8/R7/8/8/8/R6K w - -", "a1", "a8", true},
        {"one Black rook between", "1k6/8/8/r7/8/8/8/R6K w - -", "a1", "a8", true},
        {"two Black heavy men between", "1k6/q7/8/r7/8/8/8/R6K w - -", "a1", "a8", false},
        {"a pawn between", "1k6/8/8/8/P7/8/8/R6K w - -", "a1", "a8", false},
        {"along a rank", "1k6/8/8/8/8/8/8/R1r3QK w - -", "a1", "g1", true},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, 5);
        EXPECT_EQ(IsClearRookLineBetween(b, String2Square(r.m_szA), String2Square(r.m_szB)), r.m_bExpected) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
