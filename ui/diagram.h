// The program's diagram: light and dark squares and its drawings of the men, for the board on
// the window, for pictures of positions, and as the reference that pasted pictures are read with.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>

#include "ui/model/board_recognition.h"

class QPainter;

namespace tarnwick::ui {

inline const QColor kLightSquareColour(255, 255, 255);
inline const QColor kDarkSquareColour(176, 176, 176);

// One man (a code of the core; 0 and invalid codes draw nothing) inside the rectangle.
void PaintMan(QPainter& painter, const QRect& rect, std::uint8_t ucCode);
// A square with its man.
void PaintSquare(QPainter& painter, const QRect& rect, bool bLight, std::uint8_t ucCode);

// The game's opening position (a1 first), as the start-up screen and About draw it.
[[nodiscard]] std::array<std::uint8_t, 64> OpeningPosition() noexcept;

// A picture of a board (rank 8 at the top) with squares of nSquare pixels, optionally with a
// white margin and a black frame around it.
[[nodiscard]] QImage RenderDiagram(const std::array<std::uint8_t, 64>& aBoard, int nSquare, bool bFrame);

// The drawing of a square as the recogniser compares with it.
[[nodiscard]] TGreyImage SquareDrawing(std::uint8_t ucCode, bool bLight, int nWidth, int nHeight);

// Reads a picture of a diagram.
[[nodiscard]] TRecognitionResult RecogniseImage(const QImage& image);

}  // namespace tarnwick::ui
