#include <gtest/gtest.h>

#include "model_fixture.h"
#include "platform/inline_edit.h"
#include "problem/theme_tags.h"

namespace tarnwick::ui::test {
namespace {

class NavigationTest : public TModelTest {
protected:
    void SetUp() override {
        TModelTest::SetUp();
        Open(ProblemBlock(3, 2, "k7/8/8/8/8/8/8/K2R4") + ProblemBlock(5, 2, "k7/8/8/8/8/8/8/K4R2") +
             ProblemBlock(7, 2, "k7/8/8/8/8/8/8/K6R") + ProblemBlock(9, 2, "k7/8/8/8/8/8/8/KR6"));
    }
    static std::int32_t Current() { return *WindowState().m_nCurrentProblem; }
};

TEST_F(NavigationTest, PreviousWrapsNextAsksAtTheEnd) {
    EXPECT_EQ(Current(), 3);
    ASSERT_TRUE(m_pModel->GoToProblem(-1, false, true));   // from the first to the last
    EXPECT_EQ(Current(), 9);
    m_pPrompt->Script({platform::TPromptAnswer::No});
    EXPECT_FALSE(m_pModel->GoToProblem(1, false, true));   // no new problem: stays
    EXPECT_EQ(Current(), 9);
    ASSERT_EQ(m_pPrompt->History().size(), 1u);
    EXPECT_EQ(m_pPrompt->History().back().m_sText, L"This is the last problem.\nDo you want to create a new one?");

    m_pPrompt->Script({platform::TPromptAnswer::Yes});
    ASSERT_TRUE(m_pModel->GoToProblem(1, false, true));
    EXPECT_EQ(Current(), 10);   // the highest number plus one
    EXPECT_EQ(StartPlacement(), "4k3/8/8/8/8/8/8/4K3");
    EXPECT_TRUE(m_pModel->IsSettingPosition());
    EXPECT_FALSE(m_pModel->History().CanUndo());
}

// A new problem changed and dropped by "No" on the way to the previous one: the step goes from
// where it stood, to the problem before it.
TEST_F(NavigationTest, ANewProblemDroppedOnTheWayBackSkipsNone) {
    ASSERT_TRUE(m_pModel->GoToProblem(9, true, true));
    m_pPrompt->Script({platform::TPromptAnswer::Yes});
    ASSERT_TRUE(m_pModel->GoToProblem(1, false, true));
    ASSERT_EQ(Current(), 10);
    ASSERT_TRUE(m_pModel->PlaceStartMan(Sq("a1"), WHITE_ROOK));
    m_pPrompt->Script({platform::TPromptAnswer::No});
    ASSERT_TRUE(m_pModel->GoToProblem(-1, false, true));
    EXPECT_EQ(Current(), 9);
    EXPECT_FALSE(OpenCollection().Problems().contains(10));
}

// The list with the descriptions names each problem's stipulation as its header does.
TEST_F(NavigationTest, TheProblemListShowsEachStipulation) {
    Open("\n1 s#2\n{\n\tDescription: self\n\tFEN: k7/8/8/8/8/8/8/K6R\n}\n"
         "\n2\n{\n\tDescription: none\n\tFEN: k7/8/8/8/8/8/8/K6R\n}\n" + ProblemBlock(3, 3, "k7/8/8/8/8/8/8/K6R", "mate"));
    platform::THeadlessInlineControlFactory factory;
    platform::SetInlineControlFactory(&factory);
    m_pModel->OpenProblemBox(true);
    platform::THeadlessInlineControl* pBox = factory.Find(kProblemComboBoxId);
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->Items(), (std::vector<std::wstring>{L"1. s#2 self", L"2. none", L"3. #3 mate"}));
    m_pModel->CloseBoxes();
    platform::SetInlineControlFactory(nullptr);
}

TEST_F(NavigationTest, HistoryBackThenANewVisitDropsTheRest) {
    // Visits 3, 7, 5: back shows 7; a visit to 9 from there leaves 3, 7, 9.
    ASSERT_TRUE(m_pModel->GoToProblem(7, true, true));
    ASSERT_TRUE(m_pModel->GoToProblem(5, true, true));
    EXPECT_EQ(WindowState().m_vViewingHistory, (std::vector<std::int32_t>{3, 7, 5}));
    ASSERT_TRUE(m_pModel->HistoryBack());
    EXPECT_EQ(Current(), 7);
    ASSERT_TRUE(m_pModel->HistoryForward());
    EXPECT_EQ(Current(), 5);
    ASSERT_TRUE(m_pModel->HistoryBack());
    ASSERT_TRUE(m_pModel->GoToProblem(9, true, true));
    EXPECT_EQ(WindowState().m_vViewingHistory, (std::vector<std::int32_t>{3, 7, 9}));
    EXPECT_FALSE(m_pModel->HistoryForward());
    ASSERT_TRUE(m_pModel->HistoryBack());
    ASSERT_TRUE(m_pModel->HistoryBack());
    EXPECT_EQ(Current(), 3);
    EXPECT_FALSE(m_pModel->HistoryBack());
}

TEST_F(NavigationTest, ChangingTheProblemEmptiesTheEditHistoriesAndKeepsPlayedLines) {
    m_pModel->TogglePositionSettingMode();
    ASSERT_TRUE(m_pModel->RemoveStartMan(Sq("d1")));
    EXPECT_TRUE(m_pModel->History().CanUndo());
    m_pPrompt->Script({platform::TPromptAnswer::No});   // do not save the change
    ASSERT_TRUE(m_pModel->GoToProblem(5, true, true));
    EXPECT_FALSE(m_pModel->History().CanUndo());
    EXPECT_FALSE(m_pModel->History().CanRedo());
    EXPECT_FALSE(m_pModel->IsSettingPosition());

    // A line played on problem 5 is there again after a visit elsewhere, with its taken-back move.
    ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq("f1"), Sq("f7"))), TUserMoveResult::Made);
    ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq("a8"), Sq("b8"))), TUserMoveResult::Made);
    ASSERT_TRUE(m_pModel->TakeBackMove());
    ASSERT_TRUE(m_pModel->GoToProblem(7, true, true));
    EXPECT_TRUE(m_pModel->Line().AtStart());
    ASSERT_TRUE(m_pModel->GoToProblem(5, true, true));
    EXPECT_EQ(m_pModel->Line().Line().size(), 1u);
    ASSERT_EQ(m_pModel->Line().RedoList().size(), 1u);
    EXPECT_EQ(m_pModel->Line().RedoList().back().m_sText, "Ka8-b8");
}

}  // namespace
}  // namespace tarnwick::ui::test
