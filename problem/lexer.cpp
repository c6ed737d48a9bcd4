/*
 * Cuts zero-terminated text into tokens and builds small parsers for moves, FEN words, default
 * clauses and square sets on top. NextToken does the cutting, and ReadToken wraps it for most of
 * the other readers. The readers advance the caller's cursor; ParseGameMove and ParseDefaultClause
 * put it back and return false when the text is not theirs, while malformed text throws a
 * std::string. Two pieces of per-thread state run alongside: the innermost comment tally, told of
 * skipped comments, and a record of the last token, which tells a real "}" from one inside a
 * comment.
 */
#include "problem/lexer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace tarnwick {

namespace {

// The one "//@" line that NextToken hands out as a token; other "//@" lines count as plain
// comments.
constexpr std::string_view kSortIndicationsLine = "//@SortIndications";

bool StartsWithNoCase(std::string_view s, std::string_view sPrefix) noexcept {
    if (s.size() < sPrefix.size()) return false;
    for (std::size_t i = 0; i < sPrefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(sPrefix[i])))
            return false;
    return true;
}

std::string ToUpper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A square of two characters, upper-cased: file A-H and rank 1-8.
bool ReadUpperSquare(std::string_view s, std::uint8_t& sq) noexcept {
    // Only the first two characters are looked at, so a promotion letter after them is left to the
    // caller. On false sq keeps its old value.
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'H' || s[1] < '1' || s[1] > '8') return false;
    sq = std::uint8_t(SquareOf(s[0] - 'A', s[1] - '1'));
    return true;
}

}  // namespace

namespace {
thread_local TCommentTally* t_pCommentTally = nullptr;

void NoteComment(const char* p) {
    if (t_pCommentTally) t_pCommentTally->Note(p);
}
}  // namespace

void NoteSkippedComment(const char* p) { NoteComment(p); }

// Tallies nest like a stack through m_pOuter: the newest one on the thread receives the notes
// until its destructor puts the outer one back. They must therefore be destroyed in reverse order,
// on the thread that made them.
TCommentTally::TCommentTally() : m_pOuter(t_pCommentTally) { t_pCommentTally = this; }
TCommentTally::~TCommentTally() { t_pCommentTally = m_pOuter; }

void ForgetNotedComments(const char* pFrom, const char* pTo) {
    if (t_pCommentTally) t_pCommentTally->Forget(pFrom, pTo);
}

