// What the search takes from an online tablebase answer: distance classes of White's moves and
// an order. An answer is outside input: it may put claimed winners first, but it never removes a
// move and never counts as a proof; a claimed mate is a key only when the search proves it.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/move_list_utils.h"
#include "online/tablebase_answer.h"

namespace tarnwick {

inline constexpr std::int16_t kDistanceUnknown = -32768;  // 0x8000
inline constexpr std::int16_t kDistanceWinUnstated = 32767;  // 0x7FFF
inline constexpr std::int16_t kDistanceLossUnstated = -32767;  // 0x8001

// The distance class of each move of an answer given for the node's position. At a White-to-move
// node the answer speaks for Black after White's move: a Black loss in d plies is a White mate in
// d + 1 plies counted from the node (odd), a Black loss of unstated length 32767, a Black win
// -32767, no value -32768, a draw 0. At a Black-to-move node the answer speaks for White.
[[nodiscard]] TTablebaseMoves BuildAnswerDistanceMap(const TChessboard& node, const TablebaseAnswer& answer);
// The answer decides something: a class other than 0, 32767, -32768 and -32767.
[[nodiscard]] bool IsDecisiveAnswer(const TTablebaseMoves& tb) noexcept;

}  // namespace tarnwick
