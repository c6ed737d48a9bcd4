#include "ui/model/dashed_frame.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace tarnwick::ui::test {
namespace {

TEST(DashedFrame, DashLengthMeetsThePerimeterEvenly) {
    const struct {
        int m_nWidth, m_nHeight, m_nDash;
    } aRows[] = {
        {400, 400, 16},   // 3200 divides by 16
        {190, 317, 16},   // the help panel: 1014 divides by none of them
        {100, 125, 15},   // 450
        {70, 100, 17},    // 340
        {100, 100, 16},   // 400 divides by 16 before 15 is tried
        {100, 100 + 8, 16},   // 416
    };
    for (const auto& row : aRows)
        EXPECT_EQ(DashLength(row.m_nWidth, row.m_nHeight), row.m_nDash) << row.m_nWidth << "x" << row.m_nHeight;
}

// The pixels each colour draws, counted (a pixel drawn twice shows an overlap).
std::map<std::pair<int, int>, int> Pixels(const std::vector<TPixelLine>& v) {
    std::map<std::pair<int, int>, int> m;
    for (const TPixelLine& l : v) {
        EXPECT_TRUE(l.m_nX1 == l.m_nX2 || l.m_nY1 == l.m_nY2) << "a straight line";
        const int dx = l.m_nX2 > l.m_nX1 ? 1 : l.m_nX2 < l.m_nX1 ? -1 : 0, dy = l.m_nY2 > l.m_nY1 ? 1 : l.m_nY2 < l.m_nY1 ? -1 : 0;
        for (int x = l.m_nX1, y = l.m_nY1;; x += dx, y += dy) {
            ++m[{x, y}];
            if (x == l.m_nX2 && y == l.m_nY2) break;
        }
    }
    return m;
}

// Between them the two colours draw the two-pixel band round the frame, each pixel of its edge
// line once (at a corner, where one edge ends and the next begins, twice at most); the first
// colour's dashes have the dash length and alternate.
TEST(DashedFrame, TheColoursFillTheBandWithoutGapOrOverlap) {
    for (const TRect r : {TRect{0, 30, 400, 400}, TRect{430, 130, 190, 317}, TRect{5, 7, 100, 125}, TRect{0, 0, 70, 100}}) {
        SCOPED_TRACE(std::to_string(r.m_nWidth) + "x" + std::to_string(r.m_nHeight));
        const TDashedFrame frame = DashedFrame(r);
        const auto first = Pixels(frame.m_vFirst), second = Pixels(frame.m_vSecond);
        const int nRight = r.m_nLeft + r.m_nWidth - 1, nBottom = r.m_nTop + r.m_nHeight - 1;
        int nEdgePixels = 0;
        for (int x = r.m_nLeft; x <= nRight; ++x)
            for (int y = r.m_nTop; y <= nBottom; ++y) {
                const bool bEdge = x == r.m_nLeft || x == nRight || y == r.m_nTop || y == nBottom;
                if (!bEdge) continue;
                ++nEdgePixels;
                const int nFirst = first.count({x, y}) ? first.at({x, y}) : 0;
                const int nSecond = second.count({x, y}) ? second.at({x, y}) : 0;
                // Near a corner the inner line of one edge crosses the next edge's line.
                const bool bCorner = (x <= r.m_nLeft + 1 || x >= nRight - 1) && (y <= r.m_nTop + 1 || y >= nBottom - 1);
                if (bCorner)
                    ASSERT_GE(nFirst + nSecond, 1) << "corner " << x << "," << y;
                else
                    ASSERT_EQ(nFirst + nSecond, 1) << "edge pixel " << x << "," << y;
            }
        EXPECT_EQ(nEdgePixels, 2 * (r.m_nWidth + r.m_nHeight) - 4);
        for (const auto& [pt, n] : first) {
            EXPECT_TRUE(pt.first >= r.m_nLeft && pt.first <= nRight && pt.second >= r.m_nTop && pt.second <= nBottom);
            EXPECT_TRUE(pt.first <= r.m_nLeft + 1 || pt.first >= nRight - 1 || pt.second <= r.m_nTop + 1 || pt.second >= nBottom - 1)
                << "within the two-pixel band";
        }
    }
    // The first dash of a 400-pixel board starts 8 pixels right of the corner and is 16 long.
    const std::vector<TPixelLine> v = DashedPerimeter(TRect{0, 30, 400, 400}, 16, 8);
    ASSERT_GE(v.size(), 4u);
    EXPECT_EQ(v[0], (TPixelLine{8, 30, 23, 30}));
    EXPECT_EQ(v[1], (TPixelLine{8, 31, 23, 31}));
    EXPECT_EQ(v[2], (TPixelLine{40, 30, 55, 30}));   // after a 16-pixel gap
}

// A dash cut by a corner goes on down the next edge with what is left of it.
TEST(DashedFrame, ADashTurnsTheCorner) {
    // 40 wide: the dash from 36 covers 36..39 on the top edge and 4 pixels of the right edge.
    const std::vector<TPixelLine> v = DashedPerimeter(TRect{0, 0, 40, 30}, 8, 36);
    ASSERT_GE(v.size(), 4u);
    EXPECT_EQ(v[0], (TPixelLine{36, 0, 39, 0}));
    EXPECT_EQ(v[2], (TPixelLine{39, 0, 39, 3}));
    EXPECT_EQ(v[3], (TPixelLine{38, 0, 38, 3}));
}

}  // namespace
}  // namespace tarnwick::ui::test
