// A search that tries to settle a position before, or instead of, the main search: the register-
// proven White move (a move after which every Black reply is already known to be mated). The
// diagonal-rook shortcut of long problems lives in diagonal_rook_shortcut.h.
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

}  // namespace tarnwick
