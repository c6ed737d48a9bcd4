// The two-colour dashed frame around the board and the help panel in position-setting mode: dashes
// of the first colour with the gaps filled by the second, two pixels wide, the dash length chosen
// so that the dashes meet evenly where the walk round the frame ends.
#pragma once

#include <vector>

#include "ui/model/board_geometry.h"

namespace tarnwick::ui {

// A straight line of pixels from (x1, y1) to (x2, y2), both ends drawn.
struct TPixelLine {
    int m_nX1 = 0, m_nY1 = 0, m_nX2 = 0, m_nY2 = 0;
    friend bool operator==(const TPixelLine&, const TPixelLine&) = default;
};

// 16, or 15 or 17 when the perimeter divides by one of them (within a pixel) and not by 16.
[[nodiscard]] int DashLength(int nWidth, int nHeight) noexcept;

// The dashes of one colour, walking clockwise from the top edge at nStart pixels right of the
// top-left corner back to that corner: drawn and skipped pieces of nDash pixels in turn, a drawn
// one first, a piece cut by a corner going on along the next edge. Each drawn piece is two lines:
// on the frame's edge and one pixel inside it.
[[nodiscard]] std::vector<TPixelLine> DashedPerimeter(const TRect& rect, int nDash, int nStart);

// Both colours of the frame: the first colour's dashes, and the second's (the gaps of the first,
// with the piece of the top edge before the first dash).
struct TDashedFrame {
    std::vector<TPixelLine> m_vFirst, m_vSecond;
};
[[nodiscard]] TDashedFrame DashedFrame(const TRect& rect);

}  // namespace tarnwick::ui
