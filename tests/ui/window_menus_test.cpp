// The window's menus on the offscreen platform: the language choice kept for the next start, the
// main variant shown on arriving at a problem, the progress row's second instance, the closing
// question during a regression run, the affinity items, and one accelerator per letter.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QRegularExpression>
#include <QDialog>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/search/main/search_engine.h"
#include "platform/file_io.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "problem/collection.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "problem/variant.h"
#include "ui/board/board_view.h"
#include "ui/main_window.h"
#include "registers/temporary/chessboard_register.h"
#include "solving/solved_record.h"
#include "core/fen.h"
#include "ui/model/board_geometry.h"
#include "ui/model/progress_rows.h"
#include "ui/model/texts.h"
#include "window_fixture.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Asked(const platform::THeadlessPrompt& prompt, TText eText) {
    const std::wstring sText = Text(eText);
    for (const auto& r : prompt.History())
        if (r.m_sText == sText) return true;
    return false;
}

}  // namespace

class TWindowMenusTest : public QObject, protected TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void TheLanguageIsKeptForTheNextStartAndRenamesTheMainVariant();
    void TheLanguageItemsAreEachInTheirOwnLanguage();
    void TheArrowKeysStepThroughTheProblems();
    void TheMainVariantIsShownOnArrivalAndAfterUndo();
    void ASecondInstanceGetsTheProgressRowsPosition();
    void DuringARegressionRunTheLanguageStaysAndClosingAsks();
    void DuringARegressionRunTheMouseShowsNoOtherProblem();
    void TheStipulationByTenAndTheProblemBoxesByKeyboard();
    void TheRegisterUnderItsDefaultName();
    void TheAffinityItemsFollowTheProcess();
    void NoAcceleratorLetterRepeatsInAMenu();
    void TheThreadButtonShowsTheLevels();
    void TheStartsSummaryKeepsTheSecondInstanceLine();
    void TheStartReadsItsFileBehindTheInitialisationScreen();
    void AStartWithoutAFileNamedHoldsItsScreenASecond();
    void TheStartButtonsFacesAndItsModifiers();
    void ABlackPositionWithAStoredDefenceShowsItOnTheStartButton();
    void ThePanelsSteeringItemsMoveTheAnalysis();
    void ASwappedMoveComesBackRightAfterTheNextOne();
    void AGameWithoutStipulationAnswersTheUsersMove();
    void F5OnAGameBeingSetUpLeavesTheSettingAndPlays();
    void APasteAsMirrorMirrorsTheVariantsAndSaysWhatChanged();
    void ALongLineToReplayIsCutAtItsFarEnd();
    void ABranchMarkersClicksReplayItsVariantsInTurn();
    void TheVariantMenuOfTheMenuBar();

private:
    void WriteFile(const QString& sName, const char* szText);
    // Opens the file written and starts its regression run (no mirrored passes).
    void StartRegressionRun(const QString& sName, const char* szText) {
        WriteFile(sName, szText);
        m_pWindow->OpenFile(m_dir.filePath(sName));
        TWindowModel& model = m_pWindow->Model();
        model.SetRegressionLogPath(std::filesystem::path(m_dir.path().toStdString()) / "RegressionTest.log");
        m_pPrompt->Script({platform::TPromptAnswer::No});
        m_pWindow->RunCommand(kCmdRegression);
        QVERIFY(model.IsRegressionRunActive());
    }

};

void TWindowMenusTest::initTestCase() {
    InitFixture();
}

void TWindowMenusTest::init() {
    InitWindow();
    m_pWindow->Model().SetFirstMoveThreadCount(1);
    OpenSampleCopy();
}

void TWindowMenusTest::cleanup() {
    CleanupWindow(platform::TPromptAnswer::Yes);
    SetLanguageIndex(kLanguageEnglish);
    Options().m_nLanguageId = kLanguageEnglish;
    Options().m_bShowMainVariant = true;
}

void TWindowMenusTest::WriteFile(const QString& sName, const char* szText) {
    QFile f(m_dir.filePath(sName));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(szText);
}

void TWindowMenusTest::TheLanguageIsKeptForTheNextStartAndRenamesTheMainVariant() {
    TWindowModel& model = m_pWindow->Model();
    TChessProblem* p = CurrentProblem();
    TVariant main;
    ParseVariantLine(main, L"{Main variant} Ka6-b6 h6-h5 Ne8-c7", false);
    p->m_mapVariants[main.GetName()] = main;
    WindowState().m_Snapshot.m_mapVariants[main.GetName()] = main;   // as if read from the file
    m_pWindow->MenusChanged();
    QVERIFY(!m_pWindow->Action(kCmdSave)->isEnabled());
    const std::filesystem::path ini = OptionsFilePath();
    for (const auto& [nCommand, nLanguage] : {std::pair{kCmdUkrainian, kLanguageUkrainian}, std::pair{kCmdPolish, kLanguagePolish},
                                              std::pair{kCmdEnglish, kLanguageEnglish}}) {
        m_pWindow->RunCommand(nCommand);
        QCOMPARE(GetLanguageIndex(), nLanguage);
        // What the next start reads.
        TOptions read;
        ReadOptions(read, ini, std::uint64_t(8) << 30);
        QCOMPARE(read.m_nLanguageId, nLanguage);
        // The main variant is found (and shown) under its name in the new language.
        QVERIFY(p->FindMainVariant(nLanguage) != nullptr);
        QCOMPARE(p->m_mapVariants.size(), std::size_t(1));
        QVERIFY(m_pWindow->Action(kCmdMainVariantRun) != nullptr);
        // (shown as the start position with the variant's moves waiting to be replayed)
        QVERIFY(model.ShowMainVariant());
        QVERIFY(model.Line().AtStart());
        QCOMPARE(model.Line().RedoList().size(), std::size_t(3));
    }
    // The renaming is no change of the file.
    QVERIFY(!m_pWindow->Action(kCmdSave)->isEnabled());
}

