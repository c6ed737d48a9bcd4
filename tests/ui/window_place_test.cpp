// The window's place and layout as a window manager handles it (the CI runs this on an X server
// under openbox, at 1280x1024 and 1024x600, at 96 and at 144 DPI; the suite on the offscreen
// platform): a language switch keeps the window as the user or the window manager left it, the
// board and the panels take the room the window has, the title names the open file.
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_dialog.h"
#include "platform/path_text.h"
#include "ui/board/board_view.h"
#include "ui/diagram.h"
#include "ui/model/board_geometry.h"
#include "ui/model/texts.h"
#include "message_boxes.h"
#include "window_fixture.h"

using namespace tarnwick;
using namespace tarnwick::ui;
using namespace tarnwick::ui::test;

namespace {

bool OnX() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

QString Describe(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// What the X server says of the window: its _NET_WM_STATE as xprop reads it (empty off X).
QString NetWmState(const QWidget& window) {
    if (!OnX()) return {};
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_STATE")});
    return xprop.waitForFinished(10000) ? QString::fromLocal8Bit(xprop.readAllStandardOutput()) : QStringLiteral("xprop failed");
}

// Maximised as the window manager has it: its state on the X server (off X, the window's own).
bool IsMaximizedForTheSystem(const QWidget& window) {
    if (!OnX()) return window.isMaximized();
    const QString s = NetWmState(window);
    return s.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) && s.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

// Waits until the window manager has handled everything the window asked of it so far: the
// window's requests reach the X server (sync), then a state asked for by another client after
// them shows, and goes again. The window manager handles its requests in order.
void WaitForTheWindowManager(const QWidget& window) {
    if (!OnX()) {
        QCoreApplication::processEvents();
        return;
    }
    QGuiApplication::sync();
    const QString sId = QString::number(window.winId());
    for (const bool bAdd : {true, false}) {
        QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), sId, QStringLiteral("-b"),
                                                     bAdd ? QStringLiteral("add,above") : QStringLiteral("remove,above")});
        QTRY_COMPARE_WITH_TIMEOUT(NetWmState(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")), bAdd, 10000);
    }
    QCoreApplication::processEvents();
}

// The colour the user sees at a point of the view: on X from a grab of the whole screen (what is
// covered or off the screen is not the view's), offscreen from the view's own painting.
QColor ColourSeenAt(QWidget& view, QPoint pt) {
    if (!OnX()) return view.grab().toImage().pixelColor(pt * view.devicePixelRatioF());
    QScreen* pScreen = view.screen();
    const QImage image = pScreen->grabWindow(0).toImage();
    const QPoint global = view.mapToGlobal(pt) - pScreen->geometry().topLeft();
    return image.pixelColor(QPointF(global * pScreen->devicePixelRatio()).toPoint());
}

}  // namespace

class TWindowPlaceTest : public QObject, public TWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { InitFixture(); }
    void init() {
        // The window's own boxes (the fractional scale's question among them) are answered Yes.
        m_pAnswerer = std::make_unique<TMessageBoxes>(QMessageBox::Yes);
        m_pWindow = std::make_unique<TMainWindow>();
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        OpenText("1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n");
    }
    void cleanup() {
        m_pAnswerer->Answer(QMessageBox::No);   // unsaved changes are not saved
        m_pWindow.reset();
        m_pAnswerer.reset();
        platform::SetPrompt(nullptr);
        SetLanguageIndex(kLanguageEnglish);
    }
    void ALanguageSwitchKeepsTheWindowAsItWasAndSaysNothingInTheOldLanguage_data();
    void ALanguageSwitchKeepsTheWindowAsItWasAndSaysNothingInTheOldLanguage();
    void TheBoardAndThePanelsTakeTheRoomTheWindowHas_data();
    void TheBoardAndThePanelsTakeTheRoomTheWindowHas();
    void TheTitleNamesTheFileAfterOpenAndSaveAs();

private:
    // The window maximised, as the window manager gives it.
    void Maximize() {
        m_pWindow->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(IsMaximizedForTheSystem(*m_pWindow) && m_pWindow->isMaximized(), 10000);
        const QRect available = m_pWindow->screen()->availableGeometry();
        QTRY_VERIFY_WITH_TIMEOUT(m_pWindow->frameGeometry().width() >= available.width() - 2 &&
                                     m_pWindow->frameGeometry().height() >= available.height() - 2,
                                 10000);
        WaitForTheWindowManager(*m_pWindow);
    }
    // Where the view shows a rectangle of its layout, on the screen.
    QRect OnScreen(const TRect& r) {
        const QRect inView = m_pWindow->View().WidgetRect(r);
        return QRect(m_pWindow->View().mapToGlobal(inView.topLeft()), inView.size());
    }
    std::unique_ptr<TMessageBoxes> m_pAnswerer;
};

void TWindowPlaceTest::ALanguageSwitchKeepsTheWindowAsItWasAndSaysNothingInTheOldLanguage_data() {
    QTest::addColumn<bool>("maximized");
    QTest::newRow("maximised") << true;
    QTest::newRow("normal, where the user put it") << false;
}

