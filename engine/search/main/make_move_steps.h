// The special-heuristic rules of the make-moves that read the thread's search data: the Black
// pawn block at a set ply, the Black promotion's upkeep, the key-figure test of a Black king move,
// the single-queen-mate activation after material changed, the automatic relaxation after a
// White capture and the relaxation after a checking queen promotion. Like the node-only rules
// (core/heuristic_rules.h) they act only while a special heuristic is active, and whatever they
// switch off or on is a heuristic choice: results under them are stored under the heuristics' key.
#pragma once

#include "core/chessboard.h"
#include "core/heuristic_hooks.h"
#include "core/types.h"

namespace tarnwick {

// After a White capture the make-move let through (Heur != 0): the automatic relaxation of the
// king-confinement heuristics when the thread's option allows it.
void WhiteAutoRelaxStep(TChessboard& child, const TMove& move, TPieceCode ucCaptured) noexcept;
// After a White promotion, move stored (Heur != 0): a new queen checking along the Black king's
// file or rank that Black cannot take lifts the king-confinement heuristics.
void WhitePromotionStoredStep(TChessboard& child, const TMove& move) noexcept;
// A Black pawn move under SH_USEBLOCKBLACKPAWNSLEVEL: refused at the thread's blocked ply.
THookVerdict BlackPawnBlockStep(TChessboard& child) noexcept;
// A Black promotion: the thread's reply-takes-promoted-piece flag is cleared.
void BlackPromotionStep(TChessboard& child) noexcept;
// A Black king move under SH_KEYWHITEFIGURE: the king off the key figure's line ends the
// heuristic unless a checking repetition move keeps it (asked with more than 2 plies left).
void BlackKeyFigureStep(TChessboard& child, const TMove& move) noexcept;
// Material changed on White's or Black's last move below a long node of the pass with heuristics,
// White with one queen, no rook, no pawn: the single-queen-mate pattern may switch on.
void BlackSingleQueenMateStep(TChessboard& child) noexcept;

// Puts the steps above into the make-moves' hook table.
void InstallSearchMakeMoveSteps() noexcept;

}  // namespace tarnwick
