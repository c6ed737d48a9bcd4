// The sea snake's proofs against the reference solver on every node of the full tree of the small
// fixtures (every White move, every Black reply) down to a few plies: the sampled walks can miss
// the one line where a routine claims a mate Black escapes from. Each tree is walked twice: with
// the reply scorers off, and with the light reply scorer and the node check judging, as a run with
// the reply scorers on does. The deeper trees are a separate test (label long).
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "tests/engine/heuristics/sea_snake_full_tree.h"

namespace tarnwick {
namespace {

using namespace test_heuristics;

// Each tree takes about a second or two in release (both walks).
const TTreeCase kSmallTrees[] = {
    // Black to move: a promotion that White takes or mates through, a rook that guards the back
    // rank from home and comes back to it, a new queen that only blocks for a move.
    {"k7/8/2K5/8/8/8/1p6/7R b - -", 4, 3},
    {"k7/r7/1K6/8/8/8/2p5/7R b - -", 4, 3},
    {"6rk/6pp/8/8/8/8/4p3/K2R4 b - -", 4, 3},
    {"7k/5K2/6p1/7r/8/8/8/R7 b - -", 4, 3},
    // White to move: the bishop shuttles a7-b8 while the White king walks.
    {"6k1/b7/4KP1P/2Pp4/3P4/8/8/8 w - -", 4, 4, true, 8},
    {"6k1/b7/4KP1P/2Pp4/8/3P4/8/8 w - -", 4, 4, true, 15},
    // The bishop shuttles g1-h2; the king walks d1-d2-d3-e3.
    {"8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn w - -", 5, 2},
    // A bishop keeps the rook g7 pinned while the king walks.
    {"7k/6r1/b7/8/8/8/1B6/4K3 w - -", 4, 4, false},
};

class SeaSnakeFullTree : public ::testing::TestWithParam<TTreeCase> {};

TEST_P(SeaSnakeFullTree, EveryNodeAgreesWithTheReference) {
    const TTreeCase c = GetParam();
    (void)WalkTrees(std::span<const TTreeCase>(&c, 1));
}

INSTANTIATE_TEST_SUITE_P(SmallTrees, SeaSnakeFullTree, ::testing::ValuesIn(kSmallTrees),
                         [](const ::testing::TestParamInfo<TTreeCase>& param) {
                             return "tree" + std::to_string(param.index);
                         });

}  // namespace
}  // namespace tarnwick
