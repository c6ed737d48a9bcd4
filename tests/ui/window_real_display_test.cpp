// The window as a real display with a window manager shows it: the CI runs this on an X server
// under openbox, the suite on the offscreen platform. The window's own message boxes answer here
// (no headless prompt), and keys and the mouse go through the widgets as a user's would.
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QProcess>
#include <QTimer>

#include "ui/board/board_view.h"
#include "ui/board/paint_utils.h"
#include "ui/dialogs/about_window.h"
#include "ui/dialogs/find_dialog.h"
#include "ui/dialogs/heuristics_dialog.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/dialogs/sort_indications_dialog.h"
#include "ui/dialogs/tmpreg_save_dialog.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "platform/ini_file.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "problem/collection.h"
#include "problem/problem_file.h"
#include "problem/theme_tags.h"
#include "tables/generator.h"
#include "ui/model/board_geometry.h"
#include "message_boxes.h"
#include "ui/model/options_dialog.h"
#include "ui/model/start_settings.h"
#include "ui/model/texts.h"

#include <sys/stat.h>
#include "window_fixture.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;

namespace {

// Every message box that opens is answered with its eAnswer button (else its OK).
using TBoxAnswerer = TMessageBoxes;

// The texts are those of the language of the moment: a test that sets another one has English
// again at its end, whatever its outcome.
struct TEnglishAgain {
    TEnglishAgain() = default;
    TEnglishAgain(const TEnglishAgain&) = delete;
    TEnglishAgain& operator=(const TEnglishAgain&) = delete;
    ~TEnglishAgain() { SetLanguageIndex(kLanguageEnglish); }
};

}  // namespace

class TRealDisplayTest : public QObject, public TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { InitFixture(); }
    void init() {
        // The window's own prompt: the boxes the user sees.
        m_pWindow = std::make_unique<TMainWindow>();
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    }
    void cleanup() {
        TBoxAnswerer answerer(QMessageBox::No);   // unsaved changes are not saved
        m_pWindow.reset();
        platform::SetPrompt(nullptr);
    }
    void EnterInTheVariantBoxConfirmsOnce_data();
    void EnterInTheVariantBoxConfirmsOnce();
    void AManDraggedFromThePaletteIsPlacedAndShown_data();
    void AManDraggedFromThePaletteIsPlacedAndShown();
    void APawnHeldOverTheLastRankShowsItsPromotion();
    void TheKeysFoundAreWholeUnderTheMoveList();
    void AKeyIsNeverBrokenAtItsHyphen_data() { Languages(); }
    void AKeyIsNeverBrokenAtItsHyphen();
    void TheStartingWindowHasNoScrollBarsWhereTheScreenHasRoom();
    void TheSearchedLineReachesDownToTheSearch_data();
    void TheSearchedLineReachesDownToTheSearch();
    void TheFirstWidthShowsEveryMenu_data();
    void TheFirstWidthShowsEveryMenu();
    void ALanguageSwitchKeepsTheUsersWidth_data();
    void ALanguageSwitchKeepsTheUsersWidth();
    void TheProblemListIsAsWideAsItsDescriptions();
    void TheAboutWindowIsWholeOnTheScreen_data() { Languages(); }
    void TheAboutWindowIsWholeOnTheScreen();
    void TheManualIsWholeOnTheScreen_data() { Languages(); }
    void TheManualIsWholeOnTheScreen();
    void TheSettingPanelKeepsClearOfItsFrame_data() { Languages(); }
    void TheSettingPanelKeepsClearOfItsFrame();
    void TheListTabsKeepClearOfTheirFrames_data() { Languages(); }
    void TheListTabsKeepClearOfTheirFrames();
    void NoDialogLabelTouchesAControl_data();
    void NoDialogLabelTouchesAControl();
    void TheStatusAreaIsWholeOnTheScreen_data() { Languages(); }
    void TheStatusAreaIsWholeOnTheScreen();
    void APanelClickKeepsTheSizeTheUserGave_data();
    void APanelClickKeepsTheSizeTheUserGave();
    void APanelClickComesBackToTheLastUserSize();
    void AProblemCannotBeChangedDuringARegressionRun();
    void TheNewFilesHintIsReplacedByWhatIsTyped_data() { Languages(); }
    void TheNewFilesHintIsReplacedByWhatIsTyped();
    void ASolvedProblemShowsItsKeysWheneverTheUserComesBack();
    void TheOpenReportShowsControlBytesAsTheCommandLine_data() { Languages(); }
    void TheOpenReportShowsControlBytesAsTheCommandLine();
    void TheRegistersShareIsTakenAsTheOptionsFileTakesIt_data() { Languages(); }
    void TheRegistersShareIsTakenAsTheOptionsFileTakesIt();
    void AnOptionsFileThatIsAPipeIsSaidInABox();
    void AThreadCountIsSaidOnlyWhenNotTakenAsTyped_data();
    void AThreadCountIsSaidOnlyWhenNotTakenAsTyped();
    void TwoQuestionsInARowAreBothSeenAndAnswered();
    void WhatTheOptionsDialogSavesBothProgramsReadBack_data();
    void WhatTheOptionsDialogSavesBothProgramsReadBack();

private:
    static void Languages() {
        QTest::addColumn<int>("language");
        QTest::newRow("Polish") << int(kLanguagePolish);
        QTest::newRow("English") << int(kLanguageEnglish);
        QTest::newRow("Ukrainian") << int(kLanguageUkrainian);
    }
    // A new window in nLanguage, shown (the language stays set: a TEnglishAgain ends it).
    void ShowWindowIn(int nLanguage) {
        m_pWindow.reset();
        SetLanguageIndex(nLanguage);
        m_pWindow = std::make_unique<TMainWindow>();
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    }
    // Opens a problem file; a question about the changes left before is answered No.
    void Open(const std::string& sText) {
        TBoxAnswerer answerer(QMessageBox::No);
        OpenText(sText);
    }
    // The window's size before and after the panel was enlarged (from its small size).
    std::pair<QSize, QSize> EnlargePanel() {
        QTest::qWait(300);
        const QSize before = m_pWindow->size();
        m_pWindow->RunCommand(kCmdEnlargePanel);
        [&] { QVERIFY(m_pWindow->IsPanelEnlarged()); }();
        QTest::qWait(300);
        return {before, m_pWindow->size()};
    }
    // The variant-name box, open and with the keyboard.
    QComboBox* VariantBox() {
        QComboBox* pBox = nullptr;
        const bool bOpen = QTest::qWaitFor(
            [&] {
                pBox = m_pWindow->View().findChild<QComboBox*>(QStringLiteral("inlineControl%1").arg(kVariantNameBoxId));
                return pBox && pBox->isVisible();
            },
            5000);
        return bOpen ? pBox : nullptr;
    }
};

// Remove variant... and Save moves as variant... with a name typed in the box and one Enter: one
// question, one answer, and the window goes on (a second confirm of the same Enter removed the
// variant under the first question's feet).
void TRealDisplayTest::EnterInTheVariantBoxConfirmsOnce_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("variantsAfter");
    QTest::newRow("remove") << int(TVariantCommand::Remove) << QStringLiteral("Queen try")
                            << QStringLiteral("Do you really want to delete variant \"Queen try\"?")
                            << QStringList{QStringLiteral("Main variant")};
    QTest::newRow("save under an existing name")
        << int(TVariantCommand::Save) << QStringLiteral("Queen try")
        << QStringLiteral("Variant \"Queen try\" already exists. Do you want to overwrite it?\n")
        << QStringList{QStringLiteral("Main variant"), QStringLiteral("Queen try")};
}

void TRealDisplayTest::EnterInTheVariantBoxConfirmsOnce() {
    QFETCH(int, command);
    QFETCH(QString, name);
    QFETCH(QString, question);
    QFETCH(QStringList, variantsAfter);
    auto pNoToOthers = std::make_unique<TBoxAnswerer>(QMessageBox::No);
    OpenText("1 #2\n//!VARIANTS\n//!{Main variant} Ka6-b6 h6-h5 Ne8-c7\n//!{Queen try} Ka6-b5 h6-h5\n//!ENDVARIANTS\n"
             "{\n\tFEN: k3N3/P7/K6p/8/8/8/8/8\n}\n");
    // The shown moves differ from the stored try: the save asks before it overwrites.
    QCOMPARE(m_pWindow->Model().PlayUserMove(MakeMove(Sq("a6"), Sq("b6"))), TUserMoveResult::Made);
    m_pWindow->Model().OpenVariantBox(TVariantCommand(command));
    QComboBox* pBox = VariantBox();
    QVERIFY(pBox);
    pBox->lineEdit()->selectAll();
    QTest::keyClicks(pBox->lineEdit(), name);
    pNoToOthers.reset();
    TBoxAnswerer answerer(QMessageBox::Yes);
    QTest::keyClick(pBox->lineEdit(), Qt::Key_Return);
    // Long enough for a second question to come and be answered.
    QTest::qWait(2500);
    QCOMPARE(answerer.Texts(), QStringList{question});
    QStringList vNames;
    for (const auto& [sName, variant] : m_pWindow->Model().Problem()->m_mapVariants) vNames << QString::fromStdWString(sName);
    QCOMPARE(vNames, variantsAfter);
    QTRY_VERIFY(!m_pWindow->Model().IsVariantBoxOpen());
}

