// Two position tests that the trial of White's candidate moves runs: whether White forces mate by
// a chain of checks each of which leaves Black a single defence, and how many White rooks and
// queens bear on the Black king's neighbourhood.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// White to move, on the thread's node stack with its parent chain (the trial positions are
// written into the stack above it). True when a chain of checks, each leaving Black exactly one
// defence (or none), mates within the node's plies. Checks that Black can answer by taking the
// checking man (with the king when it is undefended, with another man, or en passant after a
// double step) are not followed; a chain that repeats a position of the line is dropped.
// ucExcluded: a square whose replies the defence counting leaves out (255: none).
[[nodiscard]] bool IsForcedCheckingMate(TChessboard& node, std::uint8_t ucExcluded);

// White rooks and queens standing on or next to the Black king's file or rank with the path to
// the king free, plus queens near it on a diagonal (see the .cpp); 8-bit.
[[nodiscard]] std::uint8_t CountWhiteRookPlacement(const TChessboard& node) noexcept;

}  // namespace tarnwick
