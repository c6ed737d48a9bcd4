// The "Position details" list: every legal move of the shown position with its value from the
// online tablebase's answer, grouped by value and laid out in columns of 21 cells.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <map>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "online/tablebase_answer.h"
#include "ui/model/board_geometry.h"

namespace tarnwick::ui {

// Reserved values of the map: not available, lost, won.
inline constexpr std::int16_t kDetailsNotAvailable = -32768, kDetailsLost = -32767, kDetailsWon = 32767;

struct TDetailsEntry {
    TMove m_move{};
    std::string m_sText;
    std::uint8_t m_ucDtz = kTablebaseDtzUnknown;
};
using TDetailsMap = std::map<std::int16_t, std::vector<TDetailsEntry>>;

// Fills the map from an answer about node: a signed value per move (plies, odd for White's mates,
// from White's side when White moves and as given when Black does). False without an answer or
// with a negative move count.
bool TablebaseAnswerToMoveMap(const TablebaseAnswer* pAnswer, TDetailsMap& map, const TChessboard& node);

struct TDetailsCell {
    TRect m_rect{};
    std::string m_sText;            // the move, a blank, the value
    std::uint32_t m_nColour = 0;    // 0xRRGGBB
    TDetailsEntry m_entry;
};

// The cells in painting order: ascending values when White is to move, descending when Black is;
// entry k in column k / 21, row k mod 21; fnValue gives a value's text and colour.
[[nodiscard]] std::vector<TDetailsCell> LayOutDetails(
    const TDetailsMap& map, const TChessboard& node,
    const std::function<std::pair<std::string, std::uint32_t>(std::int16_t)>& fnValue);
// The same with the texts and colours of online values.
[[nodiscard]] std::vector<TDetailsCell> LayOutOnlineDetails(const TDetailsMap& map, const TChessboard& node);

}  // namespace tarnwick::ui
