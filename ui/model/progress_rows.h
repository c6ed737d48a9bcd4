// The line of moves the progress panel shows while a problem is solved, kept move by move so that
// the panel can draw each move as a row of its own and the user can pick one (its position is
// copied or shown). The searches report on their own threads; at most every 500 ms one report is
// taken apart here, together with the text snapshot of solving/progress_snapshot.h, which it wraps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

namespace tarnwick::ui {

// One move of the searched line.
struct TProgressRow {
    TMove m_move{};
    std::string m_sText;                    // the move as the panel writes it ("Ra1-a2")
    std::uint16_t m_nPly = 0;               // plies played from the run's root before the move
    std::uint16_t m_nPliesLeft = 0;         // plies left after the move
    std::int16_t m_nThread = 0;             // engine thread of the node after the move
    std::array<std::uint8_t, 64> m_aBoard{};   // the position after the move
    // The whole FEN of that position, taken from the search's own node: the side to move, and the
    // castling and en passant rights the line from the problem's start leaves. Empty when the row
    // was not built from a search.
    std::string m_sFen;
};

// The panel's progress line: "Pass n[SH:..], " (m_sHead), the rows, and "p% nodes" (m_sTail).
struct TProgressLine {
    std::string m_sHead;
    std::vector<TProgressRow> m_vRows;
    std::string m_sTail;
    [[nodiscard]] bool Empty() const noexcept { return m_sHead.empty() && m_vRows.empty() && m_sTail.empty(); }
};

// The number written before row i (every White move of the line, i even): its move number from
// the run's root, or with bRemainingMoves the plies left after it. 0: none before this row.
[[nodiscard]] int ProgressRowNumber(const std::vector<TProgressRow>& vRows, std::size_t i, bool bRemainingMoves);
// The whole line as one text, the rows numbered as above.
[[nodiscard]] std::string ProgressLineText(const TProgressLine& line, bool bRemainingMoves);

// Call after InstallProgressSnapshot: the searches' progress callback then fills both (and the
// line is emptied). Remove puts the snapshot's callback back.
void InstallProgressRows();
void RemoveProgressRows();
// The latest line (empty before the first report of a run).
[[nodiscard]] TProgressLine ProgressRowsSnapshot();

}  // namespace tarnwick::ui
