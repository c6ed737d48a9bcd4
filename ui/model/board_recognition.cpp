#include "ui/model/board_recognition.h"

#include <algorithm>
#include <optional>
#include <cstdlib>
#include <limits>
#include <map>
#include <tuple>

namespace tarnwick::ui {
namespace {

constexpr std::array<std::uint8_t, 13> kCodes{0x00, 0x41, 0x4C, 0x48, 0x44, 0x50, 0x42,
                                               0x81, 0x8C, 0x88, 0x84, 0x90, 0x82};

// A line crosses the board when its runs of light and other pixels hold at least 8 long ones,
// at least 4 of each kind.
bool CrossesBoard(int nLength, int nThreshold, const std::function<std::uint8_t(int)>& fnGrey) {
    const int nLong = std::max(std::min(nLength / 8, 12), nLength / 16);
    int nLight = 0, nOther = 0, nRun = 0;
    bool bRunLight = false;
    for (int i = 0; i <= nLength; ++i) {
        const bool bEnd = i == nLength;
        const bool bLight = !bEnd && fnGrey(i) > nThreshold;
        if (!bEnd && (i == 0 || bLight == bRunLight)) {
            bRunLight = bLight;
            ++nRun;
            continue;
        }
        if (nRun >= nLong) (bRunLight ? nLight : nOther)++;
        bRunLight = bLight;
        nRun = 1;
    }
    return nLight + nOther >= 8 && nLight >= 4 && nOther >= 4;
}

constexpr int kDarkThreshold = 96;

// Mean difference a pixel up to which a picture is taken for one of the program's own diagrams.
constexpr std::uint64_t kOwnDrawingMeanDiff = 20;

// The figure's left and right edge in one row of a square's interior; nothing for an empty row.
struct TRowSpan {
    int m_nLeft = 0, m_nRight = 0;
    [[nodiscard]] int Width() const noexcept { return m_nRight - m_nLeft + 1; }
};

class TSquareRows {
public:
    TSquareRows(const TGreyImage& grey, int nThreshold, int x0, int y0, int w)
        : m_grey(grey), m_nThreshold(nThreshold), m_x0(x0), m_y0(y0), m_w(w) {}

    [[nodiscard]] std::uint8_t Grey(int x, int y) const noexcept { return m_grey.At(m_x0 + x, m_y0 + y); }
    [[nodiscard]] bool Light(int x, int y) const noexcept { return Grey(x, y) >= m_nThreshold; }
    [[nodiscard]] bool Dark(int x, int y) const noexcept { return Grey(x, y) < kDarkThreshold; }

