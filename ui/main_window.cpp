#include "ui/main_window.h"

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

#include "tables/global_register.h"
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
#include "ui/table_copy_keys.h"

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

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }
QString Q(const std::string& s) { return QString::fromStdString(s); }
QRect R(const TRect& r) { return QRect(r.m_nLeft, r.m_nTop, r.m_nWidth, r.m_nHeight); }

const QColor kHighlight(34, 204, 34);
const QColor kIllegalTarget(255, 0, 0);
const QColor kSettingHighlight(128, 128, 255);
const QColor kSettingPanel(195, 227, 235);
const QColor kTestPositionColour(0, 128, 0);

// Blue dashes, their gaps light blue, two pixels wide.
void DrawDashedFrame(QPainter& painter, const QRect& rect) {
    const TDashedFrame frame = DashedFrame(TRect{rect.left(), rect.top(), rect.width(), rect.height()});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& [vLines, colour] : {std::pair{&frame.m_vFirst, QColor(0, 0, 242)}, std::pair{&frame.m_vSecond, kSettingPanel}}) {
        painter.setPen(QPen(colour, 0));
        for (const TPixelLine& l : *vLines) painter.drawLine(l.m_nX1, l.m_nY1, l.m_nX2, l.m_nY2);
    }
    painter.restore();
}

void DrawButton(QPainter& painter, const TRect& r, const QString& sText, bool bEnabled) {
    painter.setPen(bEnabled ? QColor(60, 60, 60) : QColor(190, 190, 190));
    painter.setBrush(bEnabled ? QColor(235, 240, 250) : QColor(245, 245, 245));
    painter.drawRoundedRect(R(r).adjusted(1, 1, -2, -2), 4, 4);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(R(r), Qt::AlignCenter, sText);
}

// The client area in a scrolled frame: on a screen smaller than the painted controls (a small
// laptop, large fonts) the window fits the screen and the rest scrolls into sight. It asks for
// the whole client area, so that a screen with room shows everything at once.
class TClientArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    [[nodiscard]] QSize sizeHint() const override {
        const int nFrame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(nFrame, nFrame) : QScrollArea::sizeHint();
    }
};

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
// The painted client area.

TBoardView::TBoardView(TMainWindow& window) : QWidget(&window), m_window(window) {
    // The smallest size holds every control; a larger window gives the progress panel more room.
    setMinimumSize(kClientWidth, kClientHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true);   // the progress panel answers the hovering mouse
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
    m_pRemainingMoves->setFocusPolicy(Qt::NoFocus);
    connect(m_pRemainingMoves, &QCheckBox::toggled, this, [this] { update(); });
    ApplyLanguage();
    PlaceRemainingMovesBox();
}

bool TBoardView::RemainingMovesChecked() const {
    const auto& pBox = WindowState().m_pRemainingMovesCheckBox;
    return pBox && pBox->IsChecked();
}

void TBoardView::resizeEvent(QResizeEvent* pEvent) {
    QWidget::resizeEvent(pEvent);
    PlaceRemainingMovesBox();
}

void TBoardView::PlaceRemainingMovesBox() {
    if (!m_pRemainingMoves) return;
    // The remaining-moves box right of the panel, whole, centred on the panel's first line pair.
    const TRect panel = PanelRect();
    const QSize box = m_pRemainingMoves->sizeHint().boundedTo(QSize(26, kProgressPanel.m_nHeight));
    m_pRemainingMoves->setGeometry(panel.m_nLeft + panel.m_nWidth + 2, panel.m_nTop + (kProgressPanel.m_nHeight - box.height()) / 2,
                                   box.width(), box.height());
}

void TBoardView::ApplyLanguage() {
    if (m_pRemainingMoves) m_pRemainingMoves->setToolTip(Q(Text(TText::RemainingMovesTip)));
}

QSize TBoardView::sizeHint() const { return QSize(kClientWidth, kClientHeight); }

bool TBoardView::event(QEvent* pEvent) {
    if (pEvent->type() != QEvent::ToolTip) return QWidget::event(pEvent);
    const auto* pHelp = static_cast<QHelpEvent*>(pEvent);
    const int x = pHelp->pos().x(), y = pHelp->pos().y();
    TWindowModel& model = m_window.Model();
    const platform::TRect rNumber = model.ProblemNumberFieldRect();
    const platform::TRect rDescription = model.DescriptionStripRect();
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
    const bool bBusy = model.IsSolvingCurrentProblem() || model.IsTableJobRunning() || model.IsSearchRunning() ||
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
    else if (kSaveButton.Contains(x, y) && model.Problem() && IsCurrentProblemModified()) oTip = TTip::Save;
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

namespace {

QImage StartupPicture() {
    // The game's opening position on the program's board, framed, over the program's name.
    std::array<std::uint8_t, 64> aBoard{};
    constexpr std::array<std::uint8_t, 8> aBack{FIG_ROOK, FIG_KNIGHT, FIG_BISHOP, FIG_QUEEN, FIG_KING, FIG_BISHOP, FIG_KNIGHT, FIG_ROOK};
    for (int f = 0; f < 8; ++f) {
        aBoard[std::size_t(f)] = std::uint8_t(FIG_WHITE | aBack[std::size_t(f)]);
        aBoard[std::size_t(8 + f)] = std::uint8_t(FIG_WHITE | FIG_PAWN);
        aBoard[std::size_t(48 + f)] = std::uint8_t(FIG_BLACK | FIG_PAWN);
        aBoard[std::size_t(56 + f)] = std::uint8_t(FIG_BLACK | aBack[std::size_t(f)]);
    }
    const QImage diagram = RenderDiagram(aBoard, 40, true);
    QImage picture(kStartupPicture.m_nWidth, diagram.height() + 60, QImage::Format_ARGB32);
    picture.fill(QColor(173, 216, 230));
    QPainter painter(&picture);
    painter.drawImage(QPoint((picture.width() - diagram.width()) / 2, 0), diagram);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(50, 117, 168));
    painter.drawText(QRect(0, diagram.height() + 10, picture.width(), 45), Qt::AlignCenter | Qt::TextSingleLine,
                     QStringLiteral("Tarnwick"));
    return picture;
}

}  // namespace

void TBoardView::BeginStartupScreen() {
    m_bStartup = true;
    m_nStartupCount = 0;
    repaint();
}

void TBoardView::SetStartupCount(std::size_t nRead) {
    m_nStartupCount = nRead;
    // The reading holds the window's thread: the screen is painted at once, four times a second.
    if (nRead == 1 || m_startupPainted.elapsed() >= 250) repaint();
}

void TBoardView::EndStartupScreen() {
    m_bStartup = false;
    update();
}

void TBoardView::paintEvent(QPaintEvent*) {
    if (m_bStartup) {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(173, 216, 230));
        const QString sText = Q(Text(TText::Initialization)) + QString::number(m_nStartupCount) + QStringLiteral("...");
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(15);
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 160));
        painter.drawText(QRect(5, 5, kClientWidth - 5, 25), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, sText);
        if (m_vStartupTexts.empty() || m_vStartupTexts.back() != sText) m_vStartupTexts.push_back(sText);
        // The start-up picture below the line, in the 380-pixel column at (130, 40).
        static const QImage picture = StartupPicture();
        painter.drawImage(QPoint(kStartupPicture.m_nLeft + (kStartupPicture.m_nWidth - picture.width()) / 2, kStartupPicture.m_nTop),
                          picture);
        m_startupPainted.start();
        return;
    }
    // On a fractional display scale the program's pixel-exact drawing may show faults: the user
    // is told once (after this paint, not inside it).
    if (m_window.ScalingWarningDue()) QTimer::singleShot(0, &m_window, [this] { m_window.OfferScalingWarning(); });
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    TWindowModel& model = m_window.Model();

    // Top strip: arrows, title, description.
    bool bTestPosition = false;
    DrawButton(painter, kPreviousButton, QStringLiteral("\u25C0"), true);
    DrawButton(painter, kNextButton, QStringLiteral("\u25B6"), true);
    if (const TChessProblem* p = model.Problem()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(15);
        font.setBold(true);
        painter.setFont(font);
        // A built-in test position is marked (when the option asks for it): a green title here, a
        // green border along the board's foot and right edge below.
        bTestPosition = Options().m_nUsePredefinedIndications > 1 && p->IsBuiltInTestPosition();
        painter.setPen(bTestPosition ? kTestPositionColour : QColor(Qt::black));
        const QString sTitle = Q(model.ProblemTitle());
        const int nTitleWidth = painter.fontMetrics().horizontalAdvance(sTitle);
        const int nNumberWidth = painter.fontMetrics().horizontalAdvance(QString::number(p->m_nId) + QLatin1Char('.'));
        painter.drawText(QRect(31, 0, 200, 30), Qt::AlignVCenter | Qt::AlignLeft, sTitle);
        painter.setPen(Qt::black);
        // The move-count arrows after the title: the stipulation, changed while setting the position.
        m_rArrows = TRect{31 + nTitleWidth + 2, 0, 22, 30};
        const bool bSetting = model.IsSettingPosition();
        painter.setPen(bSetting ? QColor(40, 70, 160) : QColor(200, 200, 200));
        font.setBold(false);
        font.setPixelSize(10);
        painter.setFont(font);
        painter.drawText(QRect(m_rArrows.m_nLeft, 2, 22, 13), Qt::AlignCenter, QStringLiteral("\u25B2"));
        painter.drawText(QRect(m_rArrows.m_nLeft, 15, 22, 13), Qt::AlignCenter, QStringLiteral("\u25BC"));
        painter.setPen(Qt::black);
        font.setPixelSize(12);
        painter.setFont(font);
        const int nLeft = 31 + nTitleWidth + 30;
        model.SetStripRects({nLeft, 0, 595, 30}, {31, 0, 31 + nNumberWidth, 30});
        // The description, its references and web addresses drawn as links (blue, underlined),
        // fitted to the strip: first names cut, then the text cut with "...", link texts shortened
        // when a cut would split a link.
        m_vLinks.clear();
        const QFontMetrics metrics = painter.fontMetrics();
        const TMeasureText measure = [&metrics](const std::wstring& sText) { return metrics.horizontalAdvance(Q(sText)); };
        std::vector<TStripSegment> vSegments = StripSegments(p->m_sDescription);
        const int nRight = 595, nMax = nRight - nLeft;
        const std::wstring sFitted =
            FitDescriptionText(p->m_sDescription, measure, nMax, vSegments.empty() ? nullptr : &vSegments);
        if (vSegments.empty()) {
            painter.drawText(QRect(nLeft, 0, nMax, 30), Qt::AlignCenter | Qt::TextSingleLine, Q(sFitted));
        } else {
            // Drawn from where centring the whole text would start it, segment by segment.
            const int x0 = nLeft + std::max(0, (nMax - measure(sFitted) + 1) / 2);
            const std::vector<TLinkSlot> vSlots = LayOutDescriptionLinks(vSegments, measure, x0, nRight, 6, 18);
            int x = x0;
            for (std::size_t i = 0; i < vSegments.size() && x < nRight; ++i) {
                const TStripSegment& segment = vSegments[i];
                const auto slot = std::find_if(vSlots.begin(), vSlots.end(), [i](const TLinkSlot& t) { return t.m_nSegment == i; });
                const bool bLink = slot != vSlots.end();
                painter.setPen(bLink ? QColor(0, 0, 255) : QColor(Qt::black));
                painter.save();
                painter.setClipRect(QRect(x, 0, nRight - x, 30));
                painter.drawText(QRect(x, 0, nRight - x + 200, 30), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, Q(segment.m_sText));
                painter.restore();
                if (bLink && slot->m_rect.m_nWidth > 0) {
                    painter.drawLine(slot->m_rect.m_nLeft, 21, slot->m_rect.m_nLeft + slot->m_rect.m_nWidth - 1, 21);
                    m_vLinks.push_back({slot->m_rect, slot->m_sUrl});
                }
                x += measure(segment.m_sText);
            }
            painter.setPen(Qt::black);
        }
    }

    if (const TChessboard* pShown = model.ShownPosition()) {
        // A hovered move of the searched line shows its position.
        if (m_oHoverRow && model.IsSolvingCurrentProblem()) {
            TChessboard peek = *pShown;
            std::memcpy(peek.m_board, m_oHoverRow->m_aBoard.data(), 64);
            PaintBoard(painter, peek);
        } else if (const auto& walk = model.TableWalkBoard()) {
            // The material the disk-status walk verifies now.
            TChessboard peek = *pShown;
            std::memcpy(peek.m_board, walk->data(), 64);
            PaintBoard(painter, peek);
        } else {
            // A result move being shown starts from the board before it.
            const TChessboard* pBefore = model.ResultMoveBoard();
            PaintBoard(painter, pBefore ? *pBefore : *pShown);
        }
        if (bTestPosition) {
            painter.setPen(QPen(kTestPositionColour, 1));
            for (int k = 0; k < 2; ++k) {
                painter.drawLine(k, 430 + k, 400 + k, 430 + k);
                painter.drawLine(400 + k, 430 + k, 400 + k, 30 + k);
            }
        }
    }
    PaintSidePanel(painter);
    PaintProgressPanel(painter);
}

