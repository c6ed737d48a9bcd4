// The reference solver: an exhaustive mate-in-n search over the core's legal move generation,
// with no register, no heuristics and no move ordering. Every later search is checked against it.
//
// Checkmate: the side to move is in check and has no legal move. Stalemate is not mate. "Mate in
// n" means mate in at most n White moves.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/chessboard.h"

namespace tarnwick::test {

// White to move in node: White can force mate within nMoves moves.
[[nodiscard]] bool ReferenceWhiteMates(TChessboard& node, int nMoves);

// White to move in node: every first move that forces mate within nMoves moves, in generation
// order. Empty when there is none (after an exhaustive pass).
[[nodiscard]] std::vector<TMove> ReferenceMatingKeys(TChessboard& node, int nMoves);

// White to move in node: whether White's move forces mate within nMoves moves (the move
// included), answered within nBudget positions made (the count is taken from nBudget); nullopt
// when the budget ran out first. For checks that cannot wait for the whole tree (the fuzzers).
[[nodiscard]] std::optional<bool> ReferenceMoveForcesMate(TChessboard& node, TMove move, int nMoves,
                                                          std::uint64_t& nBudget);

}  // namespace tarnwick::test
