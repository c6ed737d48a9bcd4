// The painted client area: its inline controls, its tooltips, the start-up screen, the endgame
// tables and online answers it shows, and the menus of the move list.
#include "ui/board/board_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "online/lichess_lookup.h"
#include "platform/log.h"
#include "platform/text.h"
#include "problem/fen_check.h"
#include "problem/text_utils.h"
#include "solving/table_use.h"
#include "ui/board/paint_utils.h"
#include "ui/main_window.h"
#include "ui/model/board_geometry.h"
#include "ui/model/shown_position_checks.h"
#include "ui/model/table_details.h"
#include "ui/model/texts.h"
#include "ui/model/tooltips.h"

namespace tarnwick::ui {

namespace {

// The layout rectangle an inline control was placed over (a QRect), kept on the control itself.
constexpr const char* kLayoutRectProperty = "tarnwickLayoutRect";

}  // namespace

TBoardView::TBoardView(TMainWindow& window) : QWidget(&window), m_window(window) {
    // The layout is drawn to the view's size (down to half its own): the board and the panels take
    // the room the window has.
    setMinimumSize(int(kClientWidth * kLeastClientScale), int(kClientHeight * kLeastClientScale));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true);   // the progress panel answers the hovering mouse
    // A click anywhere on it (the status area too) gives it the keyboard, so that the window's
    // keys (Ctrl+C among them) reach the menus again after an inline box had it; Tab reaches its
    // controls one by one.
    setFocusPolicy(Qt::StrongFocus);
}

void TBoardView::CreateRemainingMovesBox() {
    // The window's control 502, made once through the inline controls; a box left by an earlier
    // window (its widget gone) is made again.
    MainWindowState& state = WindowState();
    const auto Find = [this] { return findChild<QCheckBox*>(QStringLiteral("inlineControl502"), Qt::FindDirectChildrenOnly); };
    if (state.m_pRemainingMovesCheckBox && !Find()) state.m_pRemainingMovesCheckBox.reset();
    CreateRemainingMovesCheckBox();
    m_pRemainingMoves = Find();
    if (!m_pRemainingMoves) return;
    m_pRemainingMoves->setObjectName(QStringLiteral("remainingMoves"));
    // Tab reaches it after the painted controls; Space checks it. Its menu item shows its state.
    m_pRemainingMoves->setFocusPolicy(Qt::StrongFocus);
    connect(m_pRemainingMoves, &QCheckBox::toggled, this, [this] {
        update();
        m_window.MenusChanged();
    });
    ApplyLanguage();
    PlaceRemainingMovesBox();
}

bool TBoardView::RemainingMovesChecked() const {
    const auto& pBox = WindowState().m_pRemainingMovesCheckBox;
    return pBox && pBox->IsChecked();
}

void TBoardView::resizeEvent(QResizeEvent* pEvent) {
    QWidget::resizeEvent(pEvent);
    Relayout();
}

double TBoardView::Scale() const {
    return ClientScale(width(), height(), m_window.IsPanelEnlarged() ? m_window.PanelGrowth() : 0, m_nPanelNeed);
}

QSize TBoardView::LayoutSize() const {
    const double fScale = Scale();
    return QSize(LayoutLength(width(), fScale), LayoutLength(height(), fScale));
}

TRect TBoardView::PanelRect() const noexcept {
    const QSize layout = LayoutSize();
    return ProgressPanelRect(layout.width(), layout.height());
}

QRect TBoardView::WidgetRect(const TRect& r) const {
    const double fScale = Scale();
    const QPoint topLeft(int(std::lround(r.m_nLeft * fScale)), int(std::lround(r.m_nTop * fScale)));
    const QPoint end(int(std::lround((r.m_nLeft + r.m_nWidth) * fScale)), int(std::lround((r.m_nTop + r.m_nHeight) * fScale)));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

QPoint TBoardView::WidgetPoint(QPoint pt) const {
    const double fScale = Scale();
    // The middle of the layout's pixel, so that the point maps back onto it.
    return QPoint(int((pt.x() + 0.5) * fScale), int((pt.y() + 0.5) * fScale));
}

QPoint TBoardView::LayoutPoint(QPointF pt) const {
    const double fScale = Scale();
    return QPoint(int(std::floor(pt.x() / fScale)), int(std::floor(pt.y() / fScale)));
}

void TBoardView::Relayout() {
    for (QWidget* pChild : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (const QVariant rect = pChild->property(kLayoutRectProperty); rect.isValid()) {
            const QRect r = rect.toRect();
            PlaceInlineControl(*pChild, TRect{r.x(), r.y(), r.width(), r.height()});
        }
    PlaceRemainingMovesBox();
    update();
}

void TBoardView::PlaceInlineControl(QWidget& control, const TRect& r) {
    control.setProperty(kLayoutRectProperty, R(r));
    // Its text as large as the layout's around it.
    const double fScale = Scale();
    QFont font = QApplication::font(&control);
    if (fScale != 1.0) {
        if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * fScale);
        else font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * fScale))));
    }
    control.setFont(font);
    QRect place = WidgetRect(r);
    // A drop-down box keeps the height its text needs; its list opens below it.
    if (const auto* pCombo = qobject_cast<QComboBox*>(&control)) place.setHeight(pCombo->sizeHint().height());
    control.setGeometry(place);
}