void TBoardView::PaintBoard(QPainter& painter, const TChessboard& node) {
    const TWindowModel& model = m_window.Model();
    const bool bRotated = model.IsRotated();
    const bool bSetting = model.IsSettingPosition();
    for (int sq = 0; sq < 64; ++sq) {
        const QRect r = R(SquareRect(sq, bRotated));
        const bool bLight = ((FileOf(sq) + RankOf(sq)) & 1) != 0;
        std::uint8_t ucCode = node.m_board[sq];
        if (sq == m_nDragSource && m_nHoverSquare != 255 && m_nHoverSquare != m_nDragSource) ucCode = EMPTY;
        PaintSquare(painter, r, bLight, ucCode);
    }
    // The square of a result move being shown: its from-square, then its to-square.
    if (const int sq = model.ResultFrameSquare(); sq >= 0 && sq <= 63) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kHighlight, 3));
        painter.drawRect(R(SquareRect(sq, bRotated)).adjusted(1, 1, -2, -2));
    }
    // Frame of the square under a drag: green, red for an illegal target, blue while setting.
    for (const int sq : {m_nDragSource, m_nHoverSquare}) {
        if (sq < 0 || sq > 63) continue;
        const QColor c = bSetting ? kSettingHighlight : (sq == m_nHoverSquare && m_bHoverIllegal) ? kIllegalTarget : kHighlight;
        const QRect r = R(SquareRect(sq, bRotated));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(c, 3));
        painter.drawRect(r.adjusted(1, 1, -2, -2));
        if (sq != m_nHoverSquare || sq == m_nDragSource) continue;
        if (m_bHoverPromotion && !m_bHoverIllegal) {
            // The four promotions in the quarters the drop chooses by.
            const bool bWhite = IsWhiteMan(node.m_board[m_nDragSource & 63]);
            const std::uint8_t ucColour = bWhite ? FIG_WHITE : FIG_BLACK;
            for (const int dx : {0, 25})
                for (const int dy : {0, 25})
                    PaintMan(painter, QRect(r.left() + dx, r.top() + dy, 25, 25),
                             std::uint8_t(ucColour | PromotionAtPoint(r.left() + dx + 12, r.top() + dy + 12)));
        } else {
            PaintMan(painter, r, node.m_board[m_nDragSource & 63]);
        }
    }
    // Coordinates.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    for (int i = 0; i < 8; ++i) {
        const int nFile = bRotated ? 7 - i : i;
        painter.drawText(QRect(50 * i, 430, 50, 30), Qt::AlignCenter, QString(QChar('a' + nFile)));
        const int nRank = bRotated ? i : 7 - i;
        painter.drawText(QRect(400, 30 + 50 * i, 30, 50), Qt::AlignCenter, QString(QChar('1' + nRank)));
    }
    if (bSetting) DrawDashedFrame(painter, QRect(0, 30, 400, 400));
    // The hand tool: position-setting mode on and off.
    DrawButton(painter, kHandTool, QStringLiteral("\u270E"), true);
}

void TBoardView::PaintSidePanel(QPainter& painter) {
    TWindowModel& model = m_window.Model();
    const bool bSetting = model.IsSettingPosition();
    const bool bBusy = model.IsSolvingCurrentProblem();
    if (bSetting) {
        // Palette: king, queen, rook, bishop, knight, pawn; White above, Black below.
        painter.fillRect(R(kPalette), QColor(250, 250, 250));
        constexpr std::uint8_t aKinds[6] = {FIG_KING, FIG_QUEEN, FIG_ROOK, FIG_BISHOP, FIG_KNIGHT, FIG_PAWN};
        for (int c = 0; c < 6; ++c)
            for (int nRow = 0; nRow < 2; ++nRow) {
                const std::uint8_t ucMan = std::uint8_t(aKinds[c] | (nRow == 0 ? FIG_WHITE : FIG_BLACK));
                const QRect r(430 + 32 * c, 30 + 27 * nRow, 32, 27);
                PaintMan(painter, r, ucMan);
                if (model.PalettePiece() == ucMan) {
                    painter.setPen(QPen(kHighlight, 2));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(r.adjusted(1, 1, -1, -1));
                }
            }
        if (!bBusy) {
            const QRect panel(435, 130, 176, 318);
            painter.fillRect(panel, kSettingPanel);
            DrawDashedFrame(painter, panel);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(11);
            painter.setFont(font);
            painter.setPen(QColor(50, 117, 255));
            painter.drawText(panel.adjusted(4, 6, -4, -4), Qt::AlignHCenter | Qt::AlignTop, Q(Text(TText::PositionSettingMode)));
            painter.setPen(QColor(50, 117, 168));
            painter.drawText(panel.adjusted(6, 30, -6, -4), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                             Q(Text(TText::PositionSettingHelp)));
        }
    } else {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        painter.setFont(font);
        // Values for the details: the endgame table of the shown material, else the online answer.
        m_pDisplayRegister = ShownDisplayRegister();
        m_pAnswer = m_pDisplayRegister ? nullptr : ShownOnlineAnswer();
        const bool bValues = m_pDisplayRegister || m_pAnswer;
        if (!bValues) m_bDetailsView = false;
        if (!bValues) {
            painter.setPen(QColor(247, 176, 62));
            painter.drawText(QRect(430, 37, 193, 40), Qt::AlignCenter | Qt::TextWordWrap, Q(Text(TText::MovesMadeSoFar)));
            painter.setPen(QColor(62, 176, 247));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(430, 37, 193, 40));
        } else {
            // Two tabs: the chosen one open at the bottom.
            const struct {
                TRect m_rect;
                TText m_eText;
                bool m_bChosen;
            } aTabs[] = {{kMovesTab, TText::MovesMadeSoFar, !m_bDetailsView}, {kDetailsTab, TText::PositionDetails, m_bDetailsView}};
            for (const auto& tab : aTabs) {
                const QRect r = R(tab.m_rect);
                painter.setBrush(Qt::NoBrush);
                if (tab.m_bChosen) {
                    painter.setPen(QColor(62, 176, 247));
                    painter.drawLine(r.bottomLeft(), r.topLeft());
                    painter.drawLine(r.topLeft(), r.topRight());
                    painter.drawLine(r.topRight(), r.bottomRight());
                } else {
                    painter.setPen(QColor(160, 174, 184));
                    painter.drawRect(r.adjusted(0, 0, -1, -1));
                }
                painter.setPen(tab.m_bChosen ? QColor(247, 176, 62) : QColor(184, 174, 160));
                painter.drawText(r.adjusted(2, 2, -2, 0), Qt::AlignCenter | Qt::TextWordWrap, Q(Text(tab.m_eText)));
            }
        }
        if (m_bDetailsView) PaintPositionDetails(painter);
        else PaintMoveList(painter);
    }
    // Button row: back to the start, forward, save state.
    const bool bMoved = model.ShownPosition() && !model.Line().AtStart();
    m_sClock.clear();
    if (bBusy) {
        // While the shown problem is solved its clock stands there instead (m:ss).
        m_sClock = Q(SolveTimeText(int(model.SolveSnapshot().m_fSeconds)));
        const QRect r(kTakeBackButton.m_nLeft, kTakeBackButton.m_nTop,
                      kRedoButton.m_nLeft + kRedoButton.m_nWidth - kTakeBackButton.m_nLeft, kTakeBackButton.m_nHeight);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_sClock);
    } else {
        DrawButton(painter, kTakeBackButton, QStringLiteral("\u21B6"), bMoved);
        DrawButton(painter, kRedoButton, QStringLiteral("\u21B7"), !model.Line().RedoList().empty());
    }
    // Engine threads for the first move: the count, coloured by what the machine has.
    {
        const bool bAtStart = model.ShownPosition() && model.Line().AtStart() && model.Line().Start().WhiteToMove();
        DrawButton(painter, kThreadButton, QString(), bAtStart && !bBusy);
        const int nThreads = model.FirstMoveThreadCount();
        const int nLevels = std::max<int>(1, Options().m_nMultithreadingLevels);
        double fTotal = 1;
        for (int i = 0; i < nLevels; ++i) fTotal *= nThreads;
        static const double fPhysical = platform::GetPhysicalCoreCount();
        static const double fLogical = platform::GetLogicalProcessorCount();
        const QColor c = fTotal > fPhysical + fLogical ? QColor(255, 0, 0) : fTotal > fPhysical ? QColor(219, 109, 34) : QColor(0, 160, 0);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(c);
        // With several levels the count moves down left and its levels go up right, as a power.
        const bool bPower = nLevels > 1 && nThreads > 1;
        const QRect button = R(kThreadButton);
        painter.drawText(bPower ? button.translated(-3, 3) : button, Qt::AlignCenter, QString::number(nThreads));
        m_sThreadLabel = QString::number(nThreads);
        if (bPower) {
            QFont small(QStringLiteral("DejaVu Sans"));
            small.setPixelSize(9);
            small.setBold(true);
            painter.setFont(small);
            painter.drawText(QRect(button.center().x(), button.top(), button.right() - button.center().x(), button.height() / 2),
                             Qt::AlignCenter, QString::number(nLevels));
            m_sThreadLabel += QLatin1Char('^') + QString::number(nLevels);
        }
    }
    // Save: a disk, dark while there are changes to save.
    const bool bModified = model.Problem() && IsCurrentProblemModified();
    DrawButton(painter, kSaveButton, QString(), bModified);
    const QColor cDisk = bModified ? QColor(40, 70, 160) : QColor(200, 200, 200);
    painter.fillRect(QRect(597, 98, 19, 19), cDisk);
    painter.fillRect(QRect(601, 99, 11, 6), Qt::white);
    painter.fillRect(QRect(600, 109, 13, 8), QColor(230, 230, 230));
    PaintTagAndOptionsButtons(painter);
}

