#pragma once
// The lexer shared by the problem-file parser and the pasted-text reader. It works on a
// narrow, zero-terminated text through a cursor that each call advances; it never copies
// the text. Every failure throws a narrow std::string holding the message; the file
// reader appends "\nwhen loading file " and the file name.
//
// The text is UTF-8 (the file reader converts a file in the code page first).
// Tokens: an identifier (an ASCII letter or digit, or a byte of a UTF-8 character, then
// those, "^" and "_"), a special comment line ("//!", "//#" or "//@SortIndications..." up
// to the line feed, when the caller keeps them), any other single character, or the empty
// token at the end of the text (when the caller allows it). Blanks are tab, line feed,
// carriage return, space and the no-break space U+00A0 (its two bytes C2 A0: a lone byte
// A0 ends many a UTF-8 character); "/* */" and "//" comments are skipped.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace tarnwick {

// Number of moves -> option words of the "//!default" clauses at the head of a file.
using TDefaultOptionsMap = std::map<std::int32_t, std::set<std::string>>;

// While one lives, the lexer notes every comment it skips on this thread ("/* */", "//", and the
// special lines it does not keep), each place once however often it is read: what a read of a
// file met that the writer does not write back.
class TCommentTally {
public:
    TCommentTally();
    ~TCommentTally();
    TCommentTally(const TCommentTally&) = delete;
    TCommentTally& operator=(const TCommentTally&) = delete;
    [[nodiscard]] std::size_t Count() const noexcept { return m_setPlaces.size(); }
    void Note(const char* p) { m_setPlaces.insert(p); }
    void Forget(const char* pFrom, const char* pTo) {
        m_setPlaces.erase(m_setPlaces.lower_bound(pFrom), m_setPlaces.lower_bound(pTo));
    }

private:
    std::set<const char*> m_setPlaces;
    TCommentTally* m_pOuter;
};
// Notes a comment skipped outside the lexer (the reader's own walk between problems).
void NoteSkippedComment(const char* p);
// Forgets the comments noted in [pFrom, pTo): a text written back as it stands keeps them.
void ForgetNotedComments(const char* pFrom, const char* pTo);

// The one-byte blanks: tab, line feed, carriage return, space.
[[nodiscard]] bool IsLexerBlank(char c) noexcept;
// The bytes of the blank at p: 1, 2 for the no-break space, 0 for none.
[[nodiscard]] std::size_t LexerBlankLength(const char* p) noexcept;
// p past the blanks at it; the start of the blanks that end at p (not before pFrom).
[[nodiscard]] const char* SkipLexerBlanks(const char* p) noexcept;
[[nodiscard]] const char* SkipLexerBlanksBack(const char* pFrom, const char* p) noexcept;
[[nodiscard]] bool IsLexerAlnum(char c) noexcept;  // ASCII letters and digits only
// Whether the byte at p goes into an identifier (an ASCII letter or digit, a byte of a UTF-8
// character other than the no-break space), and where the identifier at p ends.
[[nodiscard]] bool IsLexerWordByte(const char* p) noexcept;
[[nodiscard]] const char* LexerIdentifierEnd(const char* p) noexcept;

std::string NextToken(const char*& pCursor, bool bRequired, bool bKeepSpecial = false);
// Whether the last call of NextToken on this thread gave the token "}" and ended at p: a parser
// that failed with its cursor at p failed on that "}" and read nothing after it.
[[nodiscard]] bool IsLastTokenAClosingBracketEndingAt(const char* p) noexcept;
// NextToken, cut at its first carriage return.
std::string ReadToken(const char*& pCursor, bool bRequired, bool bKeepSpecial = false);
// A value as it is written, sFirst (the token just read) and the tokens at p that touch it, up to
// a blank, a brace, a slash or the end: "1.5", "^2", "-5" and "4^2" are each one value, as a
// count's reader takes it whole, rather than a number and a word after it.
std::string ReadTouchingTokens(std::string sFirst, const char*& pCursor);
// A required token starting with a letter or digit, else
// "Alphanumeric identifier expected. Found: " + token.
std::string ReadIdentifier(const char*& pCursor);
// A word of letters, digits and slashes, which more text must follow (pasted text).
std::string ReadWord(const char*& pCursor);
// After tabs, line feeds and spaces the next character is "}" (the cursor is not moved).
[[nodiscard]] bool IsListClosed(const char* pText) noexcept;
// The FEN word: skips spaces and tabs, then takes characters up to a tab, line feed,
// space, the "}" that closes the block, or the end (no FEN holds a brace: a one-line block
// "{FEN: ...}" ends where it shows, not at the next problem's brace).
std::string ReadFenText(const char*& pCursor);
// Reads a move of a MOVES section ("e2-e4", "Ng1-f3", "e7:d8Q", "0-0", "0-0-0"); false with
// the cursor unchanged when the next token is not a move.
bool ParseGameMove(const char*& pCursor, TMove& move, bool bWhite);
// Reads a "//!default #n Word" clause into the map; false with the cursor unchanged when
// the next token is no default clause.
bool ParseDefaultClause(const char*& pCursor, TDefaultOptionsMap& mapDefaults);
// The parts between single spaces (consecutive spaces give empty parts).
void SplitAtSpaces(std::string_view s, std::vector<std::string>& vParts);
// The distinct squares named in the text, in order; "Error in ParseSetOfSquares: " + text
// on anything else, and also when the text names more squares than the list holds.
void ParseSetOfSquares(TSquareList& list, std::string_view sText);

}  // namespace tarnwick
