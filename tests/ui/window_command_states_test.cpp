// Every command of the window in each state the window can be in: a fresh window, a problem
// idle, moves played, a run going on, paused as a whole or in one thread, position setting, a
// variant presented move by move. The menu items show what the keys and the side buttons do.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTest>

#include <bit>
#include <map>
#include <string>
#include <vector>

#include "problem/collection.h"
#include "problem/variant.h"
#include "ui/model/board_geometry.h"
#include "ui/model/progress_rows.h"
#include "window_fixture.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;

namespace {

// A #6 with nine keys: all of them at two threads take a few seconds.
const char* const kLongProblem = "1 #6\n{\n\tFEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8\n}\n";
// A #10 whose first moves' searches at two threads each run for far longer than a skip may take
// (the plain search, with no forced-mate pass at the root).
const char* const kEndlessProblem = "1 #10\n{\n\tFEN: 8/pp2p1K1/4p3/3pPp2/1P1BkP2/4Pp2/2PpnP1P/3Nb3\n}\n";
// A #2 with a main variant to present.
const char* const kShortProblem = "1 #2\n{\n\tFEN: k3N3/P7/K6p/8/8/8/8/8\n}\n";

struct TRow {
    std::uint16_t m_nId;
    bool m_bEnabled;
};

}  // namespace

class TWindowCommandStatesTest : public QObject, protected TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { InitFixture(); }
    void init() { InitWindow(); }
    void cleanup() {
        StopAnyRun();
        CleanupWindow();
    }

    void EveryCommandIsEnabledExactlyWhereItCanAct();
    void AOneThreadPauseIsResumedByResumeAndByTheStartButton();
    void SkippedMovesAreGivenUpAndTheRunStillFindsEveryKey();
    void ASkipAtTwoThreadsGivesUpTheMovesInHand();

private:
    // The rows in the state named: each menu item enabled or not as the row says.
    // An item of the menu bar's variant menu, as the menu shows it when opened.
    const QAction* VariantItem(std::uint16_t nId) {
        const std::map<std::uint16_t, TText> mapTexts = {
            {kCmdSaveAsMainVariant, TText::SaveMovesAsMainVariantMenu}, {kCmdSaveAsVariant, TText::SaveMovesAsVariantMenu},
            {kCmdShowMainVariant, TText::ShowMainVariantMenu},           {kCmdShowVariant, TText::ShowVariantMenu},
            {kCmdAnimateMainVariant, TText::AnimateMainVariantBarMenu},  {kCmdAnimateVariant, TText::AnimateVariantMenu},
            {kCmdStopAnimation, TText::StopVariantAnimationMenu},        {kCmdRemoveVariant, TText::RemoveVariantMenu}};
        const auto it = mapTexts.find(nId);
        if (it == mapTexts.end()) return nullptr;
        for (QAction* pBar : m_pWindow->menuBar()->actions())
            if (QMenu* pMenu = pBar->menu(); pMenu && pBar->text() == QString::fromStdWString(Text(TText::MenuVariant))) {
                emit pMenu->aboutToShow();
                for (const QAction* p : pMenu->actions())
                    if (p->text() == QString::fromStdWString(Text(it->second))) return p;
            }
        return nullptr;
    }
    // The side buttons as painted show their command's state in the menus: a dark border where the
    // command can act, a grey one where it cannot (the move buttons give way to the clock in a run).
    void CheckButtons(const char* szState) {
        m_pWindow->MenusChanged();
        const QImage face = m_pWindow->View().grab().toImage();
        const bool bClock = !m_pWindow->View().ClockText().isEmpty();
        const std::vector<std::pair<std::uint16_t, TRect>> vButtons = {
            {kCmdPrevious, kPreviousButton}, {kCmdNext, kNextButton},       {kCmdPositionSetting, kHandTool},
            {kCmdTakeBack, kTakeBackButton}, {kCmdRedoMove, kRedoButton},   {kCmdSave, kSaveButton},
            {kCmdAddTag, kAddTagButton},     {kCmdOptions, kOptionsButton}};
        for (const auto& [nId, r] : vButtons) {
            if (bClock && (nId == kCmdTakeBack || nId == kCmdRedoMove)) continue;
            const QColor c = face.pixelColor(r.m_nLeft + r.m_nWidth / 2, r.m_nTop + 1);
            const bool bDark = c.red() < 130;
            const bool bEnabled = m_pWindow->Action(nId)->isEnabled();
            QVERIFY2(bDark == bEnabled, qPrintable(QStringLiteral("%1: the button of command %2 looks %3, its menu item is %4")
                                                       .arg(szState).arg(nId).arg(bDark ? "enabled" : "grey")
                                                       .arg(bEnabled ? "enabled" : "disabled")));
            const std::optional<bool> oFace = m_pWindow->View().ButtonFaceEnabled(nId);   // (none: not painted)
            QVERIFY2(!oFace || *oFace == bEnabled,
                     qPrintable(QStringLiteral("%1: the face of command %2 as painted").arg(szState).arg(nId)));
        }
    }
    void Check(const char* szState, const std::vector<TRow>& vRows) {
        CheckButtons(szState);
        m_pWindow->MenusChanged();
        for (const TRow& row : vRows) {
            const QAction* p = m_pWindow->Action(row.m_nId);
            if (!p) p = VariantItem(row.m_nId);
            QVERIFY2(p, qPrintable(QStringLiteral("%1: no command %2").arg(szState).arg(row.m_nId)));
            QVERIFY2(p->isEnabled() == row.m_bEnabled,
                     qPrintable(QStringLiteral("%1: command %2 \"%3\" is %4").arg(szState).arg(row.m_nId).arg(p->text())
                                    .arg(p->isEnabled() ? "enabled" : "disabled")));
        }
    }
    void StartLongRun() {
        OpenText(kLongProblem, "long.cp");
        m_pWindow->Model().SetFirstMoveThreadCount(2);
        m_pWindow->RunCommand(kCmdSolveAll);
        QVERIFY(m_pWindow->Model().IsSolvingCurrentProblem());
    }
};

