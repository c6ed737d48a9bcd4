// The test of SH_ASSERTBLACKKINGSURROUNDED alone, for the searches that run the Black reply
// scorers without the full node check (the forced-mate passes): a roomy Black king, before and
// after the reply, that White cannot mate quickly breaks the heuristic.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// Node is the position after a Black reply (White to move, its parent the position before).
// True (reject the reply) when the node's Heur holds SH_ASSERTBLACKKINGSURROUNDED, the Black king,
// lifted while its flights are counted, has at least five flight squares both in the node and in
// its parent, and White has no quick mate: mate in one with one ply left, a mate in two starting
// with a check (castling included) with two or three, and with more plies the same on a copy with
// three plies in the node's own stack slot. The thread's node-check nesting is raised meanwhile;
// both boards are as they were on return. The recording form also leaves
// SH_ASSERTBLACKKINGSURROUNDED as the thread's doubtful reason when it rejects; the two differ in
// nothing else.
template <bool bRecordReason>
[[nodiscard]] bool CheckAssertBlackKingSurroundedT(TChessboard& node);

[[nodiscard]] inline bool CheckAssertBlackKingSurrounded(TChessboard& node) {
    return CheckAssertBlackKingSurroundedT<false>(node);
}
[[nodiscard]] inline bool CheckAssertBlackKingSurroundedWithReason(TChessboard& node) {
    return CheckAssertBlackKingSurroundedT<true>(node);
}

}  // namespace tarnwick
