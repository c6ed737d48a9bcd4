// Does White stop a Black pawn running down its file? The walk follows the file to the 1st rank:
// a Black pawn below stops it for good, White men and White control of the squares stop it, a
// Black capture on the way may free it. A side flag marks pawns White stops with a single piece in
// front only.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// 0: White stops the pawn on (f, r) (a Black pawn is taken to stand there); 1, 254 or 255: it is
// not stopped, the value telling what the first look at the pawn found (1 free, 254 White can win
// it, 255 White can win it but Black defends it). *pSideFlag (may be null; never cleared here) is
// set when White stops the pawn only with a lone piece in front and nothing else near its file.
[[nodiscard]] std::uint8_t TestBlackPawnBreakthrough(TChessboard& node, int f, int r, std::uint8_t* pSideFlag);
// The same without the side flag.
[[nodiscard]] inline std::uint8_t TestBlackPawnBreakthroughAt(TChessboard& node, int f, int r) {
    return TestBlackPawnBreakthrough(node, f, r, nullptr);
}

}  // namespace tarnwick
