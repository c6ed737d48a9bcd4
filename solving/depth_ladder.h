// The depth ladder of a run from a later position: mate in one is searched first, then in two,
// and so on (the short mates only, on a long position) up to the moves left, so that short mates
// are found quickly and every key is reported with the depth it was found at. A single-solution
// run ends at the first depth with a key; an all-solutions run climbs every depth, a key keeping
// the depth it was first found at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "solving/brute_force.h"
#include "solving/register_mates.h"

namespace tarnwick {

struct TLadderOutcome {
    TSolveOutcome m_outcome;            // keys ordered by the depth they were found at
    std::vector<int> m_vKeyMoves;       // for each key, its mate length (moves)
};

// The depths (plies) of the ladder of a position with nPlies left (odd), ascending: mate in one,
// mate in two to six where the position is longer (3 plies from 5 on, 5 from 7, 7 from 11, 9 from
// 13, 11 from 15), and the position's own plies; the shortest mate the register knows
// (nRegisterPlies, 0 none) joins when it is shorter than the position's. Mate in seven (13) joins
// from 17 plies on unless the run brings its start heuristics along and the register knows a
// mate, or the node's heuristics hold the queen's zugzwang triangles.
[[nodiscard]] std::vector<int> LadderDepths(int nPlies, int nRegisterPlies, bool bSnapshotApplied,
                                            std::uint32_t uHeur);

// Runs the ladder on the problem (White to move, its plies the top of the ladder) through the
// solve entry given. Each depth starts from the position and thread state the ladder found (a
// depth's search leaves neither to the next); the problem's plies are as before afterwards.
// pRegisterKeys: the keys a register pass proved before the ladder (each with its mate bound);
// they are the result without a search unless all solutions are wanted, when the search climbs
// every depth and a key it finds shorter moves to that depth.
[[nodiscard]] TLadderOutcome SolveByDepthLadder(TChessProblem& problem, const TSolveRequest& request,
                                                const TPhaseSolver& fnSolve,
                                                const TRegisterKeys* pRegisterKeys = nullptr);

// The scheduler levels a search from `root` takes of nLevels: none up to 15 plies at the root
// (17 when bit 0x2 of its traits word is set), then one for every two plies beyond; a negative
// count stands.
[[nodiscard]] std::int16_t LimitSchedulerLevels(const TChessboard& root, std::int16_t nLevels) noexcept;

// A run from a later position, for as long as it lives: the problem is marked as such for the
// engine, which then keeps the thread's state across the ladder's depths and searches under the
// heuristics the run brings along instead of choosing its own. The thread's state starts afresh,
// the problem's safe mode and scheduler levels are set for the position, and the heuristics snapshot of `pOwner` (the problem whose play reached the position; null:
// the problem itself) is applied to the position when it was taken on the owner's start board.
// Its progress is not counted while no snapshot was applied.
class TLaterPositionRun {
public:
    TLaterPositionRun(TChessProblem& problem, const TChessProblem* pOwner);
    ~TLaterPositionRun();
    TLaterPositionRun(const TLaterPositionRun&) = delete;
    TLaterPositionRun& operator=(const TLaterPositionRun&) = delete;

private:
    TChessProblem& m_problem;
};

// How the groups of a later position's keys are labelled: a searched group by the length it was
// searched at, a group the register proved by its bound, the tables' groups not at all (every key
// mates within the plies left, and the last group's length is the position's own).
enum class TKeyGroupLabels : std::uint8_t { Searched, Register, None };

// The keys grouped by mate length, groups joined by " | ", each group but the last labelled:
// "A, B (#1)  | C", from the register "A (#6 or less)  | C", from the tables "A | C".
[[nodiscard]] std::string KeysByDepthText(const std::vector<std::string>& vTexts, const std::vector<int>& vMoves,
                                          TKeyGroupLabels eLabels = TKeyGroupLabels::Searched);

}  // namespace tarnwick