void TBoardView::PlaceRemainingMovesBox() {
    if (!m_pRemainingMoves) return;
    // The remaining-moves box right of the panel, whole, centred on the panel's first line pair
    // (and within the view where the layout is drawn small).
    const TRect panel = PanelRect();
    const QRect room = WidgetRect(TRect{panel.m_nLeft + panel.m_nWidth + 2, panel.m_nTop, 26, kProgressPanel.m_nHeight});
    const QSize box = m_pRemainingMoves->sizeHint().boundedTo(QSize(26, kProgressPanel.m_nHeight));
    m_pRemainingMoves->setGeometry(std::min(room.left(), width() - box.width()), room.top() + (room.height() - box.height()) / 2,
                                   box.width(), box.height());
}

void TBoardView::ApplyLanguage() {
    if (m_pRemainingMoves) m_pRemainingMoves->setToolTip(Q(Text(TText::RemainingMovesTip)));
}

QSize TBoardView::sizeHint() const { return QSize(kClientWidth, kClientHeight); }

bool TBoardView::event(QEvent* pEvent) {
    switch (pEvent->type()) {
    case QEvent::ShortcutOverride:
        // The keys a control of the keyboard's takes go to it, not to the menus' shortcuts.
        if (TakesKeyBeforeShortcuts(*static_cast<QKeyEvent*>(pEvent))) {
            pEvent->accept();
            return true;
        }
        return QWidget::event(pEvent);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        // The mouse used: the keyboard's frame goes until the next Tab.
        if (pEvent->type() == QEvent::MouseButtonPress && m_oKeyStop) {
            m_oKeyStop.reset();
            update();
        }
        // The handlers read the layout's point under the pointer (the global point stays).
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        QMouseEvent inLayout(pMouse->type(), QPointF(LayoutPoint(pMouse->position())), pMouse->scenePosition(),
                             pMouse->globalPosition(), pMouse->button(), pMouse->buttons(), pMouse->modifiers(),
                             pMouse->pointingDevice());
        const bool bHandled = QWidget::event(&inLayout);
        pEvent->setAccepted(inLayout.isAccepted());
        return bHandled;
    }
    case QEvent::ToolTip: break;
    default: return QWidget::event(pEvent);
    }
    const auto* pHelp = static_cast<QHelpEvent*>(pEvent);
    const QPoint ptLayout = LayoutPoint(pHelp->pos());
    const int x = ptLayout.x(), y = ptLayout.y();
    TWindowModel& model = m_window.Model();
    const platform::TRect rNumber = model.ProblemNumberFieldRect();
    const platform::TRect rDescription = model.DescriptionStripRect();
    if (!m_sKeysTip.isEmpty() && m_rKeysLine.Contains(x, y)) {
        QToolTip::showText(pHelp->globalPos(), m_sKeysTip, this);
        return true;
    }
    for (const auto& [rCell, sComment] : m_vCommentTips) {
        if (rCell.Contains(x, y) && !m_rMainVariantMark.Contains(x, y)) {
            QToolTip::showText(pHelp->globalPos(), Q(sComment), this);
            return true;
        }
    }
    // The move list: branch markers, then the moves (a click plays up to the move, a right click
    // comments it), then the main-variant mark.
    // The main-variant mark stands over the right end of a Black move's cell: it comes first, as
    // for the clicks.
    std::optional<TText> oListTip;
    if (m_rMainVariantMark.Contains(x, y)) oListTip = TText::MainVariantMarkTip;
    for (const TBranchMarker& marker : m_vBranchMarkers)
        if (!oListTip && marker.m_rect.Contains(x, y)) oListTip = TText::BranchMarkerTip;
    for (const auto& [rCell, nPly] : m_vMoveCells)
        if (!oListTip && rCell.Contains(x, y)) oListTip = TText::MoveCellTip;
    if (m_rPeek.Contains(x, y)) {
        QToolTip::showText(pHelp->globalPos(), Q(TipText(TTip::PeekedThread, GetLanguageIndex())), this);
        return true;
    }
    // A status or progress text cut to the panel: the whole text.
    if (!oListTip && !m_sPanelTip.isEmpty() && PanelRect().Contains(x, y)) {
        QToolTip::showText(pHelp->globalPos(), m_sPanelTip, this);
        return true;
    }
    if (oListTip) {
        QToolTip::showText(pHelp->globalPos(), Q(Text(*oListTip)), this);
        return true;
    }
    // The tools that do nothing during a run keep their tooltips for when they work again.
    const bool bBusy = model.IsSolvingCurrentProblem() || model.IsTableJobRunning() || model.IsFindingProblems() ||
                       model.IsRegressionRunActive();
    std::optional<TTip> oTip;
    if (m_rRegisterSize.Contains(x, y)) oTip = TTip::RegisterSize;
    else if (kPreviousButton.Contains(x, y)) oTip = TTip::Previous;
    else if (kNextButton.Contains(x, y)) oTip = TTip::Next;
    else if (m_rArrows.Contains(x, y)) {
        if (!bBusy) oTip = TTip::Stipulation;
    }
    else if (y < 30 && x >= rNumber.m_nLeft && x < rNumber.m_nRight) oTip = TTip::ProblemNumber;
    else if (y < 30 && x >= rDescription.m_nLeft && x < rDescription.m_nRight) oTip = TTip::Description;
    else if (kStartButton.Contains(x, y)) oTip = TTip::Start;
    else if (kHandTool.Contains(x, y)) {
        if (!bBusy) oTip = TTip::PositionSetting;
    }
    else if (kTakeBackButton.Contains(x, y) && !model.Line().AtStart()) oTip = TTip::TakeBack;
    else if (kRedoButton.Contains(x, y) && !model.Line().RedoList().empty()) oTip = TTip::Redo;
    else if (kSaveButton.Contains(x, y) && model.Problem() && IsCollectionUnsaved()) oTip = TTip::Save;
    else if (kOptionsButton.Contains(x, y)) oTip = TTip::Options;
    // Like the button itself, its tooltip is there only while the count can be changed.
    else if (kThreadButton.Contains(x, y) && !model.IsSolvingCurrentProblem()) oTip = TTip::ThreadCount;
    else if (PanelRect().Contains(x, y)) {
        if (!bBusy) oTip = TTip::PanelSize;
    } else if (kAddTagButton.Contains(x, y)) {
        const TChessProblem* p = model.Problem();
        QToolTip::showText(pHelp->globalPos(), Q(TagTipText(p ? p->m_setTags : std::set<std::wstring>{}, GetLanguageIndex())), this);
        return true;
    }
    if (oTip)
        QToolTip::showText(pHelp->globalPos(), Q(TipText(*oTip, GetLanguageIndex())), this);
    else
        QToolTip::hideText();
    return true;
}