void TWindowMenusTest::TheLanguageItemsAreEachInTheirOwnLanguage() {
    for (std::uint16_t nLanguageCommand : {kCmdPolish, kCmdEnglish, kCmdUkrainian}) {
        m_pWindow->RunCommand(nLanguageCommand);
        QCOMPARE(m_pWindow->Action(kCmdPolish)->text(), QStringLiteral("&Polski"));
        QCOMPARE(m_pWindow->Action(kCmdEnglish)->text(), QStringLiteral("&English"));
        QCOMPARE(m_pWindow->Action(kCmdUkrainian)->text(), QStringLiteral("Українськ&а"));
        QCOMPARE(m_pWindow->menuBar()->actions().back()->text(), QStringLiteral("&Language/Język/Мова"));
        QVERIFY(m_pWindow->Action(nLanguageCommand)->isChecked());
        // The keys are written as the program's texts write them, in every language (Qt's Polish
        // names made "Ctrl+Katalog domowy" of Ctrl+Home, cut in a narrow menu).
        QCOMPARE(m_pWindow->Action(kCmdFirst)->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Home"));
        QCOMPARE(m_pWindow->Action(kCmdNext)->shortcut().toString(QKeySequence::NativeText),
                 QStringLiteral("Ctrl+Shift+Right"));
    }
}

// Right and Left, as Ctrl+Shift+Right and Ctrl+Shift+Left, go to the next and the previous
// problem.
void TWindowMenusTest::TheArrowKeysStepThroughTheProblems() {
    TWindowModel& model = m_pWindow->Model();
    m_pPrompt->SetFixedAnswer(platform::TPromptAnswer::No);
    m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    const std::int32_t nFirst = model.Problem()->m_nId;
    for (const Qt::KeyboardModifiers eModifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        QTest::keyClick(m_pWindow.get(), Qt::Key_Right, eModifiers);
        QTRY_VERIFY(model.Problem()->m_nId != nFirst);
        QTest::keyClick(m_pWindow.get(), Qt::Key_Left, eModifiers);
        QTRY_COMPARE(model.Problem()->m_nId, nFirst);
    }
}

void TWindowMenusTest::TheMainVariantIsShownOnArrivalAndAfterUndo() {
    TWindowModel& model = m_pWindow->Model();
    const std::int32_t nFirst = CurrentProblem()->m_nId;
    TVariant main;
    ParseVariantLine(main, L"{Main variant} Ka6-b6 h6-h5 Ne8-c7", false);
    CurrentProblem()->m_mapVariants[main.GetName()] = main;
    WindowState().m_Snapshot.m_mapVariants[main.GetName()] = main;   // as if read from the file
    // Leaving and coming back: the board at the start, the main variant's moves to be replayed.
    for (const bool bShow : {false, true}) {
        Options().m_bShowMainVariant = bShow;
        m_pWindow->RunCommand(kCmdNext);
        m_pWindow->RunCommand(kCmdPrevious);
        QCOMPARE(CurrentProblem()->m_nId, nFirst);
        QVERIFY(model.Line().AtStart());
        QCOMPARE(model.Line().RedoList().size(), bShow ? std::size_t(3) : std::size_t(0));
        QCOMPARE(model.StatusText(), std::wstring());
    }
    Options().m_bShowMainVariant = true;
    // An undo step that brings the main variant back shows it again.
    m_pWindow->RunCommand(kCmdNext);
    m_pWindow->RunCommand(kCmdPrevious);
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(model.ChangeStipulation(1));
    CurrentProblem()->m_mapVariants.clear();
    m_pWindow->RunCommand(kCmdPositionSetting);
    m_pWindow->RunCommand(kCmdUndo);
    QVERIFY(CurrentProblem()->FindMainVariant(kLanguageEnglish) != nullptr);
    QVERIFY(model.Line().AtStart());
    QCOMPARE(model.Line().RedoList().size(), std::size_t(3));
}

void TWindowMenusTest::ASecondInstanceGetsTheProgressRowsPosition() {
    // A stand-in for the program writes the arguments it was started with.
    const std::filesystem::path dir(m_dir.path().toStdString());
    const std::filesystem::path script = dir / "second.sh", args = dir / "args.txt";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << args.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    m_pWindow->SetNewInstanceLauncher(script, dir);
    TWindowModel& model = m_pWindow->Model();
    QAction* pItem = m_pWindow->Action(kCmdNewInstance);
    QVERIFY(pItem && m_pWindow->ProgressMenu()->actions().contains(pItem));
    QVERIFY(!pItem->isEnabled());   // no row chosen
    // Problem 1 (#2) after Ka6-b6: the row's board, Black to move with 2 plies left.
    TProgressRow row;
    row.m_move = MakeMove(Sq("a6"), Sq("b6"));
    row.m_sText = "Ka6-b6";
    row.m_nPly = 0;
    row.m_nPliesLeft = 2;
    std::copy_n(CurrentProblem()->GetPosition()->m_board, 64, row.m_aBoard.begin());
    std::swap(row.m_aBoard[Sq("a6")], row.m_aBoard[Sq("b6")]);
    model.SelectProgressRow(row);
    m_pWindow->MenusChanged();
    QVERIFY(pItem->isEnabled());
    pItem->trigger();
    QTRY_VERIFY(std::filesystem::exists(args) && !ReadAll(args).empty());
    const std::filesystem::path file = dir / "tmp" / (std::to_string(CurrentProblem()->m_nId) + "_1.cp");
    QCOMPARE(ReadAll(args), file.string() + "\n");
    const std::string sFile = ReadAll(file);
    QVERIFY2(sFile.rfind("UTF-8\n", 0) == 0, sFile.c_str());
    // The file holds the row's position, not the board's.
    QVERIFY2(sFile.find(platform::WideToUtf8(model.SelectedRowProblemText())) != std::string::npos, sFile.c_str());
    QVERIFY2(sFile.find("After ") != std::string::npos, sFile.c_str());
}

void TWindowMenusTest::DuringARegressionRunTheLanguageStaysAndClosingAsks() {
    StartRegressionRun(QStringLiteral("long.cp"), "UTF-8\n1 #5 { FEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 }\n"
                                                  "2 #5 { FEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 }\n");
    if (QTest::currentTestFailed()) return;
    TWindowModel& model = m_pWindow->Model();
    m_pWindow->RunCommand(kCmdPolish);
    QCOMPARE(GetLanguageIndex(), kLanguageEnglish);
    QVERIFY(Asked(*m_pPrompt, TText::LanguageDuringRegression));
    // Closing asks; No keeps the window and the run.
    m_pPrompt->SetFixedAnswer(platform::TPromptAnswer::No);
    const std::size_t nBefore = m_pPrompt->History().size();
    QVERIFY(!m_pWindow->close());
    QVERIFY(m_pPrompt->History().size() > nBefore);
    QVERIFY(m_pPrompt->History()[nBefore].m_sText.find(L"Search for solution is pending for ") == 0);
    QVERIFY(model.IsRegressionRunActive());
    QVERIFY(m_pWindow->isVisible());
    // Yes ends the run and the window closes.
    m_pPrompt->SetFixedAnswer(platform::TPromptAnswer::Yes);
    QVERIFY(m_pWindow->close());
    QVERIFY(!model.IsRegressionRunActive());
    QCOMPARE(model.GetRunningSearchCount(), std::size_t(0));
}

// A regression run shows its problems one after another: a click on the problem number (either
// button), its arrows or the stipulation spinner is refused as its command is (the problem box
// opened by mouse between two problems).
void TWindowMenusTest::DuringARegressionRunTheMouseShowsNoOtherProblem() {
    // Its first problem runs far longer than the clicks take.
    StartRegressionRun(QStringLiteral("endless.cp"), "UTF-8\n1 #10 { FEN: 8/pp2p1K1/4p3/3pPp2/1P1BkP2/4Pp2/2PpnP1P/3Nb3 }\n"
                                                     "2 #10 { FEN: 8/pp2p1K1/4p3/3pPp2/1P1BkP2/4Pp2/2PpnP1P/3Nb3 }\n");
    if (QTest::currentTestFailed()) return;
    TWindowModel& model = m_pWindow->Model();
    TBoardView& view = m_pWindow->View();
    view.repaint();   // the number's field and the spinner are placed as they are drawn
    const TChessProblem* pShown = model.Problem();
    const std::uint16_t nPlies = CurrentProblem()->m_nPlies;
    const platform::TRect rNumber = model.ProblemNumberFieldRect();
    const TRect rArrows = view.ArrowsRect();
    QVERIFY(rNumber.m_nRight > rNumber.m_nLeft && rArrows.m_nWidth > 0);
    const QPoint number((rNumber.m_nLeft + rNumber.m_nRight) / 2, 15);
    const struct {
        const char* szWhere;
        QPoint at;
        Qt::MouseButton eButton;
    } aClicks[] = {
        {"number", number, Qt::LeftButton},
        {"number, right button", number, Qt::RightButton},
        {"spinner up", QPoint(rArrows.m_nLeft + rArrows.m_nWidth / 2, rArrows.m_nTop + 3), Qt::LeftButton},
        {"spinner down, right button", QPoint(rArrows.m_nLeft + rArrows.m_nWidth / 2, rArrows.m_nTop + rArrows.m_nHeight - 3),
         Qt::RightButton},
        {"previous", QPoint(kPreviousButton.m_nLeft + 10, 10), Qt::LeftButton},
        {"next", QPoint(kNextButton.m_nLeft + 10, 10), Qt::LeftButton},
    };
    for (const auto& click : aClicks) {
        QTest::mouseClick(&view, click.eButton, Qt::NoModifier, click.at);
        QTest::qWait(50);
        QVERIFY2(WindowState().m_pProblemBox == nullptr, click.szWhere);
        QVERIFY2(model.IsRegressionRunActive() && model.Problem() == pShown, click.szWhere);
        QVERIFY2(CurrentProblem()->m_nPlies == nPlies, click.szWhere);
    }
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(!model.IsRegressionRunActive() && model.SolveState() == TSolveState::Idle, 60000);
    // Once it has ended the number opens the box again.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, number);
    QTRY_VERIFY(WindowState().m_pProblemBox != nullptr);
    model.CloseBoxes();
}

void TWindowMenusTest::TheStipulationByTenAndTheProblemBoxesByKeyboard() {
    TWindowModel& model = m_pWindow->Model();
    const std::uint16_t nPlies = CurrentProblem()->m_nPlies;
    m_pWindow->RunCommand(kCmdPositionSetting);
    m_pWindow->Action(kCmdStipulationPlus10)->trigger();
    QCOMPARE(int(CurrentProblem()->m_nPlies), nPlies + 20);
    m_pWindow->Action(kCmdStipulationMinus10)->trigger();
    QCOMPARE(CurrentProblem()->m_nPlies, nPlies);
    m_pWindow->RunCommand(kCmdPositionSetting);
    QCOMPARE(m_pWindow->Action(kCmdSelectProblemNumber)->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    QCOMPARE(m_pWindow->Action(kCmdSelectProblemFromList)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+G")));
    m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    QTest::keyClick(m_pWindow.get(), Qt::Key_G, Qt::ControlModifier);
    QTRY_VERIFY(WindowState().m_pProblemBox != nullptr);
    model.CloseBoxes();
    QTest::keyClick(m_pWindow.get(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(WindowState().m_pProblemBox != nullptr);
    model.CloseBoxes();
}

void TWindowMenusTest::TheRegisterUnderItsDefaultName() {
    TWindowModel& model = m_pWindow->Model();
    model.SetAutoSaveBase(std::filesystem::path(m_dir.path().toStdString()));
    const std::filesystem::path path = model.DefaultTempRegisterPath();
    QCOMPARE(path.parent_path().filename().string(), std::string("SavedTmpRegisterData"));
    QVERIFY2(path.filename().string().ends_with(".tmpReg"), path.string().c_str());
    // Nothing saved yet: the load says it could not read the file.
    const std::size_t nBefore = m_pPrompt->History().size();
    m_pWindow->RunCommand(kCmdLoadTmpRegDefault);
    QVERIFY(m_pPrompt->History().size() > nBefore);
    QVERIFY(m_pWindow->Action(kCmdSaveTmpRegDefault)->isEnabled());
    QVERIFY(m_pWindow->Action(kCmdLoadTmpRegDefault)->isEnabled());
}

void TWindowMenusTest::TheAffinityItemsFollowTheProcess() {
    const platform::TCpuSet before = platform::GetProcessAffinity();
    const std::uint64_t nBefore = before.LowMask();
    std::size_t nItems = 0;
    for (std::uint16_t nId = kCmdAffinityFirst; nId <= kCmdAffinityLast; ++nId)
        if (QAction* p = m_pWindow->Action(nId)) {
            ++nItems;
            QCOMPARE(p->text(), QStringLiteral("Processor %1").arg(nId - kCmdAffinityFirst));
            QCOMPARE(p->isChecked(), ((nBefore >> (nId - kCmdAffinityFirst)) & 1) != 0);
        }
    QVERIFY(nItems >= 1);
    if (before.Count() < 2) QSKIP("the process may run on one processor only");
    // The lowest allowed processor goes and comes back.
    std::size_t nCpu = 0;
    while (!before.Test(nCpu)) ++nCpu;
    if (nCpu >= nItems) QSKIP("the allowed processors have no item");
    m_pWindow->Action(std::uint16_t(kCmdAffinityFirst + nCpu))->trigger();
    QVERIFY(!platform::GetProcessAffinity().Test(nCpu));
    QVERIFY(!m_pWindow->Action(std::uint16_t(kCmdAffinityFirst + nCpu))->isChecked());
    m_pWindow->Action(std::uint16_t(kCmdAffinityFirst + nCpu))->trigger();
    QCOMPARE(platform::GetProcessAffinity().LowMask(), nBefore);
    QVERIFY(platform::ReplaceProcessAffinity(before));
}

void TWindowMenusTest::NoAcceleratorLetterRepeatsInAMenu() {
    // Alt and a letter must reach one item: within the menu bar and within each menu. (The English
    // texts are the program's own and keep their three repeats: heuristics, information and
    // identifier, above normal and affinity.)
    QStringList vRepeats;
    const auto Check = [&](const QList<QAction*>& actions, const QString& sWhere) {
        std::map<QChar, QString> seen;
        for (QAction* p : actions) {
            if (p->isSeparator() || !p->isVisible()) continue;
            const QChar c = MenuLetter(p->text());
            if (c.isNull()) continue;
            const auto [it, bNew] = seen.emplace(c, p->text());
            if (!bNew) vRepeats.push_back(sWhere + QStringLiteral(": ") + it->second + QStringLiteral(" / ") + p->text());
        }
    };
    for (std::uint16_t nLanguage : {kCmdPolish, kCmdUkrainian}) {
        m_pWindow->RunCommand(nLanguage);
        Check(m_pWindow->menuBar()->actions(), QStringLiteral("menu bar"));
        for (QAction* pTop : m_pWindow->menuBar()->actions())
            if (QMenu* pMenu = pTop->menu()) Check(pMenu->actions(), pTop->text());
    }
    QVERIFY2(vRepeats.isEmpty(), qPrintable(vRepeats.join(QLatin1Char('\n'))));
}

void TWindowMenusTest::TheStartsSummaryKeepsTheSecondInstanceLine() {
    TWindowModel& model = m_pWindow->Model();
    const std::wstring sFile = m_dir.filePath(QStringLiteral("sample.cp")).toStdWString();
    const std::size_t nProblems = OpenCollection().Problems().size();
    const std::wstring sCount = L"Number of chess problems in this file: " + std::to_wstring(nProblems) + L"\n";
    for (const bool bSecond : {false, true}) {
        model.SetSecondInstanceLine(bSecond);
        QVERIFY(!model.OpenAtStart(sFile, false));
        // The start goes on in position-setting mode, as the program's entry does: the summary
        // stays in the panel.
        model.EnterStartupPositionSetting();
        QVERIFY(model.IsSettingPosition());
        m_pWindow->View().repaint();
        const std::wstring sWarning = bSecond ? L"WARNING: This is not the first instance of the program running.\n" : L"";
        QVERIFY2(model.StatusText().rfind(sWarning + sCount, 0) == 0, qPrintable(QString::fromStdWString(model.StatusText())));
        QVERIFY2(m_pWindow->View().PanelStatusText().startsWith(QString::fromStdWString(sWarning + sCount)),
                 qPrintable(m_pWindow->View().PanelStatusText()));
    }
    // The line follows the language.
    m_pWindow->RunCommand(kCmdPolish);
    QVERIFY2(model.StatusText().rfind(L"UWAGA: ", 0) == 0, qPrintable(QString::fromStdWString(model.StatusText())));
}

// A quick read of the default file would only flash the start-up screen: it stays a second
// (still shown half a second on, long after the read), and the window handles its events meanwhile.
void TWindowMenusTest::AStartWithoutAFileNamedHoldsItsScreenASecond() {
    WriteFile(QStringLiteral("one.cp"), "UTF-8\n1 #2 { FEN: k3N3/P7/K6p/8/8/8/8/8 }\n");
    const std::wstring sFile = m_dir.filePath(QStringLiteral("one.cp")).toStdWString();
    bool bShownLater = false;
    QTimer::singleShot(500, m_pWindow.get(), [&] { bShownLater = m_pWindow->View().IsStartupScreenShown(); });
    QVERIFY(!m_pWindow->OpenAtStart(sFile, false, true));
    QVERIFY(bShownLater);
    QVERIFY(!m_pWindow->View().IsStartupScreenShown());
    QCOMPARE(OpenCollection().Problems().size(), std::size_t(1));
}

// The screen counts the problems read while the read goes on beside the window's thread (made to
// last most of a second: the reader's stop question, asked every few dozen problems, waits).
void TWindowMenusTest::TheStartReadsItsFileBehindTheInitialisationScreen() {
    constexpr int kProblems = 40000;
    std::string sText = "UTF-8\n";
    for (int i = 1; i <= kProblems; ++i) sText += std::to_string(i) + " #2 { FEN: k3N3/P7/K6p/8/8/8/8/8 }\n";
    WriteFile(QStringLiteral("many.cp"), sText.c_str());
    platform::SetReadStopHook([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    });
    const bool bResumed = m_pWindow->OpenAtStart(m_dir.filePath(QStringLiteral("many.cp")).toStdWString(), false);
    platform::SetReadStopHook({});
    QVERIFY(!bResumed);
    const std::vector<QString>& vTexts = m_pWindow->View().StartupTexts();
    QVERIFY(vTexts.size() >= 2);
    QCOMPARE(vTexts[0], QStringLiteral("Initialization... 0..."));
    const QRegularExpression count(QStringLiteral("^Initialization\\.\\.\\. ([0-9]+)\\.\\.\\.$"));
    const QRegularExpressionMatch match = count.match(vTexts[1]);
    QVERIFY2(match.hasMatch(), qPrintable(vTexts[1]));
    QVERIFY(match.captured(1).toInt() > 0 && match.captured(1).toInt() <= kProblems);
    QCOMPARE(OpenCollection().Problems().size(), std::size_t(kProblems));
    // Then the window as usual: the board of problem 1.
    m_pWindow->View().repaint();
    QCOMPARE(m_pWindow->View().StartupTexts().size(), vTexts.size());
    QVERIFY(!m_pWindow->View().ThreadLabel().isEmpty());
}

void TWindowMenusTest::TheThreadButtonShowsTheLevels() {
    TBoardView& view = m_pWindow->View();
    const std::uint8_t nLevelsBefore = Options().m_nMultithreadingLevels;
    struct {
        int m_nThreads, m_nLevels;
        const char* m_szLabel;
    } const aCases[] = {{5, 2, "5^2"}, {5, 1, "5"}, {1, 3, "1"}, {3, 3, "3^3"}};
    for (const auto& c : aCases) {
        Options().m_nMultithreadingLevels = std::uint8_t(c.m_nLevels);
        m_pWindow->Model().SetFirstMoveThreadCount(c.m_nThreads);
        view.repaint();
        QCOMPARE(view.ThreadLabel(), QLatin1String(c.m_szLabel));
    }
    Options().m_nMultithreadingLevels = nLevelsBefore;
}

// The problem's file keeps a defence of a long position: arriving there shows it on the start
// button; a position the file keeps nothing of, and the same position of another problem, do not.
void TWindowMenusTest::ABlackPositionWithAStoredDefenceShowsItOnTheStartButton() {
    const std::filesystem::path previous = TChessboardRegister<bool>::DatabaseFolder();
    TChessboardRegister<bool>::SetDatabaseFolder(std::filesystem::path(m_dir.path().toStdString()) / "records");
    TWindowModel& model = m_pWindow->Model();
    TBoardView& view = m_pWindow->View();
    const auto Face = [&] {
        view.repaint();
        return view.StartButtonFace();
    };
    WriteFile(QStringLiteral("long.cp"), "UTF-8\n\n1 #8\n{\n\tFEN: k7/8/8/8/8/8/8/KN6\n}\n\n2 #7\n{\n\tFEN: k7/8/8/8/8/8/8/KN6\n}\n");
    m_pWindow->OpenFile(m_dir.filePath(QStringLiteral("long.cp")));
    QVERIFY(model.GoToProblem(1, true, true));
    QVERIFY(model.PlayUserMove(MakeMove(Sq("b1"), Sq("c3"))) == TUserMoveResult::Made);
    QVERIFY(Face() == TStartFace::Defence);
    QVERIFY(RecordDefenceRun(*CurrentProblem()->GetPosition(), *model.ShownPosition(),
                             TStoredDefence{false, MakeMove(Sq("a8"), Sq("b7"))}));
    model.TakeBackAllMoves();
    QVERIFY(Face() == TStartFace::Play);
    QVERIFY(model.PlayUserMove(MakeMove(Sq("b1"), Sq("c3"))) == TUserMoveResult::Made);
    QVERIFY(Face() == TStartFace::DefenceKnown);
    model.TakeBackAllMoves();
    QVERIFY(model.PlayUserMove(MakeMove(Sq("b1"), Sq("a3"))) == TUserMoveResult::Made);
    QVERIFY(Face() == TStartFace::Defence);
    QVERIFY(model.GoToProblem(2, true, true));
    QVERIFY(model.PlayUserMove(MakeMove(Sq("b1"), Sq("c3"))) == TUserMoveResult::Made);
    QVERIFY(Face() == TStartFace::Defence);
    TChessboardRegister<bool>::SetDatabaseFolder(previous);
}

void TWindowMenusTest::TheStartButtonsFacesAndItsModifiers() {
    TWindowModel& model = m_pWindow->Model();
    TBoardView& view = m_pWindow->View();
    const auto Face = [&] {
        view.repaint();
        return view.StartButtonFace();
    };
    QVERIFY(Face() == TStartFace::Play);
    // Black to move: a best defence; at the end of the plies nothing to search.
    QVERIFY(model.PlayUserMove(MakeMove(Sq("a6"), Sq("b6"))) == TUserMoveResult::Made);
    QVERIFY(Face() == TStartFace::Defence);
    model.TakeBackAllMoves();
    // Shift: every key of problem 1 (two of them).
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 480));
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    // The run's thread ends before the window has taken its report: the keys come with the report.
    const auto Status = [&] { return QString::fromStdWString(model.StatusText()); };
    const bool bKeys = QTest::qWaitFor([&] {
        return Status().contains(QStringLiteral("Ka6-b6")) && Status().contains(QStringLiteral("Ne8-c7"));
    }, 30000);
    QVERIFY2(bKeys, qPrintable(Status()));
    model.TakeBackAllMoves();
    // A long problem (#6), one the engine searches with heuristics, deep enough for a line.
    QVERIFY(model.PasteText(L"3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1", false));
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(model.ChangeStipulation(4));
    m_pWindow->RunCommand(kCmdPositionSetting);
    // Ctrl: the heuristics are asked for before the run.
    bool bAsked = false;
    QTimer closer;
    closer.setInterval(50);
    connect(&closer, &QTimer::timeout, [&] {
        if (auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            bAsked = true;
            pDialog->reject();
        }
    });
    closer.start();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 480));
    QTRY_VERIFY_WITH_TIMEOUT(bAsked, 20000);
    closer.stop();
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    model.TakeBackAllMoves();
    // Stop while it runs, the paused face once paused; a click resumes it, one on the button's
    // left edge stops it.
    m_pWindow->RunCommand(kCmdSolveAll);
    QVERIFY(model.IsSolvingCurrentProblem());
    QVERIFY(Face() == TStartFace::Stop);
    // Its clock (m:ss) over the back and forward buttons; its pass and memory in the panel.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+:\\d\\d$")).match(view.ClockText()).hasMatch(), qPrintable(view.ClockText()));
    QTRY_VERIFY_WITH_TIMEOUT(!ProgressRowsSnapshot().m_sResources.empty(), 20000);
    QVERIFY(ProgressRowsSnapshot().m_sHead.rfind("Pass ", 0) == 0);
    QVERIFY(ProgressRowsSnapshot().m_sResources.rfind("TR=", 0) == 0);
    // Hovering a move of the line shows its position on the board; leaving the panel, the shown one.
    const bool bRows = QTest::qWaitFor([&] {
        view.repaint();
        return !view.ProgressRowRects().empty();
    }, 60000);
    QVERIFY2(bRows, qPrintable(QStringLiteral("%1 rows, tip: %2").arg(ProgressRowsSnapshot().m_vRows.size()).arg(view.PanelTip())));
    const auto [rRow, row] = view.ProgressRowRects().front();
    QTest::mouseMove(&view, QPoint(rRow.m_nLeft + 2, rRow.m_nTop + 2));
    QTRY_VERIFY(view.HoveredRow().has_value());
    QVERIFY(view.HoveredRow()->m_aBoard == row.m_aBoard);
    QTest::mouseMove(&view, QPoint(200, 200));
    QTRY_VERIFY(!view.HoveredRow().has_value());
    m_pWindow->RunCommand(kCmdPause);
    QTRY_VERIFY(model.IsPaused());
    QVERIFY(Face() == TStartFace::Paused);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 480));
    QVERIFY(model.IsSolvingCurrentProblem());
    QTRY_VERIFY(!model.IsPaused());
    QVERIFY(Face() == TStartFace::Stop);
    m_pWindow->RunCommand(kCmdPause);
    QTRY_VERIFY(model.IsPaused());
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(8, 490));
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    QVERIFY(Face() == TStartFace::Play);
}

