// The main window's size and place: within its screen, grown for the enlarged progress panel,
// kept as the window manager gives it (maximised, full screen) and kept between starts; and the
// question about a fractional display scale, asked once nothing else is asked.
#include "ui/main_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ini_file.h"
#include "platform/log.h"
#include "platform/path_text.h"
#include "problem/options.h"
#include "ui/model/texts.h"
#include "ui/model/window_place.h"

namespace tarnwick::ui {

namespace {

TRect ToRect(const QRect& r) { return TRect{r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

bool TMainWindow::ScalingWarningDue() const {
    if (m_bScalingWarningShown || Options().m_bScalingWarningDismissed) return false;
    const qreal fRatio = devicePixelRatioF();
    return fRatio != std::floor(fRatio);
}

void TMainWindow::OfferScalingWarning() {
    if (!ScalingWarningDue()) return;
    // One box at a time: the start's own questions first, and none over another box; asked as
    // soon as that one has closed.
    if (m_bStarting) return;
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(100, this, [this] { OfferScalingWarning(); });
        return;
    }
    m_bScalingWarningShown = true;
    if (platform::AskUser(Text(TText::ScalingWarning), Text(TText::Information), platform::TPromptButtons::YesNo,
                          platform::TPromptIcon::Information) != platform::TPromptAnswer::No)
        return;
    // No: never again, in this run or the next ones.
    Options().m_bScalingWarningDismissed = true;
    platform::WriteIniInt(OptionsFilePath(), L"chess", L"ScalingWarningDismissed", 1);
}

void TMainWindow::SetStarting(bool bStarting) {
    m_bStarting = bStarting;
    if (!bStarting) OfferScalingWarning();
}

bool TMainWindow::IsSizedBySystem() const {
    return (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
}

std::optional<QSize> TMainWindow::ScreenLimit() const {
    const QScreen* pScreen = screen();
    if (!pScreen) return std::nullopt;
    // The screen's free area less the title bar and the frame.
    return pScreen->availableGeometry().size() - QSize(16, 40);
}

void TMainWindow::FitToScreen() {
    // A maximised or full-screen window has the size the window manager gave it.
    if (IsSizedBySystem()) return;
    const std::optional<QSize> oLimit = ScreenLimit();
    if (!oLimit) return;
    // No larger than the screen: the client area draws its layout to the size it gets.
    if (width() > oLimit->width() || height() > oLimit->height()) resize(size().boundedTo(*oLimit));
}

void TMainWindow::KeepFrameOnScreen(QSize size) {
    // A window grown where the window manager put it at its first size (the enlarged panel of the
    // start) moves up and left as far as its frame would leave the screen, never above or left of
    // it. The frame is judged at the size the window is given (the window manager may not have
    // answered the resize yet).
    const QScreen* pScreen = screen();
    if (!pScreen || !isVisible() || IsSizedBySystem() || isMinimized()) return;
    const QRect available = pScreen->availableGeometry();
    const QRect frame(frameGeometry().topLeft(), size + (frameGeometry().size() - this->size()));
    const int nDown = std::max(0, std::min(frame.bottom() - available.bottom(), frame.top() - available.top()));
    const int nRight = std::max(0, std::min(frame.right() - available.right(), frame.left() - available.left()));
    if (nDown > 0 || nRight > 0) move(pos() - QPoint(nRight, nDown));
}

void TMainWindow::FitWidthToMenuBar() {
    if (IsSizedBySystem()) return;
    if (const int nMenus = menuBar()->sizeHint().width(); nMenus > width()) resize(nMenus, height());
    FitToScreen();
}

void TMainWindow::showEvent(QShowEvent* pEvent) {
    QMainWindow::showEvent(pEvent);
    if (QWindow* pHandle = windowHandle(); pHandle && !m_bScreenWatched) {
        m_bScreenWatched = true;
        connect(pHandle, &QWindow::screenChanged, this, [this] { FitToScreen(); });
    }
    FitToScreen();
}

void TMainWindow::resizeEvent(QResizeEvent* pEvent) {
    QMainWindow::resizeEvent(pEvent);
    NoteNormalPlace();
    // A height the panel did not ask for is the user's: the panel's clicks come back to it. The
    // panel's own resize (and the window manager's answers to it) come within moments of its fit;
    // the same height given by the user later is the user's all the same.
    // A change of width alone (a language switch widening the window) gives no height, nor does a
    // maximised window.
    if (pEvent->size().height() == pEvent->oldSize().height() || IsSizedBySystem()) return;
    const bool bPanelsOwn = m_panelFitClock.isValid() && m_panelFitClock.elapsed() < 1000;
    if (const QWidget* pClient = centralWidget();
        pClient && isVisible() && (pClient->height() != m_nPanelClientHeight || !bPanelsOwn))
        m_nUserClientHeight = pClient->height();
    // The panel's own growth, now given: its frame back on the screen.
    if (bPanelsOwn) KeepFrameOnScreen(size());
}

void TMainWindow::moveEvent(QMoveEvent* pEvent) {
    QMainWindow::moveEvent(pEvent);
    NoteNormalPlace();
}

void TMainWindow::NoteNormalPlace() {
    if (!isVisible() || IsSizedBySystem() || isMinimized()) return;
    // What it was before each change, for a change the window manager made on its way to
    // maximising the window, before it said so (see NoteWindowStateChange).
    if (pos() != m_normalPlace.topLeft()) m_normalPosBefore = m_normalPlace.topLeft();
    if (size() != m_normalPlace.size()) m_normalSizeBefore = m_normalPlace.size();
    m_normalPlace = QRect(pos(), size());
}

void TMainWindow::NoteWindowStateChange() {
    if (!IsSizedBySystem()) {
        NoteNormalPlace();
        return;
    }
    // A window manager that moves and resizes the window to its maximised place before it says it
    // is maximised left that place as the normal one: it was no place of the user's, the one
    // before it is.
    if (const QScreen* pScreen = screen(); pScreen && m_normalSizeBefore.isValid()) {
        const QSize frame = m_normalPlace.size() + (frameGeometry().size() - size());
        const QSize available = pScreen->availableGeometry().size();
        if (frame.width() >= available.width() && frame.height() >= available.height() - 1)
            m_normalPlace = QRect(m_normalPosBefore, m_normalSizeBefore);
    }
    m_pView->Relayout();
}

bool TMainWindow::RestorePlace() {
    m_bKeepsPlace = true;
    const std::optional<TWindowPlace> oPlace = ReadWindowPlace(WindowPlaceFile());
    if (!oPlace) return false;
    std::vector<TRect> vScreens;
    for (const QScreen* pScreen : QGuiApplication::screens()) vScreens.push_back(ToRect(pScreen->availableGeometry()));
    const TRect& r = oPlace->m_normal;
    // A size below the least the window takes is no size it ever had (a damaged file): the window
    // manager would grow it from a corner that puts the title bar above the screen.
    const QSize least = minimumSizeHint().expandedTo(minimumSize());
    const bool bOnScreen = LiesOnAScreen(r, vScreens) && r.m_nWidth >= least.width() && r.m_nHeight >= least.height();
    if (bOnScreen) {
        move(r.m_nLeft, r.m_nTop);
        resize(r.m_nWidth, r.m_nHeight);
        m_normalPlace = QRect(r.m_nLeft, r.m_nTop, r.m_nWidth, r.m_nHeight);
    }
    if (oPlace->m_bMaximized) setWindowState(windowState() | Qt::WindowMaximized);
    m_bPlaceRestored = bOnScreen || oPlace->m_bMaximized;
    return m_bPlaceRestored;
}

void TMainWindow::SavePlace() {
    if (!m_bKeepsPlace || !m_normalPlace.isValid()) return;
    const bool bMaximized = (windowState() & Qt::WindowMaximized) != 0;
    // A file of the program's own, never the user's options file: a close rewrites nothing of the user's.
    const std::filesystem::path file = WindowPlaceFile();
    if (std::string sError; !WriteWindowPlace(file, TWindowPlace{ToRect(m_normalPlace), bMaximized}, sError))
        platform::WriteLog("The window's place could not be kept: %s", (file.empty() ? std::string() : platform::PathUtf8(file) + ": ") + sError);
}

void TMainWindow::EnlargePanelAtStart() {
    if (m_bPanelEnlarged) return;
    if (!m_bPlaceRestored) {
        ToggleEnlargedProgressPanel(true);
        return;
    }
    // The size kept from the last run stays as it was: the panel takes what room it has there.
    m_bPanelEnlarged = true;
    const TChessboard* pShown = m_pModel->ShownPosition();
    m_nPanelGrowth = EnlargedPanelGrowth(pShown ? int(pShown->m_nRootMoves) : 0);
    if (const QWidget* pClient = centralWidget(); !IsSizedBySystem()) m_nUserClientHeight = pClient->height();
    m_pView->Relayout();
}

bool TMainWindow::ToggleEnlargedProgressPanel(bool bToggle) {
    if (bToggle)
        m_bPanelEnlarged = !m_bPanelEnlarged;
    else if (!m_bPanelEnlarged)
        return false;
    const TChessboard* pShown = m_pModel->ShownPosition();
    m_nPanelGrowth = m_bPanelEnlarged ? EnlargedPanelGrowth(pShown ? int(pShown->m_nRootMoves) : 0) : 0;
    // A maximised (or full-screen) window keeps its size: the layout takes the panel's growth
    // out of its scale.
    if (IsSizedBySystem()) {
        m_pView->Relayout();
        return true;
    }
    // The menu bar keeps its height: the client area takes the whole change. The window grows
    // only as far as the panel needs beyond the size the user gave it, and comes back to that
    // size; on a screen too low for the whole growth (1024x600) the panel takes the height the
    // screen holds (the layout is drawn smaller where even its smallest height does not fit).
    const QWidget* pClient = centralWidget();
    const std::optional<QSize> oLimit = ScreenLimit();
    const int nFrame = height() - pClient->height();
    const int nWanted = kClientHeight + m_nPanelGrowth;
    const int nRoom = oLimit ? oLimit->height() - nFrame : nWanted;
    // The height the user (or the window manager) last gave the window, never one the panel made:
    // a click grows the window as far as the panel needs and never leaves it lower than that.
    if (m_nUserClientHeight <= 0) m_nUserClientHeight = m_nPanelClientHeight > 0 ? kClientHeight : std::max(pClient->height(), kClientHeight);
    const int nHeight = std::min(std::max({m_nUserClientHeight, kClientHeight, m_bPanelEnlarged ? nWanted : 0}),
                                 std::max(nRoom, m_nUserClientHeight));
    m_nPanelClientHeight = nHeight;
    m_panelFitClock.start();
    const int nClientWidth = std::max(pClient->width(), kClientWidth);
    QSize want(width() - pClient->width() + nClientWidth, nFrame + nHeight);
    if (oLimit) want = want.boundedTo(*oLimit);
    resize(want);
    KeepFrameOnScreen(want);
    m_pView->Relayout();
    return true;
}

}  // namespace tarnwick::ui
