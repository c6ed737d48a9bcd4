// Every control on a small screen: the main window, its menus and each dialog laid out on a
// 1024x600 screen at the default 96 DPI and at 144 DPI (everything half as large again), and on an
// 800x600 screen, in the three languages.
// The window must fit the screen, and every button of a dialog must lie inside the screen and
// inside the part of the dialog that shows (not under a scrolled area's edge).
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <functional>

#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "platform/prompt.h"
#include "problem/chess_problem.h"
#include "problem/collection.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "ui/dialogs/about_window.h"
#include "ui/dialogs/find_dialog.h"
#include "ui/dialogs/heuristics_dialog.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/dialogs/sort_indications_dialog.h"
#include "ui/dialogs/tmpreg_save_dialog.h"
#include "ui/main_window.h"
#include "ui/model/board_geometry.h"
#include "ui/model/tables_on_disk.h"
#include "ui/model/texts.h"
#include "ui/qt_platform.h"

using namespace tarnwick;
using namespace tarnwick::ui;

namespace {

QString Describe(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

}  // namespace

class TScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void TheScreensAreTheSmallOnes();
    void TheMainWindowFitsAndShowsItsWholeClientArea();
    void EveryDialogButtonIsOnTheScreen();
    void EveryMenuItemComesIntoSight();
    void AFractionalScaleIsWarnedAboutOnce();
    void TheAboutWindowShowsAllItsLinksOnTheScreen();
    void TheTablesMissingListKeepsItsButtonsOnTheScreen();

private:
    // Moves the window onto the screen and shows it there.
    void PutOn(QWidget& widget, QScreen* pScreen);
    // Every visible button of the dialog lies inside the screen and inside the dialog's own
    // rectangle, with no ancestor of it clipping it away.
    void CheckButtons(QWidget& dialog, QScreen* pScreen, const QString& sWhat);

    QTemporaryDir m_dir;
    std::unique_ptr<TMainWindow> m_pWindow;
    std::shared_ptr<platform::THeadlessPrompt> m_pPrompt;
};

void TScreenFitTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    SetOptionsFilePath(std::filesystem::path(m_dir.path().toStdString()) / "options.ini");
    InstallSearchEngine();
}

void TScreenFitTest::init() {
    m_pPrompt = std::make_shared<platform::THeadlessPrompt>(platform::TPromptAnswer::No);
    platform::SetPrompt(m_pPrompt);
}

void TScreenFitTest::cleanup() {
    m_pWindow.reset();
    platform::SetPrompt(m_pPrompt);
    SetLanguageIndex(kLanguageEnglish);
}

void TScreenFitTest::PutOn(QWidget& widget, QScreen* pScreen) {
    widget.move(pScreen->availableGeometry().topLeft());
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTRY_COMPARE(widget.screen(), pScreen);
}

void TScreenFitTest::CheckButtons(QWidget& dialog, QScreen* pScreen, const QString& sWhat) {
    const QRect screen = pScreen->geometry();
    QVERIFY2(screen.contains(dialog.frameGeometry()),
             qPrintable(sWhat + QStringLiteral(": ") + Describe(dialog.frameGeometry()) + QStringLiteral(" on ") + Describe(screen)));
    int nButtons = 0;
    for (QAbstractButton* pButton : dialog.findChildren<QAbstractButton*>()) {
        if (!pButton->isVisibleTo(&dialog)) continue;
        ++nButtons;
        // A layout may stretch a check box beyond its text: what shows of it is its size hint's
        // width from the left (the box and the text).
        const QSize shown(std::min(pButton->width(), pButton->sizeHint().width()), pButton->height());
        // A button in a scrolled area is reached by scrolling to it; it is then in sight.
        QScrollArea* pArea = nullptr;
        for (QWidget* p = pButton->parentWidget(); p && p != &dialog && !pArea; p = p->parentWidget())
            pArea = qobject_cast<QScrollArea*>(p);
        if (pArea) {
            const QPoint at = pButton->mapTo(pArea->widget(), QPoint(0, 0));
            pArea->ensureVisible(at.x() + shown.width(), at.y() + shown.height(), 0, 0);
            pArea->ensureVisible(at.x(), at.y(), 0, 0);
            QApplication::processEvents();
        }
        const QRect global(pButton->mapToGlobal(QPoint(0, 0)), shown);
        const QString sButton = sWhat + QStringLiteral(" \"") + pButton->text() + QStringLiteral("\" ") + Describe(global);
        QVERIFY2(screen.contains(global), qPrintable(sButton + QStringLiteral(" off ") + Describe(screen)));
        const QRect inDialog(pButton->mapTo(&dialog, QPoint(0, 0)), shown);
        QVERIFY2(dialog.rect().contains(inDialog), qPrintable(sButton + QStringLiteral(" cut by the dialog")));
        if (pArea) {
            const QRect inView(pButton->mapTo(pArea->viewport(), QPoint(0, 0)), shown);
            QVERIFY2(pArea->viewport()->rect().contains(inView), qPrintable(sButton + QStringLiteral(" not scrolled into sight")));
        }
    }
    QVERIFY2(nButtons > 0, qPrintable(sWhat));
}