// Polish chosen from the menu: a maximised window stays maximised (its state emptied and it moved
// to 16,55 at 1264x984), a normal one keeps its size and place; the status line says what the open
// said in Polish (it stayed English), and a line written as it stood goes at the next switch.
void TWindowPlaceTest::ALanguageSwitchKeepsTheWindowAsItWasAndSaysNothingInTheOldLanguage() {
    QFETCH(bool, maximized);
    if (maximized) {
        Maximize();
    } else {
        // Wider than any language's menu bar, on the screen.
        const QRect available = m_pWindow->screen()->availableGeometry();
        const QSize size(std::min(900, available.width() - 60), std::min(560, available.height() - 60));
        m_pWindow->setGeometry(QRect(available.topLeft() + QPoint(20, 30), size));
        QTRY_COMPARE(m_pWindow->size(), size);
        WaitForTheWindowManager(*m_pWindow);
    }
    if (QTest::currentTestFailed()) return;
    const QRect frame = m_pWindow->frameGeometry();
    TBoardView& view = m_pWindow->View();
    view.repaint();
    const std::vector<QString> vEnglish = view.PanelStatusLines();
    QVERIFY2(!vEnglish.empty() && vEnglish.front().startsWith(QStringLiteral("The opened file contains ")),
             qPrintable(vEnglish.empty() ? QString() : vEnglish.front()));

    m_pWindow->RunCommand(kCmdPolish);
    QTRY_COMPARE(m_pWindow->menuBar()->actions().front()->text(), QString::fromStdWString(Text(TText::MenuFile, kLanguagePolish)));
    WaitForTheWindowManager(*m_pWindow);
    const QString sState = NetWmState(*m_pWindow);
    QCOMPARE(IsMaximizedForTheSystem(*m_pWindow), maximized);
    QVERIFY2(m_pWindow->frameGeometry() == frame,
             qPrintable(Describe(frame) + QStringLiteral(" became ") + Describe(m_pWindow->frameGeometry()) + QLatin1Char(' ') + sState));
    view.repaint();
    QVERIFY(!view.PanelStatusLines().empty());
    QVERIFY2(view.PanelStatusLines().front().startsWith(QStringLiteral("Otwarty plik zawiera ")),
             qPrintable(view.PanelStatusLines().front()));
    for (const QString& sLine : view.PanelStatusLines())
        QVERIFY2(std::find(vEnglish.begin(), vEnglish.end(), sLine) == vEnglish.end(), qPrintable(sLine));

    // A line the window wrote as it stood (the position's information, Ctrl+I) cannot be said in
    // the next language: it goes with the switch.
    m_pWindow->RunCommand(kCmdPositionInfo);
    view.repaint();
    const std::vector<QString> vPolish = view.PanelStatusLines();
    QVERIFY(!vPolish.empty());
    m_pWindow->RunCommand(kCmdUkrainian);
    view.repaint();
    for (const QString& sLine : view.PanelStatusLines())
        QVERIFY2(std::find(vPolish.begin(), vPolish.end(), sLine) == vPolish.end(), qPrintable(sLine));
    QCOMPARE(IsMaximizedForTheSystem(*m_pWindow), maximized);
}

void TWindowPlaceTest::TheBoardAndThePanelsTakeTheRoomTheWindowHas_data() {
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("started");
    QTest::newRow("as the program starts it") << false << true;
    QTest::newRow("maximised") << true << false;
    QTest::newRow("maximised, the panel enlarged") << true << true;
}

