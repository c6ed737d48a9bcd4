#pragma once
// The engine's side of sort indications: whether a White move made from a node matches
// an element, whether White's earlier moves met their own indications, the check of the
// expected order of White's first moves, and the remembered candidate positions.

#include <cstdint>
#include <string>

#include "core/chessboard.h"
#include "core/types.h"
#include "problem/sort_indications.h"

namespace tarnwick {

class TChessProblem;

// The element matches the White move that led from before to after (after's parent is
// before). ind is the list the element belongs to (for its earlier-move requirement).
[[nodiscard]] bool IsSortIndicationApplicable(const TSortIndications& ind, const SortIndication& element,
                                              TChessboard& before, const TChessboard& after, const TMove& move);
// The rating of the move under White move number nNumber: the first matching element of
// that number, else of number 0; 255 for a strong element, the letter count of its FEN
// pattern when it has one, 1 otherwise; 0 without a match.
[[nodiscard]] std::uint8_t RateSortIndications(const TSortIndications& ind, std::int16_t nNumber, TChessboard& before,
                                               const TChessboard& after, const TMove& move);
// White's earlier moves on the line to after (whose last move is White's move nNumber) met
// the elements of their numbers.
[[nodiscard]] bool AreEarlierSortIndicationsMet(const TSortIndications& ind, std::int16_t nNumber,
                                                const TChessboard& after);
// The last nCount moves leading to node equal the variant's first nCount entries.
[[nodiscard]] bool IsNodePathMatchingMoves(const TVariant& variant, const TChessboard& node, int nCount);

// Checks a prepared list of White's first moves against the problem's expected order (with a
// node: on a scored copy). The first differing expected move is marked and the run stopped;
// with EXPECTEDSORTWHITEMOVESONLY the run is stopped in any case.
void MatchExpectedSortWhiteMoves(TChessProblem& problem, const TMove* pMoves, std::uint8_t nCount,
                                 TChessboard* pNode);
// "" when no expected move is marked; else the first mark is removed and
// "ExpectedSortWhiteMoves failed: move " + its position (from 1) is returned.
[[nodiscard]] std::string CheckExpectedSortWhiteMoves(TChessProblem& problem);

// Stores the position reached by the White move from node (a pass: the node itself) and
// the square list in the problem's first-move indications, under the move.
void RememberCandidatePosition(TChessProblem& problem, TChessboard& node, const TMove& move,
                               const TSquareList& squares);

}  // namespace tarnwick
