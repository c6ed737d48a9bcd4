// The forced-mate worker loops as the root drivers see them. The loops live above the search
// (engine/workers) and reach the drivers through this table, filled by InstallWorkerLoops() at
// start-up. While a root's Heur holds SH_FINDFORCEDMATE, each first move is tried by the loop
// that the thread's pass settings select, instead of the plain search of its Black replies.
//
// A loop's answer is a proof or nothing: 1 proves the move under the pass's heuristics (the
// drivers then prove it again without them before they report it); 0 leaves the move open for
// the later passes, and so does an answer given while the run was being stopped.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

struct TForcedMateWorkerHooks {
    // Runs the worker loop that the thread's settings select on node (White to move, the root of
    // the thread's search) for the first move in the thread data's m_FFMFirstMove: 1 proved, 0 not.
    std::atomic<TSearchResult (*)(TChessboard& node, bool bLogMoves)> m_fnSelectWorkerLoop{nullptr};
};

[[nodiscard]] TForcedMateWorkerHooks& ForcedMateWorkerHooks() noexcept;

// The root drivers' test: the node's Heur holds SH_FINDFORCEDMATE, more than nMinPlies remain
// and a worker loop is installed.
[[nodiscard]] bool UsesForcedMateWorker(const TChessboard& node, int nMinPlies) noexcept;

// Tries first move number nIndex of the root node through the worker loop, with the move in
// m_FFMFirstMove, the root ply's index tables set to nIndex, a queen-and-bishop edge rule turned
// into the surround rule for the call, and the root's Heur and HeurParams put back afterwards.
// Returns RESULT_MATE when the loop proved the move, otherwise 0xFF (undecided): a 0 of the
// loop, or any answer of a stopped run, decides nothing.
[[nodiscard]] TSearchResult RunForcedMateWorker(TChessboard& node, const TMove& move, int nIndex, bool bLogMoves);

}  // namespace tarnwick
