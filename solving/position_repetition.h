// Whether a position of a line played from a problem's start repeats an earlier one. Only the
// stretch since the last pawn move or capture can repeat, and Black's castling possibilities must
// be the same in both (where Black could still castle at all).
#pragma once

#include <vector>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The position after vLine from start (start.m_nMoves plies to the stipulation) repeats one four,
// six, ... plies earlier that still had plies left (at most nBoundPlies). Moves that are not legal
// end the line there.
[[nodiscard]] bool IsLineRepetition(const TChessboard& start, const std::vector<TMove>& vLine, int nBoundPlies);

}  // namespace tarnwick
