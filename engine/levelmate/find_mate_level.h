// The level search: the recursive White-to-move mate search of the forced-mate passes. One call
// answers whether White forces mate from a node within a budget of White moves, trying only the
// candidates of its pass level's generator against every Black reply the pass admits.
//
// FindMateLevel<P,V,L,T,D,Q> is one template over the level tuple (engine/threads/level_tuples.h):
//   P  pass level 0-9 (the generator; 0: checks only, answered by evasions only)
//   V  VerifyHeuristics: +1 verifying generators and the node-checking reply scorer, -1 and 0 the
//      plain ones; each prepares the node's heuristics for the quicker-mate ladder its own way
//   L  moves log, T  temporary register (probe and store), D  depth cap after a queen move
//   Q  quicker-mate depth (the ladder; 0 none; negative: a top node of the worker loops, which
//      ignores its depth argument and searches its children with |Q|)
// and a form flag: the single-threaded form (the White move trial's pair) never splits, never
// looks its node up in the register (it stores only) and recurses into its own form.
//
// Result: RESULT_MATE only on a proof (every reply of some candidate refuted within the budget),
// else RESULT_NO_MATE, also after a stop (the thread data then says the search was interrupted).
// A level node never acts on a switch request and never writes the run-control word.
//
// The 729 instances of the tuple table live in the instance files of this folder; the table of
// their addresses is constant, and RegisterFindMateLevelInstances() enters them into the level
// threads' dispatch table at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/chessboard.h"
#include "engine/threads/level_threads.h"

namespace tarnwick {

enum class TLevelForm : std::uint8_t { Threaded, SingleThreaded };

template <std::uint8_t P, std::int8_t V, std::uint8_t L, std::uint8_t T, std::uint8_t D, std::int16_t Q,
          TLevelForm F = TLevelForm::Threaded>
[[nodiscard]] TSearchResult FindMateLevel(TChessboard& node, std::uint16_t nDepth);

// The instance of row n of kLevelTuples (null for n out of range). Constant: no registration
// is needed to call it.
[[nodiscard]] TFindMateLevelFn FindMateLevelInstance(std::size_t nRow) noexcept;

// The White move trial's search: pass level 2 with verification, store only, never split; its
// pass-level-3 retry is FindMateLevelSingleThreadedRetry.
[[nodiscard]] TSearchResult FindMateLevelSingleThreaded(TChessboard& node, std::uint16_t nDepth);
[[nodiscard]] TSearchResult FindMateLevelSingleThreadedRetry(TChessboard& node, std::uint16_t nDepth);

// Start-up: every instance into the level threads' dispatch table, and the level searches that
// lower folders ask for (the move trial, the node check) into their hooks.
void RegisterFindMateLevelInstances();

}  // namespace tarnwick