// In position setting a man dragged from the palette is the man placed, whatever was picked
// before, and the square under the pointer shows it during the drag as it will stand there.
void TRealDisplayTest::AManDraggedFromThePaletteIsPlacedAndShown_data() {
    QTest::addColumn<QPoint>("clickedBefore");   // a palette man clicked first (none: null point)
    QTest::addColumn<QPoint>("dragged");
    QTest::addColumn<int>("man");
    // The palette: king, queen, rook, bishop, knight, pawn, 32 px each from x 430; White above
    // y 57, Black below.
    QTest::newRow("White knight, nothing picked") << QPoint() << QPoint(430 + 4 * 32 + 16, 44) << int(FIG_WHITE | 16);
    QTest::newRow("Black rook, the queen picked") << QPoint(430 + 32 + 16, 44) << QPoint(430 + 2 * 32 + 16, 80)
                                                  << int(FIG_BLACK | 8);
}

void TRealDisplayTest::AManDraggedFromThePaletteIsPlacedAndShown() {
    QFETCH(QPoint, clickedBefore);
    QFETCH(QPoint, dragged);
    QFETCH(int, man);
    Open("1 #2\n{\n\tFEN: k7/8/K7/8/8/8/8/8\n}\n");
    m_pWindow->RunCommand(kCmdPositionSetting);
    TWindowModel& model = m_pWindow->Model();
    QVERIFY(model.IsSettingPosition());
    TBoardView& view = m_pWindow->View();
    if (!clickedBefore.isNull()) QTest::mouseClick(&view, Qt::LeftButton, {}, clickedBefore);
    const QPoint ptF6(275, 155);   // f6: file 5 from x 0, rank 6 from y 130
    const QRect rInner(255, 135, 40, 40);   // inside the square's frame
    QTest::mousePress(&view, Qt::LeftButton, {}, dragged);
    QTest::mouseMove(&view, QPoint(400, 300));
    QTest::mouseMove(&view, ptF6);
    QTest::qWait(100);
    const QImage duringDrag = view.grab(rInner).toImage();
    QTest::mouseRelease(&view, Qt::LeftButton, {}, ptF6);
    QCOMPARE(int(model.ShownPosition()->m_board[Sq("f6")]), man);
    QTest::qWait(100);
    QVERIFY2(view.grab(rInner).toImage() == duringDrag, "the square showed another man during the drag");
    QCOMPARE(int(model.PalettePiece()), man);   // the dragged man stays picked for clicks
}

// A pawn dragged over its promotion square shows the piece the drop will make, chosen by the
// pointer's quarter of the square: upper left queen, upper right rook, lower left bishop, lower
// right knight.
void TRealDisplayTest::APawnHeldOverTheLastRankShowsItsPromotion() {
    Open("1 #2\n{\n\tFEN: 8/1P5k/8/8/8/8/8/K7\n}\n");
    TWindowModel& model = m_pWindow->Model();
    TBoardView& view = m_pWindow->View();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(75, 105));   // b7
    // b8 spans x 50-100, y 30-80.
    const struct {
        QPoint m_pt;
        int m_nPiece;
    } aQuarters[] = {{{60, 40}, 12}, {{90, 40}, 8}, {{60, 70}, 4}, {{90, 70}, 16}, {{85, 45}, 8}};
    for (const auto& q : aQuarters) {
        QTest::mouseMove(&view, q.m_pt);
        QTRY_COMPARE(int(view.PromotionShown()), int(FIG_WHITE | q.m_nPiece));
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(85, 45));
    QCOMPARE(int(model.ShownPosition()->m_board[Sq("b8")]), int(FIG_WHITE | 8));
    QTRY_COMPARE(int(view.PromotionShown()), 0);
}

// The keys of a run under the move list: wrapped over the column's width and whole, or cut with
// their whole text in the tooltip (a fixed box cut "ideal mate" to "ideal ma").
void TRealDisplayTest::TheKeysFoundAreWholeUnderTheMoveList() {
    Open("1 #2 AllSolutions\n{\n\tFEN: k3N3/P7/K6p/8/8/8/8/8\n}\n");
    TWindowModel& model = m_pWindow->Model();
    TBoxAnswerer answerer(QMessageBox::Ok);
    m_pWindow->RunCommand(kCmdSolveAll);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle && model.SolutionTexts().size() >= 2, 60000);
    QTest::qWait(300);
    TBoardView& view = m_pWindow->View();
    view.repaint();
    QString sText = QStringLiteral("\u2714 ");
    for (std::size_t i = 0; i < model.SolutionTexts().size(); ++i)
        sText += (i ? QStringLiteral(", ") : QString()) + QString::fromStdString(model.SolutionTexts()[i]);
    const QRect r = view.KeysLineRect();
    QVERIFY(!r.isEmpty());
    const QRect needed = view.fontMetrics().boundingRect(QRect(0, 0, r.width(), 10000), Qt::TextWordWrap, sText);
    if (needed.height() > r.height()) QCOMPARE(view.KeysLineTip(), sText);
    else QVERIFY2(view.KeysLineTip().isEmpty(), "a whole line has no tooltip");
    QVERIFY2(view.rect().contains(r), "the keys run off the client area");
}

// Fifteen keys take several lines under the move list and in the status area: in each language
// and at every width of the window each line ends between two keys (or at a blank inside one,
// "Qg1-g8x ideal mate"), never after the hyphen of a move ("Qg1-" above "e1").
void TRealDisplayTest::AKeyIsNeverBrokenAtItsHyphen() {
    QFETCH(int, language);
    const TEnglishAgain english;
    ShowWindowIn(language);
    Open("1 #2 AllSolutions\n{\n\tFEN: k7/8/1K6/8/8/8/8/6Q1\n}\n");
    TWindowModel& model = m_pWindow->Model();
    TBoxAnswerer answerer(QMessageBox::Ok);
    m_pWindow->RunCommand(kCmdSolveAll);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle && model.SolutionTexts().size() == 15, 60000);
    QTest::qWait(300);
    TBoardView& view = m_pWindow->View();
    QString sKeys = QStringLiteral("\u2714 ");
    for (std::size_t i = 0; i < model.SolutionTexts().size(); ++i)
        sKeys += (i ? QStringLiteral(", ") : QString()) + QString::fromStdString(model.SolutionTexts()[i]);
    const auto NoLineEndsInAHyphen = [](const std::vector<QString>& vLines, const QString& sWhat) {
        for (std::size_t i = 0; i + 1 < vLines.size(); ++i) {
            const QString s = vLines[i].trimmed();
            QVERIFY2(!s.endsWith(QLatin1Char('-')) && !s.endsWith(QChar(0x2011)), qPrintable(sWhat + QStringLiteral(": ") + vLines[i] +
                                                                                         QLatin1Char('|') + vLines[i + 1]));
        }
    };
    const int nHeight = m_pWindow->height();
    const int nMost = std::min(1000, m_pWindow->screen()->availableGeometry().width() - 40);
    for (int nWidth = m_pWindow->width(); nWidth <= nMost; nWidth += 6) {
        m_pWindow->resize(nWidth, nHeight);
        QTRY_COMPARE(m_pWindow->width(), nWidth);
        view.repaint();
        const QString sAt = QStringLiteral("width %1").arg(nWidth);
        const std::vector<QString>& vKeys = view.KeysLines();
        QVERIFY2(!vKeys.empty(), qPrintable(sAt));
        NoLineEndsInAHyphen(vKeys, sAt + QStringLiteral(" keys"));
        NoLineEndsInAHyphen(view.PanelStatusLines(), sAt + QStringLiteral(" status"));
        if (QTest::currentTestFailed()) return;
        // The lines are the keys as the run gave them, hyphens and all.
        if (view.KeysLineTip().isEmpty()) {
            QString sJoined;
            for (const QString& s : vKeys) sJoined += s;
            QCOMPARE(sJoined.replace(QChar(0x2011), QLatin1Char('-')), sKeys);
        }
    }
}

