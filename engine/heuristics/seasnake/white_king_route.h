// The White king's walk towards the Black king: the first step of a safe route. A square is open
// to the king when Black cannot bring a man to bear on it at once (the Black king's own steps next
// to it aside); the approach step also opens squares where every such Black move would give up the
// last guard of a White pawn's promotion square. The avoid list of the thread data closes squares.
#pragma once

#include <cstdint>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The moves of the Black men not already bearing on (f, r) (pinned men left out, pawns that keep to
// their pin line kept) that bring a man to bear on it.
std::vector<TMove> ListBlackMovesTowardSquare(TChessboard& node, int f, int r);

// The Black move gives up the last Black guard of the empty square in front of the White pawn on
// the seventh-rank square nPawn.
[[nodiscard]] bool BlackMoveReleasesPromotionSquare(TChessboard& node, const TMove& move, int nPawn) noexcept;

// The first square of the White king's safe route to the Black king's square; 255 when none.
[[nodiscard]] std::uint8_t FindWhiteKingRouteStep(TChessboard& node);
// FindWhiteKingRouteStep, or when it finds no step, the same over squares where Black's covering
// moves would all release a promotion square; 255 when there is no route.
[[nodiscard]] std::uint8_t FindWhiteKingApproachStep(TChessboard& node);

}  // namespace tarnwick
