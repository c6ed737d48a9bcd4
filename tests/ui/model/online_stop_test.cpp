// The window's Stop while a run waits for the online tablebase: the wait ends on the stop (it is
// counted as stopped, not as run out), and the run ends stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "model_fixture.h"
#include "online/lichess_lookup.h"
#include "tests/support/online/loopback_server.h"
#include "ui/model/texts.h"

namespace tarnwick::ui::test {
namespace {

class OnlineStopTest : public TModelTest {
protected:
    void SetUp() override {
        TModelTest::SetUp();
        m_saved = Options();
        ClearLiChessCache();
        BeginLiChessRun();
    }
    void TearDown() override {
        (void)WaitForLiChessIdle(10000);
        ClearLiChessCache();
        (void)TakeLiChessNotices();
        Options() = m_saved;
        SetLiChessHttpLimits(THttpLimits{});
        TModelTest::TearDown();
    }
    TOptions m_saved;
};

TEST_F(OnlineStopTest, StopEndsTheWaitForAHungService) {
    tarnwick::test::TLoopbackTablebaseServer server;
    server.SetResponder([](const std::string&) { return tarnwick::test::TCannedPage{200, "{}", 60000}; });
    Options().m_bOnlineTablebase = true;
    Options().m_sOnlineTablebaseURL = server.BaseUrl();
    Options().m_nLichessLevels = 8;
    SetLiChessHttpLimits(THttpLimits{500, 60000, 256 * 1024});
    // A ten-mover of three men: its root is asked about before the search.
    Open(ProblemBlock(1, 10, "8/8/8/4k3/8/8/8/3QK3"));
    const TLiChessStats before = GetLiChessStats();
    ASSERT_TRUE(m_pModel->StartSolving(false));
    for (int i = 0; i < 1000 && server.RequestCount() == 0 && m_pModel->SolveState() != TSolveState::Idle; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(server.RequestCount(), 1) << platform::WideToUtf8(m_pModel->StatusText());
    m_pModel->StopSolving();
    for (int i = 0; i < 6000 && m_pModel->SolveState() != TSolveState::Idle; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(m_pModel->SolveState(), TSolveState::Idle);
    m_pModel->OnSolveFinished();
    EXPECT_NE(m_pModel->StatusText().find(Text(TText::SearchStopped)), std::wstring::npos)
        << platform::WideToUtf8(m_pModel->StatusText());
    const TLiChessStats after = GetLiChessStats();
    EXPECT_EQ(after.m_nTimedOutWaits, before.m_nTimedOutWaits);
    EXPECT_EQ(after.m_nMisses, before.m_nMisses);
    EXPECT_GE(after.m_nStoppedWaits, before.m_nStoppedWaits + 1);
    EXPECT_EQ(server.RequestCount(), 1);
}

}  // namespace
}  // namespace tarnwick::ui::test
