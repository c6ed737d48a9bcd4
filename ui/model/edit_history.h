// Undo and redo of edits of a problem's start position (men placed, moved or removed, the
// stipulation, a pasted position, shifts, quarter turns, colour swaps, description, tags and
// variants), and the three position transforms. Moves played on the board are not edits.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "problem/chess_problem.h"
#include "problem/problem_file_data.h"
#include "problem/variant.h"

namespace tarnwick::ui {


// The state of one problem's start position before an edit. The kind, the sort indications and
// everything else of the problem are not part of it, unless the step was taken with its file data
// (a paste, which may drop them).
struct TPositionSnapshot {
    std::uint16_t m_nPlies = 1;              // rounded down to an odd number of plies
    std::array<std::uint8_t, 64> m_aBoard{};
    std::wstring m_sDescription;
    TVariantMap m_mapVariants;
    std::set<std::wstring> m_setTags;
    std::shared_ptr<const TProblemFileData> m_pFileData;   // null: not part of the step
    std::uint8_t m_nKind = 1;                               // given back with the file data

    [[nodiscard]] static TPositionSnapshot Of(const TChessProblem& problem, bool bWithFileData = false);
};

[[nodiscard]] bool AreVariantMapsEqual(const TVariantMap& a, const TVariantMap& b);
[[nodiscard]] bool TagSetsDiffer(const std::set<std::wstring>& a, const std::set<std::wstring>& b);

class TEditHistory {
public:
    // Records an edit: empties the redo side, then keeps the problem's state before the edit.
    void Push(const TChessProblem& problem);
    // Records an edit whose state before is given (an editor that already changed the problem).
    void Push(TPositionSnapshot before);
    // Drops the newest undo step (a paste that failed after its step was pushed).
    void DropLast();
    void Clear() noexcept;

    [[nodiscard]] bool CanUndo() const noexcept { return !m_dUndo.empty(); }
    [[nodiscard]] bool CanRedo() const noexcept { return !m_dRedo.empty(); }
    // The newest step differs from the problem only in description or tags (such an edit may be
    // undone while the problem is being solved).
    [[nodiscard]] bool UndoTopDiffersOnlyInTexts(const TChessProblem& problem) const;
    [[nodiscard]] bool RedoTopDiffersOnlyInTexts(const TChessProblem& problem) const;

    // Restores the newest undo (redo) step into the problem; the state replaced goes to the other
    // side. bSolving: only a step that differs in texts alone is taken. False when nothing changed.
    bool Undo(TChessProblem& problem, bool bSolving);
    bool Redo(TChessProblem& problem, bool bSolving);

    [[nodiscard]] std::size_t UndoDepth() const noexcept { return m_dUndo.size(); }
    [[nodiscard]] std::size_t RedoDepth() const noexcept { return m_dRedo.size(); }

private:
    std::deque<TPositionSnapshot> m_dUndo;
    std::deque<TPositionSnapshot> m_dRedo;
};

// Writes a snapshot back into a problem: board (re-derived), stipulation, description, tags and
// variants.
void RestoreSnapshot(TChessProblem& problem, const TPositionSnapshot& snapshot);

// Transforms of the start position; the stipulation and the side to move stay. The start node is
// re-derived afterwards (an invalid result stays on the board; it is reported when used).
// Shift by one file (+1 right, -1 left) or one rank (+8 up, -8 down); men pushed off are lost,
// and named in what it returns ("Ph6, nh8": upper case White, lower case Black; empty for none).
std::wstring ShiftBoard(TChessProblem& problem, int nDelta);
// Clockwise quarter turn (a1 to a8, a8 to h8, h8 to h1, h1 to a1); the description records the
// total angle ("Rotated 90°: ", 180, 270, then the prefix is removed).
void RotateBoard90(TChessProblem& problem);
// Every man to the mirrored rank in the other colour; "B&Wh.swapped: " goes in front of the
// description each time.
void SwapColours(TChessProblem& problem);
// The board with the colours swapped and turned top to bottom (a marked Black pawn becomes a plain
// White one): Black's men stand where White's would in the same game from White's side.
void ColourSwappedBoard(const std::uint8_t (&aIn)[64], std::uint8_t (&aOut)[64]) noexcept;
// The description after one more quarter turn (the rule above, on its own for tests).
[[nodiscard]] std::wstring RotatedDescription(const std::wstring& sDescription);

}  // namespace tarnwick::ui
