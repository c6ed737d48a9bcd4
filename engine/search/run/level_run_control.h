// Run control of the level searches and the forced-mate worker loops at a White node, before
// each candidate: a stop ends the node, a pause or a hold waits (10 ms steps), and a switch
// request of the user is served where its ply says.
//
// A switch names a ply (remaining plies; 599 names the root). White nodes below an odd ply
// give up the move in hand and leave with "no mate" at the top of their next candidate; the
// first White node whose plies reach the ply serves the request: it puts the move whose search
// was given up after the next one (mode 1) or last (other modes; mode 0 leaves it given up),
// then ends the request. Giving a move up is sound here: these searches store mates only, and
// their "no mate" is never a proof (the pass without heuristics decides). A request for an even
// ply (a Black reply under analysis) is left to the entry, which serves it between first moves:
// answering the reply as refuted would claim a mate nobody proved.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// True when the node must leave with "no mate" (a stop, which marks the thread interrupted, or
// a switch above it). pList/nCount/t: the node's own list and the index of the next candidate;
// with bOwnList false (a list shared with other threads) the order is left as it is.
[[nodiscard]] bool PollLevelRunControl(TChessboard& node, TMove* pList, int nCount, int& t, bool bOwnList) noexcept;

// After a search below the node returned: a switch request of this thread whose ply lies below
// the node and that no node there served (its given-up move was the last of its list) ends now,
// so that it does not give up the moves of the nodes that follow.
void EndSwitchLeftBelow(const TChessboard& node) noexcept;

// nThread is one of the level threads this thread's split at the node handed its list to.
[[nodiscard]] bool IsThreadUnderNode(const TChessboard& node, std::int32_t nThread) noexcept;

// After the node's split returned: a switch request for one of its level threads, which have all
// ended, can no longer be served by them and ends now (otherwise it would stay in force for the
// rest of the run and keep every later request out). A stop or pause that came meanwhile stays.
void EndSwitchOfThreadsUnderNode(const TChessboard& node) noexcept;

}  // namespace tarnwick
