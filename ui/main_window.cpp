#include "ui/main_window.h"

#include "ui/dialogs/dialog_fit.h"

#include <algorithm>
#include <array>
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QCloseEvent>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QCursor>
#include <QSystemTrayIcon>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <QThread>
#include <QToolTip>
#include <QHelpEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <iostream>

#include "tables/global_register.h"
#include "ui/caption_width.h"
#include "problem/collection.h"
#include "problem/fen_check.h"
#include "platform/log.h"
#include "problem/heuristic_options.h"
#include "problem/options.h"
#include "problem/problem_file.h"
#include "platform/ini_file.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/system_info.h"
#include "platform/threads.h"
#include "solving/notation.h"
#include "solving/progress_snapshot.h"
#include "solving/solved_record.h"
#include "solving/user_moves.h"
#include "problem/text_utils.h"
#include "problem/theme_tags.h"
#include "ui/diagram.h"
#include "ui/dialogs/about_window.h"
#include "ui/dialogs/find_dialog.h"
#include "ui/dialogs/heuristics_dialog.h"
#include "ui/dialogs/sort_indications_dialog.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/dialogs/tmpreg_save_dialog.h"
#include "ui/model/analysis_switch.h"
#include "ui/model/author_names.h"
#include "ui/model/dashed_frame.h"
#include "ui/model/description_strip.h"
#include "ui/model/board_geometry.h"
#include "ui/model/help_files.h"
#include "ui/model/launchers.h"
#include "ui/model/move_list.h"
#include "ui/model/position_details.h"
#include "ui/model/table_browse.h"
#include "ui/model/table_details.h"
#include "ui/model/table_status.h"
#include "platform/file_io.h"
#include "online/lichess_lookup.h"
#include "online/problem_links.h"
#include "ui/model/texts.h"
#include "ui/model/tooltips.h"
#include "ui/model/shown_position_checks.h"
#include "registers/temporary/temporary_register.h"
#include "ui/panel_text.h"
#include "ui/qt_paths.h"
#include "ui/table_copy_keys.h"
#include "ui/board/paint_utils.h"

namespace tarnwick::ui {
namespace {

// The application's style, with menus that scroll when they are taller than the screen.
class TScrollingMenuStyle final : public QProxyStyle {
public:
    TScrollingMenuStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint eHint, const QStyleOption* pOption, const QWidget* pWidget,
                  QStyleHintReturn* pReturn) const override {
        if (eHint == QStyle::SH_Menu_Scrollable) return 1;
        return QProxyStyle::styleHint(eHint, pOption, pWidget, pReturn);
    }
};

// The client area in a scrolled frame: the painting is drawn to the size it gets (down to half
// its own), so only a window smaller still scrolls the rest into sight. It asks for the whole
// client area at its own size, the window's first size.
class TClientArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    [[nodiscard]] QSize sizeHint() const override {
        const int nFrame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(nFrame, nFrame) : QScrollArea::sizeHint();
    }
};

// Qt's drawing and its X11 code do not check their allocations (a new icon's image and the list
// it sends, a glyph cache), and where a run has filled the process's address space to its limit
// (the register, the threads' stacks and lists take what the limit leaves) a frame of the icon
// or a refresh of the panel at that moment ended the window. Those ticks of a run are skipped
// while less than this is left; a later tick goes on.
constexpr std::uint64_t kTickRoomBytes = std::uint64_t(32) << 20;
[[nodiscard]] bool IsAddressSpaceNearlyFull() noexcept {
    try {
        const std::optional<std::uint64_t> onRoom = platform::GetAddressSpaceRoom();
        return onRoom && *onRoom < kTickRoomBytes;
    } catch (...) {
        return true;   // not even the room's reading found memory
    }
}

// The window's icons: a king on a board square; while solving a dot runs round the border
// (eight frames); while paused two bars.
QIcon MakeIcon(TIndicatorState eState, int nFrame) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, 32, 32), eState == TIndicatorState::Idle ? QColor(240, 217, 181) : QColor(181, 136, 99));
    PaintMan(painter, QRect(0, 0, 32, 32), WHITE_KING);
    if (eState == TIndicatorState::Solving) {
        static constexpr QPoint aDots[8] = {{16, 3}, {27, 7}, {29, 16}, {27, 25}, {16, 29}, {5, 25}, {3, 16}, {5, 7}};
        painter.setBrush(QColor(34, 204, 34));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(aDots[nFrame & 7], 3, 3);
    } else if (eState == TIndicatorState::Paused) {
        painter.fillRect(QRect(22, 20, 3, 10), QColor(200, 0, 0));
        painter.fillRect(QRect(27, 20, 3, 10), QColor(200, 0, 0));
    }
    return QIcon(pixmap);
}

}  // namespace

// ================================================================================================
// The main window.

