// The window on the offscreen platform, on its own steps around the board: the right button on the
// start button (a run for all solutions, with Ctrl after the heuristics dialog; a
// pause of whatever runs, a variant presentation too; its corner keeping the temporary data), and
// the progress panel's pass line naming the heuristics of the run; the pointer's shape over links
// and in a drag; the keys an open editor keeps from the window's shortcuts; and the start-up
// screen's picture.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/search/main/search_engine.h"
#include "platform/prompt.h"
#include "problem/collection.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "problem/variant.h"
#include "ui/main_window.h"
#include "ui/model/board_geometry.h"
#include "ui/model/commands.h"
#include "ui/model/progress_rows.h"
#include "ui/model/texts.h"
#include "window_fixture.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;

class TWindowShellStepsTest : public QObject, protected TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void TheRightButtonPausesAPresentationAndItsCornerKeepsTheData();
    void CtrlWithTheRightButtonAsksForTheHeuristicsAndThePassLineNamesThem();
    void TheStartupScreenShowsItsPictureUnderTheLine();
    void ThePointerTakesTheHandOverALinkAndTheCrossInADrag();
    void AnOpenEditorKeepsTheKeysFromTheWindowsShortcuts();
    void ThePanelCountsTheRegistersAnswersAndDrawsNoLineOnceAllStop();

private:
};

void TWindowShellStepsTest::initTestCase() {
    InitFixture();
}

void TWindowShellStepsTest::init() {
    InitWindow();
    m_pWindow->Model().SetFirstMoveThreadCount(1);
    OpenSampleCopy();
}

void TWindowShellStepsTest::cleanup() {
    StopAnyRun();
    CleanupWindow(platform::TPromptAnswer::Yes);
}

void TWindowShellStepsTest::TheRightButtonPausesAPresentationAndItsCornerKeepsTheData() {
    TWindowModel& model = m_pWindow->Model();
    TBoardView& view = m_pWindow->View();
    TChessProblem* pProblem = model.Problem();
    TVariant main;
    ParseVariantLine(main, L"{Main variant} Ka6-b6 h6-h5 Ne8-c7", false);
    pProblem->m_mapVariants[main.GetName()] = main;
    model.TakeBackAllMoves();
    QVERIFY(model.StartVariantPresentation(main.GetName()));
    m_pWindow->StartPresentationTimer();
    // A presentation is no run of the problem: the right button holds it, and starts nothing.
    QVERIFY(!model.IsSolvingCurrentProblem());
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(30, 480));
    QVERIFY(model.IsPresentationPaused());
    QVERIFY(!model.IsSolvingCurrentProblem());
    const std::size_t nShown = model.Line().Line().size();
    QTest::qWait(1000);   // longer than a step of the presentation
    QCOMPARE(model.Line().Line().size(), nShown);
    // A second right click leaves it held.
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(30, 480));
    QVERIFY(model.IsPresentationPaused());
    QVERIFY(!model.IsSolvingCurrentProblem());
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(!model.IsPresentingVariant(), 10000);
    model.TakeBackAllMoves();

    // The right button's start in the top-left corner keeps the temporary data, elsewhere not.
    const struct {
        QPoint m_pt;
        bool m_bCorner;
    } aClicks[] = {{QPoint(5, 470), true}, {QPoint(30, 480), false}};
    for (const auto& click : aClicks) {
        QTest::mouseClick(&view, Qt::RightButton, {}, click.m_pt);
        QCOMPARE(model.RunUsesDatabase(), click.m_bCorner);
        // (the run starts from the click's event: wait for its result, not only for no run)
        QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle &&
                                     QString::fromStdWString(model.StatusText()).contains(QStringLiteral("Ne8-c7")),
                                 180000);
        // All solutions: both keys of the problem.
        const QString sStatus = QString::fromStdWString(model.StatusText());
        QVERIFY2(sStatus.contains(QStringLiteral("Ka6-b6")) && sStatus.contains(QStringLiteral("Ne8-c7")), qPrintable(sStatus));
        model.TakeBackAllMoves();
    }
}