// Each steering item of the progress panel's menu leaves the first move under analysis for
// another one: at one thread, and for the thread the panel peeks at among several.
void TWindowMenusTest::ThePanelsSteeringItemsMoveTheAnalysis() {
    TWindowModel& model = m_pWindow->Model();
    const bool bManual = Options().m_bEnableManualEngineControl;
    Options().m_bEnableManualEngineControl = true;
    // The first move under analysis (the line's move at the root), of the peeked thread.
    const auto RootMove = [] {
        const TProgressLine line = ProgressRowsSnapshot();
        for (const TProgressRow& row : line.m_vRows)
            if (row.m_nPly == 0) return std::optional<TProgressRow>(row);
        return std::optional<TProgressRow>();
    };
    const auto Steer = [&](std::uint16_t nCommand, const char* szWhat) {
        std::optional<TProgressRow> before;
        QVERIFY2(QTest::qWaitFor([&] { return (before = RootMove()).has_value(); }, 60000), szWhat);
        model.SelectProgressRow(*before);
        m_pWindow->MenusChanged();
        QAction* pItem = m_pWindow->Action(nCommand);
        QVERIFY2(pItem->isEnabled(), szWhat);
        pItem->trigger();
        const bool bMoved = QTest::qWaitFor([&] {
            const std::optional<TProgressRow> now = RootMove();
            return now && !IsSameMove(now->m_move, before->m_move);
        }, 30000);
        QVERIFY2(bMoved, qPrintable(QStringLiteral("%1: state %2, peeked %3, highest %4, row thread %5")
                                        .arg(QLatin1String(szWhat))
                                        .arg(int(model.SolveState()))
                                        .arg(model.PeekedThread())
                                        .arg(HighestProgressThread())
                                        .arg(before->m_nThread)));
        model.SelectProgressRow(std::nullopt);
    };
    QVERIFY(model.PasteText(L"3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1", false));
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(model.ChangeStipulation(4));
    m_pWindow->RunCommand(kCmdPositionSetting);
    m_pWindow->RunCommand(kCmdSolveAll);
    for (const auto& [nCommand, szWhat] : {std::pair{kCmdSwitchSkip, "skip to the next move"},
                                           std::pair{kCmdSwitchSwap, "swap with the next move"},
                                           std::pair{kCmdSwitchToEnd, "move to the end"},
                                           std::pair{kCmdSwitchSkipFive, "skip five moves"}}) {
        Steer(nCommand, szWhat);
        if (QTest::currentTestFailed()) break;
    }
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    if (QTest::currentTestFailed()) return;
    // Two threads on a longer problem (#8), the panel on thread 1: its first move moves on.
    model.TakeBackAllMoves();
    QVERIFY(model.PasteText(L"8/p5p1/4K2p/2p2Pb1/P1NkN1p1/1P1B4/p1P3P1/8 w - - 0 1", false));
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(model.ChangeStipulation(8 - CurrentProblem()->GetMoveCount()));
    m_pWindow->RunCommand(kCmdPositionSetting);
    QCOMPARE(CurrentProblem()->GetMoveCount(), 8);
    model.SetFirstMoveThreadCount(2);
    m_pWindow->RunCommand(kCmdSolveAll);
    QTRY_VERIFY_WITH_TIMEOUT(HighestProgressThread() >= 1, 30000);
    model.SetPeekedThread(1);
    Steer(kCmdSwitchSkip, "skip on the peeked thread");
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    Options().m_bEnableManualEngineControl = bManual;
}