bool IsLexerBlank(char c) noexcept { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Gives the blank's length in bytes, 0 for the terminating zero too, which is what stops the
// skipping loops. The second byte is read only after the first matched, so the end of the text is
// not passed.
std::size_t LexerBlankLength(const char* p) noexcept {
    if (IsLexerBlank(*p)) return 1;
    return p[0] == '\xC2' && p[1] == '\xA0' ? 2 : 0;
}

const char* SkipLexerBlanks(const char* p) noexcept {
    while (const std::size_t n = LexerBlankLength(p)) p += n;
    return p;
}

const char* SkipLexerBlanksBack(const char* pFrom, const char* p) noexcept {
    for (;;) {
        // pFrom is the lower bound: one byte must remain for a plain blank, two for the no-break
        // space.
        if (p > pFrom && IsLexerBlank(p[-1])) --p;
        else if (p - pFrom >= 2 && p[-2] == '\xC2' && p[-1] == '\xA0') p -= 2;
        else return p;
    }
}

bool IsLexerAlnum(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsLexerWordByte(const char* p) noexcept {
    // A byte of a UTF-8 character ("à" of a Requires name) is part of a word; the no-break space
    // is a blank.
    return IsLexerAlnum(*p) || (static_cast<unsigned char>(*p) >= 0x80 && LexerBlankLength(p) == 0);
}

// "^" and "_" continue a word but cannot start one: NextToken splits "_a" into "_" and "a", yet
// keeps "a_b" whole.
const char* LexerIdentifierEnd(const char* p) noexcept {
    while (IsLexerWordByte(p) || *p == '^' || *p == '_') ++p;
    return p;
}

namespace {

// What the last call of NextToken on this thread gave: whether it was a "}" and where it ended,
// for a reader that must tell the "}" a parser failed on from one in a comment before its
// failure.
struct TLastToken {
    const char* m_pEnd = nullptr;
    bool m_bClosingBracket = false;
};
thread_local TLastToken t_lastToken;

}  // namespace

bool IsLastTokenAClosingBracketEndingAt(const char* p) noexcept {
    return t_lastToken.m_bClosingBracket && t_lastToken.m_pEnd == p;
}

// An empty result means the text ended, possible only when bRequired is false. Otherwise p is left
// just behind the token.
std::string NextToken(const char*& p, bool bRequired, bool bKeepSpecial) {
    // A call that fails or gives another token is the last one.
    t_lastToken = {};
    for (;;) {
        p = SkipLexerBlanks(p);
        if (!*p) {
            if (bRequired) throw std::string("Unexpected end of file.");
            return {};
        }
        if (IsLexerWordByte(p)) {
            const char* pStart = p;
            p = LexerIdentifierEnd(p);
            return std::string(pStart, p);
        }
        if (*p != '/') {
            const char c = *p++;
            // Recorded after p has moved on, so the end points behind the character. Word tokens
            // and special lines leave the record reset.
            t_lastToken = {p, c == '}'};
            return std::string(1, c);
        }

        if (p[1] == '*') {
            NoteComment(p);
            const char* pEnd = std::strstr(p + 2, "*/");
            if (!pEnd) {
                if (bRequired) throw std::string("Unexpected end of file before comment closed.");
                p += std::strlen(p);
                return {};
            }
            p = pEnd + 2;
            continue;
        }
        if (p[1] == '/') {
            if (bKeepSpecial && (p[2] == '!' || p[2] == '#' || p[2] == '@')) {
                const char* pStart = p;
                const char* pLf = std::strchr(p, '\n');
                std::string sLine = pLf ? std::string(pStart, pLf) : std::string(pStart);
                // The line feed is consumed but not returned; a carriage return before it stays in
                // sLine until ReadToken cuts it off.
                p = pLf ? pLf + 1 : p + std::strlen(p);
                if (sLine[2] == '@' && !StartsWithNoCase(sLine, kSortIndicationsLine)) {
                    NoteComment(pStart);
                    continue;
                }
                return sLine;
            }
            NoteComment(p);
            const char* pLf = std::strchr(p, '\n');
            if (!pLf) {
                if (bRequired) throw std::string("Unexpected end of file before comment closed.");
                p += std::strlen(p);
                return {};
            }
            p = pLf + 1;
            continue;
        }
        throw std::string("Unexpected lexem (slash).");
    }
}

// Joins tokens that follow without a gap: "a" with p at "+b c" gives "a+b". Stopping before a
// slash matters, as NextToken would skip a comment there and glue on the token behind it.
std::string ReadTouchingTokens(std::string sFirst, const char*& p) {
    while (*p != '\0' && LexerBlankLength(p) == 0 && *p != '{' && *p != '}' && *p != '/') sFirst += ReadToken(p, true);
    return sFirst;
}

std::string ReadToken(const char*& p, bool bRequired, bool bKeepSpecial) {
    std::string s = NextToken(p, bRequired, bKeepSpecial);
    if (const std::size_t n = s.find('\r'); n != std::string::npos) s.resize(n);
    return s;
}

std::string ReadIdentifier(const char*& p) {
    std::string s = ReadToken(p, true, false);
    // Stricter than NextToken, which also lets a word begin with a UTF-8 byte.
    if (s.empty() || !IsLexerAlnum(s[0])) throw "Alphanumeric identifier expected. Found: " + s;
    return s;
}

// Bypasses NextToken so that "/" can be part of the word, as in "1/2"; comments are not skipped
// here. The result is empty when another character comes first, and something must follow the
// word.
std::string ReadWord(const char*& p) {
    p = SkipLexerBlanks(p);
    if (!*p) throw std::string("Unexpected end of file.");
    const char* pStart = p;
    while (IsLexerAlnum(*p) || *p == '/') ++p;
    std::string s(pStart, p);
    p = SkipLexerBlanks(p);
    if (!*p) throw std::string("Unexpected end of file.");
    return s;
}

bool IsListClosed(const char* p) noexcept {
    while (*p == '\t' || *p == '\n' || *p == ' ') ++p;
    return *p == '}';
}

// Reads the raw characters because NextToken would treat the slashes between FEN ranks as comments
// or errors. Line ends are not skipped, so a missing word gives an empty string.
std::string ReadFenText(const char*& p) {
    while (*p == ' ' || *p == '\t') ++p;
    const char* pStart = p;
    while (*p && *p != '\t' && *p != '\n' && *p != ' ' && *p != '}') ++p;
    std::string s(pStart, p);
    // A carriage return of a "\r\n" line end is not part of the word.
    while (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

// Accepts "e2-e4", "Ng1:f3", "e7-e8Q", "0-0" and "0-0-0"; bWhite matters only for castling. On
// false p is restored, but move may already have been reset.
bool ParseGameMove(const char*& p, TMove& move, bool bWhite) {
    const char* pSaved = p;
    const std::string t = ReadToken(p, true);
    if (t != "0" && t.size() != 2 && t.size() != 3) {
        p = pSaved;
        return false;
    }
    move = TMove{};
    if (t != "0") {
        const std::string u = ToUpper(t);
        // The square is the last two characters, so the leading letter of "Ng1" is passed over
        // unchecked.
        if (!ReadUpperSquare(std::string_view(u).substr(u.size() - 2), move.m_from)) {
            // A short section word ("SWM:") ends the moves; a bad square before "-" is an error.
            const char* pAfter = p;
            const bool bWord = std::all_of(u.begin(), u.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
            if (bWord && ReadToken(pAfter, false) == ":") {
                p = pSaved;
                return false;
            }
            throw "Invalid 'from' position: " + u;
        }
        const std::string sSep = ReadToken(p, true);
        if (sSep != "-" && sSep != ":") throw "Invalid lexem encountered: " + sSep;
        const std::string sTo = ReadToken(p, true);
        if (sTo.size() != 2 && sTo.size() != 3) throw "Invalid 'to' position: " + sTo;
        const std::string v = ToUpper(sTo);
        if (!ReadUpperSquare(v, move.m_to)) throw "Invalid 'to' position: " + v;
        if (v.size() == 3) move.m_promotion = FigureLetterToKind(v[2]);
        return true;
    }
    if (const std::string s = ReadToken(p, true); s != "-") throw std::string("Hyphen expected.");
    if (const std::string s = ReadToken(p, true); s != "0") throw "Incorrect castling symbol: " + s;
    // Squares count eight to a rank from a1 = 0, so the base is a1 or a8. Black's short castling
    // becomes 60 to 62, the long one 60 to 58.
    const int nBase = bWhite ? 0 : 56;
    const char* pBeforeLong = p;
    if (ReadToken(p, false) == "-") {
        if (const std::string s = ReadToken(p, true); s != "0") throw "Incorrect castling symbol: " + s;
        move.m_from = std::uint8_t(nBase + 4);
        move.m_to = std::uint8_t(nBase + 2);
    } else {
        // The token read was not a second hyphen, so it belongs to whatever follows the move and
        // is given back.
        p = pBeforeLong;
        move.m_from = std::uint8_t(nBase + 4);
        move.m_to = std::uint8_t(nBase + 6);
    }
    return true;
}

// A line "//!default #12 name" adds "name" to the set under key 12. Special lines must be kept in
// this read, or NextToken would skip the clause as a comment.
bool ParseDefaultClause(const char*& p, TDefaultOptionsMap& mapDefaults) {
    const char* pSaved = p;
    const std::string t = ReadToken(p, false, true);
    if (t.size() < 10 || t.compare(0, 10, "//!default") != 0) {
        p = pSaved;
        return false;
    }
    std::vector<std::string> vParts;
    SplitAtSpaces(t, vParts);
    if (vParts.size() != 3) throw std::string("Incorrect 'default' clause.");
    // atol gives 0 when no digits follow "#", so 0 stands for a missing number and is refused. The
    // comparison with int32_t rejects values the map's key cannot hold.
    const long n = vParts[1].size() > 1 && vParts[1][0] == '#' ? std::atol(vParts[1].c_str() + 1) : 0;
    if (vParts[1].empty() || vParts[1][0] != '#' || n == 0 || n != std::int32_t(n))
        throw std::string("Error in 'default' clause.");
    mapDefaults[std::int32_t(n)].insert(vParts[2]);
    return true;
}

// Two spaces in a row give an empty part, which makes a default clause fail its count of three; a
// single trailing space adds none.
void SplitAtSpaces(std::string_view s, std::vector<std::string>& vParts) {
    vParts.clear();
    std::size_t nStart = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == ' ') {
            vParts.emplace_back(s.substr(nStart, i - nStart));
            nStart = i + 1;
        }
    if (nStart < s.size()) vParts.emplace_back(s.substr(nStart));
}

// "a1, b2" and "a1b2" both give two squares, and an empty text gives an empty list. After a throw
// the list may hold the squares read so far.
void ParseSetOfSquares(TSquareList& list, std::string_view sText) {
    list.Clear();
    auto fail = [&] { throw "Error in ParseSetOfSquares: " + std::string(sText); };
    // Separators: blanks (the no-break space as its two bytes) and commas.
    auto separatorLength = [&](std::size_t i) -> std::size_t {
        if (IsLexerBlank(sText[i]) || sText[i] == ',') return 1;
        // compare clips the range at the end of the text, so a lone first byte there does not
        // match.
        return sText.compare(i, 2, "\xC2\xA0") == 0 ? 2 : 0;
    };
    std::size_t p = 0;
    while (p < sText.size()) {
        while (p < sText.size() && separatorLength(p) != 0) p += separatorLength(p);
        // Reached when separators end the text: "a1," is an error, not a list of one square.
        if (p >= sText.size()) fail();
        if (!std::isalpha(static_cast<unsigned char>(sText[p])) || p + 1 >= sText.size() ||
            !std::isdigit(static_cast<unsigned char>(sText[p + 1])))
            fail();
        const char aSquare[3] = {sText[p], sText[p + 1], 0};
        std::uint8_t sq = 0;
        try {
            // The test above admits any letter and digit, such as "z9"; whatever this conversion
            // throws is replaced by the message with the whole text.
            sq = String2Square(aSquare);
        } catch (...) {
            fail();
        }
        // A full list refuses a new square: more squares than it holds is an error, not
        // a write past its end.
        if (!list.Add(sq)) fail();
        p += 2;
    }
}

}  // namespace tarnwick
