// Whether the enabled tables cover a node for the searches below it: the decision behind the
// node's precalculated-data bit. Both the run's set-up (the root and a later position's search
// node) and White's scorer at every node it scores decide it here, so the two never disagree.
//
// A table read from disk pays only on long searches; a position of more than five men counts
// only where a table is in reach of it (a no-move position after a capture or promotion, or the
// single-queen mate); the last resort is a table already held in memory with a few plies left.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "engine/search/stores/table_probe.h"

namespace tarnwick {

// The options give precalculated data memory and table probes are enabled.
[[nodiscard]] bool PrecalculatedDataOn() noexcept;
// The table is there, in memory or on disk.
[[nodiscard]] constexpr bool IsTableFound(TTableHolding h) noexcept {
    return h == TTableHolding::OnDisk || h == TTableHolding::InMemory;
}
// The last resort: a table of the node's material already held in memory, with at least three
// plies left (five without a White queen).
[[nodiscard]] bool IsTableHeldInMemoryFor(const TChessboard& node, int nPlies) noexcept;

// The decision for a node with nPlies plies left (the node's plies are set to nPlies while it is
// made, since loading a table for a search depends on them). With bLadder (each depth of a later
// position's ladder) a position of more than five men qualifies also when White's only queen
// faces blocked Black pieces and pawns that freeze White. Loads the table where the node
// qualifies; changes nothing else on the node.
[[nodiscard]] bool DecidePrecalculatedDataUse(TChessboard& node, int nPlies, bool bLadder);

// The node's plies for the length of a decision, put back afterwards.
class TPliesFor {
public:
    TPliesFor(TChessboard& node, int nPlies) noexcept : m_node(node), m_nSaved(node.m_nMoves) {
        node.m_nMoves = std::uint16_t(nPlies);
    }
    ~TPliesFor() { m_node.m_nMoves = m_nSaved; }
    TPliesFor(const TPliesFor&) = delete;
    TPliesFor& operator=(const TPliesFor&) = delete;

private:
    TChessboard& m_node;
    std::uint16_t m_nSaved;
};

}  // namespace tarnwick