TMainWindow::TMainWindow() : m_pModel(std::make_unique<TWindowModel>(this)) {
    m_pView = new TBoardView(*this);
    auto* pClient = new TClientArea;
    pClient->setObjectName(QStringLiteral("clientArea"));
    pClient->setFrameShape(QFrame::NoFrame);
    pClient->setWidgetResizable(true);
    pClient->setWidget(m_pView);
    // The frame itself takes no focus: Tab goes from the view's controls to the next control.
    pClient->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(pClient);
    m_pPrompt = std::make_shared<TQtPrompt>(this);
    m_pFileDialog = std::make_unique<TQtFileDialog>(this);
    qApp->installEventFilter(new TTableCopyKeys(this));
    TInlineCallbacks callbacks;
    callbacks.fnConfirm = [this](int nId) {
        if (nId == kProblemComboBoxId) m_pModel->ProblemBoxTyped();
        else if (nId == kTagBoxId) {
            ApplyTagCommand();
            m_pModel->CloseBoxes();
        } else if (nId == kMoveCommentEditId) m_pModel->EndMoveCommentEditing(false);
        else if (nId == kVariantNameBoxId) {
            m_pModel->VariantBoxConfirmed();
            if (m_pModel->IsPresentingVariant()) StartPresentationTimer();
        } else m_pModel->EndDescriptionEditing(false);
        MenusChanged();
    };
    callbacks.fnCancel = [this](int nId) {
        if (nId == kProblemComboBoxId || nId == kTagBoxId || nId == kVariantNameBoxId) m_pModel->CloseBoxes();
        else if (nId == kMoveCommentEditId) m_pModel->EndMoveCommentEditing(true);
        else m_pModel->EndDescriptionEditing(true);
        MenusChanged();
    };
    callbacks.fnChosen = [this](int nId, int nIndex) {
        if (nId == kProblemComboBoxId) m_pModel->ProblemBoxChosen(nIndex);
        else if (nId == kVariantNameBoxId) {
            m_pModel->VariantBoxConfirmed();   // the entry chosen is the box's text
            if (m_pModel->IsPresentingVariant()) StartPresentationTimer();
        }
        MenusChanged();
    };
    callbacks.fnEdited = [](int nId) {
        if (nId == kMoveCommentEditId) MoveCommentEditChanged();
        else if (nId == kDescriptionEditId) DescriptionEditChanged();
    };
    // Browsing the problem box with the keyboard shows each problem at once.
    callbacks.fnBrowses = [](int nId) { return nId == kProblemComboBoxId; };
    callbacks.fnBrowsed = [this](int, int nIndex) {
        m_pModel->ProblemBoxBrowsed(nIndex);
        MenusChanged();
    };
    // Over the painting as it is scaled.
    callbacks.fnPlace = [this](QWidget& control, const platform::TRect& r) {
        m_pView->PlaceInlineControl(control, TRect{r.m_nLeft, r.m_nTop, r.m_nRight - r.m_nLeft, r.m_nBottom - r.m_nTop});
    };
    m_pInlineFactory = std::make_unique<TQtInlineControlFactory>(m_pView, std::move(callbacks));
    platform::SetInlineControlFactory(m_pInlineFactory.get());
    m_pView->CreateRemainingMovesBox();
    platform::SetPrompt(m_pPrompt);
    tables::SetAskWhenNoRoomToUnpack(true);
    platform::SetFileDialog(m_pFileDialog.get());
    m_pModel->Install();
    BuildMenus();
    setWindowTitle(QStringLiteral("Tarnwick"));
    resize(sizeHint());
    FitWidthToMenuBar();
    m_progressTimer.setInterval(500);   // the progress panel refreshes at most twice a second
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_pModel->SolveState() == TSolveState::Idle && !m_pModel->IsRegressionRunActive()) m_progressTimer.stop();
        if (IsAddressSpaceNearlyFull()) return;
        SetProgressGlobalRegisterBytes(m_pView->LoadedTablesBytes());
        m_pView->update();
    });
    setWindowIcon(MakeIcon(TIndicatorState::Idle, 0));
    // The open file is watched while nothing is being solved.
    m_fileWatchTimer.setInterval(1000);
    connect(&m_fileWatchTimer, &QTimer::timeout, this, [this] {
        m_pModel->SayWriteFailures();   // a log or file the program could not write, in the status line
        // What the lookups of the shown positions left to say outside a run (a run says it with its
        // result): once the start's own status line stands.
        if (!m_bStarting) m_pModel->SayOnlineNotices();
        PollOpenFile();
    });
    m_fileWatchTimer.start();
    m_animationTimer.setInterval(100);
    connect(&m_animationTimer, &QTimer::timeout, this, [this] { AnimateIcon(); });
    // A variant presented move by move: each move waits 800 ms before it is made and 800 ms after
    // it (100 ms each during a regression run), until the variant ends or is stopped. The timer
    // ticks once per wait; a move is made on every second tick, the first one after one wait.
    connect(&m_presentationTimer, &QTimer::timeout, this, [this] {
        if (m_nPresentationTicks++ % 2 != 0) return;
        if (!m_pModel->StepVariantPresentation()) m_presentationTimer.stop();
        MenusChanged();
    });
}

void TMainWindow::ResultMoveShown(int nMilliseconds) {
    // The frames are drawn by the board view: the main window's own update leaves it as it is.
    m_pView->update();
    const std::array<int, 2> shown = m_pModel->ResultHighlight();
    const auto Step = [this, shown, nMilliseconds](const auto& fnSelf) -> void {
        QTimer::singleShot(nMilliseconds, this, [this, shown, fnSelf] {
            // A later result keeps its own steps.
            if (m_pModel->ResultHighlight() != shown) return;
            const bool bMore = m_pModel->AdvanceResultShowing();
            m_pView->update();
            if (bMore) fnSelf(fnSelf);
        });
    };
    Step(Step);
}

void TMainWindow::IndicatorChanged(TIndicatorState eState) {
    switch (eState) {
    case TIndicatorState::Solving:
        if (!m_animationTimer.isActive()) m_animationTimer.start();
        break;
    case TIndicatorState::Paused:
        m_animationTimer.stop();
        setWindowIcon(MakeIcon(TIndicatorState::Paused, TSolvingIndicator::kPausedFrame));
        break;
    case TIndicatorState::Idle:
        m_animationTimer.stop();
        setWindowIcon(MakeIcon(TIndicatorState::Idle, 0));
        break;
    }
    if (m_pTray) m_pTray->setIcon(windowIcon());
}

void TMainWindow::AnimateIcon() {
    if (IsAddressSpaceNearlyFull()) return;
    setWindowIcon(MakeIcon(TIndicatorState::Solving, m_pModel->Indicator().NextFrame()));
    if (m_pTray) m_pTray->setIcon(windowIcon());
}

bool TMainWindow::HideToTray() {
    if (!m_pTray) {
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            platform::AskUser(Text(TText::UnableToSetTrayIcon), L"", platform::TPromptButtons::Ok,
                              platform::TPromptIcon::Information);
            return false;
        }
        m_pTray = new QSystemTrayIcon(windowIcon(), this);
        auto* pMenu = new QMenu(this);
        FillTrayMenu(*pMenu);
        m_pTray->setContextMenu(pMenu);
        // A click on the icon, of either button, opens its menu at the pointer.
        connect(m_pTray, &QSystemTrayIcon::activated, this, [pMenu](QSystemTrayIcon::ActivationReason eReason) {
            if (eReason == QSystemTrayIcon::Trigger || eReason == QSystemTrayIcon::DoubleClick) pMenu->popup(QCursor::pos());
        });
    }
    m_pTray->show();
    hide();
    return true;
}

void TMainWindow::FillTrayMenu(QMenu& menu) {
    menu.addAction(Q(Text(TText::MenuTrayRestore)), this, [this] { RestoreFromTray(); });
    menu.addSeparator();
    menu.addAction(Q(Text(TText::MenuTrayClose)), this, [this] {
        // The close's questions come first; refused, the window stays in the tray.
        if (!close()) return;
        if (m_pTray) m_pTray->hide();
        QCoreApplication::quit();
    });
}

void TMainWindow::RestoreFromTray() {
    if (m_pTray) {
        m_pTray->hide();
        m_pTray->deleteLater();
        m_pTray = nullptr;
    }
    showNormal();
    activateWindow();
}

