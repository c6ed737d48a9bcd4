#pragma once
// Per-problem heuristic options: a problem file may force single special heuristics on
// (with a bracketed argument text) or off, whatever the automatic detection decides.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/types.h"

namespace tarnwick {

struct TChessboard;
class TChessProblem;

// Names of the 32 special-heuristic bits, bit i at index i; "..." for the three unnamed.
[[nodiscard]] const std::array<std::string_view, 32>& SpecialHeuristicNames() noexcept;
// The name of one bit; "..." for an unnamed bit or any other value.
[[nodiscard]] std::string_view GetSpecialHeuristicName(std::uint32_t nBit) noexcept;
// The names of the set bits of uHeur from the lowest, blank-separated; "none" for 0. The line
// "heuristics: ..." of the command line and the window's result line show it. ucEdgeForm names
// the strict forms of SH_KEEPKINGONTHEEDGE as the heuristic texts do: 1 "SH_DONTLETKINGMOVE",
// 2 "SH_DONTLETKINGMOVE(excptns)" (0 the plain name).
[[nodiscard]] std::string SpecialHeuristicsText(std::uint32_t uHeur, std::uint8_t ucEdgeForm = 0);
// The bit of the first name equal to sName without regard to case; nullopt when none.
[[nodiscard]] std::optional<std::uint32_t> FindSpecialHeuristicBit(std::string_view sName) noexcept;

// The most squares the guarded-square list of SH_DONTLETFIGUREUNBLOCK holds.
inline constexpr std::size_t kMaxGuardedSquares = 8;

// Checks an option text as ApplyHeuristicOptions will use it, so that a malformed one is
// reported when the file is read: for SH_DONTLETFIGUREUNBLOCK a square set of at most 8
// squares. Throws the narrow message.
void ValidateHeuristicOption(std::uint32_t nBit, const std::string& sText);

// What ApplyHeuristicOptions needs of the engine.
struct THeuristicOptionServices {
    std::function<std::uint32_t(TChessboard&)> fnComputeHeurParams;
    // Stores the guarded squares in the thread's list and the node (sets bit 0x80).
    std::function<void(TChessboard&, const TSquareList&)> fnApplyDontLetFigureUnblock;
    bool m_bMirroredPass = false;  // the mirrored pass of a regression run
};

// Applies every option of the problem to the node's Heur and HeurParams, in bit order;
// the three king-confinement heuristics exclude each other. May throw the message of
// ParseSetOfSquares.
void ApplyHeuristicOptions(const TChessProblem& problem, TChessboard& node, const THeuristicOptionServices& services);

// The next blank-separated token of sText; pCursor is null before the first call. An
// empty token when the text is exhausted.
std::string GetNextToken(std::string_view sText, const char*& pCursor);

}  // namespace tarnwick
