// Can a Black pawn on the second rank still be stopped? White covers the promotion square when a
// White move makes one of its men attack or occupy it from a square Black cannot take. For a
// square Black defends, the candidate moves come from a first-rank generator that never moves
// the White king; for an undefended one, from the general generator of White moves toward a
// square.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Room the list of GenerateWhiteMovesTowardFirstRankSquare needs.
inline constexpr std::size_t kFirstRankCoverCapacity = 248;

// White's moves after which a White man (the moved one, a promoted one, or a slider it uncovers)
// attacks nTarget, a square of rank 1; the king never moves. Men in square order; the same move
// may be listed twice. With White in check only legal moves that attack the target. Writes at
// most kFirstRankCoverCapacity moves (the men that might not fit are left out); nRank is not read.
std::uint8_t GenerateWhiteMovesTowardFirstRankSquare(TChessboard& node, int nTarget, int nRank, TMove* pOut) noexcept;

// Some listed move lands where Black cannot take the moved man (the man lifted from its square);
// the first such move answers.
[[nodiscard]] bool WhiteCanCoverDefendedPromotionSquare(TChessboard& node, int nTarget) noexcept;
[[nodiscard]] bool WhiteCanCoverPromotionSquare(TChessboard& node, int nTarget) noexcept;

// Some Black pawn on the second rank, its promotion square empty, gets through: Black to move, a
// push the pin rule allows; White to move, White can neither take the pawn nor take on the
// promotion square nor cover it safely.
[[nodiscard]] bool CanBlackPawnPromote(TChessboard& node) noexcept;

}  // namespace tarnwick
