// The zugzwang-return test of the quicker-mate probes: the line answers a White move after which
// the position is a known zugzwang with a Black pawn move that the heuristics reject.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/move_list_utils.h"
#include "problem/chess_problem.h"

namespace tarnwick {

// One entry of a problem's zugzwang-return map: the position after the White move (for a White
// pass the position itself) and the squares of the Black men whose moves lead back into it.
struct TZugzwangReturnEntry {
    std::array<std::uint8_t, sizeof(TChessboard)> m_aPosition{};
    TSquareList m_squares{};
};
// Keyed by the White move (from, to, promotion kind; the marks ignored).
using TZugzwangReturnMap = std::map<TMove, TZugzwangReturnEntry, TMoveOrder>;

// node: White to move, two plies below the root (its parent holds White's move, the node Black's
// answer). True when the map holds White's move and Black's answer starts on one of the listed
// squares. Allocates nothing.
[[nodiscard]] bool MatchesZugzwangReturnMove(const TChessboard& node, const TZugzwangReturnMap& map) noexcept;
// The same on the problem's map (the positions the heuristics dialog or the preparation named).
[[nodiscard]] bool MatchesZugzwangReturnMove(const TChessboard& node, const TFirstMoveIndications& map) noexcept;

// A first move of the root that a pass under SH_ZUGZWANG leaves open: the problem names the
// zugzwang positions to come back to (its map is not empty), none for a White pass, and the move
// leads to none of them. Without the heuristic or the positions every move is searched.
[[nodiscard]] bool IsOutsideZugzwangReturnMoves(const TChessboard& root, const TMove& move) noexcept;

// Under SH_SEASNAKE, the first moves after which the thread's sea snake stands (those the user
// named in the heuristics dialog, or the key-move search kept) moved to the front of the root's
// list in their order; the rest keep theirs. Returns how many were moved.
int PutSeaSnakeFirstMovesInFront(const TChessboard& root, TMove* pMoves, int nCount) noexcept;

// node: Black to move, the position after a White move the user named as the zugzwang to come
// back to. The squares of the Black pawns that have a move the active heuristics refuse, or
// after which White finds no mate within 11 plies: the pawns whose tempo moves keep Black out
// of the zugzwang (at most 23). Runs its moves on the thread's node stack; the node's Heur and
// HeurParams may change on the way (run it on a scratch copy).
[[nodiscard]] TSquareList ComputeZugzwangPawnRecord(TChessboard& node);

}  // namespace tarnwick
