// Reading a pasted picture of a diagram back into a position: the board's edges are found from
// the alternation of light and dark squares, the board is cut into 8 x 8 squares, and each square
// is compared with the program's own drawings of every man on a square of its colour.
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

// The light threshold chosen from the brightness histogram of every fourth pixel.
[[nodiscard]] int ChooseLightThreshold(const TGreyImage& image);

// Recognises a picture of nWidth x nHeight 32-bit pixels (rows from the top).
[[nodiscard]] TRecognitionResult RecogniseBoardImage(int nWidth, int nHeight, std::span<const std::uint32_t> aPixels,
                                                     const TSquareDrawing& fnDrawing);

}  // namespace tarnwick::ui
