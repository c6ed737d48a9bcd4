// Every command of the window in each state the window can be in: a fresh window, a problem
// idle, moves played, a run going on, paused as a whole or in one thread, position setting, a
// variant presented move by move. The menu items show what the keys and the side buttons do.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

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
    void Check(const char* szState, const std::vector<TRow>& vRows) {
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
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 120000);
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
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 180000);
    Options().m_bEnableManualEngineControl = bManual;
    QVERIFY(nSkips > 0);
    QCOMPARE(nMoved, nSkips);
    // The end is reported once the window has handled it.
    QTRY_VERIFY2_WITH_TIMEOUT(model.SolutionTexts().size() == 9, qPrintable(QString::fromStdWString(model.StatusText())), 10000);
    QVERIFY2(model.StatusText().find(Text(TText::SearchStopped)) == std::wstring::npos,
             qPrintable(QString::fromStdWString(model.StatusText())));
}

QTEST_MAIN(TWindowCommandStatesTest)
#include "window_command_states_test.moc"