// "Swap order of analysis with the next move" at one thread: the next first move is searched at
// once, and the swapped one right after it, from the same list.
void TWindowMenusTest::ASwappedMoveComesBackRightAfterTheNextOne() {
    TWindowModel& model = m_pWindow->Model();
    const bool bManual = Options().m_bEnableManualEngineControl;
    Options().m_bEnableManualEngineControl = true;
    // The line's first move with the list of first moves the search holds.
    const auto RootRow = [] {
        const TProgressLine line = ProgressRowsSnapshot();
        for (const TProgressRow& row : line.m_vRows)
            if (row.m_nPly == 0 && row.m_nPlyMoveIndex >= 0) return std::optional<TProgressRow>(row);
        return std::optional<TProgressRow>();
    };
    const auto IndexOf = [](const TProgressRow& row, const TMove& m) {
        for (std::size_t i = 0; i < row.m_vPlyMoves.size(); ++i)
            if (IsSameMove(row.m_vPlyMoves[i], m)) return int(i);
        return -1;
    };
    QVERIFY(model.PasteText(L"3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1", false));
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(model.ChangeStipulation(4));
    m_pWindow->RunCommand(kCmdPositionSetting);
    m_pWindow->RunCommand(kCmdSolveAll);
    // A first move in hand with another after it.
    std::optional<TProgressRow> before;
    QVERIFY(QTest::qWaitFor([&] {
        before = RootRow();
        return before && before->m_nPlyMoveIndex + 1 < int(before->m_vPlyMoves.size());
    }, 60000));
    const TMove swapped = before->m_move;
    const TMove next = before->m_vPlyMoves[std::size_t(before->m_nPlyMoveIndex + 1)];
    model.SelectProgressRow(*before);
    m_pWindow->MenusChanged();
    QAction* pSwap = m_pWindow->Action(kCmdSwitchSwap);
    QVERIFY(pSwap->isEnabled());
    pSwap->trigger();
    model.SelectProgressRow(std::nullopt);
    // Another move in hand: the list holds the swapped move right after the next one.
    std::optional<TProgressRow> after;
    QVERIFY(QTest::qWaitFor([&] {
        after = RootRow();
        return after && !IsSameMove(after->m_move, swapped);
    }, 30000));
    const int nNext = IndexOf(*after, next), nSwapped = IndexOf(*after, swapped);
    QVERIFY2(nNext >= 0 && nSwapped == nNext + 1,
             qPrintable(QStringLiteral("next at %1, swapped at %2, in hand %3 of %4")
                            .arg(nNext).arg(nSwapped).arg(after->m_nPlyMoveIndex).arg(after->m_vPlyMoves.size())));
    QVERIFY(after->m_nPlyMoveIndex >= nNext);
    // And it is searched again: in hand once more, or already behind.
    QVERIFY(QTest::qWaitFor([&] {
        const std::optional<TProgressRow> now = RootRow();
        return model.SolveState() == TSolveState::Idle ||
               (now && (IsSameMove(now->m_move, swapped) || now->m_nPlyMoveIndex > IndexOf(*now, swapped)));
    }, 120000));
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    Options().m_bEnableManualEngineControl = bManual;
}

