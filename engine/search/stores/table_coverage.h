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

// The options give precalculated data memory and the tables a search of the node reads are on.
[[nodiscard]] bool PrecalculatedDataOn(const TChessboard& node) noexcept;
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

// The make-moves' rule after a capture or a promotion (the node made, its plies lowered): sets
// bit 11 of m_shPositionTraits when the enabled tables cover the node for the search below it,
// clears it otherwise. Outside a quicker-mate probe it is the decision above for the node's own
// plies; inside one the plies left do not matter (the probe bounds its lines itself) and a table
// held on disk counts as well.
void UpdatePrecalculatedDataFlag(TChessboard& node);
// Puts the rule above into the make-moves' hook table in place of the core's "no tables" rule.
void InstallPrecalculatedDataRule() noexcept;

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
