// The pixel layout of the main window's client area (640 by 505: the board at the left, the side
// column at the right, the progress panel at the bottom) and the hit tests of the board, the
// palette and the move list. The painter and the mouse handlers read the same numbers, in the
// layout's own units: the client area draws the layout scaled to its size (ClientScale), and the
// progress panel takes what the scaled layout leaves over in width and height.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tarnwick::ui {

struct TRect {
    int m_nLeft = 0, m_nTop = 0, m_nWidth = 0, m_nHeight = 0;
    [[nodiscard]] constexpr bool Contains(int x, int y) const noexcept {
        return x >= m_nLeft && x < m_nLeft + m_nWidth && y >= m_nTop && y < m_nTop + m_nHeight;
    }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

inline constexpr int kClientWidth = 640;
inline constexpr int kClientHeight = 505;
inline constexpr int kSquareSize = 50;
inline constexpr int kBoardTop = 30;              // rank 8 (unrotated) starts here
inline constexpr int kBoardBottom = 430;          // rank 1 ends here
inline constexpr TRect kTopStrip{0, 0, 640, 30};
inline constexpr TRect kPreviousButton{0, 0, 29, 29};
inline constexpr TRect kNextButton{599, 0, 29, 29};
inline constexpr TRect kFileLetters{0, 430, 400, 38};
inline constexpr TRect kRankNumbers{400, 30, 30, 400};
inline constexpr TRect kStartButton{0, 463, 52, 39};
inline constexpr TRect kStartupPicture{130, 40, 380, 500};   // the start-up screen's picture, at most
inline constexpr TRect kProgressPanel{55, 470, 556, 33};   // in the smallest window
// The progress panel of a client area of that size: it takes the extra width (the remaining-moves
// box keeps the last 29 pixels) and the extra height, so that long status texts wrap into view.
[[nodiscard]] constexpr TRect ProgressPanelRect(int nClientWidth, int nClientHeight) noexcept {
    const int nWidth = nClientWidth - 84, nHeight = nClientHeight - 472;
    return TRect{kProgressPanel.m_nLeft, kProgressPanel.m_nTop, nWidth > kProgressPanel.m_nWidth ? nWidth : kProgressPanel.m_nWidth,
                 nHeight > kProgressPanel.m_nHeight ? nHeight : kProgressPanel.m_nHeight};
}
// How much taller the client area is with the enlarged progress panel: more for the longer lines
// of long problems (by the plies at the shown position's root).
[[nodiscard]] constexpr int EnlargedPanelGrowth(int nRootPlies) noexcept {
    return nRootPlies <= 60 ? 82 : nRootPlies <= 128 ? 152 : 402;
}
// The scale the layout is drawn at in a client area of nWidth x nHeight pixels: as large as the
// whole layout fits, so that the board and the panels take the room the window has and nothing
// lies below the window's edge. With the enlarged progress panel (nPanelGrowth its extra height)
// the panel's growth fits too, though it never draws the board smaller than the plain layout
// would be drawn at its own size: where the window is too low for both (a small screen), the
// panel takes only the height left. A client area up to kClientFitSlack pixels short of the
// layout's size draws it unscaled (the window manager's sizes are a pixel off at fractional
// scales); below kLeastClientScale the layout is cut.
// nPanelNeed is the height a run's lines take beyond the smallest panel's. With the panel enlarged
// where the window is too low to give it its growth (a low screen at a large font), the layout is
// drawn that much smaller, never for more than the growth, so that every line shows. Where the
// layout leaves the panel that room already, and with the smallest panel (whose long lines are cut
// and said whole in the tooltip), the scale is the one above.
inline constexpr int kClientFitSlack = 2;
inline constexpr double kLeastClientScale = 0.5;
[[nodiscard]] constexpr double ClientScale(int nWidth, int nHeight, int nPanelGrowth, int nPanelNeed = 0) noexcept {
    const auto Fit = [nWidth, nHeight](int nLayoutHeight) {
        return std::min(double(nWidth) / kClientWidth, double(nHeight) / nLayoutHeight);
    };
    double fPlain = Fit(kClientHeight);
    if (fPlain < 1 && nWidth >= kClientWidth - kClientFitSlack && nHeight >= kClientHeight - kClientFitSlack) fPlain = 1;
    double fScale = nPanelGrowth > 0 ? std::max(Fit(kClientHeight + nPanelGrowth), std::min(fPlain, 1.0)) : fPlain;
    const int nNeed = std::min(nPanelNeed, nPanelGrowth);
    if (nNeed > 0 && int(nHeight / fScale + 1e-6) < kClientHeight + nNeed) fScale = std::min(fScale, Fit(kClientHeight + nNeed));
    return std::max(fScale, kLeastClientScale);
}
// The layout's own length over nPixels of the client area at that scale (whole units: a part of
// one left over at the edge holds nothing; the rounding error of the division is no such part).
[[nodiscard]] constexpr int LayoutLength(int nPixels, double fScale) noexcept { return int(nPixels / fScale + 1e-6); }

inline constexpr TRect kPalette{430, 30, 194, 56};
inline constexpr TRect kAddTagButton{498, 93, 33, 33};
inline constexpr TRect kOptionsButton{532, 95, 26, 28};
inline constexpr TRect kTakeBackButton{430, 95, 29, 29};
inline constexpr TRect kRedoButton{463, 95, 31, 30};
inline constexpr TRect kHandTool{400, 430, 34, 40};
inline constexpr TRect kSaveButton{590, 90, 33, 36};
inline constexpr TRect kThreadButton{562, 93, 28, 33};
inline constexpr int kMoveListLeft = 440;
inline constexpr int kMoveListTop = 130;
inline constexpr int kMoveListRows = 21;
// The tabs over the list when the shown position has values to show.
inline constexpr TRect kMovesTab{430, 37, 97, 41}, kDetailsTab{527, 37, 96, 41};

// The square drawn at (x, y) of the client area: file = x / 50, rank counted up from the bottom
// edge at y 430; the rotated board maps file and rank n to 7 - n. Nothing off the board.
[[nodiscard]] constexpr std::optional<int> SquareAtPoint(int x, int y, bool bRotated) noexcept {
    if (x < 0 || x > 400 || y < 31 || y > 430) return std::nullopt;
    int nFile = x / kSquareSize, nRank = (kBoardBottom - y) / kSquareSize;
    if (nFile > 7) nFile = 7;
    if (nRank > 7) nRank = 7;
    if (bRotated) {
        nFile = 7 - nFile;
        nRank = 7 - nRank;
    }
    return nFile + 8 * nRank;
}

// The 50 x 50 rectangle where a square is drawn.
[[nodiscard]] constexpr TRect SquareRect(int nSquare, bool bRotated) noexcept {
    int nFile = nSquare & 7, nRank = nSquare >> 3;
    if (bRotated) {
        nFile = 7 - nFile;
        nRank = 7 - nRank;
    }
    return TRect{kSquareSize * nFile, 380 - kSquareSize * nRank, kSquareSize, kSquareSize};
}

// The promotion chosen by where a pawn is dropped inside its target square: screen quarters,
// upper left queen (12), upper right rook (8), lower left bishop (4), lower right knight (16).
// The quarters stay screen quarters on the rotated board.
[[nodiscard]] constexpr std::uint8_t PromotionAtPoint(int x, int y) noexcept {
    const bool bRight = ((x / 25) & 1) != 0;
    const bool bUpper = (((kBoardBottom - y) / 25) & 1) != 0;
    if (bUpper) return bRight ? 8 : 12;
    return bRight ? 16 : 4;
}

// The palette: columns king, queen, rook, bishop, knight, pawn, pawn (32 px each); the upper row
// White, the lower Black. 0 when the point is outside it.
[[nodiscard]] constexpr std::uint8_t PaletteManAtPoint(int x, int y) noexcept {
    if (x < 430 || x > 623 || y < 30 || y > 95) return 0;
    constexpr std::uint8_t aKinds[7] = {1, 12, 8, 4, 16, 2, 2};
    const int nColumn = (x - 430) / 32;
    if (nColumn > 6) return 0;
    return std::uint8_t(aKinds[nColumn] | (y <= 57 ? 0x40 : 0x80));
}

// The palette column of a man (the inverse of the table above; pawns take the first pawn column).
[[nodiscard]] constexpr int PaletteColumn(std::uint8_t ucMan) noexcept {
    switch (ucMan & 0x1F) {
    case 1: return 0;
    case 12: return 1;
    case 8: return 2;
    case 4: return 3;
    case 16: return 4;
    case 2: return 5;
    default: return -1;
    }
}

// Move-list cells: 21 rows of two columns, row height 25 (16 for lines longer than 24 plies).
[[nodiscard]] constexpr int MoveListRowHeight(int nPlies) noexcept { return nPlies <= 24 ? 25 : 16; }
[[nodiscard]] constexpr TRect MoveNumberCell(int nRow, int nRowHeight) noexcept {
    return TRect{kMoveListLeft, kMoveListTop + nRow * nRowHeight, 30, nRowHeight};
}
[[nodiscard]] constexpr TRect MoveCell(int nRow, int nColumn, int nRowHeight) noexcept {
    return TRect{475 + 80 * nColumn, kMoveListTop + nRow * nRowHeight, 75, nRowHeight};
}
// The move-list cell (row, column) under a point, nullopt outside the list.
struct TListCell {
    int m_nRow = 0, m_nColumn = 0;
};
[[nodiscard]] constexpr std::optional<TListCell> MoveListCellAtPoint(int x, int y, int nRowHeight) noexcept {
    if (x < 440 || x > 600 || y < kMoveListTop || y > kMoveListTop + kMoveListRows * nRowHeight) return std::nullopt;
    return TListCell{(y - kMoveListTop) / nRowHeight, (x - 440) / 80 > 1 ? 1 : (x - 440) / 80};
}

}  // namespace tarnwick::ui
