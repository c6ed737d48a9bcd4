// The keys of the window's dialogs and boxes, and how they are laid out, on a 1280x1024 screen
// with fonts at 144 DPI (everything half as large again): Enter in the find dialog searches with
// what was typed, Escape on a box answers as its buttons allow, and the boxes and the options
// dialog show all they hold.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/search/main/search_engine.h"
#include "platform/prompt.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "core/heuristic_flags.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "ui/dialogs/find_dialog.h"
#include "ui/dialogs/heuristics_dialog.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/main_window.h"
#include "ui/model/commands.h"
#include "ui/model/texts.h"
#include "ui/qt_platform.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using platform::TPromptAnswer;
using platform::TPromptButtons;
using platform::TPromptIcon;

namespace {

// The first visible top-level widget of the type (a dialog or box the window opened).
template <class T>
T* OpenTopLevel() {
    for (QWidget* p : QApplication::topLevelWidgets())
        if (auto* pT = qobject_cast<T*>(p); pT && pT->isVisible()) return pT;
    return nullptr;
}

// Runs fnAct once the modal dialog of type T is open (fnOpen opens it and returns when it has
// closed), looked for during ten seconds; a dialog still open two seconds after fnAct is closed,
// so that a fault fails the test instead of hanging it. True when fnAct ran.
template <class T>
bool WhileOpen(const std::function<void()>& fnOpen, const std::function<void(T&)>& fnAct) {
    bool bActed = false;
    int nTries = 0;
    // A timer, not a loop: the dialog's own event loop runs it.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        T* p = OpenTopLevel<T>();
        if (!p) {
            if (++nTries > 1000) poll.stop();
            return;
        }
        poll.stop();
        (void)QTest::qWaitForWindowExposed(p);
        p->activateWindow();
        (void)QTest::qWaitForWindowActive(p);
        fnAct(*p);
        bActed = true;
        QTimer::singleShot(2000, [pLeft = QPointer<T>(p)] {
            if (pLeft && pLeft->isVisible()) pLeft->reject();
        });
    });
    poll.start();
    fnOpen();
    poll.stop();
    return bActed;
}

// The part of w that shows, in its window's coordinates: clipped by every ancestor.
QRect VisibleInWindow(const QWidget& w) {
    const QWidget* pWindow = w.window();
    QRect r(w.mapTo(pWindow, QPoint(0, 0)), w.size());
    for (const QWidget* p = w.parentWidget(); p; p = p == pWindow ? nullptr : p->parentWidget())
        r &= QRect(p->mapTo(pWindow, QPoint(0, 0)), p->size());
    return r;
}

}  // namespace

class TDialogKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void TheScreenIsTheLargeOneWithLargeFonts();
    void EnterInTheFindDialogSearchesWithWhatWasTyped();
    void EnterInTheOptionsDialogPressesOk();
    void EscapeOnABoxAnswersAsItsButtonsAllow();
    void TheScalingWarningShowsItsThreeParagraphs();
    void EscapeOnTheScalingWarningDoesNotDismissItForGood();
    void TheOptionsDialogShowsEveryRowAndRoomyFields();
    void TheHeuristicsDialogShowsTheQueensMatingSquares();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TMainWindow> m_pWindow;
    std::shared_ptr<platform::THeadlessPrompt> m_pPrompt;
};

void TDialogKeysTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    SetOptionsFilePath(std::filesystem::path(m_dir.path().toStdString()) / "options.ini");
    InstallSearchEngine();
    SetLanguageIndex(kLanguageEnglish);
}

void TDialogKeysTest::init() {
    const QString sCopy = m_dir.filePath(QStringLiteral("sample.cp"));
    QFile::remove(sCopy);
    QVERIFY(QFile::copy(QStringLiteral(TARNWICK_SOURCE_DIR "/data/sample_problems.cp"), sCopy));
    m_pWindow = std::make_unique<TMainWindow>();
    m_pWindow->Model().SetFirstMoveThreadCount(1);
    m_pPrompt = std::make_shared<platform::THeadlessPrompt>(TPromptAnswer::Ok);
    m_pPrompt->SetSink(nullptr);
    platform::SetPrompt(m_pPrompt);
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    m_pWindow->OpenFile(sCopy);
    QVERIFY(m_pWindow->Model().Problem() != nullptr);
}

void TDialogKeysTest::cleanup() {
    m_pWindow.reset();
    platform::SetPrompt(nullptr);
}

