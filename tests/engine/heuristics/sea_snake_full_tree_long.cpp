// The full-tree proof check on deeper trees and the bigger fixtures: minutes, not seconds, so it
// runs with the long tests only (label long).
#include <gtest/gtest.h>

#include "tests/engine/heuristics/sea_snake_full_tree.h"

namespace tarnwick {
namespace {

using namespace test_heuristics;

// Six to nine minutes in release on one core, most of it in the four Black-to-move trees.
const TTreeCase kDeepTrees[] = {
    {"k7/8/2K5/8/8/8/1p6/7R b - -", 4, 5},
    {"k7/r7/1K6/8/8/8/2p5/7R b - -", 4, 5},
    {"6rk/6pp/8/8/8/8/4p3/K2R4 b - -", 4, 5},
    {"7k/5K2/6p1/7r/8/8/8/R7 b - -", 4, 5},
    {"6k1/b7/4KP1P/2Pp4/3P4/8/8/8 w - -", 5, 6, true, 8},
    {"6k1/b7/4KP1P/2Pp4/8/3P4/8/8 w - -", 5, 6, true, 15},
    {"8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn w - -", 5, 4},
    {"7k/6r1/b7/8/8/8/1B6/4K3 w - -", 5, 4, false},
};

TEST(SeaSnakeFullTreeLong, EveryNodeOfTheDeeperTreesAgreesWithTheReference) {
    (void)WalkTrees(kDeepTrees);
}

}  // namespace
}  // namespace tarnwick
