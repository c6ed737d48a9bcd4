#pragma once
// The line of moves of a MOVES section, played from a problem's start position with every
// move checked against the legal moves of the side to move.

#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

class TChessProblem;

// Completes move (the generator's promotion byte) when it is legal for the side to move in
// node; false when it is not.
[[nodiscard]] bool FindLegalMove(TChessboard& node, TMove& move) noexcept;

// Text of a move for messages and files: piece letter (not for pawns), from, "-" or ":",
// to, promotion letter; "0-0" / "0-0-0" for a king's castling step.
[[nodiscard]] std::string MoveTextOnBoard(const TChessboard& before, const TMove& move);

// Plays vMoves from the problem's root (White first) into the record's shown line. Throws
// the narrow "Illegal move in Moves section: " + move, or "Moves section too long: ..."
// when the line does not fit below the root's plies and the node stack.
void PlayMovesLine(TChessProblem& problem, const std::vector<TMove>& vMoves);

}  // namespace tarnwick
