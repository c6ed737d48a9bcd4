// The dialogs' steps that need a live model: the find dialog's refusal of a search by heuristics
// while a problem is solved, said before the question on the search's length.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/search/main/search_engine.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "problem/collection.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "ui/dialogs/find_dialog.h"
#include "ui/main_window.h"
#include "ui/qt_platform.h"
#include "ui/model/texts.h"
#include "ui/model/window_model.h"

using namespace tarnwick;
using namespace tarnwick::ui;

class TDialogStepsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        InstallSearchEngine();
        SetLanguageIndex(kLanguageEnglish);
        m_dir = std::filesystem::temp_directory_path() /
                ("tarnwick_dialog_steps_" + std::to_string(QCoreApplication::applicationPid()));
        std::filesystem::create_directories(m_dir);
        SetOptionsFilePath(m_dir / "options.ini");
    }
    void cleanupTestCase() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void AHeuristicSearchBesideASolveIsRefusedBeforeTheQuestion();
    void APlainNoteHasNoIcon();
    void APastedFenWithBlanksIsSearchedAsAPosition();
    void EscapeDuringASearchStopsIt();

private:
    std::filesystem::path m_dir;
};

void TDialogStepsTest::AHeuristicSearchBesideASolveIsRefusedBeforeTheQuestion() {
    auto pPrompt = std::make_shared<platform::THeadlessPrompt>(platform::TPromptAnswer::Ok);
    pPrompt->SetSink(nullptr);
    platform::SetPrompt(pPrompt);
    TWindowModel model;
    model.SetFirstMoveThreadCount(1);
    model.Install();
    model.SetFailureFolder(m_dir);
    const std::filesystem::path path = m_dir / "find.cp";
    // A #6 that keeps the engine busy while the dialog is used (the run is paused meanwhile).
    std::ofstream(path, std::ios::binary) << "UTF-8\n\n1 #6\n{\n\tFEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8\n}\n";
    const std::wstring sPath = platform::Utf8ToWide(path.string());
    OpenProblemFile(&sPath, false);
    QVERIFY(model.StartSolving(true));
    QVERIFY(model.PauseSolving(false));
    const std::wstring sPending =
        L"Problem solving is pending - search by heuristics is unavailable until solving is complete.";
    {
        TFindDialog dialog(model, nullptr);
        dialog.show();
        // A heuristic, and forced safe mode alone: each refused at once (a plain note, no icon), nothing
        // asked, the dialog open.
        for (const bool bSafeMode : {false, true}) {
            dialog.m_pHeuristic->setCurrentIndex(bSafeMode ? -1 : 0);
            if (bSafeMode) dialog.m_pHeuristic->setEditText(QString());
            dialog.m_pSafeMode->setChecked(bSafeMode);
            const std::size_t nBefore = pPrompt->History().size();
            QVERIFY(!dialog.Submit());
            QVERIFY(dialog.isVisible());
            QCOMPARE(pPrompt->History().size(), nBefore + 1);
            QCOMPARE(QString::fromStdWString(pPrompt->History().back().m_sText), QString::fromStdWString(sPending));
            QCOMPARE(int(pPrompt->History().back().m_eIcon), int(platform::TPromptIcon::None));
        }
        // A plain search still runs beside the solve.
        dialog.m_pSafeMode->setChecked(false);
        QVERIFY(dialog.Submit());
    }
    model.StopSolving();
    for (int i = 0; i < 6000 && model.SolveState() != TSolveState::Idle; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    model.OnSolveFinished();
    QCOMPARE(int(model.SolveState()), int(TSolveState::Idle));
    platform::SetPrompt(nullptr);
}

// A position pasted with a blank before and after it is found as a position, and the dialog
// keeps it trimmed; a description text keeps its blanks.
void TDialogStepsTest::APastedFenWithBlanksIsSearchedAsAPosition() {
    auto pPrompt = std::make_shared<platform::THeadlessPrompt>(platform::TPromptAnswer::Ok);
    pPrompt->SetSink(nullptr);
    platform::SetPrompt(pPrompt);
    TWindowModel model;
    model.Install();
    model.SetFailureFolder(m_dir);
    const std::filesystem::path path = m_dir / "fen.cp";
    std::ofstream(path, std::ios::binary) << "UTF-8\n\n1 #2\n{\n\tDescription: first\n\tFEN: k7/8/1K6/8/8/8/8/6Q1\n}\n"
                                          << "\n2 #3\n{\n\tDescription: second\n\tFEN: k7/8/1K6/8/8/8/8/6R1\n}\n";
    const std::wstring sPath = platform::Utf8ToWide(path.string());
    OpenProblemFile(&sPath, false);
    {
        TFindDialog dialog(model, nullptr);
        dialog.show();
        dialog.m_pText->setText(QStringLiteral(" k7/8/1K6/8/8/8/8/6R1 w - - 0 1 "));
        QVERIFY(dialog.Submit());
    }
    QCOMPARE(int(model.FoundProblems().m_setFound.size()), 1);
    QCOMPARE(*model.FoundProblems().m_setFound.begin(), 2);
    QCOMPARE(QString::fromStdWString(model.FindCriteria().m_sText), QStringLiteral("k7/8/1K6/8/8/8/8/6R1 w - - 0 1"));
    {
        TFindDialog dialog(model, nullptr);
        QCOMPARE(dialog.m_pText->text(), QStringLiteral("k7/8/1K6/8/8/8/8/6R1 w - - 0 1"));
        dialog.m_pText->setText(QStringLiteral(" second "));
        QVERIFY(dialog.Submit());
    }
    QCOMPARE(QString::fromStdWString(model.FindCriteria().m_sText), QStringLiteral(" second "));
    platform::SetPrompt(nullptr);
}

// Escape (and the close box) while a search by heuristics runs: the search stops, as with Stop,
// and the dialog ends as after a search; with no search running Escape closes it.
void TDialogStepsTest::EscapeDuringASearchStopsIt() {
    // The window itself: its view keeps the events flowing while the search runs. Its own prompt
    // gives way to the scripted one.
    auto pWindow = std::make_unique<TMainWindow>();
    auto pPrompt = std::make_shared<platform::THeadlessPrompt>(platform::TPromptAnswer::Ok);
    pPrompt->SetSink(nullptr);
    platform::SetPrompt(pPrompt);
    pWindow->Model().SetFirstMoveThreadCount(1);
    pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));
    TWindowModel& model = pWindow->Model();
    model.SetFailureFolder(m_dir);
    const std::filesystem::path path = m_dir / "many.cp";
    {
        std::ofstream out(path, std::ios::binary);
        out << "UTF-8\n";
        for (int i = 1; i <= 4000; ++i) out << i << " #3 { FEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 }\n";
    }
    pWindow->OpenFile(QString::fromStdString(path.string()));
    QCOMPARE(OpenCollection().Problems().size(), std::size_t(4000));
    {
        TFindDialog dialog(model, pWindow.get());
        dialog.show();
        dialog.m_pSafeMode->setChecked(true);
        bool bPressed = false, bVisibleAfter = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            if (bPressed || !model.IsFindingProblems() || model.FindProgress().m_nSearched < 20) return;
            bPressed = true;
            QTest::keyClick(&dialog, Qt::Key_Escape);
            bVisibleAfter = dialog.isVisible();
        });
        poll.start();
        QVERIFY(dialog.Submit());
        poll.stop();
        QVERIFY(bPressed);
        QVERIFY2(bVisibleAfter, "Escape stops the search; the dialog ends as after it");
        QVERIFY(model.FoundProblems().m_bStopped);
        QVERIFY(model.FoundProblems().m_nSearched < 4000);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    {
        TFindDialog idle(model, pWindow.get());
        idle.show();
        QTest::keyClick(&idle, Qt::Key_Escape);
        QVERIFY(!idle.isVisible());
        QCOMPARE(idle.result(), int(QDialog::Rejected));
    }
    pWindow.reset();
    platform::SetPrompt(nullptr);
}

// The window's message boxes: a plain note (the missing tables, a refused search) shows no icon,
// the others theirs.
void TDialogStepsTest::APlainNoteHasNoIcon() {
    for (const auto& [eIcon, eShown] : {std::pair{platform::TPromptIcon::None, QMessageBox::NoIcon},
                                        std::pair{platform::TPromptIcon::Information, QMessageBox::Information}}) {
        QMessageBox::Icon eSeen = QMessageBox::Critical;
        QTimer::singleShot(0, [&] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!pBox) return;
            eSeen = pBox->icon();
            pBox->button(QMessageBox::Ok)->click();
        });
        TQtPrompt prompt(nullptr);
        QCOMPARE(int(prompt.Ask(L"List of missing precalculated data", L"Information", platform::TPromptButtons::Ok, eIcon)),
                 int(platform::TPromptAnswer::Ok));
        QCOMPARE(int(eSeen), int(eShown));
    }
}

QTEST_MAIN(TDialogStepsTest)
#include "find_dialog_while_solving_test.moc"
