// The guard list of SH_DONTLETFIGUREUNBLOCK: the squares of the Black men that must stay
// blocked. The node keeps the squares (DLFUSquares); the thread data keeps the master list
// (TDLFUList) with the square each man stood on at the root. Every operation here reaches the
// list through the node's search data and keeps the list's arrays and the node's copy in step.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The square on which the man now on nSq stood at the root of the line: every move of the line
// that arrived on the traced square sends the trace back to its from-square.
[[nodiscard]] std::uint8_t TraceDLFUOrigin(const TChessboard& node, int nSq) noexcept;

// Adds square nSq to the node's guard list (switching the heuristic on when it is off). Returns
// the index (0-7) of the new entry, or 255 when refused: already listed, a Black pawn (or a man
// that came from one) while pawns are not allowed, or the list full. The node needs search data.
std::uint8_t AddDLFUSquare(TChessboard& node, int nSq);

// Removes entry nIndex (below the count): the entries after it move down one place in the
// squares, the origins and the node's copy; the slot that was last keeps its old values (readers
// go by the count). Undoes an AddDLFUSquare in constant time, without recomputing HeurParams.
void RemoveDLFUSquare(TChessboard& node, unsigned nIndex) noexcept;

// Keeps only the entry whose square in the node's copy is nSq (none when it is not listed); the
// slots from the new count to 7 become 255 in all three arrays. The caller recomputes HeurParams.
void KeepOnlyDLFUSquare(TChessboard& node, int nSq) noexcept;

// SH_DONTLETFIGUREUNBLOCK is on and a listed square of the node's copy (free slots skipped) is
// within one king step of nSq, or is nSq itself.
[[nodiscard]] bool IsSquareNextToDLFUSquare(const TChessboard& node, int nSq) noexcept;

// A listed man could step onto nSq in one move: a knight by its jump, a bishop or queen one
// square diagonally, a rook or queen one square along a line. Reads the list's squares and the man
// now on them (a captured man's square is empty and matches nothing); an entry on nSq itself is
// skipped. Does not look at Heur.
[[nodiscard]] bool IsSquareNextToDLFUFigure(const TChessboard& node, int nSq) noexcept;

}  // namespace tarnwick
