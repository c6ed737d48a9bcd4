// The White king's island per position under the sea snake. The detection finds the root's
// island; further down the line a Black pawn move, a White pawn move or capture, or a forced
// sequence changes which squares the king may use, so the candidate generator asks for the island
// of the position it stands on. Islands are kept per problem in the thread's analysis cache
// (shared with the threads cloned from it), keyed by the board without the White king and without
// the shuttling piece, so one build serves every king square and both squares of the piece.
#pragma once

#include <array>
#include <cstdint>

#include "core/chessboard.h"
#include "engine/state/sea_snake_record.h"
#include "registers/temporary/analysis_cache.h"

namespace tarnwick {

// The node's cache of island analyses, made empty for a new pattern (the detection calls it, then
// stores the root's island), or made on first use.
void ResetIslandAnalyses(TChessboard& node);
[[nodiscard]] TAnalysisCache& IslandAnalyses(TChessboard& node);

// The key squares of the record as the cache reads them.
[[nodiscard]] TSeaSnakeSquares IslandKeySquares(const TSeaSnakeState& record) noexcept;

// Below the root: the line has changed the island since it was last built (a Black pawn moved off
// the shuttling piece's squares, a forced sequence or the sea snake's return ended two plies up,
// White's previous move was a pawn move, took a Black pawn, or took while released men are active,
// or it was made by a White man with guard duties).
[[nodiscard]] bool IsIslandRefreshDue(const TChessboard& node, const TSeaSnakeState& record) noexcept;

// The island analysis for the node: built when a refresh is due or Black has just taken a White
// piece (or the last two moves of each side went back and forth while the runner pawns are
// held), otherwise looked up; without one, the grandparent's when Black's last move put a pawn on
// one of the piece's squares or the king has just stepped onto the square it approaches through.
// Null when none is known.
[[nodiscard]] TAnalysisEntryPtr ChooseIslandAnalysis(TChessboard& node, const TSeaSnakeState& record);

}  // namespace tarnwick
