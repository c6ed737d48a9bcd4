// A mate search with a ply budget instead of the node's full plies, for sea-snake positions that
// White wins only by mating soon while one Black man roams: a piece away from its home square, or
// the man Black has just promoted. Taking the new man safely buys more plies, a quiet White move
// that leaves its man en prise costs four, and the budget never drops below 3.
//
// A true answer is a proof: the search runs in plain chess (every special heuristic off for the
// call, so that the make-moves refuse only illegal moves), looks at every White move the scorer
// keeps (it drops only illegal ones) and at every legal Black reply, and never looks deeper than
// the node's plies. The tracked man's return to its home square only orders the replies (it is
// searched first, as the likeliest defence), never counts as held. A run stop or the node limit
// ends the search with false: a stopped search reports nothing.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The search's node limit per call: past it the answer is false.
inline constexpr std::uint32_t kBudgetedMateNodeLimit = 200'000;

// White to move in node. ucTracked: the square of the Black man followed (a value above 63: none);
// ucHome: its home square (above 63: none). Budget 7 (17 after White takes a man Black has just
// promoted, when the node has more than 7 plies). True: White mates within the node's plies;
// pMateMove (may be null) receives the first move of the mate. The node is as it was on return.
[[nodiscard]] bool BudgetedMateSearchRoot(TChessboard& node, std::uint8_t ucTracked, std::uint8_t ucHome,
                                          TMove* pMateMove = nullptr,
                                          std::uint32_t nNodeLimit = kBudgetedMateNodeLimit);

// The recursion below the root with a budget of its own (bonus 6 for taking the new man safely);
// the same contract without the mating move.
[[nodiscard]] bool BudgetedMateSearch(TChessboard& node, int nBudget, std::uint8_t ucTracked, std::uint8_t ucHome,
                                      std::uint32_t nNodeLimit = kBudgetedMateNodeLimit);

}  // namespace tarnwick
