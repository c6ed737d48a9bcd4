// One answer of the online tablebase: the value of a position for the side to move and the value
// of each of its moves, and the reading of the service's JSON page into it.
//
// Readings (the page is read by its structure: top-level keys at the top level, a move's keys in
// its own object):
//   result  "wdl" when present (positive 1, zero 0, negative -1, null -2), else "category":
//           "win"/"cursed-win" 1, "loss"/"blessed-loss" -1, "draw" 0, anything else -2;
//   dtm     plies as the service gives them, signed for the side to move; null -32768; a value
//           outside -32767..32767 gives no answer;
//   dtz     magnitude: 0..254 as given (more gives 254), -255..-1 negated, below -255 or null 255.
// A page that lacks a required key ("dtm", "moves", each move's "uci" and "dtm", a result), holds
// a square outside a1-h8 or an unknown promotion letter, or is no JSON object, gives no answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnwick {

inline constexpr std::int16_t kTablebaseDtmUnknown = -32768;
inline constexpr std::int16_t kTablebaseDtmLargest = 32767;  // a known dtm is within +-this
inline constexpr std::uint8_t kTablebaseDtzUnknown = 255;
inline constexpr std::int8_t kTablebaseResultUnknown = -2;

// One move of an answer; also the 8-byte move record of the ".lichess" files:
// offset  size  field
//    0     1    from square (a1 = 0 ... h8 = 63)
//    1     1    to square
//    2     1    promotion kind: 0 none, 4 bishop, 8 rook, 12 queen, 16 knight
//    3     1    reserved, 0
//    4     1    result of the position after the move (i8, coded as the answer's result)
//    5     2    dtm (i16, little-endian in the file)
//    7     1    dtz
struct TablebaseMove {
    std::uint8_t m_from = 0;
    std::uint8_t m_to = 0;
    std::uint8_t m_promotion = 0;
    std::int8_t m_result = kTablebaseResultUnknown;
    std::int16_t m_dtm = kTablebaseDtmUnknown;
    std::uint8_t m_dtz = kTablebaseDtzUnknown;
    friend bool operator==(const TablebaseMove&, const TablebaseMove&) = default;
};

struct TablebaseAnswer {
    std::int8_t m_result = kTablebaseResultUnknown;  // for the side to move
    std::int16_t m_dtm = kTablebaseDtmUnknown;
    std::uint8_t m_dtz = kTablebaseDtzUnknown;
    std::vector<TablebaseMove> m_vMoves;
    friend bool operator==(const TablebaseAnswer&, const TablebaseAnswer&) = default;
};

// Reads a page of the service. No answer (nullopt) when the page is not a usable answer.
[[nodiscard]] std::optional<TablebaseAnswer> ParseTablebaseAnswer(std::string_view sPage);

// The plausibility test an answer must pass before it is stored or loaded: a known result or a
// known dtm (bRequireKnownValue), a result in -2..1, at most 255 moves, and every move with a
// result in -2..1 and two different squares on the board.
[[nodiscard]] bool IsPlausibleTablebaseAnswer(const TablebaseAnswer& answer, bool bRequireKnownValue) noexcept;

// Promotion kinds of the answer's moves (the piece-kind codes of the core).
inline constexpr std::uint8_t kPromotionBishop = 4, kPromotionRook = 8, kPromotionQueen = 12, kPromotionKnight = 16;

}  // namespace tarnwick