void TBoardView::BeginStartupScreen() {
    m_bStartup = true;
    m_nStartupCount = 0;
    repaint();
}

void TBoardView::SetStartupCount(std::size_t nRead) {
    m_nStartupCount = nRead;
    // The count is painted at once, four times a second.
    if (nRead == 1 || m_startupPainted.elapsed() >= 250) repaint();
}

void TBoardView::EndStartupScreen() {
    m_bStartup = false;
    update();
}

tables::TGlobalRegisterMap& TBoardView::Tables() {
    if (!m_pTables) {
        m_pTables = std::make_unique<tables::TGlobalRegisterMap>(TableFoldersOfOptions(std::filesystem::current_path()));
    }
    return *m_pTables;
}

std::shared_ptr<const tables::TGlobalRegister> TBoardView::ShownDisplayRegister() {
    const TWindowModel& model = m_window.Model();
    const TChessboard* pShown = model.ShownPosition();
    // A position whose derived fields are broken (an invalid one left position setting) has no
    // values to look up.
    if (!pShown || model.IsSettingPosition() || !HasValidDerivedFields(*pShown)) return nullptr;
    return DisplayRegister(*pShown, Tables());
}

void TBoardView::LoadShownProblemsOnlineCache() {
    // When another problem is shown (and no search runs): the answers of the last one go, and
    // those its cache file keeps come in, so that they are not asked for again.
    TWindowModel& model = m_window.Model();
    const TChessProblem* pProblem = model.Problem();
    const TChessboard* pStart = pProblem ? pProblem->GetPosition() : nullptr;
    if (!pStart || model.SolveState() != TSolveState::Idle || !Options().m_bOnlineTablebase) return;
    const std::string sFile = LiChessCacheFileOf(*pStart);
    if (sFile == m_sOnlineCacheFile) return;
    m_sOnlineCacheFile = sFile;
    m_sAskedQuery.clear();
    ClearLiChessCache();
    if (CountMenOnBoard(*pStart) > kOnlineMaxMen || Options().m_nLichessLevels < 0) return;
    for (const std::string& sMessage : LoadLiChessCache(*pStart).m_vMessages) {
        platform::WriteLog("Online tablebase: %s", sMessage);
        model.SetStatusText(platform::Utf8ToWide(sMessage));
    }
}