// The window as the program starts it: shown, then its progress panel enlarged. The whole window
// stays on the screen and nothing scrolls: at 144 DPI (a scale of 1.5) the window manager's height
// came back a pixel short of the panel's, so both bars showed, and the grown window ran off the
// bottom of a 1280x1024 screen; on a 1024x600 screen at 144 DPI ranks 1 and 2 and the status line
// were scrolled below the window. Its layout is drawn to fit: the panel and rank 1 in sight.
void TRealDisplayTest::TheStartingWindowHasNoScrollBarsWhereTheScreenHasRoom() {
    TBoxAnswerer answerer(QMessageBox::Yes);   // the warning of a fractional scale
    QTest::qWait(300);
    (void)m_pWindow->ToggleEnlargedProgressPanel(true);
    QVERIFY(m_pWindow->IsPanelEnlarged());
    QTest::qWait(500);
    auto* pClient = m_pWindow->findChild<QScrollArea*>(QStringLiteral("clientArea"));
    QVERIFY(pClient);
    const QRect available = m_pWindow->screen()->availableGeometry();
    const QRect frame = m_pWindow->frameGeometry();
    const QString sWhat = QStringLiteral("frame %1,%2 %3x%4 on %5x%6 at %7 DPI")
                              .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                              .arg(available.width()).arg(available.height()).arg(m_pWindow->logicalDpiY());
    QTRY_VERIFY2(available.contains(m_pWindow->frameGeometry()), qPrintable(sWhat));
    QVERIFY2(!pClient->verticalScrollBar()->isVisible(), qPrintable(sWhat));
    QVERIFY2(!pClient->horizontalScrollBar()->isVisible(), qPrintable(sWhat));
    TBoardView& view = m_pWindow->View();
    for (const TRect& r : {view.PanelRect(), SquareRect(0, false)}) {
        const QRect shown(view.mapToGlobal(view.WidgetRect(r).topLeft()), view.WidgetRect(r).size());
        QVERIFY2(available.contains(shown) && view.rect().contains(view.WidgetRect(r)), qPrintable(sWhat));
    }
    // Where the screen has room beyond the smallest client area, the window grew for the panel.
    if (available.height() > frame.height() - pClient->height() + kClientHeight)
        QVERIFY2(view.height() > kClientHeight, qPrintable(sWhat));
}

void TRealDisplayTest::TheSearchedLineReachesDownToTheSearch_data() {
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("two threads") << 2;
}

// A #6 being solved (row L27 of bench/long): the progress panel's searched line goes down to where
// the search is, several moves deep, not only the first move (the fixed plies of the searches'
// reports lie two plies below the root of a #6), and the last move is followed by the share done,
// not by a comma.
void TRealDisplayTest::TheSearchedLineReachesDownToTheSearch() {
    QFETCH(int, threads);
    Open("1 #6\n{\n\tFEN: 3Q4/r1pP4/n3p3/BNprpbR1/4kbN1/1P3pP1/1nR2p2/5B1K\n}\n");
    TWindowModel& model = m_pWindow->Model();
    model.SetFirstMoveThreadCount(threads);
    TBoardView& view = m_pWindow->View();
    (void)EnlargePanel();   // room for the whole line
    m_pWindow->RunCommand(kCmdSolve);
    QVERIFY(model.IsSolvingCurrentProblem());
    // A line drawn whole (no tooltip holds the rest) of at least five moves.
    const auto Shown = [&] {
        view.repaint();
        return view.ProgressRowRects().size() >= 5 && view.PanelTip().isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(Shown() || !model.IsSolvingCurrentProblem(), 30000);
    QVERIFY2(model.IsSolvingCurrentProblem(), "the run ended before its searched line showed five moves");
    // The moves are separated by commas; the last is followed by a blank and the share.
    const std::vector<QString> vItems = view.ProgressLineItems();
    const QString sLast = QString::fromStdString(view.ProgressRowRects().back().second.m_sText);
    const auto itLast = std::find(vItems.rbegin(), vItems.rend(), sLast);
    QVERIFY(itLast != vItems.rend());
    QString sAfter;
    for (auto it = itLast.base(); it != vItems.end(); ++it) sAfter += *it;
    QVERIFY2(sAfter.startsWith(QLatin1Char(' ')) && sAfter.contains(QLatin1Char('%')), qPrintable(sLast + QLatin1Char('|') + sAfter));
    {
        TBoxAnswerer answerer(QMessageBox::Yes);
        m_pWindow->RunCommand(kCmdStop);
        QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    }
}

// The window's first width shows every menu of the bar in each language (in Ukrainian the
// Language menu went into the bar's overflow button).
void TRealDisplayTest::TheFirstWidthShowsEveryMenu_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("Polish") << 0;
    QTest::newRow("English") << 1;
    QTest::newRow("Ukrainian") << 2;
}

void TRealDisplayTest::TheFirstWidthShowsEveryMenu() {
    QFETCH(int, language);
    m_pWindow.reset();
    SetLanguageIndex(language);
    m_pWindow = std::make_unique<TMainWindow>();
    SetLanguageIndex(kLanguageEnglish);
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    QTest::qWait(300);
    // The screen as the user sees it, for a look when asked.
    if (const QByteArray sDir = qgetenv("TARNWICK_SCREENSHOT_DIR"); !sDir.isEmpty())
        m_pWindow->screen()->grabWindow(0).save(QString::fromLocal8Bit(sDir) + QStringLiteral("/first-width-%1.png").arg(language));
    QMenuBar* pBar = m_pWindow->menuBar();
    const auto* pOverflow = pBar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY2(!pOverflow || !pOverflow->isVisible(), "some menus are in the overflow button");
    for (QAction* pMenu : pBar->actions())
        QVERIFY2(pBar->rect().contains(pBar->actionGeometry(pMenu)), qPrintable(pMenu->text()));
}

// A switch of language keeps the size the user gave the window, a narrower one than its first too
// (a switch widened it to the new language's menu bar, and it stayed so; the first width holds
// every language's menus).
void TRealDisplayTest::ALanguageSwitchKeepsTheUsersWidth_data() {
    QTest::addColumn<int>("command");
    QTest::newRow("Polish") << int(kCmdPolish);
    QTest::newRow("Ukrainian") << int(kCmdUkrainian);
}

void TRealDisplayTest::ALanguageSwitchKeepsTheUsersWidth() {
    QFETCH(int, command);
    m_pWindow->resize(kClientWidth, m_pWindow->height());
    QTRY_COMPARE(m_pWindow->width(), kClientWidth);
    const int nHeight = m_pWindow->height();
    m_pWindow->RunCommand(std::uint16_t(command));
    QTest::qWait(300);
    SetLanguageIndex(kLanguageEnglish);   // for the next tests (the window keeps its texts)
    QCOMPARE(m_pWindow->size(), QSize(kClientWidth, nHeight));
    QVERIFY(m_pWindow->screen()->availableGeometry().contains(m_pWindow->frameGeometry()));
}

// Ctrl+Shift+G: the list of problems opens as wide as its longest description (within the
// screen), where the box over the board is narrow.
void TRealDisplayTest::TheProblemListIsAsWideAsItsDescriptions() {
    Open("1 #2\n{\n\tDescription: a study by a composer whose name is long, first prize of a tourney\n"
         "\tFEN: k7/8/K7/8/8/8/8/8\n}\n\n2 #2\n{\n\tFEN: k7/8/K7/8/8/8/8/7R\n}\n");
    m_pWindow->Model().OpenProblemBox(true);
    QComboBox* pBox = nullptr;
    QTRY_VERIFY((pBox = m_pWindow->View().findChild<QComboBox*>(QStringLiteral("inlineControl%1").arg(kProblemComboBoxId))) !=
                    nullptr &&
                pBox->isVisible());
    int nLongest = 0;
    for (int i = 0; i < pBox->count(); ++i) nLongest = std::max(nLongest, pBox->view()->fontMetrics().horizontalAdvance(pBox->itemText(i)));
    pBox->showPopup();
    QTRY_VERIFY(pBox->view()->isVisible());
    const int nAvailable = pBox->screen()->availableGeometry().width();
    QVERIFY2(pBox->view()->viewport()->width() >= std::min(nLongest, nAvailable - 80),
             qPrintable(QStringLiteral("the list is %1 px wide, its longest entry %2").arg(pBox->view()->viewport()->width()).arg(nLongest)));
    pBox->hidePopup();
    m_pWindow->Model().CloseBoxes();
}

