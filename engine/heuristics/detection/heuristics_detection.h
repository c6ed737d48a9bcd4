// The choice of special heuristics at the root of a mate search: which White candidates the
// search narrows to (king kept on the edge, queen kept, kings near, ...) and the parameters of
// those heuristics, decided from the material and the Black king's place before the search.
// Keys found under them are real; a key they miss is found by the pass without them.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Position-traits bits the detection sets.
inline constexpr std::uint16_t TRAITS_FEW_UNITS = 0x0002;          // the small-material rules ran in full
inline constexpr std::uint16_t TRAITS_KING_OFF_CENTRE = 0x0004;    // a king that can be driven to the edge
inline constexpr std::uint16_t TRAITS_KING_UNHEMMED = 0x0008;
inline constexpr std::uint16_t TRAITS_OPPOSITE_BISHOPS = 0x0010;
inline constexpr std::uint16_t TRAITS_MANY_PIECES = 0x0020;        // 12 or more men besides the pawns
inline constexpr std::uint16_t TRAITS_FREE_PAWN_PAIR = 0x0040;
inline constexpr std::uint16_t TRAITS_LONE_WHITE_BISHOP = 0x0080;
inline constexpr std::uint16_t TRAITS_FEW_MATING_PIECES = 0x0100;
inline constexpr std::uint16_t TRAITS_BARE_BLACK_KING = 0x0400;
// No Black man can move and White has two officers, a queen or rook among them.
inline constexpr std::uint16_t TRAITS_BLACK_FROZEN = 0x4000;

// The whole detection at a root (White to move): rewrites Heur and HeurParams and the thread
// data's heuristic parameters, applies the problem's own heuristic options, and returns the
// position-traits word. Men lifted for a test are put back; the board is left as it came.
[[nodiscard]] std::uint16_t DetectSpecialHeuristics(TChessboard& node);

// The material-driven rules for few men. In full mode (fewer than 8 men) they are the whole
// detection; in sub-step mode they only leave heuristic bits and parameters. Returns the traits.
[[nodiscard]] std::uint16_t DetectSpecialHeuristicsFewUnits(TChessboard& node, bool bFullMode, std::uint16_t usCarried);

// Whether the forced-mate setting the detection chooses goes to the search (the forced-mate
// passes then try the first moves) or is only reported with the root's set. On by default.
void SetDetectedForcedMateSearched(bool bOn) noexcept;
[[nodiscard]] bool IsDetectedForcedMateSearched() noexcept;

// Fills the search's hook table with the detection (call once at start-up).
void InstallHeuristics();

}  // namespace tarnwick
