#include <gtest/gtest.h>

#include "tests/core/tree_reference.h"

namespace tarnwick {
namespace {

// Two plies of every standard tree in the default run; three plies in the slow run.
TEST(TreeReference, AttacksPinsAndListsOnThePerftTreesToDepth2) {
    for (const char* fen : testing::kPerftFens) {
        long nNodes = 0;
        EXPECT_EQ(testing::CheckTree(fen, 2, nNodes), "") << fen;
        EXPECT_GT(nNodes, 20) << fen;
    }
}

}  // namespace
}  // namespace tarnwick
