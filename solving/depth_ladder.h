// The depth ladder of a run from a later position: mate in one is searched first, then in two,
// and so on up to the moves left, so that short mates are found quickly and every key is
// reported with the length of its mate. A single-solution run ends at the first depth with a
// key; an all-solutions run climbs every depth, a key keeping the depth it was first found at.
#pragma once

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

// Runs the ladder on the problem (White to move, its plies the top of the ladder) through the
// solve entry given. The problem's plies are as before afterwards.
// pRegisterKeys: the keys a register pass proved before the ladder (each with its mate bound);
// they are the result without a search unless all solutions are wanted, when the search climbs
// every depth and a key it finds shorter moves to that depth.
[[nodiscard]] TLadderOutcome SolveByDepthLadder(TChessProblem& problem, const TSolveRequest& request,
                                                const TPhaseSolver& fnSolve,
                                                const TRegisterKeys* pRegisterKeys = nullptr);

// The keys grouped by mate length: "A, B (#1 or less) | C (#3 or less)".
[[nodiscard]] std::string KeysByDepthText(const std::vector<std::string>& vTexts, const std::vector<int>& vMoves);

}  // namespace tarnwick
