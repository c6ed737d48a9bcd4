// The move that the problem's sort indications name for a node, appended to a forced-mate
// candidate list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Capacity of the candidate arrays of the forced-mate passes.
inline constexpr std::size_t kFFMListCapacity = 248;

// White to move. The element taken is the first that applies under the node's White move number
// (at the root the first at all; below it one whose variant's moves before it are the line that
// led here), else under the unnumbered ones. An element that names only the target square, or
// whose variant is shorter than the line to compare, does not apply. Its move is appended when
// it is no pass, not yet in the list, pseudo-legal on the node, and the list (nCapacity entries)
// has room. Nothing is added inside a quicker-mate probe. Returns the new count.
[[nodiscard]] std::uint8_t AppendIndicatedMove(TChessboard& node, std::uint8_t nCount, TMove* pList,
                                               std::size_t nCapacity = kFFMListCapacity);

// The move already stands among the first nCount entries (from, to and promotion kind).
[[nodiscard]] bool IsMoveListed(const TMove* pList, std::size_t nCount, const TMove& move) noexcept;

}  // namespace tarnwick
