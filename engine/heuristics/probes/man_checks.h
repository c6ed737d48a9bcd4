// Whether one White man can give check on White's next move: by a move of its own (direct,
// promotion, castling, en passant, or discovered when it stands in front of a White line piece),
// or, as the rear of a battery, by the single White man in front of it stepping away. Moves are
// tried on the thread's node stack: the node needs search data and is not changed.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// With Black to move (not in check) the question is asked after a Black pass.
[[nodiscard]] bool CanWhiteManGiveCheck(TChessboard& node, int nSq) noexcept;

}  // namespace tarnwick