void TWindowMenusTest::AGameWithoutStipulationAnswersTheUsersMove() {
    TWindowModel& model = m_pWindow->Model();
    QVERIFY(model.CreateNewProblem(true));
    m_pWindow->RunCommand(kCmdPositionSetting);   // leave the setting mode
    QVERIFY(!model.IsSettingPosition());
    // e2-e4 dragged on the board; the engine's reply follows by itself.
    const auto Centre = [](const char* sz) {
        const TRect r = SquareRect(Sq(sz), false);
        return QPoint(r.m_nLeft + r.m_nWidth / 2, r.m_nTop + r.m_nHeight / 2);
    };
    TBoardView& view = m_pWindow->View();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, Centre("e2"));
    QTest::mouseMove(&view, Centre("e4"));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, Centre("e4"));
    QCOMPARE(model.Line().Line().size(), std::size_t(1));
    QTRY_VERIFY_WITH_TIMEOUT(model.Line().Line().size() == 2 && model.SolveState() == TSolveState::Idle, 30000);
    QVERIFY(!IsWhiteMan(model.ShownPosition()->m_board[model.Line().Line().back().m_to & 63]));
    // Setting the position of a game edits the position reached: Cancel keeps the game, OK takes
    // that position as the start, its moves gone.
    const std::string sReached = GetFENString(*model.ShownPosition(), true);
    m_pPrompt->Script({platform::TPromptAnswer::Cancel});
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(!model.IsSettingPosition());
    QCOMPARE(model.Line().Line().size(), std::size_t(2));
    m_pPrompt->Script({platform::TPromptAnswer::Ok});
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(model.IsSettingPosition());
    QVERIFY(model.Line().AtStart());
    QCOMPARE(GetFENString(*CurrentProblem()->GetPosition(), true), sReached);
    QVERIFY(Asked(*m_pPrompt, TText::EditCurrentPositionQuestion));
}

