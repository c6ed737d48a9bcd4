// The settings of the forced-mate passes chosen at the root: the stage the first pass starts
// at (how narrow White's candidates are) and how many widening steps may follow, from a code
// whose low byte gives the depth and whose high byte raises the stage.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Stages of the forced-mate passes: checks only, then mates in one, two, ... (9 is the widest).
inline constexpr std::uint8_t kForcedMateStageChecksOnly = 2;
inline constexpr std::uint8_t kForcedMateLastStage = 9;

// White has a queen and no Black man stands in the 5x5 box around the Black king (the king
// itself lifted); or at least four White pieces stand near the Black king with a White rook or
// queen in that box.
[[nodiscard]] bool IsBlackKingExposed(TChessboard& node);

// Writes a non-zero code into the thread data: the starting stage (2, or 3 against an exposed
// king, raised by the high byte) and the widening steps (capped so that stage + steps <= 9).
void ApplyFindForcedMateParams(TChessboard& node, std::uint16_t usCode);

// The choice of the forced-mate code from the material of both sides and the Black king's flights
// (0: no forced-mate setting), installed by the detection that builds it. The relaxation asks it
// again in a step taken while the choice is being verified; with none installed that step passes.
using TForcedMateCodeChooser = std::uint16_t (*)(TChessboard& node, std::int16_t nWhiteMaterial,
                                                 std::int16_t nBlackMaterial, std::uint8_t ucFlights);
void SetForcedMateCodeChooser(TForcedMateCodeChooser fn) noexcept;
[[nodiscard]] TForcedMateCodeChooser GetForcedMateCodeChooser() noexcept;

// The root's choice (at least 11 plies, a Black man that can move, a Black piece escaping the
// plain mate check): the verified setting (stage 3, depth 0 to 3 by the material) or the
// material choice's code; SH_FINDFORCEDMATE is set on the node when either applies, and the
// preliminary cycle is asked for on long problems with the king near the edge. W and B are the
// sides' material, nFlights the lifted king's flights, nMobile the Black men that can move.
void ChooseRootFindForcedMate(TChessboard& node, int W, int B, int nFlights, int nMobile);

}  // namespace tarnwick
