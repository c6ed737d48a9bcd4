// The mate search of SH_SINGLEQUEENMATE: only the White queen moves (while White has one), Black
// may move only its king (and its pawns before a target is chosen) while four or more plies
// remain, and the Black king is driven to one of the packed target squares where the queen alone
// mates. Results: 1 mate within the remaining plies, 0 no mate (also on a stop: the thread is
// then marked interrupted and nothing is stored), 255 doubtful (a position the probe cannot
// judge). Only mates and "no mate" are stored, under the node's own heuristics.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// White to move.
[[nodiscard]] std::uint8_t ProbeSingleQueenMate(TChessboard& node);
// Black to move.
[[nodiscard]] std::uint8_t ProbeSingleQueenMateBlack(TChessboard& node);

// The root of the probe (White to move, a target chosen in the thread's data): the first moves
// are tried towards the current target and then towards each target after it; every first move
// that mates is added to the thread's root-mates list (a move already there is not searched
// again). Stops at the first mate when the problem wants a single solution. 1 when the list
// holds a move, else 255 (doubtful) or 0; 0 on a stop (the thread is marked interrupted). The
// target index and HeurParams come back as they were. A mate of this search holds under the
// probe's own rules: the root's caller proves it again before it is a key.
[[nodiscard]] std::uint8_t FindMateWithQueenMateSquares(TChessboard& node);

// Scores and sorts White's moves towards the target ucTarget (255: none chosen); true when the
// Black king stands on the target and White mates in one.
bool OrderSingleQueenMateWhiteMoves(TChessboard& node, int nCount, TMove* pMoves, std::uint8_t ucTarget);
// Sorts Black's made moves to the front, those ending farthest from the target first; returns
// their count, or -1 when the probe must give up here (a piece move, a repetition, a move the
// heuristics reject, or White without queen and pawns).
int OrderSingleQueenMateBlackMoves(TChessboard& node, int nCount, TMove* pMoves, std::uint8_t ucTarget);

// No Black pawn can step forward, nor take a White pawn from the third rank up.
[[nodiscard]] bool AreBlackPawnsFrozen(const TChessboard& node) noexcept;

}  // namespace tarnwick