void TScreenFitTest::TheScreensAreTheSmallOnes() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), qsizetype(3));
    QCOMPARE(screens[0]->geometry().size(), QSize(1024, 600));
    QCOMPARE(screens[2]->geometry().size(), QSize(800, 600));
    // 144 DPI: 1024x600 pixels are 683x400 of the program's own units.
    QCOMPARE(screens[1]->devicePixelRatio(), 1.5);
    QVERIFY(screens[1]->geometry().height() <= 400);
}

void TScreenFitTest::TheMainWindowFitsAndShowsItsWholeClientArea() {
    for (QScreen* pScreen : QGuiApplication::screens())
        for (int nLanguage : {kLanguagePolish, kLanguageEnglish, kLanguageUkrainian}) {
            SetLanguageIndex(nLanguage);
            m_pWindow = std::make_unique<TMainWindow>();
            platform::SetPrompt(m_pPrompt);   // the window installs its own
            PutOn(*m_pWindow, pScreen);
            const QString sWhat = pScreen->name() + QStringLiteral(" language ") + QString::number(nLanguage);
            // The smallest window and the opened one both fit the screen.
            const QSize least = m_pWindow->minimumSizeHint().expandedTo(m_pWindow->minimumSize());
            QVERIFY2(least.width() <= pScreen->availableGeometry().width() &&
                         least.height() <= pScreen->availableGeometry().height(),
                     qPrintable(sWhat + QStringLiteral(" least ") + QString::number(least.width()) + QLatin1Char('x') +
                                QString::number(least.height())));
            QVERIFY2(pScreen->availableGeometry().contains(m_pWindow->frameGeometry()),
                     qPrintable(sWhat + QStringLiteral(" ") + Describe(m_pWindow->frameGeometry())));
            // The client area draws its whole layout within the window, nothing scrolled away: the
            // start button and the progress panel at the bottom are in sight, and so is rank 1.
            auto* pClient = m_pWindow->findChild<QScrollArea*>(QStringLiteral("clientArea"));
            QVERIFY(pClient);
            TBoardView& view = m_pWindow->View();
            const auto InSight = [&](const QString& sWhen) {
                QTRY_VERIFY2(!pClient->horizontalScrollBar()->isVisible() && !pClient->verticalScrollBar()->isVisible(),
                             qPrintable(sWhat + sWhen + QStringLiteral(" scrolls")));
                for (const TRect& r : {kStartButton, view.PanelRect(), SquareRect(0, false)}) {
                    const QRect shown(view.mapTo(pClient->viewport(), view.WidgetRect(r).topLeft()), view.WidgetRect(r).size());
                    QVERIFY2(pClient->viewport()->rect().contains(shown), qPrintable(sWhat + sWhen + QStringLiteral(" ") + Describe(shown)));
                }
            };
            InSight(QString());
            // The enlarged progress panel: the window stays on the screen, its layout in sight.
            QVERIFY(m_pWindow->ToggleEnlargedProgressPanel(true));
            QTRY_VERIFY2(pScreen->availableGeometry().contains(m_pWindow->frameGeometry()),
                         qPrintable(sWhat + QStringLiteral(" enlarged ") + Describe(m_pWindow->frameGeometry())));
            InSight(QStringLiteral(" enlarged"));
            m_pWindow.reset();
        }
}

