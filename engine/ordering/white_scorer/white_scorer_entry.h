// The steps White's scorer runs on a node before it scores any move: the promoted-queen switch,
// the precalculated-data coverage, the promotion-chance marker, the key White figure and the
// White king's march step. They only adjust the node's heuristic state and the values the terms
// read; none of them proves or refutes a move.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/predicates.h"
#include "core/types.h"
#include "engine/search/node/key_white_figure.h"

namespace tarnwick {


// The first square, file by file, of the box spanned by A and B (widened by one file or rank on
// both sides where A and B share it), other than A and B, that Black does not attack; 255 none.
[[nodiscard]] std::uint8_t FindSafeSquareInBox(const TChessboard& node, int nA, int nB) noexcept;

// White's only figure is a queen just promoted that Black cannot win back at once: the node (and
// so its subtree) keeps the queen (SH_SAVEQUEEN/ROOK). Only a node already searched under special
// heuristics is switched, so a plain pass stays exact chess. Returns whether it switched.
bool ApplyPromotedQueenSwitch(TChessboard& node);

// Whether the enabled verified tables cover the node for the searches below it (loading the
// table where the node qualifies, as the search would); writes the answer into bit 11 of the
// position traits. A covered node asks no online tablebase, and the root's proving probe is left
// out there. The scorer asks it only where the online lookup's gate lets it.
bool TestPrecalculatedCoverage(TChessboard& node);

// After a capture in a thin position: when White has no promotion left to play for and the
// Black king has a flight, bit 1 of the position traits is set for the node's whole subtree.
// Returns whether it set the bit.
bool MarkPromotionChance(TChessboard& node);


// The man on nSq, lifted, would open the White king's approach: the approach step then is nSq.
[[nodiscard]] bool IsApproachBlockedBy(const TChessboard& node, int nSq);
// The first move of the White man on nSq after which the White king has an approach step.
[[nodiscard]] bool FindApproachFreeingMove(TChessboard& node, int nSq, TMove& out);

struct TKingMarchStep {
    bool m_bKingMarchMode = false;
    std::uint8_t m_ucApproachStep = 255;
    bool m_bHasBlockingMove = false;
    TMove m_BlockingFigureMove{};
};
// In king-march mode: the White king's next approach step, else a trapped figure in its way and
// the move that frees it. White's capture on one of the grandparent's guarded squares ends the
// mode for the node's subtree.
[[nodiscard]] TKingMarchStep RunKingMarchStep(TChessboard& node);

// Every entry step in order, as the scorer runs them at the start of a call.
struct TWhiteScorerEntry {
    bool m_bCovered = false;   // the enabled tables cover the node: no online lookup
    TKeyFigure m_KeyFigure{};
    bool m_bKeyFigureAttacked = false;
    TKingMarchStep m_KingMarch{};
};
[[nodiscard]] TWhiteScorerEntry RunWhiteScorerEntrySteps(TChessboard& node);

}  // namespace tarnwick