// At every size and scale the layout is drawn whole in the window and as large as the window
// lets it: maximised at 1280x1024 the board kept its size and two thirds of the window stayed
// blank; at 1024x600 and 144 DPI ranks 1 and 2 and the status line were below the screen, even
// maximised. The screen shows rank 1's first square and the panel's bottom, the panel reaches the
// window's right and nothing scrolls.
void TWindowPlaceTest::TheBoardAndThePanelsTakeTheRoomTheWindowHas() {
    QFETCH(bool, maximized);
    QFETCH(bool, started);
    if (started) {
        // As the program starts with a file named: the file read, the panel enlarged.
        const std::filesystem::path file = Dir() / "named.cp";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "UTF-8\n\n1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n";
        m_pWindow.reset();
        m_pWindow = std::make_unique<TMainWindow>();
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        m_pWindow->SetStarting(true);
        (void)m_pWindow->OpenAtStart(platform::PathWide(file), false, false);
        m_pWindow->EnlargePanelAtStart();
        m_pWindow->Model().EnterStartupPositionSetting();
        m_pWindow->SetStarting(false);
        QVERIFY(m_pWindow->IsPanelEnlarged());
    }
    if (maximized) Maximize();
    WaitForTheWindowManager(*m_pWindow);
    if (QTest::currentTestFailed()) return;
    TBoardView& view = m_pWindow->View();
    view.repaint();
    const QRect available = m_pWindow->screen()->availableGeometry();
    const QString sWhat = QStringLiteral("view %1 (window %2) on %3 at %4 DPI, scale %5")
                              .arg(Describe(QRect(view.mapToGlobal(QPoint()), view.size())), Describe(m_pWindow->frameGeometry()),
                                   Describe(available))
                              .arg(m_pWindow->logicalDpiY() * m_pWindow->devicePixelRatioF())
                              .arg(view.Scale());
    QVERIFY2(available.contains(m_pWindow->frameGeometry()), qPrintable(sWhat));
    const auto* pClient = qobject_cast<const QScrollArea*>(m_pWindow->centralWidget());
    QVERIFY(pClient);
    QVERIFY2(!pClient->verticalScrollBar()->isVisible() && !pClient->horizontalScrollBar()->isVisible(), qPrintable(sWhat));

    // Rank 1 and the panel whole on the screen and in the view.
    const TRect panel = view.PanelRect();
    for (const TRect& r : {SquareRect(0, false), panel, kStartButton})
        QVERIFY2(available.contains(OnScreen(r)) && view.rect().contains(view.WidgetRect(r)),
                 qPrintable(Describe(OnScreen(r)) + QStringLiteral(" of ") + sWhat));
    // As large as the window lets it: the layout with the panel it asks for reaches the view's
    // right or its bottom (within a unit of it), and its smallest form lies whole in the view; the
    // panel reaches the right (beside it only the remaining-moves box).
    const double fScale = view.Scale();
    const QRect rWanted = view.WidgetRect(TRect{0, 0, kClientWidth, kClientHeight + m_pWindow->PanelGrowth()});
    const QRect rLeast = view.WidgetRect(TRect{0, 0, kClientWidth, kClientHeight});
    QVERIFY2(rWanted.right() >= view.width() - fScale - 2 || rWanted.bottom() >= view.height() - fScale - 2, qPrintable(sWhat));
    QVERIFY2(rLeast.right() <= view.width() + 1 && rLeast.bottom() <= view.height() + 1, qPrintable(sWhat));
    QVERIFY2(view.width() - view.WidgetRect(panel).right() <= 30 * fScale + 2, qPrintable(sWhat));
    if (maximized && available.width() >= 1280 && available.height() >= 1000)
        QVERIFY2(view.WidgetRect(SquareRect(0, false)).height() >= 75, qPrintable(QStringLiteral("the board kept its size: ") + sWhat));
    // What the screen shows there: the empty first square of rank 1 (a dark one), the panel's
    // inside at its bottom right.
    const QColor square = ColourSeenAt(view, view.WidgetRect(SquareRect(0, false)).center());
    QVERIFY2(square == kDarkSquareColour, qPrintable(square.name() + QStringLiteral(" at a1 of ") + sWhat));
    const QColor inside = ColourSeenAt(view, view.WidgetPoint(QPoint(panel.m_nLeft + panel.m_nWidth - 20, panel.m_nTop + panel.m_nHeight - 3)));
    QVERIFY2(inside == QColor(250, 250, 250), qPrintable(inside.name() + QStringLiteral(" in the panel of ") + sWhat));
    if (const QByteArray sDir = qgetenv("TARNWICK_SCREENSHOT_DIR"); !sDir.isEmpty() && OnX())
        m_pWindow->screen()->grabWindow(0).save(QString::fromLocal8Bit(sDir) + QStringLiteral("/place-%1-%2x%3.png")
                                                    .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')))
                                                    .arg(available.width())
                                                    .arg(available.height()));
}

// The title names the open file after an open and a Save As as it does at the start: its name,
// not its folder (it switched to the full path).
void TWindowPlaceTest::TheTitleNamesTheFileAfterOpenAndSaveAs() {
    platform::THeadlessFileDialog& dialog = platform::HeadlessFileDialog();
    dialog.Reset();
    platform::SetFileDialog(&dialog);
    const std::filesystem::path folder = Dir() / "zbiory";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "mine.cp";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "UTF-8\n\n1 #2\n{\n\tFEN: k7/8/1K6/8/8/8/8/7R\n}\n";
    const auto Title = [this]() -> QString {
        // On X what the window manager shows in the title bar.
        if (OnX()) {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(m_pWindow->winId()), QStringLiteral("_NET_WM_NAME")});
            if (xprop.waitForFinished(10000)) {
                const QString s = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
                return s.mid(s.indexOf(QLatin1Char('"')) + 1).chopped(1);
            }
        }
        return m_pWindow->windowTitle();
    };
    dialog.PushAnswer(platform::PathWide(file));
    m_pWindow->RunCommand(kCmdOpen);
    QCOMPARE(OpenCollection().Path(), platform::PathWide(file));
    QTRY_COMPARE(Title(), QStringLiteral("Tarnwick - mine.cp"));
    dialog.PushAnswer(platform::PathWide(folder / "kopia.cp"));
    m_pWindow->RunCommand(kCmdSaveAs);
    QCOMPARE(OpenCollection().Path(), platform::PathWide(folder / "kopia.cp"));
    QTRY_COMPARE(Title(), QStringLiteral("Tarnwick - kopia.cp"));
    platform::SetFileDialog(nullptr);
}

QTEST_MAIN(TWindowPlaceTest)
#include "window_place_test.moc"
