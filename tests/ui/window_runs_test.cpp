// The window on the offscreen platform with several problems solved at once: F5 on one problem
// while another's run goes on, each answer shown with its own problem, the panel and Stop on the
// shown problem's run, the regression commands refused beside solves, and closing during two runs.
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/search/main/search_engine.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "problem/collection.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "solving/user_moves.h"
#include "tests/support/reference_solver.h"
#include "ui/main_window.h"
#include "ui/model/commands.h"
#include "ui/model/texts.h"
#include "window_fixture.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;
namespace fs = std::filesystem;
using platform::TPromptAnswer;

namespace {

// Two long problems (a single thread is busy with each far longer than the short ones take), a
// #2 and a #3 of more men than an endgame table holds.
constexpr const char* kProblems = "1 #6\n{\n\tFEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8\n}\n"
                                  "2 #2\n{\n\tFEN: 5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2\n}\n"
                                  "3 #3\n{\n\tFEN: B1R5/3p4/2bp4/4k3/2P3K1/2P2B2/5R2/8\n}\n"
                                  "4 #5\n{\n\tFEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8\n}\n";

// Every key of the reference solver for problem nId's start position, in the window's notation.
std::vector<std::string> ReferenceKeys(std::int32_t nId) {
    const TChessProblem* p = OpenCollection().Find(nId);
    TChessboard start = PlainCopy(*p->GetPosition());
    std::vector<std::string> v;
    for (const TMove& m : tarnwick::test::ReferenceMatingKeys(start, p->GetMoveCount())) v.push_back(GuiMoveText(start, m));
    std::sort(v.begin(), v.end());
    return v;
}

// The keys the move list shows for the shown problem, without their marks.
std::vector<std::string> ShownKeys(const TWindowModel& model) {
    std::vector<std::string> v;
    for (std::string s : model.SolutionTexts()) {
        s = s.substr(0, s.find(' '));
        while (!s.empty() && (s.back() == 'x' || s.back() == '+' || s.back() == '=')) s.pop_back();
        v.push_back(s);
    }
    std::sort(v.begin(), v.end());
    return v;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& t : v) s += (s.empty() ? "" : ", ") + t;
    return s;
}

}  // namespace

class TWindowRunsTest : public QObject, protected TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void TwoProblemsAreSolvedAtOnceAndThePanelFollowsTheShownOne();
    void StoppingOneRunLeavesTheOtherToFinishWithItsAnswer();
    void TheRegressionCommandIsRefusedBesideASolve();
    void ClosingWhileTwoRunAsksAndStopsBoth();
    void OpeningAFileWhileTwoRunAsksAndStopsBoth();
    void APausedRunStaysPausedBesideANewOne();
    void ClosingWithOneRunPausedEndsBoth();
    void ALaterPositionRunDrawsNoLineOnceAllStop();
    void OpeningAFileStopsALaterPositionRun();

private:
    // Saves the window's picture in TARNWICK_SCREENSHOT_DIR when it is set.
    void Grab(const char* szName) {
        const QByteArray sDir = qgetenv("TARNWICK_SCREENSHOT_DIR");
        if (!sDir.isEmpty()) m_pWindow->grab().save(QString::fromLocal8Bit(sDir) + QLatin1Char('/') + QLatin1String(szName));
    }
    // The status text of the progress panel, painted now.
    [[nodiscard]] QString Panel() const {
        (void)m_pWindow->View().grab();
        return m_pWindow->View().PanelStatusText();
    }
    [[nodiscard]] bool WasAsked(const std::wstring& sStart, std::size_t nFrom = 0) const {
        const auto v = m_pPrompt->History();
        return std::any_of(v.begin() + std::ptrdiff_t(std::min(nFrom, v.size())), v.end(),
                           [&](const auto& r) { return r.m_sText.rfind(sStart, 0) == 0 || r.m_sCaption.rfind(sStart, 0) == 0; });
    }
};

void TWindowRunsTest::initTestCase() {
    InitFixture();
}

void TWindowRunsTest::init() {
    InitWindow();
    OpenText(kProblems, "runs.cp");
    m_pWindow->Model().SetFirstMoveThreadCount(1);
    m_pWindow->Model().SetRegressionLogPath(Dir() / "RegressionTest.log");
}

void TWindowRunsTest::cleanup() {
    CleanupWindow();
}

