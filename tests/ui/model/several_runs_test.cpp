// Several problems solved at once: F5 on a problem without a run starts it beside the runs of
// the others, each run answers for its own problem (also when it ends while another is shown),
// Stop and the progress line act on the shown problem's run, and a regression run solves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model_fixture.h"
#include "platform/log.h"
#include "problem/autosave_hooks.h"
#include "solving/user_moves.h"
#include "tests/support/reference_solver.h"
#include "ui/model/progress_rows.h"
#include "ui/model/texts.h"

namespace tarnwick::ui::test {
namespace {

using platform::TPromptAnswer;

// A #6 that keeps a single thread busy far longer than the short ones below take.
constexpr const char* kLong = "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8";
// A #2 and a #3 of more men than any endgame table holds.
constexpr const char* kTwo = "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2";
constexpr const char* kThree = "B1R5/3p4/2bp4/4k3/2P3K1/2P2B2/5R2/8";

class SeveralRunsTest : public TModelTest {
protected:
    void OpenThree() { Open(ProblemBlock(1, 6, kLong) + ProblemBlock(2, 2, kTwo) + ProblemBlock(3, 3, kThree)); }
    // Shows problem nId; a run of the problem left goes on (the question is answered No).
    void Show(std::int32_t nId) {
        m_pPrompt->SetFixedAnswer(TPromptAnswer::No);
        ASSERT_TRUE(m_pModel->GoToProblem(nId, true, true));
        ASSERT_EQ(CurrentProblem()->m_nId, nId);
    }
    void WaitForEnd(std::int32_t nId) {
        for (int i = 0; i < 60000 && m_pModel->SolveStateOf(nId) != TSolveState::Idle; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(m_pModel->SolveStateOf(nId), TSolveState::Idle);
    }
    // Every key of the reference solver for problem nId's start position, in the window's notation.
    [[nodiscard]] static std::vector<std::string> ReferenceKeys(std::int32_t nId) {
        const TChessProblem* p = OpenCollection().Find(nId);
        TChessboard start = PlainCopy(*p->GetPosition());
        std::vector<std::string> v;
        for (const TMove& m : tarnwick::test::ReferenceMatingKeys(start, p->GetMoveCount())) v.push_back(GuiMoveText(start, m));
        std::sort(v.begin(), v.end());
        return v;
    }
    // The keys the move list shows for the shown problem, without their marks.
    [[nodiscard]] std::vector<std::string> ShownKeys() const {
        std::vector<std::string> v;
        for (std::string s : m_pModel->SolutionTexts()) {
            s = s.substr(0, s.find(' '));
            while (!s.empty() && (s.back() == 'x' || s.back() == '+' || s.back() == '=')) s.pop_back();
            v.push_back(s);
        }
        std::sort(v.begin(), v.end());
        return v;
    }
    [[nodiscard]] std::size_t Ply() const { return m_pModel->Line().Line().size(); }
    [[nodiscard]] bool WasToldOf(const std::wstring& sCaption) const {
        const auto v = m_pPrompt->History();
        return std::any_of(v.begin(), v.end(), [&](const auto& r) { return r.m_sCaption == sCaption; });
    }
};

// The long run goes on while the #2 and the #3 are started and solved beside it; each answers
// with the reference solver's keys, the one that ended while the other was shown in its box
// and on its own board.
TEST_F(SeveralRunsTest, TwoProblemsAreSolvedBesideARunAndEachAnswersForItself) {
    OpenThree();
    ASSERT_FALSE(ReferenceKeys(2).empty());
    ASSERT_FALSE(ReferenceKeys(3).empty());
    ASSERT_TRUE(m_pModel->StartSolving(true));
    Show(2);
    ASSERT_TRUE(m_pModel->StartSolving(true)) << "a run of another problem does not refuse F5";
    EXPECT_EQ(m_pModel->SolveStateOf(1), TSolveState::Running);
    Show(3);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    WaitForEnd(2);
    WaitForEnd(3);
    EXPECT_EQ(m_pModel->SolveStateOf(1), TSolveState::Running);
    EXPECT_EQ(m_pModel->GetRunningSearchCount(), 1u);
    const std::size_t nBoxes = m_pPrompt->History().size();
    m_pModel->OnSolveFinished();   // both ends, reported with problem 3 shown
    EXPECT_EQ(ShownKeys(), ReferenceKeys(3));
    EXPECT_EQ(Ply(), 1u) << "the key is played on the shown board";
    const auto v = m_pPrompt->History();
    ASSERT_GT(v.size(), nBoxes);
    const auto itBox = std::find_if(v.begin() + std::ptrdiff_t(nBoxes), v.end(), [](const auto& r) {
        return r.m_sCaption == L"Thread solving problem 2 has completed successfully.";
    });
    ASSERT_NE(itBox, v.end()) << "the run of the problem left behind reports in its own box";
    EXPECT_NE(itBox->m_sText.find(L"solution(s) found of the problem 2: "), std::wstring::npos);   // (no description)
    // Problem 2 keeps its answer: its keys in the move list, its key on its board.
    Show(2);
    EXPECT_EQ(ShownKeys(), ReferenceKeys(2));
    EXPECT_EQ(Ply(), 1u);
    EXPECT_EQ(m_pModel->SolveStateOf(1), TSolveState::Running);
    Show(1);
    m_pModel->StopSolving();
    WaitForEnd(1);
    m_pModel->OnSolveFinished();
    EXPECT_EQ(m_pModel->StatusText().rfind(Text(TText::SearchStopped), 0), 0u) << platform::WideToUtf8(m_pModel->StatusText());
}

// Stop ends the shown problem's run only; the run of the problem left behind finishes with its
// answer, and its end changes nothing of what the shown problem shows.
TEST_F(SeveralRunsTest, StoppingOneRunLeavesTheOtherToFinish) {
    OpenThree();
    Show(3);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    Show(1);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    EXPECT_GE(m_pModel->GetRunningSearchCount(), 1u);
    Show(2);
    m_pModel->StopSolving();   // problem 2 has no run: nothing stops
    EXPECT_EQ(m_pModel->SolveStateOf(1), TSolveState::Running);
    Show(1);
    m_pModel->StopSolving();
    WaitForEnd(1);
    WaitForEnd(3);
    m_pModel->OnSolveFinished(1);
    const std::wstring sStopped = m_pModel->StatusText();
    EXPECT_EQ(sStopped.rfind(Text(TText::SearchStopped), 0), 0u) << platform::WideToUtf8(sStopped);
    EXPECT_EQ(Ply(), 0u);
    m_pModel->OnSolveFinished(3);
    EXPECT_EQ(m_pModel->StatusText(), sStopped) << "another problem's end leaves the shown status alone";
    EXPECT_EQ(Ply(), 0u) << "and the shown board";
    EXPECT_TRUE(WasToldOf(L"Thread solving problem 3 has completed successfully."));
    Show(3);
    EXPECT_EQ(ShownKeys(), ReferenceKeys(3));
    EXPECT_EQ(Ply(), 1u);
}

// A run stopped and then left for another problem before it ended says in its box that it was
// stopped, with what it had found: never that it completed, nor that the problem has no solution.
TEST_F(SeveralRunsTest, ARunStoppedAndLeftIsNotReportedAsCompleted) {
    OpenThree();
    ASSERT_TRUE(m_pModel->StartSolving(true));
    for (int i = 0; i < 30000 && m_pModel->SolveSnapshot().m_nNodes == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(m_pModel->SolveSnapshot().m_nNodes, 0u);
    m_pModel->StopSolving();
    const std::size_t nBefore = m_pPrompt->History().size();
    Show(2);   // the run, still being stopped, is left to end by itself
    WaitForEnd(1);
    m_pModel->OnSolveFinished();
    const auto v = m_pPrompt->History();
    const auto itBox = std::find_if(v.begin() + std::ptrdiff_t(nBefore), v.end(), [](const auto& r) {
        return r.m_sCaption.rfind(L"Thread solving problem 1", 0) == 0;
    });
    ASSERT_NE(itBox, v.end());
    EXPECT_EQ(itBox->m_sCaption, L"Thread solving problem 1 has been stopped.");
    EXPECT_EQ(itBox->m_sText.find(L"No solution found"), std::wstring::npos) << platform::WideToUtf8(itBox->m_sText);
    EXPECT_NE(itBox->m_sText.find(Text(TText::SearchStopped)), std::wstring::npos) << platform::WideToUtf8(itBox->m_sText);
    // The box names its problem (without a description: its number alone, no ". :").
    EXPECT_EQ(itBox->m_sText.rfind(L"1: ", 0), 0u) << platform::WideToUtf8(itBox->m_sText);
}

// The program log keeps one line for each run: a run that ended behind another problem is
// logged once, with the words of its box.
TEST_F(SeveralRunsTest, ARunEndedBehindAnotherProblemIsLoggedOnce) {
    const platform::TScopedLogPath log(m_dir / "program.log");
    OpenThree();
    ASSERT_TRUE(m_pModel->StartSolving(true));
    Show(2);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    Show(1);
    WaitForEnd(2);
    m_pModel->OnSolveFinished(2);
    std::ifstream in(m_dir / "program.log", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string sLog = s.str();
    const std::string sLine = "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 #2 (AllSolutions) : Engine has completed: ";
    std::size_t nLines = 0;
    for (std::size_t n = sLog.find(sLine); n != std::string::npos; n = sLog.find(sLine, n + 1)) ++nLines;
    EXPECT_EQ(nLines, 1u) << sLog;
    EXPECT_NE(sLog.find(sLine + std::to_string(ReferenceKeys(2).size()) + " solution(s) found of the problem 2: "), std::string::npos) << sLog;
    m_pModel->StopSolving();
    WaitForEnd(1);
    m_pModel->OnSolveFinished();
}

// F5 on the shown problem while its own run goes on is still refused; a second start of it
// while its stop is carried out says nothing.
TEST_F(SeveralRunsTest, TheShownProblemsOwnRunStillRefusesASecondStart) {
    OpenThree();
    ASSERT_TRUE(m_pModel->StartSolving(true));
    const std::size_t nBefore = m_pPrompt->History().size();
    EXPECT_FALSE(m_pModel->StartSolving(true));
    ASSERT_EQ(m_pPrompt->History().size(), nBefore + 1);
    EXPECT_EQ(m_pPrompt->History().back().m_sText, Text(TText::SolutionPending));
    m_pModel->StopSolving();
    if (m_pModel->SolveStateOf(1) != TSolveState::Idle) {
        EXPECT_FALSE(m_pModel->StartSolving(true));
        EXPECT_EQ(m_pPrompt->History().size(), nBefore + 1) << "a start during the stop says nothing";
    }
    WaitForEnd(1);
    m_pModel->OnSolveFinished();
}

// The progress line follows the shown problem's run: another problem shown empties it and the
// reports of the run left behind do not reach it; back on the run's problem they do again.
TEST_F(SeveralRunsTest, TheProgressLineFollowsTheShownProblemsRun) {
    OpenThree();
    ASSERT_TRUE(m_pModel->StartSolving(true));
    const auto WaitForLine = [] {
        for (int i = 0; i < 30000 && ProgressRowsSnapshot().m_vRows.empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !ProgressRowsSnapshot().m_vRows.empty();
    };
    ASSERT_TRUE(WaitForLine());
    Show(2);
    EXPECT_TRUE(ProgressRowsSnapshot().Empty());
    // Several report periods of the run left behind pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(ProgressRowsSnapshot().Empty()) << "the run of problem 1 reports to no one";
    EXPECT_EQ(m_pModel->SolveStateOf(1), TSolveState::Running);
    Show(1);
    EXPECT_TRUE(WaitForLine());
    m_pModel->StopSolving();
    WaitForEnd(1);
    m_pModel->OnSolveFinished();
}

// Four runs for every solution go on at once; a fifth is told that too many problems are being
// solved, and goes on as well. A run for one solution is not counted.
TEST_F(SeveralRunsTest, AFifthRunForEverySolutionIsToldAndGoesOn) {
    std::string sProblems;
    for (int i = 1; i <= 6; ++i) sProblems += ProblemBlock(i, i == 6 ? 6 : 5 + i % 2, kLong);
    Open(sProblems);
    const std::wstring sTooMany = L"Too many problems being solved at the same time.";
    const auto Told = [&] {
        const auto v = m_pPrompt->History();
        return std::count_if(v.begin(), v.end(), [&](const auto& r) { return r.m_sText == sTooMany; });
    };
    for (std::int32_t nId = 1; nId <= 4; ++nId) {
        Show(nId);
        ASSERT_TRUE(m_pModel->StartSolving(true));
    }
    EXPECT_EQ(Told(), 0);
    Show(5);
    ASSERT_TRUE(m_pModel->StartSolving(false)) << "one solution: no slot taken";
    EXPECT_EQ(Told(), 0);
    Show(6);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    ASSERT_EQ(Told(), 1);
    EXPECT_EQ(m_pPrompt->History().back().m_sCaption, Text(TText::Warning));
    EXPECT_EQ(m_pModel->SolveStateOf(6), TSolveState::Running) << "the run goes on";
    EXPECT_EQ(m_pModel->GetRunningSearchCount(), 6u);
    for (std::int32_t nId = 1; nId <= 6; ++nId) {
        Show(nId);
        m_pModel->StopSolving();
    }
    for (std::int32_t nId = 1; nId <= 6; ++nId) WaitForEnd(nId);
    m_pModel->OnSolveFinished();
    EXPECT_EQ(m_pModel->GetRunningSearchCount(), 0u);
}

// Within a budget below one register, a problem whose run goes on keeps its engine data while
// other problems are shown and solved; what a finished solve kept goes as before.
TEST_F(SeveralRunsTest, ARunningProblemKeepsItsEngineData) {
    OpenThree();
    m_pModel->SetEngineDataBudget(1);
    const auto Holds = [](std::int32_t nId) {
        const TChessProblem* p = OpenCollection().Find(nId);
        return p->GetTempRegister() != nullptr || p->GetPosition()->m_pSearchData != nullptr;
    };
    ASSERT_TRUE(m_pModel->StartSolving(true));
    Show(2);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    WaitForEnd(2);
    m_pModel->OnSolveFinished();
    EXPECT_TRUE(Holds(1)) << "the run going on keeps its data beside a solve";
    Show(3);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    EXPECT_TRUE(Holds(1)) << "and when another solve starts";
    EXPECT_FALSE(Holds(2)) << "a finished solve's data goes";
    WaitForEnd(3);
    m_pModel->OnSolveFinished();
    EXPECT_TRUE(Holds(1));
    EXPECT_EQ(m_pModel->SolveStateOf(1), TSolveState::Running);
    Show(1);
    m_pModel->StopSolving();
    WaitForEnd(1);
    m_pModel->OnSolveFinished();
}

// The autosave set is one for the window: the problem begun last holds it, and once its run
// ends the analysis still going of the problem begun before is saved again.
TEST_F(SeveralRunsTest, TheAutosaveGoesBackToTheRunStillGoing) {
    m_pModel->SetAutoSaveBase(m_dir);
    OpenThree();
    const TAutoSaveHooks hooks = GetAutoSaveHooks();
    ASSERT_TRUE(hooks.fnEnabled);
    const TChessProblem& first = *OpenCollection().Find(1);
    const TChessProblem& second = *OpenCollection().Find(3);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    EXPECT_TRUE(hooks.fnEnabled(first));
    Show(3);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    EXPECT_TRUE(hooks.fnEnabled(second));
    EXPECT_FALSE(hooks.fnEnabled(first));
    WaitForEnd(3);
    m_pModel->OnSolveFinished();
    ASSERT_EQ(m_pModel->SolveStateOf(1), TSolveState::Running);
    EXPECT_FALSE(hooks.fnEnabled(second));
    EXPECT_TRUE(hooks.fnEnabled(first)) << "the run of problem 1 goes on without a crash copy";
    Show(1);
    m_pModel->StopSolving();
    WaitForEnd(1);
    m_pModel->OnSolveFinished();
    EXPECT_FALSE(hooks.fnEnabled(first));
}

// A run from a position reached on the board of one problem goes on beside the start-position
// run of another: it answers with the keys of the position it searched, and when it ends while
// the other problem is shown, its first key is played on its own line, the other's board and
// run untouched.
TEST_F(SeveralRunsTest, ALaterPositionRunBesideAStartPositionRunAnswersOnItsOwnLine) {
    OpenThree();
    ASSERT_TRUE(m_pModel->StartSolving(true));
    Show(3);
    // The #3's key, then Black's first legal reply: a mate in two is left.
    TChessboard start = PlainCopy(*CurrentProblem()->GetPosition());
    const std::vector<TMove> vKeys = tarnwick::test::ReferenceMatingKeys(start, 3);
    ASSERT_FALSE(vKeys.empty());
    ASSERT_EQ(m_pModel->PlayUserMove(vKeys.front()), TUserMoveResult::Made);
    bool bReplied = false;
    for (int nFrom = 0; nFrom < 64 && !bReplied; ++nFrom)
        for (int nTo = 0; nTo < 64 && !bReplied; ++nTo)
            bReplied = nFrom != nTo && m_pModel->PlayUserMove(MakeMove(nFrom, nTo)) == TUserMoveResult::Made;
    ASSERT_TRUE(bReplied);
    ASSERT_EQ(Ply(), 2u);
    TChessboard later = PlainCopy(m_pModel->Line().Shown());
    std::vector<std::string> vExpected;
    for (const TMove& m : tarnwick::test::ReferenceMatingKeys(later, 2)) vExpected.push_back(GuiMoveText(later, m));
    std::sort(vExpected.begin(), vExpected.end());
    ASSERT_FALSE(vExpected.empty());
    ASSERT_TRUE(m_pModel->StartSolving(true));
    EXPECT_GE(m_pModel->GetRunningSearchCount(), 1u);
    Show(1);
    WaitForEnd(3);
    m_pModel->OnSolveFinished();
    EXPECT_EQ(Ply(), 0u) << "the shown problem's board stays at its start";
    EXPECT_EQ(m_pModel->SolveStateOf(1), TSolveState::Running);
    EXPECT_TRUE(m_pModel->SolutionTexts().empty()) << "problem 3's keys are not shown with problem 1";
    Show(3);
    EXPECT_EQ(ShownKeys(), vExpected);
    EXPECT_EQ(Ply(), 3u) << "the first key is played on the line the run was started on";
    Show(1);
    m_pModel->StopSolving();
    WaitForEnd(1);
    m_pModel->OnSolveFinished();
}

// A regression run solves alone: it is refused while any problem is solved, and while it runs F5
// starts nothing of its own.
TEST_F(SeveralRunsTest, ARegressionRunAndSolvesDoNotRunBesideEachOther) {
    m_pModel->SetRegressionLogPath(m_dir / "RegressionTest.log");
    OpenThree();
    Show(2);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    if (m_pModel->SolveStateOf(2) != TSolveState::Idle) {
        EXPECT_FALSE(m_pModel->StartRegressionRun(false));
        EXPECT_EQ(m_pPrompt->History().back().m_sText, Text(TText::SolvingIsPending));
    }
    Show(1);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    const std::size_t nBefore = m_pPrompt->History().size();
    EXPECT_FALSE(m_pModel->StartRegressionRun(false)) << "a run of the shown problem";
    ASSERT_EQ(m_pPrompt->History().size(), nBefore + 1);
    EXPECT_EQ(m_pPrompt->History().back().m_sText, Text(TText::SolvingIsPending));
    Show(3);
    EXPECT_FALSE(m_pModel->StartRegressionRun(false)) << "a run of a problem not shown";
    EXPECT_EQ(m_pPrompt->History().back().m_sText, Text(TText::SolvingIsPending));
    Show(1);
    m_pModel->StopSolving();
    WaitForEnd(1);
    WaitForEnd(2);
    m_pModel->OnSolveFinished();
    // Now it starts, and while it goes on F5 on another problem starts nothing.
    Open(ProblemBlock(1, 2, kTwo) + ProblemBlock(2, 3, kThree));
    m_pPrompt->SetFixedAnswer(TPromptAnswer::No);
    ASSERT_TRUE(m_pModel->StartRegressionRun(false));
    ASSERT_TRUE(m_pModel->IsRegressionRunActive());
    const std::int32_t nRegressed = CurrentProblem()->m_nId;
    const std::int32_t nOther = nRegressed == 1 ? 2 : 1;
    EXPECT_FALSE(m_pModel->StartSolving(true));
    EXPECT_EQ(m_pModel->SolveStateOf(nOther), TSolveState::Idle);
    EXPECT_LE(m_pModel->GetRunningSearchCount(), 1u);
    m_pModel->StopSolving();
    WaitForEnd(nRegressed);
    m_pModel->OnSolveFinished();
    EXPECT_FALSE(m_pModel->IsRegressionRunActive());
}

}  // namespace
}  // namespace tarnwick::ui::test
