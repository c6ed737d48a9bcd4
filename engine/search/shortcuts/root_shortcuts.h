// Searches that try to settle a position before, or instead of, the main search: the register-
// proven White move (a move after which every Black reply is already known to be mated), and the
// recognisers of the diagonal-rook shortcut of long problems (the White queen pinning a Black rook
// beside the Black king on one diagonal). The shortcut's own search needs the node check's pattern
// record and the triangle heuristic; until they exist the quicker-mate probes do not try it.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Black to move. For every legal reply (a Black pass too in one-colour mode): proven mated by the
// temporary register, by the short mate tests (mate in one, mate in two) when nBound > 2, or not
// proven. nBound is White's plies after the reply (0: the node's plies - 1). Returns 1 when every
// reply is proven mated (also when Black is checkmated), 0 when a reply is known not to be mated,
// is rejected by the heuristics, or Black is stalemated, and -1 when some reply stays unproven.
[[nodiscard]] std::int8_t AreAllRepliesProvenMated(TChessboard& node, std::uint16_t nBound);

// White to move: a move that mates at once or after which every reply is proven mated within
// plies - 2; all four bytes 0 when there is none (also near the leaves, in searches of fewer than
// 10 plies at the root, and when the board alone does not identify the position).
[[nodiscard]] TMove FindMoveProvenByRegisters(TChessboard& node);

// The depth limit of the diagonal-rook shortcut's threat probe: ((plies / 3) | 1) + 1, at most 14 (at most 4
// while (plies / 3) | 1 is below 3).
[[nodiscard]] int DiagonalRookDepthLimit(int nPlies) noexcept;
// The White queen (cached square) and the Black king share a diagonal, every square between
// holds nothing or a Black rook, at least one rook stands there and the one nearest the king
// stands next to it.
[[nodiscard]] bool MatchesDiagonalRookPattern(const TChessboard& node) noexcept;

}  // namespace tarnwick