void TWindowRunsTest::TwoProblemsAreSolvedAtOnceAndThePanelFollowsTheShownOne() {
    TWindowModel& model = m_pWindow->Model();
    m_pWindow->RunCommand(kCmdSolveAll);
    QTRY_VERIFY_WITH_TIMEOUT(Panel().startsWith(QStringLiteral("Searching for mate...")), 30000);
    ShowProblem(2);
    QVERIFY(model.SolveStateOf(1) == TSolveState::Running);
    QVERIFY2(!m_pWindow->Action(kCmdStop)->isEnabled(), "Stop acts on the shown problem's run");
    // F5 here solves this problem beside the other run, and says nothing to refuse it.
    const std::size_t nAsked = m_pPrompt->History().size();
    m_pWindow->RunCommand(kCmdSolveAll);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveStateOf(2) == TSolveState::Idle && !model.SolutionTexts().empty(), 60000);
    QCOMPARE(m_pPrompt->History().size(), nAsked);
    QCOMPARE(Joined(ShownKeys(model)), Joined(ReferenceKeys(2)));
    // The panel says this problem's result, never the other run's progress.
    QTRY_VERIFY(!Panel().startsWith(QStringLiteral("Searching for mate...")));
    QVERIFY(Panel().contains(QString::fromStdString(ShownKeys(model).front())));
    ShowProblem(3);
    m_pWindow->RunCommand(kCmdSolveAll);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveStateOf(3) == TSolveState::Idle && !model.SolutionTexts().empty(), 60000);
    QCOMPARE(Joined(ShownKeys(model)), Joined(ReferenceKeys(3)));
    QVERIFY(model.SolveStateOf(1) == TSolveState::Running);
    // Back on the long run's problem the panel follows its run again; Stop reaches it.
    ShowProblem(1);
    QTRY_VERIFY_WITH_TIMEOUT(Panel().startsWith(QStringLiteral("Searching for mate...")), 30000);
    QVERIFY(m_pWindow->Action(kCmdStop)->isEnabled());
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    QTRY_VERIFY(Panel().startsWith(QStringLiteral("Search stopped")));
}

void TWindowRunsTest::StoppingOneRunLeavesTheOtherToFinishWithItsAnswer() {
    TWindowModel& model = m_pWindow->Model();
    ShowProblem(3);
    m_pWindow->RunCommand(kCmdSolveAll);
    ShowProblem(1);
    m_pWindow->RunCommand(kCmdSolveAll);
    QVERIFY(model.SolveStateOf(1) == TSolveState::Running);
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveStateOf(1) == TSolveState::Idle, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveStateOf(3) == TSolveState::Idle, 60000);
    // Both ends reported; problem 1 shows its own stop, not the other's answer.
    QTRY_VERIFY(model.StatusText().rfind(Text(TText::SearchStopped), 0) == 0);
    QTest::qWait(50);
    QVERIFY(model.StatusText().rfind(Text(TText::SearchStopped), 0) == 0);
    QVERIFY(model.Line().AtStart());
    ShowProblem(3);
    QCOMPARE(Joined(ShownKeys(model)), Joined(ReferenceKeys(3)));
    QCOMPARE(model.Line().Line().size(), std::size_t(1));
}

void TWindowRunsTest::TheRegressionCommandIsRefusedBesideASolve() {
    TWindowModel& model = m_pWindow->Model();
    m_pWindow->RunCommand(kCmdSolveAll);
    ShowProblem(2);
    const std::size_t nAsked = m_pPrompt->History().size();
    m_pWindow->RunCommand(kCmdRegression);
    QVERIFY(!model.IsRegressionRunActive());
    QVERIFY(WasAsked(Text(TText::SolvingIsPending), nAsked));
    ShowProblem(1);
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
}

void TWindowRunsTest::ClosingWhileTwoRunAsksAndStopsBoth() {
    TWindowModel& model = m_pWindow->Model();
    m_pWindow->RunCommand(kCmdSolveAll);
    ShowProblem(4);
    m_pWindow->RunCommand(kCmdSolveAll);
    QVERIFY(model.SolveStateOf(1) == TSolveState::Running);
    QVERIFY(model.SolveStateOf(4) == TSolveState::Running);
    QCOMPARE(model.GetRunningSearchCount(), std::size_t(2));
    // No keeps the window and both runs.
    m_pPrompt->SetFixedAnswer(TPromptAnswer::No);
    std::size_t nAsked = m_pPrompt->History().size();
    QVERIFY(!m_pWindow->close());
    QVERIFY(WasAsked(L"Search for solution is pending for 2 problem(s).", nAsked));
    QVERIFY(m_pWindow->isVisible());
    QCOMPARE(model.GetRunningSearchCount(), std::size_t(2));
    // Yes closes it, once both runs have ended.
    m_pPrompt->SetFixedAnswer(TPromptAnswer::Yes);
    nAsked = m_pPrompt->History().size();
    QVERIFY(m_pWindow->close());
    QVERIFY(WasAsked(L"Search for solution is pending for 2 problem(s).", nAsked));
    QCOMPARE(model.GetRunningSearchCount(), std::size_t(0));
    QVERIFY(model.SolveStateOf(1) == TSolveState::Idle);
    QVERIFY(model.SolveStateOf(4) == TSolveState::Idle);
}