// F5 on a game without stipulation while its position is set up: the setting is left, checked as
// the hand tool checks it, and the engine plays its move; an invalid set-up is said in the error
// box, and the window is in normal mode with nothing played.
void TWindowMenusTest::F5OnAGameBeingSetUpLeavesTheSettingAndPlays() {
    TWindowModel& model = m_pWindow->Model();
    QVERIFY(model.CreateNewProblem(true));
    QVERIFY(model.IsSettingPosition());
    m_pWindow->MenusChanged();
    QVERIFY(m_pWindow->Action(kCmdSolve)->isEnabled());
    m_pWindow->RunCommand(kCmdSolve);
    QVERIFY(!model.IsSettingPosition());
    QTRY_VERIFY_WITH_TIMEOUT(model.Line().Line().size() == 1 && model.SolveState() == TSolveState::Idle, 30000);
    QVERIFY(IsWhiteMan(model.ShownPosition()->m_board[model.Line().Line().back().m_to & 63]));

    QVERIFY(model.CreateNewProblem(true));
    QVERIFY(model.IsSettingPosition());
    model.RemoveStartMan(Sq("e8"));   // no Black king
    const std::size_t nBoxes = m_pPrompt->History().size();
    m_pWindow->RunCommand(kCmdSolve);
    QVERIFY(!model.IsSettingPosition());
    QVERIFY(model.Line().AtStart());
    QCOMPARE(m_pPrompt->History().size(), nBoxes + 1);
    QVERIFY2(m_pPrompt->History().back().m_sText.find(L"Illegal number of kings") != std::wstring::npos,
             qPrintable(QString::fromStdWString(m_pPrompt->History().back().m_sText)));
    QCOMPARE(m_pPrompt->History().back().m_sCaption, Text(TText::Error));
    QCOMPARE(model.SolveState(), TSolveState::Idle);
}

