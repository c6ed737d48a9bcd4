/*
 * Walks perft positions three plies deep, one test case each, and passes when CheckTree returns no
 * complaint and has counted over 1000 nodes.
 */
#include <gtest/gtest.h>

#include "tests/core/tree_reference.h"

namespace tarnwick {
namespace {

class TreeReferenceDepth3 : public ::testing::TestWithParam<int> {};

TEST_P(TreeReferenceDepth3, AttacksPinsAndListsOnThePerftTree) {
    const char* fen = testing::kPerftFens[GetParam()];
    long nNodes = 0;
    EXPECT_EQ(testing::CheckTree(fen, 3, nNodes), "") << fen;
    EXPECT_GT(nNodes, 1000) << fen;
}

// Range leaves out its end, so the indices are 0 to 5.
INSTANTIATE_TEST_SUITE_P(StandardPositions, TreeReferenceDepth3, ::testing::Range(0, 6));

}  // namespace
}  // namespace tarnwick
