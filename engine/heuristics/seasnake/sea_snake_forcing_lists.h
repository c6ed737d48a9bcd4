// White's moves that leave Black no way out within a short horizon, for the sea snake's stages
// where the shuttling piece has broken loose. The lists only narrow the candidates: the search
// still has to prove every mate it reports.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White to move. Appends to pOut, in the order White's moves are generated, every move after
// which each Black reply that matters is met by a mate in at most two (capped at three plies).
// Replies that do not matter: refused ones, the man that just moved going straight back without
// repeating a position, and a return to the square Black just left while Black's pieces are tied
// (zugzwang probe answers 0) with more than one ply left. A reply the active heuristics reject
// spoils the move. Black without any reply (mate or stalemate) lists the move. pOut must hold
// White's full move list. Returns the number written; the node is left as it was.
[[nodiscard]] std::uint8_t ListWhiteMovesForcingMate(TChessboard& node, TMove* pOut);

// The same with the quicker-mate probe as the mate test of each reply.
[[nodiscard]] std::uint8_t ListWhiteMovesForcingQuickerMate(TChessboard& node, TMove* pOut);

}  // namespace tarnwick
