// The veto on the forced-mate setting of a long problem: with a vulnerable Black queen or rook, a
// short mate probe with the Black king kept surrounded, whose White moves the White move scorer
// orders and prunes. When the scorer had to switch the guard list on dynamically to find the mate,
// the material rule's forced-mate setting is not used.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// White to move. Top call (bTop): 1 at once for a mate in one; otherwise the probe runs under
// SH_ASSERTBLACKKINGSURROUNDED and accepts with the scorer's dynamic-guard-list flag (so without
// a scorer only a mate in one or SH_KEYSQUARE accepts); the node comes back as it was. Inner call:
// a quicker mate within seven plies, or some White move after which every Black reply leads to an
// accepting inner call with n - 1 (a repetition or a reply the heuristics refuse refutes the move).
[[nodiscard]] std::uint8_t ProbeMateWithBlackKingSurrounded(TChessboard& node, int n, bool bTop);

}  // namespace tarnwick
