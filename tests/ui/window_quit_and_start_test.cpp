// The window on the offscreen platform: what a press of the start button takes with it (a corner
// click counts for its own start only), the middle button on a run going on, and closing with a
// run left behind on another problem, with real message boxes, inside the application's own
// event loop.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "platform/prompt.h"
#include "ui/main_window.h"
#include "ui/model/commands.h"
#include "ui/qt_platform.h"
#include "window_fixture.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;

namespace {

// Two problems a single thread is busy with far longer than any test here waits (1 and 2), and a
// short one.
constexpr const char* kProblems = "1 #6\n{\n\tFEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8\n}\n"
                                  "2 #5\n{\n\tFEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8\n}\n"
                                  "3 #3\n{\n\tFEN: B1R5/3p4/2bp4/4k3/2P3K1/2P2B2/5R2/8\n}\n";

// Points on the start button: in its top-left corner, and away from its left edge.
constexpr QPoint kCorner(5, 470);
constexpr QPoint kMiddleOfStart(30, 480);
constexpr QPoint kLeftEdgeOfStart(10, 490);

}  // namespace

class TWindowQuitAndStartTest : public QObject, protected TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ACornerClickThatPausedLeavesNothingForTheNextStart();
    void TheMiddleButtonStopsOrResumesARun();
    // Runs QApplication::exec: the last test of the file.
    void ClosingWithARunLeftBehindEndsTheEventLoop();

private:
    void Click(Qt::MouseButton eButton, QPoint pt) { QTest::mouseClick(&m_pWindow->View(), eButton, {}, pt); }
    // Every run, of whichever problem, ends (Stop reaches only the shown problem's).
    void StopEverything() {
        m_pWindow->Model().Shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(m_pWindow->Model().SolveState() == TSolveState::Idle, 60000);
    }
};

void TWindowQuitAndStartTest::initTestCase() {
    InitFixture();
}

void TWindowQuitAndStartTest::init() {
    InitWindow();
    OpenText(kProblems, "long.cp");
    m_pWindow->Model().SetFirstMoveThreadCount(1);
}

void TWindowQuitAndStartTest::cleanup() {
    CleanupWindow();
}

// A right-click in the start button's corner while a run goes on pauses it and starts nothing: the
// next plain start, of another problem, is no corner click (it searches, it does not read the
// problem's solved record).
void TWindowQuitAndStartTest::ACornerClickThatPausedLeavesNothingForTheNextStart() {
    TWindowModel& model = m_pWindow->Model();
    m_pWindow->RunCommand(kCmdSolve);
    QVERIFY(model.IsSolvingCurrentProblem());
    QVERIFY(!model.RunUsesDatabase());
    Click(Qt::RightButton, kCorner);
    QVERIFY(model.IsPaused());
    ShowProblem(2);
    m_pWindow->RunCommand(kCmdSolve);
    QVERIFY(model.IsSolvingCurrentProblem());
    QVERIFY2(!model.RunUsesDatabase(), "the corner of a press that paused is no part of a later start");
    // The corner of a press that starts does count, for that start.
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveStateOf(2) == TSolveState::Idle, 60000);
    QTest::qWait(50);   // its end is reported
    Click(Qt::LeftButton, kCorner);
    QVERIFY(model.IsSolvingCurrentProblem());
    QVERIFY(model.RunUsesDatabase());
    StopEverything();
}

// The middle button on the start button of a run going on: on a paused run it resumes (at its left
// edge it stops), on a run going on it stops.
void TWindowQuitAndStartTest::TheMiddleButtonStopsOrResumesARun() {
    TWindowModel& model = m_pWindow->Model();
    const struct {
        const char* m_szCase;
        bool m_bPaused;
        QPoint m_pt;
        bool m_bStops;
    } aRows[] = {
        {"paused, away from the edge: resumes", true, kMiddleOfStart, false},
        {"paused, at the left edge: stops", true, kLeftEdgeOfStart, true},
        {"going on: stops", false, kMiddleOfStart, true},
    };
    for (const auto& r : aRows) {
        m_pWindow->RunCommand(kCmdSolve);
        QVERIFY2(model.IsSolvingCurrentProblem(), r.m_szCase);
        if (r.m_bPaused) {
            m_pWindow->RunCommand(kCmdPause);
            QVERIFY2(model.IsPaused(), r.m_szCase);
        }
        Click(Qt::MiddleButton, r.m_pt);
        if (r.m_bStops) {
            QVERIFY2(model.SolveStateOf(1) != TSolveState::Running, r.m_szCase);
            QTRY_VERIFY_WITH_TIMEOUT(model.SolveStateOf(1) == TSolveState::Idle, 60000);
        } else {
            QVERIFY2(model.SolveStateOf(1) == TSolveState::Running && !model.IsPaused(), r.m_szCase);
            m_pWindow->RunCommand(kCmdStop);
            QTRY_VERIFY_WITH_TIMEOUT(model.SolveStateOf(1) == TSolveState::Idle, 60000);
        }
        QTest::qWait(50);   // the end is reported
        QCOMPARE(model.MainVariantWalk(), TMainVariantWalk::Off);
        model.TakeBackAllMoves();
    }
}

// A run goes on behind problem 3, none on it: Alt+F4, Yes to the question about the pending
// search, and nothing more: the program ends, with no box about the run the quit stopped (such a
// box kept the program alive until it was closed, and one opened after the window had gone held
// a program without a window for good).
void TWindowQuitAndStartTest::ClosingWithARunLeftBehindEndsTheEventLoop() {
    TWindowModel& model = m_pWindow->Model();
    ShowProblem(2);
    m_pWindow->RunCommand(kCmdSolveAll);
    QVERIFY(model.SolveStateOf(2) == TSolveState::Running);
    ShowProblem(3);
    QVERIFY(model.SolveStateOf(2) == TSolveState::Running);
    QVERIFY(!model.IsSolvingCurrentProblem());

    // Real boxes from here on, each answered by a click once it shows.
    platform::SetPrompt(std::make_shared<TQtPrompt>(m_pWindow.get()));
    struct TShown {
        QString m_sText;
        bool m_bWindowVisible;
    };
    std::vector<TShown> vShown;
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox || !pBox->isVisible()) return;
        vShown.push_back({pBox->text(), m_pWindow->isVisible()});
        QAbstractButton* pButton = pBox->button(QMessageBox::Yes);
        if (!pButton) pButton = pBox->button(QMessageBox::Ok);
        if (pButton) pButton->click();
    });
    answer.start();
    bool bHung = false;
    QTimer::singleShot(0, this, [&] { m_pWindow->close(); });
    QTimer::singleShot(30000, this, [&] {
        bHung = true;
        QCoreApplication::exit(3);
    });
    const int nExit = QApplication::exec();
    answer.stop();
    QVERIFY2(!bHung, "the event loop went on after the window had closed");
    QCOMPARE(nExit, 0);
    QVERIFY(!m_pWindow->isVisible());
    QCOMPARE(model.GetRunningSearchCount(), std::size_t(0));
    // The question alone, over the window: the stop the confirmed quit made is no news to the
    // user, so no box of the run left behind ("… has been stopped.") holds the program open.
    QCOMPARE(vShown.size(), std::size_t(1));
    QVERIFY2(vShown.front().m_sText.startsWith(QStringLiteral("Search for solution is pending for 1 problem(s)")),
             qPrintable(vShown.front().m_sText));
    QVERIFY(vShown.front().m_bWindowVisible);
    platform::SetPrompt(m_pPrompt);
}

QTEST_MAIN(TWindowQuitAndStartTest)
#include "window_quit_and_start_test.moc"
