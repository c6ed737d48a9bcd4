// Looking into an endgame table from the shown position: its value and index, stepping to the
// next or previous position of the same material, a position chosen by its index, and the
// positions of the table's longest mate. The positions found become the start position (through
// the window's board paste, one undo step).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/chessboard.h"
#include "tables/custom_generator.h"
#include "tables/global_register.h"

namespace tarnwick::ui {

using TBoard = std::array<std::uint8_t, 64>;

// What an operation gives: a board to show, or a message for the user (or both empty: nothing
// to do).
struct TBrowseResult {
    std::optional<TBoard> m_oBoard;
    std::wstring m_sMessage;
    std::uint64_t m_nIndex = 0;
    // The status line for the board shown, when the operation has its own ("#n (k/N)" of the
    // longest-mate walk); empty: the position's index information.
    std::wstring m_sStatus;
    int m_nMoves = -1;  // the longest-mate walk: the mate of the position shown
};

// The complete custom table under CustomPrecalc/ of a board of more men than the plain tables
// hold: that of the type the board makes, else of any other complete type that holds the board
// (its free Black pawns unconfined, say). The table found is kept while it holds the boards asked
// about and its file is unchanged.
class TCustomTableFinder {
public:
    [[nodiscard]] std::shared_ptr<const tables::TCustomTable> Find(const TChessboard& node,
                                                                 const tables::TTableFolders& folders);
    void Forget() noexcept { m_pTable.reset(); }

private:
    std::shared_ptr<const tables::TCustomTable> m_pTable;
    std::filesystem::file_time_type m_stamp{};
};

// "#n (index of this position: i)", "No checkmate in this position (...)", "No data on this
// position (...)"; or a message when White is not to move or no table is at hand. A board of
// more men is looked up in its custom table, whose 0 proves no mate (White only moves free men
// there): it reads as "No data on this position".
[[nodiscard]] std::wstring PositionIndexInfo(const TChessboard& node, tables::TGlobalRegisterMap& map, int nLanguage);

// The next (nStep +1) or previous (-1) index after the shown position's that decodes to a
// placement; no board past either end. Its messages are the short forms ("No info ...").
[[nodiscard]] TBrowseResult StepPositionOfType(const TChessboard& node, tables::TGlobalRegisterMap& map, int nStep,
                                               int nLanguage);

// The position of an index given as text (blanks around it allowed).
[[nodiscard]] TBrowseResult PositionByIndex(const TChessboard& node, tables::TGlobalRegisterMap& map,
                                            std::string_view sText, int nLanguage);

// The positions holding the table's longest mate (at most 2,048 of them), walked forward or
// backward; the walk starts again for another table. A board of more men than the plain tables
// hold is walked in its custom table (TCustomTableFinder).
class TLongestMateBrowse {
public:
    // bRestart answers the question asked at the end of a forward walk ("start again?"). A board
    // found comes with the status "#n (k/N)": the mate, its place in the walk and the walk's size.
    [[nodiscard]] TBrowseResult Step(const TChessboard& node, tables::TGlobalRegisterMap& map, bool bBackward,
                                     int nLanguage, bool& bAskRestart);
    void Restart() noexcept { m_nCursor = 0; }
    // Only positions with a Black pawn on every square listed (0 = a1 ... 63 = h8) are shown;
    // an empty list shows them all. The others are passed over and counted.
    void SetBlackPawnFilter(std::vector<std::uint8_t> vSquares) { m_vBlackPawnSquares = std::move(vSquares); }
    [[nodiscard]] std::uint64_t PassedCount() const noexcept { return m_nPassed; }
    [[nodiscard]] std::size_t Count() const noexcept { return m_vIndexes.size(); }
    // The number of the position shown last, 1 to Count().
    [[nodiscard]] std::size_t Number() const noexcept { return m_nCursor; }
    // "#n (number/count)" of the position shown last.
    [[nodiscard]] std::wstring StatusText(int nMoves) const;

private:
    std::shared_ptr<const void> m_pOwner;  // the register or the custom table walked
    TCustomTableFinder m_custom;
    std::vector<std::uint64_t> m_vIndexes;
    std::size_t m_nCursor = 0;   // just after the entry shown last
    std::vector<std::uint8_t> m_vBlackPawnSquares;
    std::uint64_t m_nPassed = 0;
};

}  // namespace tarnwick::ui
