// The painting of the client area: the board, the side column with its buttons, the move list or
// the position details, and the progress panel.
#include "ui/board/board_view.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "problem/collection.h"
#include "problem/text_utils.h"
#include "registers/temporary/temporary_register.h"
#include "ui/board/paint_utils.h"
#include "ui/diagram.h"
#include "ui/main_window.h"
#include "ui/model/board_geometry.h"
#include "ui/model/description_strip.h"
#include "ui/model/shown_position_checks.h"
#include "ui/model/table_details.h"
#include "ui/model/texts.h"
#include "ui/panel_text.h"

namespace tarnwick::ui {

namespace {

QImage StartupPicture() {
    // The game's opening position on the program's board, framed, over the program's name.
    const std::array<std::uint8_t, 64> aBoard = OpeningPosition();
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

void TBoardView::PaintStartup(double fScale) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(173, 216, 230));
    painter.scale(fScale, fScale);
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
}

void TBoardView::paintEvent(QPaintEvent*) {
    // A run's lines may need more height than the scale left the panel: the view is drawn again at
    // the scale that gives it, within this paint, so that no cut line ever shows (a pass or two:
    // within a run the need only grows).
    for (int nPass = 0; nPass < 3; ++nPass) {
        const double fScale = Scale();
        PaintLayout();
        if (Scale() == fScale) break;
    }
}

void TBoardView::PaintLayout() {
    // The layout drawn at the view's scale, in its own units.
    const double fScale = Scale();
    if (m_bStartup) {
        PaintStartup(fScale);
        return;
    }
    // On a fractional display scale the program's pixel-exact drawing may show faults: the user
    // is told once (after this paint, not inside it).
    if (m_window.ScalingWarningDue()) QTimer::singleShot(0, &m_window, [this] { m_window.OfferScalingWarning(); });
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.scale(fScale, fScale);
    TWindowModel& model = m_window.Model();

    // Top strip: arrows, title, description.
    bool bTestPosition = false;
    PaintProblemArrows(painter);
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
        const std::wstring sDescription = ShownDescription(p->m_sDescription, GetLanguageIndex());
        std::vector<TStripSegment> vSegments = StripSegments(sDescription);
        const int nRight = 595, nMax = nRight - nLeft;
        const std::wstring sFitted = FitDescriptionText(sDescription, measure, nMax, vSegments.empty() ? nullptr : &vSegments);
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
    PaintKeyFocus(painter);
}

void TBoardView::PaintBoard(QPainter& painter, const TChessboard& node) {
    const TWindowModel& model = m_window.Model();
    const bool bRotated = model.IsRotated();
    const bool bSetting = model.IsSettingPosition();
    m_ucPromotionShown = 0;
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
        const std::uint8_t ucDragged = m_ucDragPaletteMan ? m_ucDragPaletteMan : node.m_board[m_nDragSource & 63];
        if (m_ucDragPaletteMan && node.m_board[sq] != EMPTY) continue;   // a man of the palette goes on empty squares only
        if (m_bHoverPromotion && !m_bHoverIllegal) {
            // The four promotions in the quarters the drop chooses by: the one under the pointer,
            // which the drop makes, framed, the other three faded.
            const std::uint8_t ucColour = IsWhiteMan(ucDragged) ? FIG_WHITE : FIG_BLACK;
            const std::uint8_t ucChosen = PromotionAtPoint(m_ptHover.x(), m_ptHover.y());
            for (const int dx : {0, 25})
                for (const int dy : {0, 25}) {
                    const QRect rQuarter(r.left() + dx, r.top() + dy, 25, 25);
                    const std::uint8_t uc = PromotionAtPoint(rQuarter.left() + 12, rQuarter.top() + 12);
                    painter.setOpacity(uc == ucChosen ? 1.0 : 0.35);
                    PaintMan(painter, rQuarter, std::uint8_t(ucColour | uc));
                    if (uc == ucChosen) {
                        painter.setBrush(Qt::NoBrush);
                        painter.setPen(QPen(kHighlight, 2));
                        painter.drawRect(rQuarter.adjusted(1, 1, -2, -2));
                        m_ucPromotionShown = std::uint8_t(ucColour | uc);
                    }
                }
            painter.setOpacity(1.0);
        } else {
            PaintMan(painter, r, ucDragged);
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
    DrawCommandButton(painter, kHandTool, QStringLiteral("\u270E"), kCmdPositionSetting);
}

// The faces drawn this paint are the ones the tests read: the list starts again with the first.
void TBoardView::PaintProblemArrows(QPainter& painter) {
    m_vButtonFaces.clear();
    DrawCommandButton(painter, kPreviousButton, QStringLiteral("\u25C0"), kCmdPrevious);
    DrawCommandButton(painter, kNextButton, QStringLiteral("\u25B6"), kCmdNext);
}

void TBoardView::DrawCommandButton(QPainter& painter, const TRect& r, const QString& sText, std::uint16_t nCommand) {
    const bool bEnabled = m_window.IsEnabled(nCommand);
    DrawButton(painter, r, sText, bEnabled);
    m_vButtonFaces.emplace_back(nCommand, bEnabled);
}

std::optional<bool> TBoardView::ButtonFaceEnabled(std::uint16_t nCommand) const {
    for (const auto& [nId, bEnabled] : m_vButtonFaces)
        if (nId == nCommand) return bEnabled;
    return std::nullopt;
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
            // The title and the help keep clear of the frame in every language: a title too
            // long for one line (Ukrainian) wraps, and the help starts below it.
            constexpr int kMargin = 8;
            constexpr auto kFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
            const QRect rTitle = panel.adjusted(kMargin, 6, -kMargin, -kMargin);
            const QString sTitle = Q(Text(TText::PositionSettingMode));
            const int nTitleBottom = painter.boundingRect(rTitle, kFlags, sTitle).bottom();
            painter.setPen(QColor(50, 117, 255));
            painter.drawText(rTitle, kFlags, sTitle);
            painter.setPen(QColor(50, 117, 168));
            painter.drawText(QRect(rTitle.left(), nTitleBottom + 11, rTitle.width(), panel.bottom() - kMargin - nTitleBottom - 11),
                             kFlags, Q(Text(TText::PositionSettingHelp)));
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
                DrawTabText(painter, r, Q(Text(tab.m_eText)));
            }
        }
        if (m_bDetailsView) PaintPositionDetails(painter);
        else PaintMoveList(painter);
    }
    // Button row: move back, forward, save state. (Arrows pointing back and forth: the bent
    // arrows read as the undo and redo of the Position menu, which are other commands.)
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
        DrawCommandButton(painter, kTakeBackButton, QStringLiteral("\u2190"), kCmdTakeBack);
        DrawCommandButton(painter, kRedoButton, QStringLiteral("\u2192"), kCmdRedoMove);
    }
    PaintThreadButton(painter, bBusy);
    // Save: a disk, dark while there are changes to save.
    const bool bModified = m_window.IsEnabled(kCmdSave);
    DrawCommandButton(painter, kSaveButton, QString(), kCmdSave);
    const QColor cDisk = bModified ? QColor(40, 70, 160) : QColor(200, 200, 200);
    painter.fillRect(QRect(597, 98, 19, 19), cDisk);
    painter.fillRect(QRect(601, 99, 11, 6), Qt::white);
    painter.fillRect(QRect(600, 109, 13, 8), QColor(230, 230, 230));
    PaintTagAndOptionsButtons(painter);
}