void TWindowMenusTest::APasteAsMirrorMirrorsTheVariantsAndSaysWhatChanged() {
    TWindowModel& model = m_pWindow->Model();
    // Problem 1 with its main variant, pasted as mirror: the board and the variant turned, the
    // mirrored variant shown from the start.
    QVERIFY(model.PasteText(L"1 #2\n//!VARIANTS\n//!{Main variant} Ka6-b6 h6-h5 Ne8-c7\n//!ENDVARIANTS\n"
                            L"{\n\tFEN: k3N3/P7/K6p/8/8/8/8/8\n}\n",
                            true));
    QCOMPARE(QString::fromStdString(GetFENString(*CurrentProblem()->GetPosition(), true)), QStringLiteral("3N3k/7P/p6K/8/8/8/8/8"));
    const TVariant* pMain = CurrentProblem()->FindMainVariant(kLanguageEnglish);
    QVERIFY(pMain && !pMain->GetMoves().empty());
    QCOMPARE(int(pMain->GetMoves().front().m_Move.m_from & 63), Sq("h6"));
    QVERIFY(model.Line().AtStart());
    QCOMPARE(model.Line().RedoList().size(), std::size_t(3));
    QVERIFY(!Asked(*m_pPrompt, TText::MirrorCastlingNote));
    // A king and rook in castling places, and a castling in the variant: both are said.
    QVERIFY(model.PasteText(L"1 #2\n//!VARIANTS\n//!{Main variant} 0-0 Ke8-d8\n//!ENDVARIANTS\n"
                            L"{\n\tFEN: 4k3/8/8/8/8/8/8/4K2R\n}\n",
                            true));
    QVERIFY(Asked(*m_pPrompt, TText::MirrorCastlingNote));
    QVERIFY(Asked(*m_pPrompt, TText::VariantsNotMirrored));
}

