// Short forced-mate searches over the temporary register, for the node check and the node tests:
// a look-up in the register's main store first, then a small search whose verdict is stored.
//
// What an answer means: true is always a forced mate (within the query depth, or within the node's
// plies where a search is capped below them); false from the full-width searches at three plies
// means no mate in two, otherwise only that the search found none. The forcing-move searches try
// a few first moves only, so they prove mates and never store a "no mate".
//
// Query depth: min(plies remaining, cap). Stores follow StoreShortSearchResult (main store only
// with no heuristic active, else the sub-register of the node's key; nothing at root plies up to 9).
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// ---- full-width first moves, cap 5 and cap 9 ---------------------------------------------------
[[nodiscard]] bool FindShortForcedMateCached(TChessboard& node);
[[nodiscard]] bool FindShortForcedMateCachedDeep(TChessboard& node);
// The ladder by plies remaining p: mate in one, IsMateInTwo up to 3, the cap-5 search up to 5,
// then (nCap 9) the cap-9 search up to 9 and beyond on a copy set to 9 plies; (nCap 5) the cap-5
// search on a copy set to 5 plies.
[[nodiscard]] bool FindShortForcedMateWithin(TChessboard& node, int nCap);

// ---- forcing first moves ------------------------------------------------------------------------
// A check that leaves Black a single legal reply, a quiet one (a king reply only into a corner),
// answered by mate in one; a check that mates at once. Cap 3.
[[nodiscard]] bool FindMateInTwoBySingleReplyCheck(TChessboard& node);
// A forcing first move (a check, a king step to two squares from the Black king while the kings
// stand at most three apart, or the capture of a Black officer guarding the king's zone) after
// which every Black reply allows mate in one. Cap 3.
[[nodiscard]] bool FindMateInTwoByForcingMove(TChessboard& node);
// The same first moves; a reply not mated at once may be answered by a check that leaves Black at
// most two legal replies, each mated at once. Cap 5.
[[nodiscard]] bool FindMateInThreeByForcingMove(TChessboard& node);
// The forcing first moves in their order: checks, king steps, officer captures (no repeats).
std::uint8_t GenerateForcingFirstMoves(TChessboard& node, TMove* pOut);

// The ladders by plies remaining (a copy set to the cap keeps the node's parent).
[[nodiscard]] bool FindMateBySingleReplyCheckWithin(TChessboard& node);
[[nodiscard]] bool FindMateByForcingMoveWithin(TChessboard& node);

}  // namespace tarnwick
