// Entering and leaving the editing of the start position: refused while the problem is solved,
// the check of the position left behind, and a board without stipulation edited from where the
// game stands.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "model_fixture.h"
#include "ui/model/texts.h"

namespace tarnwick::ui::test {
namespace {

using platform::TPromptAnswer;
using platform::TPromptIcon;

class PositionSettingTest : public TModelTest {
protected:
    static TMove MoveOf(const char* szFrom, const char* szTo) { return MakeMove(Sq(szFrom), Sq(szTo)); }
    std::size_t Asked() const { return m_pPrompt->History().size(); }
};

TEST_F(PositionSettingTest, LeavingChecksThePositionAndAlwaysEndsTheMode) {
    const struct {
        const char* m_szPlacement;
        bool m_bValid;
    } aRows[] = {
        {"k7/8/1K6/8/8/8/8/7R", true},
        {"k7/8/8/8/8/8/8/R6K", false},   // the Black king stands in check with White to move
    };
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.m_szPlacement);
        Open(ProblemBlock(1, 2, row.m_szPlacement));
        m_pModel->SetStatusText(L"something said before");
        EXPECT_FALSE(m_pModel->TogglePositionSettingMode()) << "entering";
        ASSERT_TRUE(m_pModel->IsSettingPosition());
        const std::size_t nBefore = Asked();
        EXPECT_EQ(m_pModel->TogglePositionSettingMode(), row.m_bValid);
        EXPECT_FALSE(m_pModel->IsSettingPosition());
        EXPECT_NE(m_pModel->StatusText(), L"something said before");
        if (row.m_bValid) {
            EXPECT_EQ(Asked(), nBefore);
        } else {
            ASSERT_EQ(Asked(), nBefore + 1);
            const auto box = m_pPrompt->History().back();
            EXPECT_EQ(box.m_sCaption, Text(TText::Error));
            EXPECT_EQ(box.m_eIcon, TPromptIcon::Warning);
            EXPECT_NE(box.m_sText.find(L"Black king cannot be checked"), std::wstring::npos) << box.m_sText;
            EXPECT_EQ(StartPlacement(), row.m_szPlacement) << "the board stays as edited";
        }
    }
}

TEST_F(PositionSettingTest, RefusedWhileTheProblemIsSolved) {
    Open(ProblemBlock(1, 6, "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8"));
    ASSERT_TRUE(m_pModel->StartSolving(true));
    const std::size_t nBefore = Asked();
    EXPECT_TRUE(m_pModel->TogglePositionSettingMode());
    EXPECT_FALSE(m_pModel->IsSettingPosition());
    ASSERT_EQ(Asked(), nBefore + 1);
    EXPECT_EQ(m_pPrompt->History().back().m_sText, L"The tool is unavailable when engine is analysing a position");
    m_pModel->StopSolving();
    AwaitIdle();
    m_pModel->OnSolveFinished();
    EXPECT_FALSE(m_pModel->TogglePositionSettingMode());
    EXPECT_TRUE(m_pModel->IsSettingPosition());
}

TEST_F(PositionSettingTest, EnteringDropsTheMovesToReplay) {
    Open(ProblemBlock(1, 2, "k7/8/1K6/8/8/8/8/7R"));
    ASSERT_EQ(m_pModel->PlayUserMove(MoveOf("h1", "h7")), TUserMoveResult::Made);
    ASSERT_TRUE(m_pModel->TakeBackMove());
    ASSERT_EQ(m_pModel->Line().RedoList().size(), 1u);
    m_pModel->TogglePositionSettingMode();
    ASSERT_TRUE(m_pModel->IsSettingPosition());
    EXPECT_TRUE(m_pModel->Line().RedoList().empty());
}

// Without a stipulation the game goes on from the start; editing takes the position reached as
// the new start (one undo step), after a question whose Cancel leaves the board where it is.
TEST_F(PositionSettingTest, ABoardWithoutStipulationIsEditedFromThePositionReached) {
    Open(ProblemBlock(1, 2, "k7/8/1K6/8/8/8/8/7R"));
    m_pPrompt->SetFixedAnswer(TPromptAnswer::Ok);
    ASSERT_TRUE(m_pModel->CreateNewProblem(true));
    ASSERT_TRUE(m_pModel->IsSettingPosition());
    ASSERT_TRUE(m_pModel->TogglePositionSettingMode());
    const std::string sInitial = StartPlacement();
    ASSERT_EQ(m_pModel->PlayUserMove(MoveOf("e2", "e4")), TUserMoveResult::Made);
    ASSERT_EQ(m_pModel->PlayUserMove(MoveOf("e7", "e5")), TUserMoveResult::Made);
    const std::string sReached = ShownPlacement();
    const std::wstring sQuestion = Text(TText::EditCurrentPositionQuestion);
    ASSERT_NE(sQuestion.find(L"start editting current position"), std::wstring::npos);

    EXPECT_EQ(m_pModel->ProblemTitle(), std::to_wstring(CurrentProblem()->m_nId) + L". ") << "no stipulation named";

    m_pPrompt->Script({TPromptAnswer::Cancel});
    EXPECT_FALSE(m_pModel->TogglePositionSettingMode());
    EXPECT_EQ(m_pPrompt->History().back().m_sText, sQuestion);
    EXPECT_EQ(ShownPlacement(), sReached);
    EXPECT_EQ(StartPlacement(), sInitial);
    EXPECT_FALSE(m_pModel->IsSettingPosition());
    ASSERT_TRUE(m_pModel->TakeBackMove());
    ASSERT_TRUE(m_pModel->TakeBackMove());
    EXPECT_FALSE(m_pModel->IsSettingPosition()) << "back at the start in normal mode";
    ASSERT_TRUE(m_pModel->RedoMove());
    ASSERT_TRUE(m_pModel->RedoMove());
    ASSERT_EQ(ShownPlacement(), sReached);

    m_pPrompt->Script({TPromptAnswer::Ok});
    EXPECT_FALSE(m_pModel->TogglePositionSettingMode());
    EXPECT_EQ(m_pPrompt->History().back().m_sText, sQuestion);
    EXPECT_TRUE(m_pModel->IsSettingPosition());
    EXPECT_EQ(StartPlacement(), sReached);
    EXPECT_EQ(ShownPlacement(), sReached);
    ASSERT_TRUE(m_pModel->UndoEdit());
    EXPECT_EQ(StartPlacement(), sInitial);
}

// Undo and redo with nothing to undo or redo leave the moves played on the board.
TEST_F(PositionSettingTest, UndoWithAnEmptyHistoryKeepsTheMovesPlayed) {
    Open(ProblemBlock(1, 2, "k7/8/1K6/8/8/8/8/7R"));
    ASSERT_EQ(m_pModel->PlayUserMove(MoveOf("h1", "h7")), TUserMoveResult::Made);
    ASSERT_EQ(m_pModel->PlayUserMove(MoveOf("a8", "b8")), TUserMoveResult::Made);
    ASSERT_TRUE(m_pModel->TakeBackMove());
    for (const bool bUndo : {true, false}) {
        EXPECT_FALSE(bUndo ? m_pModel->UndoEdit() : m_pModel->RedoEdit());
        EXPECT_EQ(m_pModel->Line().Line().size(), 1u);
        EXPECT_EQ(m_pModel->Line().RedoList().size(), 1u);
    }
}

}  // namespace
}  // namespace tarnwick::ui::test