// The About window, with its frame, stays on the screen in each language (at 1024x600 it ran off
// the bottom; at 144 DPI there by its title bar's height, the Ukrainian text's last lines cut).
void TRealDisplayTest::TheAboutWindowIsWholeOnTheScreen() {
    QFETCH(int, language);
    TBoxAnswerer answerer(QMessageBox::Yes);   // the warning of a fractional scale
    m_pWindow->RunCommand(language == kLanguagePolish ? kCmdPolish : language == kLanguageUkrainian ? kCmdUkrainian : kCmdEnglish);
    m_pWindow->RunCommand(kCmdAbout);
    QWidget* pAbout = nullptr;
    QTRY_VERIFY((pAbout = m_pWindow->findChild<TAboutWindow*>()) != nullptr && pAbout->isVisible());
    QTest::qWait(600);   // the window manager frames and places it
    const QRect area = pAbout->screen()->availableGeometry();
    QVERIFY2(area.contains(pAbout->frameGeometry()),
             qPrintable(QStringLiteral("the window at %1,%2 %3x%4 on a free area of %5x%6")
                            .arg(pAbout->frameGeometry().x())
                            .arg(pAbout->frameGeometry().y())
                            .arg(pAbout->frameGeometry().width())
                            .arg(pAbout->frameGeometry().height())
                            .arg(area.width())
                            .arg(area.height())));
    // Its links and the picture's credit inside it (the credit stood below a window lower than the
    // picture).
    const auto* pWindow = static_cast<TAboutWindow*>(pAbout);
    std::vector<TLinkRect> vLinks = pWindow->Links();
    vLinks.push_back(pWindow->CreditLink());
    for (const TLinkRect& link : vLinks)
        QVERIFY2(pAbout->rect().contains(QRect(QPoint(link.m_nLeft, link.m_nTop), QPoint(link.m_nRight - 1, link.m_nBottom - 1))),
                 qPrintable(QStringLiteral("a link at %1,%2 in a window %3 high").arg(link.m_nLeft).arg(link.m_nTop).arg(pAbout->height())));
    pAbout->close();
    m_pWindow->RunCommand(kCmdEnglish);
}

// Help > Open manual: the quick start of the language in a viewer that stays on the screen with
// its frame, its sideways scroll bar in sight (at 1024x600 and 144 DPI it stood 840 pixels high).
void TRealDisplayTest::TheManualIsWholeOnTheScreen() {
    QFETCH(int, language);
    TBoxAnswerer answerer(QMessageBox::Yes);   // the warning of a fractional scale
    const QString sBefore = QDir::currentPath();
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && QDir::setCurrent(dir.path()));
    for (const char* szFile : {"quick_start.txt", "quick_start_pl.txt", "quick_start_uk.txt"})
        QVERIFY(QFile::copy(QStringLiteral(TARNWICK_SOURCE_DIR "/ui/help/") + QLatin1String(szFile), dir.filePath(QLatin1String(szFile))));
    m_pWindow->RunCommand(language == kLanguagePolish ? kCmdPolish : language == kLanguageUkrainian ? kCmdUkrainian : kCmdEnglish);
    m_pWindow->ShowHelpText(false);
    QDialog* pViewer = nullptr;
    QTRY_VERIFY([&] {
        for (QDialog* p : m_pWindow->findChildren<QDialog*>(QStringLiteral("helpViewer")))
            if (p->isVisible()) pViewer = p;
        return pViewer != nullptr;
    }());
    QTest::qWait(600);   // the window manager frames and places it
    const QString sName = language == kLanguagePolish      ? QStringLiteral("quick_start_pl.txt")
                          : language == kLanguageUkrainian ? QStringLiteral("quick_start_uk.txt")
                                                           : QStringLiteral("quick_start.txt");
    QCOMPARE(pViewer->windowTitle(), sName);
    const QRect area = pViewer->screen()->availableGeometry();
    const QRect frame = pViewer->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("the viewer at %1,%2 %3x%4 on a free area of %5x%6")
                                                  .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                                  .arg(area.width()).arg(area.height())));
    pViewer->close();
    m_pWindow->RunCommand(kCmdEnglish);
    QVERIFY(QDir::setCurrent(sBefore));
}

// The help panel of position setting: its title and its text keep a margin inside the dashed
// frame in every language (the Ukrainian title ran into it). Within a few pixels of the frame
// every pixel is the panel's own colour.
void TRealDisplayTest::TheSettingPanelKeepsClearOfItsFrame() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    ShowWindowIn(language);
    if (QTest::currentTestFailed()) return;
    Open("1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n");
    m_pWindow->RunCommand(kCmdPositionSetting);
    QVERIFY(m_pWindow->Model().IsSettingPosition());
    TBoardView& view = m_pWindow->View();
    view.repaint();
    const QImage image = view.grab().toImage();
    const QRect panel(435, 130, 176, 318);
    const QRgb rgbPanel = kSettingPanel.rgb();
    for (int y = panel.top() + 3; y <= panel.bottom() - 3; ++y)
        for (const int x : {panel.left() + 3, panel.left() + 4, panel.left() + 5, panel.right() - 5, panel.right() - 4, panel.right() - 3})
            QVERIFY2(image.pixel(x, y) == rgbPanel, qPrintable(QStringLiteral("a text at (%1, %2)").arg(x).arg(y)));
    for (int x = panel.left() + 3; x <= panel.right() - 3; ++x)
        for (const int y : {panel.top() + 3, panel.bottom() - 3})
            QVERIFY2(image.pixel(x, y) == rgbPanel, qPrintable(QStringLiteral("a text at (%1, %2)").arg(x).arg(y)));
}

// With values for the shown position (an endgame table here) the list area has its two tabs: in
// each language and whichever is chosen, their texts keep three pixels clear of the frames at
// either side ("Деталі позиції" ran from the left line to the right one).
void TRealDisplayTest::TheListTabsKeepClearOfTheirFrames() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    QTemporaryDir work;
    QVERIFY(work.isValid());
    struct TFolderBack {
        QString m_sBefore = QDir::currentPath();
        ~TFolderBack() { QDir::setCurrent(m_sBefore); }
    } const back;
    QVERIFY(QDir::setCurrent(work.path()));
    {
        tables::TGlobalRegisterMap map({std::filesystem::path(work.path().toStdString()), {}});
        QVERIFY(tables::GeneratePrecalculatedData(map, "Q", {}).m_bOk);
    }
    ShowWindowIn(language);
    if (QTest::currentTestFailed()) return;
    Open("1 #3\n{\n\tFEN: k7/8/1K6/8/8/8/8/6Q1\n}\n");
    TBoardView& view = m_pWindow->View();
    for (const bool bDetails : {false, true}) {
        if (bDetails) QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(kDetailsTab.m_nLeft + 40, kDetailsTab.m_nTop + 20));
        view.repaint();
        QCOMPARE(view.IsDetailsView(), bDetails);
        const QImage image = view.grab().toImage();
        for (const TRect& tab : {kMovesTab, kDetailsTab}) {
            const int nLeft = tab.m_nLeft, nRight = tab.m_nLeft + tab.m_nWidth - 1;
            for (int y = tab.m_nTop + 1; y < tab.m_nTop + tab.m_nHeight - 1; ++y)
                for (const int x : {nLeft + 1, nLeft + 2, nLeft + 3, nRight - 3, nRight - 2, nRight - 1})
                    QVERIFY2(QColor(image.pixel(x, y)) == QColor(Qt::white),
                             qPrintable(QStringLiteral("a text at (%1, %2), details %3").arg(x).arg(y).arg(bDetails)));
        }
    }
}

// The dialogs in each language: no label touches a field, a box or a button beside it (the
// Options autosave row's "every" and "size" ran into their fields).
void TRealDisplayTest::NoDialogLabelTouchesAControl_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("language");
    for (const char* szDialog : {"options", "find", "heuristics", "sort indications", "register save"})
        for (const auto& [szLanguage, nLanguage] : {std::pair{"Polish", kLanguagePolish}, std::pair{"English", kLanguageEnglish},
                                                    std::pair{"Ukrainian", kLanguageUkrainian}})
            QTest::addRow("%s, %s", szDialog, szLanguage) << QString::fromLatin1(szDialog) << int(nLanguage);
}