std::shared_ptr<const TablebaseAnswer> TBoardView::ShownOnlineAnswer() const {
    const TWindowModel& model = m_window.Model();
    const TChessboard* pShown = model.ShownPosition();
    if (!pShown || model.IsSettingPosition() || CountMenOnBoard(*pShown) > kOnlineMaxMen) return nullptr;
    return FindCachedLiChessAnswer(*pShown);
}

void TBoardView::RequestOnlineAnswer() {
    TWindowModel& model = m_window.Model();
    LoadShownProblemsOnlineCache();
    const TChessboard* pShown = model.ShownPosition();
    if (!pShown || model.IsSolvingCurrentProblem() || model.IsSettingPosition() || !IsOnlineLookupAllowed(*pShown)) return;
    if (FindCachedLiChessAnswer(*pShown)) return;
    const std::string sQuery = GetLiChessQuery(*pShown, 0);
    // One request per position; none while another lookup is pending (the window never waits).
    if (sQuery == m_sAskedQuery || !WaitForLiChessIdle(0)) return;
    m_sAskedQuery = sQuery;
    QPointer<TBoardView> pView(this);
    StartLiChessLookup(*pShown, [pView](const std::string&, std::uint8_t) {
        if (QCoreApplication* pApp = QCoreApplication::instance())
            QMetaObject::invokeMethod(pApp, [pView] {
                if (pView) pView->update();
            }, Qt::QueuedConnection);
    });
}

std::vector<TRect> TBoardView::BranchMarkerRects() const {
    std::vector<TRect> v;
    for (const TBranchMarker& marker : m_vBranchMarkers) v.push_back(marker.m_rect);
    return v;
}

void TBoardView::FillVariantMenu(QMenu& menu, bool bContextMenu) {
    TWindowModel& model = m_window.Model();
    const TMenuContext c = m_window.MenuContext();
    // Saving, showing, animating, then renaming and removing, each pair of main variant and a
    // chosen one together; each item enabled by the window's rule for its command.
    const auto Add = [&](TText eText, std::uint16_t nId, auto fn) {
        QAction* pAction = menu.addAction(Q(Text(eText)));
        pAction->setEnabled(IsCommandEnabled(nId, c));
        connect(pAction, &QAction::triggered, this, [this, nId, fn] {
            if (m_window.IsEnabled(nId)) fn();
        });
    };
    const auto Box = [this](TVariantCommand eCommand) { return [this, eCommand] { m_window.Model().OpenVariantBox(eCommand); }; };
    Add(bContextMenu ? TText::SaveAsMainVariantMenu : TText::SaveMovesAsMainVariantMenu, kCmdSaveAsMainVariant, [this] {
        m_window.Model().SaveMovesAsMainVariant();
        m_window.MenusChanged();
    });
    Add(bContextMenu ? TText::SaveVariantAsMenu : TText::SaveMovesAsVariantMenu, kCmdSaveAsVariant, Box(TVariantCommand::Save));
    menu.addSeparator();
    Add(TText::ShowMainVariantMenu, kCmdShowMainVariant, [this] {
        m_window.Model().ShowMainVariant();
        m_window.MenusChanged();
    });
    Add(TText::ShowVariantMenu, kCmdShowVariant, Box(TVariantCommand::Show));
    menu.addSeparator();
    Add(bContextMenu ? TText::AnimateMainVariantMenu : TText::AnimateMainVariantBarMenu, kCmdAnimateMainVariant, [this] {
        TWindowModel& m = m_window.Model();
        if (const TVariant* pMain = m.Problem() ? m.Problem()->FindMainVariant(GetLanguageIndex()) : nullptr)
            if (m.StartVariantPresentation(pMain->GetName())) m_window.StartPresentationTimer();
        m_window.MenusChanged();
    });
    Add(TText::AnimateVariantMenu, kCmdAnimateVariant, Box(TVariantCommand::Animate));
    Add(bContextMenu ? TText::StopAnimatingVariantMenu : TText::StopVariantAnimationMenu, kCmdStopAnimation, [this] {
        m_window.Model().StopVariantPresentation();
        m_window.MenusChanged();
    });
    menu.addSeparator();
    // The variant the line follows further than the main one, named when the menu opened.
    if (bContextMenu && model.VariantToRename() != nullptr)
        Add(TText::RenameVariantMenu, kCmdRenameVariant, [this] { (void)m_window.Model().OpenRenameVariantBox(); });
    else if (bContextMenu)
        menu.addAction(Q(Text(TText::RenameVariantMenu)))->setEnabled(false);
    Add(TText::RemoveVariantMenu, kCmdRemoveVariant, Box(TVariantCommand::Remove));
}