void TDialogKeysTest::TheScreenIsTheLargeOneWithLargeFonts() {
    // 144 DPI on a screen of 96: every length 1.5 times as large, so 853x683 units of the
    // program's own.
    QScreen* pScreen = QGuiApplication::primaryScreen();
    QCOMPARE(pScreen->devicePixelRatio(), 1.5);
    QCOMPARE(pScreen->geometry().size(), QSize(853, 683));
}

// Ctrl+F, a description text and a lower bound of the stipulation typed, Enter: the search runs
// with both (the dialog's default button is OK, whatever has the focus when it opens). The
// dialog shows all its fields on this screen.
void TDialogKeysTest::EnterInTheFindDialogSearchesWithWhatWasTyped() {
    TWindowModel& model = m_pWindow->Model();
    bool bAllInSight = false;
    const bool bActed = WhileOpen<TFindDialog>(
        [&] {
            m_pWindow->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
            QTest::keyClick(m_pWindow.get(), Qt::Key_F, Qt::ControlModifier);
        },
        [&](TFindDialog& dialog) {
            // Every field in sight, the last column too, without a bar.
            auto* pScroll = dialog.findChild<QScrollArea*>(QStringLiteral("fields"));
            bAllInSight = pScroll && !pScroll->verticalScrollBar()->isVisible() && !pScroll->horizontalScrollBar()->isVisible();
            for (QWidget* p : {static_cast<QWidget*>(dialog.m_apTo[kManCounts - 1]), static_cast<QWidget*>(dialog.m_pSafeMode),
                               static_cast<QWidget*>(dialog.m_pHeuristic)})
                bAllInSight = bAllInSight && VisibleInWindow(*p).size() == p->size();
            QTest::mouseClick(dialog.m_pText, Qt::LeftButton);
            QTest::keyClicks(dialog.m_pText, QStringLiteral("mt0269"));
            QTest::mouseClick(dialog.m_pMateFrom, Qt::LeftButton);
            QTest::keyClicks(dialog.m_pMateFrom, QStringLiteral("5"));
            QTest::keyClick(dialog.m_pMateFrom, Qt::Key_Return);
        });
    QVERIFY(bActed);
    QVERIFY(bAllInSight);
    QCOMPARE(model.FindCriteria().m_sText, std::wstring(L"mt0269"));
    QCOMPARE(int(model.FindCriteria().m_nMateFrom), 5);
    // Problem 12, the only five-mover of that number, is found and shown.
    QCOMPARE(model.FoundProblems().m_setFound, (std::set<std::int32_t>{12}));
    QCOMPARE(model.Problem()->m_nId, 12);
}

// The options dialog opens with the focus in its first field, and Enter there presses OK.
void TDialogKeysTest::EnterInTheOptionsDialogPressesOk() {
    TWindowModel& model = m_pWindow->Model();
    bool bFocusInField = false, bAccepted = false;
    const bool bActed = WhileOpen<TOptionsDialog>(
        [&] { m_pWindow->RunCommand(kCmdOptions); },
        [&](TOptionsDialog& dialog) {
            bFocusInField = qobject_cast<QLineEdit*>(dialog.focusWidget()) != nullptr;
            connect(&dialog, &QDialog::accepted, [&] { bAccepted = true; });
            dialog.m_pThreads->selectAll();
            QTest::keyClicks(dialog.m_pThreads, QStringLiteral("3"));
            QTest::keyClick(dialog.m_pThreads, Qt::Key_Return);
        });
    QVERIFY(bActed);
    QVERIFY(bAccepted);
    QCOMPARE(model.FirstMoveThreadCount(), 3);
    QVERIFY(bFocusInField);
}