void TWindowCommandStatesTest::EveryCommandIsEnabledExactlyWhereItCanAct() {
    TWindowModel& model = m_pWindow->Model();
    // No problem yet: nothing to solve, edit or stop; the file commands and a new problem stay.
    QVERIFY(!model.ShownPosition());
    Check("no problem", {{kCmdSolve, false},          {kCmdSolveAll, false},       {kCmdStop, false},
                         {kCmdPause, false},          {kCmdResume, false},         {kCmdTakeBack, false},
                         {kCmdRedoMove, false},       {kCmdCopyMovesShort, false}, {kCmdCommentLastMove, false},
                         {kCmdAnalysisSettings, false}, {kCmdSkipMove, false},     {kCmdPositionSetting, false},
                         {kCmdKindSelfmate, false},   {kCmdKindHelpmate, false},   {kCmdNewProblem, true},
                         {kCmdOpen, true},            {kCmdNewFile, true}});

    OpenText(kShortProblem, "short.cp");
    const std::vector<TRow> vIdle = {
        {kCmdSolve, true},           {kCmdSolveAll, true},         {kCmdSolveHeuristics, true}, {kCmdBruteForce, true},
        {kCmdHybridBruteForce, true}, {kCmdMainVariantRun, true},   {kCmdStop, false},           {kCmdPause, false},
        {kCmdPauseThread, false},    {kCmdResume, false},          {kCmdPositionSetting, true}, {kCmdStipulationPlus, true},
        {kCmdTakeBack, false},       {kCmdCopyMovesShort, false},  {kCmdCommentLastMove, false}, {kCmdAnalysisSettings, false},
        {kCmdRegression, true},      {kCmdQuickRegression, true},  {kCmdPositionInfo, true},    {kCmdNextOfType, true},
        {kCmdSaveTmpReg, true},      {kCmdLoadTmpReg, true},       {kCmdSave, false},           {kCmdKindSelfmate, false},
        {kCmdSaveAsMainVariant, false}};
    Check("a problem idle", vIdle);
    QVERIFY(m_pWindow->Action(kCmdKindMate)->isChecked());
    // A new problem is not in the file yet: Save writes it, from the menu and the button alike;
    // the first problem has none before it.
    m_pWindow->RunCommand(kCmdNewProblem);
    Check("a new problem", {{kCmdSave, true}, {kCmdPrevious, true}, {kCmdTakeBack, false}, {kCmdPositionSetting, true}});
    m_pWindow->RunCommand(kCmdFirst);
    Check("the first problem", {{kCmdPrevious, false}, {kCmdNext, true}});

    // One move played: Black to move, so F5 finds the best defence; no brute force from here.
    QCOMPARE(model.PlayUserMove(MakeMove(Sq("a6"), Sq("b6"))), TUserMoveResult::Made);
    Check("moves played", {{kCmdSolve, true},          {kCmdSolveAll, true},          {kCmdSolveHeuristics, false},
                           {kCmdBruteForce, false},    {kCmdHybridBruteForce, false}, {kCmdTakeBack, true},
                           {kCmdCopyMovesShort, true}, {kCmdCommentLastMove, true},   {kCmdMainVariantRun, true},
                           {kCmdPositionSetting, true}, {kCmdSaveAsMainVariant, true}, {kCmdStop, false}});
    model.TakeBackAllMoves();

    // Position setting: the stipulation and F5 (which leaves the mode) stay.
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(model.IsSettingPosition());
    Check("position setting", {{kCmdPositionSetting, true}, {kCmdStipulationPlus, true}, {kCmdSolve, true},
                               {kCmdTakeBack, false}, {kCmdStop, false}});
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(!model.IsSettingPosition());

    // A variant presented move by move: nothing edits the problem or starts a run meanwhile.
    TVariant main;
    ParseVariantLine(main, L"{Main variant} Ka6-b6 h6-h5 Ne8-c7", false);
    CurrentProblem()->m_mapVariants[main.GetName()] = main;
    QVERIFY(model.StartVariantPresentation(main.GetName()));
    m_pWindow->StartPresentationTimer();
    const std::vector<TRow> vPresenting = {
        {kCmdSolve, false},           {kCmdSolveAll, false},         {kCmdMainVariantRun, false}, {kCmdPositionSetting, false},
        {kCmdStipulationPlus, false}, {kCmdStipulationMinus10, false}, {kCmdUndo, false},         {kCmdCopyMovesShort, false},
        {kCmdTakeBack, false},        {kCmdSaveAsMainVariant, false}, {kCmdSaveAsVariant, false}, {kCmdShowMainVariant, false},
        {kCmdShowVariant, false},     {kCmdRemoveVariant, false},    {kCmdStopAnimation, true},   {kCmdStop, true},
        {kCmdPause, true},            {kCmdResume, false},           {kCmdRegression, false},     {kCmdPositionInfo, false}};
    Check("a variant moving", vPresenting);
    // Ctrl+Z leaves the variant being shown where it is.
    m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    QTest::keyClick(m_pWindow.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(CurrentProblem()->m_mapVariants.count(main.GetName()), std::size_t(1));
    QVERIFY(model.IsPresentingVariant());
    m_pWindow->RunCommand(kCmdPause);
    Check("a variant paused", {{kCmdPause, false}, {kCmdResume, true}, {kCmdStop, true}, {kCmdSolve, false}});
    m_pWindow->RunCommand(kCmdStop);
    QVERIFY(!model.IsPresentingVariant());
    model.TakeBackAllMoves();

    // A run: the problem, the board and the register are the run's.
    StartLongRun();
    const std::vector<TRow> vRunning = {
        {kCmdSolve, false},           {kCmdSolveAll, false},          {kCmdBruteForce, false},     {kCmdMainVariantRun, false},
        {kCmdStop, true},             {kCmdPause, true},              {kCmdPauseThread, false},    {kCmdResume, false},
        {kCmdPositionSetting, false}, {kCmdStipulationPlus, false},   {kCmdUndo, false},           {kCmdTakeBack, false},
        {kCmdRegression, false},      {kCmdQuickRegression, false},   {kCmdPositionInfo, false},   {kCmdNextOfType, false},
        {kCmdPreviousOfType, false},  {kCmdPasteByIndex, false},      {kCmdLongestMateNext, false}, {kCmdLongestMatePrevious, false},
        {kCmdGenerateTables, false},  {kCmdVerifyTable, false},       {kCmdSaveTmpReg, false},     {kCmdLoadTmpReg, false},
        {kCmdClearTmpReg, false},     {kCmdAnalysisSettings, true},   {kCmdNext, true},            {kCmdSaveAsMainVariant, false}};
    Check("during a run", vRunning);
    m_pWindow->RunCommand(kCmdPause);
    QVERIFY(model.IsPaused());
    Check("paused", {{kCmdPause, false}, {kCmdPauseThread, false}, {kCmdResume, true}, {kCmdStop, true},
                     {kCmdSaveTmpReg, true}, {kCmdSaveTmpRegDefault, true}, {kCmdSolve, false}, {kCmdPositionSetting, false}});
    // A command the menu has off does nothing by number either (the keys and buttons go there).
    m_pWindow->RunCommand(kCmdRegression);
    QVERIFY(!model.IsRegressionRunActive());
    m_pWindow->RunCommand(kCmdResume);
    QVERIFY(!model.IsPaused());
}

// One thread paused from the Problem menu (the panel on that thread): Resume lets it go on, and so
// does the start button; the run then ends with every key.
void TWindowCommandStatesTest::AOneThreadPauseIsResumedByResumeAndByTheStartButton() {
    TWindowModel& model = m_pWindow->Model();
    StartLongRun();
    m_pWindow->MenusChanged();
    QVERIFY2(!m_pWindow->Action(kCmdPauseThread)->isEnabled(), "the panel follows every thread");
    QTRY_VERIFY_WITH_TIMEOUT(HighestProgressThread() >= 1, 30000);
    model.SetPeekedThread(1);
    m_pWindow->MenusChanged();
    QVERIFY(m_pWindow->Action(kCmdPauseThread)->isEnabled());
    m_pWindow->Action(kCmdPauseThread)->trigger();
    QVERIFY(model.IsThreadPaused());
    QVERIFY(!model.IsPaused());
    Check("one thread paused", {{kCmdResume, true}, {kCmdPause, true}, {kCmdPauseThread, false}, {kCmdStop, true},
                                {kCmdSaveTmpReg, false}});
    m_pWindow->Action(kCmdResume)->trigger();
    QVERIFY(!model.IsThreadPaused());
    QVERIFY(model.IsSolvingCurrentProblem());

    model.SetPeekedThread(1);
    m_pWindow->MenusChanged();
    m_pWindow->Action(kCmdPauseThread)->trigger();
    QVERIFY(model.IsThreadPaused());
    // The start button's face (away from its left edge, which stops) resumes.
    QTest::mouseClick(&m_pWindow->View(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(kStartButton.m_nLeft + 30, kStartButton.m_nTop + 20));
    QVERIFY(!model.IsThreadPaused());
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 300000);
    // The end is reported once the window has handled it.
    QTRY_VERIFY2_WITH_TIMEOUT(model.SolutionTexts().size() == 9, qPrintable(QString::fromStdWString(model.StatusText())), 10000);
    QVERIFY2(model.StatusText().find(Text(TText::SearchStopped)) == std::wstring::npos,
             qPrintable(QString::fromStdWString(model.StatusText())));
}

// "Skip analysis of current move" at one thread, asked again and again while the moves are being
// searched: each first move in hand is given up for the next (the one under analysis changes), and
// the moves given up are searched again later: the run still ends with all nine keys.
void TWindowCommandStatesTest::SkippedMovesAreGivenUpAndTheRunStillFindsEveryKey() {
    TWindowModel& model = m_pWindow->Model();
    const bool bManual = Options().m_bEnableManualEngineControl;
    Options().m_bEnableManualEngineControl = true;
    OpenText(kLongProblem, "long.cp");
    model.SetFirstMoveThreadCount(1);
    m_pWindow->RunCommand(kCmdSolveAll);
    QVERIFY(model.IsSolvingCurrentProblem());
    TChessProblem* pProblem = CurrentProblem();
    int nSkips = 0, nMoved = 0;
    for (int i = 0; i < 6 && model.IsSolvingCurrentProblem(); ++i) {
        const std::uint32_t nBefore = pProblem->Run().m_nSearchedFirstMove.load();
        m_pWindow->MenusChanged();
        if (!m_pWindow->Action(kCmdSkipMove)->isEnabled()) break;
        m_pWindow->Action(kCmdSkipMove)->trigger();
        ++nSkips;
        if (QTest::qWaitFor([&] { return !model.IsSolvingCurrentProblem() || pProblem->Run().m_nSearchedFirstMove.load() != nBefore; },
                            10000))
            ++nMoved;
        QTest::qWait(150);
    }
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 300000);
    Options().m_bEnableManualEngineControl = bManual;
    QVERIFY(nSkips > 0);
    QCOMPARE(nMoved, nSkips);
    // The end is reported once the window has handled it.
    QTRY_VERIFY2_WITH_TIMEOUT(model.SolutionTexts().size() == 9, qPrintable(QString::fromStdWString(model.StatusText())), 10000);
    QVERIFY2(model.StatusText().find(Text(TText::SearchStopped)) == std::wstring::npos,
             qPrintable(QString::fromStdWString(model.StatusText())));
}