void TScreenFitTest::EveryDialogButtonIsOnTheScreen() {
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    QVERIFY(SetUpProblemFromFen(problem, history, "6k1/8/5b2/2n5/8/8/1B6/3R2K1 w - - 0 1", 5, sError));
    TSortIndications indications;
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>(TMainWindow&)>>> vDialogs = {
        {"options", [](TMainWindow& w) { return std::make_unique<TOptionsDialog>(w.Model(), &w); }},
        {"find", [](TMainWindow& w) { return std::make_unique<TFindDialog>(w.Model(), &w); }},
        {"heuristics", [&](TMainWindow& w) { return std::make_unique<THeuristicsDialog>(*problem.GetPosition(), &w); }},
        {"sort indications", [&](TMainWindow& w) { return std::make_unique<TSortIndicationsDialog>(indications, &w); }},
        {"register save", [](TMainWindow& w) { return std::make_unique<TTmpRegSaveDialog>(&w); }},
    };
    for (QScreen* pScreen : QGuiApplication::screens())
        for (int nLanguage : {kLanguagePolish, kLanguageEnglish, kLanguageUkrainian}) {
            SetLanguageIndex(nLanguage);
            m_pWindow = std::make_unique<TMainWindow>();
            platform::SetPrompt(m_pPrompt);   // the window installs its own
            PutOn(*m_pWindow, pScreen);
            for (const auto& [szName, fnMake] : vDialogs) {
                std::unique_ptr<QWidget> pDialog = fnMake(*m_pWindow);
                pDialog->show();
                QVERIFY(QTest::qWaitForWindowExposed(pDialog.get()));
                CheckButtons(*pDialog, pScreen,
                             pScreen->name() + QStringLiteral(" language ") + QString::number(nLanguage) + QLatin1Char(' ') +
                                 QLatin1String(szName));
                if (QTest::currentTestFailed()) return;
            }
            m_pWindow.reset();
        }
}

// The menus of the menu bar are long (the Problem menu most): on a small screen each item still
// comes into sight, on the screen and inside its menu, when it is chosen from the keyboard (the
// menu scrolls; its columns would run off the screen).
void TScreenFitTest::EveryMenuItemComesIntoSight() {
    for (QScreen* pScreen : QGuiApplication::screens())
        for (int nLanguage : {kLanguagePolish, kLanguageEnglish, kLanguageUkrainian}) {
            SetLanguageIndex(nLanguage);
            m_pWindow = std::make_unique<TMainWindow>();
            platform::SetPrompt(m_pPrompt);   // the window installs its own
            PutOn(*m_pWindow, pScreen);
            const QRect screen = pScreen->geometry();
            for (QAction* pBarItem : m_pWindow->menuBar()->actions()) {
                QMenu* pMenu = pBarItem->menu();
                if (!pMenu) continue;
                pMenu->popup(screen.topLeft());
                QVERIFY(QTest::qWaitForWindowExposed(pMenu));
                const QString sMenu = pScreen->name() + QStringLiteral(" language ") + QString::number(nLanguage) +
                                      QStringLiteral(" menu \"") + pBarItem->text() + QLatin1Char('"');
                QVERIFY2(pMenu->width() <= screen.width() && pMenu->height() <= screen.height(),
                         qPrintable(sMenu + QLatin1Char(' ') + Describe(pMenu->geometry())));
                for (QAction* pItem : pMenu->actions()) {
                    if (pItem->isSeparator() || !pItem->isVisible()) continue;
                    pMenu->setActiveAction(pItem);
                    QApplication::processEvents();
                    // (An item's text longer than the screen is wide ends cut; the item is in
                    // sight and can be chosen.)
                    const QRect inMenu = pMenu->actionGeometry(pItem).intersected(QRect(0, -10000, screen.width(), 20000));
                    const QRect global(pMenu->mapToGlobal(inMenu.topLeft()), inMenu.size());
                    const QString sItem = sMenu + QStringLiteral(" item \"") + pItem->text() + QStringLiteral("\" ") + Describe(global);
                    QVERIFY2(pMenu->rect().contains(inMenu), qPrintable(sItem + QStringLiteral(" outside its menu")));
                    QVERIFY2(screen.contains(global), qPrintable(sItem + QStringLiteral(" off ") + Describe(screen)));
                }
                pMenu->hide();
            }
            m_pWindow.reset();
        }
}

void TScreenFitTest::AFractionalScaleIsWarnedAboutOnce() {
    Options().m_bScalingWarningDismissed = false;
    const auto Warnings = [this] {
        int n = 0;
        for (const auto& r : m_pPrompt->History()) n += r.m_sText == Text(TText::ScalingWarning);
        return n;
    };
    const int nBefore = Warnings();
    QScreen* pPlain = QGuiApplication::screens()[0];
    QScreen* pScaled = QGuiApplication::screens()[1];
    m_pWindow = std::make_unique<TMainWindow>();
    platform::SetPrompt(m_pPrompt);
    PutOn(*m_pWindow, pPlain);
    m_pWindow->View().repaint();
    QTest::qWait(50);
    QCOMPARE(Warnings(), nBefore);
    // On the 144 DPI screen (a scale of 1.5) the question comes; No keeps it away for good.
    m_pWindow->move(pScaled->availableGeometry().topLeft());
    QTRY_COMPARE(m_pWindow->screen(), pScaled);
    m_pWindow->View().update();
    QTRY_COMPARE(Warnings(), nBefore + 1);
    TOptions read;
    ReadOptions(read, OptionsFilePath(), std::uint64_t(8) << 30);
    QVERIFY(read.m_bScalingWarningDismissed);
    m_pWindow = std::make_unique<TMainWindow>();
    platform::SetPrompt(m_pPrompt);
    PutOn(*m_pWindow, pScaled);
    m_pWindow->View().repaint();
    QTest::qWait(50);
    QCOMPARE(Warnings(), nBefore + 1);
}