// Engine threads for the first move: the count, coloured by what the machine has.
void TBoardView::PaintThreadButton(QPainter& painter, bool bBusy) {
    TWindowModel& model = m_window.Model();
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

void TBoardView::PaintTagAndOptionsButtons(QPainter& painter) {
    // Add a tag: a label with its hole and a plus.
    DrawCommandButton(painter, kAddTagButton, QString(), kCmdAddTag);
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
    DrawCommandButton(painter, kOptionsButton, QStringLiteral("\u2699"), kCmdOptions);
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
    // They take the width the window gives the column and as many lines as they need down to the
    // progress panel, each key whole on its line (a line breaks between keys, not at a key's
    // hyphen); what still does not fit is cut with "…" and said whole in the tooltip.
    m_rKeysLine = TRect{};
    m_sKeysTip.clear();
    m_vKeysLines.clear();
    if (!model.SolutionTexts().empty() && model.Problem()) {
        int y = kMoveListTop + (int(vCells.size()) + nOffset + 1) / 2 * h + 10;
        if (y > 440) y = 440;
        std::string sKeys;
        for (const std::string& s : model.SolutionTexts()) sKeys += (sKeys.empty() ? "" : ", ") + s;
        const std::vector<TPanelParagraph> vKeys{{QStringLiteral("\u2714 ") + Q(sKeys), QColor(0, 100, 0)}};
        const int nWidth = std::max(kClientWidth, LayoutSize().width()) - 440 - 4;
        const int nBottom = kProgressPanel.m_nTop - 2;
        const int nNeeded = WrappedParagraphsHeight(painter, nWidth, vKeys);
        y = std::max(kMoveListTop, std::min(y, nBottom - std::max(20, nNeeded)));
        const QRect rKeys(440, y, nWidth, std::max(20, std::min(nNeeded, nBottom - y)));
        if (!DrawWrappedParagraphs(painter, rKeys, vKeys, nullptr, &m_vKeysLines)) m_sKeysTip = vKeys.front().m_sText;
        m_rKeysLine = TRect{rKeys.left(), rKeys.top(), rKeys.width(), rKeys.height()};
    }
}

std::uint64_t TBoardView::LoadedTablesBytes() const { return m_pTables ? m_pTables->GetMemoryUsage() : 0; }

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
        // A run whose thread ended after the look above is read as stopping too: its rows are
        // what the search left, not what it does.
        bStopping = model.ShownRunStopsEveryThread() || !model.IsSolvingCurrentProblem();
        if (!bStopping) line = model.IsProgressMenuOpen() ? m_paintedLine : ProgressRowsSnapshot();
        // The share done and the nodes at the line's end are the run's as the caption has them
        // now, not as the last report left them (the two counts once disagreed by far).
        if (!line.m_sTail.empty()) line.m_sTail = ProgressTailText(s.m_fPercent, s.m_nNodes);
        TranslateProgressWords(line, GetLanguageIndex());
        sLine = Q(ProgressLineText(line, bRemaining));
    }
    // An ended run leaves no line behind: what the panel's clicks and menu act on is what it shows.
    m_paintedLine = line;
    // The peek indicator keeps the panel's top right corner to itself.
    PaintThreadPeek(painter, PanelRect());
    // Wrapped into the panel; what does not fit is cut with "..." and offered whole as the tooltip.
    const QRect rInner = panel.adjusted(6, 1, m_rPeek.m_nWidth > 0 ? -(m_rPeek.m_nWidth + 4) : -6, -1);
    int nNextY = rInner.top();
    // An edit refused while a regression run holds the problem is said under the run's state,
    // which covers the status line while the run solves.
    std::vector<TPanelParagraph> vParagraphs{{sText, QColor(Qt::black)}};
    if (const QString sRefused = Q(model.EditRefusalNotice()); !sRefused.isEmpty() && !sText.contains(sRefused)) {
        vParagraphs.push_back({sRefused, QColor(176, 0, 0)});
        sText += QLatin1Char('\n') + sRefused;
    }
    if (const QString sNotice = bBusy ? Q(model.RunNotice()) : QString(); !sNotice.isEmpty()) {
        vParagraphs.push_back({sNotice, QColor(176, 0, 0)});
        sText += QLatin1Char('\n') + sNotice;
    }
    bool bWhole = DrawWrappedParagraphs(painter, rInner, vParagraphs, &nNextY, &m_vPanelStatusLines);
    m_vRowRects.clear();
    m_sPanelStatus = sText;
    m_rPassLine = {};
    m_vListedHeuristics.clear();
    // Under a status cut short the line is only measured: it starts below the whole status.
    int nBottom = rInner.top() + WrappedParagraphsHeight(painter, rInner.width(), vParagraphs);
    if (!line.Empty()) bWhole = PaintProgressLine(painter, rInner, bWhole ? nNextY : nBottom, line, bRemaining, nBottom) && bWhole;
    NotePanelNeed(nBottom + 1 - panel.top());
    if (!bStopping) PaintPlyMoveList(painter, line);
    else m_vPlyListTexts.clear();
    m_sPanelTip = bWhole ? QString() : sLine.isEmpty() ? sText : sText + QLatin1Char('\n') + sLine;
}

