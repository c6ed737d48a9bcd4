// Tests the move trial runs on a surviving Black reply: whether a guarded figure of
// SH_DONTLETFIGUREUNBLOCK gets a way out, whether a Black minor piece came into play against a
// checking queen, and whether a Black king that shuffles between two squares can be held. They
// only feed the trial record's counters: nothing here proves or refutes a mate.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// A guarded figure of the node's list (current squares, the one on nSq itself left out) attacks
// nSq and could move there without breaking a pin.
[[nodiscard]] bool DoesDLFUFigureAttackSquare(const TChessboard& node, int nSq) noexcept;

// White to move: some threat move of White lands its man on a square Black cannot take safely
// (in check: the checking man's square; in a double check the king cannot reach it either).
// Uses the next node-stack slot.
[[nodiscard]] bool HasSafeWhiteThreatMove(TChessboard& node);

// White to move after the trial's single surviving reply (parent: the position after the
// candidate): the reply leaves White no safe check, no safe threat and nothing to take, and the
// candidate's own departure opened the way for a guarded figure behind a Black pawn.
[[nodiscard]] bool DoesSurvivorFreeDLFUFigure(TChessboard& node);

// White to move after a Black reply from an edge square to an inner one: a Black knight now, or a
// bishop that had one diagonal step and has more, defended on its new square and not on the old.
[[nodiscard]] bool DidReplyActivateMinorPiece(const TChessboard& node) noexcept;

// Neighbours of nSq along files and ranks (diagonals) that hold no man of the colour of nSq's man.
[[nodiscard]] int CountOrthogonalStepSquares(const TChessboard& node, int nSq) noexcept;
[[nodiscard]] int CountDiagonalStepSquares(const TChessboard& node, int nSq) noexcept;

}  // namespace tarnwick