void TMainWindow::changeEvent(QEvent* pEvent) {
    QMainWindow::changeEvent(pEvent);
    // Another window taking the focus ends an open editor as a click elsewhere does: what was
    // typed is kept.
    if (pEvent->type() == QEvent::ActivationChange && !isActiveWindow() &&
        (m_pModel->IsDescriptionEditOpen() || m_pModel->IsMoveCommentEditOpen())) {
        if (m_pModel->IsDescriptionEditOpen()) m_pModel->EndDescriptionEditing(false);
        if (m_pModel->IsMoveCommentEditOpen()) m_pModel->EndMoveCommentEditing(false);
        MenusChanged();
        return;
    }
    if (pEvent->type() != QEvent::WindowStateChange) return;
    NoteWindowStateChange();
    if (!(windowState() & Qt::WindowMinimized)) return;
    // MinimizeToTray: 1 always, another non-zero value only with Ctrl held, 0 never.
    const int nMode = Options().m_nMinimizeToTray;
    const bool bCtrl = (QApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    if (nMode == 1 || (nMode != 0 && bCtrl)) QTimer::singleShot(0, this, [this] { HideToTray(); });
}

void TMainWindow::PollOpenFile() {
    if (m_bCheckingFile || m_pModel->SolveState() != TSolveState::Idle || QApplication::activeModalWidget()) return;
    m_bCheckingFile = true;
    if (CheckOpenFileForOutsideChange()) {
        WindowState().ClearHistory();
        if (const TChessProblem* p = CurrentProblem()) WindowState().PushHistory(p->m_nId);
        m_pModel->ShowPosition(*CurrentProblem()->GetPosition());
    }
    // A file deleted or emptied outside leaves the problems unsaved: Save is enabled now, also
    // when no reload happened.
    MenusChanged();
    m_pView->update();
    m_bCheckingFile = false;
}

TMainWindow::~TMainWindow() {
    m_pModel->Shutdown();
    CloseSidePanelBoxes();
    WindowState().m_pDescriptionEdit.reset();
    WindowState().m_pMoveCommentEdit.reset();
    WindowState().m_pRemainingMovesCheckBox.reset();
    platform::SetInlineControlFactory(nullptr);
    m_pModel->Uninstall();
    platform::SetFileDialog(nullptr);
    tables::SetAskWhenNoRoomToUnpack(false);
    platform::SetPrompt(nullptr);
}

void TMainWindow::BuildMenus() {
    QMenuBar* pBar = menuBar();
    for (TMenu eMenu : {TMenu::File, TMenu::Position, TMenu::Problem, TMenu::View, TMenu::Options, TMenu::Priority,
                        TMenu::Help, TMenu::Language})
        m_mapMenus[eMenu] = pBar->addMenu(QString());
    // The variants of the shown problem, as the main-variant mark's menu offers them, made afresh
    // each time the menu opens.
    m_pVariantMenu = new QMenu(this);
    pBar->insertMenu(m_mapMenus[TMenu::Options]->menuAction(), m_pVariantMenu);
    connect(m_pVariantMenu, &QMenu::aboutToShow, this, [this] {
        m_pVariantMenu->clear();
        m_pView->FillVariantMenu(*m_pVariantMenu, false);
    });
    m_mapMenus[TMenu::Progress] = new QMenu(this);   // shown by a right click on the progress panel
    // The model keeps the row the menu was opened on while it is open. The closing is taken once
    // the command picked in the menu has run (the menu hides before it triggers), and not when
    // the menu was shown again meanwhile.
    QMenu* pProgressMenu = m_mapMenus[TMenu::Progress];
    connect(pProgressMenu, &QMenu::aboutToShow, this, [this] { m_pModel->SetProgressMenuOpen(true); });
    connect(pProgressMenu, &QMenu::aboutToHide, this, [this, pProgressMenu] {
        if (!pProgressMenu->isVisible()) m_pModel->SetProgressMenuOpen(false);
    }, Qt::QueuedConnection);
    for (const TCommand& c : kCommands) {
        QMenu* pMenu = m_mapMenus[c.m_eMenu];
        if (c.m_bSeparatorBefore) pMenu->addSeparator();
        QAction* pAction = pMenu->addAction(QString());
        if (!c.m_sAccelerator.empty())
            pAction->setShortcut(QKeySequence(QString::fromLatin1(c.m_sAccelerator.data(), qsizetype(c.m_sAccelerator.size()))));
        const std::uint16_t nId = c.m_nId;
        connect(pAction, &QAction::triggered, this, [this, nId] { RunCommand(nId); });
        m_mapActions[nId] = pAction;
    }
    for (std::uint16_t nId : {kCmdPolish, kCmdEnglish, kCmdUkrainian}) m_mapActions[nId]->setCheckable(true);
    // The plain Left and Right arrows step to the previous and the next problem too (the menu
    // shows the Ctrl+Shift form; an open edit box keeps its arrows).
    for (const auto& [nId, eKey] : {std::pair{kCmdPrevious, Qt::Key_Left}, std::pair{kCmdNext, Qt::Key_Right}}) {
        QAction* pAction = m_mapActions[nId];
        pAction->setShortcuts({pAction->shortcut(), QKeySequence(eKey)});
    }
    // A customised build started with Ctrl and Shift held offers a game from the initial position.
    constexpr auto kBoth = Qt::ControlModifier | Qt::ShiftModifier;
    if (Options().m_bCustomizedVersion && (QGuiApplication::queryKeyboardModifiers() & kBoth) == kBoth) {
        QAction* pAction = m_mapMenus[TMenu::Help]->addAction(Q(Text(TText::NewProblemNoStipulationMenu)));
        connect(pAction, &QAction::triggered, this, [this] { RunCommand(kCmdNewProblemNoStipulation); });
        m_mapActions[kCmdNewProblemNoStipulation] = pAction;
    }
    BuildAffinityMenu();
    // A menu taller than its screen scrolls instead of spreading into columns: on a small screen
    // or with large fonts the columns of the long menus run off the screen's right edge.
    auto* pMenuStyle = new TScrollingMenuStyle;
    pMenuStyle->setParent(this);
    for (QMenu* pMenu : findChildren<QMenu*>()) pMenu->setStyle(pMenuStyle);
    ApplyLanguage();
}

void TMainWindow::ApplyMenuTitles(int nLanguage) {
    for (const auto& [eMenu, eText] : {std::pair{TMenu::File, TText::MenuFile}, std::pair{TMenu::Position, TText::MenuPosition},
                                       std::pair{TMenu::Problem, TText::MenuProblem}, std::pair{TMenu::View, TText::MenuView},
                                       std::pair{TMenu::Options, TText::MenuOptions}, std::pair{TMenu::Priority, TText::MenuPriority},
                                       std::pair{TMenu::Help, TText::MenuHelp}, std::pair{TMenu::Language, TText::MenuLanguage}})
        m_mapMenus[eMenu]->setTitle(Q(Text(eText, nLanguage)));
    if (m_pVariantMenu) m_pVariantMenu->setTitle(Q(Text(TText::MenuVariant, nLanguage)));
}

void TMainWindow::ApplyLanguage() {
    ApplyMenuTitles(GetLanguageIndex());
    if (m_pAffinityMenu) m_pAffinityMenu->setTitle(Q(Text(TText::AffinityMenu)));
    for (std::uint16_t nId = kCmdAffinityFirst; nId <= kCmdAffinityLast; ++nId)
        if (const auto it = m_mapActions.find(nId); it != m_mapActions.end())
            it->second->setText(Q(TextWith(TText::AffinityProcessorItem, {std::to_wstring(nId - kCmdAffinityFirst)})));
    for (const TCommand& c : kCommands) m_mapActions[c.m_nId]->setText(Q(Text(c.m_eText)));
    const int nLanguage = GetLanguageIndex();
    m_mapActions[kCmdPolish]->setChecked(nLanguage == kLanguagePolish);
    m_mapActions[kCmdEnglish]->setChecked(nLanguage != kLanguagePolish && nLanguage != kLanguageUkrainian);
    m_mapActions[kCmdUkrainian]->setChecked(nLanguage == kLanguageUkrainian);
    // Qt's own texts (the standard buttons of the questions and dialogs) in the same language.
    (void)LoadQtTranslations(nLanguage);
    m_pModel->RetranslateStatus();
    m_pView->ApplyLanguage();
    m_pView->update();
}

bool TMainWindow::OpenAtStart(const std::wstring& sFile, bool bOfferRecovery, bool bHoldScreen) {
    QElapsedTimer shown;
    shown.start();
    m_pView->BeginStartupScreen();
    const bool bResume = m_pModel->OpenAtStart(sFile, bOfferRecovery, !bHoldScreen);
    // A quick read would only flash the screen: it stays long enough to be read. The window
    // keeps painting meanwhile; what the user does waits for the start to end.
    while (bHoldScreen && shown.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(1);
    }
    m_pView->EndStartupScreen();
    return bResume;
}

QAction* TMainWindow::Action(std::uint16_t nId) const {
    const auto it = m_mapActions.find(nId);
    return it == m_mapActions.end() ? nullptr : it->second;
}

TMenuContext TMainWindow::MenuContext() const {
    TMenuContext c;
    TWindowModel& model = *m_pModel;
    const TChessProblem* p = model.Problem();
    const TChessboard* pShown = model.ShownPosition();
    c.m_bHasProblem = p != nullptr && pShown != nullptr;
    c.m_bBusy = model.IsSolvingCurrentProblem() || model.IsTableJobRunning() || model.IsFindingProblems() ||
                model.IsRegressionRunActive();
    c.m_bHasFound = !model.FoundProblems().m_setFound.empty();
    c.m_bReadingFile = model.IsReadingFile();
    c.m_bMoved = pShown && !model.Line().AtStart();
    c.m_bRedo = !model.Line().RedoList().empty();
    c.m_bWhiteToMove = pShown && pShown->WhiteToMove();
    c.m_bPliesLeft = pShown && pShown->m_nMoves > 0;
    c.m_bDeeper = pShown && pShown->m_nMoves < pShown->m_nRootMoves;
    c.m_bNoStipulation = p && p->GetKind() == ProblemKind::NoStipulation;
    c.m_bMate = p && p->GetKind() == ProblemKind::Mate;
    c.m_bPaused = model.IsPaused();
    c.m_bThreadPaused = model.IsThreadPaused();
    c.m_bPeekAll = model.PeekedThread() == kAllThreads;
    // A new problem is not in the file yet: a save writes it.
    c.m_bModified = p && (IsCollectionUnsaved() || WindowState().m_bCurrentIsNew);
    c.m_bWalking = model.MainVariantWalk() != TMainVariantWalk::Off;
    c.m_bWalkPaused = model.MainVariantWalk() == TMainVariantWalk::Paused;
    c.m_bPresenting = model.IsPresentingVariant();
    c.m_bPresentationPaused = model.IsPresentationPaused();
    if (p) {
        const bool bIdle = !c.m_bBusy && !c.m_bWalking && !c.m_bPresenting;
        c.m_bUndoAvailable = (bIdle && model.History().CanUndo()) || model.History().UndoTopDiffersOnlyInTexts(*p);
        c.m_bRedoAvailable = (bIdle && model.History().CanRedo()) || model.History().RedoTopDiffersOnlyInTexts(*p);
        const auto& problems = OpenCollection().Problems();
        c.m_bFirstProblem = !problems.empty() && problems.begin()->first == p->m_nId;
    }
    c.m_bManualControl = Options().m_bEnableManualEngineControl;
    c.m_bSingleMove = model.IsSolvingCurrentProblem() && p && p->GetMoveCount() <= 1;
    c.m_bHasVariants = p && !p->m_mapVariants.empty();
    c.m_bHasMainVariant = p && p->FindMainVariant(GetLanguageIndex()) != nullptr;
    c.m_nHistoryCursor = WindowState().m_nViewingHistoryIndex;
    c.m_nHistorySize = int(WindowState().m_vViewingHistory.size());
    c.m_bRowSelected = model.SelectedProgressRow().has_value();
    c.m_bRegression = model.IsRegressionRunActive();
    c.m_bRemainingMoves = m_pView->RemainingMovesChecked();
    return c;
}

bool TMainWindow::IsEnabled(std::uint16_t nId) const { return IsCommandEnabled(nId, MenuContext()); }

void TMainWindow::MenusChanged() {
    TWindowModel& model = *m_pModel;
    // The menus follow every command: one that saved or dropped the changes of a kept set opened
    // again is done with that set.
    model.RemoveReopenedSetOnceSettled();
    const TMenuContext c = MenuContext();
    for (const auto& [nId, pAction] : m_mapActions) {
        pAction->setEnabled(IsCommandEnabled(nId, c));
        if (const std::optional<bool> oChecked = CommandChecked(nId, c)) {
            pAction->setCheckable(true);
            pAction->setChecked(*oChecked);
        }
    }
    SyncMoreMenus();
    // A stipulation or a problem of another length gets the enlarged panel's height for it.
    if (const TChessboard* pShown = model.ShownPosition();
        m_bPanelEnlarged && pShown && EnlargedPanelGrowth(int(pShown->m_nRootMoves)) != m_nPanelGrowth)
        ToggleEnlargedProgressPanel(false);
}

void TMainWindow::Repaint() {
    m_pView->RequestOnlineAnswer();
    m_pView->update();
}

void TMainWindow::RepaintNow() { m_pView->repaint(); }

void TMainWindow::SetTitle(const std::wstring& sTitle) { setWindowTitle(Q(sTitle)); }

void TMainWindow::PumpWithoutInput() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainWindow::PumpWithInput() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TMainWindow::PumpUntil(const std::atomic<bool>& bDone, const std::function<void()>& fnTick) {
    // The window's thread sleeps in an event loop of its own while the job runs: a poll of the
    // pending events every millisecond took it a tenth of a core for nothing. The job's end is
    // seen (and a Stop pressed meanwhile reaches it) within a tick.
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(10);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (bDone.load(std::memory_order_acquire))
            loop.quit();
        else if (fnTick)
            fnTick();
    });
    tick.start();
    if (!bDone.load(std::memory_order_acquire)) loop.exec();
    tick.stop();
    // A loop left early (the application is quitting) polls until the job has ended, as before.
    IWindowView::PumpUntil(bDone, fnTick);
}

