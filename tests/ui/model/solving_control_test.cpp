// Solving from the window without a display: what F5 starts from the position shown, the result
// it plays on the board, and pause, resume and stop with the solving indicator.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "model_fixture.h"
#include "ui/model/texts.h"

namespace tarnwick::ui::test {
namespace {

class SolvingControlTest : public TModelTest {
protected:
    // Waits for the run to end and reports it as the window does on its own thread.
    void Finish() {
        for (int i = 0; i < 6000 && m_pModel->SolveState() != TSolveState::Idle; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(m_pModel->SolveState(), TSolveState::Idle);
        m_pModel->OnSolveFinished();
    }
    [[nodiscard]] std::wstring Status() const { return m_pModel->StatusText(); }
    [[nodiscard]] std::size_t Ply() const { return m_pModel->Line().Line().size(); }
};

// One walk through the #2 k3N3/P7/K6p (keys Ka6-b6, Ne8-c7): each F5 searches what the shown
// position asks for and plays its answer, until no plies are left.
TEST_F(SolvingControlTest, EachPositionOfALineGetsItsOwnRun) {
    Open(ProblemBlock(1, 2, "k3N3/P7/K6p/8/8/8/8/8"));
    const struct {
        const char* m_szName;
        std::vector<const char*> m_vPlay;   // moves played first (from, to)
        std::wstring m_sStatusStart;
        std::size_t m_nPlyAfter;            // the answer played on the board, or not
    } aRows[] = {
        {"the key after the key", {"a6b6"}, Text(TText::MatesWhateverBlackDoes), 1},
        {"a refuted try", {"e8d6"}, Text(TText::RefutationsFound), 2},
        {"a later position with White to move", {"a6b6", "h6h5"}, L"", 3},
        {"past the stipulation", {"a6b6", "h6h5", "e8c7"}, Text(TText::NoPliesLeft), 3},
    };
    for (const auto& r : aRows) {
        m_pModel->TakeBackAllMoves();
        for (const char* sz : r.m_vPlay)
            ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(sz), Sq(sz + 2))), TUserMoveResult::Made) << r.m_szName << sz;
        const bool bStarted = m_pModel->StartSolving(false);
        EXPECT_EQ(bStarted, r.m_vPlay.size() < 3) << r.m_szName;
        if (bStarted) Finish();
        EXPECT_EQ(Status().rfind(r.m_sStatusStart, 0), 0u) << r.m_szName << ": " << platform::WideToUtf8(Status());
        EXPECT_EQ(Ply(), r.m_nPlyAfter) << r.m_szName;
        // The problem's start and stipulation are the shown problem's own still.
        EXPECT_EQ(StartPlacement(), "k3N3/P7/K6p/8/8/8/8/8") << r.m_szName;
    }
    // The later position's mate was found and played: Ne8-c7 mates.
    m_pModel->TakeBackAllMoves();
    for (const char* sz : {"a6b6", "h6h5"}) ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(sz), Sq(sz + 2))), TUserMoveResult::Made);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    Finish();
    ASSERT_EQ(m_pModel->SolutionTexts().size(), 1u);
    EXPECT_EQ(m_pModel->SolutionTexts().front().back(), 'x') << m_pModel->SolutionTexts().front();
    EXPECT_EQ(ShownPlacement(), "k7/P1N5/1K6/7p/8/8/8/8");
}

// Pause and resume of the shown problem's run: the indicator stands still only for a pause of
// every thread, a one-thread pause with no thread peeked pauses them all, and a stop of a paused
// run leaves the indicator balanced.
TEST_F(SolvingControlTest, PauseResumeAndStopKeepTheIndicatorBalanced) {
    Open(ProblemBlock(1, 6, "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8"));
    EXPECT_FALSE(m_pModel->PauseSolving(false)) << "nothing runs";
    ASSERT_TRUE(m_pModel->StartSolving(true));
    EXPECT_FALSE(m_pModel->StartSolving(true)) << "one run of the shown problem at a time";
    EXPECT_EQ(m_pModel->Indicator().State(), TIndicatorState::Solving);
    ASSERT_TRUE(m_pModel->PauseSolving(true));   // no thread peeked: all of them
    EXPECT_TRUE(m_pModel->IsPaused());
    EXPECT_EQ(m_pModel->Indicator().State(), TIndicatorState::Paused);
    EXPECT_EQ(Status(), Text(TText::SearchPaused));
    ASSERT_TRUE(m_pModel->ResumeSolving());
    EXPECT_FALSE(m_pModel->ResumeSolving());
    EXPECT_EQ(m_pModel->Indicator().State(), TIndicatorState::Solving);
    // One peeked engine thread: the others and the clock go on.
    m_pModel->SetPeekedThread(0);
    ASSERT_TRUE(m_pModel->PauseSolving(true));
    EXPECT_FALSE(m_pModel->IsPaused());
    EXPECT_EQ(m_pModel->Indicator().State(), TIndicatorState::Solving);
    ASSERT_TRUE(m_pModel->ResumeSolving());
    ASSERT_TRUE(m_pModel->PauseSolving(false));
    m_pModel->StopSolving();
    Finish();
    EXPECT_EQ(m_pModel->Indicator().State(), TIndicatorState::Idle);
    EXPECT_EQ(m_pModel->Indicator().Running(), 0);
    EXPECT_EQ(m_pModel->Indicator().Paused(), 0);
    EXPECT_EQ(Status().rfind(Text(TText::SearchStopped), 0), 0u) << platform::WideToUtf8(Status());
}

}  // namespace
}  // namespace tarnwick::ui::test