void TScreenFitTest::TheAboutWindowShowsAllItsLinksOnTheScreen() {
    for (QScreen* pScreen : QGuiApplication::screens())
        for (int nLanguage : {kLanguagePolish, kLanguageEnglish, kLanguageUkrainian}) {
            SetLanguageIndex(nLanguage);
            m_pWindow = std::make_unique<TMainWindow>();
            platform::SetPrompt(m_pPrompt);
            PutOn(*m_pWindow, pScreen);
            auto* pAbout = new TAboutWindow(m_pWindow.get());   // deletes itself on close
            PutOn(*pAbout, pScreen);
            const QString sWhat = pScreen->name() + QStringLiteral(" language ") + QString::number(nLanguage);
            QVERIFY2(pScreen->geometry().contains(pAbout->frameGeometry()),
                     qPrintable(sWhat + QStringLiteral(": ") + Describe(pAbout->frameGeometry())));
            pAbout->repaint();
            QTRY_VERIFY(!pAbout->Links().empty());
            // Every link can be clicked: it lies inside the window.
            for (const TLinkRect& link : pAbout->Links())
                QVERIFY2(pAbout->rect().contains(QRect(QPoint(link.m_nLeft, link.m_nTop), QPoint(link.m_nRight - 1, link.m_nBottom))),
                         qPrintable(sWhat + QStringLiteral(": a link at ") + QString::number(link.m_nTop)));
            pAbout->close();
            m_pWindow.reset();
        }
}

// The lists of the tables missing on disk are long single lines that wrap: the 7-men lists (and the
// 6-men ones) keep the box, its Yes and No within the small screens, at 96 and at 144 DPI.
void TScreenFitTest::TheTablesMissingListKeepsItsButtonsOnTheScreen() {
    SetLanguageIndex(kLanguageEnglish);
    for (const int nMen : {6, 7})
        for (const bool bWithPawns : {false, true}) {
            std::vector<std::string> vMissing;
            for (const std::string& s : MaterialsOfGroup(nMen, bWithPawns))
                if (!IsExcludedFromMissingList(s)) vMissing.push_back(s);
            const std::wstring sText = MissingListText(nMen, bWithPawns, vMissing, true, kLanguageEnglish);
            for (QScreen* pScreen : QGuiApplication::screens()) {
                m_pWindow = std::make_unique<TMainWindow>();
                PutOn(*m_pWindow, pScreen);
                const QString sWhat = pScreen->name() + QStringLiteral(" %1 men%2").arg(nMen).arg(bWithPawns ? " with pawns" : "");
                bool bChecked = false;
                QTimer::singleShot(300, this, [&] {
                    for (QWidget* p : QApplication::topLevelWidgets())
                        if (auto* pBox = qobject_cast<QMessageBox*>(p); pBox && pBox->isVisible()) {
                            CheckButtons(*pBox, pScreen, sWhat);
                            bChecked = true;
                            pBox->button(QMessageBox::No)->click();
                        }
                });
                TQtPrompt prompt(m_pWindow.get());
                (void)prompt.Ask(sText, Text(TText::Question), platform::TPromptButtons::YesNo, platform::TPromptIcon::Question);
                QVERIFY2(bChecked, qPrintable(sWhat));
                if (QTest::currentTestFailed()) return;
                m_pWindow.reset();
            }
        }
}

// Three small screens side by side: 1024x600 at 96 DPI and at 144 DPI, and 800x600, for the whole run.
int main(int argc, char** argv) {
    QTemporaryDir config;
    const QString sConfig = config.filePath(QStringLiteral("screens.json"));
    {
        QFile f(sConfig);
        if (!config.isValid() || !f.open(QIODevice::WriteOnly)) return 2;
        f.write(R"({"screens": [
            {"name": "1024x600", "x": 0, "y": 0, "width": 1024, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96},
            {"name": "1024x600@144dpi", "x": 1024, "y": 0, "width": 1024, "height": 600, "logicalDpi": 144,
             "logicalBaseDpi": 96},
            {"name": "800x600", "x": 2048, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96}]})");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + sConfig.toLocal8Bit());
    qputenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "PassThrough");
    QApplication app(argc, argv);
    TScreenFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "screen_fit_test.moc"