namespace {

// While a file is read, the input of the window and its menus waits (its events are dropped):
// only the progress box, with its Stop, takes any. Paints, timers and closes go through. Escape
// on the window or on the box is the box's Stop, from the work's first moment (the box shows
// after a second).
class TInputOnlyFor final : public QObject {
public:
    TInputOnlyFor(const QWidget& window, std::atomic<bool>& bStop) : m_window(window), m_bStop(bStop) {}
    void Allow(QObject* pAllowed) { m_pAllowed = pAllowed; }
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: case QEvent::Wheel: case QEvent::KeyPress: case QEvent::KeyRelease:
        case QEvent::Shortcut: case QEvent::ShortcutOverride: case QEvent::ContextMenu:
        case QEvent::DragEnter: case QEvent::DragMove: case QEvent::Drop: case QEvent::TouchBegin:
        case QEvent::TouchUpdate: case QEvent::TouchEnd: break;
        default: return false;
        }
        // A native window hands its events on to its widgets, which are sorted out here.
        if (pObject->isWindowType()) return false;
        // A question the work asks (a save that would cut a file) or the close asks is answered,
        // Escape there included (as the box's Cancel, if it has one).
        const QWidget* pModal = QApplication::activeModalWidget();
        if (pModal != nullptr && pModal != m_pAllowed)
            for (const QObject* p = pObject; p; p = p->parent())
                if (p == pModal) return false;
        if (IsEscapePress(*pEvent)) {
            const auto* pWidget = qobject_cast<const QWidget*>(pObject);
            const QWidget* pTop = pWidget ? pWidget->window() : nullptr;
            if (pTop != nullptr && (pTop == &m_window || pTop == m_pAllowed)) {
                m_bStop = true;
                return true;
            }
        }
        for (const QObject* p = pObject; p; p = p->parent())
            if (p == m_pAllowed) return false;
        return true;
    }

