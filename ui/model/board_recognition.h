// Reading a pasted picture of a diagram back into a position: the board's edges are found from
// the alternation of light and dark squares and the board is cut into 8 x 8 squares. A picture of
// the program's own diagram is read by comparing each square with its drawings of every man; any
// other diagram (another program's figures and colours) by simple shape measurements of each
// square's figure.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick::ui {

// One byte of brightness per pixel, rows from the top.
struct TGreyImage {
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<std::uint8_t> m_aPixels;
    [[nodiscard]] std::uint8_t At(int x, int y) const noexcept { return m_aPixels[std::size_t(y) * std::size_t(m_nWidth) + std::size_t(x)]; }
};

// The drawing of one man (0: the empty square) on a light or dark square of the given size.
using TSquareDrawing = std::function<TGreyImage(std::uint8_t ucCode, bool bLightSquare, int nWidth, int nHeight)>;

// Pictures larger than this on either side are refused.
inline constexpr int kMaxRecognisedSide = 8192;

enum class TRecognitionError : std::uint8_t { None, TooLarge, NoBoard };

struct TRecognitionResult {
    TRecognitionError m_eError = TRecognitionError::None;
    std::array<std::uint8_t, 64> m_aBoard{};   // square = file + 8 x rank, rank 0 at the bottom
    int m_nLeft = -1, m_nTop = -1, m_nRight = -1, m_nBottom = -1;
};

// Grey value of a 32-bit pixel 0xAARRGGBB: (red + green + blue) / 3.
[[nodiscard]] constexpr std::uint8_t GreyOf(std::uint32_t nPixel) noexcept {
    return std::uint8_t((((nPixel >> 16) & 0xFF) + ((nPixel >> 8) & 0xFF) + (nPixel & 0xFF)) / 3);
}

// What the shape reading measures of the figure on one square (see MeasureSquareFigure).
struct TFigureMeasures {
    int m_nInnerWidth = 0;        // the square's width inside its border pixels
    int m_nRows = 0;              // rows with figure pixels from the top row to the bottom row
    int m_nHeight = 0;            // bottom row - top row + 1
    int m_nBaseRows = 0;          // rows from the bottom up at least 2/3 of the width wide
    int m_nMiddleExtent = 0;      // the widest extent about the figure's middle row
    bool m_bWideTop = false;
    int m_nNarrowTop = 0;         // rows from the top down at most a quarter of the width wide
    int m_nThinTop = 0;           // the same below 5 pixels (squares wider than 34 pixels)
    int m_nAverageWidth = 0;
    int m_nLight = 0, m_nMedium = 0, m_nDark = 0, m_nTotal = 0;   // pixels of the inner rows
    int m_nStructuredRows = 0;    // inner rows with more than one change between dark and light
    int m_nAsymmetricRows = 0;
};

// Measures the figure inside the square's rectangle [x0, x1) x [y0, y1) of the grey image, with
// the light threshold and the board's square width and height (nSquareW, nSquareH).
[[nodiscard]] TFigureMeasures MeasureSquareFigure(const TGreyImage& grey, int nThreshold, int x0, int y0, int x1,
                                                  int y1, int nSquareW, int nSquareH);

// The man (0: empty) that the measures of a square of file f and rank r (0-based) show.
[[nodiscard]] std::uint8_t ClassifySquare(const TFigureMeasures& m, int f, int r);

// The light threshold chosen from the brightness histogram of every fourth pixel.
[[nodiscard]] int ChooseLightThreshold(const TGreyImage& image);

// Recognises a picture of nWidth x nHeight 32-bit pixels (rows from the top).
[[nodiscard]] TRecognitionResult RecogniseBoardImage(int nWidth, int nHeight, std::span<const std::uint32_t> aPixels,
                                                     const TSquareDrawing& fnDrawing);

}  // namespace tarnwick::ui
