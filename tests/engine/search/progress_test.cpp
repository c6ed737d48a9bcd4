// Progress lines and the thread-status tag of regression lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/search/progress.h"

namespace tarnwick {
namespace {

// Pins the exact text of the thread tag, the steps of the line-length cap and the start of a
// progress line.
TEST(Progress, ThreadsStatusTag) {
    EXPECT_EQ(FormatThreadsStatus(1, 4, 1), "SnglSolution, 4thrd(s)");
    EXPECT_EQ(FormatThreadsStatus(2, 8, 2), "AllSolutions, 8^2thrd(s)");
    EXPECT_EQ(FormatThreadsStatus(3, 12, 1), "12thrd(s)");
    EXPECT_EQ(FormatThreadsStatus(6, 1, 0), "AllSolutions, 1thrd(s)");
}

TEST(Progress, LineLengthCap) {
    // 40 and 41, like 140 and 141, lie on either side of a step, so an off-by-one in a bound fails
    // here.
    EXPECT_EQ(LineLengthCap(40), 24);
    EXPECT_EQ(LineLengthCap(41), 48);
    EXPECT_EQ(LineLengthCap(80), 48);
    EXPECT_EQ(LineLengthCap(140), 144);
    EXPECT_EQ(LineLengthCap(141), 288);
}

TEST(Progress, NodeBelowTheRootHasAnEmptyLine) {
    TChessboard root;
    root.m_nMoves = root.m_nRootMoves = 5;
    TChessboard child = root;
    child.m_pParent = &root;
    child.m_nMoves = 4;
    child.m_ucSearchType = 2;
    char sz[256];
    BuildProgressLine(child, sz, sizeof sz);
    // Only the first 14 characters are compared, so whatever follows the zero count may change
    // freely.
    EXPECT_EQ(std::strncmp(sz, "Pass 2, 0.0% 0", 14), 0) << sz;
}

}  // namespace
}  // namespace tarnwick