void TBoardView::NotePanelNeed(int nPanelHeight) {
    // The panel takes the height its lines need, up to the enlarged panel's growth for the problem
    // (a long text beyond it is cut and said whole in the tooltip, the board stays in sight).
    const TWindowModel& model = m_window.Model();
    const TChessboard* pShown = model.ShownPosition();
    const TPanelNeedFor now{model.IsSolvingCurrentProblem(), model.Problem(), size()};
    // Only a run's lines take it: a status or a notice left after the run keeps the layout the
    // window's size gives (cut, and whole in the tooltip).
    int nNeed = now.m_bRun ? std::clamp(nPanelHeight - kProgressPanel.m_nHeight, 0, EnlargedPanelGrowth(pShown ? int(pShown->m_nRootMoves) : 0)) : 0;
    // Within one run it never gives back: the run's lines change twice a second.
    if (now == m_panelNeedFor) nNeed = std::max(nNeed, m_nPanelNeed);
    m_panelNeedFor = now;
    if (nNeed == m_nPanelNeed) return;
    const double fScale = Scale();
    m_nPanelNeed = nNeed;
    // Where the scale changes, the inline controls follow, after this paint.
    if (Scale() != fScale) QTimer::singleShot(0, this, [this] { Relayout(); });
}

void TBoardView::DrawTabText(QPainter& painter, const QRect& tab, const QString& sText) {
    // Centred with four pixels clear of the frame at either side, on two lines where one is too
    // wide; a word still too wide for the tab ("Dotychczasowe") takes a smaller font.
    const QRect rText = tab.adjusted(5, 2, -5, -1);
    painter.save();
    QFont font = painter.font();
    for (int nPixels = QFontInfo(font).pixelSize(); nPixels > 9; --nPixels) {
        font.setPixelSize(nPixels);
        const QRect rNeeded = QFontMetrics(font).boundingRect(rText, Qt::AlignCenter | Qt::TextWordWrap, sText);
        if (rText.contains(rNeeded)) break;
    }
    painter.setFont(font);
    painter.drawText(rText, Qt::AlignCenter | Qt::TextWordWrap, sText);
    painter.restore();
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

bool TBoardView::PaintProgressLine(QPainter& painter, const QRect& rect, int y, const TProgressLine& line, bool bRemaining, int& nBottom) {
    // The head, each move of the line (the White ones numbered) and the counts flow left to right
    // and wrap between items; each move's rectangle is kept for the clicks. The selected move has
    // a yellow ground where the line still holds it (another move at its ply is not it). What the
    // panel cannot hold is laid out on all the same, unpainted, for nBottom: where the line ends.
    const QFontMetrics metrics = painter.fontMetrics();
    const int nLineHeight = metrics.height();
    const std::optional<TProgressRow>& selected = m_window.Model().SelectedProgressRow();
    int x = rect.left();
    // nKeepWith: the width of what must stay on the same line after it (a move after its number).
    const auto Place = [&](const QString& s, int& nLeft, int& nTop, int nKeepWith) {
        const int nWidth = metrics.horizontalAdvance(s);
        if (x > rect.left() && x + nWidth + nKeepWith > rect.right()) {
            x = rect.left();
            y += nLineHeight;
        }
        nLeft = x;
        nTop = y;
        x += nWidth;
        nBottom = y + nLineHeight;
        return y + nLineHeight <= rect.bottom() + 1;
    };
    painter.setPen(QColor(50, 117, 168));
    bool bWhole = true;
    const auto Draw = [&](const QString& s, std::optional<std::size_t> oRow, int nKeepWith = 0) {
        int nLeft = 0, nTop = 0;
        if (!Place(s, nLeft, nTop, nKeepWith)) return bWhole = false;
        const QRect r(nLeft, nTop, metrics.horizontalAdvance(s), nLineHeight);
        if (oRow) {
            const TProgressRow& row = line.m_vRows[*oRow];
            if (selected && IsSameProgressRow(*selected, row)) painter.fillRect(r, QColor(255, 255, 0));
            m_vRowRects.emplace_back(TRect{r.left(), r.top(), r.width(), r.height()}, row);
        }
        painter.drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, s);
        m_vProgressLineItems.push_back(s);
        return true;
    };
    m_vProgressLineItems.clear();
    m_rPassLine = {};
    m_vListedHeuristics.clear();
    if (!line.m_sHead.empty()) {
        const int nLeft = x, nTop = y;
        if (m_bHeuristicsList) {
            const QRect rHead(nLeft, nTop, metrics.horizontalAdvance(Q(line.m_sHead)), nLineHeight);
            if (rect.contains(rHead.topLeft())) painter.fillRect(rHead, QColor(255, 255, 0));
        }
        if (Draw(Q(line.m_sHead), std::nullopt))   // the first item
            m_rPassLine = TRect{nLeft, nTop, metrics.horizontalAdvance(Q(line.m_sHead)), nLineHeight};
    }
    // On the pass, the active heuristics by name.
    if (m_bHeuristicsList)
        for (const TProgressHeuristicItem& item : line.m_vHeuristicItems) {
            painter.setPen(QColor(QRgb(item.m_nRgb)));
            if (Draw(Q(item.m_sText) + QLatin1Char(' '), std::nullopt)) m_vListedHeuristics.push_back(Q(item.m_sText));
        }
    // The memory and the threads in grey.
    painter.setPen(QColor(128, 128, 128));
    if (!line.m_sResources.empty()) Draw(Q(line.m_sResources), std::nullopt);
    painter.setPen(QColor(50, 117, 168));
    // The moves separated by commas, the share after a blank (as the command line words the line).
    for (std::size_t i = 0; i < line.m_vRows.size(); ++i) {
        if (i > 0) Draw(QStringLiteral(", "), std::nullopt);
        if (i % 2 == 0)
            Draw(QString::number(ProgressRowNumber(line.m_vRows, i, bRemaining)) + QStringLiteral(". "), std::nullopt,
                 metrics.horizontalAdvance(Q(line.m_vRows[i].m_sText)));
        Draw(Q(line.m_vRows[i].m_sText), i);
    }
    if (!line.m_vRows.empty()) Draw(QStringLiteral(" "), std::nullopt);
    painter.setPen(QColor(0, 128, 0));
    if (!line.m_sTail.empty()) Draw(Q(line.m_sTail), std::nullopt);
    return bWhole;
}


}  // namespace tarnwick::ui
