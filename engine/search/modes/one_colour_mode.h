// The one-colour modes of a search line. With SH_ONECOLORPLAYPOSSIBLE, and when Black's lone
// bishop stands on the other colour than White's lone bishop with every other man of weight fixed
// on White's colour, the searches lift the Black bishop off the board: White then plays only on its
// bishop's colour (the White make-move refuses the rest), and Black gets a pass in the bishop's
// place. The mode only narrows White's search under special heuristics; a key found in it is
// proved again on the board with the bishop before it is reported.
//
// The admission tests belong to the node check (engine/nodecheck), above this library: they reach
// the search through this table, filled at start-up. With the table empty no line is switched.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

struct TOneColourAdmissionHooks {
    bool (*fnAreBlackPawnsFixedOnColour)(const TChessboard& node, int nColour) = nullptr;
    bool (*fnTestSquareNearBlackKing)(const TChessboard& node, int nSquare) = nullptr;
    bool (*fnCanWhiteKnightsApproachBlackKing)(const TChessboard& node) = nullptr;
    bool (*fnAreWhiteKnightsNearBlackKing)(const TChessboard& node) = nullptr;
};

void SetOneColourAdmissionHooks(const TOneColourAdmissionHooks& hooks) noexcept;
[[nodiscard]] TOneColourAdmissionHooks GetOneColourAdmissionHooks() noexcept;

// The node (White to move, mode off) qualifies for a square-colour mode: the mode byte it would
// take (1 White's bishop on a light square, 2 on a dark one), or 0. bStartNodeAllowed lets the
// root of a run's own start position qualify (a later position of a game).
[[nodiscard]] std::uint8_t OneColourModeFor(TChessboard& node, bool bStartNodeAllowed) noexcept;

// Switches the node into the mode when it qualifies: the Black bishop leaves the board, the
// mode byte is set and HeurParams recomputed. Returns the lifted bishop's square, or -1.
int SwitchOnOneColourMode(TChessboard& node, bool bStartNodeAllowed) noexcept;

// Lifts the Black bishop on nSquare for mode ucMode (1 or 2) without asking the tests: a node
// that was in the mode and was put back for a while goes on in it.
void LiftBishopForOneColourMode(TChessboard& node, int nSquare, std::uint8_t ucMode) noexcept;

// Puts the lifted bishop back on nSquare and ends the mode (HeurParams recomputed).
void SwitchOffOneColourMode(TChessboard& node, int nSquare) noexcept;

// A node in a square-colour mode (1 or 2) is a mate wherever Black's bishop stands: for every
// empty square of the bishop's colour, a copy of the node with the mode off and the bishop put
// there (as if it had just moved there) is searched, and every one must be a mate. The node is
// left as it was.
[[nodiscard]] bool MatesForEveryBishopSquare(TChessboard& node);

// One-colour state 3 (the separated Black bishop): the fence and region the detection left in
// the node's thread, for White's make-move. False without search data or without a region.
[[nodiscard]] bool SeparatedBishopSquares(const TChessboard& node, const TSquareList** ppWall,
                                          const TSquareList64** ppRegion) noexcept;

// Lines switched into a square-colour mode on this process since start (all threads; tests).
[[nodiscard]] std::uint64_t OneColourSwitchCount() noexcept;

}  // namespace tarnwick
