// The programs' start-up installs the node check where the heuristics' own searches reach it:
// without it the budgeted mate search of the sea snake would run unjudged.
#include <gtest/gtest.h>

#include "engine/search/hooks/node_check_hook.h"
#include "engine/search/modes/safe_mode_detection.h"
#include "solving/engine_setup.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

TEST(EngineSetupHooks, NodeCheckIsInstalled) {
    InstallEngineFamilies();
    const TNodeCheckFn fnCheck = NodeCheckHook();
    ASSERT_NE(fnCheck, nullptr);
    // White checkmated by Black's last move: the check's one definite verdict.
    test::TPlayedLine mated("8/8/8/8/8/5k2/6q1/7K w - -", 2);
    EXPECT_EQ(fnCheck(mated.Node(), nullptr), 2);
    test::TPlayedLine free("8/8/8/8/8/5k2/8/6QK w - -", 2);
    EXPECT_EQ(fnCheck(free.Node(), nullptr), 0);
}

// The forced-SafeMode detector's sea-snake question lives with the heuristics: without it the
// detector would never ask it.
TEST(EngineSetupHooks, SafeModeSeaSnakeProbeIsInstalled) {
    InstallEngineFamilies();
    EXPECT_NE(GetSafeModeSeaSnakeProbe(), nullptr);
}

}  // namespace
}  // namespace tarnwick