void TBoardView::PaintTagAndOptionsButtons(QPainter& painter) {
    // Add a tag: a label with its hole and a plus.
    DrawButton(painter, kAddTagButton, QString(), true);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const int x = kAddTagButton.m_nLeft, y = kAddTagButton.m_nTop;
    const QPolygon label({QPoint(x + 7, y + 10), QPoint(x + 19, y + 10), QPoint(x + 26, y + 16), QPoint(x + 19, y + 22),
                          QPoint(x + 7, y + 22)});
    painter.setPen(QPen(QColor(40, 70, 160), 1.5));
    painter.setBrush(QColor(250, 226, 140));
    painter.drawPolygon(label);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(x + 19, y + 16), 2, 2);
    painter.setPen(QPen(QColor(0, 120, 0), 2));
    painter.drawLine(x + 6, y + 5, x + 12, y + 5);
    painter.drawLine(x + 9, y + 2, x + 9, y + 8);
    painter.restore();
    // Program options: a gear.
    DrawButton(painter, kOptionsButton, QStringLiteral("\u2699"), true);
}

namespace {

// The branch marker: a small fork, 13 by 13 pixels.
void DrawBranchMarker(QPainter& painter, const TRect& r) {
    const QRect q(r.m_nLeft, r.m_nTop, 13, 13);
    painter.save();
    painter.setPen(QColor(90, 90, 160));
    painter.setBrush(QColor(225, 225, 250));
    painter.drawRect(q.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(QColor(40, 40, 140), 1.5));
    painter.drawLine(q.left() + 3, q.top() + 6, q.left() + 6, q.top() + 6);
    painter.drawLine(q.left() + 6, q.top() + 6, q.right() - 3, q.top() + 3);
    painter.drawLine(q.left() + 6, q.top() + 6, q.right() - 3, q.bottom() - 3);
    painter.restore();
}

// The main-variant mark, 16 by 16: a flag, green on the main variant, grey off it, hollow when
// nothing is played.
void DrawMainVariantMark(QPainter& painter, const TRect& r, TMainVariantMark eMark) {
    painter.save();
    const QColor c = eMark == TMainVariantMark::OnMainVariant ? QColor(0, 140, 0)
                     : eMark == TMainVariantMark::OffMainVariant ? QColor(150, 150, 150) : QColor(60, 60, 60);
    painter.setPen(QPen(c, 1.5));
    painter.drawLine(r.m_nLeft + 3, r.m_nTop + 1, r.m_nLeft + 3, r.m_nTop + 15);
    const QPolygon flag({QPoint(r.m_nLeft + 4, r.m_nTop + 2), QPoint(r.m_nLeft + 14, r.m_nTop + 5),
                         QPoint(r.m_nLeft + 4, r.m_nTop + 9)});
    painter.setBrush(eMark == TMainVariantMark::AtStart ? QBrush(Qt::NoBrush) : QBrush(c));
    painter.drawPolygon(flag);
    painter.restore();
}

}  // namespace

void TBoardView::PaintMoveList(QPainter& painter) {
    const TWindowModel& model = m_window.Model();
    m_vCommentTips.clear();
    m_vMoveCells.clear();
    m_vBranchMarkers.clear();
    m_vMoveNumbers.clear();
    m_rMainVariantMark = {};
    if (!model.ShownPosition() || model.IsSolvingCurrentProblem()) return;
    const TShownLine& line = model.Line();
    // The line shown: the moves played, then the moves that can be played forward again (the
    // redo list's last entry comes first), coloured by how far they follow the variants.
    std::vector<TMoveListCell> vCells =
        BuildMoveListCells(model.Problem(), line, GetLanguageIndex(), model.IsSolvingCurrentProblem());
    const bool bBlackFirst = !line.Start().WhiteToMove();
    const int nOffset = bBlackFirst ? 1 : 0;
    m_nMoveListRowHeight = MoveListRowHeight(int(vCells.size()));   // by the whole line
    // A long line to replay is cut at its far end (two moves at a time, keeping 22 at least), so
    // that the moves played stay in sight; "..." says that more follow.
    {
        const int nSlots = 2 * kMoveListRows;
        const int nPlayed = int(line.Texts().size()), nForward = int(line.RedoList().size());
        int nKeep = nForward;
        while (nKeep > nSlots - 20 && nOffset + nPlayed + nKeep > nSlots) nKeep -= 2;
        if (nKeep < nForward) {
            vCells.resize(std::size_t(nPlayed + nKeep));
            for (int k = int(vCells.size()) - 1; k >= 0; --k)
                if ((k + nOffset) % 2 == 1) {
                    vCells[std::size_t(k)].m_sText += "...";
                    break;
                }
        }
    }
    const int h = m_nMoveListRowHeight;
    const int nFirst = std::max(0, int(vCells.size()) + nOffset - 2 * kMoveListRows);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(h > 20 ? 13 : 11);
    painter.setFont(font);
    int nMarkY = -1;   // the row of the first played move shown carries the main-variant mark
    for (int i = nFirst & ~1; i < int(vCells.size()) + nOffset; ++i) {
        const int k = i - nOffset;
        const int nRow = (i - (nFirst & ~1)) / 2, nColumn = i % 2;
        const bool bMarkerOnly = k >= 0 && vCells[std::size_t(k)].m_bMarkerOnly;
        if (nColumn == 0 && !bMarkerOnly) {
            painter.setPen(Qt::black);
            const int nNumber = MoveListNumber(i, nOffset, line.Start().m_nMoves, RemainingMovesChecked());
            m_vMoveNumbers.push_back(nNumber);
            painter.drawText(R(MoveNumberCell(nRow, h)), Qt::AlignVCenter | Qt::AlignLeft, QString::number(nNumber) + QLatin1Char('.'));
        }
        if (k < 0) {
            painter.drawText(R(MoveCell(nRow, nColumn, h)), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("..."));
            continue;
        }
        const TMoveListCell& cell = vCells[std::size_t(k)];
        TRect rCell = MoveCell(nRow, nColumn, h);
        if (cell.m_bPlayed && nMarkY < 0) nMarkY = 131 + nRow * h;
        if (!bMarkerOnly) m_vMoveCells.emplace_back(rCell, std::size_t(k));
        if (cell.m_bBranch) {
            // The marker stands left of the cell (left of the comment mark when there is one).
            const int nLeft = rCell.m_nLeft - (cell.m_sComment.empty() ? 0 : 18);
            TBranchMarker marker;
            marker.m_rect = TRect{nLeft - 14, rCell.m_nTop + 2, 13, std::max(13, rCell.m_nHeight - 2)};
            marker.m_nPly = std::size_t(k);
            for (const TVariant* pVariant : cell.m_vMenuVariants) marker.m_vNames.push_back(pVariant->GetName());
            DrawBranchMarker(painter, marker.m_rect);
            m_vBranchMarkers.push_back(std::move(marker));
        }
        if (bMarkerOnly) continue;
        if (!cell.m_sComment.empty()) {
            // A commented move: a small note mark before the move, the comment as its tooltip.
            rCell.m_nLeft -= 18;
            rCell.m_nWidth += 18;
            const QRect rMark(rCell.m_nLeft + 2, rCell.m_nTop + (h - 11) / 2, 13, 11);
            painter.setPen(QColor(120, 100, 20));
            painter.setBrush(QColor(255, 240, 160));
            painter.drawRect(rMark);
            painter.drawLine(rMark.left() + 3, rMark.top() + 4, rMark.right() - 3, rMark.top() + 4);
            painter.drawLine(rMark.left() + 3, rMark.top() + 7, rMark.right() - 5, rMark.top() + 7);
            painter.setBrush(Qt::NoBrush);
            m_vCommentTips.emplace_back(rCell, cell.m_sComment);
            rCell.m_nLeft += 18;
            rCell.m_nWidth -= 18;
        }
        const std::uint32_t c = cell.m_nColour;
        painter.setPen(QColor(int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF)));
        painter.drawText(R(rCell), Qt::AlignVCenter | Qt::AlignLeft, Q(cell.m_sText));
    }
    // The main-variant mark beside the first played move shown (at the top when none is).
    m_rMainVariantMark = TRect{607, nMarkY < 0 ? 131 : nMarkY, 16, 16};
    DrawMainVariantMark(painter, m_rMainVariantMark, MainVariantMarkOf(model.Problem(), line, GetLanguageIndex()));
    // Keys of the last run of this problem, under the line.
    if (!model.SolutionTexts().empty() && model.Problem()) {
        int y = kMoveListTop + (int(vCells.size()) + nOffset + 1) / 2 * h + 10;
        if (y > 440) y = 440;
        painter.setPen(QColor(0, 100, 0));
        std::string sKeys;
        for (const std::string& s : model.SolutionTexts()) sKeys += (sKeys.empty() ? "" : ", ") + s;
        painter.drawText(QRect(440, y, 180, 20), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("\u2714 ") + Q(sKeys));
    }
}

std::uint64_t TBoardView::LoadedTablesBytes() const { return m_pTables ? m_pTables->GetMemoryUsage() : 0; }

