// The painted client area of the main window: board, coordinates, side column with palette,
// buttons and move list, the progress panel. Painting, mouse input and the rest each have a file
// of their own beside this one.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tables/global_register.h"
#include "ui/model/board_geometry.h"
#include "ui/model/position_details.h"
#include "ui/model/progress_rows.h"
#include "ui/model/window_model.h"

class QMenu;
class QCheckBox;
class QPainter;

namespace tarnwick::ui {

class TMainWindow;

// What the start button shows: a start (with a check mark when the position's record already
// holds the answer, two for all solutions), Stop, a paused run, a start of Black's best defence,
// or nothing to search (Black to move with no plies left).
enum class TStartFace : std::uint8_t { Play, SolutionKnown, AllSolutionsKnown, Stop, Paused, Defence, NoPliesLeft, DefenceKnown };

// The zones of the client area a mouse button acts on: the panel's peek indicator, the panel, the
// start button, the arrows to the previous and next problem, the move-count arrows, the problem
// number, a link and the rest of the description, the buttons beside the board, and the rest
// (the board, the palette, the move list or the details).
enum class TBoardZone : std::uint8_t {
    PeekIndicator, ProgressPanel, StartButton, PreviousArrow, NextArrow, StipulationArrows, ProblemNumber, Link, Description,
    HandTool, TakeBack, Redo, ThreadButton, SaveButton, AddTagButton, OptionsButton, BoardOrList
};

// The controls of the painted client area the keyboard reaches, in their Tab order: the top strip
// (previous problem, the problem's number, the move-count arrows, each link of the description,
// the description, next problem), the board, the palette (while setting the position), the tabs
// over the move list, the buttons of the side column, the hand tool, the start button, the
// progress panel and its peek indicator. Tab after the last one goes on to the window's other
// controls (the remaining-moves box).
enum class TKeyStop : std::uint8_t {
    PreviousArrow, ProblemNumber, StipulationArrows, Link, Description, NextArrow, Board, Palette, ListTabs, TakeBack,
    Redo, AddTagButton, OptionsButton, ThreadButton, SaveButton, HandTool, StartButton, ProgressPanel, PeekIndicator
};

// The painted client area.
class TBoardView final : public QWidget {
    Q_OBJECT
public:
    explicit TBoardView(TMainWindow& window);
    [[nodiscard]] QSize sizeHint() const override;
    // Asks the online tablebase about the shown position when the switch allows it (once per
    // position, never while a lookup is pending); the answer repaints the view.
    void RequestOnlineAnswer();
    // The shown problem's online answers from its cache file, once each time another is shown.
    void LoadShownProblemsOnlineCache();
    [[nodiscard]] bool IsDetailsView() const noexcept { return m_bDetailsView; }
    void ShowMovesTab() noexcept { m_bDetailsView = false; }
    // The cells of the details as last painted.
    [[nodiscard]] const std::vector<TDetailsCell>& DetailsCells() const noexcept { return m_vDetailsCells; }
    // The endgame tables of the working folder (and PrecalcPath), loaded when first asked for.
    [[nodiscard]] tables::TGlobalRegisterMap& Tables();
    // The memory of the tables loaded so far (none loaded: 0; nothing is loaded for it).
    [[nodiscard]] std::uint64_t LoadedTablesBytes() const;
    // The links of the description strip (address and rectangle) as last painted.
    [[nodiscard]] const std::vector<std::pair<TRect, std::string>>& Links() const noexcept { return m_vLinks; }
    // The remaining-moves box (the window's inline check box), once the inline controls exist.
    void CreateRemainingMovesBox();
    // The move-count arrows as last painted.
    [[nodiscard]] const TRect& ArrowsRect() const noexcept { return m_rArrows; }
    [[nodiscard]] const TRect& RegisterSizeRect() const noexcept { return m_rRegisterSize; }
    // The peek indicator in the progress panel's top right corner as last painted (empty: hidden).
    [[nodiscard]] const TRect& PeekRect() const noexcept { return m_rPeek; }
    // The scale the layout is drawn at now (by the view's size and the enlarged panel's growth),
    // and the layout's size at it: the painting and the hit tests use the layout's units.
    [[nodiscard]] double Scale() const;
    [[nodiscard]] QSize LayoutSize() const;
    // Where a rectangle or a point of the layout shows in the view, and the layout's point under a
    // point of the view.
    [[nodiscard]] QRect WidgetRect(const TRect& r) const;
    [[nodiscard]] QPoint WidgetPoint(QPoint pt) const;
    [[nodiscard]] QPoint LayoutPoint(QPointF pt) const;
    // Lays the view out again at its present scale (the size or the panel's growth changed): the
    // inline controls over their rectangles, the remaining-moves box, a repaint.
    void Relayout();
    // Places an inline control over its rectangle of the layout, scaled with it (again at every
    // Relayout).
    void PlaceInlineControl(QWidget& control, const TRect& r);
    // The progress panel at the view's present size.
    [[nodiscard]] TRect PanelRect() const noexcept;
    // The panel's whole text when the last paint had to cut it (its tooltip), else empty.
    [[nodiscard]] const QString& PanelTip() const noexcept { return m_sPanelTip; }
    // The status text the progress panel showed at its last painting.
    [[nodiscard]] const QString& PanelStatusText() const noexcept { return m_sPanelStatus; }
    // The status text's lines as last painted in the panel.
    [[nodiscard]] const std::vector<QString>& PanelStatusLines() const noexcept { return m_vPanelStatusLines; }
    // The moves of the progress panel's line as last painted, with their rectangles.
    [[nodiscard]] const std::vector<std::pair<TRect, TProgressRow>>& ProgressRowRects() const noexcept { return m_vRowRects; }
    // The texts of the progress line as last painted, item by item (the pass, the resources, the
    // numbers, moves and separators of the searched line, the share).
    [[nodiscard]] const std::vector<QString>& ProgressLineItems() const noexcept { return m_vProgressLineItems; }
    [[nodiscard]] const TProgressRow* ProgressRowAt(int x, int y) const;
    // The remaining-moves box right of the progress panel is checked.
    [[nodiscard]] bool RemainingMovesChecked() const;
    // The numbers of the move list's rows as last painted, top to bottom.
    [[nodiscard]] const std::vector<int>& MoveNumbers() const noexcept { return m_vMoveNumbers; }
    // The branch markers of the move list as last painted.
    [[nodiscard]] std::vector<TRect> BranchMarkerRects() const;
    // The thread button's numbers as last painted: the count, and "^levels" with several levels.
    [[nodiscard]] const QString& ThreadLabel() const noexcept { return m_sThreadLabel; }
    // The start-up screen: light blue, "Initialization... " and the number of problems read so far,
    // shown while the file of the start is read; repainted as the number grows.
    void BeginStartupScreen();
    void SetStartupCount(std::size_t nRead);
    void EndStartupScreen();
    [[nodiscard]] bool IsStartupScreenShown() const noexcept { return m_bStartup; }
    // The texts the start-up screen showed, in order (each once).
    [[nodiscard]] const std::vector<QString>& StartupTexts() const noexcept { return m_vStartupTexts; }
    // The solve clock over the back and forward buttons as last painted (empty: not solving).
    [[nodiscard]] const QString& ClockText() const noexcept { return m_sClock; }
    // The face of the side button of a command as last painted: enabled or grey, by the rule the
    // menus ask (nullopt: no button of it was painted).
    [[nodiscard]] std::optional<bool> ButtonFaceEnabled(std::uint16_t nCommand) const;
    // The move of the searched line under the mouse, and whether the pass's heuristics are listed.
    [[nodiscard]] const std::optional<TProgressRow>& HoveredRow() const noexcept { return m_oHoverRow; }
    // The pass of the progress line as last painted (empty: none), and the heuristics its hover
    // listed there.
    [[nodiscard]] const TRect& PassLineRect() const noexcept { return m_rPassLine; }
    [[nodiscard]] const std::vector<QString>& ListedHeuristics() const noexcept { return m_vListedHeuristics; }
    // The hovered move's ply list as last painted (empty: none shown).
    [[nodiscard]] const std::vector<QString>& PlyListTexts() const noexcept { return m_vPlyListTexts; }
    // The progress line as last painted (empty: none drawn).
    [[nodiscard]] const TProgressLine& PaintedLine() const noexcept { return m_paintedLine; }
    // The piece a pawn held over its last rank becomes where it is dropped now, as last painted
    // (0: no promotion shown).
    [[nodiscard]] std::uint8_t PromotionShown() const noexcept { return m_ucPromotionShown; }
    // Where the keys found were last painted under the move list, and the tooltip that says them
    // whole when the line had to cut them (empty when it did not).
    [[nodiscard]] QRect KeysLineRect() const { return QRect(m_rKeysLine.m_nLeft, m_rKeysLine.m_nTop, m_rKeysLine.m_nWidth, m_rKeysLine.m_nHeight); }
    [[nodiscard]] const QString& KeysLineTip() const noexcept { return m_sKeysTip; }
    // The lines of the keys as last painted, one string a line.
    [[nodiscard]] const std::vector<QString>& KeysLines() const noexcept { return m_vKeysLines; }
    // The variant commands of the shown problem: the main-variant mark's menu (bContextMenu, with
    // the rename of the variant followed) and the menu bar's.
    void FillVariantMenu(QMenu& menu, bool bContextMenu);
    // The start button's face as last painted.
    [[nodiscard]] TStartFace StartButtonFace() const noexcept { return m_eStartFace; }
    // The control the keyboard is on (none: the mouse was used last, or no Tab yet), the square of
    // the board's keyboard cursor, and where the focus frame was last painted (empty: none).
    [[nodiscard]] std::optional<TKeyStop> KeyStop() const noexcept { return m_oKeyStop; }
    [[nodiscard]] int KeySquare() const noexcept { return m_nKeySquare; }
    [[nodiscard]] const TRect& KeyFocusRect() const noexcept { return m_rKeyFocus; }

protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    bool focusNextPrevChild(bool bNext) override;

private:
    // The keyboard on the painted controls (board_keys.cpp): the controls shown now, in Tab order,
    // each with its rectangle (a link with its index); the step to the next or previous one (false
    // past the end); the keys a control takes before the window's shortcuts (the board's arrows);
    // a key on the control; the frame that shows where the keyboard is.
    struct TKeyStopPlace {
        TKeyStop m_eStop;
        TRect m_rect;
        int m_nIndex = 0;
    };
    [[nodiscard]] std::vector<TKeyStopPlace> KeyStops() const;
    bool StepKeyStop(bool bNext);
    [[nodiscard]] bool TakesKeyBeforeShortcuts(const QKeyEvent& event) const;
    bool KeyOnStop(const QKeyEvent& event, const TKeyStopPlace& place);
    bool KeyOnBoard(const QKeyEvent& event);
    bool KeyOnPalette(const QKeyEvent& event);
    // A click of the button at a point of the layout, as the mouse makes it (press, then release).
    void ClickAt(QPoint pt, Qt::MouseButton eButton, Qt::KeyboardModifiers eModifiers = Qt::NoModifier);
    void PaintKeyFocus(QPainter& painter);
    std::optional<TKeyStop> m_oKeyStop;
    int m_nKeyLink = 0;          // the link of the description the keyboard is on
    int m_nKeySquare = 12;       // the board's keyboard cursor (e2)
    int m_nKeyPalette = 0;       // the palette's cell: column + 7 * row (0: the White king)
    TRect m_rKeyFocus{};         // the focus frame as last painted
    // What the start button did when it was pressed (none: the press was elsewhere): its release
    // does that, or nothing once the run it would stop or pause has ended meanwhile.
    enum class TStartPress : std::uint8_t { None, Start, Stop };
    void PaintBoard(class QPainter& painter, const TChessboard& node);
    void PaintSidePanel(QPainter& painter);
    // The whole layout at the view's present scale (one pass of a paint).
    void PaintLayout();
    // The start-up screen: the initialisation line and the picture, at the layout's scale.
    void PaintStartup(double fScale);
    void PaintTagAndOptionsButtons(QPainter& painter);
    void PaintThreadButton(QPainter& painter, bool bBusy);
    // A button that runs nCommand: drawn enabled exactly when the command's rule says so.
    void PaintProblemArrows(QPainter& painter);
    void DrawCommandButton(QPainter& painter, const TRect& r, const QString& sText, std::uint16_t nCommand);
    void PaintMoveList(QPainter& painter);
    void PaintProgressPanel(QPainter& painter);
    // The progress line from y down in rect; false when some of it did not fit. nBottom: where
    // its last line ends, the part that did not fit laid out as well.
    bool PaintProgressLine(QPainter& painter, const QRect& rect, int y, const TProgressLine& line, bool bRemaining, int& nBottom);
    // The panel's lines took nPanelHeight: the scale gives the panel that height from now on.
    void NotePanelNeed(int nPanelHeight);
    void PaintPositionDetails(QPainter& painter);
    [[nodiscard]] std::shared_ptr<const TablebaseAnswer> ShownOnlineAnswer() const;
    [[nodiscard]] std::shared_ptr<const tables::TGlobalRegister> ShownDisplayRegister();
    void ResetDrag();
    // The pointer's shape at pt: the drag's, a link's hand, else the arrow.
    void UpdateCursor(QPoint pt);
    // The start button stops something now (a run, a table job, a search, a presentation).
    [[nodiscard]] bool StartButtonStops() const;
    // A right click on the start button pauses (rather than starts) what runs: a run of the shown
    // problem, a walk through its main variant, a variant presented move by move.
    [[nodiscard]] bool RightStartPauses() const;
    [[nodiscard]] TStartFace StartFace();
    TStartFace m_eStartFace = TStartFace::Play;
    std::string m_sRecordKey;   // the start position (and run count) m_eRecordFace was read for
    TStartFace m_eRecordFace = TStartFace::Play;
    std::string m_sDefenceKey;   // the Black position (and its problem's start) m_eDefenceFace was read for
    TStartFace m_eDefenceFace = TStartFace::Defence;
    void PlaceRemainingMovesBox();
    // Right clicks on the move list: a branch marker's menu of variants, a move's comment menu,
    // the main-variant mark's menu. False when the point is on none of them.
    bool MoveListContextMenu(int x, int y, const QPoint& ptGlobal);
    // The zone of the client area at a point, in the order a left click tests them (BoardOrList:
    // none of the buttons, the board, the palette, the move list or the details).
    [[nodiscard]] TBoardZone HitZone(int x, int y) const;
    // The release of each button: the right one, a drop of a drag, the left one on a zone, the
    // start button, and the board or the list.
    void ReleaseRightButton(const QMouseEvent& event, TBoardZone eZone, TStartPress ePress);
    void ReleaseDrop(QPoint pt);
    void ReleaseLeftButton(const QMouseEvent& event, TBoardZone eZone, TStartPress ePress);
    void ReleaseStartButton(const QMouseEvent& event, TStartPress ePress);
    void ReleaseOnBoardOrList(int x, int y);
    // A right click on a link of the description strip: open it, copy its address, or edit the
    // description. False when the point is on no link.
    bool DescriptionLinkMenu(int x, int y, const QPoint& ptGlobal);
    // The address of the description's link at a point as last painted (none: null).
    [[nodiscard]] const std::string* LinkAt(int x, int y) const;