// A Yes/No box has no Escape (nor close box): the user must choose. With Cancel among the
// buttons Escape is Cancel; a box with OK alone closes with OK.
void TDialogKeysTest::EscapeOnABoxAnswersAsItsButtonsAllow() {
    TQtPrompt prompt(m_pWindow.get());
    const struct {
        const char* m_szName;
        TPromptButtons m_eButtons;
        bool m_bEscapeCloses;
        TPromptAnswer m_eAnswer;   // after Escape, or after No when Escape leaves the box open
    } aRows[] = {{"Yes/No", TPromptButtons::YesNo, false, TPromptAnswer::No},
                 {"Yes/No/Cancel", TPromptButtons::YesNoCancel, true, TPromptAnswer::Cancel},
                 {"OK/Cancel", TPromptButtons::OkCancel, true, TPromptAnswer::Cancel},
                 {"OK", TPromptButtons::Ok, true, TPromptAnswer::Ok}};
    for (const auto& row : aRows) {
        bool bOpenAfterEscape = false;
        TPromptAnswer eAnswer = TPromptAnswer::Count;
        const bool bActed = WhileOpen<QMessageBox>(
            [&] { eAnswer = prompt.Ask(L"Question?", L"Question", row.m_eButtons, TPromptIcon::Question); },
            [&](QMessageBox& box) {
                QTest::keyClick(&box, Qt::Key_Escape);
                box.close();   // the close box
                QTest::qWait(20);
                bOpenAfterEscape = box.isVisible();
                if (bOpenAfterEscape) box.button(QMessageBox::No)->click();
            });
        QVERIFY2(bActed, row.m_szName);
        QVERIFY2(bOpenAfterEscape == !row.m_bEscapeCloses, row.m_szName);
        QVERIFY2(eAnswer == row.m_eAnswer, row.m_szName);
    }
}

// The warning about display scaling shows all three of its paragraphs, the last one saying what
// No does, inside its box, and the box lies on the screen.
void TDialogKeysTest::TheScalingWarningShowsItsThreeParagraphs() {
    TQtPrompt prompt(m_pWindow.get());
    for (int nLanguage : {kLanguagePolish, kLanguageEnglish, kLanguageUkrainian}) {
        SetLanguageIndex(nLanguage);
        const QString sWhat = QStringLiteral("language %1").arg(nLanguage);
        const QString sText = QString::fromStdWString(Text(TText::ScalingWarning));
        QRect textShown, textWanted, boxRect;
        bool bOnScreen = false;
        const bool bActed = WhileOpen<QMessageBox>(
            [&] { (void)prompt.Ask(Text(TText::ScalingWarning), Text(TText::Information), TPromptButtons::YesNo, TPromptIcon::Information); },
            [&](QMessageBox& box) {
                auto* pLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                QVERIFY(pLabel);
                QCOMPARE(pLabel->text(), sText);
                // What the text needs at the label's width, against what shows of the label.
                textWanted = QRect(pLabel->mapTo(&box, QPoint(0, 0)), QSize(pLabel->width(), pLabel->heightForWidth(pLabel->width())));
                textShown = VisibleInWindow(*pLabel);
                boxRect = box.rect();
                bOnScreen = box.screen()->availableGeometry().contains(box.frameGeometry());
                box.button(QMessageBox::Yes)->click();
            });
        QVERIFY2(bActed, qPrintable(sWhat));
        QVERIFY2(bOnScreen, qPrintable(sWhat));
        QVERIFY2(boxRect.contains(textWanted) && textShown.contains(textWanted),
                 qPrintable(sWhat + QStringLiteral(": text %1x%2 at %3,%4, shown %5x%6, box %7x%8")
                                        .arg(textWanted.width()).arg(textWanted.height()).arg(textWanted.x()).arg(textWanted.y())
                                        .arg(textShown.width()).arg(textShown.height()).arg(boxRect.width()).arg(boxRect.height())));
    }
    SetLanguageIndex(kLanguageEnglish);
}

// The scaling warning a window raises on this screen (a scale of 1.5) stays open on Escape, and
// Yes keeps it for the next start; only No writes that it is not wanted again.
void TDialogKeysTest::EscapeOnTheScalingWarningDoesNotDismissItForGood() {
    m_pWindow.reset();
    Options().m_bScalingWarningDismissed = false;
    for (const bool bNo : {false, true}) {
        std::unique_ptr<TMainWindow> pWindow;
        bool bOpenAfterEscape = false, bDone = false;
        const bool bActed = WhileOpen<QMessageBox>(
            [&] {
                pWindow = std::make_unique<TMainWindow>();   // its own boxes, not the headless ones
                pWindow->show();
                for (int i = 0; i < 1200 && !bDone; ++i) QTest::qWait(10);
            },
            [&](QMessageBox& box) {
                QCOMPARE(box.text(), QString::fromStdWString(Text(TText::ScalingWarning)));
                QTest::keyClick(&box, Qt::Key_Escape);
                QTest::qWait(20);
                bOpenAfterEscape = box.isVisible();
                box.button(bNo ? QMessageBox::No : QMessageBox::Yes)->click();
                bDone = true;
            });
        QVERIFY(bActed);
        QVERIFY(bOpenAfterEscape);
        TOptions read;
        ReadOptions(read, OptionsFilePath(), std::uint64_t(8) << 30);
        QCOMPARE(read.m_bScalingWarningDismissed, bNo);
        QCOMPARE(Options().m_bScalingWarningDismissed, bNo);
        pWindow.reset();
    }
    Options().m_bScalingWarningDismissed = false;
}

