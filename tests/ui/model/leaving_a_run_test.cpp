// Leaving a problem while it is solved: stopping the run to leave frees what it had stored,
// letting it go on keeps it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "model_fixture.h"
#include "registers/temporary/temporary_register.h"
#include "ui/model/texts.h"

namespace tarnwick::ui::test {
namespace {

using platform::TPromptAnswer;

class LeavingARunTest : public TModelTest {
protected:
    // A run of problem 1 that has stored positions in its register already.
    TAggregatedTemporaryChessboardRegister* StartStoringRun() {
        Open(ProblemBlock(1, 6, "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8") +
             ProblemBlock(2, 2, "k7/8/1K6/8/8/8/8/7R"));
        EXPECT_TRUE(m_pModel->StartSolving(true));
        TAggregatedTemporaryChessboardRegister* pRegister = CurrentProblem()->GetTempRegister();
        for (int i = 0; i < 20000 && (!pRegister || pRegister->ElementsIn() == 0); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pRegister = CurrentProblem()->GetTempRegister();
        }
        return pRegister;
    }
    void WaitForTheEnd() {
        for (int i = 0; i < 20000 && m_pModel->SolveState() != TSolveState::Idle; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_pModel->OnSolveFinished();
    }
};

TEST_F(LeavingARunTest, StoppingToLeaveFreesTheRegisterGoingOnKeepsIt) {
    for (const TPromptAnswer eAnswer : {TPromptAnswer::Yes, TPromptAnswer::No}) {
        SCOPED_TRACE(eAnswer == TPromptAnswer::Yes ? "stopped" : "kept");
        TAggregatedTemporaryChessboardRegister* pRegister = StartStoringRun();
        ASSERT_NE(pRegister, nullptr);
        ASSERT_GT(pRegister->ElementsIn(), 0u);
        TChessProblem* pSolved = CurrentProblem();
        m_pPrompt->Script({eAnswer, TPromptAnswer::No});
        ASSERT_TRUE(m_pModel->GoToProblem(2, true, true));
        EXPECT_EQ(CurrentProblem()->m_nId, 2);
        EXPECT_EQ(m_pPrompt->History().front().m_sText, Text(TText::SearchPendingStop));
        if (eAnswer == TPromptAnswer::Yes) {
            EXPECT_EQ(m_pModel->SolveState(), TSolveState::Idle) << "the stop waited for the run";
            EXPECT_EQ(pRegister->ElementsIn(), 0u);
            EXPECT_TRUE(pSolved->m_mapAnalysedPositions.empty());
        } else {
            EXPECT_NE(m_pModel->SolveState(), TSolveState::Idle);
            // Stop acts on the shown problem's run: the one left behind is stopped from its problem.
            m_pModel->StopSolving();
            EXPECT_NE(m_pModel->SolveStateOf(1), TSolveState::Idle);
            ASSERT_TRUE(m_pModel->GoToProblem(1, true, true));
            m_pModel->StopSolving();
            WaitForTheEnd();
            EXPECT_GT(pRegister->ElementsIn(), 0u);
        }
    }
}

// From the last problem "next" offers a new problem; a run kept going is not asked about twice.
TEST_F(LeavingARunTest, ANewProblemAfterTheLastAsksAboutTheRunOnce) {
    Open(ProblemBlock(1, 6, "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8"));
    ASSERT_TRUE(m_pModel->StartSolving(true));
    m_pPrompt->Script({TPromptAnswer::No, TPromptAnswer::Yes});
    ASSERT_TRUE(m_pModel->GoToProblem(1, false, true));
    EXPECT_EQ(CurrentProblem()->m_nId, 2);
    const auto v = m_pPrompt->History();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].m_sText, Text(TText::SearchPendingStop));
    EXPECT_EQ(v[1].m_sText, Text(TText::LastProblemNew));
    EXPECT_NE(m_pModel->SolveState(), TSolveState::Idle) << "the run goes on";
    ASSERT_TRUE(m_pModel->GoToProblem(1, true, true));
    m_pModel->StopSolving();
    WaitForTheEnd();
}

}  // namespace
}  // namespace tarnwick::ui::test