// Another file is opened only after the user has agreed to stop every run: No keeps both runs
// and the problems they search; Yes stops both, and nothing of them reaches the new file's
// problems of the same numbers.
void TWindowRunsTest::OpeningAFileWhileTwoRunAsksAndStopsBoth() {
    TWindowModel& model = m_pWindow->Model();
    m_pWindow->RunCommand(kCmdSolveAll);
    ShowProblem(4);
    m_pWindow->RunCommand(kCmdSolveAll);
    QCOMPARE(model.GetRunningSearchCount(), std::size_t(2));
    const fs::path other = Dir() / "other.cp";
    std::ofstream(other, std::ios::binary | std::ios::trunc)
        << "UTF-8\n\n1 #2\n{\n\tFEN: 5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2\n}\n"
           "4 #3\n{\n\tFEN: B1R5/3p4/2bp4/4k3/2P3K1/2P2B2/5R2/8\n}\n";
    const std::wstring sAsk = L"All pending threads of mate search will be stopped.";
    const TChessProblem* pBefore = model.Problem();
    std::size_t nAsked = m_pPrompt->History().size();
    m_pPrompt->SetFixedAnswer(TPromptAnswer::No);
    m_pWindow->OpenFile(QString::fromStdString(other.string()));
    QVERIFY(WasAsked(sAsk, nAsked));
    QCOMPARE(model.GetRunningSearchCount(), std::size_t(2));
    QVERIFY(model.Problem() == pBefore);
    nAsked = m_pPrompt->History().size();
    m_pPrompt->SetFixedAnswer(TPromptAnswer::Yes);
    m_pWindow->OpenFile(QString::fromStdString(other.string()));
    QVERIFY(WasAsked(sAsk, nAsked));
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    QTest::qWait(50);   // the ends posted by the runs are handled
    QCOMPARE(OpenCollection().Path(), platform::Utf8ToWide(other.string()));
    QVERIFY(model.SolutionTexts().empty());
    QVERIFY(model.Line().AtStart());
    QVERIFY(!m_pWindow->Action(kCmdStop)->isEnabled());
    // The new file's problems solve as any: the same numbers, their own answers.
    for (const std::int32_t nId : {4, 1}) {
        ShowProblem(nId);
        QVERIFY(model.Line().AtStart());
        m_pWindow->RunCommand(kCmdSolveAll);
        QTRY_VERIFY_WITH_TIMEOUT(model.SolveStateOf(nId) == TSolveState::Idle && !model.SolutionTexts().empty(), 60000);
        QCOMPARE(Joined(ShownKeys(model)), Joined(ReferenceKeys(nId)));
    }
}