void TWindowShellStepsTest::CtrlWithTheRightButtonAsksForTheHeuristicsAndThePassLineNamesThem() {
    TWindowModel& model = m_pWindow->Model();
    TBoardView& view = m_pWindow->View();
    // A long problem (#6), one the engine searches with heuristics.
    QVERIFY(model.PasteText(L"3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1", false));
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(model.ChangeStipulation(4));
    m_pWindow->RunCommand(kCmdPositionSetting);
    bool bAsked = false;
    QTimer closer;
    closer.setInterval(50);
    connect(&closer, &QTimer::timeout, [&] {
        if (auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            bAsked = true;
            pDialog->accept();
        }
    });
    closer.start();
    QTest::mouseClick(&view, Qt::RightButton, Qt::ControlModifier, QPoint(30, 480));
    QTRY_VERIFY_WITH_TIMEOUT(bAsked, 20000);
    closer.stop();
    QVERIFY(model.IsSolvingCurrentProblem());
    // The pass line lists each active heuristic once, in bit order, named.
    QTRY_VERIFY_WITH_TIMEOUT(ProgressRowsSnapshot().m_nHeuristics != 0 || model.SolveState() == TSolveState::Idle, 300000);
    const TProgressLine line = ProgressRowsSnapshot();
    if (line.m_nHeuristics != 0) {
        QCOMPARE(int(line.m_vHeuristicItems.size()), std::popcount(line.m_nHeuristics));
        for (const TProgressHeuristicItem& item : line.m_vHeuristicItems)
            QVERIFY2(item.m_sText.rfind("SH_", 0) == 0, item.m_sText.c_str());
        QVERIFY(line.m_sHead.rfind("Pass ", 0) == 0);
    }
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    model.TakeBackAllMoves();
    // Hovering a move of the line lists the moves of its ply in the list area, the move itself
    // among them. The line is caught paused, so that it stays while it is hovered; the enlarged
    // panel has room for it.
    if (!m_pWindow->IsPanelEnlarged()) m_pWindow->RunCommand(kCmdEnlargePanel);
    m_pWindow->RunCommand(kCmdSolveAll);
    QVERIFY(model.IsSolvingCurrentProblem());
    const bool bRows = QTest::qWaitFor([&] {
        view.repaint();
        for (const auto& [r, row] : view.ProgressRowRects())
            if (!row.m_vPlyMoves.empty()) return true;
        return false;
    }, 180000);
    QVERIFY2(bRows, qPrintable(QStringLiteral("%1 rows, %2 painted, tip: %3")
                                   .arg(ProgressRowsSnapshot().m_vRows.size())
                                   .arg(view.ProgressRowRects().size())
                                   .arg(view.PanelTip())));
    m_pWindow->RunCommand(kCmdPause);
    QTRY_VERIFY(model.IsPaused());
    view.repaint();
    std::optional<std::pair<TRect, TProgressRow>> oHovered;
    for (const auto& entry : view.ProgressRowRects())
        if (!entry.second.m_vPlyMoves.empty()) oHovered = entry;
    QVERIFY(oHovered);
    const TRect rRow = oHovered->first;
    QTest::mouseMove(&view, QPoint(rRow.m_nLeft + 2, rRow.m_nTop + 2));
    QTRY_VERIFY(view.HoveredRow().has_value());
    view.repaint();
    if (const char* szDir = std::getenv("TARNWICK_SCREENSHOT_DIR"))
        view.grab().save(QString::fromLocal8Bit(szDir) + QStringLiteral("/ply_move_list.png"));
    const std::vector<QString>& vTexts = view.PlyListTexts();
    QVERIFY(!vTexts.empty());
    QVERIFY(std::find(vTexts.begin(), vTexts.end(), QString::fromStdString(PlyMoveText(view.HoveredRow()->m_move))) != vTexts.end());
    QTest::mouseMove(&view, QPoint(200, 200));
    QTRY_VERIFY(!view.HoveredRow().has_value());
    view.repaint();
    QVERIFY(view.PlyListTexts().empty());
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
}

