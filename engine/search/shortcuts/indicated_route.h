// The bounded forcing search towards an indicated position: White looks for a way to force the
// position of an indication entry (its target board and its list of squares) within a few plies.
// Comparisons rule out targets the node cannot reach and list the men out of place; the search
// orders White's moves towards the target and accepts Black's replies only when White still
// forces the target or a quicker mate.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>

#include "core/chessboard.h"
#include "core/types.h"
#include "problem/chess_problem.h"

namespace tarnwick {

using TMoveSet = std::set<TMove, TMoveKeyLess>;

// A Black pawn on nFrom can get down to (f, r) over pBoard: pushes over empty squares or its own
// pawns, captures onto White men, a capture onto the last step whatever stands there. The first
// form also accepts nFrom on (f, r) itself; the second needs at least one step.
[[nodiscard]] bool BlackPawnPathLeadsTo(const std::uint8_t* pBoard, int f, int r, int nFrom) noexcept;
[[nodiscard]] bool BlackPawnCanReachSquare(const std::uint8_t* pBoard, int f, int r, int nFrom) noexcept;

// The White (Black) officers the target has in excess of the node; when 0, pOut lists the squares
// where the node's White (Black) men differ from the target and cannot be explained by a Black
// pawn's capture (a White pawn) or a listed square (a Black pawn).
std::uint8_t CompareWhiteMenWithTarget(const TChessboard& node, const TChessboard& target, const TSquareList& list,
                                       TSquareList& out) noexcept;
std::uint8_t CompareBlackMenWithTarget(const TChessboard& node, const TChessboard& target, const TSquareList& list,
                                       TSquareList& out) noexcept;

// Every difference between the node and the target is a pawn-or-empty one that the list (or, with
// an empty list, the distance from the Black king) tolerates.
[[nodiscard]] bool MatchesTargetPosition(const TChessboard& node, const TChessboard& target,
                                         const TSquareList& list) noexcept;

// Scores White's moves (into the target -128, safe checks -5, safe moves 0, checks that leave the
// man en prise 5, moves that leave it en prise 10, refused 127) and sorts them ascending.
void ScoreMovesTowardTarget(TChessboard& node, TMove* pMoves, std::uint8_t nCount, const TChessboard& target,
                            const TSquareList& list);

// White can force the target (or a mate) within nPlies plies (odd: White to move). The node needs
// search data; children are made in its node stack.
[[nodiscard]] bool CanForceTargetPosition(TChessboard& node, std::uint16_t nPlies, const TChessboard& target,
                                          const TSquareList& list);

// White to move: a White move from which White forces the target within four plies (two when a
// man is out of place and the target is near), inserted into *pFound; false when the target has
// officers the node lacks, or two or more men of one side stand out of place, or no move works.
[[nodiscard]] bool FindMoveTowardIndicatedPosition(TChessboard& node, const TChessboard& target, const TSquareList& list,
                                                   TMoveSet& found);

// With more than 13 plies left: the moves FindMoveTowardIndicatedPosition finds for the entries
// of the problem's indication map, in move order, written to pOut (room for 248). Returns the
// count; 0 with fewer plies, no problem or no entries.
std::uint8_t ListMovesTowardIndicatedPositions(TChessboard& node, TMove* pOut);

// The lists asked for below the root (more than 13 plies left, entries to follow), and those that
// named a move: nothing in a run's output shows the narrowing, so tests read these.
struct TIndicatedRouteCounts {
    std::atomic<std::uint64_t> m_nAskedBelowRoot{0};
    std::atomic<std::uint64_t> m_nFoundBelowRoot{0};
};
[[nodiscard]] TIndicatedRouteCounts& IndicatedRouteCounts() noexcept;

}  // namespace tarnwick
