// The status line of a stop that meets a table being loaded: the stop waits for the load, and
// says that it may take a few seconds.
#include <gtest/gtest.h>

#include <thread>

#include "core/perft.h"
#include "engine/search/stores/table_probe.h"
#include "platform/prompt.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "tables/global_register.h"
#include "tests/platform/held_prompt.h"
#include "tests/platform/temp_dir.h"
#include "tests/tables/packed_only_table.h"
#include "ui/model/stop_pending.h"

namespace tarnwick::ui {
namespace {

TEST(StopPending, SaysSoWhileASearchLoadsATable) {
    SetLanguageIndex(kLanguageEnglish);
    platform::test::TTempDir dir;
    // A packed copy of the Q table alone: unpacking it does not fit the budget, so its load asks
    // (in the window) whether to read it from disk, and stays under way while the question is open.
    ASSERT_TRUE(tables::test::WritePackedOnlyQTable(dir.Path()));
    const TOptions saved = Options();
    Options().m_nUseDataPackedForRandomAccess = 1;
    Options().m_bGlobalRegisterForceDiskAccess = false;
    auto pPrompt = std::make_shared<platform::test::THeldPrompt>(platform::TPromptAnswer::No);
    platform::SetPrompt(pPrompt);
    tables::SetAskWhenNoRoomToUnpack(true);
    ASSERT_EQ(EnableTableProbes({dir.Path(), {}}, 0, 20000), 1u);
    EXPECT_EQ(StopPendingText(), L"Stop pending...");

    TFenPosition position("4k3/8/4K3/8/8/8/8/7Q w - - 0 1", 10);
    std::thread search([&] { (void)ProbeTablesForWhite(position.Node(), 19); });
    const bool bAsked = pPrompt->WaitUntilAsked();
    EXPECT_TRUE(bAsked);
    EXPECT_EQ(TableLoadsUnderWay(), bAsked ? 1u : 0u);
    EXPECT_EQ(StopPendingText(), L"Global register load pending. Stopping may take a few seconds...");
    pPrompt->Release();
    search.join();
    EXPECT_EQ(TableLoadsUnderWay(), 0u);
    EXPECT_EQ(StopPendingText(), L"Stop pending...");

    DisableTableProbes();
    tables::SetAskWhenNoRoomToUnpack(false);
    platform::SetPrompt(nullptr);
    Options() = saved;
}

}  // namespace
}  // namespace tarnwick::ui
