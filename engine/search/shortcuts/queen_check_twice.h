// Whether SH_DONTLETBLACKQUEENCHECKTWICE suits the root: a Black queen that may check White's
// king again and again is what the heuristic cuts, and material or the Black king's own safety
// can make that cut pointless. Where those tests leave the question open, a short mate search in
// which Black may not check twice running with the queen decides: a mate it proves shows that
// White mates without the cut's help, and the heuristic goes.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

class TAggregatedTemporaryChessboardRegister;

// False: the heuristic is to be removed (Black has no queen, White's material dwarfs Black's
// pieces, or the probe below proves a mate). True where the tests keep it, and whenever the probe
// cannot run (no search data) or proves nothing within its budget. The problem's register is
// never read or written by the probe: its results live in a register of its own.
[[nodiscard]] bool IsQueenCheckTwiceHeuristicNeeded(const TChessboard& node);

// The probe of a position the tests leave open (node with search data, White to move): on a copy
// with 13 plies (15 with at most six men) under SH_KEEPKINGONTHEEDGE, against a fresh register of
// 0x4000 buckets, true when it proves White's mate within its budget. The thread's root-node
// pointer is back on return; the problem's register is not used.
[[nodiscard]] bool ProbeProvesMateWithoutRepeatedQueenChecks(const TChessboard& node);

// Nodes one probe may make before it gives up (its answer then proves nothing).
inline constexpr std::uint64_t kQueenCheckProbeNodeBudget = 50000;

// What a probe runs against: its private register (null: none) and its node budget.
struct TQueenCheckProbeRun {
    TAggregatedTemporaryChessboardRegister* m_pRegister = nullptr;
    std::uint64_t m_nNodes = 0;
    std::uint64_t m_nBudget = kQueenCheckProbeNodeBudget;
    bool m_bAborted = false;  // the budget ran out or the run was stopped: no answer stands
};

// The probe on node (in its thread's node stack, or a root with search data): a White node (odd
// plies) answers whether White forces mate within its plies, a Black node whether every reply
// is refuted, where a Black queen checking again right after a queen check is not tried unless
// the check wins the queen, lets White's king be boxed in on the seventh rank, or falls under
// the listed exceptions. Stalemate and a register's "no mate under heuristics" are no mate.
// False also once the run is aborted.
[[nodiscard]] bool FindMateCuttingRepeatedQueenChecks(TChessboard& node, TQueenCheckProbeRun& run);

// The Black king on h7 boxed by a White queen on f7 and pawn on g7 (the White king within two
// squares of g6, g8 empty, neither f7 nor g7 guarded by a Black man but the king), or the mirror
// on the a-side.
[[nodiscard]] bool IsSeventhRankQueenPawnNet(const TChessboard& node) noexcept;
// After a Black move: the man that moved can be won (a White pawn attacks it, or a White man
// other than the queen and king, or only those while Black does not guard its square).
[[nodiscard]] bool IsLastMovedQueenHanging(const TChessboard& node) noexcept;

}  // namespace tarnwick