tables::TGlobalRegisterMap& TBoardView::Tables() {
    if (!m_pTables) {
        tables::TTableFolders folders{std::filesystem::current_path(), {}};
        if (!Options().m_sPrecalcPath.empty()) folders.m_additional = platform::PathOf(Options().m_sPrecalcPath);
        m_pTables = std::make_unique<tables::TGlobalRegisterMap>(std::move(folders));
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
    // What the lookups left to say outside a run (a run says it with its result).
    if (model.SolveState() == TSolveState::Idle)
        for (const std::string& sNote : TakeLiChessNotices()) {
            platform::WriteLog("Online tablebase: %s", sNote);
            model.SetStatusText(platform::Utf8ToWide(sNote));
        }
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

void TBoardView::PaintPositionDetails(QPainter& painter) {
    const TWindowModel& model = m_window.Model();
    m_vDetailsCells.clear();
    // The move list's cells, markers and main-variant mark are not there while the details are.
    m_vCommentTips.clear();
    m_vMoveCells.clear();
    m_vBranchMarkers.clear();
    m_vMoveNumbers.clear();
    m_rMainVariantMark = {};
    const TChessboard* pShown = model.ShownPosition();
    if (!pShown || model.IsSolvingCurrentProblem() || (!m_pAnswer && !m_pDisplayRegister)) return;
    TDetailsMap map;
    if (m_pDisplayRegister) {
        const std::uint8_t ucComplete = AnalyseMovesWithPrecalculatedData(*pShown, *m_pTables, map);
        m_vDetailsCells = LayOutTableDetails(map, *pShown, ucComplete != 0);
    } else {
        TablebaseAnswerToMoveMap(m_pAnswer.get(), map, *pShown);
        m_vDetailsCells = LayOutOnlineDetails(map, *pShown);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    for (const TDetailsCell& cell : m_vDetailsCells) {
        const std::uint32_t c = cell.m_nColour;
        painter.setPen(QColor(int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF)));
        painter.drawText(R(cell.m_rect), Qt::AlignVCenter | Qt::AlignLeft, Q(cell.m_sText));
    }
    if (m_vDetailsCells.empty() && pShown->m_nMoves <= 1) {
        painter.setPen(Qt::black);
        painter.drawText(QRect(440, 130, 192, 32), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Q(Text(TText::LastMoveNoDetails)));
    }
}

void TBoardView::PaintProgressPanel(QPainter& painter) {
    TWindowModel& model = m_window.Model();
    const bool bBusy = model.IsSolvingCurrentProblem();
    // The button shows what a click does: Stop while anything it stops goes on, a paused run, a
    // best defence for Black, or a start whose answer the position's record already holds.
    m_eStartFace = StartFace();
    static const QString aFaces[] = {QStringLiteral("\u25B6"), QStringLiteral("\u25B6\u2713"),
                                     QStringLiteral("\u25B6\u2713\u2713"), QStringLiteral("\u25A0"),
                                     QStringLiteral("\u275A\u275A"), QStringLiteral("\u25B7"), QStringLiteral("\u2013"),
                                     QStringLiteral("\u25B7\u2713")};
    DrawButton(painter, kStartButton, aFaces[std::size_t(m_eStartFace)], m_eStartFace != TStartFace::NoPliesLeft);
    // The temporary register's size, small and green, over the foot of the start button.
    m_rRegisterSize = {};
    if (const TChessProblem* p = model.Problem(); p && !bBusy && p->GetTempRegister()) {
        const QString sSize = Q(FormatRegisterElementCount(p->GetTempRegister()->ElementsIn()));
        if (!sSize.isEmpty()) {
            QFont small(QStringLiteral("DejaVu Sans"));
            small.setPixelSize(10);
            painter.setFont(small);
            painter.setPen(QColor(0, 128, 0));
            painter.drawText(QRect(1, 492, 100, 13), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, sSize);
            m_rRegisterSize = TRect{1, 492, std::max(2, painter.fontMetrics().horizontalAdvance(sSize)), 13};
        }
    }
    const QRect panel = R(PanelRect());
    painter.setPen(QColor(200, 200, 200));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRect(panel.adjusted(0, 0, -1, -1));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    QString sText = Q(model.StatusText());
    QString sLine;
    TProgressLine line;
    const bool bRemaining = RemainingMovesChecked();
    bool bStopping = false;
    if (bBusy) {
        const TSolveSnapshot s = model.SolveSnapshot();
        // The run's clock stands over the back and forward buttons (they wait while it runs).
        sText = QStringLiteral("%1  %2 %3")
                    .arg(Q(model.RunStateText(s)))
                    .arg(s.m_nNodes)
                    .arg(Q(Text(TText::PanelNodes)));
        if (const std::wstring sKeys = model.KeysSoFarText(); !sKeys.empty()) sText += QStringLiteral("  ") + Q(sKeys);
        // Under the open menu the line it was opened on stays, so that the panel shows the move
        // the menu's commands take. Once every thread is told to stop, the line is no longer
        // what the search does: only the run's state is shown until it ends.
        bStopping = model.ShownRunStopsEveryThread();
        if (!bStopping) line = model.IsProgressMenuOpen() ? m_paintedLine : ProgressRowsSnapshot();
        m_paintedLine = line;
        sLine = Q(ProgressLineText(line, bRemaining));
    }
    // The peek indicator keeps the panel's top right corner to itself.
    PaintThreadPeek(painter, PanelRect());
    // Wrapped into the panel; what does not fit is cut with "..." and offered whole as the tooltip.
    const QRect rInner = panel.adjusted(6, 1, m_rPeek.m_nWidth > 0 ? -(m_rPeek.m_nWidth + 4) : -6, -1);
    int nNextY = rInner.top();
    bool bWhole = DrawWrappedParagraphs(painter, rInner, {{sText, QColor(Qt::black)}}, &nNextY);
    m_vRowRects.clear();
    m_sPanelStatus = sText;
    m_rPassLine = {};
    m_vListedHeuristics.clear();
    if (bWhole && !line.Empty()) bWhole = PaintProgressLine(painter, rInner, nNextY, line, bRemaining);
    if (!bStopping) PaintPlyMoveList(painter, line);
    else m_vPlyListTexts.clear();
    m_sPanelTip = bWhole ? QString() : sLine.isEmpty() ? sText : sText + QLatin1Char('\n') + sLine;
}

void TBoardView::PaintPlyMoveList(QPainter& painter, const TProgressLine& line) {
    // The hovered move's ply: its moves in the list area (empty while solving), twenty to a
    // column, as many columns as the window's width holds.
    m_vPlyListTexts.clear();
    if (!m_oHoverRow || !m_window.Model().IsSolvingCurrentProblem()) return;
    const TProgressRow* pRow = &*m_oHoverRow;
    for (const TProgressRow& row : line.m_vRows)
        if (IsSameProgressRow(row, *m_oHoverRow)) pRow = &row;
    if (pRow->m_vPlyMoves.empty()) return;
    constexpr int x = 435, y = kMoveListTop;
    painter.save();
    painter.fillRect(QRect(x - 15, y, 185, 333), Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    const int nColumns = std::max(1, (kClientWidth - x) / 50);
    for (std::size_t j = 0; j < pRow->m_vPlyMoves.size() && int(j) < 20 * nColumns; ++j) {
        const QString sText = Q(PlyMoveText(pRow->m_vPlyMoves[j]));
        const std::uint32_t c = PlyMoveColour(int(j), pRow->m_nPlyMoveIndex);
        painter.setPen(QColor(int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF)));
        painter.drawText(QRect(x + 50 * int(j / 20), y + 15 * int(j % 20), 50, 15), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         sText);
        m_vPlyListTexts.push_back(sText);
    }
    painter.restore();
}

void TBoardView::PaintThreadPeek(QPainter& painter, const TRect& panel) {
    // Whose progress the panel follows, while a run has several first-move threads: a small
    // up/down mark and "A" (any thread) or the thread's number; a click at its top or bottom
    // steps the thread.
    m_rPeek = {};
    const TWindowModel& model = m_window.Model();
    if (!model.IsThreadPeekShown()) return;
    const int nRight = panel.m_nLeft + panel.m_nWidth, nTop = panel.m_nTop;
    m_rPeek = TRect{nRight - 37, nTop + 7, 35, 20};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(50, 117, 168));
    const int x = nRight - 36, y = nTop + 10;
    painter.drawPolygon(QPolygon({QPoint(x, y + 4), QPoint(x + 5, y), QPoint(x + 10, y + 4)}));
    painter.drawPolygon(QPolygon({QPoint(x, y + 7), QPoint(x + 10, y + 7), QPoint(x + 5, y + 11)}));
    painter.restore();
    const std::int32_t nPeeked = model.PeekedThread();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(nPeeked >= 10 ? 10 : 12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(nRight - 26, nTop + 7, 25, 20), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     nPeeked == kAllThreads ? QStringLiteral("A") : QString::number(nPeeked));
    font.setPixelSize(12);
    painter.setFont(font);
}

bool TBoardView::PaintProgressLine(QPainter& painter, const QRect& rect, int y, const TProgressLine& line, bool bRemaining) {
    // The head, each move of the line (the White ones numbered) and the counts flow left to right
    // and wrap between items; each move's rectangle is kept for the clicks. The selected move has
    // a yellow ground where the line still holds it (another move at its ply is not it).
    const QFontMetrics metrics = painter.fontMetrics();
    const int nLineHeight = metrics.height();
    const std::optional<TProgressRow>& selected = m_window.Model().SelectedProgressRow();
    int x = rect.left();
    const auto Place = [&](const QString& s, int& nLeft, int& nTop) {
        const int nWidth = metrics.horizontalAdvance(s);
        if (x > rect.left() && x + nWidth > rect.right()) {
            x = rect.left();
            y += nLineHeight;
        }
        if (y + nLineHeight > rect.bottom() + 1) return false;
        nLeft = x;
        nTop = y;
        x += nWidth;
        return true;
    };
    painter.setPen(QColor(50, 117, 168));
    const auto Draw = [&](const QString& s, std::optional<std::size_t> oRow) {
        int nLeft = 0, nTop = 0;
        if (!Place(s, nLeft, nTop)) return false;
        const QRect r(nLeft, nTop, metrics.horizontalAdvance(s), nLineHeight);
        if (oRow) {
            const TProgressRow& row = line.m_vRows[*oRow];
            if (selected && IsSameProgressRow(*selected, row)) painter.fillRect(r, QColor(255, 255, 0));
            m_vRowRects.emplace_back(TRect{r.left(), r.top(), r.width(), r.height()}, row);
        }
        painter.drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, s);
        return true;
    };
    m_rPassLine = {};
    m_vListedHeuristics.clear();
    if (!line.m_sHead.empty()) {
        const int nLeft = x, nTop = y;
        if (m_bHeuristicsList) {
            const QRect rHead(nLeft, nTop, metrics.horizontalAdvance(Q(line.m_sHead)), nLineHeight);
            if (rect.contains(rHead.topLeft())) painter.fillRect(rHead, QColor(255, 255, 0));
        }
        if (!Draw(Q(line.m_sHead), std::nullopt)) return false;
        m_rPassLine = TRect{nLeft, nTop, metrics.horizontalAdvance(Q(line.m_sHead)), nLineHeight};   // the first item
    }
    // On the pass, the active heuristics by name.
    if (m_bHeuristicsList)
        for (const TProgressHeuristicItem& item : line.m_vHeuristicItems) {
            painter.setPen(QColor(QRgb(item.m_nRgb)));
            if (!Draw(Q(item.m_sText) + QLatin1Char(' '), std::nullopt)) return false;
            m_vListedHeuristics.push_back(Q(item.m_sText));
        }
    // The memory and the threads in grey.
    painter.setPen(QColor(128, 128, 128));
    if (!line.m_sResources.empty() && !Draw(Q(line.m_sResources), std::nullopt)) return false;
    painter.setPen(QColor(50, 117, 168));
    for (std::size_t i = 0; i < line.m_vRows.size(); ++i) {
        if (i % 2 == 0 && !Draw(QString::number(ProgressRowNumber(line.m_vRows, i, bRemaining)) + QStringLiteral(". "), std::nullopt))
            return false;
        if (!Draw(Q(line.m_vRows[i].m_sText), i) || !Draw(QStringLiteral(", "), std::nullopt)) return false;
    }
    painter.setPen(QColor(0, 128, 0));
    return line.m_sTail.empty() || Draw(Q(line.m_sTail), std::nullopt);
}

const TProgressRow* TBoardView::ProgressRowAt(int x, int y) const {
    for (const auto& [r, row] : m_vRowRects)
        if (r.Contains(x, y)) return &row;
    return nullptr;
}

void TBoardView::ResetDrag() {
    m_nDragSource = 255;
    m_nHoverSquare = 255;
    m_bHoverIllegal = false;
    m_bHoverPromotion = false;
    UpdateCursor(mapFromGlobal(QCursor::pos()));
    update();
}

TStartFace TBoardView::StartFace() {
    TWindowModel& model = m_window.Model();
    if (StartButtonStops() || model.MainVariantRunState() != 0 || model.IsRegressionRunActive()) {
        m_sRecordKey.clear();   // a run may write the record: read it again afterwards
        m_sDefenceKey.clear();
        return model.IsPaused() || model.MainVariantRunState() > 1 ? TStartFace::Paused : TStartFace::Stop;
    }
    const TChessProblem* p = model.Problem();
    const TChessboard* pShown = model.ShownPosition();
    if (!p || !pShown) return TStartFace::Play;
    const bool bSetting = model.IsSettingPosition();
    if (!bSetting && !pShown->WhiteToMove() && p->GetKind() != ProblemKind::NoStipulation) {
        if (pShown->m_nMoves == 0) return TStartFace::NoPliesLeft;
        // Whether the problem's file keeps a defence of this position: the file is read once on
        // arriving at the position, not on every paint.
        const TChessboard* pStart = p->GetPosition();
        if (!pStart) return TStartFace::Defence;
        std::string sKey(reinterpret_cast<const char*>(pStart->m_board), 64);
        sKey.append(reinterpret_cast<const char*>(pShown->m_board), 64);
        sKey += std::to_string(pStart->m_nMoves) + '/' + std::to_string(pShown->m_nMoves);
        if (sKey != m_sDefenceKey) {
            m_sDefenceKey = std::move(sKey);
            m_eDefenceFace = StoredDefenceFor(*pStart, *pShown) ? TStartFace::DefenceKnown : TStartFace::Defence;
        }
        return m_eDefenceFace;
    }
    m_sDefenceKey.clear();   // arriving again reads the file again
    if (bSetting || !model.Line().AtStart()) return TStartFace::Play;
    // The start position: what its solved-problem record answers (read again only when the
    // position or its plies changed, or a run went on meanwhile).
    const std::string sKey = std::string(reinterpret_cast<const char*>(pShown->m_board), 64) + std::to_string(pShown->m_nMoves);
    if (sKey != m_sRecordKey) {
        m_sRecordKey = sKey;
        m_eRecordFace = StoredAnswerFor(*pShown, pShown->m_nMoves, true) ? TStartFace::AllSolutionsKnown
                        : StoredAnswerFor(*pShown, pShown->m_nMoves, false) ? TStartFace::SolutionKnown
                                                                            : TStartFace::Play;
    }
    return m_eRecordFace;
}

