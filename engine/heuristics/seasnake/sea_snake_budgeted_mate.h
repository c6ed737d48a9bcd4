// A mate search with a ply budget instead of the node's full plies, for sea-snake positions that
// White wins only by mating soon while one Black man roams: a piece away from its home square, or
// the man Black has just promoted. Taking the new man safely buys more plies, a quiet White move
// that leaves its man en prise costs four, and the budget never drops below 3.
//
// A true answer is a proof: the search runs in plain chess (every special heuristic off for the
// call, so that the make-moves refuse only illegal moves), looks at every White move the scorer
// keeps (it drops only illegal ones) and at every legal Black reply, and never looks deeper than
// the node's plies. The tracked man's return to its home square only orders the replies (it is
// searched first, as the likeliest defence), never counts as held. A run stop or the node limit
// ends the search with false: a stopped search reports nothing.
//
// The heuristics in force where the search is asked still narrow White's side. From a budget of
// 5 (always at the root) the light reply scorer, when installed and switched on, orders Black's
// replies under them; the replies it would cut are searched after the ones it keeps, and its
// negative answers give White's move up. With a child budget of 7 or more the node check judges
// each position after a reply under them, and any answer but a pass gives White's move up. Both
// can only cost White a mate, never lend one.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The search's node limit per call: past it the answer is false.
inline constexpr std::uint32_t kBudgetedMateNodeLimit = 200'000;

// White to move in node. ucTracked: the square of the Black man followed (a value above 63: none);
// ucHome: its home square (above 63: none). Budget 7 (17 after White takes a man Black has just
// promoted, when the node has more than 7 plies). True: White mates within the node's plies;
// pMateMove (may be null) receives the first move of the mate. The node is as it was on return.
[[nodiscard]] bool BudgetedMateSearchRoot(TChessboard& node, std::uint8_t ucTracked, std::uint8_t ucHome,
                                          TMove* pMateMove = nullptr,
                                          std::uint32_t nNodeLimit = kBudgetedMateNodeLimit);

// The two recursions below a root. First: bonus 6 for taking the new man safely. Second (the one
// the escape tests after a White check evasion run): bonus 6 for a safe queen promotion after a
// Black move that took at most a pawn, or for taking the new man safely with a budget of 7 or
// more when Black promoted out of no check and White's move before was a queen promotion or
// threatened mate (DoesWhiteThreatenMateAtAncestor). The bonus only lengthens the search; the
// same contract as the root's, without the mating move.
enum class TBudgetedMateForm : std::uint8_t { First, Second };

template <TBudgetedMateForm Form = TBudgetedMateForm::First>
[[nodiscard]] bool BudgetedMateSearch(TChessboard& node, int nBudget, std::uint8_t ucTracked, std::uint8_t ucHome,
                                      std::uint32_t nNodeLimit = kBudgetedMateNodeLimit);

extern template bool BudgetedMateSearch<TBudgetedMateForm::First>(TChessboard&, int, std::uint8_t, std::uint8_t,
                                                                  std::uint32_t);
extern template bool BudgetedMateSearch<TBudgetedMateForm::Second>(TChessboard&, int, std::uint8_t, std::uint8_t,
                                                                   std::uint32_t);

// 1 when White would mate at once, in two, or in three (the full-width register-backed search) if
// Black passed at ancestor (a Black-to-move node above node on its line, not in check); else 0.
// The pass is made on a copy in plain chess: every node of the line is left as it was.
[[nodiscard]] std::uint8_t DoesWhiteThreatenMateAtAncestor(const TChessboard& node, TChessboard& ancestor);

}  // namespace tarnwick