void TRealDisplayTest::NoDialogLabelTouchesAControl() {
    QFETCH(QString, dialog);
    QFETCH(int, language);
    Open("1 #3\n{\n\tFEN: 6k1/8/5b2/2n5/8/8/1B6/3R2K1\n}\n");
    const TEnglishAgain englishAgain;
    SetLanguageIndex(language);
    TSortIndications indications;
    TChessboard board = *m_pWindow->Model().ShownPosition();
    std::unique_ptr<QWidget> pDialog;
    if (dialog == QLatin1String("options")) pDialog = std::make_unique<TOptionsDialog>(m_pWindow->Model(), m_pWindow.get());
    else if (dialog == QLatin1String("find")) pDialog = std::make_unique<TFindDialog>(m_pWindow->Model(), m_pWindow.get());
    else if (dialog == QLatin1String("heuristics"))
        pDialog = std::make_unique<THeuristicsDialog>(board, m_pWindow.get());
    else if (dialog == QLatin1String("sort indications"))
        pDialog = std::make_unique<TSortIndicationsDialog>(indications, m_pWindow.get());
    else pDialog = std::make_unique<TTmpRegSaveDialog>(m_pWindow.get());
    pDialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(pDialog.get()));
    QTest::qWait(100);
    QList<QWidget*> vControls;
    for (QWidget* p : pDialog->findChildren<QWidget*>())
        if (p->isVisible() && (qobject_cast<QLabel*>(p) || qobject_cast<QLineEdit*>(p) || qobject_cast<QAbstractButton*>(p)))
            vControls << p;
    // What shows of a control: a part scrolled out of its area's view is not beside anything.
    const auto Global = [](const QWidget* p) {
        QRect r(p->mapToGlobal(QPoint(0, 0)), p->size());
        for (const QWidget* pUp = p->parentWidget(); pUp; pUp = pUp->parentWidget())
            r &= QRect(pUp->mapToGlobal(QPoint(0, 0)), pUp->size());
        return r;
    };
    const auto Name = [](const QWidget* p) {
        if (const auto* pLabel = qobject_cast<const QLabel*>(p)) return pLabel->text();
        if (const auto* pButton = qobject_cast<const QAbstractButton*>(p)) return pButton->text();
        return qobject_cast<const QLineEdit*>(p)->text();
    };
    int nLabels = 0;
    for (const QWidget* pLabel : vControls) {
        const auto* pText = qobject_cast<const QLabel*>(pLabel);
        if (!pText || pText->text().isEmpty()) continue;
        ++nLabels;
        const QRect rLabel = Global(pLabel);
        if (rLabel.isEmpty()) continue;
        // Where the text stands in the label: a short text at its left, else the whole width.
        const int nText = std::min(rLabel.width(), pText->fontMetrics().horizontalAdvance(pText->text()));
        const QRect rText((pText->alignment() & Qt::AlignRight) ? rLabel.right() + 1 - nText : rLabel.left(), rLabel.top(), nText,
                          rLabel.height());
        for (const QWidget* pOther : vControls) {
            if (pOther == pLabel || pOther->isAncestorOf(pLabel) || pLabel->isAncestorOf(pOther)) continue;
            const QRect rOther = Global(pOther);
            if (rOther.isEmpty() || rOther.bottom() < rText.top() || rOther.top() > rText.bottom()) continue;
            const int nGap = std::max(rOther.left() - rText.right(), rText.left() - rOther.right()) - 1;
            QVERIFY2(nGap >= 3, qPrintable(QStringLiteral("\"%1\" is %2 px from \"%3\" (%4)")
                                               .arg(pText->text())
                                               .arg(nGap)
                                               .arg(Name(pOther), QString::fromLatin1(pOther->metaObject()->className()))));
        }
    }
    QVERIFY(nLabels > 0);
}

// The window as it starts (the panel enlarged, position setting on, the file's count in the
// status area): the status area is whole on the screen in every language, neither scrolled out
// of the client area nor cut (at 1024x600 the enlarged panel ran below the window's bottom).
void TRealDisplayTest::TheStatusAreaIsWholeOnTheScreen() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    ShowWindowIn(language);
    if (QTest::currentTestFailed()) return;
    std::string sFile;
    for (int i = 1; i <= 13; ++i) sFile += std::to_string(i) + " #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n\n";
    Open(sFile);
    if (!m_pWindow->IsPanelEnlarged()) m_pWindow->ToggleEnlargedProgressPanel(true);
    m_pWindow->Model().EnterStartupPositionSetting();
    m_pWindow->MenusChanged();
    QTest::qWait(400);   // the window manager gives the window its new size
    TBoardView& view = m_pWindow->View();
    view.repaint();
    QVERIFY(!view.PanelStatusText().isEmpty());
    QVERIFY2(view.PanelTip().isEmpty(), qPrintable(QStringLiteral("cut: ") + view.PanelStatusText()));
    const QRect rInView = view.WidgetRect(view.PanelRect());
    const QRect rPanel(view.mapToGlobal(rInView.topLeft()), rInView.size());
    const auto* pClient = qobject_cast<const QAbstractScrollArea*>(m_pWindow->centralWidget());
    QVERIFY(pClient);
    const QRect rShown(pClient->viewport()->mapToGlobal(QPoint(0, 0)), pClient->viewport()->size());
    const auto Text = [](const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    QVERIFY2(rShown.contains(rPanel), qPrintable(QStringLiteral("the panel at %1 in a client area at %2").arg(Text(rPanel), Text(rShown))));
    const QRect area = m_pWindow->screen()->availableGeometry();
    QVERIFY2(area.contains(rPanel), qPrintable(QStringLiteral("the panel at %1 on a screen of %2").arg(Text(rPanel), Text(area))));
    if (const QByteArray sDir = qgetenv("TARNWICK_SCREENSHOT_DIR"); !sDir.isEmpty())
        m_pWindow->screen()->grabWindow(0).save(QString::fromLocal8Bit(sDir) + QStringLiteral("/status-area-%1.png").arg(language));
}

// The window starts with the panel enlarged; made larger by the user afterwards, it keeps the
// user's size through clicks on the panel, in either mode (the click that brought the panel back
// took the panel's growth off the user's size: 1200x900 became 1200x818).
void TRealDisplayTest::APanelClickKeepsTheSizeTheUserGave_data() {
    QTest::addColumn<bool>("settingPosition");
    QTest::newRow("position setting") << true;
    QTest::newRow("normal") << false;
}

void TRealDisplayTest::APanelClickKeepsTheSizeTheUserGave() {
    QFETCH(bool, settingPosition);
    Open("1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n");
    TWindowModel& model = m_pWindow->Model();
    if (settingPosition) m_pWindow->RunCommand(kCmdPositionSetting);
    QCOMPARE(model.IsSettingPosition(), settingPosition);
    const auto [before, grown] = EnlargePanel();
    if (QTest::currentTestFailed()) return;
    // As large as the screen leaves room for, and no smaller than the grown window.
    const QRect area = m_pWindow->screen()->availableGeometry();
    const QSize larger = grown.expandedTo(QSize(std::min(area.width() - 60, 1200), std::min(area.height() - 80, 900)));
    m_pWindow->resize(larger);
    QTRY_COMPARE(m_pWindow->size(), larger);
    // A screen too small for a taller window (1024x600): only the width is the user's, and the
    // panel gives back the height it took.
    const QSize back = larger.height() > grown.height() ? larger : QSize(larger.width(), before.height());
    TBoardView& view = m_pWindow->View();
    for (int i = 0; i < 2; ++i) {
        const TRect panel = view.PanelRect();
        ClickLayoutPoint(view, QPoint(panel.m_nLeft + panel.m_nWidth / 2, panel.m_nTop + panel.m_nHeight - 6));
        QCOMPARE(m_pWindow->IsPanelEnlarged(), i != 0);
        QTest::qWait(300);
        QCOMPARE(m_pWindow->size(), i == 0 ? back : larger);
    }
    QCOMPARE(model.IsSettingPosition(), settingPosition);
}

// The window starts with the panel enlarged; the user then gives it one height after another, each
// lower than the enlarged panel's: every click comes back to the last of them, and none leaves
// the window lower (900x580 became 900x524 and never 580 again; after 700x600 then 700x580 a
// click brought back 600).
void TRealDisplayTest::APanelClickComesBackToTheLastUserSize() {
    Open("1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n");
    const auto [before, grown] = EnlargePanel();
    if (QTest::currentTestFailed()) return;
    if (grown.height() < before.height() + 40) QSKIP("the screen is too low for the enlarged panel to grow");
    const int nWidth = std::min(m_pWindow->screen()->availableGeometry().width() - 60, 900);
    TBoardView& view = m_pWindow->View();
    // Between the two panels' heights, then just under the enlarged one, then under the small one.
    for (const int nUserHeight : {grown.height() - 26, grown.height() - 6, before.height() - 30}) {
        const QSize user(nWidth, nUserHeight);
        m_pWindow->resize(user);
        QTRY_COMPARE(m_pWindow->size(), user);
        for (int i = 0; i < 3; ++i) {
            const TRect panel = view.PanelRect();
            ClickLayoutPoint(view, QPoint(panel.m_nLeft + panel.m_nWidth / 2, panel.m_nTop + panel.m_nHeight - 6));
            const int nLeast = m_pWindow->IsPanelEnlarged() ? grown.height() : before.height();
            QTRY_COMPARE(m_pWindow->size(), QSize(nWidth, std::max(nUserHeight, nLeast)));
        }
    }
    // A height the user gives later is theirs, though the panel once made the same one: another
    // height first, then the panel's last, a while after its last fit.
    if (m_pWindow->IsPanelEnlarged()) {
        const TRect panel = view.PanelRect();
        ClickLayoutPoint(view, QPoint(panel.m_nLeft + panel.m_nWidth / 2, panel.m_nTop + panel.m_nHeight - 6));
        QTRY_VERIFY(!m_pWindow->IsPanelEnlarged());
    }
    QTest::qWait(1200);
    const QSize last = m_pWindow->size();
    m_pWindow->resize(nWidth, last.height() + 20);
    QTRY_COMPARE(m_pWindow->size(), QSize(nWidth, last.height() + 20));
    m_pWindow->resize(last);
    QTRY_COMPARE(m_pWindow->size(), last);
    for (int i = 0; i < 2; ++i) {
        const TRect panel = view.PanelRect();
        ClickLayoutPoint(view, QPoint(panel.m_nLeft + panel.m_nWidth / 2, panel.m_nTop + panel.m_nHeight - 6));
        const int nLeast = m_pWindow->IsPanelEnlarged() ? grown.height() : before.height();
        QTRY_COMPARE(m_pWindow->size(), QSize(nWidth, std::max(last.height(), nLeast)));
    }
}

