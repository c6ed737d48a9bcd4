// The squares a marching White king must avoid, found by a small and-or search: White, moving
// only its queen or passing, loses a tempo and comes back to the same board against every Black
// defence; the squares Black's men could take or reach along the proved lines are the ones the
// king's route treats as closed.
#pragma once

#include <cstdint>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

struct TMoveTreeNode {
    TMove m_move{};
    std::vector<TMoveTreeNode> m_children;
};
using TMoveTree = std::vector<TMoveTreeNode>;

// Appends the move with no children and returns its child vector.
TMoveTree& AddTreeMove(TMoveTree& tree, const TMove& move);
// Erases the entries whose move equals move (from, to and promotion).
void RemoveTreeMove(TMoveTree& tree, const TMove& move);

// White to move (b odd): White forces the game back to target's board within b plies, Black
// answering with king moves only. bForcedReply: Black's last move was its only one.
[[nodiscard]] bool CanWhiteForceReturn(TChessboard& node, int b, TMoveTree& tree, const TChessboard& target,
                                       bool bForcedReply);
// The twin whose Black side tries every legal Black move.
[[nodiscard]] bool CanWhiteForceReturnAllReplies(TChessboard& node, int b, TMoveTree& tree,
                                                 const TChessboard& target, bool bForcedReply);

// Replays the tree from node and lists the squares Black's men could take or reach after each
// White move of it (room for 64).
void CollectKingMarchAvoidSquares(TChessboard& node, const TMoveTree& tree, std::uint8_t* pSquares, int& nCount);

// Rebuilds the thread's avoid list for the king's march from node (White to move).
void ComputeKingMarchAvoidSquares(TChessboard& node);

}  // namespace tarnwick
