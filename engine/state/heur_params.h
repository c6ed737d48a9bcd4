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

// Drops the key figure and then the forced-mate passes from the node's set (HeurParams recomputed
// after each change, untouched when neither is set): under the sea snake its own candidates plan
// White's moves, at the root and in each first move's subtree alike.
void ClearKeyFigureAndForcedMateHeuristics(TChessboard& node) noexcept;

// A probe that switches heuristics for a while: Heur and HeurParams as they came, back on every
// way out of the scope (an exception included).
class THeurRestoreScope {
public:
    explicit THeurRestoreScope(TChessboard& node) noexcept : m_node(node), m_uHeur(node.Heur), m_uParams(node.HeurParams) {}
    ~THeurRestoreScope() {
        m_node.Heur = m_uHeur;
        m_node.HeurParams = m_uParams;
    }
    THeurRestoreScope(const THeurRestoreScope&) = delete;
    THeurRestoreScope& operator=(const THeurRestoreScope&) = delete;

private:
    TChessboard& m_node;
    std::uint32_t m_uHeur;
    std::uint32_t m_uParams;
};

}  // namespace tarnwick
