// The choice among the heuristics that hold the Black king in place: kept on the edge (with its
// strict and almost-strict forms), kept within the two outer rings, or kept surrounded; with the
// figure rules that go with them. A step of the root detection; it only chooses heuristics.
#pragma once

#include "core/black_king_ring.h"
#include "core/chessboard.h"
#include "engine/heuristics/probes/detection_material_rules.h"

namespace tarnwick {

struct TConfinementInput {
    bool m_bSubStepRan = false;     // the few-men rules ran as a sub-step of the main branch
    bool m_bUnhemmed = false;       // IsBlackKingUnhemmed held in that sub-step
};

// Returns whether the lone heavy piece racing a pawn was found.
bool ApplyConfinementRules(TChessboard& node, const TDetectionMaterial& m, const TConfinementInput& in);

// Some White rook or queen stands within two squares of the Black king, or reaches a square next
// to it along a free file or rank from at most one line away (a queen also along a free diagonal
// heading to it).
[[nodiscard]] bool HasWhiteHeavyPieceNearBlackKing(const TChessboard& node) noexcept;
// Black has exactly one move, made by a rook or queen, and the Black king has no flight square.
[[nodiscard]] bool IsOnlyBlackHeavyPieceMoveLeft(TChessboard& node);
// Adds to the list, once each, every White piece other than king and pawns with a checking move;
// returns the list's count.
int AddWhiteCheckingPieces(TChessboard& node, TSquareList& list);

}  // namespace tarnwick
