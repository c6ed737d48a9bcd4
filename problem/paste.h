#pragma once
// Pasted problem text and award descriptions: the last two attempts of the window's paste
// command. A pasted problem is one problem in the problem-file syntax (restricted); an award
// description is the heading of a problem as databases, magazines and award lists print it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

struct TChessboard;
class TChessProblem;

// What ParseAwardText recognised in an award description.
struct TAwardInfo {
    bool m_bRecognized = false;         // some line was recognised
    std::string m_sFEN;                 // a line that is a FEN placement, whole, ANSI code page
    std::wstring m_sAuthors;            // names from author lines, joined by ", "
    std::int32_t m_nYear = 0;           // 0 none
    std::int16_t m_nPrize = 0;          // 1, 2 or 3; 0 none
    std::wstring m_sReferences;         // database references joined by ", "
    std::int32_t m_nStipulationMoves = 0;  // n of a "#n" line; 0 none
};

// Reads one pasted problem (UTF-8 text) into the node and, when the node belongs to a problem,
// into the problem (tags, variants, file sort indications, stipulation). Returns the description
// (empty when the text has none). Throws on failure (a wide string, a narrow string or a
// ChessException) and then leaves node and problem exactly as they were.
struct TPastedFenDrops;
// A whole FEN after "FEN:" (as other programs copy it) gives its placement; what its other
// fields said that the problem does not keep is told in pDrops.
// pAnswerRead, when given, is set when the text held an answer line (the problem then holds it).
// Option words after the stipulation are read as a file's header has them: the problem then
// holds those words and values in place of its own, and pOptionsRead is set.
// pMoreAfter, when given, is set when more than blanks and comments follows the block's "}" (the
// text of a whole file: its first problem is read). pOptionNotes, when given, gains what the read
// did with a word's value that it did not take as written (a THREADS count cut to the most a run
// takes, or left out), in the words of a file's open report.
std::wstring ParsePastedProblemText(TChessboard& node, std::string_view sText, TPastedFenDrops* pDrops = nullptr,
                                    bool* pAnswerRead = nullptr, bool* pOptionsRead = nullptr,
                                    bool* pMoreAfter = nullptr, std::vector<std::string>* pOptionNotes = nullptr);

// Where the problem of a pasted text starts: past what a file holds before its problems (a
// byte-order mark, the "UTF-8" line, blanks and comments) and past the problem's number before
// its "#", so that a block copied from a file with the lines above it pastes as the block does.
[[nodiscard]] std::string_view PastedProblemStart(std::string_view sText);

// The text starts as a pasted problem does: "#", a number and then "{", a special line or an
// option word. Such a text that fails is reported with the parser's message, not read as an award
// description.
[[nodiscard]] bool BeginsAsPastedProblemText(std::string_view sText);

[[nodiscard]] TAwardInfo ParseAwardText(std::wstring_view sText);
// Whether the description said more than "#n": a stipulation alone is no award heading.
[[nodiscard]] bool SaysMoreThanAStipulation(const TAwardInfo& info) noexcept;

// What the fields of a pasted FEN after the placement said that the problem does not keep: a
// problem is White to move, with every castling its men allow and no en passant capture open.
struct TPastedFenDrops {
    // The castling field withholds a castling the board allows (the problem allows it), or an en
    // passant square is given (the problem opens none).
    bool m_bCastlingOrEnPassant = false;
    std::string m_sCastlingKept;           // those castlings, as FEN letters in KQkq order
    bool m_bBlackToMove = false;           // the side-to-move field said Black
};

// The text is one line of a FEN's shape: a placement of six to nine ranks (letters and digits
// between slashes), alone or followed by fields whose first is one letter.
[[nodiscard]] bool IsFenShapedText(std::string_view sText);

// Reads a pasted FEN's placement into the node (ParseFEN); nullopt when the text is no FEN. A text
// of a FEN's shape is read as the command line reads a FEN (ReadFenText): one it does not take
// is refused with its reason (a std::string in English). A FEN of Black to move with the Black
// king in check is refused: with White to move it is no position. Failures are thrown (a
// ChessException from the board, a wide string for that refusal) and leave the node as it was.
std::optional<TPastedFenDrops> ReadPastedFEN(TChessboard& node, std::string_view sText);

// Applies a recognised award description to a node that belongs to a problem: stipulation,
// description, prize tag and the position. Everything is checked before anything is changed, so a
// failure (thrown as by ParsePastedProblemText) leaves node and problem as they were.
void ApplyAwardInfo(TChessboard& node, const TAwardInfo& info);

// The line starts with "Albrecht: ", "PDB: " or "Meson: "; sOut is the reference it names.
bool ConvertSourceLabel(std::wstring_view sLine, std::wstring& sOut);
// The line starts with a FEN placement (8 ranks, one king of each colour, 64 squares).
[[nodiscard]] bool IsFENPlacementText(std::wstring_view sLine);
inline constexpr std::size_t kNoYearCandidate = static_cast<std::size_t>(-1);
// Index of the first match of the year pattern at or after nStart, or kNoYearCandidate.
[[nodiscard]] std::size_t FindYearCandidate(std::wstring_view sLine, std::size_t nStart);

// The prize a line names (1, 2, 3), 0 for none.
[[nodiscard]] int PrizeOfLine(std::wstring_view sLine);

}  // namespace tarnwick
