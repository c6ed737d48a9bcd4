// The no-move probe of the scorer of White's lists: in rook-and-pawn endings where White's rook
// holds Black's frozen pawns, the rook and those pawns are lifted and every Black king reply is
// looked up in a table of king-and-pawn mates. The table is outside input (a file of the working
// folder): it is read once per process by a reader that checks the whole file before anything is
// published; a failed or missing load is remembered and every probe then answers 0.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/chessboard.h"
#include "tables/no_move_table.h"

namespace tarnwick {

// The table's file, relative to the working folder ("tarnwick-cli tables generate --no-move"
// writes it).
inline constexpr const char* kNoMoveTableFile = tables::kNoMoveTableName;

// Mate lengths of king-and-pawn positions (White to move): the plies of the mate (2n - 1 for a
// mate in n), 0 no mate, -1 unknown; none for a position the table does not hold.
class TNoMoveTable {
public:
    virtual ~TNoMoveTable() = default;
    [[nodiscard]] virtual std::optional<std::int16_t> MateValue(const TChessboard& position) const = 0;
};

// Reads and checks the table file; null when it is missing or does not pass the checks. The
// position is the first one probed: its material is the table's for the life of the process.
using TNoMoveTableReader = std::unique_ptr<TNoMoveTable> (*)(const std::string& sPath, const TChessboard& position);
// Whether the ordinary verified table of the position's material is at hand (loaded when needed):
// the probe answers only where the tables of the run could.
using TOrdinaryTableTest = bool (*)(const TChessboard& position);

// The table of the process: loaded on first use, once; a failed load is never retried.
class TNoMoveTableSlot {
public:
    // Without a reader no format is known: the slot finds no table, as for a missing file.
    // Without an ordinary-table test every material counts as at hand (the probe on its own).
    explicit TNoMoveTableSlot(TNoMoveTableReader fnReader = nullptr, TOrdinaryTableTest fnOrdinary = nullptr) noexcept
        : m_fnReader(fnReader), m_fnOrdinary(fnOrdinary) {}
    [[nodiscard]] const TNoMoveTable* Get(const TChessboard& position);
    [[nodiscard]] bool HasOrdinaryTable(const TChessboard& position) const { return !m_fnOrdinary || m_fnOrdinary(position); }
    [[nodiscard]] int LoadAttempts() const noexcept { return m_nLoadAttempts; }

private:
    TNoMoveTableReader m_fnReader;
    TOrdinaryTableTest m_fnOrdinary;
    std::once_flag m_once;
    std::unique_ptr<TNoMoveTable> m_pTable;
    int m_nLoadAttempts = 0;
};

// The reader of the table file: a register of the position's material (king and pawn against
// king) under the file's name, in memory, without a manifest; each candidate file is checked
// whole before it is used. A lookup of another material finds nothing.
[[nodiscard]] std::unique_ptr<TNoMoveTable> ReadNoMoveRegister(const std::string& sPath, const TChessboard& position);

// The slot the scorer uses: the register reader, and the run's enabled tables for the ordinary
// table of each reply.
[[nodiscard]] TNoMoveTableSlot& ProcessNoMoveTable();

// child: the position after White's move, Black to move. The longest table mate over Black's
// replies once the White rook and Black's pawns are lifted (1 when Black has no reply), or 0 when
// some reply escapes the table, takes the pawn, is rejected by the heuristics, has no ordinary
// table or is out of reach.
// The child is restored on every path.
[[nodiscard]] std::uint16_t FindMateByNoMoveRegister(TChessboard& child, TNoMoveTableSlot& slot);

// How much a proved table mate lowers the move's key: 100 for a mate in one down to 20 for a mate
// in 29; longer mates count as that one, so a long mate never raises a key.
[[nodiscard]] int NoMoveProbeScoreDrop(std::uint16_t v) noexcept;

// Below square nSquare on its file (down to the second rank) the first pawn that decides: a Black
// pawn answers false; a White pawn with no Black pawn ahead of it on its own or the neighbouring
// files (up to the seventh rank) answers true; a White pawn that has one is passed over.
[[nodiscard]] bool HasPassedWhitePawnBelow(const TChessboard& position, int nSquare) noexcept;

}  // namespace tarnwick