// The register's share typed into the Options dialog on the screen, by keyboard, as options.ini's
// reader takes it: 0 is refused (OK once kept it, and every start then refused it), 150 is cut to
// 50 and said (OK refused it, with "OK refuses: 0 to 100 %" in English in every language).
void TRealDisplayTest::TheRegistersShareIsTakenAsTheOptionsFileTakesIt() {
    QFETCH(int, language);
    const TEnglishAgain englishAgain;
    SetLanguageIndex(language);
    const TOptions before = Options();
    TOptionsDialog dialog(m_pWindow->Model(), m_pWindow.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QPushButton* pOk = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    const auto Type = [&](const char* sz) {
        dialog.m_pTempRatio->setFocus();
        QTest::keyClick(dialog.m_pTempRatio, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog.m_pTempRatio, QString::fromLatin1(sz));
    };
    const std::uint64_t nPhysical = platform::GetMemoryStatus().m_nTotalPhys;
    {
        Type("0");
        QCOMPARE(dialog.m_pTempAmount->text(), QString::fromStdWString(Text(TText::OptTypedTempRatioRefused, language)));
        TBoxAnswerer answerer(QMessageBox::Ok);
        QTest::mouseClick(pOk, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !answerer.Texts().isEmpty(); }, 5000));
        QCOMPARE(answerer.Texts().front(), QString::fromStdWString(Text(TText::OptTempRatio, language)));
        QVERIFY(dialog.isVisible());
        QCOMPARE(Options().m_nMaxMemRatioForTempReg, before.m_nMaxMemRatioForTempReg);
    }
    Type("150");
    QCOMPARE(dialog.m_pTempAmount->text(), QString::fromStdWString(FormatMemoryAmount(50, nPhysical, 0)));
    TBoxAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(pOk, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
    QCOMPARE(int(Options().m_nMaxMemRatioForTempReg), 50);
    QVERIFY(!answerer.Texts().isEmpty());
    QCOMPARE(answerer.Texts().front(),
             QString::fromStdWString(TempRegRatioCutText(language, 150, L"\"" + Text(TText::OptLabelTempRatio, language) + L"\"")));
    Options() = before;
}

void TRealDisplayTest::AThreadCountIsSaidOnlyWhenNotTakenAsTyped_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("used");
    QTest::addColumn<bool>("said");
    QTest::addColumn<bool>("save");
    // 0 is one per physical core, whatever their number on this machine.
    const int nCores = int(std::clamp<std::uint32_t>(platform::GetPhysicalCoreCount(), 1, 64));
    for (const int nLanguage : {0, 1, 2}) {
        const QByteArray sLanguage = QByteArray::number(nLanguage);
        QTest::newRow("+3 " + sLanguage) << nLanguage << QStringLiteral("+3") << 3 << false << false;
        QTest::newRow("65 " + sLanguage) << nLanguage << QStringLiteral("65") << 64 << true << false;
        QTest::newRow("0 " + sLanguage) << nLanguage << QStringLiteral("0") << nCores << false << false;
        QTest::newRow("0 saved " + sLanguage) << nLanguage << QStringLiteral("0") << nCores << false << true;
        QTest::newRow("1.5 " + sLanguage) << nLanguage << QStringLiteral("1.5") << 1 << true << false;
    }
}

// The thread count typed into the Options dialog on the screen: "+3" is 3, as options.ini's reader
// and a problem's THREADS take it, and OK keeps it without a word (the box said "+3" was no
// number from 1 to 64 and then used 3); 0 is one per physical core, as --threads, options.ini and
// a problem's THREADS take it, by OK and by Save settings alike (the box said 0 was no number from 1
// to 64 and used one thread); a count out of range, or no count, is said with the count used.
void TRealDisplayTest::AThreadCountIsSaidOnlyWhenNotTakenAsTyped() {
    QFETCH(int, language);
    QFETCH(QString, typed);
    QFETCH(int, used);
    QFETCH(bool, said);
    QFETCH(bool, save);
    const TEnglishAgain englishAgain;
    SetLanguageIndex(language);
    const TOptions before = Options();
    const int nThreadsBefore = m_pWindow->Model().FirstMoveThreadCount();
    // The count the dialog opens with is the one OK keeps: no note that it is not saved.
    m_pWindow->Model().SetFirstMoveThreadCount(used);
    TOptionsDialog dialog(m_pWindow->Model(), m_pWindow.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.m_pThreads->setFocus();
    QTest::keyClick(dialog.m_pThreads, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.m_pThreads, typed);
    TBoxAnswerer answerer(QMessageBox::Ok);
    std::filesystem::remove(OptionsFilePath());
    QPushButton* pButton = save ? dialog.findChild<QPushButton*>(QStringLiteral("save"))
                                : dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(pButton, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
    const int nUsed = m_pWindow->Model().FirstMoveThreadCount();
    const QStringList vTexts = answerer.Texts();
    m_pWindow->Model().SetFirstMoveThreadCount(nThreadsBefore);
    Options() = before;
    QCOMPARE(nUsed, used);
    // Saved, the other settings are in the file; the thread count never is.
    QCOMPARE(std::filesystem::exists(OptionsFilePath()), save);
    if (said) {
        QCOMPARE(vTexts.size(), qsizetype(1));
        QCOMPARE(vTexts.front(), QString::fromStdWString(ThreadCountAdjustedText(language, typed.toStdWString(), used)));
    } else {
        QCOMPARE(vTexts, QStringList());
    }
}

// An options.ini that is a pipe: the window said nothing (the command line said it cannot be
// read). The start's notice comes up in the window's box, at once (the pipe is never waited for).
void TRealDisplayTest::AnOptionsFileThatIsAPipeIsSaidInABox() {
    const std::filesystem::path path = OptionsFilePath();
    std::filesystem::remove(path);
    QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
    const TOptions before = Options();
    const std::vector<THeldNotice> vHeld = ReadSettingsAtStart();
    std::filesystem::remove(path);
    TBoxAnswerer answerer(QMessageBox::Ok);
    ShowHeldNotices(vHeld);
    Options() = before;
    PublishOptionsToRegisters();
    QCOMPARE(answerer.Texts().size(), qsizetype(1));
    QCOMPARE(answerer.Texts().front(),
             QStringLiteral("The file options.ini cannot be read (it is a pipe (FIFO), not a regular file): the defaults are used."));
}

namespace {
constexpr int kTheStartsOwn = -1000;  // a value the start sets itself
}  // namespace

void TRealDisplayTest::WhatTheOptionsDialogSavesBothProgramsReadBack_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("held");
    // The scheduler: off, the default and the most (the key holds the levels less one).
    QTest::newRow("scheduler off") << "scheduler" << "0" << "SchedulerLevels" << "-1" << 0;
    QTest::newRow("scheduler 6") << "scheduler" << "6" << "SchedulerLevels" << "5" << 6;
    QTest::newRow("scheduler most") << "scheduler" << "9" << "SchedulerLevels" << "8" << 9;
    QTest::newRow("online off in the window") << "online" << "-1" << "LichessLevels" << "-1" << -1;
    QTest::newRow("online off") << "online" << "0" << "LichessLevels" << "0" << 0;
    QTest::newRow("online most") << "online" << "255" << "LichessLevels" << "255" << 255;
    QTest::newRow("tables' share none") << "precalc" << "0" << "MaxMemRatioForPrecalculatedData" << "0" << 0;
    QTest::newRow("tables' share most") << "precalc" << "100" << "MaxMemRatioForPrecalculatedData" << "100" << 100;
    QTest::newRow("register's share least") << "temp" << "1" << "MaxMemRatioForTempReg" << "1" << 1;
    QTest::newRow("register's share most") << "temp" << "50" << "MaxMemRatioForTempReg" << "50" << 50;
    QTest::newRow("autosave minutes off") << "minutes" << "0" << "AutoSaveMinutes" << "0" << 0;
    QTest::newRow("autosave minutes most") << "minutes" << "2147483647" << "AutoSaveMinutes" << "2147483647" << 2147483647;
    QTest::newRow("autosave size off") << "mb" << "0" << "AutoSaveMB" << "0" << 0;
    QTest::newRow("autosave size most") << "mb" << "2147483647" << "AutoSaveMB" << "2147483647" << 2147483647;
    // A start sets the levels from the machine's cores (README): only what is written is compared.
    QTest::newRow("levels least") << "levels" << "1" << "MultithreadingLevels" << "1" << kTheStartsOwn;
    QTest::newRow("levels most at two threads") << "levels" << "14" << "MultithreadingLevels" << "14" << kTheStartsOwn;
    QTest::newRow("main variant, others too") << "mainvariant" << "2" << "UseMainVariantAsSortIndications" << "2" << 2;
    QTest::newRow("tray, only with Ctrl") << "tray" << "2" << "MinimizeToTray" << "2" << 2;
    QTest::newRow("second instance, no") << "second" << "0" << "WarnAboutSecondInstanceOfProgram" << "0" << 0;
    QTest::newRow("predefined, marked") << "predefined" << "2" << "UsePredefinedIndications" << "2" << 2;
}

// Each field of the Options dialog at its edges (off, 0, the most), saved by Save settings: the
// file holds a value the start of both programs reads back as the dialog meant it, without a word
// (the dialog's 0 scheduler levels, "off", was written as -1, which every start then refused and
// replaced by the default; 9 was written as 8 and read as 9, the dialog's 10 as 9 and read as 10).
void TRealDisplayTest::WhatTheOptionsDialogSavesBothProgramsReadBack() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(QString, written);
    QFETCH(int, held);
    const TOptions before = Options();
    const int nThreadsBefore = m_pWindow->Model().FirstMoveThreadCount();
    TOptionsDialog dialog(m_pWindow->Model(), m_pWindow.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto Type = [&](QLineEdit* pEdit, const QString& sText) {
        pEdit->setFocus();
        QTest::keyClick(pEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pEdit, sText);
    };
    const std::map<QString, QLineEdit*> edits = {
        {"scheduler", dialog.m_pScheduler}, {"online", dialog.m_pOnlineLevels}, {"precalc", dialog.m_pPrecalcRatio},
        {"temp", dialog.m_pTempRatio},      {"minutes", dialog.m_pAutoSaveMinutes}, {"mb", dialog.m_pAutoSaveMB},
        {"levels", dialog.m_pLevels}};
    const std::map<QString, QButtonGroup*> groups = {{"mainvariant", dialog.m_pUseMainVariant},
                                                     {"tray", dialog.m_pMinimizeToTray},
                                                     {"second", dialog.m_pWarnSecondInstance},
                                                     {"predefined", dialog.m_pUsePredefined}};
    // The levels are read with more than one thread.
    if (field == QLatin1String("levels")) Type(dialog.m_pThreads, QStringLiteral("2"));
    if (const auto it = edits.find(field); it != edits.end()) {
        Type(it->second, typed);
    } else {
        // A choice: the button that writes the value typed.
        QButtonGroup* pGroup = groups.at(field);
        const int nValue = typed.toInt();
        // The second-instance row lists No, Yes (a box, 2) and a note (1).
        const int nButton = field == QLatin1String("second") ? (nValue == 0 ? 0 : nValue == 2 ? 1 : 2) : nValue;
        QTest::mouseClick(pGroup->button(nButton), Qt::LeftButton);
    }
    std::filesystem::remove(OptionsFilePath());
    {
        TBoxAnswerer answerer(QMessageBox::Ok);   // the note that thread counts are not saved
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("save")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
    }
    m_pWindow->Model().SetFirstMoveThreadCount(nThreadsBefore);
    const std::optional<platform::TIniValueAt> oWritten =
        platform::FindIniValueAt(OptionsFilePath(), L"chess", key.toStdWString());
    // The window's start on the file.
    Options() = TOptions{};
    const std::vector<THeldNotice> vHeld = ReadSettingsAtStart();
    const TOptions read = Options();
    Options() = before;
    PublishOptionsToRegisters();
    QVERIFY2(oWritten, qPrintable(key));
    QCOMPARE(QString::fromStdWString(oWritten->m_sValue), written);
    QVERIFY2(vHeld.empty(), vHeld.empty() ? "" : qPrintable(QString::fromStdWString(vHeld.front().m_sText)));
    const std::map<QString, long long> heldBack = {
        {"scheduler", read.m_nSchedulerLevels},           {"online", read.m_nLichessLevels},
        {"precalc", read.m_nMaxMemRatioForPrecalculatedData}, {"temp", read.m_nMaxMemRatioForTempReg},
        {"minutes", read.m_nAutoSaveMinutes},             {"mb", read.m_nAutoSaveMB},
        {"levels", read.m_nMultithreadingLevels},         {"mainvariant", read.m_nUseMainVariantAsSortIndications},
        {"tray", read.m_nMinimizeToTray},                 {"second", read.m_nWarnAboutSecondInstanceOfProgram},
        {"predefined", read.m_nUsePredefinedIndications}};
    if (held != kTheStartsOwn) QCOMPARE(heldBack.at(field), (long long)held);
    // The command line's start on the file says nothing of it either.
    QVERIFY(WriteBytes(Dir() / "one.cp", "1 #2 { FEN: 8/Q7/8/8/8/8/8/2k1K2R }\n"));
    QProcess cli;
    cli.start(QStringLiteral(TARNWICK_CLI), {QStringLiteral("--options"), QString::fromStdString(OptionsFilePath().string()),
                                             QStringLiteral("read"), QString::fromStdString((Dir() / "one.cp").string())});
    QVERIFY(cli.waitForFinished(30000));
    const QString sErr = QString::fromUtf8(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), 0);
    QVERIFY2(!sErr.contains(QStringLiteral("options file")), qPrintable(sErr));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TRealDisplayTest test;
    return QTest::qExec(&test, argc, argv);
}

