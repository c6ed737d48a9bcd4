// The registers' verdict on a White candidate of the White scorer: when the temporary register
// and the precalculated tables know every Black reply after it as mated within the plies, the
// candidate goes first; when they know one reply escapes, it goes last among the kept moves. It
// only orders: no move is dropped and nothing is proved by it.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The best key a computed score can give (the sort indications' -128 stays ahead of it).
inline constexpr std::int8_t kWhiteScoreRegisterMated = -127;

// node: White to move, the scored node; child: the node after the candidate (Black to move).
// Outside the one-colour mode asks AreAllBlackRepliesMatedByGlobalRegister: 1 writes
// kWhiteScoreRegisterMated, 0 the worst kept key, and true is returned; 255 (some reply unknown)
// writes nothing and returns false.
[[nodiscard]] bool ApplyRegisterMatedRepliesVerdict(const TChessboard& node, const TChessboard& child, TMove& move);

}  // namespace tarnwick
