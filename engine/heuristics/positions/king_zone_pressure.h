// How hard White presses on the Black king's surroundings after a Black reply: safe checks, and
// White's attackers against Black's defenders on the squares within two steps of the king. The
// trial keeps the smallest value over its surviving replies for the scorers of White's moves.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// White's legal checking moves after which Black cannot take the checking man (a discovered
// check by a king step counts when Black cannot take the king). White to move; or Black to move
// and not in check, counted after a Black pass made in the next node-stack slot (0 for Black in
// check). The node must have search data when Black is to move.
[[nodiscard]] int CountSafeWhiteChecks(TChessboard& node);
// A White king step from nFrom to nTo unmasks a White slider on the line from the Black king
// through nFrom: the squares between are empty, the step leaves the line, and the first man
// behind the king is a White man of the line's kind.
[[nodiscard]] bool KingStepUnmasksSlider(const TChessboard& b, int nFrom, int nTo) noexcept;

// Safe White checks, plus on the squares two steps from the Black king the White attackers less
// the Black ones (king left out), plus on the squares next to it 2 per White attacker (3 for a
// queen, 1 for one that is pinned or behind another man), less 2 per Black defender (1 for a
// pinned or hidden one), and 1 more where a Black man stands attacked twice and undefended.
// Signed; negative when Black's defence outweighs White's pressure.
[[nodiscard]] std::int16_t KingZonePressure(TChessboard& node);

}  // namespace tarnwick