// A regression run puts each problem back as the file holds it when it moves on: while it solves
// one, a click on the description opens no editor and the tag commands are off, so that nothing
// typed is dropped unsaid; the file stays byte for byte, nothing to save. Each refusal is said:
// in the status line, and in the progress panel beside the run's progress, which covers the status
// line while the run solves (Ctrl+T and the tag button said nothing before, the click nothing
// visible).
void TRealDisplayTest::AProblemCannotBeChangedDuringARegressionRun() {
    OpenText("1 #6 AllSolutions\n{\n\tFEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8\n}\n"
             "2 #1\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n",
             "regress.cp");
    const QByteArray sBefore = FileBytes(Dir() / "regress.cp");
    TWindowModel& model = m_pWindow->Model();
    model.SetRegressionLogPath(Dir() / "RegressionTest.log");
    model.SetFirstMoveThreadCount(1);
    {
        TBoxAnswerer noMirrors(QMessageBox::No);
        m_pWindow->RunCommand(kCmdRegression);
    }
    QTRY_VERIFY(model.IsRegressionRunActive() && model.IsSolvingCurrentProblem());
    const QString sRefused = QString::fromStdWString(Text(TText::EditDuringRegression));
    TBoardView& view = m_pWindow->View();
    QVERIFY(!view.PanelStatusText().contains(sRefused));
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(300, 15));   // the description strip
    QTest::qWait(300);
    QVERIFY(!model.IsDescriptionEditOpen());
    QCOMPARE(QString::fromStdWString(model.StatusText()), sRefused);
    view.update();
    QTRY_VERIFY2(model.IsSolvingCurrentProblem() && view.PanelStatusText().contains(sRefused),
                 qPrintable(view.PanelStatusText()));
    m_pWindow->MenusChanged();
    for (const std::uint16_t nId : {kCmdAddTag, kCmdRemoveTag, kCmdCommentLastMove, kCmdUndo, kCmdPaste})
        QVERIFY2(!m_pWindow->Action(nId)->isEnabled(), qPrintable(QString::number(nId)));
    // Ctrl+T and the panel's tag button: no box, the refusal said.
    model.SetStatusText(L"");
    m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_pWindow.get(), Qt::Key_T,
                    Qt::ControlModifier);
    QTRY_COMPARE(QString::fromStdWString(model.StatusText()), sRefused);
    model.SetStatusText(L"");
    QTest::mouseClick(&view, Qt::LeftButton, {},
                      QPoint(kAddTagButton.m_nLeft + kAddTagButton.m_nWidth / 2, kAddTagButton.m_nTop + kAddTagButton.m_nHeight / 2));
    QTRY_COMPARE(QString::fromStdWString(model.StatusText()), sRefused);
    QTest::qWait(300);
    const auto* pTagBox = view.findChild<QComboBox*>(QStringLiteral("inlineControl%1").arg(kTagBoxId));
    QVERIFY(!pTagBox || !pTagBox->isVisible());
    QVERIFY(view.PanelStatusText().contains(sRefused));
    m_pWindow->RunCommand(kCmdStop);
    QTRY_VERIFY_WITH_TIMEOUT(!model.IsRegressionRunActive() && model.SolveState() == TSolveState::Idle, 60000);
    // The run's end says how it ended: the refusal goes with the run.
    view.update();
    QTRY_VERIFY(!view.PanelStatusText().contains(sRefused));
    QVERIFY(!IsCurrentProblemModified());
    QVERIFY(!m_pWindow->Action(kCmdSave)->isEnabled());
    QCOMPARE(FileBytes(Dir() / "regress.cp"), sBefore);
}

