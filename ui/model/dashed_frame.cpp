#include "ui/model/dashed_frame.h"

#include <algorithm>

namespace tarnwick::ui {

int DashLength(int nWidth, int nHeight) noexcept {
    const int nPerimeter = 2 * (nWidth + nHeight);
    if (nPerimeter % 16 <= 1) return 16;
    if (nPerimeter % 15 <= 1) return 15;
    if (nPerimeter % 17 <= 1) return 17;
    return 16;
}

namespace {

// The edge pixels of [nFrom, nTo) along the perimeter (0 = the top-left corner, clockwise), one
// edge at a time, each with its line one pixel inside.
void AddPiece(const TRect& r, int nFrom, int nTo, std::vector<TPixelLine>& v) {
    const int w = r.m_nWidth, h = r.m_nHeight;
    const int nRight = r.m_nLeft + w - 1, nBottom = r.m_nTop + h - 1;
    // Edge k runs from aStart[k] to aStart[k + 1] along the perimeter.
    const int aStart[5] = {0, w, w + h, 2 * w + h, 2 * (w + h)};
    for (int k = 0; k < 4; ++k) {
        const int a = std::max(nFrom, aStart[k]), b = std::min(nTo, aStart[k + 1]);
        if (a >= b) continue;
        const int i = a - aStart[k], j = b - 1 - aStart[k];
        switch (k) {
        case 0:   // top, rightwards
            v.push_back({r.m_nLeft + i, r.m_nTop, r.m_nLeft + j, r.m_nTop});
            v.push_back({r.m_nLeft + i, r.m_nTop + 1, r.m_nLeft + j, r.m_nTop + 1});
            break;
        case 1:   // right, downwards
            v.push_back({nRight, r.m_nTop + i, nRight, r.m_nTop + j});
            v.push_back({nRight - 1, r.m_nTop + i, nRight - 1, r.m_nTop + j});
            break;
        case 2:   // bottom, leftwards
            v.push_back({nRight - i, nBottom, nRight - j, nBottom});
            v.push_back({nRight - i, nBottom - 1, nRight - j, nBottom - 1});
            break;
        default:  // left, upwards
            v.push_back({r.m_nLeft, nBottom - i, r.m_nLeft, nBottom - j});
            v.push_back({r.m_nLeft + 1, nBottom - i, r.m_nLeft + 1, nBottom - j});
            break;
        }
    }
}

}  // namespace

std::vector<TPixelLine> DashedPerimeter(const TRect& rect, int nDash, int nStart) {
    std::vector<TPixelLine> v;
    if (nDash < 1 || rect.m_nWidth < 2 || rect.m_nHeight < 2) return v;
    const int nPerimeter = 2 * (rect.m_nWidth + rect.m_nHeight);
    for (int s = nStart; s < nPerimeter; s += 2 * nDash) AddPiece(rect, s, std::min(s + nDash, nPerimeter), v);
    return v;
}

TDashedFrame DashedFrame(const TRect& rect) {
    TDashedFrame frame;
    const int d = DashLength(rect.m_nWidth, rect.m_nHeight);
    frame.m_vFirst = DashedPerimeter(rect, d, d / 2);
    if (rect.m_nWidth >= 2 && rect.m_nHeight >= 2) AddPiece(rect, 0, std::min(d / 2, rect.m_nWidth), frame.m_vSecond);
    const std::vector<TPixelLine> vGaps = DashedPerimeter(rect, d, d + d / 2);
    frame.m_vSecond.insert(frame.m_vSecond.end(), vGaps.begin(), vGaps.end());
    return frame;
}

}  // namespace tarnwick::ui
