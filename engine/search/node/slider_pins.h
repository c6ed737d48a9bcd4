// Which Black man a White slider pins against the Black king. The scorers of White's moves ask
// it for the destination of a bishop, rook or queen move, the forced SafeMode rules for a White
// piece that may free a guarded Black man.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The White rook, bishop or queen on nSq pins exactly one Black man against the Black king on a
// line of its kind (a file or rank for a rook, a diagonal for a bishop, either for a queen): that
// man's square. 0 for none: no common line, no slider of that kind, a check, a White man or a pawn
// first, a Black slider of the line's kind first (it is not pinned, it pins back), or more than
// one man between.
[[nodiscard]] std::uint8_t FindBlackManPinnedBySlider(const TChessboard& b, int nSq) noexcept;
// The same as a yes or no.
[[nodiscard]] bool DoesSliderPinBlackMan(const TChessboard& b, int nSq) noexcept;

}  // namespace tarnwick