// A new file's description is the hint "Click here to change problem description" (in the language
// the file was made in): a click anywhere on it starts the edit with the hint selected, so that
// what the user types replaces it. A description of the user's is not selected: typing adds to it.
void TRealDisplayTest::TheNewFilesHintIsReplacedByWhatIsTyped() {
    QFETCH(int, language);
    const std::filesystem::path file = Dir() / "new.cp";
    SetLanguageIndex(language);
    QVERIFY(CreateNewProblemFile(platform::Utf8ToWide(file.string()), 2));
    SetLanguageIndex(kLanguageEnglish);
    {
        TBoxAnswerer answerer(QMessageBox::No);   // the edits of the row before are not saved
        m_pWindow->OpenFile(QString::fromStdString(file.string()));
    }
    TWindowModel& model = m_pWindow->Model();
    QVERIFY(model.Problem());
    const std::wstring sHint = model.Problem()->m_sDescription;
    QVERIFY(IsNewFileDescriptionHint(sHint));
    // Clicks the strip at x, types and presses Enter (a QTRY that fails ends the call).
    const auto typeAt = [&](int x, const QString& sTyped) {
        QTest::mouseClick(&m_pWindow->View(), Qt::LeftButton, {}, QPoint(x, 15));
        QTRY_VERIFY(model.IsDescriptionEditOpen() && qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), sTyped);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!model.IsDescriptionEditOpen());
    };
    const auto description = [&] { return QString::fromStdWString(model.Problem()->m_sDescription); };
    const platform::TRect r = model.DescriptionStripRect();
    QVERIFY(r.m_nRight - r.m_nLeft > 20);
    for (const int x : {r.m_nLeft + 2, (r.m_nLeft + r.m_nRight) / 2, r.m_nRight - 3}) {
        typeAt(x, QStringLiteral("J. Smith"));
        QCOMPARE(description(), QStringLiteral("J. Smith"));
        model.Problem()->m_sDescription = sHint;
        CopyProblemToEditor();
        m_pWindow->View().update();
        QTest::qWait(50);
    }
    model.Problem()->m_sDescription = L"J. Smith";
    CopyProblemToEditor();
    m_pWindow->View().update();
    QTest::qWait(50);
    typeAt((r.m_nLeft + r.m_nRight) / 2, QStringLiteral(", 1990"));
    QCOMPARE(description(), QStringLiteral("J. Smith, 1990"));
    (void)RevertCurrentProblem();   // the next test's open asks nothing
}

// A solved problem shows the keys its run proved under the move list whenever the user comes back
// to it, in a window in Ukrainian: after a new problem (Ctrl+N) saved on the way back, and after a
// run that ended while another problem was shown. That run says so once, in a box whose caption
// and text are both Ukrainian.
void TRealDisplayTest::ASolvedProblemShowsItsKeysWheneverTheUserComesBack() {
    const TEnglishAgain english;
    ShowWindowIn(kLanguageUkrainian);
    OpenText("1 #2\n{\n\tFEN: k3N3/P7/K6p/8/8/8/8/8\n}\n2 #1\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n"
             "3 #6 AllSolutions\n{\n\tFEN: 3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8\n}\n",
             "keys.cp");
    TWindowModel& model = m_pWindow->Model();
    model.SetFirstMoveThreadCount(2);
    TBoardView& view = m_pWindow->View();
    const auto KeysShown = [&] {
        view.repaint();
        return !model.SolutionTexts().empty() && !view.KeysLineRect().isEmpty();
    };
    m_pWindow->RunCommand(kCmdSolve);
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle && KeysShown(), 60000);
    m_pWindow->RunCommand(kCmdNewProblem);
    QVERIFY(model.Problem()->m_nId != 1);
    {
        TBoxAnswerer save(QMessageBox::Yes);   // the new problem is saved on the way back
        m_pWindow->RunCommand(kCmdFirst);
    }
    QCOMPARE(model.Problem()->m_nId, 1);
    QVERIFY2(KeysShown(), "after Ctrl+N and a save");

    QVERIFY(model.GoToProblem(3, true, true));
    m_pWindow->RunCommand(kCmdSolve);
    QVERIFY(model.IsSolvingCurrentProblem());
    TBoxAnswerer answerer(QMessageBox::No);   // the run goes on behind problem 2
    QVERIFY(model.GoToProblem(2, true, true));
    QTRY_VERIFY_WITH_TIMEOUT(model.SolveStateOf(3) == TSolveState::Idle && answerer.Texts().size() >= 2, 300000);
    QTest::qWait(500);
    const QStringList vTexts = answerer.Texts();
    QCOMPARE(vTexts.size(), 2);   // the question to stop the run, then the run's end
    const QString sSolutions = QString::fromStdWString(Text(TText::SolutionsFoundOfProblem, kLanguageUkrainian));
    QVERIFY2(vTexts.back().startsWith(QStringLiteral("9") + sSolutions + QStringLiteral("3: ")), qPrintable(vTexts.back()));
    QVERIFY(model.GoToProblem(1, true, true));
    QVERIFY(model.GoToProblem(3, true, true));
    QVERIFY2(KeysShown(), "after a run that ended behind another problem");
    QCOMPARE(model.SolutionTexts().size(), std::size_t(9));
    QTest::qWait(300);
    QCOMPARE(answerer.Texts().size(), 2);   // said once
}

// The box after an open names the file's bytes as the command line's read does: a control byte
// the reader quotes is written \x0B (the box drew it as a hollow square), a byte that is no UTF-8
// \xFF, in every language. The report's lines are the reader's warnings as read prints them.
void TRealDisplayTest::TheOpenReportShowsControlBytesAsTheCommandLine() {
    QFETCH(int, language);
    const TEnglishAgain english;
    ShowWindowIn(language);
    TBoxAnswerer answerer(QMessageBox::Ok);
    OpenText("1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/6Q1\n}\n\x0B\x01 stray\n\n2 #2 A\xFF\x1F\n{\n\tFEN: k7/8/1K6/8/8/8/8/6Q1\n}\n",
             "control.cp");
    QTRY_VERIFY_WITH_TIMEOUT(!answerer.Texts().isEmpty(), 10000);
    const QString sReport = answerer.Texts().front();
    QVERIFY2(sReport.contains(QStringLiteral(": \\x0B")), qPrintable(sReport));
    QVERIFY2(sReport.contains(QStringLiteral(": A\\xFF")), qPrintable(sReport));
    for (const QChar c : sReport)
        QVERIFY2(c == QLatin1Char('\n') || (c.unicode() >= 0x20 && c.unicode() != 0x7F && c != QChar::ReplacementCharacter),
                 qPrintable(QStringLiteral("U+%1 in: ").arg(c.unicode(), 4, 16, QLatin1Char('0')) + sReport));
    // Still the window's language around them.
    if (language == kLanguagePolish) QVERIFY2(sReport.contains(QStringLiteral("tekst poza problemami")), qPrintable(sReport));
    if (language == kLanguageUkrainian) QVERIFY2(sReport.contains(QStringLiteral("текст поза проблемами")), qPrintable(sReport));
}

#include "window_real_display_test.moc"

// Two questions of one caller in a row: the second box is made where the first one was (the same
// frame of the same stack), after the first has gone. The box answerer sees it as a box of its own,
// keeps its text and answers it once it has stood a while, where one that knew the boxes by their
// addresses took it for the first: it kept no text of it and answered it the moment it came. A box
// still open after ten seconds is closed here, and said.
void TRealDisplayTest::TwoQuestionsInARowAreBothSeenAndAnswered() {
    TBoxAnswerer answerer(QMessageBox::No);
    std::set<const void*> setAddresses;
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, this, [&] {
        for (QWidget* p : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(p) && p->isVisible()) setAddresses.insert(p);
    });
    look.start();
    bool bLeftStanding = false;
    QTimer watchdog;
    watchdog.setInterval(10000);
    connect(&watchdog, &QTimer::timeout, this, [&] {
        for (QWidget* p : QApplication::topLevelWidgets())
            if (auto* pBox = qobject_cast<QMessageBox*>(p); pBox && pBox->isVisible() && pBox->button(QMessageBox::No)) {
                bLeftStanding = true;
                pBox->button(QMessageBox::No)->click();
            }
    });
    watchdog.start();
    std::vector<platform::TPromptAnswer> vAnswers;
    for (const wchar_t* sz : {L"First question?", L"Second question?"})
        vAnswers.push_back(platform::AskUser(sz, L"Question", platform::TPromptButtons::YesNo, platform::TPromptIcon::Question));
    if (setAddresses.size() != 1) qWarning("the two boxes did not share an address: the fault is not shown here");
    QVERIFY2(!bLeftStanding, "a box was left standing by the answerer");
    QCOMPARE(answerer.Texts(), QStringList({QStringLiteral("First question?"), QStringLiteral("Second question?")}));
    QCOMPARE(vAnswers, std::vector<platform::TPromptAnswer>({platform::TPromptAnswer::No, platform::TPromptAnswer::No}));
}