bool TBoardView::MoveListContextMenu(int x, int y, const QPoint& ptGlobal) {
    TWindowModel& model = m_window.Model();
    const TChessProblem* pProblem = model.Problem();
    if (!pProblem || !model.ShownPosition() || model.IsSolvingCurrentProblem()) return false;
    auto popup = [this, &ptGlobal](QMenu* pMenu) {
        pMenu->setAttribute(Qt::WA_DeleteOnClose);
        pMenu->popup(ptGlobal);
    };
    // The main-variant mark (first: it stands over the right end of a Black move's cell): store the
    // moves played as the main variant, replay or animate it, or the variant box.
    if (m_rMainVariantMark.Contains(x, y)) {
        auto* pMenu = new QMenu(this);
        pMenu->setObjectName(QStringLiteral("mainVariantMenu"));
        FillVariantMenu(*pMenu, true);
        popup(pMenu);
        return true;
    }
    // A branch marker: the variants through that ply, to replay up to a move or whole.
    for (const TBranchMarker& marker : m_vBranchMarkers) {
        if (!marker.m_rect.Contains(x, y)) continue;
        TVariantList vVariants;
        for (const std::wstring& sName : marker.m_vNames)
            if (const auto it = pProblem->m_mapVariants.find(sName); it != pProblem->m_mapVariants.end())
                vVariants.push_back(&it->second);
        model.SetVariantsMenu(
            BuildVariantsMenu(vVariants, marker.m_nPly, model.Line().Start().WhiteToMove(), GetLanguageIndex()));
        if (model.VariantsMenu().empty()) return true;
        auto* pMenu = new QMenu(this);
        pMenu->setObjectName(QStringLiteral("variantsMenu"));
        for (const TVariantMenuItem& item : model.VariantsMenu()) {
            if (item.m_sText.empty()) {
                pMenu->addSeparator();
                continue;
            }
            const std::uint16_t nId = item.m_nId;
            connect(pMenu->addAction(Q(item.m_sText)), &QAction::triggered, this, [this, nId] {
                m_window.Model().RunVariantsMenuCommand(nId);
                m_window.MenusChanged();
            });
        }
        popup(pMenu);
        return true;
    }
    // A move: its comment, when it belongs to a variant.
    for (const auto& [rCell, nPly] : m_vMoveCells) {
        if (!rCell.Contains(x, y)) continue;
        if (!model.CommentTargetAt(nPly)) {
            model.BeginMoveCommentEditing(nPly);   // tells the user why not
            return true;
        }
        auto* pMenu = new QMenu(this);
        pMenu->setObjectName(QStringLiteral("commentMenu"));
        const std::size_t nTarget = nPly;
        connect(pMenu->addAction(Q(Text(TText::CommentMoveMenu))), &QAction::triggered, this, [this, nTarget] {
            m_window.Model().BeginMoveCommentEditing(nTarget);
        });
        popup(pMenu);
        return true;
    }
    return false;
}

// ================================================================================================
// The main window.


}  // namespace tarnwick::ui
