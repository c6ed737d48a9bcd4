// Small checks and texts the window's painting takes from the shown position and its problem.
#pragma once

#include <cstdint>
#include <string>

#include "core/chessboard.h"

namespace tarnwick::ui {

// The temporary register's element count as the window shows it, at most four characters: ""
// for 0, "949", "1.0k", "19k", "1.5M", "3G" and so on.
[[nodiscard]] std::string FormatRegisterElementCount(std::uint32_t nElements);

// Whether a node's derived fields can be trusted (a position in the making may hold anything):
// the queen, rook, bishop and knight counters of both colours at most 64, both kings on the board,
// both check bytes 255 or 0 to 64, and the cached White piece squares' flag 0 or 1.
[[nodiscard]] bool HasValidDerivedFields(const TChessboard& node) noexcept;

}  // namespace tarnwick::ui
