// The score terms of a Black reply that takes a White pawn: a harmless pawn taken goes back, a
// pawn that was running to promote comes first, and with no White officer left the race against
// White's leading pawn decides. Ordering only.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {


// node: Black to move; child: after the reply, which took a White pawn on its to-square. bLight:
// the scorer's light mode (the costlier tests left out). Changes the primary and fine scores.
void ScoreWhitePawnCaptureTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                                bool bLight, int& nPrimary, int& nFine) noexcept;

}  // namespace tarnwick