bool TBoardView::RightStartPauses() const {
    const TWindowModel& model = m_window.Model();
    return model.IsSolvingCurrentProblem() || model.MainVariantRunState() != 0 || model.IsPresentingVariant();
}

bool TBoardView::StartButtonStops() const {
    const TWindowModel& model = m_window.Model();
    // A regression run is Stop from its start to its end, also between two of its problems.
    return model.IsSolvingCurrentProblem() || model.IsTableJobRunning() || model.IsSearchRunning() ||
           model.IsPresentingVariant() || model.IsRegressionRunActive();
}

void TBoardView::mousePressEvent(QMouseEvent* pEvent) {
    TWindowModel& model = m_window.Model();
    const QPoint pt = pEvent->position().toPoint();
    // A click outside an open editor ends it as the loss of its focus does: what was typed is
    // kept (Escape alone takes it back). The click then acts as it would without the editor.
    if (model.IsDescriptionEditOpen() || model.IsMoveCommentEditOpen()) {
        if (model.IsDescriptionEditOpen()) model.EndDescriptionEditing(false);
        if (model.IsMoveCommentEditOpen()) model.EndMoveCommentEditing(false);
        m_window.MenusChanged();
    }
    // A click acts on the board as it is: a result move still shown before it moves is moved now.
    if (model.ResultMoveBoard()) {
        (void)model.AdvanceResultShowing();
        update();
    }
    // The start button acts on its release, as what it showed at the press: a Stop (or a pause)
    // aimed at a run that ends before the release must not start the next one.
    m_eStartPress = TStartPress::None;
    if (kStartButton.Contains(pt.x(), pt.y())) {
        const bool bBusy = pEvent->button() == Qt::RightButton ? RightStartPauses() : StartButtonStops();
        m_eStartPress = bBusy ? TStartPress::Stop : TStartPress::Start;
    }
    const TChessboard* pShown = model.ShownPosition();
    if (!pShown || pEvent->button() != Qt::LeftButton) return;
    const std::optional<int> onSquare = SquareAtPoint(pt.x(), pt.y(), model.IsRotated());
    if (!onSquare || model.IsSolvingCurrentProblem()) return;
    const std::uint8_t ucMan = pShown->m_board[*onSquare];
    if (ucMan == EMPTY) return;
    if (!model.IsSettingPosition() && IsWhiteMan(ucMan) != pShown->WhiteToMove()) return;
    m_nDragSource = *onSquare;
    UpdateCursor(pt);
    update();
}

void TBoardView::UpdatePanelHover(int x, int y) {
    std::optional<TProgressRow> oRow;
    bool bList = false;
    if (m_window.Model().IsSolvingCurrentProblem() && PanelRect().Contains(x, y)) {
        if (const TProgressRow* pRow = ProgressRowAt(x, y)) oRow = *pRow;
        else bList = m_rPassLine.Contains(x, y) && m_paintedLine.m_nHeuristics != 0;
    }
    const bool bSameRow = oRow.has_value() == m_oHoverRow.has_value() && (!oRow || IsSameProgressRow(*oRow, *m_oHoverRow));
    if (bSameRow && bList == m_bHeuristicsList) return;
    m_oHoverRow = std::move(oRow);
    m_bHeuristicsList = bList;
    update();
}

void TBoardView::leaveEvent(QEvent* pEvent) {
    QWidget::leaveEvent(pEvent);
    UpdatePanelHover(-1, -1);
}

void TBoardView::UpdateCursor(QPoint pt) {
    // A dragged man moves with the size-all cross; a link of the description takes the hand.
    Qt::CursorShape eShape = Qt::ArrowCursor;
    if (m_nDragSource != 255)
        eShape = Qt::SizeAllCursor;
    else if (std::any_of(m_vLinks.begin(), m_vLinks.end(), [pt](const auto& link) { return link.first.Contains(pt.x(), pt.y()); }))
        eShape = Qt::PointingHandCursor;
    if (cursor().shape() != eShape) setCursor(eShape);
}

void TBoardView::mouseDoubleClickEvent(QMouseEvent*) {
    // The second press of a double click does nothing of its own; its release acts as a click's.
}

void TBoardView::mouseMoveEvent(QMouseEvent* pEvent) {
    UpdateCursor(pEvent->position().toPoint());
    if (m_nDragSource == 255) {
        // Over the progress panel: a move of the line shows its position, the pass its heuristics.
        const QPoint ptHover = pEvent->position().toPoint();
        UpdatePanelHover(ptHover.x(), ptHover.y());
        return;
    }
    TWindowModel& model = m_window.Model();
    const QPoint pt = pEvent->position().toPoint();
    const std::optional<int> onSquare = SquareAtPoint(pt.x(), pt.y(), model.IsRotated());
    const int nHover = onSquare ? *onSquare : 255;
    if (nHover != m_nHoverSquare) {
        m_nHoverSquare = nHover;
        m_bHoverIllegal = false;
        if (onSquare && !model.IsSettingPosition() && *onSquare != m_nDragSource) {
            const TChessboard& shown = *model.ShownPosition();
            const bool bPawn = (shown.m_board[m_nDragSource] & FIG_KIND_MASK) == FIG_PAWN;
            const bool bLastRank = RankOf(*onSquare) == 0 || RankOf(*onSquare) == 7;
            m_bHoverPromotion = bPawn && bLastRank;
            const TMove m = MakeMove(m_nDragSource, *onSquare, m_bHoverPromotion ? FIG_QUEEN : 0);
            m_bHoverIllegal = !IsLegalMove(shown, m);
        }
        update();
    }
}

