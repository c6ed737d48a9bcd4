// Moves against the shuttling piece under the sea snake: taking it where that keeps White's plan,
// and sending back a piece that took with check once the Black king stepped aside.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/sea_snake_record.h"

namespace tarnwick {

// Whether the White man on nAttacker may take the shuttling piece on nSq: never next to the Black
// king; a man without a guard duty when it is free to take (the king: nSq is not covered); a
// guard, or a pinned man, only when it is a rook on the Black king's line whose one man in
// between is the piece on nSq, so the rook stays on the line.
[[nodiscard]] bool IsPendulumCaptureUseful(const TChessboard& node, int nSq, int nAttacker,
                                           const TSquareList& guards) noexcept;

// The legal captures of the shuttling piece on nSq by the unpinned White men for which the capture
// is useful; none while another man gives check. Returns the count written into pMoves.
[[nodiscard]] int GeneratePendulumCaptures(TChessboard& node, int nSq, const TSquareList& guards, TMove* pMoves);

// Below the root: White's previous move took with check by a piece, the grandparent was under the
// sea snake and the Black king stepped aside without taking it. The piece goes back (score 1),
// when that is legal. Returns 0 or 1.
[[nodiscard]] int GenerateCheckingPieceReturn(TChessboard& node, TMove* pMoves);

// Below the root, after a move of a Black bishop, rook, queen or knight: White's legal moves onto
// its square after which every Black reply is mated quickly. Returns the count written.
[[nodiscard]] int GenerateWinningCaptures(TChessboard& node, const TSeaSnakeState& record, TMove* pMoves);

}  // namespace tarnwick
