// The filter of Black pawn replies in the king-square reply test: with the White king placed on a
// square near the Black camp, a Black pawn move counts as a defence only when it can matter: the
// pawn lands where it could take a White man, Black's pieces are idle before it (no checking move)
// and the pawn move (after a White pass, or White's pawn taking the checking pawn) gives one of
// them a checking move. Every other pawn move is passed over.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// A Black pawn standing on (f, r) could take a White man other than the king, pins considered
// (the pin rule of the island tests); what stands on (f, r) itself is not looked at.
[[nodiscard]] bool TestBlackPawnCaptureSquare(const TChessboard& node, int f, int r) noexcept;

// Black to move: false when Black has no man besides its king and pawns; otherwise whether one of
// Black's bishops, rooks, queens and knights can move so that it checks the White king
// (BlackPieceHasCheckingMove: direct checks only, legality by the pin test).
[[nodiscard]] bool AssessBlackPieces(const TChessboard& node) noexcept;

// The move made on the node stack: refused 0; hopeless for White 1. When White is to move after
// it, White passes (in check: the check must come from one Black pawn that a White pawn takes,
// the capture is made, else 1); then AssessBlackPieces of the position reached (1 or 0).
[[nodiscard]] std::uint8_t EvaluateAfterMoveAndPass(TChessboard& node, const TMove& move);

// The filter itself for a Black pawn move of the node (Black to move): true when the reply is
// examined. bPiecesActive is AssessBlackPieces of the node (asked once per node by the caller).
[[nodiscard]] bool IsBlackPawnReplyExamined(TChessboard& node, const TMove& move, bool bPiecesActive);

}  // namespace tarnwick
