// A Black king reply that leaves its officers: a Black bishop, rook, queen or knight beside the
// king's old square, two or more steps from its new one, that White then attacks with more men
// than Black defends it. Ordering only.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The entries of an attacker list (ListWhiteAttackersXray / ListBlackAttackersXray) that can take
// part: pinned entries do not count, nor the x-ray entries lined up behind a pinned x-ray entry.
[[nodiscard]] int CountFreeListedAttackers(const std::uint8_t* pList, int nCount) noexcept;

// node: Black to move; child: after the king went from nFrom to nTo. Raises the primary score by
// the small value of every officer so left outnumbered.
void ScoreKingLeavesOfficersTerms(TChessboard& node, TChessboard& child, int nFrom, int nTo, int& nPrimary) noexcept;

}  // namespace tarnwick
