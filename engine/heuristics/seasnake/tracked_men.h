// The men the sea-snake analysis follows: where a man of the root (or of the position after the
// chosen first move) stands now along the line, and the list of all tracked men's squares.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The square the man on nSq stands on after the line's moves from the root's grandchild down to
// the node (the first move of the line is not replayed); 255 when a move of the line took it.
// A node without parent gives nSq.
[[nodiscard]] std::uint8_t TrackSquareAlongLine(const TChessboard& node, int nSq) noexcept;

// Where the man of the root square nSq stands now: followed along the line when the problem has
// selected first moves, else from the root; 255 when it was taken.
[[nodiscard]] std::uint8_t TraceTrackedMan(const TChessboard& node, int nSq) noexcept;

// Adds the current square of every tracked man of the problem (followed along the line when the
// problem has selected first moves, else from the root); taken men are left out.
void CollectTrackedMenSquares(const TChessboard& node, TSquareList& list);

}  // namespace tarnwick
