// The guard list of SH_DONTLETFIGUREUNBLOCK at a node: switching the heuristic on from a list,
// copying and completing the list into the node, and finding a square in the node's copy. (Single
// squares are added during the search by AddDLFUSquare, engine/search/dlfu_squares.h.)
//
// The thread data keeps the master list (count, squares, origin squares on the root board, the
// root-pawn and set-at-root flags, the ply it was applied at); each node keeps its own copy of the
// squares, because a captured man frees its slot.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The index (0-7) of the first node slot holding nSq, or 255 (for 255 itself: the first free slot).
[[nodiscard]] std::uint8_t FindDLFUSquareIndex(const TChessboard& node, int nSq) noexcept;

// Switches the heuristic on with the given squares (at most 8) and applies them to the node.
// Nothing happens at a node of a root driver (search type 2 or more). The node needs search data.
void SetDLFUSquares(TChessboard& node, int nCount, const std::uint8_t* pSquares, const TSquareList* pMarked = nullptr);

// Makes the node's slots and the thread's bookkeeping agree with the thread's list: the slots get
// the listed squares; the squares of pMarked (the detection's marked squares) are merged in while
// fewer than 8 are listed; below the root each entry's origin square is traced back along the
// line; HeurParams is recomputed. Returns how many listed squares hold a Black bishop or knight.
std::uint8_t ApplyDontLetFigureUnblock(TChessboard& node, const TSquareList* pMarked = nullptr);

}  // namespace tarnwick