private:
    static bool IsEscapePress(const QEvent& event) {
        return event.type() == QEvent::KeyPress && static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape;
    }
    const QWidget& m_window;
    std::atomic<bool>& m_bStop;
    QObject* m_pAllowed = nullptr;
};

}  // namespace

// A work on another thread (a file read, a register saved or loaded): the window paints, its
// input waits, and after a second a progress box with a Stop shows; a close of the window stops
// the work and closes once it has ended. fnUpdate renews the box every tick (and first sets it up).
void TMainWindow::PumpWithProgressBox(const std::atomic<bool>& bDone, std::atomic<bool>& bStop,
                                      const QString& sObjectName, const QString& sTitle,
                                      const std::function<void(QProgressDialog&)>& fnUpdate,
                                      const std::function<void()>& fnTick) {
    TInputOnlyFor filter(*this, bStop);
    qApp->installEventFilter(&filter);
    QElapsedTimer shown;
    shown.start();
    std::unique_ptr<QProgressDialog> pProgress;
    QEventLoop loop;
    // A close (a stop signal's too) stops the work at once, not at the next tick.
    std::atomic<bool>* const pOuterStop = std::exchange(m_pWorkStop, &bStop);
    // Its end is seen within a few milliseconds; the box is renewed every 50.
    QTimer tick;
    tick.setInterval(5);
    int nTicks = 0;
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (m_bCloseAfterRead) bStop = true;
        if (bDone.load(std::memory_order_acquire)) {
            loop.quit();
            return;
        }
        if (++nTicks % 10 != 0) return;
        if (fnTick) fnTick();
        if (!pProgress && shown.elapsed() >= 1000) {
            pProgress = std::make_unique<QProgressDialog>(this);
            pProgress->setObjectName(sObjectName);
            pProgress->setWindowTitle(sTitle);
            // Its label may be narrower than its caption ("Saving register" beside the icon and
            // the buttons of the title bar).
            pProgress->setMinimumWidth(WidthForCaption(*pProgress, sTitle));
            pProgress->setCancelButtonText(Q(SelectLangText(L"Zatrzymaj", L"Stop", L"Зупинити")));
            pProgress->setRange(0, 0);
            pProgress->setAutoClose(false);
            pProgress->setAutoReset(false);
            pProgress->setMinimumDuration(0);
            connect(pProgress.get(), &QProgressDialog::canceled, &loop, [&bStop] { bStop = true; });
            filter.Allow(pProgress.get());
            fnUpdate(*pProgress);
            pProgress->show();
        } else if (pProgress) {
            if (bStop) pProgress->setLabelText(Q(SelectLangText(L"Zatrzymywanie...", L"Stopping...", L"Зупинка...")));
            else fnUpdate(*pProgress);
        }
    });
    tick.start();
    if (!bDone.load(std::memory_order_acquire)) loop.exec();
    tick.stop();
    m_pWorkStop = pOuterStop;
    // A loop left early (the application is quitting) stops the work and waits for its end.
    if (!bDone.load(std::memory_order_acquire)) bStop = true;
    IWindowView::PumpUntil(bDone, {});
    pProgress.reset();
    qApp->removeEventFilter(&filter);
    if (m_bCloseAfterRead) {
        m_bCloseAfterRead = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TMainWindow::PumpFileRead(const std::atomic<bool>& bDone, std::atomic<bool>& bStop,
                               const TFileReadCount& count) {
    // A read of more than a second shows its progress, with a Stop that leaves the open file: the
    // problems read and, on the bar, the share of the file gone through (a file of which nothing
    // reads has a count that stays at 0).
    const auto fnUpdate = [&count](QProgressDialog& progress) {
        const std::wstring sCount = std::to_wstring(count.m_nProblems.load(std::memory_order_relaxed));
        progress.setLabelText(Q(SelectLangText(L"Otwieranie pliku...\nWczytane problemy: " + sCount,
                                               L"Opening file...\nProblems read: " + sCount,
                                               L"Відкриття файлу...\nПрочитано проблем: " + sCount)));
        if (progress.maximum() != 1000) progress.setRange(0, 1000);
        progress.setValue(count.m_nPermille.load(std::memory_order_relaxed));
    };
    PumpWithProgressBox(bDone, bStop, QStringLiteral("FileReadProgress"),
                        Q(SelectLangText(L"Otwieranie pliku", L"Opening file", L"Відкриття файлу")), fnUpdate, [&] {
                            if (m_pView->IsStartupScreenShown())
                                m_pView->SetStartupCount(count.m_nProblems.load(std::memory_order_relaxed));
                        });
}

namespace {

// The label of a save while it merges the results of the register file it replaces: its step and
// how far the step has come.
std::wstring MergeStepText(std::uint8_t nStep, std::uint32_t nPermille) {
    static constexpr std::array<std::array<const wchar_t*, 3>, 6> kSteps{{
        {L"Odczyt zastępowanego pliku", L"Reading the file it replaces", L"Читання файлу, що замінюється"},
        {L"Sprawdzanie zastępowanego pliku", L"Checking the file it replaces", L"Перевірка файлу, що замінюється"},
        {L"Sprawdzanie zapisanego rejestru", L"Checking the register written", L"Перевірка записаного реєстру"},
        {L"Porównywanie wyników", L"Comparing their results", L"Порівняння результатів"},
        {L"Zapisywanie połączonych wyników", L"Writing the merged results", L"Запис об'єднаних результатів"},
        {L"Pakowanie połączonych wyników", L"Packing the merged results", L"Стиснення об'єднаних результатів"},
    }};
    const auto& step = kSteps[std::min<std::size_t>(nStep, kSteps.size()) - 1];
    const std::wstring sHow = L": " + std::to_wstring(std::min(nPermille, 1000u) / 10) + L"%";
    return SelectLangText(L"Łączenie wyników zastępowanego pliku...\n" + std::wstring(step[0]) + sHow,
                          L"Merging the results of the file it replaces...\n" + std::wstring(step[1]) + sHow,
                          L"Об'єднання результатів файлу, що замінюється...\n" + std::wstring(step[2]) + sHow);
}

}  // namespace

void TMainWindow::PumpRegisterFileWork(TRegisterFileWork& work) {
    // A save counts the MiB it has written against what it may write, then, packed, the MiB it
    // has packed (the bar's second half); a load shows that it runs.
    const auto fnUpdate = [&work](QProgressDialog& progress) {
        if (!work.m_bSave) {
            progress.setLabelText(Q(SelectLangText(L"Wczytywanie pliku rejestru...", L"Loading register file...",
                                                   L"Завантаження файлу реєстру...")));
            return;
        }
        // Once the register is written, the merge of the file it replaces takes the bar, step by step.
        if (const std::uint8_t nStep = work.m_nMergeStep.load(std::memory_order_relaxed); nStep != 0) {
            const std::uint32_t nPermille = work.m_nMergePermille.load(std::memory_order_relaxed);
            if (progress.maximum() != 1000) progress.setRange(0, 1000);
            progress.setValue(int(std::min(nPermille, 1000u)));
            progress.setLabelText(Q(MergeStepText(nStep, nPermille)));
            return;
        }
        const std::uint64_t nWritten = work.m_nMiBWritten.load(std::memory_order_relaxed);
        const std::uint64_t nPacked = work.m_nMiBPacked.load(std::memory_order_relaxed);
        const std::uint64_t nTotal = std::min<std::uint64_t>(work.m_nMiBTotal, 1u << 29);
        const int nMax = int(nTotal * (work.m_bPacked ? 2 : 1));
        if (nMax > 0 && progress.maximum() != nMax) progress.setRange(0, nMax);
        if (nMax > 0) progress.setValue(int(std::min<std::uint64_t>(std::min(nWritten, nTotal) + std::min(nPacked, nTotal), std::uint64_t(nMax))));
        if (nPacked > 0) {
            const std::wstring sPacked = std::to_wstring(nPacked);
            progress.setLabelText(Q(SelectLangText(L"Pakowanie pliku rejestru...\nSpakowano MiB: " + sPacked,
                                                   L"Packing register file...\nMiB packed: " + sPacked,
                                                   L"Стиснення файлу реєстру...\nСтиснуто МіБ: " + sPacked)));
            return;
        }
        const std::wstring sDone = std::to_wstring(nWritten);
        progress.setLabelText(Q(SelectLangText(L"Zapisywanie pliku rejestru...\nZapisano MiB: " + sDone,
                                               L"Saving register file...\nMiB written: " + sDone,
                                               L"Запис файлу реєстру...\nЗаписано МіБ: " + sDone)));
    };
    // A close of the window meanwhile reaches the work through it (closeEvent).
    m_pRegisterWork = &work;
    PumpWithProgressBox(work.m_bDone, work.m_bStop, QStringLiteral("RegisterFileProgress"),
                        Q(work.m_bSave ? SelectLangText(L"Zapis rejestru", L"Saving register", L"Запис реєстру")
                                       : SelectLangText(L"Wczytywanie rejestru", L"Loading register", L"Завантаження реєстру")),
                        fnUpdate, {});
    m_pRegisterWork = nullptr;
}

bool TMainWindow::AskHeuristics(TChessProblem& /*problem*/, TChessboard& node) {
    // The dialog runs on the window's thread; the engine thread waits for the answer (the
    // window keeps handling this call while it waits for searches).
    auto Show = [this, &node] {
        THeuristicsDialog dialog(node, this);
        m_pModel->HoldIndicatorForDialog(true);
        const bool bOk = dialog.exec() == QDialog::Accepted;
        m_pModel->HoldIndicatorForDialog(false);
        return bOk;
    };
    if (QThread::currentThread() == thread()) return Show();
    bool bOk = false;
    QMetaObject::invokeMethod(this, [&] { bOk = Show(); }, Qt::BlockingQueuedConnection);
    return bOk;
}

std::optional<TMove> TMainWindow::AskSwitchMove(const TChessboard* pNode) {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("EnterMoveDialog"));
    dialog.setWindowTitle(Q(Text(TText::EnterMoveCaption)));
    auto* pEdit = new QLineEdit(&dialog);
    pEdit->setMaxLength(1023);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* pLayout = new QVBoxLayout(&dialog);
    pLayout->addWidget(pEdit);
    pLayout->addWidget(pButtons);
    std::optional<TMove> result;
    connect(pButtons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(pButtons, &QDialogButtonBox::accepted, &dialog, [&] {
        result = ReadEnteredMove(pNode, pEdit->text().toStdString());
        if (result) {
            dialog.accept();
            return;
        }
        // A text naming no legal move keeps the dialog open, saying what was wrong with it.
        QMessageBox::information(&dialog, Q(Text(TText::Information)), Q(EnteredMoveError(pNode, pEdit->text().toStdString())));
    });
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return result;
}

void TMainWindow::PostSolveFinished(std::int32_t nProblemId) {
    QMetaObject::invokeMethod(this, [this, nProblemId] {
        const bool bAsking = m_pModel->IsAskingToStopRun();
        m_pModel->OnSolveFinished(nProblemId);
        // A question whether to stop the run has no object now: it closes as if answered No (the
        // problem is left, nothing is stopped).
        if (bAsking && m_pModel->IsAskingToStopRun() && !m_pModel->IsSolvingCurrentProblem()) {
            const QString sQuestion = Q(Text(TText::SearchPendingStop));
            for (QWidget* p : QApplication::topLevelWidgets())
                if (auto* pBox = qobject_cast<QMessageBox*>(p); pBox && pBox->isVisible() && pBox->text() == sQuestion)
                    pBox->done(QMessageBox::No);
        }
        // The walk through the main variant starts its next run from there.
        if (m_pModel->SolveState() != TSolveState::Idle) m_progressTimer.start();
        MenusChanged();
    }, Qt::QueuedConnection);
}

void TMainWindow::CopyText(const QString& sText) {
    if (sText.isEmpty()) return;
    QApplication::clipboard()->setText(sText);
}

bool TMainWindow::PasteImage(const QImage& image, bool bMirror) {
    const TRecognitionResult result = RecogniseImage(image);
    if (result.m_eError != TRecognitionError::None) {
        platform::AskUser(Text(result.m_eError == TRecognitionError::TooLarge ? TText::ImageTooLarge : TText::ImageNotRecognised),
                          Text(TText::Information), platform::TPromptButtons::Ok, platform::TPromptIcon::Information);
        return false;
    }
    return m_pModel->PasteBoard(result.m_aBoard, bMirror);
}

void TMainWindow::OpenFile(const QString& sPath) {
    const std::wstring s = WideOfQtPath(sPath);
    OpenProblemFile(&s, false);
    WindowState().ClearHistory();
    RestartHistory();
    MenusChanged();
    Repaint();
}

// The file commands empty the viewing history; it starts again at the problem now shown. A command
// that ended before touching the file (cancelled, refused) keeps the history it had.
void TMainWindow::RestartHistory() {
    MainWindowState& state = WindowState();
    if (!state.m_vViewingHistory.empty()) return;
    if (const TChessProblem* p = CurrentProblem()) state.PushHistory(p->m_nId);
}

void TMainWindow::StartRun(const TRunStart& start) {
    if (m_pModel->StartSolving(start)) m_progressTimer.start();
    MenusChanged();
    m_pView->update();
}

void TMainWindow::ShowHelpText(bool bReadme) {
    const THelpFile eFile = bReadme ? THelpFile::Readme : THelpFile::QuickStart;
    const auto vFolders = HelpFolders(std::filesystem::current_path(),
                                      platform::GetProcessModuleName(platform::GetCurrentProcessId()));
    std::string sError;
    const std::optional<std::filesystem::path> path = FindHelpFile(eFile, GetLanguageIndex(), vFolders);
    const std::optional<std::wstring> sText = path ? ReadHelpText(*path, sError) : std::nullopt;
    if (!sText) {
        platform::AskUser(Text(TText::HelpFileMissing) + platform::Utf8ToWide(HelpFileName(eFile, GetLanguageIndex())), Text(TText::Error),
                          platform::TPromptButtons::Ok, platform::TPromptIcon::Error);
        return;
    }
    // The program's own viewer: plain text, read only, one window per request. The texts are
    // broken into lines of up to 100 characters already: shown in a fixed-width font, unwrapped,
    // in a window wide enough for such a line (a longer one scrolls sideways).
    auto* pDialog = new QDialog(this);
    pDialog->setObjectName(QStringLiteral("helpViewer"));
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    pDialog->setWindowTitle(QString::fromStdString(path->filename().string()));
    auto* pEdit = new QPlainTextEdit(pDialog);
    pEdit->setReadOnly(true);
    pEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    pEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    pEdit->setPlainText(Q(*sText));
    auto* pLayout = new QVBoxLayout(pDialog);
    pLayout->addWidget(pEdit);
    const int nTextWidth = pEdit->fontMetrics().horizontalAdvance(QString(100, QLatin1Char('M')));
    int nWidth = nTextWidth + 2 * pEdit->frameWidth() + 2 * int(pEdit->document()->documentMargin()) +
                 pEdit->verticalScrollBar()->sizeHint().width() + pLayout->contentsMargins().left() +
                 pLayout->contentsMargins().right() + 4;
    // Within the screen with its frame (at 1024x600 and 144 DPI it ran 840 pixels high, off the
    // bottom with its sideways scroll bar).
    const QSize area = FittingDialogSize(this);
    pDialog->resize(std::min(std::max(640, nWidth), area.width()), std::min(560, area.height()));
    pDialog->setMaximumSize(area);
    pDialog->show();
}

void TMainWindow::keyPressEvent(QKeyEvent* pEvent) {
    // Escape stops what Stop stops: a run of the shown problem (paused or not) or one left
    // behind, the walk through the main variant or a variant presented move by move, a regression
    // run, a job on the tables, a search of problems. An open editor or box takes its own Escape
    // first, and so does a dialog or question of the work.
    if (pEvent->key() == Qt::Key_Escape && IsEnabled(kCmdStop)) {
        RunCommand(kCmdStop);
        return;
    }
    // F5 on a variant presented move by move (the menu's solve is off meanwhile): a paused one
    // goes on, as Resume does; a running one ends, as at the start button, and the position it
    // leaves is solved.
    if (pEvent->key() == Qt::Key_F5 && pEvent->modifiers() == Qt::NoModifier && m_pModel->IsPresentingVariant() &&
        m_pModel->MainVariantWalk() == TMainVariantWalk::Off) {
        if (m_pModel->IsPresentationPaused()) {
            RunCommand(kCmdResume);
            return;
        }
        RunCommand(kCmdStop);
        RunCommand(kCmdSolve);
        return;
    }
    // The key of an edit reaches here while its menu item is off: during a regression run the
    // window says why the edit is not made.
    if (m_pModel->IsRegressionRunActive())
        for (const auto& [nId, pAction] : m_mapActions)
            if (EditsTheProblem(nId) && !pAction->isEnabled() &&
                pAction->shortcuts().contains(QKeySequence(pEvent->keyCombination()))) {
                RunCommand(nId);
                return;
            }
    // F3 and Shift+F3 reach here while the menu's find-next and find-previous are off. Off only
    // because nothing was found yet, the navigation says that no problem matches; off for any
    // other reason (a regression run, a file being read), the key does nothing, as the menu.
    if (pEvent->key() == Qt::Key_F3 && (pEvent->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
        const bool bBackwards = (pEvent->modifiers() & Qt::ShiftModifier) != 0;
        TMenuContext c = MenuContext();
        c.m_bHasFound = true;
        if (IsCommandEnabled(bBackwards ? kCmdFindPrevious : kCmdFindNext, c))
            m_pModel->GoToFoundProblem(bBackwards ? TFindStep::Previous : TFindStep::Next);
        return;
    }
    // Ctrl+F5 and Ctrl+Shift+F5 reach here while their menu items are off. Off only because Black
    // is to move (the heuristics are White's), the box says so and what F5 does there instead.
    if (pEvent->key() == Qt::Key_F5 && (pEvent->modifiers() & ~Qt::ShiftModifier) == Qt::ControlModifier) {
        const bool bAll = (pEvent->modifiers() & Qt::ShiftModifier) != 0;
        TMenuContext c = MenuContext();
        if (c.m_bWhiteToMove) return;
        c.m_bWhiteToMove = true;
        if (IsCommandEnabled(bAll ? kCmdSolveAllHeuristics : kCmdSolveHeuristics, c))
            platform::AskUser(Text(TText::HeuristicsNeedWhiteToMove), Text(TText::Information), platform::TPromptButtons::Ok,
                              platform::TPromptIcon::Information);
        return;
    }
    QMainWindow::keyPressEvent(pEvent);
}

void TMainWindow::QuitWithoutAsking(const std::string& sWhy) {
    if (!m_bQuitWithoutAsking) {
        m_bQuitWithoutAsking = true;
        m_pModel->SetQuittingWithoutAsking();
        if (!sWhy.empty()) platform::WriteLog(sWhy);
        // No box may wait for a user from here on: each question takes its negative answer (the
        // log records it).
        platform::SetPrompt(std::make_shared<platform::THeadlessPrompt>(platform::TPromptAnswer::No));
    }
    // What is open goes first, innermost first, as its Cancel leaves it; the caller of each then
    // goes on, and the window closes once nothing modal is left.
    if (QWidget* pModal = QApplication::activeModalWidget()) {
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
            QAbstractButton* pButton = pBox->button(QMessageBox::Cancel);
            if (!pButton) pButton = pBox->button(QMessageBox::No);
            if (!pButton) pButton = pBox->button(QMessageBox::Ok);
            if (pButton) pButton->click();
            else pBox->reject();
        } else if (auto* pProgress = qobject_cast<QProgressDialog*>(pModal)) {
            pProgress->cancel();
        } else if (auto* pDialog = qobject_cast<QDialog*>(pModal)) {
            pDialog->reject();
        } else {
            pModal->close();
        }
        QTimer::singleShot(20, this, [this] { QuitWithoutAsking({}); });
        return;
    }
    if (QWidget* pPopup = QApplication::activePopupWidget()) pPopup->close();
    close();
}

void TMainWindow::closeEvent(QCloseEvent* pEvent) {
    // A register file being saved or loaded is asked about: Yes stops it (a save leaves its file as
    // it was) and the window closes once it has ended, with the questions of any close.
    if (m_pModel->IsRegisterFileWorkGoing()) {
        // A stop signal's quit cannot ask: it stops the work as a Yes would.
        bool bQuit = m_bQuitWithoutAsking || m_bCloseAfterRead;
        if (!bQuit)
            bQuit = platform::AskUser(SelectLangText(L"Trwa zapis lub wczytywanie pliku rejestru. Zatrzymać je i zamknąć program?",
                                                     L"A register file is being saved or loaded. Stop it and quit?",
                                                     L"Триває запис або завантаження файлу реєстру. Зупинити і вийти?"),
                                      Text(TText::Question), platform::TPromptButtons::YesNo,
                                      platform::TPromptIcon::Question) == platform::TPromptAnswer::Yes;
        // The work's account of the stop goes to the log, not into a box the quit would wait on;
        // told before the stop itself, so that the work never sees one without the other.
        if (bQuit && m_pRegisterWork) m_pRegisterWork->m_bQuiet = true;
        if (bQuit) m_bCloseAfterRead = true;
        if (bQuit && m_pWorkStop) *m_pWorkStop = true;
        pEvent->ignore();
        return;
    }
    // A file being read is stopped first (the open file stays as it was); the window closes as
    // soon as the read has ended.
    if (m_pModel->IsReadingFile()) {
        m_bCloseAfterRead = true;
        if (m_pWorkStop) *m_pWorkStop = true;
        pEvent->ignore();
        return;
    }
    if (m_bQuitWithoutAsking) {
        // The runs stop as at a quit (an analysis's autosave is moved aside as its end moves it),
        // then what a save would have written is kept where the next start finds it.
        m_pModel->EndRegressionNow();
        m_pModel->Shutdown();
        // Said on the standard error as well: the log may not be writable either, and whoever
        // sent the signal from a terminal learns where the changes went.
        std::string sError;
        const std::filesystem::path kept = m_pModel->KeepUnsavedForNextStart(sError);
        if (!kept.empty()) {
            platform::WriteLog("Unsaved changes kept for the next start in %s", kept.string());
            std::cerr << "tarnwick: unsaved changes kept for the next start in " << kept.string() << std::endl;
        } else if (!sError.empty()) {
            const std::string sFile = OpenCollection().Path().empty() ? std::string("the window")
                                                                      : platform::PathBytes(OpenCollection().Path());
            const std::string sLost = "the unsaved changes of " + sFile + " could not be kept and are lost: " + sError;
            platform::WriteLog("Unsaved changes could not be kept: %s", sLost);
            std::cerr << "tarnwick: " << sLost << std::endl;
            m_bUnsavedLost = true;
        }
        SavePlace();
        AcceptClose(*pEvent);
        return;
    }
    // A regression run is asked about first, and ends on Yes before anything else: a problem
    // mirrored for its pass is put back before the question about unsaved changes can write it.
    const bool bRegression = m_pModel->IsRegressionRunActive();
    if (bRegression && !ConfirmQuitWhileSearching(m_pModel->GetRunningSearchCount(), true)) {
        pEvent->ignore();
        return;
    }
    m_pModel->EndRegressionNow();
    // Unsaved changes first (Yes saves, No quits without saving, Cancel keeps the program
    // open), then running searches.
    if (AskToSaveChangesBeforeQuit() == kCancelled) {
        pEvent->ignore();
        return;
    }
    if (!bRegression && !ConfirmQuitWhileSearching(m_pModel->GetRunningSearchCount())) {
        // The quit does not happen: the changes its No left unsaved are changes like any other
        // again (the next quit asks, a stop signal keeps them).
        WindowState().m_oDeclined.reset();
        pEvent->ignore();
        return;
    }
    // Every solver thread has ended before the window goes.
    m_pModel->Shutdown();
    // The questions were answered: a kept set opened again is saved or dropped now.
    m_pModel->RemoveReopenedSetAtQuit();
    SavePlace();
    AcceptClose(*pEvent);
}

void TMainWindow::AcceptClose(QCloseEvent& event) {
    event.accept();
    // The program ends with its window, whatever else the system still counts as shown: in the
    // first moments of a start the window's last-window test may find the window not yet shown
    // and end nothing, leaving a program without a window.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

}  // namespace tarnwick::ui
