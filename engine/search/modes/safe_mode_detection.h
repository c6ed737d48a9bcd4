// Forced SafeMode: positions where the active special heuristics are likely to cut the solution
// away get the problem's SafeMode switched on once, at the root of a solve, by the heuristics
// detection. SafeMode only makes the search safer (repetition tests, no doubtful register entries);
// nothing here clears it.
//
// The problem's safe-mode byte is shared by every search thread of a run: it is written with an
// atomic store and read with atomic loads.
//
// The detector's material rules (an early stop below 13 plies, the sea-snake pawn rule, the lone
// White pawn, the sweeping rook, a lone Black piece against much more) come first, then its
// mobility rules on the counters of safe_mode_mobility.h. Where Black is down to one mobile man and
// White's king is free, the mobility rules ask the sea-snake heuristic (above the search, through
// SetSafeModeSeaSnakeProbe) whether White's men could play the shuttle: then the heuristics would
// cut the position hard, and SafeMode goes on. When the detector adds Black's only mobile man to
// the guard list and the detection's re-test of the list keeps that entry (through
// SetSafeModeGuardListPrune; only on the main path of the detection), the edge heuristic takes
// its strict form: the king is kept on the edge itself.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// The problem's safe-mode byte (false without a problem).
[[nodiscard]] bool IsSafeModeOn(const TChessboard& node) noexcept;
// Switches SafeMode on for the node's problem (nothing without a problem).
void ForceSafeMode(const TChessboard& node) noexcept;

// The sea-snake probe of the mobility rules: true when the sea-snake plan holds for White's men
// (the guard-list heuristic lifted for the probe); the node and its heuristics are as they were
// on return. Installed at start-up by the heuristics; without it the probe never forces.
using TSafeModeSeaSnakeProbe = bool (*)(TChessboard& node);
void SetSafeModeSeaSnakeProbe(TSafeModeSeaSnakeProbe fn) noexcept;
[[nodiscard]] TSafeModeSeaSnakeProbe GetSafeModeSeaSnakeProbe() noexcept;

// The detection's re-test of the guard list's entry nIndex (255: every entry): the count of
// entries it removed. Installed at start-up by the heuristics; without it no entry is re-tested
// and the edge keeps its form.
using TSafeModeGuardListPrune = int (*)(TChessboard& node, int nIndex);
void SetSafeModeGuardListPrune(TSafeModeGuardListPrune fn) noexcept;

// The main detector, run once on the root while SafeMode is off. ucFlightFlag: the root's flight
// squares of the Black king (0 on the few-units path). bEdgeSwitch: the main path of the
// detection, where a guard-list addition may switch the edge heuristic (the few-units path
// passes false). True when it switched SafeMode on.
bool DetectForcedSafeMode(TChessboard& node, std::uint8_t ucFlightFlag, bool bEdgeSwitch = false);

// The detectors in the order the heuristics detection runs them on the root: the guard list's
// Black pawns noted (SH_DONTLETFIGUREUNBLOCK on), the main detector, the lone-man rule. ucFlights:
// the root's flight squares of the Black king (0 on the few-units path).
void RunForcedSafeModeDetectors(TChessboard& node, std::uint8_t ucFlights, bool bEdgeSwitch = false);

// None of SH_REDUCTIONTOGLOBREGPOS, SH_SINGLEQUEENMATE and SH_DONTLETFIGUREUNBLOCK is on and White
// has exactly one man besides the king: SafeMode on, true.
bool ForceSafeModeForLoneWhiteMan(const TChessboard& node) noexcept;

// Black pawns standing on the squares of the thread's guard list (looked up on the thread's root
// board below the root); 0 without a list or search data.
[[nodiscard]] std::uint8_t CountBlackPawnsOnDLFUSquares(const TChessboard& node) noexcept;

// White mates at once after some White move whatever Black replies, Black's checks against White
// aside (a reply that leaves White in check is passed over). True also for a White move that mates.
[[nodiscard]] bool HasWhiteMateThreatIgnoringChecks(TChessboard& node);

// The Black bishop on nSq cannot get out: its diagonals, flooded from square to square, reach no
// square that White's pawns do not cover, and meet no White piece it could take. pVisited may be
// null (a local buffer is used).
[[nodiscard]] bool IsBlackBishopPenned(const TChessboard& node, int nSq, TSquareList64* pVisited);

}  // namespace tarnwick