void TWindowMenusTest::ALongLineToReplayIsCutAtItsFarEnd() {
    TWindowModel& model = m_pWindow->Model();
    QVERIFY(model.PasteText(L"7k/8/8/8/8/8/8/K7 w - - 0 1", false));
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(model.ChangeStipulation(28));   // #30
    m_pWindow->RunCommand(kCmdPositionSetting);
    // 48 plies of king moves to replay: more than the list's 42 cells.
    std::wstring sVariant = L"{Main variant}";
    for (int i = 0; i < 12; ++i) sVariant += L" Ka1-b1 Kh8-g8 Kb1-a1 Kg8-h8";
    TVariant main;
    ParseVariantLine(main, sVariant, false);
    CurrentProblem()->m_mapVariants[main.GetName()] = main;
    QVERIFY(model.ShowVariant(main.GetName(), 0));
    QCOMPARE(model.Line().RedoList().size(), std::size_t(48));
    m_pWindow->View().repaint();
    // The list starts with the first move and ends where the cells end.
    const std::vector<int>& vNumbers = m_pWindow->View().MoveNumbers();
    QVERIFY(!vNumbers.empty());
    QCOMPARE(vNumbers.front(), 1);
    QCOMPARE(vNumbers.back(), 21);
}

void TWindowMenusTest::ABranchMarkersClicksReplayItsVariantsInTurn() {
    TWindowModel& model = m_pWindow->Model();
    TBoardView& view = m_pWindow->View();
    TVariant main, other;
    ParseVariantLine(main, L"{Main variant} Ka6-b6 h6-h5 Ne8-c7", false);
    ParseVariantLine(other, L"{other} Ka6-b6 h6-h5 Ne8-d6", false);
    CurrentProblem()->m_mapVariants[main.GetName()] = main;
    CurrentProblem()->m_mapVariants[other.GetName()] = other;
    for (const char* sz : {"a6b6", "h6h5"}) QVERIFY(model.PlayUserMove(MakeMove(Sq(sz), Sq(sz + 2))) == TUserMoveResult::Made);
    // The third moves of the two variants, click after click, and round again.
    std::vector<int> vThird;
    for (int i = 0; i < 3; ++i) {
        view.repaint();
        QVERIFY(!view.BranchMarkerRects().empty());
        const TRect r = view.BranchMarkerRects().front();
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(r.m_nLeft + r.m_nWidth / 2, r.m_nTop + r.m_nHeight / 2));
        QCOMPARE(model.Line().Line().size(), std::size_t(3));
        vThird.push_back(model.Line().Line().back().m_to & 63);
    }
    QCOMPARE(vThird, (std::vector<int>{Sq("c7"), Sq("d6"), Sq("c7")}));
}

void TWindowMenusTest::TheVariantMenuOfTheMenuBar() {
    TWindowModel& model = m_pWindow->Model();
    QMenu* pMenu = nullptr;
    for (QAction* pTop : m_pWindow->menuBar()->actions())
        if (pTop->text() == QStringLiteral("Var&iant")) pMenu = pTop->menu();
    QVERIFY(pMenu);
    const auto Item = [&](TText eText) -> QAction* {
        emit pMenu->aboutToShow();
        for (QAction* p : pMenu->actions())
            if (p->text() == QString::fromStdWString(Text(eText))) return p;
        return nullptr;
    };
    QVERIFY(Item(TText::ShowMainVariantMenu) && !Item(TText::ShowMainVariantMenu)->isEnabled());
    // The moves played saved as the main variant, then shown again from the start.
    for (const char* sz : {"a6b6", "h6h5", "e8c7"}) QVERIFY(model.PlayUserMove(MakeMove(Sq(sz), Sq(sz + 2))) == TUserMoveResult::Made);
    Item(TText::SaveMovesAsMainVariantMenu)->trigger();
    QVERIFY(CurrentProblem()->FindMainVariant(kLanguageEnglish) != nullptr);
    model.TakeBackAllMoves();
    QAction* pShow = Item(TText::ShowMainVariantMenu);
    QVERIFY(pShow->isEnabled());
    pShow->trigger();
    QVERIFY(model.Line().AtStart());
    QCOMPARE(model.Line().RedoList().size(), std::size_t(3));
}

QTEST_MAIN(TWindowMenusTest)
#include "window_menus_test.moc"