    TMainWindow& m_window;
    int m_nDragSource = 255;
    std::uint8_t m_ucDragPaletteMan = 0;   // the man dragged from the palette (0: none)
    TStartPress m_eStartPress = TStartPress::None;
    int m_nHoverSquare = 255;
    bool m_bHoverIllegal = false;
    bool m_bHoverPromotion = false;
    std::uint8_t m_ucPromotionShown = 0;
    QPoint m_ptHover;   // the pointer during a drag: its quarter of the square picks a promotion
    [[nodiscard]] bool IsDragging() const noexcept { return m_nDragSource != 255 || m_ucDragPaletteMan != 0; }
    void ReleasePaletteDrop(QPoint pt);
    int m_nMoveListRowHeight = 25;
    TRect m_rArrows{};   // the move-count arrows after the title
    TRect m_rRegisterSize{};   // the temporary register's size as last painted (empty: none shown)
    TRect m_rPeek{};           // the peek indicator as last painted (empty: none shown)
    void PaintThreadPeek(QPainter& painter, const TRect& panel);
    // The progress panel under the mouse: the hovered move of the line (its board is painted
    // instead of the shown one) or the pass (its heuristics are listed by name).
    void UpdatePanelHover(int x, int y);
    std::optional<TProgressRow> m_oHoverRow;
    std::vector<QString> m_vPlyListTexts;
    void PaintPlyMoveList(QPainter& painter, const TProgressLine& line);
    static void DrawTabText(QPainter& painter, const QRect& tab, const QString& sText);
    bool m_bHeuristicsList = false;
    TRect m_rPassLine{};   // the pass as last painted
    // The height a run's lines took in the progress panel beyond the smallest panel's (ClientScale
    // draws the layout smaller where the view leaves the enlarged panel less), and what it was
    // measured for: it only grows while these stay, so that the board does not pulse with a run's
    // lines.
    int m_nPanelNeed = 0;
    struct TPanelNeedFor {
        bool m_bRun = false;
        const void* m_pProblem = nullptr;
        QSize m_size;
        friend bool operator==(const TPanelNeedFor&, const TPanelNeedFor&) = default;
    } m_panelNeedFor;
    std::vector<QString> m_vListedHeuristics;
    std::vector<std::pair<TRect, std::wstring>> m_vCommentTips;   // commented move cells as last painted
    TRect m_rKeysLine{};   // the keys found under the move list as last painted
    std::vector<QString> m_vKeysLines;
    QString m_sKeysTip;    // their whole text when the line had to cut them
    // The move list as last painted: each move cell with its ply, each branch marker with the
    // ply and the names of the variants its menu offers, and the main-variant mark.
    std::vector<std::pair<TRect, std::size_t>> m_vMoveCells;
    struct TBranchMarker {
        TRect m_rect;
        std::size_t m_nPly = 0;
        std::vector<std::wstring> m_vNames;
    };
    std::vector<TBranchMarker> m_vBranchMarkers;
    // The branch marker last clicked (its ply and variants) and which of them the next click replays.
    std::size_t m_nCyclePly = SIZE_MAX;
    std::vector<std::wstring> m_vCycleNames;
    std::size_t m_nCycleNext = 0;
    TRect m_rMainVariantMark{};
    bool m_bDetailsView = false;                    // the "Position details" tab is chosen
    std::shared_ptr<const TablebaseAnswer> m_pAnswer;   // the shown position's online answer, as last painted
    std::unique_ptr<tables::TGlobalRegisterMap> m_pTables;   // the working folder's endgame tables
    std::shared_ptr<const tables::TGlobalRegister> m_pDisplayRegister;   // of the shown material, as last painted
    std::vector<TDetailsCell> m_vDetailsCells;
    std::string m_sAskedQuery;                      // the position last asked about
    std::string m_sOnlineCacheFile;                 // the cache file of the problem last shown
    std::vector<std::pair<TRect, std::string>> m_vLinks;   // links of the description as last painted
    // Right of the progress panel: number the searched line and the move list by the plies left
    // instead of from 1.
    ::QCheckBox* m_pRemainingMoves = nullptr;
    QString m_sPanelTip;
    QString m_sPanelStatus;
    std::vector<QString> m_vPanelStatusLines;
    std::vector<std::pair<TRect, TProgressRow>> m_vRowRects;
    std::vector<QString> m_vProgressLineItems;
    TProgressLine m_paintedLine;   // the progress line as last painted
    std::vector<int> m_vMoveNumbers;
    QString m_sThreadLabel;
    QString m_sClock;
    std::vector<std::pair<std::uint16_t, bool>> m_vButtonFaces;   // as last painted
    bool m_bStartup = false;
    std::size_t m_nStartupCount = 0;
    QElapsedTimer m_startupPainted;
    std::vector<QString> m_vStartupTexts;

public:
    void ApplyLanguage();
};

}  // namespace tarnwick::ui
