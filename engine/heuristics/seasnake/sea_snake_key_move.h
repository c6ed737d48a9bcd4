// The sea snake found one or two moves deep: the root itself shows no shuttling piece, but after a
// White first move (and, where Black then has one good reply, after that reply) it does. The moves
// found this way are kept in the thread data and go first at the root; they only order the root's
// list, every key is still proved by the search.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Black to move, heuristics off for the test: some Black move is marked hopeless by the make-move,
// or gives check and leaves White no evasion the make-move accepts (Black mates).
[[nodiscard]] bool HasBlackMateOrEscapeMove(TChessboard& node);

// Black to move: Black's good replies. A reply is good when White has no mate in one after it and,
// in the deep form, neither the deep plain mate check nor a forcing line of checks within seven
// plies mates; the shallow form asks only for the short mate ladder (mate in one, two, three).
// 0: a reply was judged hopeless by the heuristics, or two good replies exist; 1: exactly one
// (written to out); 2: none, while in check or after some reply was made; else 0.
[[nodiscard]] std::uint8_t ClassifyBlackDefences(TChessboard& node, TMove& out, bool bDeep);

// Black to move: Black's single defence against the short mate ladder that also does not leave the
// moved man hanging. False on a hopeless reply or when there are none or several.
[[nodiscard]] bool FindSingleLadderDefence(TChessboard& node, TMove& out);


// White's moves after which Black has one defence, that defence is made, and then exactly one
// Black man other than a pawn can still move usefully. Writes them in generation order.
[[nodiscard]] int ListSeaSnakeLeadInMoves(TChessboard& node, TMove* pOut);

// Tries White's moves (all moves, or the evasions) at the node and keeps those after which, or
// after Black's one good reply to which, the pattern is found. On success the kept moves and the
// kept pattern are in the thread data; otherwise the thread data's key moves are empty.
[[nodiscard]] bool FindSeaSnakeKeyMove(TChessboard& node, int nCount, const TMove* pMoves);

// One full move deeper: a lead-in move after which Black's defence is forced and the key-move
// search succeeds. On success the kept key moves are exactly the lead-in move.
[[nodiscard]] bool SelectSeaSnakeFirstMove(TChessboard& node);

// The root rule: when the root shows no pattern and at least 17 plies remain, the key-move search
// (then, from 16 plies, the lead-in search); on success SH_SEASNAKE is set on the node.
bool ApplySeaSnakeKeyMoveSearch(TChessboard& node);

// At the root: the kept key moves first, in their order, then the rest of pMoves in theirs.
// Returns how many moves were moved to the front.
int PutSeaSnakeKeyMovesFirst(const TChessboard& node, TMove* pMoves, int nCount) noexcept;

}  // namespace tarnwick
