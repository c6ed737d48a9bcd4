// Whether a Black man is frozen: each of its moves is refuted by force, by an immediate mate, a
// short forced mate, or the capture of a loose Black piece that mates against every reply. On the
// way the White men that deliver or guard those refutations are recorded. Moves are made on the
// thread's node stack: the node needs search data and is not changed.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The worst refutation a frozen man needed (only ever raised by the probe).
enum class TRefutation : std::uint8_t { MateInOne = 0, ShortMate = 1, WinningCapture = 2 };

struct TFrozenManLists {
    TSquareList m_guards;         // White men whose threats keep Black men at home
    TSquareList m_mateByCapture;  // squares where White mates by taking the man that moved
    TSquareList m_pawnPushMates;  // squares where a White pawn push mates
    TRefutation m_eWorst = TRefutation::MateInOne;
};

// Every move of the Black man on nSq is refuted (with White to move: after a White pass, White not
// in check). On false the guards list is as it was; the other two lists keep what was added.
[[nodiscard]] bool IsBlackManFrozen(TChessboard& node, int nSq, TFrozenManLists& lists);

// After a Black move, the mating move given: the White men that alone guard a square of the Black
// king's box (a second pass sees the first one's additions) and the pinners of Black men that could
// take the mating man.
void CollectMateGuards(TChessboard& node, TSquareList& guards, const TMove& mate);

}  // namespace tarnwick