void TWindowShellStepsTest::TheStartupScreenShowsItsPictureUnderTheLine() {
    TBoardView& view = m_pWindow->View();
    const QColor background(173, 216, 230);
    view.BeginStartupScreen();
    const QImage shot = view.grab().toImage();
    view.EndStartupScreen();
    if (const char* szDir = std::getenv("TARNWICK_SCREENSHOT_DIR")) shot.save(QString::fromLocal8Bit(szDir) + QStringLiteral("/startup_screen.png"));
    const QRect column(kStartupPicture.m_nLeft, kStartupPicture.m_nTop, kStartupPicture.m_nWidth,
                       std::min(kStartupPicture.m_nHeight, shot.height() - kStartupPicture.m_nTop));
    // Beside the column the screen's own colour; in it a picture of more than a few pixels.
    QCOMPARE(shot.pixelColor(kStartupPicture.m_nLeft - 20, 300), background);
    QCOMPARE(shot.pixelColor(kStartupPicture.m_nLeft + kStartupPicture.m_nWidth + 20, 300), background);
    int nDrawn = 0;
    for (int y = column.top(); y <= column.bottom(); y += 4)
        for (int x = column.left(); x <= column.right(); x += 4)
            if (shot.pixelColor(x, y) != background) ++nDrawn;
    QVERIFY2(nDrawn > column.width() * column.height() / 16 / 4, qPrintable(QString::number(nDrawn)));
}

