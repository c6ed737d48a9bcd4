// HeurParams: the packed parameter word of a node's active special heuristics.
//
// Results found under special heuristics are filed by (HeurParams << 32) | Heur, in the temporary
// register and in its files, so the packing is a persistent format: the same inputs give the same
// word, bit for bit. ComputeHeurParams is its only producer; whoever changes Heur or one of the
// packed parameters stores ComputeHeurParams(node) into node.HeurParams at once.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/heuristic_flags.h"

namespace tarnwick {

// The word for the node's current Heur; 0 when Heur is 0. Reads the node, its thread data (when
// it has any) and its problem's later-position flag; changes nothing.
[[nodiscard]] std::uint32_t ComputeHeurParams(const TChessboard& node) noexcept;

}  // namespace tarnwick
