// Steering a running search by hand: the request the window writes into the run-control word
// (skip, swap, move to the end, or go to a typed move) and the reading of the typed move.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/chessboard.h"
#include "core/types.h"
#include "problem/run_control_word.h"

namespace tarnwick::ui {

// The depth that stands for the root of the run; the engine reads it as the move count of the
// problem it searches (a run from a later position searches fewer moves than the stipulation).
inline constexpr int kSwitchAtRoot = 599;

// The request for a switch at nDepth moves (or kSwitchAtRoot) for the
// thread nSelector: nMode 0 skips, 1 swaps the move under analysis with the next one, 2 moves it
// to the end; nCount is the number of moves skipped (1 or 5), 0 or less when the typed move is
// the one to go to.
[[nodiscard]] TSwitchRequest MakeAnalysisSwitch(int nDepth, std::int32_t nSelector, std::uint8_t nMode,
                                                std::int8_t nCount, TMove move) noexcept;

// Where the progress panel's menu steers: the depth (remaining plies of the White node that chose
// the row's move; a Black row names the White move before it) and the engine thread of the row it
// was opened on (the peeked thread when the row names none). The root's rows, and no row: the
// root, for the peeked thread.
struct TSteeringTarget {
    int m_nDepth = kSwitchAtRoot;
    std::int32_t m_nSelector = 0;
    bool m_bPeeked = true;   // the peeked thread (m_nSelector unused)
};
[[nodiscard]] TSteeringTarget SteeringTargetOfRow(std::uint16_t nPliesLeft, std::uint16_t nPly, std::int16_t nThread,
                                                  bool bHasRow) noexcept;

// The move typed in the enter-move dialog, read for the side to move at node (blanks around it
// dropped, castling as that side's castling), in long notation only. nullopt when it names no
// legal move there, with the reason in *pError ("Empty string",
// "Improper move description", "Short notation not supported.", "Illegal move", ...).
// With no node (a switch below the root, whose node the window does not hold) the text is read
// by its form alone, castling as White's: the node's own search looks the move up in its list.
[[nodiscard]] std::optional<TMove> ReadEnteredMove(const TChessboard* pNode, std::string_view sText,
                                                   std::string* pError = nullptr);
// Why the typed text names no move (the dialog stays open with it): the reason ReadEnteredMove
// gives, with "Illegal move" in the window's language; empty when the text names a move.
[[nodiscard]] std::wstring EnteredMoveError(const TChessboard* pNode, std::string_view sText);

}  // namespace tarnwick::ui
