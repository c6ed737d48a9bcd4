// Quicker-mate probes: before a White node is searched with its full plies, it is searched with
// 1, 3, 5, ... plies up to a limit; the first depth that mates proves the node. Every probe of the
// family runs one deepening body, with the plain search (the Black nodes' ladder) or the light
// ordering (the analysis below the best-defence root) as its search. A probe leaves the node and
// the thread's quicker-mate words as it found them (the allowance at 0 after an outermost probe),
// and takes back from the problem's node and analysis counters what its own thread counted inside
// it; counts of other threads stay.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/ordering_layers.h"

namespace tarnwick {

// Mate within min(N, plies) plies, N odd. N = 1 is the mate-in-one test with none of the
// bookkeeping; 32767 probes every odd depth up to the node's plies.
template <int N>
[[nodiscard]] bool LookForQuickerMate(TChessboard& node);
// The same contract with the single depth min(N, plies).
template <int N>
[[nodiscard]] bool LookForQuickerMateAtLimit(TChessboard& node);
// The probe whose limit is the problem's quicker-mate depth or, when that is negative, the
// automatic limit; when the deepening fails with a limit of 13 or less, the promotion follow-up.
[[nodiscard]] bool LookForQuickerMateAuto(TChessboard& node);

// The allowance, in moves, with which an outermost probe of limit L on a node of P plies runs
// its depth i, given the allowance of the depth before: granted three depths before the last when
// the node is long enough and bMayGrant (material and stored-data gate), then shrinking with the
// depth. A register mate up to twice the allowance longer than the depth counts inside the probe.
[[nodiscard]] int OutermostQuickerMateAllowance(int nPrevious, int i, int L, int P, bool bMayGrant) noexcept;

// The probe one rung above LookForQuickerMate<9> (nodes of 11 plies or more): a White rook or
// queen swings onto a file or rank next to the Black king, is not simply lost, checks or threatens
// mate, and every reply is mated within 9 plies. True: a mate within 11 plies.
[[nodiscard]] bool QuickerMateExtraProbe(TChessboard& node);
// Its geometry: the cost of the men between two squares on a line (ends excluded; a defended
// Black man or a blocked White pawn 8, any other man 1), that cost from two squares off the Black
// king along the square's file (or rank) to the square, and whether a square lies on a line next
// to the king that is open enough.
[[nodiscard]] int CountPathObstacleCost(const TChessboard& node, int ff, int fr, int tf, int tr) noexcept;
[[nodiscard]] int PathCostFromBlackKing(const TChessboard& node, int f, int r) noexcept;
[[nodiscard]] bool IsNearBlackKingLine(const TChessboard& node, int f, int r) noexcept;
// After a White move (Black not in check): after a Black pass White mates by the deep plain check.
[[nodiscard]] bool ThreatensPlainMateAfterBlackPass(TChessboard& node);

// The forcing moves a failed automatic probe follows up: checks, and moves that threaten mate in
// two (in one when the move gives material back or lets White's queen capture wait). At most one
// entry per White move of the node.
[[nodiscard]] int CollectForcingWhiteMoves(TChessboard& node, TMove* pOut);
// Captures on nSq by White men (a pawn promoting to a queen) that are not simply lost and threaten
// mate in two, appended behind nCount up to nCapacity; nothing while White is in check from
// elsewhere.
[[nodiscard]] int AddThreateningCapturesOnSquare(TChessboard& node, int nSq, int nCount, TMove* pList, int nCapacity);
// The follow-up of a failed automatic probe of limit 13 on nodes of more than 17 plies: a forcing
// capture after which every reply is mated quickly (or the only reply, after a queen trade).
[[nodiscard]] bool ForcingCaptureFollowUp(TChessboard& node);

// The quicker-mate ladder of a Black node of the plain search, run on the White node after a
// reply: the probe picked by the pass and the problem's quicker-mate depth. True: the child is
// proved mated. With the ladder switched off only the mate-in-one probe runs.
[[nodiscard]] bool ProbeQuickerMateLadder(TChessboard& child);
// Switch for the ladder above (process-wide; on by default).
namespace detail {
inline std::atomic<bool> g_bQuickerMateLadder{true};
}
inline void SetQuickerMateLadderEnabled(bool bOn) noexcept {
    detail::g_bQuickerMateLadder.store(bOn, std::memory_order_relaxed);
}
[[nodiscard]] inline bool IsQuickerMateLadderEnabled() noexcept {
    return !AreOrderingLayersHeldOff() && detail::g_bQuickerMateLadder.load(std::memory_order_relaxed);
}

// White to move: after mv every legal Black reply is met by a mate LookForQuickerMate<13> proves,
// or Black is mated at once. False when mv is refused or Black is stalemated. Uses the node's
// stack slots above it.
[[nodiscard]] bool IsMoveQuickerMate(TChessboard& node, const TMove& mv);
// A White king move off the first rank for which IsMoveQuickerMate holds, tested with the
// sea-snake heuristic off; Heur is as on entry afterwards.
[[nodiscard]] bool HasWhiteKingMoveWithQuickerMate(TChessboard& node);

// The pawn on nSq (a White pawn on the 7th rank): its legal promotions to a queen in the order
// push, capture towards the a-file, capture towards the h-file. Returns the count (0 to 3).
[[nodiscard]] int ListQueenPromotions(const TChessboard& node, TMove* pOut, int nSq);

// The probe with a fixed limit N (used when the problem's quicker-mate depth is in use;
// otherwise the limit is the node's plies - 2, and the plies themselves for one ply).
[[nodiscard]] bool LookForQuickerMateLight(TChessboard& node, int nLimit);
// The probe whose limit comes from the problem's quicker-mate depth or the automatic rule.
[[nodiscard]] bool LookForQuickerMateAutoLight(TChessboard& node);

// The automatic limit for the node (plies, Heur, traits and flag words); bOutermost: no other
// probe is open around this one.
[[nodiscard]] int AutomaticQuickerMateLimit(const TChessboard& node, bool bOutermost);

// The probe a Black node of the light ordering runs on the White node after a reply, chosen by
// the problem's quicker-mate depth (automatic by default) and the child's plies. True: the child
// is proved mated.
[[nodiscard]] bool ProbeQuickerMateLight(TChessboard& child);

}  // namespace tarnwick