void TBoardView::mouseReleaseEvent(QMouseEvent* pEvent) {
    TWindowModel& model = m_window.Model();
    const QPoint pt = pEvent->position().toPoint();
    const int x = pt.x(), y = pt.y();
    const std::optional<int> onSquare = SquareAtPoint(x, y, model.IsRotated());
    const TChessboard* pShown = model.ShownPosition();
    const TStartPress ePress = std::exchange(m_eStartPress, TStartPress::None);

    if (pEvent->button() == Qt::RightButton) {
        ResetDrag();
        const bool bSolving = model.IsSolvingCurrentProblem();
        const platform::TRect rNumber = model.ProblemNumberFieldRect();
        if (model.Problem() && y < 30 && x >= rNumber.m_nLeft && x < rNumber.m_nRight) {
            model.OpenProblemBox(true);   // the list with the descriptions
        } else if (kStartButton.Contains(x, y)) {
            // While the shown problem is solved, its main variant walked or a variant presented,
            // the right button pauses it (with Ctrl only the peeked engine thread); otherwise it
            // starts a run for all solutions, with Ctrl after the heuristics dialog. A press
            // while it was busy never starts one, even when the run has ended since.
            const bool bPressedToPause = ePress == TStartPress::Stop;
            const bool bCtrl = (pEvent->modifiers() & Qt::ControlModifier) != 0;
            // Its top-left corner keeps the temporary data for the start, as on the left button.
            model.SetStartCornerClick(x < 15 && y < 477);
            if (!RightStartPauses()) {
                if (!bPressedToPause) m_window.RunCommand(bCtrl ? kCmdSolveAllHeuristics : kCmdSolveAll);
            } else if (!model.IsPaused() && !(model.MainVariantRunState() == 0 && model.IsPresentationPaused()))
                m_window.RunCommand(bCtrl ? kCmdPauseThread : kCmdPause);
        } else if (DescriptionLinkMenu(x, y, mapToGlobal(pt))) {
        } else if (onSquare && model.IsSettingPosition() && !bSolving) {
            model.RemoveStartMan(*onSquare);
        } else if (kTakeBackButton.Contains(x, y)) {
            for (int i = 0; i < 10 && model.TakeBackMove(); ++i) {
            }
        } else if (kRedoButton.Contains(x, y)) {
            for (int i = 0; i < 10 && model.RedoMove(); ++i) {
            }
        } else if (kAddTagButton.Contains(x, y) && model.Problem()) {
            m_window.RunCommand(kCmdRemoveTag);
        } else if (!m_bDetailsView && MoveListContextMenu(x, y, mapToGlobal(pt))) {
        } else if (bSolving && PanelRect().Contains(x, y)) {
            // A move of the searched line: its menu acts on that row as it stands now (none
            // elsewhere).
            if (const TProgressRow* pRow = ProgressRowAt(x, y)) {
                model.SelectProgressRow(*pRow);
                update();
                m_window.MenusChanged();
                m_window.ProgressMenu()->popup(mapToGlobal(pt));
            }
        } else if (m_rArrows.Contains(x, y)) {
            model.ChangeStipulation(y < 15 ? 10 : -10);
        }
        m_window.MenusChanged();
        return;
    }
    if (pEvent->button() == Qt::MiddleButton) {
        // The middle button on the start button walks through the main variant.
        if (kStartButton.Contains(x, y) && !model.IsSolvingCurrentProblem() && model.MainVariantRunState() == 0)
            m_window.RunCommand(kCmdMainVariantRun);
        return;
    }

    // A drop of a drag.
    if (m_nDragSource != 255 && pShown) {
        const int nSource = m_nDragSource;
        ResetDrag();
        if (model.IsSettingPosition()) {
            if (!onSquare)
                model.RemoveStartMan(nSource);
            else if (*onSquare != nSource)
                model.MoveStartMan(nSource, *onSquare);
            else if (model.PalettePiece() == 0)
                model.SetPalettePiece(pShown->m_board[nSource]);
            return;
        }
        if (onSquare && *onSquare != nSource) {
            const bool bPawn = (pShown->m_board[nSource] & FIG_KIND_MASK) == FIG_PAWN;
            const bool bLastRank = RankOf(*onSquare) == 0 || RankOf(*onSquare) == 7;
            const std::uint8_t ucPromotion = bPawn && bLastRank ? PromotionAtPoint(x, y) : 0;
            // A game without stipulation: the engine answers the user's move (once the board
            // has shown it).
            if (model.PlayUserMove(MakeMove(nSource, *onSquare, ucPromotion)) == TUserMoveResult::Made && model.Problem() &&
                model.Problem()->GetKind() == ProblemKind::NoStipulation)
                QTimer::singleShot(200, &m_window, [this] {
                    const TWindowModel& m = m_window.Model();
                    if (m.Problem() && m.Problem()->GetKind() == ProblemKind::NoStipulation && !m.IsSolvingCurrentProblem())
                        m_window.RunCommand(kCmdSolve);
                });
        }
        return;
    }
    ResetDrag();

    if (m_rPeek.Contains(x, y)) {
        model.StepPeekedThread(y < m_rPeek.m_nTop + m_rPeek.m_nHeight / 2);
        return;
    }
    // A click on the progress panel enlarges it or brings it back to its size.
    if (PanelRect().Contains(x, y)) {
        m_window.RunCommand(kCmdEnlargePanel);
        return;
    }
    if (kStartButton.Contains(x, y)) {
        const bool bBusy = StartButtonStops();
        // Pressed as Stop: it stops what still runs, and starts nothing once that has ended.
        if (ePress == TStartPress::Stop && !bBusy) return;
        if (ePress == TStartPress::Start && bBusy) return;   // a run began meanwhile: not this press's
        // A click in the button's top-left corner lets the start answer from the position's record.
        model.SetStartCornerClick(x < 15 && y < 477);
        if (!bBusy) {
            // Ctrl asks for the heuristics first, Shift for all solutions.
            const bool bCtrl = (pEvent->modifiers() & Qt::ControlModifier) != 0;
            const bool bShift = (pEvent->modifiers() & Qt::ShiftModifier) != 0;
            m_window.RunCommand(bCtrl ? (bShift ? kCmdSolveAllHeuristics : kCmdSolveHeuristics) : bShift ? kCmdSolveAll : kCmdSolve);
        } else if (model.IsPaused() && x > 17) {
            // A paused run resumes; its left edge still stops it.
            m_window.RunCommand(kCmdResume);
        } else {
            m_window.RunCommand(kCmdStop);
        }
        return;
    }
    if (y <= 30 && (x < 31 || x > 597)) {
        m_window.RunCommand(x <= 30 ? kCmdPrevious : kCmdNext);
        return;
    }
    if (m_rArrows.Contains(x, y)) {
        model.ChangeStipulation(y < 15 ? 1 : -1);
        m_window.MenusChanged();
        return;
    }
    if (y < 30 && model.Problem()) {
        const platform::TRect rNumber = model.ProblemNumberFieldRect();
        if (x >= rNumber.m_nLeft && x < rNumber.m_nRight) {
            model.OpenProblemBox();
            return;
        }
        // A link opens in the browser, only through the opener that checks and encodes it.
        for (const auto& [rLink, sUrl] : m_vLinks)
            if (rLink.Contains(x, y)) {
                if (!OpenLink(sUrl)) ReportNoBrowser(sUrl);
                return;
            }
        const platform::TRect rDescription = model.DescriptionStripRect();
        if (x >= rDescription.m_nLeft && x < rDescription.m_nRight) {
            model.BeginDescriptionEditing();
            return;
        }
    }
    if (kHandTool.Contains(x, y)) {
        m_window.RunCommand(kCmdPositionSetting);
        return;
    }
    if (kTakeBackButton.Contains(x, y)) {
        model.TakeBackMove();
        return;
    }
    if (kRedoButton.Contains(x, y)) {
        model.RedoMove();
        return;
    }
    if (kThreadButton.Contains(x, y)) {
        model.StepThreadCount(y < kThreadButton.m_nTop + kThreadButton.m_nHeight / 2);
        return;
    }
    if (kSaveButton.Contains(x, y)) {
        if (IsCurrentProblemModified()) m_window.RunCommand(kCmdSave);
        return;
    }
    if (kAddTagButton.Contains(x, y)) {
        if (model.Problem()) m_window.RunCommand(kCmdAddTag);
        return;
    }
    if (kOptionsButton.Contains(x, y)) {
        m_window.RunCommand(kCmdOptions);
        return;
    }
    if (model.IsSettingPosition()) {
        if (const std::uint8_t ucMan = PaletteManAtPoint(x, y)) {
            model.SetPalettePiece(ucMan);
            return;
        }
        if (onSquare && pShown) {
            if (pShown->m_board[*onSquare] == EMPTY && model.PalettePiece() != 0)
                model.PlaceStartMan(*onSquare, model.PalettePiece());
            else if (pShown->m_board[*onSquare] != EMPTY && model.PalettePiece() == 0)
                model.SetPalettePiece(pShown->m_board[*onSquare]);
        }
        return;
    }
    // The tabs over the list, and a move of the details.
    if ((m_pAnswer || m_pDisplayRegister) && (kMovesTab.Contains(x, y) || kDetailsTab.Contains(x, y))) {
        m_bDetailsView = kDetailsTab.Contains(x, y);
        update();
        return;
    }
    if (m_bDetailsView) {
        // A move of the details is a user move as a drop is: not during a run of the shown
        // problem, nor while a variant is presented.
        if (model.IsSolvingCurrentProblem() || model.IsPresentingVariant()) return;
        for (const TDetailsCell& cell : m_vDetailsCells)
            if (cell.m_rect.Contains(x, y)) {
                model.PlayUserMove(cell.m_entry.m_move);
                return;
            }
        return;
    }
    // The main-variant mark stores the moves played as the main variant.
    if (m_rMainVariantMark.Contains(x, y)) {
        model.SaveMovesAsMainVariant();
        m_window.MenusChanged();
        return;
    }
    // A branch marker: each click replays the next of its variants, in turn (the marker's menu,
    // on the right button, offers them all).
    if (pShown && !model.IsSolvingCurrentProblem() && !m_bDetailsView)
        for (const TBranchMarker& marker : m_vBranchMarkers)
            if (marker.m_rect.Contains(x, y) && !marker.m_vNames.empty()) {
                if (marker.m_nPly != m_nCyclePly || marker.m_vNames != m_vCycleNames) {
                    m_nCyclePly = marker.m_nPly;
                    m_vCycleNames = marker.m_vNames;
                    m_nCycleNext = 0;
                }
                const std::wstring sName = m_vCycleNames[m_nCycleNext % m_vCycleNames.size()];
                ++m_nCycleNext;
                (void)model.ShowVariant(sName);
                m_window.MenusChanged();
                return;
            }
    // A move-list cell (as last painted, scrolled rows included): replay or take back up to it.
    if (!pShown) return;
    for (const auto& [rCell, nPly] : m_vMoveCells)
        if (rCell.Contains(x, y)) {
            model.JumpToPly(nPly + 1);
            return;
        }
}

std::vector<TRect> TBoardView::BranchMarkerRects() const {
    std::vector<TRect> v;
    for (const TBranchMarker& marker : m_vBranchMarkers) v.push_back(marker.m_rect);
    return v;
}