// On a screen with room for it the options dialog opens with every row in sight (no scroll bar),
// and its number fields show a number of five digits whole.
void TDialogKeysTest::TheOptionsDialogShowsEveryRowAndRoomyFields() {
    for (int nLanguage : {kLanguagePolish, kLanguageEnglish, kLanguageUkrainian}) {
        SetLanguageIndex(nLanguage);
        const QString sWhat = QStringLiteral("language %1").arg(nLanguage);
        TOptionsDialog dialog(m_pWindow->Model(), m_pWindow.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* pScroll = dialog.findChild<QScrollArea*>(QStringLiteral("fields"));
        QVERIFY(pScroll);
        QVERIFY2(!pScroll->verticalScrollBar()->isVisible(), qPrintable(sWhat));
        QVERIFY2(!pScroll->horizontalScrollBar()->isVisible(), qPrintable(sWhat));
        QVERIFY2(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()), qPrintable(sWhat));
        for (QLineEdit* p : {dialog.m_pThreads, dialog.m_pLevels, dialog.m_pTempRatio, dialog.m_pScheduler, dialog.m_pPrecalcRatio,
                             dialog.m_pOnlineLevels, dialog.m_pAutoSaveMinutes, dialog.m_pAutoSaveMB}) {
            p->setText(QStringLiteral("88888"));
            const int nNeeded = p->fontMetrics().horizontalAdvance(p->text()) + 8;
            QVERIFY2(p->width() >= nNeeded,
                     qPrintable(sWhat + QStringLiteral(": a field %1 wide, %2 needed").arg(p->width()).arg(nNeeded)));
        }
        dialog.reject();
    }
    SetLanguageIndex(kLanguageEnglish);
}

// Beside "Single queen mate" the heuristics dialog shows the squares the queen mates on; Enter
// in one of its fields is OK.
void TDialogKeysTest::TheHeuristicsDialogShowsTheQueensMatingSquares() {
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    QVERIFY(SetUpProblemFromFen(problem, history, "6k1/8/5b2/2n5/8/8/1B6/3R2K1 w - - 0 1", 5, sError));
    TChessboard& node = *problem.GetPosition();
    node.Heur = SH_SINGLEQUEENMATE;
    ThreadState(node).m_aucQueenMateSquares = {54, 63, 255, 0};
    THeuristicsDialog dialog(node, m_pWindow.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.m_pQueenMateSquares);
    QCOMPARE(dialog.m_pQueenMateSquares->text(), QStringLiteral("g7, h8"));
    auto* pBox = dialog.m_mapBoxes.at(SH_SINGLEQUEENMATE);
    QVERIFY(pBox->isChecked());
    // Beside its box, in the same row.
    const QRect box(pBox->mapTo(&dialog, QPoint(0, 0)), pBox->size());
    const QRect label(dialog.m_pQueenMateSquares->mapTo(&dialog, QPoint(0, 0)), dialog.m_pQueenMateSquares->size());
    QVERIFY(dialog.m_pQueenMateSquares->isVisible());
    QVERIFY(label.left() >= box.right() && label.top() < box.bottom() && label.bottom() > box.top());
    // Enter in a field presses OK, not "Show" or "Sort indications...".
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.m_pQuickerMate->setFocus();
    QTest::keyClick(dialog.m_pQuickerMate, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

// One screen of 1280x1024, fonts at 144 DPI, for the whole run.
int main(int argc, char** argv) {
    QTemporaryDir config;
    const QString sConfig = config.filePath(QStringLiteral("screens.json"));
    {
        QFile f(sConfig);
        if (!config.isValid() || !f.open(QIODevice::WriteOnly)) return 2;
        f.write(R"({"screens": [{"name": "1280x1024", "x": 0, "y": 0, "width": 1280, "height": 1024,
                                 "logicalDpi": 96, "logicalBaseDpi": 96}]})");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + sConfig.toLocal8Bit());
    qputenv("QT_FONT_DPI", "144");
    QApplication app(argc, argv);
    TDialogKeysTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_dialog_keys_test.moc"
