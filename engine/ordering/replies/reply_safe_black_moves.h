// Black moves judged by whether White can take the man that moved: the safe moves that bring a
// Black man to bear on a square. The reply scorer's parry analysis asks them on a position after
// a White move, Black to move; the queen's checks are in engine/heuristics/positions/black_queen_checks.h.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Room the list of GenerateSafeBlackMovesTowardSquare needs.
inline constexpr std::size_t kSafeTowardMovesCapacity = 248;

// The Black moves after which a Black man (the moved one, or a slider it uncovers) attacks or
// reaches the target, restricted to moves after which White cannot take the moved man: no White
// man but the king can take on the to-square (the man lifted), and the White king cannot take
// there either (next to it, with no Black guard). Men are taken in square order; the man on
// nSkip, a man on the target, pinned men (pawns by their own rule) and men that attack the target
// already give no move. Writes at most kSafeTowardMovesCapacity moves into pOut; the men that
// would not fit are left out. The node is as it was on return.
std::uint8_t GenerateSafeBlackMovesTowardSquare(TChessboard& node, int nTarget, TMove* pOut, int nSkip) noexcept;

}  // namespace tarnwick