// A run paused as a whole stays paused while another problem is solved beside it: the other
// problem's Pause and Resume act on its own run, and back on the paused one Resume goes on.
void TWindowRunsTest::APausedRunStaysPausedBesideANewOne() {
    TWindowModel& model = m_pWindow->Model();
    m_pWindow->RunCommand(kCmdSolveAll);
    QTRY_VERIFY_WITH_TIMEOUT(Panel().startsWith(QStringLiteral("Searching for mate...")), 30000);
    m_pWindow->RunCommand(kCmdPause);
    QVERIFY(model.IsPaused());
    ShowProblem(4);
    QVERIFY(!model.IsPaused());
    QVERIFY(!m_pWindow->Action(kCmdResume)->isEnabled());
    m_pWindow->RunCommand(kCmdSolveAll);
    QVERIFY(model.SolveStateOf(4) == TSolveState::Running);
    QVERIFY(!model.IsPaused());
    QVERIFY(m_pWindow->Action(kCmdPause)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(Panel().startsWith(QStringLiteral("Searching for mate...")), 30000);
    Grab("runs_second_running.png");
    ShowProblem(1);
    Grab("runs_first_paused.png");
    QVERIFY(model.IsPaused());
    QVERIFY(model.SolveSnapshot().m_bPaused);
    QVERIFY(m_pWindow->Action(kCmdResume)->isEnabled());
    m_pWindow->RunCommand(kCmdResume);
    QVERIFY(!model.IsPaused());
    QTRY_VERIFY_WITH_TIMEOUT(Panel().startsWith(QStringLiteral("Searching for mate...")), 30000);
    Grab("runs_first_resumed.png");
    m_pWindow->RunCommand(kCmdStop);
    ShowProblem(4);
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
}

// Closing while one run is paused and another goes on: Yes ends both, the paused one too.
void TWindowRunsTest::ClosingWithOneRunPausedEndsBoth() {
    TWindowModel& model = m_pWindow->Model();
    m_pWindow->RunCommand(kCmdSolveAll);
    QTRY_VERIFY_WITH_TIMEOUT(Panel().startsWith(QStringLiteral("Searching for mate...")), 30000);
    m_pWindow->RunCommand(kCmdPause);
    QVERIFY(model.IsPaused());
    ShowProblem(3);
    m_pWindow->RunCommand(kCmdSolveAll);
    ShowProblem(4);
    m_pWindow->RunCommand(kCmdSolveAll);
    QVERIFY(model.SolveStateOf(1) == TSolveState::Running);
    m_pPrompt->SetFixedAnswer(TPromptAnswer::Yes);
    QVERIFY(m_pWindow->close());
    QCOMPARE(model.GetRunningSearchCount(), std::size_t(0));
    QVERIFY(model.SolveStateOf(1) == TSolveState::Idle);
    QVERIFY(model.SolveStateOf(4) == TSolveState::Idle);
}

// A run from a position reached on the board, beside another problem's run: once every thread
// is told to stop, its panel shows the run's state alone, as a start-position run's does.
void TWindowRunsTest::ALaterPositionRunDrawsNoLineOnceAllStop() {
    TWindowModel& model = m_pWindow->Model();
    TBoardView& view = m_pWindow->View();
    ShowProblem(4);
    m_pWindow->RunCommand(kCmdSolveAll);
    ShowProblem(1);
    // a2-a3+ and Black's first legal reply leave a mate in five to look for.
    QCOMPARE(model.PlayUserMove(MakeMove(8, 16)), TUserMoveResult::Made);
    bool bReplied = false;
    for (int nFrom = 0; nFrom < 64 && !bReplied; ++nFrom)
        for (int nTo = 0; nTo < 64 && !bReplied; ++nTo)
            bReplied = nFrom != nTo && model.PlayUserMove(MakeMove(nFrom, nTo)) == TUserMoveResult::Made;
    QVERIFY(bReplied);
    m_pWindow->RunCommand(kCmdSolveAll);
    QVERIFY(model.IsSolvingCurrentProblem());
    const bool bLine = QTest::qWaitFor([&] {
        view.repaint();
        return !view.PaintedLine().Empty() || !model.IsSolvingCurrentProblem();
    }, 60000);
    QVERIFY(bLine);
    QVERIFY2(model.IsSolvingCurrentProblem(), "the run ended before its line was painted");
    m_pWindow->RunCommand(kCmdPause);
    QTRY_VERIFY(model.IsPaused());
    m_pWindow->RunCommand(kCmdStop);
    const bool bStillRunning = model.IsSolvingCurrentProblem();
    view.repaint();
    QVERIFY(view.PaintedLine().Empty());
    QVERIFY(view.ProgressRowRects().empty());
    QVERIFY(!view.PanelStatusText().isEmpty());
    if (!bStillRunning) qWarning("the run ended before the panel was painted: the stop's own paint was not seen");
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveStateOf(1) == TSolveState::Idle, 60000);
    ShowProblem(4);
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
}

// Another file opened while a run from a position reached on the board goes on (beside a
// start-position run): Yes stops both and the file opens; no run is left searching a problem
// the open has freed.
void TWindowRunsTest::OpeningAFileStopsALaterPositionRun() {
    TWindowModel& model = m_pWindow->Model();
    ShowProblem(4);
    m_pWindow->RunCommand(kCmdSolveAll);
    ShowProblem(1);
    QCOMPARE(model.PlayUserMove(MakeMove(8, 16)), TUserMoveResult::Made);
    bool bReplied = false;
    for (int nFrom = 0; nFrom < 64 && !bReplied; ++nFrom)
        for (int nTo = 0; nTo < 64 && !bReplied; ++nTo)
            bReplied = nFrom != nTo && model.PlayUserMove(MakeMove(nFrom, nTo)) == TUserMoveResult::Made;
    QVERIFY(bReplied);
    m_pWindow->RunCommand(kCmdSolveAll);
    QVERIFY(model.IsSolvingCurrentProblem());
    const fs::path other = Dir() / "other.cp";
    std::ofstream(other, std::ios::binary | std::ios::trunc) << "UTF-8\n\n1 #2\n{\n\tFEN: 5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2\n}\n";
    const std::size_t nAsked = m_pPrompt->History().size();
    m_pPrompt->SetFixedAnswer(TPromptAnswer::Yes);
    QElapsedTimer clock;
    clock.start();
    m_pWindow->OpenFile(QString::fromStdString(other.string()));
    QVERIFY2(!WasAsked(L"The threads of mate search did not finish.", nAsked), qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(OpenCollection().Path(), platform::Utf8ToWide(other.string()));
    QCOMPARE(model.GetRunningSearchCount(), std::size_t(0));
}

QTEST_MAIN(TWindowRunsTest)
#include "window_runs_test.moc"
