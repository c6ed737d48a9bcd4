#include "ui/model/edit_history.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "model_fixture.h"

namespace tarnwick::ui::test {
namespace {

class EditHistoryTest : public TModelTest {};

TEST(RotatedDescription, RecordsTheTotalAngle) {
    const struct {
        const wchar_t* m_szBefore;
        const wchar_t* m_szAfter;
    } aRows[] = {
        {L"", L"Rotated 90\u00B0: "},
        {L"Study", L"Rotated 90\u00B0: Study"},
        {L"Rotated 90\u00B0: Study", L"Rotated 180\u00B0: Study"},
        {L"Rotated 180\u00B0: Study", L"Rotated 270\u00B0: Study"},
        {L"Rotated 270\u00B0: Study", L"Study"},
        {L"Rotated 0\u00B0: Study", L"Rotated 90\u00B0: Study"},
        {L"Rotated 45\u00B0: Study", L"Rotated 90\u00B0: Rotated 45\u00B0: Study"},   // no multiple of 90
        {L"Rotated badly: x", L"Rotated 90\u00B0: Rotated badly: x"},                  // no angle at all
        {L"Rotated 90\u00B0 without colon", L"Rotated 90\u00B0 without colon"},       // valid angle, no ": "
    };
    for (const auto& row : aRows) EXPECT_EQ(RotatedDescription(row.m_szBefore), row.m_szAfter) << row.m_szBefore;
}

TEST_F(EditHistoryTest, FourQuarterTurnsAndTwoSwapsGiveThePositionBack) {
    Open(ProblemBlock(1, 2, "k3N3/P7/K6p/8/8/8/8/8", "Corner"));
    TChessProblem& p = *CurrentProblem();
    const std::string sStart = StartPlacement();
    RotateBoard90(p);
    EXPECT_EQ(p.GetPosition()->m_board[Sq("h8")], BLACK_KING);   // a8 goes to h8
    EXPECT_EQ(p.m_sDescription, L"Rotated 90\u00B0: Corner");
    for (int i = 0; i < 3; ++i) RotateBoard90(p);
    EXPECT_EQ(StartPlacement(), sStart);
    EXPECT_EQ(p.m_sDescription, L"Corner");

    SwapColours(p);
    EXPECT_EQ(p.GetPosition()->m_board[Sq("a1")], WHITE_KING);   // Black king a8 -> White king a1
    SwapColours(p);
    EXPECT_EQ(StartPlacement(), sStart);
    EXPECT_EQ(p.m_sDescription, L"B&Wh.swapped: B&Wh.swapped: Corner");
}

TEST_F(EditHistoryTest, ShiftLosesMenThatOnlyUndoBringsBack) {
    Open(ProblemBlock(1, 2, "k7/8/8/8/8/8/8/K6R"));
    const std::string sStart = StartPlacement();
    ASSERT_TRUE(m_pModel->ShiftPosition(1));
    EXPECT_EQ(StartPlacement(), "1k6/8/8/8/8/8/8/1K6");   // the rook on h1 fell off
    // and the status line says which man, and how to get it back
    EXPECT_EQ(m_pModel->StatusText(), L"Shifted off the board: Rh1 (Ctrl+Z puts back the position before the shift)");
    m_pModel->SetStatusText(L"");
    ASSERT_TRUE(m_pModel->ShiftPosition(-1));
    EXPECT_EQ(StartPlacement(), "k7/8/8/8/8/8/8/K7");     // shifting back does not return it
    EXPECT_EQ(m_pModel->StatusText(), L"");                // and drops nothing to tell
    ASSERT_TRUE(m_pModel->ShiftPosition(8));              // Black's king off the top rank
    EXPECT_EQ(m_pModel->StatusText(), L"Shifted off the board: ka8 (Ctrl+Z puts back the position before the shift)");
    ASSERT_TRUE(m_pModel->UndoEdit());
    ASSERT_TRUE(m_pModel->UndoEdit());
    ASSERT_TRUE(m_pModel->UndoEdit());
    EXPECT_EQ(StartPlacement(), sStart);
    EXPECT_EQ(ShownPlacement(), sStart);
    EXPECT_FALSE(m_pModel->History().CanUndo());
    ASSERT_TRUE(m_pModel->RedoEdit());
    EXPECT_EQ(StartPlacement(), "1k6/8/8/8/8/8/8/1K6");
}

// A shift does not rewrite the Answer the user wrote: a save keeps it as written (it named the
// squares of the position before the shift; rewritten it named empty squares and a capture of
// White's own king).
TEST_F(EditHistoryTest, AShiftedPositionIsSavedWithItsAnswerAsWritten) {
    Open("1 #2\n{\n\tDescription: pr26: two keys, one mating at once\n\tFEN: k3N3/P7/K6p/8/8/8/8/8\n"
         "\tAnswer:  Ka6-b6,  Ne8-c7\n}\n");
    ASSERT_TRUE(m_pModel->ShiftPosition(1));
    EXPECT_EQ(m_pModel->StatusText(), L"Shifted off the board: ph6 (Ctrl+Z puts back the position before the shift)");
    ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    std::ifstream in(m_dir / "test.cp");
    const std::string sFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(sFile.find("\tFEN: 1k3N2/1P6/1K6/8/8/8/8/8\n"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("\tAnswer:  Ka6-b6,  Ne8-c7\n"), std::string::npos) << sFile;
}

TEST_F(EditHistoryTest, UndoRestoresBoardStipulationDescriptionAndTags) {
    Open(ProblemBlock(1, 2, "k7/8/8/8/8/8/8/K6R", "Before"));
    TChessProblem& p = *CurrentProblem();
    p.m_setTags = {L"miniature"};
    m_pModel->TogglePositionSettingMode();
    ASSERT_TRUE(m_pModel->IsSettingPosition());
    ASSERT_TRUE(m_pModel->ChangeStipulation(2));
    EXPECT_EQ(p.GetMoveCount(), 4);
    ASSERT_TRUE(m_pModel->MoveStartMan(Sq("h1"), Sq("h7")));
    m_pModel->PushUndoSnapshot();
    p.m_sDescription = L"After";
    p.m_setTags = {L"miniature", L"rook"};

    ASSERT_TRUE(m_pModel->UndoEdit());   // the texts
    EXPECT_EQ(p.m_sDescription, L"Before");
    EXPECT_EQ(p.m_setTags, (std::set<std::wstring>{L"miniature"}));
    ASSERT_TRUE(m_pModel->UndoEdit());   // the rook
    EXPECT_EQ(p.GetPosition()->m_board[Sq("h1")], WHITE_ROOK);
    ASSERT_TRUE(m_pModel->UndoEdit());   // the stipulation
    EXPECT_EQ(p.GetMoveCount(), 2);
    ASSERT_TRUE(m_pModel->RedoEdit());
    ASSERT_TRUE(m_pModel->RedoEdit());
    ASSERT_TRUE(m_pModel->RedoEdit());
    EXPECT_EQ(p.GetMoveCount(), 4);
    EXPECT_EQ(p.GetPosition()->m_board[Sq("h7")], WHITE_ROOK);
    EXPECT_EQ(p.m_sDescription, L"After");
    // A new edit empties the redo side.
    ASSERT_TRUE(m_pModel->UndoEdit());
    ASSERT_TRUE(m_pModel->RemoveStartMan(Sq("h7")));
    EXPECT_FALSE(m_pModel->History().CanRedo());
}

TEST_F(EditHistoryTest, WhileSolvingOnlyTextEditsAreUndone) {
    Open(ProblemBlock(1, 2, "k7/8/8/8/8/8/8/K6R", "Before"));
    TChessProblem& p = *CurrentProblem();
    TEditHistory history;
    history.Push(p);
    p.GetPosition()->m_board[Sq("h1")] = EMPTY;   // a board edit
    EXPECT_FALSE(history.Undo(p, true));
    EXPECT_EQ(p.GetPosition()->m_board[Sq("h1")], EMPTY);

    TEditHistory texts;
    texts.Push(p);
    p.m_sDescription = L"Changed";
    EXPECT_TRUE(texts.UndoTopDiffersOnlyInTexts(p));
    EXPECT_TRUE(texts.Undo(p, true));
    EXPECT_EQ(p.m_sDescription, L"Before");
    EXPECT_EQ(p.GetPosition()->m_board[Sq("h1")], EMPTY);   // the board stays as the search has it
}

TEST_F(EditHistoryTest, TransformOnALaterPositionAsksAndTakesTheMovesBack) {
    Open(ProblemBlock(1, 2, "k7/8/8/8/8/8/8/K6R"));
    ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq("h1"), Sq("h7"))), TUserMoveResult::Made);
    m_pPrompt->Script({platform::TPromptAnswer::Cancel});
    EXPECT_FALSE(m_pModel->TransformPosition(SwapColours));
    EXPECT_EQ(m_pModel->Line().Line().size(), 1u);
    m_pPrompt->Script({platform::TPromptAnswer::Ok});
    EXPECT_TRUE(m_pModel->TransformPosition(SwapColours));
    EXPECT_TRUE(m_pModel->Line().AtStart());
    EXPECT_EQ(StartPlacement(), "k6r/8/8/8/8/8/8/K7");
    EXPECT_TRUE(m_pModel->Line().RedoList().empty());
}

}  // namespace
}  // namespace tarnwick::ui::test
