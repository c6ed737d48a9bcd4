// White's candidate list of a forced-mate pass at one pass level (0 to 9): a concatenation of
// categories, each appended by one step in a fixed order. Low levels take checks and narrow mate
// threats; from level 3 on the level's forcing-move member admits checks and threatening moves.
// bVerify instances serve searches that verify their heuristics; they differ only in the
// forcing-move members they call. The list is filled from index 0 and never written past
// nCapacity; the node's child slot is scratch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/forcedmate/indicated_move.h"

namespace tarnwick {

// bKnightCycle: the knight-checking-cycle flag of the level search (read at levels 1 and 2).
template <int Level, bool bVerify = false>
[[nodiscard]] std::uint8_t GenerateFFMCandidates(TChessboard& node, TMove* pList, bool bKnightCycle,
                                                 std::size_t nCapacity = kFFMListCapacity);

// The list of the same level for a first-move worker: the first-move step goes in before the
// queen or checker captures (after the checks at level 0, the flagged step at levels 1 and 2, the
// advancing pawns from level 3 on). It appends the single-escape moves and then, when still
// unlisted, firstMove itself if it threatens mate; make-move rewrites firstMove's score byte.
template <int Level, bool bVerify = false>
[[nodiscard]] std::uint8_t GenerateFFMCandidatesForMove(TChessboard& node, TMove* pList, TMove& firstMove,
                                                        bool bKnightCycle, std::size_t nCapacity = kFFMListCapacity);

// The test by which the worker's list takes firstMove when no category listed it: a king walking
// up to two squares from the Black king threatens mate by the deeper probe, any other move by the
// mate-in-one threat. make-move rewrites firstMove's score byte.
[[nodiscard]] bool FirstMoveThreatensMate(TChessboard& node, TMove& firstMove);

// The plain instance of a level given at run time: 0 to 8 their own, 9 to 12 level 9; above 12
// the list is not touched and 0 is returned.
[[nodiscard]] std::uint8_t GenerateFFMCandidatesByLevel(TChessboard& node, int nLevel, TMove* pList, bool bKnightCycle,
                                                        std::size_t nCapacity = kFFMListCapacity);
// The same onto the bVerify instances (level 0 has only the one instance).
[[nodiscard]] std::uint8_t GenerateFFMCandidatesByLevelVerify(TChessboard& node, int nLevel, TMove* pList,
                                                              bool bKnightCycle,
                                                              std::size_t nCapacity = kFFMListCapacity);

// Whether White keeps a candidate at a level, with early exits: the early steps each start from
// an empty list and the first that yields ends the call with its moves (the probing ones stop at
// their first move); only when all are empty do the late steps run, accumulating. The result is
// empty exactly when the list of GenerateFFMCandidates is.
template <int Level, bool bVerify = false>
[[nodiscard]] std::uint8_t GenerateFirstFFMCandidates(TChessboard& node, TMove* pList, bool bKnightCycle,
                                                      std::size_t nCapacity = kFFMListCapacity);
// The instance of a level given at run time (0 to 9; above that 0).
[[nodiscard]] std::uint8_t GenerateFirstFFMCandidatesByLevel(TChessboard& node, int nLevel, bool bVerify, TMove* pList,
                                                             bool bKnightCycle,
                                                             std::size_t nCapacity = kFFMListCapacity);

}  // namespace tarnwick

namespace tarnwick {

// Fills the search's candidate-generator hook table (engine/search/ffm_candidate_hooks.h) with
// the generators of this folder, so the reply scorers and the reply-mate probe reach them. Call
// once at start-up before any search runs; repeat calls change nothing.
void InstallFFMCandidateGenerators() noexcept;

}  // namespace tarnwick
