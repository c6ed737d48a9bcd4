// The evasion and defence tests against naive legal moves on every node of the perft trees to
// depth 3.
#include <gtest/gtest.h>

#include <string>

#include "core/perft.h"
#include "tests/core/quick_answers.h"
#include "tests/core/tree_reference.h"

namespace tarnwick {
namespace {

TEST(EvasionsSlow, QuickAnswersMatchNaiveMovesOnThePerftTreesToDepth3) {
    for (const char* szFen : testing::kPerftFens) {
        TFenPosition position(szFen, 3);
        std::string sFault;
        ForEachTreeNode(position.Node(), 3, [&](TChessboard& node) {
            if (sFault.empty()) sFault = testing::CheckQuickAnswers(node);
        });
        EXPECT_EQ(sFault, "") << szFen;
    }
}

}  // namespace
}  // namespace tarnwick