// With two first-move threads, "Skip analysis of current move" is taken inside the moves under
// analysis: "Skip to..." for one of the threads takes that one to the move typed in at once, and
// each skip changes the first move shown, long before any of the searches could end.
void TWindowCommandStatesTest::ASkipAtTwoThreadsGivesUpTheMovesInHand() {
    TWindowModel& model = m_pWindow->Model();
    const bool bManual = Options().m_bEnableManualEngineControl;
    Options().m_bEnableManualEngineControl = true;
    OpenText(kEndlessProblem, "endless.cp");
    model.SetFirstMoveThreadCount(2);
    // Every key: the run goes on past the first one (b4-b5, found in some seconds).
    m_pWindow->RunCommand(kCmdSolveAll);
    QVERIFY(model.IsSolvingCurrentProblem());
    TChessProblem* pProblem = CurrentProblem();
    const auto ShownMove = [&] { return std::bit_cast<TMove>(pProblem->Run().m_nSearchedFirstMove.load()); };
    // The two workers take the first two moves of the list (b4-b5 and Bd4-a7) and stay on them.
    QTRY_VERIFY_WITH_TIMEOUT(pProblem->Run().m_nSearchedFirstMove.load() != 0, 20000);
    QTest::qWait(1000);
    const TMove wanted = MakeMove(Sq("h2"), Sq("h4"));
    QVERIFY(!IsSameMove(ShownMove(), wanted));

    // "Skip to..." of the progress panel for the thread it peeks at, with a move typed in: that
    // thread goes to the move.
    model.SetPeekedThread(1);
    QTimer typer;
    typer.setInterval(20);
    connect(&typer, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal && pModal->objectName() == QStringLiteral("EnterMoveDialog")) {
            pModal->findChild<QLineEdit*>()->setText(QStringLiteral("h2-h4"));
            QTimer::singleShot(0, pModal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                               &QAbstractButton::click);
        }
    });
    typer.start();
    m_pWindow->MenusChanged();
    QVERIFY(m_pWindow->Action(kCmdSwitchGoTo)->isEnabled());
    m_pWindow->Action(kCmdSwitchGoTo)->trigger();
    typer.stop();
    QVERIFY2(QTest::qWaitFor([&] { return IsSameMove(ShownMove(), wanted); }, 15000),
             qPrintable(QString::fromStdString(MoveCoordinates(ShownMove()))));
    model.SetPeekedThread(kAllThreads);

    // The menu's skip, for every thread: the move shown changes each time.
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(1000);   // a switch for all is handed back half a second after it was served
        const TMove before = ShownMove();
        m_pWindow->MenusChanged();
        QVERIFY(m_pWindow->Action(kCmdSkipMove)->isEnabled());
        m_pWindow->Action(kCmdSkipMove)->trigger();
        QVERIFY2(QTest::qWaitFor([&] { return !IsSameMove(ShownMove(), before); }, 15000),
                 qPrintable(QStringLiteral("skip %1: the move under analysis stayed %2").arg(i + 1)
                                .arg(QString::fromStdString(MoveCoordinates(before)))));
        QVERIFY(model.IsSolvingCurrentProblem());
    }
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    Options().m_bEnableManualEngineControl = bManual;
}

QTEST_MAIN(TWindowCommandStatesTest)
#include "window_command_states_test.moc"