void TWindowShellStepsTest::ThePointerTakesTheHandOverALinkAndTheCrossInADrag() {
    const QString sFile = m_dir.filePath(QStringLiteral("links.cp"));
    {
        QFile f(sFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("UTF-8\n\n1 #2\n{\n\tDescription: A. Author, Y12\n\tFEN: k7/8/1K6/8/8/8/8/6Q1\n}\n");
    }
    m_pWindow->OpenFile(sFile);
    TWindowModel& model = m_pWindow->Model();
    if (model.IsSettingPosition()) m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(!model.IsSettingPosition());
    TBoardView& view = m_pWindow->View();
    view.repaint();
    QCOMPARE(int(view.Links().size()), 1);
    const TRect rLink = view.Links().front().first;
    const QPoint ptLink(rLink.m_nLeft + 2, rLink.m_nTop + rLink.m_nHeight / 2);
    const TRect rQueen = SquareRect(6, false);   // g1
    const QPoint ptQueen(rQueen.m_nLeft + 25, rQueen.m_nTop + 25);
    const struct {
        QPoint m_pt;
        Qt::CursorShape m_eShape;
    } aMoves[] = {{ptLink, Qt::PointingHandCursor}, {QPoint(200, 200), Qt::ArrowCursor}, {ptLink, Qt::PointingHandCursor},
                  {ptQueen, Qt::ArrowCursor}};
    for (const auto& move : aMoves) {
        QTest::mouseMove(&view, move.m_pt);
        QCOMPARE(view.cursor().shape(), move.m_eShape);
    }
    // A drag of the queen: the cross, also over the link; gone with the drop.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, ptQueen);
    QCOMPARE(view.cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(&view, ptLink);
    QCOMPARE(view.cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(&view, ptQueen);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, ptQueen);
    QVERIFY(view.cursor().shape() != Qt::SizeAllCursor);
}

void TWindowShellStepsTest::AnOpenEditorKeepsTheKeysFromTheWindowsShortcuts() {
    TWindowModel& model = m_pWindow->Model();
    m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    const std::size_t nProblems = OpenCollection().Problems().size();
    const auto Editor = [&]() -> QWidget* {
        return m_pWindow->findChild<QWidget*>(QStringLiteral("inlineControl%1").arg(kDescriptionEditId));
    };
    model.BeginDescriptionEditing();
    QVERIFY(model.IsDescriptionEditOpen());
    QTRY_VERIFY(Editor() && Editor()->hasFocus());
    // Ctrl+N (a new problem) and F5 (solve) go to the editor, which has no use for them.
    QTest::keyClick(Editor(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(Editor(), Qt::Key_F5);
    QCOMPARE(OpenCollection().Problems().size(), nProblems);
    QVERIFY(!model.IsSolvingCurrentProblem());
    QVERIFY(model.IsDescriptionEditOpen());
    // Escape is the editor's cancel, not the window's.
    QTest::keyClick(Editor(), Qt::Key_Escape);
    QTRY_VERIFY(!model.IsDescriptionEditOpen());
    // Closed, the shortcut is the window's again.
    QTest::keyClick(m_pWindow.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(OpenCollection().Problems().size(), nProblems + 1);
}

void TWindowShellStepsTest::ThePanelCountsTheRegistersAnswersAndDrawsNoLineOnceAllStop() {
    TWindowModel& model = m_pWindow->Model();
    TBoardView& view = m_pWindow->View();
    // A #6: deep enough for the searches to take answers from the temporary register.
    QVERIFY(model.PasteText(L"3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1", false));
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(model.ChangeStipulation(4));
    m_pWindow->RunCommand(kCmdPositionSetting);
    if (!m_pWindow->IsPanelEnlarged()) m_pWindow->RunCommand(kCmdEnlargePanel);
    m_pWindow->RunCommand(kCmdSolveAll);
    QVERIFY(model.IsSolvingCurrentProblem());
    // The resources text counts the answers right after the register's size.
    const QRegularExpression hits(QStringLiteral("^Register \\d+(\\.\\d)? [MG]B \\([1-9]\\d* hits\\)[ ,]"));
    const bool bHits = QTest::qWaitFor([&] {
        view.repaint();
        return hits.match(QString::fromStdString(view.PaintedLine().m_sResources)).hasMatch() &&
               std::any_of(view.ProgressRowRects().begin(), view.ProgressRowRects().end(),
                           [](const auto& entry) { return !entry.second.m_vPlyMoves.empty(); });
    }, 180000);
    QVERIFY2(bHits, qPrintable(QStringLiteral("resources \"%1\", %2 rows painted")
                                   .arg(QString::fromStdString(view.PaintedLine().m_sResources))
                                   .arg(view.ProgressRowRects().size())));
    if (const char* szDir = std::getenv("TARNWICK_SCREENSHOT_DIR"))
        view.grab().save(QString::fromLocal8Bit(szDir) + QStringLiteral("/register_answers.png"));
    // Paused, the line stays; a hovered move lists its ply.
    m_pWindow->RunCommand(kCmdPause);
    QTRY_VERIFY(model.IsPaused());
    view.repaint();
    std::optional<TRect> oRow;
    for (const auto& [r, row] : view.ProgressRowRects())
        if (!row.m_vPlyMoves.empty()) oRow = r;
    QVERIFY(oRow);
    QTest::mouseMove(&view, QPoint(oRow->m_nLeft + 2, oRow->m_nTop + 2));
    QTRY_VERIFY(view.HoveredRow().has_value());
    view.repaint();
    QVERIFY(!view.PlyListTexts().empty());
    // Once every thread is told to stop, the panel shows the run's state alone, though the run
    // has not ended yet (the paused threads look at the word every 100 ms).
    m_pWindow->RunCommand(kCmdStop);
    view.repaint();
    const bool bStillRunning = model.IsSolvingCurrentProblem();
    QVERIFY(view.ProgressRowRects().empty());
    QVERIFY(view.PaintedLine().Empty());
    QVERIFY(view.PlyListTexts().empty());
    QVERIFY(!view.PanelStatusText().isEmpty());
    if (!bStillRunning) qWarning("the run ended before the panel was painted: the stop's own paint was not seen");
    QTest::mouseMove(&view, QPoint(200, 200));
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
}

QTEST_MAIN(TWindowShellStepsTest)
#include "window_start_button_and_pointer_test.moc"
