// The status line of a stop that meets a table being loaded: the stop waits for the load, and
// says that it may take a few seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/perft.h"
#include "engine/search/stores/table_probe.h"
#include "platform/prompt.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "tables/global_register.h"
#include "tables/table_copies.h"
#include "tables/table_files.h"
#include "tests/platform/temp_dir.h"
#include "ui/model/stop_pending.h"

namespace tarnwick::ui {
namespace {

// Holds the question asked in the middle of a load until the test lets it go.
class THeldPrompt final : public platform::IPrompt {
public:
    platform::TPromptAnswer Ask(std::wstring_view, std::wstring_view, platform::TPromptButtons,
                                platform::TPromptIcon) override {
        std::unique_lock lock(m_mutex);
        m_bAsked = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_bReleased; });
        return platform::TPromptAnswer::No;
    }
    // (bounded only so that a load that never asks fails the test instead of hanging it)
    bool WaitUntilAsked() {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::minutes(2), [this] { return m_bAsked; });
    }
    void Release() {
        std::lock_guard lock(m_mutex);
        m_bReleased = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bAsked = false, m_bReleased = false;
};

TEST(StopPending, SaysSoWhileASearchLoadsATable) {
    SetLanguageIndex(kLanguageEnglish);
    platform::test::TTempDir dir;
    // A packed copy of the Q table alone: unpacking it does not fit the budget, so its load asks
    // (in the window) whether to read it from disk, and stays under way while the question is open.
    {
        std::vector<std::uint8_t> a(40960, 0);
        a[0] = tables::kFlagPawn48;
        const auto data = dir.Path() / "Precalc" / "Q.precalc";
        std::filesystem::create_directories(data.parent_path());
        std::ofstream(data, std::ios::binary).write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
        std::string sError;
        ASSERT_TRUE(tables::WriteRandomAccessCopies(data, "Q", a, 1, tables::kFlagPawn48, false,
                                                    tables::TTableCopies::Lz4AndPackedLzw, sError))
            << sError;
        std::filesystem::remove(data);
        std::filesystem::remove(tables::Lz4CopyOf(data));
        std::filesystem::remove(tables::ManifestPathOf(tables::Lz4CopyOf(data)));
    }
    const TOptions saved = Options();
    Options().m_nUseDataPackedForRandomAccess = 1;
    Options().m_bGlobalRegisterForceDiskAccess = false;
    auto pPrompt = std::make_shared<THeldPrompt>();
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
