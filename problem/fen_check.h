#pragma once
// Tools around the open collection that the main window calls: the check whether the positions
// given as FEN codes in any text file are present in the open file, the inline edit boxes for the
// problem description and for a move comment, the check box of the move list, and the warning
// for positions with too many queens and pawns of one colour.
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "problem/variant.h"

namespace tarnwick {

class TChessProblem;
struct TChessboard;

// FEN placement of each problem's start position -> the problem (the later one on equal texts).
using TFENIndex = std::unordered_map<std::string, TChessProblem*>;
[[nodiscard]] TFENIndex BuildFENIndex();

// The length of the FEN placement that starts at nPos (8 ranks of 8 squares, one king of each
// colour, ended by a blank, tab, line feed or the end of the text), or nullopt.
[[nodiscard]] std::optional<std::size_t> ScanFENPlacement(std::string_view sLine, std::size_t nPos);
// Every FEN placement of a line, in order.
[[nodiscard]] std::vector<std::string> FindFENPlacements(std::string_view sLine);

struct TFENCheckResult {
    std::size_t m_nCodes = 0;                    // FEN codes found
    std::vector<std::string> m_vLinesToReport;   // a line per code missing from the index
    bool m_bReadFailed = false;                  // reading stopped by an exception
};
// Reads the text line by line (pieces of at most 2,046 characters) and looks every FEN code up.
[[nodiscard]] TFENCheckResult CheckFENCodes(std::istream& in, const TFENIndex& index);

// The command: asks for a text file (any extension) and checks it.
void CheckFENsOfTextFile();
// The same for a given file: asks before it starts, writes path + ".FENNotFound.txt" with the
// lines of the codes that are missing from the open file, and tells the user the outcome.
void CheckFENsOfTextFile(const std::wstring& sPath);

// The move list's check box (remaining moves instead of ordinal numbering); once per run.
void CreateRemainingMovesCheckBox();
// Opens the description edit over the description strip.
void BeginDescriptionEdit();
// Ends the description edit: keeps the typed text, or restores the one from before editing.
void EndDescriptionEdit(bool bRestore);
// The description edit's text changed: the problem holds it at once (the save button shows the
// change while the user types).
void DescriptionEditChanged();
// Opens the comment edit for the shown position's last move when it belongs to a variant: the
// main variant's move when the main variant follows the line (the moves to replay included) that
// far, else the move of the variant that follows it furthest; otherwise the user is told why not.
// Without arguments the current problem's shown node and forward list are read.
void BeginMoveCommentEdit();
void BeginMoveCommentEdit(const TChessboard& shown, const TForwardList& forward);
// The comment edit over the progress panel for entry nIndex of the named variant of the current
// problem (nothing while one is open); keeps the comment and the variants from before editing.
// False when no edit was opened.
bool CreateInlineEdit(const std::wstring& sVariant, std::size_t nIndex);
// Ends the comment edit: stores the typed comment, or puts the variants back as they were.
void EndMoveCommentEdit(bool bRestore);
// The comment edit's text changed: the move holds it at once (without "]", which is reported when
// the edit ends).
void MoveCommentEditChanged();
// A move comment as a file can hold it: a "]" would end it early and a line break (or any other
// control character) would end the variant's line, so every "]" is removed and each control
// character becomes a blank. bBracketRemoved tells whether a "]" went.
[[nodiscard]] std::wstring MoveCommentForFile(std::wstring_view sTyped, bool& bBracketRemoved);

// True to go on solving. More than 9 queens and pawns of one colour: asks with a window, or
// prints the note and goes on without one.
bool WarnTooManyQueensAndPawns(const TChessProblem& problem, bool bWithWindow);

}  // namespace tarnwick
