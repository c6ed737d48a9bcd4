#include "ui/model/board_recognition.h"

#include <algorithm>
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

}  // namespace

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
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const int x0 = result.m_nLeft + nBoardWidth * f / 8, x1 = result.m_nLeft + nBoardWidth * (f + 1) / 8;
            const int y0 = result.m_nTop + nBoardHeight * (7 - r) / 8, y1 = result.m_nTop + nBoardHeight * (8 - r) / 8;
            const int w = x1 - x0, h = y1 - y0;
            const bool bLight = ((f + r) & 1) != 0;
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
        }
    return result;
}

}  // namespace tarnwick::ui
