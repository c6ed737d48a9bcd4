// A move that opens a White slider's line onto a square: the moving man stands between the square
// and the slider on a clear line, so its leaving uncovers the attack (where it goes is not looked
// at; the caller judges the man's own attack).
#pragma once

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

[[nodiscard]] bool DoesMoveUncoverSliderAttack(const TChessboard& b, const TMove& move, int nSq) noexcept;

}  // namespace tarnwick