void TBoardView::FillVariantMenu(QMenu& menu, bool bContextMenu) {
    TWindowModel& model = m_window.Model();
    const TChessProblem* pProblem = model.Problem();
    // Nothing to do with variants without a problem or while it is solved.
    const bool bIdle = pProblem && model.ShownPosition() && !model.IsSolvingCurrentProblem();
    const bool bHasMain = pProblem && pProblem->FindMainVariant(GetLanguageIndex()) != nullptr;
    const bool bVariants = pProblem && !pProblem->m_mapVariants.empty();
    const bool bPresenting = model.IsPresentingVariant();
    const bool bMoved = !model.Line().AtStart();
    // Saving, showing, animating, then renaming and removing, each pair of main variant and a
    // chosen one together.
    const auto Add = [&](TText eText, bool bEnabled, auto fn) {
        QAction* pAction = menu.addAction(Q(Text(eText)));
        pAction->setEnabled(bEnabled);
        connect(pAction, &QAction::triggered, this, fn);
    };
    const auto Box = [this](TVariantCommand eCommand) { return [this, eCommand] { m_window.Model().OpenVariantBox(eCommand); }; };
    Add(TText::SaveAsMainVariantMenu, bMoved, [this] {
        m_window.Model().SaveMovesAsMainVariant();
        m_window.MenusChanged();
    });
    Add(TText::SaveVariantAsMenu, bMoved, Box(TVariantCommand::Save));
    menu.addSeparator();
    Add(TText::ShowMainVariantMenu, bHasMain, [this] {
        m_window.Model().ShowMainVariant();
        m_window.MenusChanged();
    });
    Add(TText::ShowVariantMenu, bVariants, Box(TVariantCommand::Show));
    menu.addSeparator();
    Add(TText::AnimateMainVariantMenu, bHasMain && !bPresenting, [this] {
        TWindowModel& m = m_window.Model();
        if (const TVariant* pMain = m.Problem() ? m.Problem()->FindMainVariant(GetLanguageIndex()) : nullptr)
            if (m.StartVariantPresentation(pMain->GetName())) m_window.StartPresentationTimer();
        m_window.MenusChanged();
    });
    Add(TText::AnimateVariantMenu, bVariants && !bPresenting, Box(TVariantCommand::Animate));
    Add(TText::StopAnimatingVariantMenu, bPresenting, [this] { m_window.Model().StopVariantPresentation(); });
    menu.addSeparator();
    // The variant the line follows further than the main one, named when the menu opened.
    if (bContextMenu)
        Add(TText::RenameVariantMenu, !bPresenting && model.VariantToRename() != nullptr,
            [this] { (void)m_window.Model().OpenRenameVariantBox(); });
    Add(TText::RemoveVariantMenu, bVariants, Box(TVariantCommand::Remove));
    if (!bIdle)
        for (QAction* pAction : menu.actions()) pAction->setEnabled(false);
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

TMainWindow::TMainWindow() : m_pModel(std::make_unique<TWindowModel>(this)) {
    m_pView = new TBoardView(*this);
    auto* pClient = new TClientArea;
    pClient->setObjectName(QStringLiteral("clientArea"));
    pClient->setFrameShape(QFrame::NoFrame);
    pClient->setWidgetResizable(true);
    pClient->setWidget(m_pView);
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
    FitToScreen();
    m_progressTimer.setInterval(500);   // the progress panel refreshes at most twice a second
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_pModel->SolveState() == TSolveState::Idle && !m_pModel->IsRegressionRunActive()) m_progressTimer.stop();
        SetProgressGlobalRegisterBytes(m_pView->LoadedTablesBytes());
        m_pView->update();
    });
    setWindowIcon(MakeIcon(TIndicatorState::Idle, 0));
    // The open file is watched while nothing is being solved.
    m_fileWatchTimer.setInterval(1000);
    connect(&m_fileWatchTimer, &QTimer::timeout, this, [this] { PollOpenFile(); });
    m_fileWatchTimer.start();
    m_animationTimer.setInterval(100);
    connect(&m_animationTimer, &QTimer::timeout, this, [this] { AnimateIcon(); });
    // A variant presented move by move: one move every 800 ms until it ends or is stopped.
    m_presentationTimer.setInterval(800);
    connect(&m_presentationTimer, &QTimer::timeout, this, [this] {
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
        pMenu->addAction(Q(Text(TText::MenuTrayRestore)), this, [this] { RestoreFromTray(); });
        pMenu->addSeparator();
        pMenu->addAction(Q(Text(TText::MenuTrayClose)), this, [this] {
            // The close's questions come first; refused, the window stays in the tray.
            if (!close()) return;
            if (m_pTray) m_pTray->hide();
            QCoreApplication::quit();
        });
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

void TMainWindow::RestoreFromTray() {
    if (m_pTray) {
        m_pTray->hide();
        m_pTray->deleteLater();
        m_pTray = nullptr;
    }
    showNormal();
    activateWindow();
}

bool TMainWindow::ScalingWarningDue() const {
    if (m_bScalingWarningShown || Options().m_bScalingWarningDismissed) return false;
    const qreal fRatio = devicePixelRatioF();
    return fRatio != std::floor(fRatio);
}

void TMainWindow::OfferScalingWarning() {
    if (!ScalingWarningDue()) return;
    m_bScalingWarningShown = true;
    if (platform::AskUser(Text(TText::ScalingWarning), Text(TText::Information), platform::TPromptButtons::YesNo,
                          platform::TPromptIcon::Information) != platform::TPromptAnswer::No)
        return;
    // No: never again, in this run or the next ones.
    Options().m_bScalingWarningDismissed = true;
    platform::WriteIniInt(OptionsFilePath(), L"chess", L"ScalingWarningDismissed", 1);
}

void TMainWindow::FitToScreen() {
    const QScreen* pScreen = screen();
    if (!pScreen) return;
    // As large as the client area wants at most, less the title bar and the frame.
    const QSize limit = pScreen->availableGeometry().size() - QSize(16, 40);
    if (width() > limit.width() || height() > limit.height()) resize(size().boundedTo(limit));
}

void TMainWindow::showEvent(QShowEvent* pEvent) {
    QMainWindow::showEvent(pEvent);
    if (QWindow* pHandle = windowHandle(); pHandle && !m_bScreenWatched) {
        m_bScreenWatched = true;
        connect(pHandle, &QWindow::screenChanged, this, [this] { FitToScreen(); });
    }
    FitToScreen();
}

void TMainWindow::changeEvent(QEvent* pEvent) {
    QMainWindow::changeEvent(pEvent);
    if (pEvent->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)) return;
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
        MenusChanged();
    }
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

bool TMainWindow::ToggleEnlargedProgressPanel(bool bToggle) {
    if (bToggle)
        m_bPanelEnlarged = !m_bPanelEnlarged;
    else if (!m_bPanelEnlarged)
        return false;
    const TChessboard* pShown = m_pModel->ShownPosition();
    m_nPanelGrowth = m_bPanelEnlarged ? EnlargedPanelGrowth(pShown ? int(pShown->m_nRootMoves) : 0) : 0;
    // The menu bar keeps its height: the client area takes the whole change, within the screen
    // (the client area scrolls what does not fit).
    m_pView->setMinimumSize(kClientWidth, kClientHeight + m_nPanelGrowth);
    const QWidget* pClient = centralWidget();
    resize(width() - pClient->width() + kClientWidth, height() - pClient->height() + kClientHeight + m_nPanelGrowth);
    FitToScreen();
    m_pView->update();
    return true;
}

void TMainWindow::ApplyLanguage() {
    m_mapMenus[TMenu::File]->setTitle(Q(Text(TText::MenuFile)));
    m_mapMenus[TMenu::Position]->setTitle(Q(Text(TText::MenuPosition)));
    m_mapMenus[TMenu::Problem]->setTitle(Q(Text(TText::MenuProblem)));
    m_mapMenus[TMenu::View]->setTitle(Q(Text(TText::MenuView)));
    m_mapMenus[TMenu::Options]->setTitle(Q(Text(TText::MenuOptions)));
    m_mapMenus[TMenu::Priority]->setTitle(Q(Text(TText::MenuPriority)));
    m_mapMenus[TMenu::Help]->setTitle(Q(Text(TText::MenuHelp)));
    if (m_pVariantMenu) m_pVariantMenu->setTitle(Q(Text(TText::MenuVariant)));
    m_mapMenus[TMenu::Language]->setTitle(Q(Text(TText::MenuLanguage)));
    if (m_pAffinityMenu) m_pAffinityMenu->setTitle(Q(Text(TText::AffinityMenu)));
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
    SetProblemReadObserver([this](std::size_t nRead) { m_pView->SetStartupCount(nRead); });
    const bool bResume = m_pModel->OpenAtStart(sFile, bOfferRecovery);
    SetProblemReadObserver({});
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

void TMainWindow::MenusChanged() {
    TMenuContext c;
    TWindowModel& model = *m_pModel;
    const TChessProblem* p = model.Problem();
    c.m_bHasProblem = p != nullptr;
    c.m_bBusy = model.IsSolvingCurrentProblem() || model.IsTableJobRunning() || model.IsSearchRunning() ||
                model.IsRegressionRunActive();
    c.m_bHasFound = !model.FoundProblems().m_setFound.empty();
    c.m_bMoved = model.ShownPosition() && !model.Line().AtStart();
    c.m_bRedo = !model.Line().RedoList().empty();
    c.m_bWhiteToMove = model.ShownPosition() && model.ShownPosition()->WhiteToMove();
    c.m_bPliesLeft = model.ShownPosition() && model.ShownPosition()->m_nMoves > 0;
    c.m_bPaused = model.IsPaused();
    c.m_bModified = p && IsCurrentProblemModified();
    if (p) {
        c.m_bUndoAvailable = (!c.m_bBusy && model.History().CanUndo()) || model.History().UndoTopDiffersOnlyInTexts(*p);
        c.m_bRedoAvailable = (!c.m_bBusy && model.History().CanRedo()) || model.History().RedoTopDiffersOnlyInTexts(*p);
        const auto& problems = OpenCollection().Problems();
        c.m_bFirstProblem = !problems.empty() && problems.begin()->first == p->m_nId;
    }
    c.m_bManualControl = Options().m_bEnableManualEngineControl;
    c.m_bSingleMove = model.IsSolvingCurrentProblem() && p && p->GetMoveCount() <= 1;
    c.m_bHasVariants = p && !p->m_mapVariants.empty();
    c.m_nHistoryCursor = WindowState().m_nViewingHistoryIndex;
    c.m_nHistorySize = int(WindowState().m_vViewingHistory.size());
    c.m_bWalking = model.MainVariantRunState() != 0;
    c.m_bPresenting = model.IsPresentingVariant();
    c.m_bPresentationPaused = model.IsPresentationPaused();
    c.m_bRowSelected = model.SelectedProgressRow().has_value();
    for (const auto& [nId, pAction] : m_mapActions) pAction->setEnabled(IsCommandEnabled(nId, c));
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

std::optional<TMove> TMainWindow::AskSwitchMove(const TChessboard& node) {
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
        result = ReadEnteredMove(node, pEdit->text().toStdString());
        if (result) {
            dialog.accept();
            return;
        }
        // A text naming no legal move keeps the dialog open, saying what was wrong with it.
        QMessageBox::information(&dialog, Q(Text(TText::Information)), Q(EnteredMoveError(node, pEdit->text().toStdString())));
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
    const std::wstring s = sPath.toStdWString();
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

// A command of the menus, the shortcuts or the toolbar; each group answers whether it knew the
// command, and the commands of none of them go to RunMoreCommand.
void TMainWindow::RunCommand(std::uint16_t nId) {
    if (!RunFileCommand(nId) && !RunPositionAndSolvingCommand(nId) && !RunRegisterHelpAndNavigationCommand(nId))
        (void)RunMoreCommand(nId);
    MenusChanged();
    m_pView->update();
}

// The file commands and the clipboard.
bool TMainWindow::RunFileCommand(std::uint16_t nId) {
    TWindowModel& model = *m_pModel;
    switch (nId) {
    case kCmdOpenSample: {
        const std::wstring s = GetSampleProblemFilePath();
        OpenProblemFile(&s, false);
        break;
    }
    case kCmdOpen: OpenProblemFile(nullptr, false); break;
    case kCmdNewFile:
        NewProblemFile();
        RestartHistory();
        break;
    case kCmdAppendProblems:
    case kCmdRemoveProblems:
        // A regression pass shows a mirrored problem: the file is not rewritten under it.
        if (model.IsMirrorPassActive()) {
            platform::AskUser(Text(TText::SolvingIsPending), Text(TText::Information), platform::TPromptButtons::Ok,
                              platform::TPromptIcon::Information);
            break;
        }
        if (nId == kCmdAppendProblems)
            AppendProblemsFromFile();
        else
            RemoveProblemsFoundInOtherFile();
        RestartHistory();
        break;
    case kCmdSave:
        // A problem mirrored for a regression pass is never written as it stands.
        if (model.IsMirrorPassActive()) {
            platform::AskUser(Text(TText::SolvingIsPending), Text(TText::Information), platform::TPromptButtons::Ok,
                              platform::TPromptIcon::Information);
            break;
        }
        // A failed write says so itself.
        (void)SaveCurrentProblem();
        break;
    case kCmdSaveAs:
        if (!model.IsMirrorPassActive()) SaveProblemFileAs();
        break;
    case kCmdQuit: close(); break;
    case kCmdCopy: CopyText(Q(model.PositionCopyText(true, true))); break;
    case kCmdCopyNoVariants: CopyText(Q(model.PositionCopyText(false, true))); break;
    case kCmdCopyNoVariantsNoTags: CopyText(Q(model.PositionCopyText(false, false))); break;
    case kCmdCopyFen: CopyText(Q(model.FenCopyText(true))); break;
    case kCmdCopyFullFen: CopyText(Q(model.FenCopyText(false))); break;
    case kCmdCopyMovesShort: CopyText(Q(model.MovesCopyText(true))); break;
    case kCmdCopyMovesFull: CopyText(Q(model.MovesCopyText(false))); break;
    case kCmdPaste:
    case kCmdPasteMirror: {
        if (!model.Problem()) break;
        try {
            const QClipboard* pClipboard = QApplication::clipboard();
            const QString sText = pClipboard->text();
            if (sText.trimmed().isEmpty() && pClipboard->mimeData() && pClipboard->mimeData()->hasImage()) {
                PasteImage(pClipboard->image(), nId == kCmdPasteMirror);
                break;
            }
            model.PasteText(sText.toStdWString(), nId == kCmdPasteMirror);
        } catch (...) {
            platform::AskUser(Text(TText::PasteError), Text(TText::Error), platform::TPromptButtons::Ok,
                              platform::TPromptIcon::Warning);
        }
        break;
    }
    default: return false;
    }
    return true;
}

// Editing the position, solving and steering a run.
bool TMainWindow::RunPositionAndSolvingCommand(std::uint16_t nId) {
    TWindowModel& model = *m_pModel;
    switch (nId) {
    case kCmdRotate90: model.TransformPosition(RotateBoard90); break;
    case kCmdSwapColours: model.TransformPosition(SwapColours); break;
    case kCmdShiftLeft: model.TransformPosition([](TChessProblem& p) { ShiftBoard(p, -1); }); break;
    case kCmdShiftRight: model.TransformPosition([](TChessProblem& p) { ShiftBoard(p, 1); }); break;
    case kCmdShiftUp: model.TransformPosition([](TChessProblem& p) { ShiftBoard(p, 8); }); break;
    case kCmdShiftDown: model.TransformPosition([](TChessProblem& p) { ShiftBoard(p, -8); }); break;
    case kCmdNewInstance:
        model.StartNewInstanceWithShownPosition(
            m_newInstanceProgram.empty() ? platform::GetProcessModuleName(platform::GetCurrentProcessId()) : m_newInstanceProgram,
            m_newInstanceBase.empty() ? std::filesystem::current_path() : m_newInstanceBase);
        break;
    case kCmdPositionSetting: model.TogglePositionSettingMode(); break;
    case kCmdStipulationPlus: model.ChangeStipulation(1); break;
    case kCmdStipulationMinus: model.ChangeStipulation(-1); break;
    case kCmdUndo: model.UndoEdit(); break;
    case kCmdRedo: model.RedoEdit(); break;
    case kCmdSolve:
    case kCmdSolveAll:
        if (model.StartSolving(nId == kCmdSolveAll)) m_progressTimer.start();
        break;
    case kCmdBruteForce:
    case kCmdHybridBruteForce:
        if (model.StartBruteForceRun(nId == kCmdHybridBruteForce)) m_progressTimer.start();
        break;
    case kCmdSolveHeuristics:
    case kCmdSolveAllHeuristics:
        if (model.StartSolving(nId == kCmdSolveAllHeuristics, TBruteForceMode::Off, true)) m_progressTimer.start();
        break;
    case kCmdSortIndications:
        if (TChessProblem* p = model.Problem()) {
            TSortIndicationsDialog dialog(p->m_FileSortIndications, this);
            dialog.exec();
            MenusChanged();
            Repaint();
        }
        break;
    case kCmdStop: model.StopSolving(); break;
    case kCmdFind: {
        TFindDialog dialog(model, this);
        if (dialog.exec() == QDialog::Accepted) model.GoToFoundProblem(TFindStep::First);
        break;
    }
    case kCmdFindNext: model.GoToFoundProblem(TFindStep::Next); break;
    case kCmdFindPrevious: model.GoToFoundProblem(TFindStep::Previous); break;
    case kCmdFindSimilar: model.FindSimilarPositions(); break;
    case kCmdVerifyTable:
    case kCmdVerifyPartialTable: model.VerifyShownTable(nId == kCmdVerifyPartialTable); break;
    case kCmdTablesOnDisk:
    case kCmdTablesOnDiskResume: model.ShowTablesOnDisk(nId == kCmdTablesOnDiskResume); break;
    case kCmdGenerateTables: model.GenerateShownTables(); break;
    case kCmdTableStatus: {
        tables::TGlobalRegisterMap& map = m_pView->Tables();
        platform::AskUser(TableStatusText(map.DescribeLoaded(), map.LoadingCount(), GetLanguageIndex()),
                          Text(TText::Information), platform::TPromptButtons::Ok, platform::TPromptIcon::Information);
        break;
    }
    case kCmdPause: model.PauseSolving(false); break;
    case kCmdPauseThread: model.PauseSolving(true); break;
    case kCmdResume: model.ResumeSolving(); break;
    case kCmdOptions: {
        TOptionsDialog dialog(model, this);
        dialog.exec();
        break;
    }
    case kCmdAnalysisSettings: model.ShowAnalysisSettings(); break;
    case kCmdSkipMove: model.SwitchAnalysis(kSwitchAtRoot, kAllThreads, 0, 1); break;
    // The progress panel's menu steers the thread the panel peeks at (every thread when none is).
    case kCmdSwitchSkip: model.SwitchAnalysis(kSwitchAtRoot, kPeekedThreadSelector, 0, 1); break;
    case kCmdSwitchSwap: model.SwitchAnalysis(kSwitchAtRoot, kPeekedThreadSelector, 1, 1); break;
    case kCmdSwitchToEnd: model.SwitchAnalysis(kSwitchAtRoot, kPeekedThreadSelector, 2, 1); break;
    case kCmdSwitchSkipFive: model.SwitchAnalysis(kSwitchAtRoot, kPeekedThreadSelector, 0, 5); break;
    case kCmdSwitchGoTo: model.SwitchAnalysis(kSwitchAtRoot, kPeekedThreadSelector, 0, -1); break;
    default: return false;
    }
    return true;
}

// The temporary register, help, tables, tags, moving between problems and the language.
bool TMainWindow::RunRegisterHelpAndNavigationCommand(std::uint16_t nId) {
    TWindowModel& model = *m_pModel;
    switch (nId) {
    case kCmdLoadTmpReg: {
        const std::wstring sPath = AskOpenFileName(L"tmpReg");
        if (!sPath.empty()) model.LoadTempRegisterFile(std::filesystem::path(sPath));
        break;
    }
    case kCmdSaveTmpReg: {
        if (!model.CanSaveTempRegister()) break;
        TTmpRegSaveDialog dialog(this);
        if (dialog.exec() != QDialog::Accepted) break;
        const std::wstring sPath = AskSaveFileName(L"tmpReg");
        if (!sPath.empty()) model.SaveTempRegisterFile(std::filesystem::path(sPath), dialog.SizeMB(), dialog.Compress());
        break;
    }
    case kCmdAbout: (new TAboutWindow(this))->show(); break;
    case kCmdOpenReadme: ShowHelpText(true); break;
    case kCmdPositionInfo:
    case kCmdNextOfType:
    case kCmdPreviousOfType:
    case kCmdPasteByIndex:
    case kCmdLongestMateNext:
    case kCmdLongestMatePrevious: BrowseTables(nId); break;
    case kCmdOpenManual: ShowHelpText(false); break;
    case kCmdRegression:
    case kCmdQuickRegression:
        if (model.StartRegressionRun(nId == kCmdQuickRegression)) m_progressTimer.start();
        break;
    case kCmdTakeBack: model.TakeBackMove(); break;
    case kCmdRotateView: model.ToggleRotation(); break;
    case kCmdAddTag: ShowTagBox(TTagBoxMode::Add); break;
    case kCmdRemoveTag: ShowTagBox(TTagBoxMode::Remove); break;
    case kCmdAppendTags: (void)LoadTagsFromFile(); break;
    case kCmdCheckFens: CheckFENsOfTextFile(); break;
    case kCmdFindInProblemDatabase:
    case kCmdFindInOtherProblemDatabase: {
        const char cDatabase = nId == kCmdFindInProblemDatabase ? 'P' : 'Y';
        if (const TChessboard* pShown = model.ShownPosition(); pShown && !OpenPositionInProblemDatabase(*pShown, cDatabase))
            ReportNoBrowser(BuildPositionQueryAddress(*pShown, cDatabase));
        break;
    }
    case kCmdKindMate: (void)model.SetProblemKind(ProblemKind::Mate); break;
    case kCmdKindSelfmate: (void)model.SetProblemKind(ProblemKind::Selfmate); break;
    case kCmdRedoMove: model.RedoMove(); break;
    case kCmdNext: model.GoToProblem(1, false, true); break;
    case kCmdPrevious: model.GoToProblem(-1, false, true); break;
    case kCmdFirst: model.GoToFirstProblem(); break;
    case kCmdLast: model.GoToLastProblem(); break;
    case kCmdHistoryBack: model.HistoryBack(); break;
    case kCmdHistoryForward: model.HistoryForward(); break;
    case kCmdNewProblem: model.CreateNewProblem(); break;
    case kCmdNewProblemNoStipulation: model.CreateNewProblem(true); break;
    case kCmdMainVariantRun:
        // With Shift held every key of each White move is searched (the first one is played).
        if (model.StartMainVariantRun((QApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0))
            m_progressTimer.start();
        break;
    case kCmdCommentLastMove: model.BeginLastMoveCommentEditing(); break;
    case kCmdEnlargePanel: ToggleEnlargedProgressPanel(true); break;
    case kCmdPolish:
    case kCmdEnglish:
    case kCmdUkrainian: {
        const int nLanguage = nId == kCmdPolish ? kLanguagePolish : nId == kCmdEnglish ? kLanguageEnglish : kLanguageUkrainian;
        if (model.SwitchLanguage(nLanguage)) ApplyLanguage();
        break;
    }
    default: return false;
    }
    return true;
}

void TMainWindow::BrowseTables(std::uint16_t nId) {
    TWindowModel& model = *m_pModel;
    const TChessboard* pShown = model.ShownPosition();
    if (!pShown || model.IsSolvingCurrentProblem()) return;
    tables::TGlobalRegisterMap& map = m_pView->Tables();
    const int nLanguage = GetLanguageIndex();
    const auto Tell = [](const std::wstring& sText) {
        platform::AskUser(sText, Text(TText::Information), platform::TPromptButtons::Ok, platform::TPromptIcon::Information);
    };
    if (nId == kCmdPositionInfo) {
        model.SetStatusText(PositionIndexInfo(*pShown, map, nLanguage));
        return;
    }
    TBrowseResult result;
    if (nId == kCmdNextOfType || nId == kCmdPreviousOfType) {
        result = StepPositionOfType(*pShown, map, nId == kCmdNextOfType ? 1 : -1, nLanguage);
    } else if (nId == kCmdPasteByIndex) {
        const QString sClipboard = QApplication::clipboard()->text();
        if (sClipboard.isEmpty()) {
            Tell(Text(TText::NoTextInClipboard));
            return;
        }
        result = PositionByIndex(*pShown, map, sClipboard.toStdString(), nLanguage);
    } else {
        if (!model.Line().AtStart()) {
            Tell(Text(TText::OnlyAtStartPosition));
            return;
        }
        bool bAsk = false;
        result = m_longestMates.Step(*pShown, map, nId == kCmdLongestMatePrevious, nLanguage, bAsk);
        if (bAsk) {
            if (platform::AskUser(Text(TText::NoMorePositionsRestart), Text(TText::Question), platform::TPromptButtons::YesNo,
                                  platform::TPromptIcon::Question) != platform::TPromptAnswer::Yes)
                return;
            m_longestMates.Restart();
            result = m_longestMates.Step(*pShown, map, false, nLanguage, bAsk);
        }
    }
    if (!result.m_sMessage.empty()) Tell(result.m_sMessage);
    if (!result.m_oBoard) return;
    // The position found becomes the start position (one undo step); the status line says what
    // the table holds for it, or for the longest-mate walk which mate and how far along.
    if (model.PasteBoard(*result.m_oBoard, false) && model.ShownPosition())
        model.SetStatusText(!result.m_sStatus.empty() ? result.m_sStatus : PositionIndexInfo(*model.ShownPosition(), map, nLanguage));
    MenusChanged();
}

bool TMainWindow::StartRemoteNotices() { return m_notices.Start(this, OptionsFilePath()); }

void TMainWindow::ShowHelpText(bool bReadme) {
    const THelpFile eFile = bReadme ? THelpFile::Readme : THelpFile::QuickStart;
    const auto vFolders = HelpFolders(std::filesystem::current_path(),
                                      platform::GetProcessModuleName(platform::GetCurrentProcessId()));
    std::string sError;
    const std::optional<std::filesystem::path> path = FindHelpFile(eFile, vFolders);
    const std::optional<std::wstring> sText = path ? ReadHelpText(*path, sError) : std::nullopt;
    if (!sText) {
        platform::AskUser(Text(TText::HelpFileMissing) + platform::Utf8ToWide(HelpFileName(eFile)), Text(TText::Error),
                          platform::TPromptButtons::Ok, platform::TPromptIcon::Error);
        return;
    }
    // The program's own viewer: plain text, read only, one window per request. The texts are
    // broken into lines of up to 100 characters already: shown in a fixed-width font, unwrapped,
    // in a window wide enough for such a line (a longer one scrolls sideways).
    auto* pDialog = new QDialog(this);
    pDialog->setObjectName(QStringLiteral("helpViewer"));
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    pDialog->setWindowTitle(QString::fromStdString(std::string(HelpFileName(eFile))));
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
    if (const QScreen* pScreen = screen()) nWidth = std::min(nWidth, pScreen->availableGeometry().width());
    pDialog->resize(std::max(640, nWidth), 560);
    pDialog->show();
}

void TMainWindow::keyPressEvent(QKeyEvent* pEvent) {
    // Escape ends a variant presented move by move (an open editor takes its own Escape first).
    if (pEvent->key() == Qt::Key_Escape && m_pModel->IsPresentingVariant()) {
        RunCommand(kCmdStop);
        return;
    }
    // F3 and Shift+F3 reach here while the menu's find-next and find-previous are off (nothing
    // found yet): the navigation then says that no problem matches.
    if (pEvent->key() == Qt::Key_F3 && (pEvent->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
        m_pModel->GoToFoundProblem((pEvent->modifiers() & Qt::ShiftModifier) ? TFindStep::Previous : TFindStep::Next);
        return;
    }
    QMainWindow::keyPressEvent(pEvent);
}

void TMainWindow::closeEvent(QCloseEvent* pEvent) {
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
    if (AskToSaveChangesBeforeQuit() == kCancelled ||
        (!bRegression && !ConfirmQuitWhileSearching(m_pModel->GetRunningSearchCount()))) {
        pEvent->ignore();
        return;
    }
    // Every solver thread has ended before the window goes.
    m_pModel->Shutdown();
    pEvent->accept();
}

}  // namespace tarnwick::ui
