// Small routines over move lists and square lists shared by the position preparation, the scorer
// of White's moves and the special-heuristics detection. Two moves are the same move when from,
// to and the promotion kind (low five bits) agree; the marks in the high bits are ignored.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Orders moves by from, to and promotion kind (the marks ignored).
struct TMoveOrder {
    bool operator()(const TMove& a, const TMove& b) const noexcept {
        if (a.m_from != b.m_from) return a.m_from < b.m_from;
        if (a.m_to != b.m_to) return a.m_to < b.m_to;
        return a.PromotionKind() < b.PromotionKind();
    }
};

// Buckets of the position preparation: a 32-bit key to a list of moves.
using TOrderBuckets = std::map<std::uint32_t, std::vector<TMove>>;
// Distance classes of an online tablebase answer: 32767 a win of unstated length, positive
// values mate lengths in plies, 0 and negative values no win; each to its set of White moves.
using TTablebaseMoves = std::map<std::int16_t, std::set<TMove, TMoveOrder>>;

struct TAnswerCountResult {
    int m_nCount = 0;       // the new count of the list
    int m_nFirstGroup = 0;  // moves that mate within the remaining plies
};

// Makes the move into the thread's stack element of the node's plies; true when it was made and
// gives check.
[[nodiscard]] bool MoveGivesCheck(TChessboard& node, const TMove& move);
// Size of the largest group of consecutive equal scores (the list is sorted by score); 1 for
// fewer than two moves.
[[nodiscard]] int LongestEqualScoreRun(const TChessboard& node, const TMove* pMoves, int nCount);
// The number of leading moves with the first move's score; 1 for one move or none.
[[nodiscard]] int CountLeadingEqualScores(const TChessboard& node, const TMove* pMoves, int nCount);
// The key of the first bucket (ascending keys, list order within) that holds the move. Throws
// the narrow string "Error in GetAnswerCountFromMap!" when no bucket holds it.
[[nodiscard]] std::uint32_t GetAnswerCountFromMap(const TChessboard& node, const TMove& move, const TOrderBuckets& buckets);
// The sea snake's candidates (pCandidates, nCandidates of them) merged with the list they were
// made from (pOld): an old move equal to a candidate takes that candidate's place, the other old
// moves follow in their order. With buckets, every old move written gets its answer count as
// score byte (clamped to the byte). nCapacity bounds the merged list; returns its count.
int MergeCandidatesWithAnswerCounts(const TChessboard& node, TMove* pCandidates, int nCandidates, const TMove* pOld,
                                    int nOld, const TOrderBuckets* pBuckets, int nCapacity);
// Keeps the moves that mate within the remaining plies or win (mates first when both exist); or,
// when there are none, removes the moves known not to win in time. Returns the new count and the
// number of mating moves. Not for online answers: those are outside input and may only order
// moves (KeepTablebaseWinningMoves); neither their removals nor their mating count is a proof.
TAnswerCountResult BuildAnswerCountMaps(const TChessboard& node, TMove* pMoves, int nCount, const TTablebaseMoves& tb);
// Race test of the first Black pawn in square order against the moves left.
[[nodiscard]] bool IsFirstBlackPawnWithinReach(const TChessboard& node);
// The square lies next to the Black king, or in the band of its files or ranks with a clear line
// to the square beside the king (a White rook sees through men) that holds no White pawn.
[[nodiscard]] bool IsSquareInBlackKingCross(const TChessboard& node, int nSq);
// Filters: the output is cleared first and never holds a square twice.
TSquareList& FilterSquaresNearKing(const TChessboard& node, TSquareList& out, const TSquareList& in);
TSquareList& FilterRookOrQueenSquares(const std::uint8_t* pBoard, TSquareList& out, const TSquareList& in);
// Same number of squares and the same squares in any order.
[[nodiscard]] bool IsSameSet(const TSquareList& a, const TSquareList& b) noexcept;

}  // namespace tarnwick