    // A dark pixel is the figure's outline: the figure starts after it (after the next pixel too
    // when that one is not light and the one beyond is); a light pixel after a non-light one
    // starts the figure itself. Scanned from both sides.
    [[nodiscard]] std::optional<TRowSpan> Span(int y) const noexcept {
        std::optional<int> left, right;
        for (int x = 0; x < m_w && !left; ++x) {
            if (Dark(x, y))
                left = x + 2 < m_w && !Light(x + 1, y) && Light(x + 2, y) ? x + 2 : x + 1;
            else if (Light(x, y) && x > 0 && !Light(x - 1, y))
                left = x;
        }
        for (int x = m_w - 1; x >= 0 && !right; --x) {
            if (Dark(x, y))
                right = x - 2 >= 0 && !Light(x - 1, y) && Light(x - 2, y) ? x - 2 : x - 1;
            else if (Light(x, y) && x < m_w - 1 && !Light(x + 1, y))
                right = x;
        }
        if (!left || !right) return std::nullopt;
        return TRowSpan{*left, *right};
    }

private:
    const TGreyImage& m_grey;
    int m_nThreshold, m_x0, m_y0, m_w;
};

}  // namespace

TFigureMeasures MeasureSquareFigure(const TGreyImage& grey, int nThreshold, int x0, int y0, int x1, int y1,
                                    int nSquareW, int nSquareH) {
    TFigureMeasures m;
    // Inside the square's border pixels.
    const int w = x1 - x0 - 2, h = y1 - y0 - 2;
    m.m_nInnerWidth = std::max(w, 0);
    if (w < 3 || h < 3) return m;
    const TSquareRows rows(grey, nThreshold, x0 + 1, y0 + 1, w);
    std::vector<std::optional<TRowSpan>> vSpans(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) vSpans[std::size_t(y)] = rows.Span(y);
    int T = -1, B = -1;
    for (int y = 0; y < h; ++y)
        if (vSpans[std::size_t(y)]) {
            if (T < 0) T = y;
            B = y;
        }
    if (T < 0) return m;
    m.m_nHeight = B - T + 1;
    long nWidthSum = 0;
    for (int y = T; y <= B; ++y)
        if (const auto& s = vSpans[std::size_t(y)]) {
            ++m.m_nRows;
            nWidthSum += std::max(s->Width(), 1);
        }
    m.m_nAverageWidth = int(nWidthSum / std::max(m.m_nRows, 1));

    // The base: wide rows from the bottom up. The right edge of the row that ends them is the one
    // the extents below are measured to.
    int nRStar = -1;
    for (int y = B; y >= T; --y) {
        const auto& s = vSpans[std::size_t(y)];
        if (s) nRStar = s->m_nRight;
        if (!s || s->Width() < 2 * w / 3) break;
        ++m.m_nBaseRows;
    }
    const int nMiddle = (T + B) / 2;
    for (int y = std::max(T, nMiddle - h / 12); y <= std::min(B, nMiddle + h / 12); ++y)
        if (const auto& s = vSpans[std::size_t(y)]) m.m_nMiddleExtent = std::max(m.m_nMiddleExtent, nRStar - s->m_nLeft + 1);
    for (int y = T; y <= std::min(B, T + nSquareH * 16 / 100); ++y)
        if (const auto& s = vSpans[std::size_t(y)]; s && nRStar - s->m_nLeft + 1 >= nSquareW * 3 / 4) m.m_bWideTop = true;

    for (int y = T; y <= B && vSpans[std::size_t(y)] && vSpans[std::size_t(y)]->Width() <= w / 4; ++y) ++m.m_nNarrowTop;
    if (w > 34)
        for (int y = T; y <= B && vSpans[std::size_t(y)] && vSpans[std::size_t(y)]->Width() < 5; ++y) ++m.m_nThinTop;

    for (int y = T + 2; y <= B - 2; ++y) {
        const auto& s = vSpans[std::size_t(y)];
        if (!s) continue;
        int nChanges = 0;
        for (int x = std::max(s->m_nLeft, 0); x <= std::min(s->m_nRight, w - 1); ++x) {
            const bool bLight = rows.Light(x, y), bDark = rows.Dark(x, y);
            (bLight ? m.m_nLight : bDark ? m.m_nDark : m.m_nMedium)++;
            ++m.m_nTotal;
            if (x > s->m_nLeft && ((bLight && rows.Dark(x - 1, y)) || (bDark && rows.Light(x - 1, y)))) ++nChanges;
        }
        if (nChanges > 1) ++m.m_nStructuredRows;
    }

    // Rows from the top whose margins differ much (a knight's head), up to the first even row.
    for (int y = T; y <= B; ++y) {
        const auto& s = vSpans[std::size_t(y)];
        if (!s) continue;
        if (std::abs(s->m_nLeft - (w - s->m_nRight)) >= 6)
            ++m.m_nAsymmetricRows;
        else if (s->m_nLeft < s->m_nRight)
            break;
    }
    return m;
}

std::uint8_t ClassifySquare(const TFigureMeasures& m, int f, int r) {
    const int w = m.m_nInnerWidth;
    if (m.m_nRows < 3) return 0;
    const std::uint8_t ucColour = m.m_nLight < m.m_nDark ? 0x80 : 0x40;
    const bool bSolid = std::min(m.m_nLight, m.m_nDark) + m.m_nMedium <= m.m_nTotal / (2 * std::max(m.m_nHeight, 1));
    const bool bSimple = m.m_nStructuredRows <= 2;
    const bool bInnerRank = r >= 1 && r <= 6;
    if (m.m_nAsymmetricRows > 1 && m.m_nMiddleExtent > w / 2) return ucColour | 0x10;   // knight
    if (m.m_nNarrowTop > 2 && !(bSimple && bSolid) && m.m_nBaseRows > 1) return ucColour | 0x04;   // bishop
    const auto IsKing = [&] {
        return m.m_nMiddleExtent > w / 2 &&
               (m.m_nThinTop > 2 || (m.m_nNarrowTop > 2 && m.m_nMiddleExtent >= 3 * w / 4));
    };
    if (bInnerRank && m.m_nNarrowTop > 2) {
        if (bSimple && bSolid) return ucColour | 0x02;   // pawn
        if (IsKing()) return ucColour | 0x01;
    } else if (!(bSimple && bSolid) && IsKing())
        return ucColour | 0x01;
    if (m.m_nMiddleExtent > w / 2 && (m.m_bWideTop || m.m_nAverageWidth * 10 >= 6 * w)) {
        // A queen on a dark square is Black only when clearly darker than its square's hatching.
        if (((f + r) & 1) != 0) return ucColour | 0x0C;
        const bool bBlack = m.m_nDark * 6 >= m.m_nLight * 10 && m.m_nDark >= m.m_nLight + m.m_nMedium;
        return std::uint8_t((bBlack ? 0x80 : 0x40) | 0x0C);
    }
    if (m.m_nNarrowTop <= 2 && m.m_nMiddleExtent <= w / 2) return ucColour | 0x08;   // rook
    return ucColour | (bInnerRank ? 0x02 : 0x04);
}

int ChooseLightThreshold(const TGreyImage& image) {
    std::array<long, 16> aBins{};
    long nSamples = 0;
    for (std::size_t i = 0; i < image.m_aPixels.size(); i += 4) {
        ++aBins[image.m_aPixels[i] / 16];
        ++nSamples;
    }
    if (aBins[15] > nSamples / 4) return 240;
    long nBrighter = aBins[15];
    for (int n = 14; n >= 0; --n) {
        if (nBrighter > nSamples / 4 && aBins[std::size_t(n)] - aBins[std::size_t(n) + 1] > nSamples / 100) {
            if ((n + 1) * 16 < 180 && aBins[std::size_t(n)] > nSamples / 4) return n * 16 + 32;
            return (n + 1) * 16;
        }
        nBrighter += aBins[std::size_t(n)];
    }
    return 210;
}

TRecognitionResult RecogniseBoardImage(int nWidth, int nHeight, std::span<const std::uint32_t> aPixels,
                                       const TSquareDrawing& fnDrawing) {
    TRecognitionResult result;
    // Sizes stay far inside what the arithmetic below handles.
    if (nWidth > kMaxRecognisedSide || nHeight > kMaxRecognisedSide) {
        result.m_eError = TRecognitionError::TooLarge;
        return result;
    }
    if (nWidth < 16 || nHeight < 16 || aPixels.size() < std::size_t(nWidth) * std::size_t(nHeight)) {
        result.m_eError = TRecognitionError::NoBoard;
        return result;
    }
    TGreyImage grey{nWidth, nHeight, std::vector<std::uint8_t>(std::size_t(nWidth) * std::size_t(nHeight))};
    for (std::size_t i = 0; i < grey.m_aPixels.size(); ++i) grey.m_aPixels[i] = GreyOf(aPixels[i]);
    const int nThreshold = ChooseLightThreshold(grey);

    for (int x = 0; x < nWidth && result.m_nLeft < 0; ++x)
        if (CrossesBoard(nHeight, nThreshold, [&](int y) { return grey.At(x, y); })) result.m_nLeft = x;
    for (int x = nWidth - 1; x >= 0 && result.m_nRight < 0; --x)
        if (CrossesBoard(nHeight, nThreshold, [&](int y) { return grey.At(x, y); })) result.m_nRight = x;
    for (int y = 0; y < nHeight && result.m_nTop < 0; ++y)
        if (CrossesBoard(nWidth, nThreshold, [&](int x) { return grey.At(x, y); })) result.m_nTop = y;
    for (int y = nHeight - 1; y >= 0 && result.m_nBottom < 0; --y)
        if (CrossesBoard(nWidth, nThreshold, [&](int x) { return grey.At(x, y); })) result.m_nBottom = y;
    if (result.m_nLeft < 0 || result.m_nRight < 0 || result.m_nTop < 0 || result.m_nBottom < 0 ||
        result.m_nRight - result.m_nLeft < 16 || result.m_nBottom - result.m_nTop < 16) {
        result.m_eError = TRecognitionError::NoBoard;
        return result;
    }

    const int nBoardWidth = result.m_nRight - result.m_nLeft + 1;
    const int nBoardHeight = result.m_nBottom - result.m_nTop + 1;
    std::map<std::tuple<std::uint8_t, bool, int, int>, TGreyImage> mapDrawings;
    std::uint64_t nTotalDiff = 0, nComparedPixels = 0;
    std::array<std::uint8_t, 64> aByShape{};
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const int x0 = result.m_nLeft + nBoardWidth * f / 8, x1 = result.m_nLeft + nBoardWidth * (f + 1) / 8;
            const int y0 = result.m_nTop + nBoardHeight * (7 - r) / 8, y1 = result.m_nTop + nBoardHeight * (8 - r) / 8;
            const int w = x1 - x0, h = y1 - y0;
            const bool bLight = ((f + r) & 1) != 0;
            aByShape[std::size_t(f + 8 * r)] = ClassifySquare(
                MeasureSquareFigure(grey, nThreshold, x0, y0, x1, y1, nBoardWidth / 8, nBoardHeight / 8), f, r);
            // The square's border pixels are left out: a board found a pixel off still matches.
            const int nInset = std::max(1, std::min(w, h) / 16);
            std::uint64_t nBest = std::numeric_limits<std::uint64_t>::max();
            std::uint8_t ucBest = 0;
            for (const std::uint8_t ucCode : kCodes) {
                auto key = std::make_tuple(ucCode, bLight, w, h);
                auto it = mapDrawings.find(key);
                if (it == mapDrawings.end()) it = mapDrawings.emplace(key, fnDrawing(ucCode, bLight, w, h)).first;
                const TGreyImage& drawing = it->second;
                if (drawing.m_nWidth != w || drawing.m_nHeight != h) continue;
                std::uint64_t nDiff = 0;
                for (int y = nInset; y < h - nInset && nDiff < nBest; ++y)
                    for (int x = nInset; x < w - nInset; ++x)
                        nDiff += std::uint64_t(std::abs(int(grey.At(x0 + x, y0 + y)) - int(drawing.At(x, y))));
                if (nDiff < nBest) {
                    nBest = nDiff;
                    ucBest = ucCode;
                }
            }
            result.m_aBoard[std::size_t(f + 8 * r)] = ucBest;
            nTotalDiff += nBest == std::numeric_limits<std::uint64_t>::max() ? 255 * std::uint64_t(w) * std::uint64_t(h) : nBest;
            nComparedPixels += std::uint64_t(std::max(w - 2 * nInset, 1)) * std::uint64_t(std::max(h - 2 * nInset, 1));
        }
    // A picture of the program's own diagram matches its drawings within a few grey levels a
    // pixel (a screenshot, a scaled copy); any other diagram is read by the figures' shapes.
    if (nTotalDiff > kOwnDrawingMeanDiff * nComparedPixels) result.m_aBoard = aByShape;
    return result;
}

}  // namespace tarnwick::ui
