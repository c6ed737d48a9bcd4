#include "problem/problem_file.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "core/fen.h"
#include "platform/file_io.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/utf16_text.h"
#include "problem/answer_moves.h"
#include "problem/heuristic_options.h"
#include "problem/moves_line.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "problem/theme_tags.h"

namespace tarnwick {

namespace {

std::string ToUpper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWith(std::string_view s, std::string_view sPrefix) noexcept {
    return s.size() >= sPrefix.size() && s.compare(0, sPrefix.size(), sPrefix) == 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::wstring Decode(std::string_view s, bool bUtf8) {
    return bUtf8 ? platform::Utf8ToWide(s) : platform::AnsiToWide(s);
}

// atoi without undefined behaviour: leading blanks, sign and digits; saturates.
long long ToNumber(std::string_view s) noexcept {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool bNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) bNegative = s[i++] == '-';
    long long n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        n = n * 10 + (s[i] - '0');
        if (n > 0x7FFFFFFFLL) n = 0x80000000LL;
    }
    return bNegative ? -n : n;
}

std::int32_t ToInt32(std::string_view s) noexcept {
    const long long n = ToNumber(s);
    return std::int32_t(n > 0x7FFFFFFFLL ? 0x7FFFFFFFLL : n < -0x7FFFFFFFLL ? -0x7FFFFFFFLL : n);
}

std::int16_t ToInt16(std::string_view s) noexcept {
    const long long n = ToNumber(s);
    return std::int16_t(n > 32767 ? 32767 : n < -32767 ? -32767 : n);
}

// The failure of a text that does not start with a problem number.
const std::string kNoProblemNumber = "Problem number expected. Found: ";

// The description runs to the line end; spaces at both ends are not part of it.
std::wstring TrimSpaces(std::wstring s) {
    const std::size_t b = s.find_first_not_of(L' ');
    if (b == std::wstring::npos) return {};
    const std::size_t e = s.find_last_not_of(L' ');
    return s.substr(b, e - b + 1);
}

// A square of an answer list, upper-cased: file A-H, rank 1-8.
bool ReadAnswerSquare(std::string_view s, std::uint8_t& sq) noexcept {
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'H' || s[1] < '1' || s[1] > '8') return false;
    sq = std::uint8_t(SquareOf(s[0] - 'A', s[1] - '1'));
    return true;
}

// A piece list of the block ("W: Ke1, Qd1, e2" / "B: ..."). Returns the token after it.
std::string ReadPieceList(TChessboard& node, const char*& p, bool bWhite) {
    const char* szColor = bWhite ? "White" : "Black";
    for (;;) {
        const std::string sToken = ToUpper(ReadIdentifier(p));
        std::uint8_t nKind = FIG_PAWN;
        std::string_view sSquare = sToken;
        if (sToken.size() == 3) {
            nKind = FigureLetterToKind(sToken[0]);
            sSquare.remove_prefix(1);
        } else if (sToken.size() != 2) {
            throw std::string(szColor) + " figure specification is invalid: " + sToken;
        }
        std::uint8_t sq = 0;
        if (!ReadAnswerSquare(sSquare, sq)) throw std::string(szColor) + " figure position is invalid: " + sToken;
        if (node.m_board[sq] != EMPTY) throw "Square " + SquareName(sq) + " already occupied.";
        node.m_board[sq] = std::uint8_t(nKind | (bWhite ? FIG_WHITE : FIG_BLACK));
        std::string sNext = ReadToken(p, true);
        if (sNext != ",") return sNext;
    }
}

// One list of moves up to the "}" that ends the block: the expected order of White's first moves.
void ReadMoveList(TMoveList& list, const char*& p) {
    if (ReadToken(p, true) != ":") throw std::string("Colon expected after correct answer identifier.");
    std::string h = ReadToken(p, true);
    for (;;) {
        if (h == "}") return;
        if (h == ",") h = ReadToken(p, true);
        TMove move{};
        const std::string u = ToUpper(h);
        if (u == "0") {
            if (ReadToken(p, true) != "-") throw std::string("Hyphen expected to separate correct answer elements");
            if (const std::string t = ReadToken(p, true); t != "0") throw "Invalid correct answer: " + t;
            move.m_from = 4;
            h = ReadToken(p, true);
            if (h == "-") {
                if (const std::string t = ReadIdentifier(p); t != "0") throw "Invalid correct answer: " + t;
                move.m_to = 2;
                h = ReadToken(p, true);
            } else {
                move.m_to = 6;
            }
            AddMoveIfAbsent(list, move);
            if (h == "}") return;
            if (h != ",") throw "Comma should separate various solutions of the problem, but encountered: " + h;
            h = ReadToken(p, true);
            continue;
        }
        if (u.size() < 2) throw "Invalid correct answer ('from' element): " + h;
        const std::string_view sFrom = u.size() > 2 ? std::string_view(u).substr(1) : std::string_view(u);
        if (sFrom.size() != 2 || !ReadAnswerSquare(sFrom, move.m_from))
            throw "Invalid correct answer ('from' element): " + h;
        const std::string t = ReadToken(p, true);
        if (t != "-" && t != ":") throw std::string("Hyphen expected to separate correct answer elements");
        const std::string sTo = ToUpper(ReadIdentifier(p));
        if ((sTo.size() != 2 && sTo.size() != 3) || !ReadAnswerSquare(sTo, move.m_to))
            throw "Invalid correct answer ('to' element): " + sTo;
        if (sTo.size() == 3) move.m_promotion = FigureLetterToKind(sTo[2]);
        AddMoveIfAbsent(list, move);
        h = ReadToken(p, true);
    }
}

// The text of an Answer after its word: the colon, then everything up to the "}" that ends the
// block, which is read. m_sWritten is the text as it stands (what a save writes back when its
// moves cannot be read), m_sRead the tokens the reader takes, comments left out and one blank
// where blanks or a comment stood.
struct TAnswerSpan {
    std::string m_sWritten;
    std::string m_sRead;
};
TAnswerSpan ReadAnswerSpan(const char*& p) {
    if (ReadToken(p, true) != ":") throw std::string("Colon expected after correct answer identifier.");
    TAnswerSpan span;
    const char* const pStart = p;
    const char* pLastEnd = p;
    for (;;) {
        // A slash of its own is no comment but part of a move ("e8/Q"); the lexer takes none.
        p = SkipLexerBlanks(p);
        const bool bSlash = *p == '/' && p[1] != '/' && p[1] != '*';
        const std::string t = bSlash ? std::string(1, *p++) : NextToken(p, true);
        const char* const pToken = p - t.size();
        // A block opened before this one closed: the next problem, whose brace this one lacks.
        if (t == "{") {
            p = pToken;
            throw std::string("Closing bracket expected.");
        }
        if (t == "}") {
            const char* pEnd = SkipLexerBlanksBack(pStart, pToken);
            span.m_sWritten.assign(SkipLexerBlanks(pStart), std::max(SkipLexerBlanks(pStart), pEnd));
            return span;
        }
        if (pToken != pLastEnd && !span.m_sRead.empty()) span.m_sRead += ' ';
        span.m_sRead += t;
        pLastEnd = p;
    }
}

}  // namespace

TAnswerList ReadAnswerList(const TChessboard& start, const char*& p) {
    const char* const pStart = p;
    const TAnswerSpan span = ReadAnswerSpan(p);
    TAnswerList list;
    TAnswerRead read = ReadAnswerMoves(start, span.m_sRead);
    if (!read.m_sFailure.empty()) {
        // Kept as it stands, comments and all: a save writes it back so.
        list.m_sUnread = span.m_sWritten;
        list.m_sWhyUnread = std::move(read.m_sFailure);
        ForgetNotedComments(pStart, p);
        return list;
    }
    for (auto& entry : read.m_vMoves) {
        const TMove& move = entry.first;   // named, not bound: a lambda may capture it
        AddMoveIfAbsent(list.m_moves, move);
        // One text for each move: the first word that wrote it.
        if (std::none_of(list.m_vTexts.begin(), list.m_vTexts.end(), [&](const auto& e) { return IsSameMove(e.first, move); }))
            list.m_vTexts.emplace_back(move, std::move(entry.second));
    }
    return list;
}

void TakeAnswerList(TChessProblem& P, TAnswerList list) {
    P.m_nOptions |= OPT_ANSWER;
    P.m_vAnswer.m_moves = std::move(list.m_moves.m_moves);
    P.m_vAnswerTexts = std::move(list.m_vTexts);
    P.m_sAnswerUnread = std::move(list.m_sUnread);
}

std::string AnswerNotReadNote(const std::string& sWhy) {
    return "Answer not read: " + sWhy + " (it is kept as written)";
}

namespace {

// "THREADS n" or "THREADS n^levels": the count as every reader of a thread count takes it (0 for
// one per physical core, up to the most a run takes; more is cut to that and said). The value is
// the text written after the word, whatever its tokens ("1.5", "^2", "-5"), so that a count the
// reader does not take is said and left out as options.ini's is, and the problem still reads; so
// is a word without one ("THREADS {"), which once swallowed the "{" of the block. A count cut is
// kept as written, so that a save writes it back as the user wrote it. A second THREADS is said and
// left, the first one counts (bRead: a THREADS word was met before).
void ReadThreadsWord(TChessProblem& P, const char*& p, std::vector<std::string>* pNotes, bool bRead) {
    const char* const pValue = p;
    const std::string sFirst = ReadToken(p, true, true);
    auto note = [&](std::string sNote) {
        if (pNotes) pNotes->push_back(std::move(sNote));
    };
    constexpr std::string_view kLeftOut = "it is left out (the run's thread count is used)";
    const bool bNoCount = sFirst == "{" || sFirst.starts_with("//") || IsProblemOptionWord(sFirst);
    if (bNoCount) p = pValue;
    const std::string v = bNoCount ? std::string() : ReadTouchingTokens(sFirst, p);
    if (bRead) {
        note("THREADS given again: the first one counts.");
        return;
    }
    if (bNoCount) {
        note("THREADS without a count: " + std::string(kLeftOut) + ".");
        return;
    }
    const std::size_t nCaret = v.find('^');
    const std::string_view sCount = std::string_view(v).substr(0, nCaret);
    // "^2" has no count before its levels: the whole value is what is said.
    const TThreadCountReading r = ReadThreadCountText(sCount.empty() ? std::string_view(v) : sCount);
    if (!r.TakenAsWritten()) note(ThreadCountNotice("THREADS", sCount.empty() ? std::string_view(v) : sCount, r, kLeftOut));
    if (!r.m_onCount) return;
    P.m_nThreadsOption = std::int32_t(std::min<long long>(*ReadWholeNumberText(sCount), 0x7FFFFFFF));
    if (nCaret == std::string::npos) return;
    // The levels after "^", read as MultithreadingLevels of options.ini is: 1 to 64.
    const std::string_view sLevels = std::string_view(v).substr(nCaret + 1);
    const std::optional<long long> onLevels = ReadWholeNumberText(sLevels);
    if (onLevels && *onLevels >= 1 && *onLevels <= 64) P.m_nLevelsOption = std::int32_t(*onLevels);
    else note(WholeNumberRefusal("The level count of THREADS", sLevels, 1, 64) + ": it is left out.");
}

}  // namespace

// The option words of the header, one step of the option loop.
void ReadProblemOptionWord(TChessProblem& P, const std::string& sWord, const char*& p, std::vector<std::string>* pNotes,
                           bool* pbThreadsRead) {
    const std::string t = ToUpper(sWord);
    auto readValue = [&] { return ReadToken(p, true); };
    auto readGuiCount = [&] {
        const char* pSaved = p;
        const std::string s = ReadToken(p, false);
        const long long n = ToNumber(s);
        if (n >= 1) {
            P.m_nGuiCheckCount = std::uint16_t(n > 65535 ? 65535 : n);
        } else {
            P.m_nGuiCheckCount = 1;
            p = pSaved;
        }
    };
    if (t == "NOMIRROR") P.m_nOptions |= OPT_NOMIRROR;
    else if (t == "ALLSOLUTIONS") P.m_nOptions |= OPT_ALLSOLUTIONS;
    else if (t == "THREADS") {
        ReadThreadsWord(P, p, pNotes, pbThreadsRead && *pbThreadsRead);
        if (pbThreadsRead) *pbThreadsRead = true;
    }
    else if (t == "STOPONDUAL") P.m_nOptions |= OPT_STOPONDUAL;
    else if (t == "STOPON3SOL") P.m_nOptions |= OPT_STOPON3SOL;
    else if (t == "STOPON4SOL") P.m_nOptions |= OPT_STOPON4SOL;
    else if (t == "MIRRORONLY") P.m_nOptions |= OPT_MIRRORONLY;
    else if (t == "USEMAINVARIANTASSORTINDICATIONS") {
        P.m_nOptions |= OPT_USEMAINVARIANTASSORTINDICATIONS;
        P.m_nUseMainVariantAsSortIndications = 1;
    } else if (t == "SCHEDULERLEVELS") P.m_nSchedulerLevelsOption = ToInt16(readValue());
    else if (t == "NOGLOBREG") P.m_nOptions |= OPT_NOGLOBREG;
    else if (t == "GLOBREGMB") P.m_nGlobalRegisterMB = ToInt32(readValue());
    else if (t == "GUICHECKBESTDEFENCEANDAUX") {
        P.m_nOptions |= OPT_GUICHECK;
        P.m_bGuiCheckAux = 1;
        readGuiCount();
    } else if (t == "GUICHECKBESTDEFENCE") {
        P.m_nOptions |= OPT_GUICHECKBESTDEFENCE;
        readGuiCount();
    } else if (t == "GUICHECK") {
        P.m_nOptions |= OPT_GUICHECK;
        readGuiCount();
    } else if (t == "SAFEMODE") P.m_nOptions |= OPT_SAFEMODE;
    else if (t == "ONLYIFAVAIL" || t == "REQUIRES") P.m_setRequires.insert(readValue());
    else if (t == "ALLSOLUTIONSREQUIRES") P.m_setAllSolutionsRequires.insert(readValue());
    else if (t == "REQUIRESSYZYGY") P.m_nOptions |= OPT_REQUIRESSYZYGY;
    else if (t == "ALLSOLUTIONSREQUIRESSYZYGY") P.m_nOptions |= OPT_ALLSOLUTIONSREQUIRESSYZYGY;
    else if (t == "USEPREDEFINEDSETTINGS") P.m_nOptions |= OPT_USEPREDEFINEDSETTINGS;
    else if (t == "HYBRIDBRUTEFORCE") P.m_nOptions |= OPT_HYBRIDBRUTEFORCE;
    else if (t == "BRUTEFORCE") P.m_nOptions |= OPT_BRUTEFORCE;
    else if (t == "STOPRELAXHEURISTICSONFIRSTSOLUTION") P.m_bStopRelaxOnFirstSolution = 1;
    else if (t == "LICHESSLEVELS") P.m_nLichessLevelsOption = ToInt16(readValue());
    else {
        // One heuristic's name holds a slash, which the lexer takes for the start of a comment:
        // the name is joined here so that what the writer writes is read back.
        std::string sName = t;
        if (sName == "SH_SAVEQUEEN" && p[0] == '/' && ToUpper(std::string(p, strnlen(p, 5))) == "/ROOK" &&
            !std::isalnum(static_cast<unsigned char>(p[5])) && p[5] != '_' && p[5] != '^') {
            sName += "/ROOK";
            p += 5;
        }
        const std::optional<std::uint32_t> onBit = FindSpecialHeuristicBit(sName);
        if (!onBit) throw "Opening bracket expected { or unrecognized option encountered: " + t;
        const std::string sNext = ReadToken(p, true);
        std::string sText;
        if (sNext == "(") {
            // The value is squares and letters: the "{" of the block means the ")" was left out,
            // said here rather than where the block's text first fails.
            for (std::string s = ReadToken(p, true); s != ")"; s = ReadToken(p, true)) {
                if (s == "{" || s == "}" || s == "(")
                    throw "Closing bracket \")\" expected after " + sName + " (" + sText + ", found: " + s;
                sText += s;
            }
        } else if (EqualsNoCase(sNext, "OFF")) {
            sText = "OFF";
        } else {
            throw "Unexpected lexem after " + sName + ": " + sNext + " (expected opening bracket or OFF)";
        }
        ValidateHeuristicOption(*onBit, sText);
        P.m_mapHeuristicOptions[*onBit] = sText;
    }
}

bool IsProblemOptionWord(std::string_view sWord) {
    static constexpr std::string_view kWords[] = {
        "NOMIRROR", "ALLSOLUTIONS", "THREADS", "STOPONDUAL", "STOPON3SOL", "STOPON4SOL", "MIRRORONLY",
        "USEMAINVARIANTASSORTINDICATIONS", "SCHEDULERLEVELS", "NOGLOBREG", "GLOBREGMB", "GUICHECKBESTDEFENCEANDAUX",
        "GUICHECKBESTDEFENCE", "GUICHECK", "SAFEMODE", "ONLYIFAVAIL", "REQUIRES", "ALLSOLUTIONSREQUIRES",
        "REQUIRESSYZYGY", "ALLSOLUTIONSREQUIRESSYZYGY", "USEPREDEFINEDSETTINGS", "HYBRIDBRUTEFORCE", "BRUTEFORCE",
        "STOPRELAXHEURISTICSONFIRSTSOLUTION", "LICHESSLEVELS"};
    const std::string t = ToUpper(std::string(sWord));
    return std::find(std::begin(kWords), std::end(kWords), t) != std::end(kWords) ||
           FindSpecialHeuristicBit(t).has_value();
}

// ---------------------------------------------------------------------------------------------
// Parser

namespace {

// A thing the read changed to keep what was written, at the place in the text it concerns (null:
// the problem's header).
struct TReadNote {
    const char* m_pWhere = nullptr;
    std::string m_sText;
};

// The parser proper; the cursor is passed by reference so that after a failure the reader
// knows the line it stopped at.
// pNotes, when given, gains a line for each thing the read changed to keep what was written
// (a variant renamed because an earlier one has its name).
void ParseProblemAt(TChessProblem& P, const char*& p, bool bUtf8, TDefaultOptionsMap& mapDefaults,
                    std::vector<TReadNote>* pNotes = nullptr);

}  // namespace

const char* ParseProblemText(TChessProblem& P, const char* p, bool bUtf8, TDefaultOptionsMap& mapDefaults) {
    ParseProblemAt(P, p, bUtf8, mapDefaults);
    return p;
}

namespace {

}  // namespace

std::string ReadFenFieldsOnLine(const char*& p) {
    std::string sFields;
    for (int nField = 1; nField <= 5; ++nField) {
        const char* q = p;
        while (*q == ' ' || *q == '\t') ++q;
        const char* pStart = q;
        // A field ends at the block's "}" too, as the FEN word before it does.
        while (*q && *q != ' ' && *q != '\t' && *q != '\n' && *q != '\r' && *q != '}') ++q;
        const std::string_view w(pStart, std::size_t(q - pStart));
        auto all = [&](std::string_view sChars) { return !w.empty() && w.find_first_not_of(sChars) == w.npos; };
        bool bFits = false;
        switch (nField) {
        case 1: bFits = w == "w" || w == "b"; break;
        case 2: bFits = w == "-" || all("KQkq"); break;
        case 3: bFits = w == "-" || (w.size() == 2 && w[0] >= 'a' && w[0] <= 'h' && (w[1] == '3' || w[1] == '6')); break;
        default: bFits = all("0123456789"); break;
        }
        if (!bFits) break;
        sFields += ' ';
        sFields += w;
        p = q;
    }
    return sFields;
}

void RefuseFenFieldsAProblemCannotKeep(const std::string& sFields, bool bCastlingMismatch, bool bEnPassant) {
    if (sFields.starts_with(" b")) throw std::string("FEN with Black to move: a problem starts with White to move.");
    if (!sFields.empty() && bCastlingMismatch)
        throw std::string("FEN castling field withholds a castling the position allows: the file cannot keep that.");
    if (bEnPassant) throw std::string("FEN en-passant square: the file cannot keep an open en-passant capture.");
}

namespace {

// The problem's number, its stipulation with what the head clauses give that length, and its
// option words. Returns the token after them. The number is stored first: a failure later
// names the problem by it.
std::string ReadProblemHeader(TChessProblem& P, const char*& p, TDefaultOptionsMap& mapDefaults,
                              std::vector<TReadNote>* pNotes) {
    {
        const std::string sId = ReadIdentifier(p);
        // Only a number starts a problem: a stray word ("FEN", "foo:") is no problem 0.
        if (sId[0] < '0' || sId[0] > '9') throw kNoProblemNumber + sId;
        const long long n = ToNumber(sId);
        if (n > 0x7FFFFFFFLL || n < -0x7FFFFFFFLL) throw "Problem number out of range: " + sId;
        P.m_nId = std::int32_t(n);
    }
    // Special lines are kept from here on: a problem without stipulation may go straight on
    // with its tags or variants.
    std::string t = ReadToken(p, true, true);
    ProblemKind eKind = ProblemKind::Mate;
    // The kind letter in either case: "S#2" is a selfmate as "s#2" is.
    if (t == "s" || t == "S") {
        t = ReadToken(p, true, true);
        eKind = ProblemKind::Selfmate;
    }
    if (t != "#") {
        P.m_nKind = std::uint8_t(ProblemKind::NoStipulation);
        P.SetPlies(kNoStipulationPlies);
    } else {
        // The number of moves as every count is read ("#+2" is #2, "#-1" out of range, "#1.5" no
        // number), its tokens taken whole as written.
        const std::string sMoves = ReadTouchingTokens(ReadToken(p, true), p);
        const std::optional<long long> onMoves = ReadWholeNumberText(sMoves);
        const long long n = onMoves.value_or(0);
        for (const std::string& sWord : mapDefaults[std::int32_t(n > 0x7FFFFFFF ? 0 : n)]) {
            if (!EqualsNoCase(sWord, "AllSolutions")) throw "Unrecognizable option: " + sWord;
            P.m_nOptions |= OPT_ALLSOLUTIONS;
        }
        // The search keeps one node per ply in a stack of 600: stipulations beyond 599 plies,
        // and #0, cannot be solved.
        const long long nPlies = eKind == ProblemKind::Selfmate ? 2 * n + 1 : 2 * n - 1;
        // "#abc" is no count at all, not one out of range.
        if (!onMoves)
            throw std::string("Stipulation is not a number of moves: ") + (eKind == ProblemKind::Selfmate ? "s#" : "#") +
                sMoves;
        // Said in moves, as the user writes the stipulation (and as --mate takes it).
        const int nMostMoves = eKind == ProblemKind::Selfmate ? (kMaxStipulationPlies - 1) / 2 : (kMaxStipulationPlies + 1) / 2;
        if (n < 1 || nPlies > kMaxStipulationPlies)
            throw std::string("Stipulation out of range: ") + (eKind == ProblemKind::Selfmate ? "s#" : "#") + sMoves +
                (n < 1 ? std::string(" (at least 1 move)") : " (at most " + std::to_string(nMostMoves) + " moves)");
        P.m_nKind = std::uint8_t(eKind);
        P.SetPlies(std::uint16_t(nPlies));
        t = ReadToken(p, true, true);
    }
    bool bThreadsRead = false;
    while (t != "{" && t != "//#TAGS" && t != "//!VARIANTS" && !StartsWith(t, "//@")) {
        const char* const pWord = p;
        std::vector<std::string> vWordNotes;
        ReadProblemOptionWord(P, t, p, &vWordNotes, &bThreadsRead);
        if (pNotes)
            for (std::string& sNote : vWordNotes) pNotes->push_back({pWord, std::move(sNote)});
        t = ReadToken(p, true, true);
    }
    return t;
}

// False while a read whose caller rebuilds the tag index runs on this thread.
thread_local bool t_bNoteTagsInIndex = true;
struct TTagNoting {
    explicit TTagNoting(bool bNote) : m_bWas(std::exchange(t_bNoteTagsInIndex, bNote)) {}
    ~TTagNoting() { t_bNoteTagsInIndex = m_bWas; }
    TTagNoting(const TTagNoting&) = delete;
    TTagNoting& operator=(const TTagNoting&) = delete;
    bool m_bWas;
};

// From the token t on: the tag lines, the variant lines and the sort indications, each when
// present and in that order. Returns the token after them.
std::string ReadSpecialLines(TChessProblem& P, std::string t, const char*& p, bool bUtf8,
                             std::vector<TReadNote>* pNotes) {
    if (t == "//#TAGS") {
        for (t = ReadToken(p, true, true); StartsWith(t, "//#"); t = ReadToken(p, true, true)) {
            std::wstring sTag = Decode(std::string_view(t).substr(3), bUtf8);
            if (t_bNoteTagsInIndex) TagIndex().insert(sTag);
            P.m_setTags.insert(std::move(sTag));
        }
    }
    if (t == "//!VARIANTS") {
        for (t = ReadToken(p, true, true); StartsWith(t, "//!") && t != "//!ENDVARIANTS";
             t = ReadToken(p, true, true)) {
            TVariant variant;
            ParseVariantLine(variant, Decode(std::string_view(t).substr(3), bUtf8), false);
            std::wstring sName = variant.GetName();
            // A second line of one name is a line the user wrote too: it is kept under a name of
            // its own, and the read says so.
            if (P.m_mapVariants.contains(sName)) {
                std::wstring sFree = FreeVariantName(P.m_mapVariants, sName);
                // The line of the variant renamed (the cursor stands after its line feed).
                if (pNotes)
                    pNotes->push_back({p - t.size() - (p[-1] == '\n' ? 1 : 0),
                                       "variant \"" + platform::WideToUtf8(sName) +
                                           "\" is named twice: the later one is kept as \"" +
                                           platform::WideToUtf8(sFree) + "\""});
                sName = std::move(sFree);
                variant.SetName(sName);
            }
            P.m_mapVariants.emplace(std::move(sName), std::move(variant));
        }
        if (t == "//!ENDVARIANTS") t = ReadToken(p, true, true);
    }
    if (StartsWith(t, "//@SortIndications: ")) {
        ParseSortIndications(P.m_FileSortIndications, std::string_view(t).substr(20));
        t = ReadToken(p, true, true);
    }
    return t;
}

// After the "{": the description line when the block starts with one. Returns the identifier
// after it, upper-cased.
std::string ReadDescriptionLine(TChessProblem& P, const char*& p, bool bUtf8) {
    std::string w = ToUpper(ReadIdentifier(p));
    if (w == "D" || w == "DESC" || w == "DESCRIPTION") {
        if (ReadToken(p, true) != ":") throw std::string("Colon ':' expected after description identifier.");
        const char* pLf = std::strchr(p, '\n');
        std::string sLine = pLf ? std::string(p, pLf) : std::string(p);
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        P.m_sDescription = TrimSpaces(Decode(sLine, bUtf8));
        p = pLf ? pLf + 1 : p + std::strlen(p);
        w = ToUpper(ReadIdentifier(p));
    }
    return w;
}

// The position that the identifier w starts: a FEN, or the lists of White's and Black's men;
// "MOVES" alone is a game from the initial position (bPositionGiven false). Returns the token
// after it.
std::string ReadPosition(TChessboard& root, const std::string& w, const char*& p, bool& bPositionGiven) {
    bPositionGiven = true;
    if (w == "FEN") {
        if (ReadToken(p, true) != ":") throw std::string("Colon ':' expected after FEN identifier.");
        const std::string f = ReadFenText(p);
        const std::string sFields = f.empty() ? std::string() : ReadFenFieldsOnLine(p);
        bool bCastlingMismatch = false, bEnPassant = false;
        if (f.empty() || !ParseFEN(root, f + sFields, bCastlingMismatch, bEnPassant)) throw std::string("Improper FEN code");
        RefuseFenFieldsAProblemCannotKeep(sFields, bCastlingMismatch, bEnPassant);
        return ReadToken(p, true);
    }
    if (w == "W" || w == "WH" || w == "WHITE") {
        if (ReadToken(p, true) != ":") throw std::string("Colon ':' expected after white figures identifier.");
        std::string sNext = IsListClosed(p) ? ReadToken(p, true) : ReadPieceList(root, p, true);
        const std::string b = ToUpper(sNext);
        if (b != "B" && b != "BL" && b != "BLACK")
            throw std::string("Black figures identifier expected (B, BL or BLACK).");
        if (ReadToken(p, true) != ":") throw std::string("Colon expected after black figures identifier.");
        std::string sCurrent = IsListClosed(p) ? ReadToken(p, true) : ReadPieceList(root, p, false);
        // The writer writes every position as a FEN placement, which is validated when read:
        // a piece list is held to the same rules so that what is read can be read back.
        root.InitFromBoard(true);
        return sCurrent;
    }
    if (w == "MOVES") {
        bPositionGiven = false;  // a game from the initial position
        return w;
    }
    throw std::string("White figures identifier expected (W, WH or WHITE).");
}

// After "MOVES": the game's moves, played from the position given before them (from the
// initial position without one). Returns the token after them.
std::string ReadGameMoves(TChessProblem& P, TChessboard& root, const char*& p, bool bPositionGiven) {
    if (ReadToken(p, true) != ":") throw std::string("Colon expected after Moves section start.");
    // A game has no stipulation: the kind says so too, so that nothing solves it as the
    // mate in 128 its plies would read as.
    P.m_nKind = std::uint8_t(ProblemKind::NoStipulation);
    P.SetPlies(kNoStipulationPlies);
    if (!bPositionGiven) {
        bool bCastlingMismatch = false, bEnPassant = false;
        ParseFEN(root, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", bCastlingMismatch, bEnPassant);
        root.m_nMoves = root.m_nRootMoves = kNoStipulationPlies;
    }
    // (The reader of old files played them from the initial position, so a written game
    // position came back as another one.)
    std::vector<TMove> vMoves;
    TMove move{};
    while (ParseGameMove(p, move, vMoves.size() % 2 == 0)) {
        vMoves.push_back(move);
        if (vMoves.size() > std::size_t(kNodeStackSize)) break;  // PlayMovesLine reports it
    }
    PlayMovesLine(P, vMoves);
    return ReadToken(p, true);
}

// The answer or the expected order of White's first moves, when sCurrent starts one; then the
// "}" that closes the block.
void ReadExpectedMovesAndClose(TChessProblem& P, std::string sCurrent, const char*& p, std::vector<TReadNote>* pNotes) {
    P.m_nOptions &= ~std::uint32_t(OPT_ANSWER);
    P.m_vAnswer.m_moves.clear();
    P.m_vAnswerTexts.clear();
    P.m_sAnswerUnread.clear();
    const std::string sList = ToUpper(sCurrent);
    if (sList == "ANSWER" || sList == "SOLUTION" || sList == "A") {
        const char* const pAnswer = p;
        TAnswerList list = ReadAnswerList(*P.GetPosition(), p);
        // An Answer whose moves cannot be read leaves the problem readable: said, and kept.
        if (!list.m_sUnread.empty() && pNotes) pNotes->push_back({pAnswer, AnswerNotReadNote(list.m_sWhyUnread)});
        TakeAnswerList(P, std::move(list));
        sCurrent = "}";
    } else if (sList == "EXPECTEDSORTWHITEMOVES" || sList == "SWM" || sList == "EXPECTEDSORTWHITEMOVESONLY") {
        P.m_nOptions |= OPT_EXPECTEDSORTWHITEMOVES;
        if (sList == "EXPECTEDSORTWHITEMOVESONLY") P.m_nOptions |= OPT_EXPECTEDSORTWHITEMOVESONLY;
        ReadMoveList(P.m_vExpectedSortWhiteMoves, p);
        sCurrent = "}";
    }
    if (sCurrent != "}") throw std::string("Closing bracket expected.");
}

void ParseProblemAt(TChessProblem& P, const char*& p, bool bUtf8, TDefaultOptionsMap& mapDefaults,
                    std::vector<TReadNote>* pNotes) {
    const std::string t = ReadSpecialLines(P, ReadProblemHeader(P, p, mapDefaults, pNotes), p, bUtf8, pNotes);
    if (t != "{") throw std::string("Opening bracket expected.");
    const std::string w = ReadDescriptionLine(P, p, bUtf8);
    TChessboard& root = *P.GetPosition();
    bool bPositionGiven = true;
    std::string sCurrent = ReadPosition(root, w, p, bPositionGiven);
    if (ToUpper(sCurrent) == "MOVES")
        sCurrent = ReadGameMoves(P, root, p, bPositionGiven);
    else if (!bPositionGiven)
        throw std::string("White figures identifier expected (W, WH or WHITE).");
    ReadExpectedMovesAndClose(P, std::move(sCurrent), p, pNotes);
    (void)root.UpdateFromBoard(true);
    if (GetProblemEngineHooks().fnKeyPositionRegister) GetProblemEngineHooks().fnKeyPositionRegister(P);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reader

bool TProblemReadReport::AddSkipped(std::string sLine) {
    if (m_nSkipped++ >= kNamedInReport) return false;
    m_vSkipped.push_back(std::move(sLine));
    return true;
}

bool TProblemReadReport::AddWarning(std::string sLine) {
    if (m_nWarnings++ >= kNamedInReport) return false;
    m_vWarnings.push_back(std::move(sLine));
    return true;
}

namespace {

// Line numbers of a text read front to back: each question counts only the lines between the
// last place asked about and this one, so that a file of many bad or renumbered problems costs
// its size once, not once per problem.
class TLineCounter {
public:
    explicit TLineCounter(const char* pText) noexcept : m_pAt(pText) {}
    [[nodiscard]] std::size_t LineAt(const char* p) noexcept {
        if (p >= m_pAt) m_nLine += std::size_t(std::count(m_pAt, p, '\n'));
        else m_nLine -= std::size_t(std::count(p, m_pAt, '\n'));
        m_pAt = p;
        return m_nLine;
    }

private:
    const char* m_pAt;
    std::size_t m_nLine = 1;
};

// A stop (a signal) is asked for between problems, every so many of them.
constexpr unsigned kProblemsBetweenStopChecks = 64;

// "problem 5, line 23" (the number once it was read).
std::string WhereInFile(std::optional<std::int32_t> nId, std::size_t nLine) {
    std::string s;
    if (nId) s = "problem " + std::to_string(*nId) + ", ";
    return s + "line " + std::to_string(nLine);
}

// Skips blanks and comments as the lexer does. Stops at the next token, at the end of the text,
// or at a "/*" that never closes (pOpen then points at it; null otherwise).
const char* SkipBlanksAndComments(const char* p, const char*& pOpen) noexcept {
    pOpen = nullptr;
    for (;;) {
        p = SkipLexerBlanks(p);
        if (p[0] != '/') return p;
        if (p[1] == '*') {
            const char* pEnd = std::strstr(p + 2, "*/");
            if (!pEnd) {
                pOpen = p;
                return p;
            }
            NoteSkippedComment(p);
            p = pEnd + 2;
        } else if (p[1] == '/') {
            NoteSkippedComment(p);
            const char* pLf = std::strchr(p, '\n');
            if (!pLf) return p + std::strlen(p);
            p = pLf + 1;
        } else {
            return p;
        }
    }
}

// After the "{" of a block (p just after it): past the description line when the block starts
// with one, else p. The parser takes that line whole, so that a "}" or a comment mark in it is
// text: a skip must not take it for the end of the block or the start of a comment.
const char* AfterDescriptionLine(const char* p) noexcept {
    const char* pOpen = nullptr;
    const char* q = SkipBlanksAndComments(p, pOpen);
    if (pOpen) return p;
    const char* pWord = q;
    q = LexerIdentifierEnd(q);
    const std::string_view w(pWord, std::size_t(q - pWord));
    if (!EqualsNoCase(w, "D") && !EqualsNoCase(w, "DESC") && !EqualsNoCase(w, "DESCRIPTION")) return p;
    q = SkipBlanksAndComments(q, pOpen);
    if (pOpen || *q != ':') return p;
    const char* pLf = std::strchr(q, '\n');
    return pLf ? pLf + 1 : q + std::strlen(q);
}

// At the identifier that starts at p (before pEnd): past it, and when it is "FEN" with its colon,
// past the FEN word as the parser reads it (up to a blank or the block's "}"), so that a "/*" or
// "//" in a broken FEN is no comment, and a "}" right after it closes that block, not the next. (A comment between "FEN" and its colon is not
// looked through: a text of many "FEN /*" would cost its length for each of them.)
const char* PastWord(const char* p, const char* pEnd) noexcept {
    const char* q = std::min(LexerIdentifierEnd(p), pEnd);
    if (!EqualsNoCase(std::string_view(p, std::size_t(q - p)), "FEN")) return q;
    const char* c = std::min(SkipLexerBlanks(q), pEnd);
    if (c >= pEnd || *c != ':') return q;
    ++c;
    while (c < pEnd && (*c == ' ' || *c == '\t')) ++c;
    while (c < pEnd && *c && *c != '\t' && *c != '\n' && *c != ' ' && *c != '}') ++c;
    return c;
}

// After a failure inside the problem that begins at pStart: the cursor after the "}" that
// closes its block, found as the reader would have found it had the problem been good, or the
// end of the text when no block closes (bToEnd). A "}" the parser failed on as its last token
// (bFailedOnBracket) closes the block itself; any other "}" before the failure (one of a comment,
// one the parser read past) closes nothing: the kept text must end where a read of it followed
// by other problems ends it again.
const char* SkipBadProblem(const char* pStart, const char* pFailure, const char* pTextEnd, bool bFailedOnBracket,
                           bool& bToEnd) {
    bToEnd = false;
    // The opening of the block with its description line, when the parser got past it: the skip
    // starts after them (the walk below passes a description line met after the failure itself).
    // Only the part the parser read is searched: what follows the failure is the walk's below, so
    // that the end found depends on the problem's own text, never on what a save puts after it.
    const char* pBody = pStart;
    for (const char* q = pStart;;) {
        const char* pOpen = nullptr;
        q = SkipBlanksAndComments(q, pOpen);
        if (pOpen || q >= pFailure || !*q || *q == '}') break;
        if (*q == '{') {
            pBody = AfterDescriptionLine(q + 1);
            break;
        }
        // Words whole, as the walk below takes them (a FEN word's slashes are no comment).
        q = IsLexerWordByte(q) ? PastWord(q, pTextEnd) : q + 1;
    }
    if (bFailedOnBracket && pFailure > pBody) return pFailure;
    // A character walk, not the lexer: the rest of a bad problem may hold what the lexer refuses
    // (the slashes of its FEN), and the skip must still find the block's end. Comments are
    // passed over as the lexer passes them, so a "}" inside one closes nothing.
    const char* p = std::max(pFailure, pBody);
    // A failure inside a word (the parser's FEN word) goes on after the word.
    if (p > pStart && IsLexerWordByte(p - 1)) p = LexerIdentifierEnd(p);
    while (*p) {
        if (IsLexerWordByte(p)) {
            p = PastWord(p, pTextEnd);
        } else if (p[0] == '/' && p[1] == '*') {
            const char* pEnd = std::strstr(p + 2, "*/");
            if (!pEnd) break;
            p = pEnd + 2;
        } else if (p[0] == '/' && p[1] == '/') {
            const char* pLf = std::strchr(p, '\n');
            if (!pLf) break;
            p = pLf + 1;
        } else if (*p == '{') {
            p = AfterDescriptionLine(p + 1);
        } else if (*p++ == '}') {
            return p;
        }
    }
    bToEnd = true;
    return pTextEnd;
}

// Calls fn(first, end) for the number of each problem header in [pFrom, pTo): a line whose first
// token is a number (a digit, then letters, digits, "^" or "_", followed by a blank, "#", "{",
// a comment or the end), outside comments and description lines. pFrom itself counts as a line
// start only with bAtLineStart. A "/*" that does not close before pTo hides nothing: what
// follows it is what the read left unread.
template <typename Fn>
void ForEachHeader(const char* pFrom, const char* pTo, bool bAtLineStart, Fn&& fn) {
    bool bLineStart = bAtLineStart;
    const char* p = pFrom;
    // No "/*" after the last "*/" closes: those are not searched for one, so that a text of many
    // of them costs its length once.
    const std::size_t nLastClose = std::string_view(pFrom, std::size_t(pTo - pFrom)).rfind("*/");
    const char* const pLastClose = nLastClose == std::string_view::npos ? pFrom : pFrom + nLastClose;
    while (p < pTo) {
        if (bLineStart) {
            bLineStart = false;
            while (p < pTo && (*p == ' ' || *p == '\t')) ++p;
            if (p < pTo && *p >= '0' && *p <= '9') {
                // The number as the lexer reads it: an identifier, ended by a blank, "#", "{" or
                // a comment (anything else makes the line no header the reader would take).
                const char* e = std::min(LexerIdentifierEnd(p), pTo);
                if (e == pTo || LexerBlankLength(e) != 0 || *e == '#' || *e == '{' || *e == '/') fn(p, e);
                p = e;
            }
            continue;
        }
        if (IsLexerWordByte(p)) {
            p = PastWord(p, pTo);
        } else if (*p == '\n') {
            bLineStart = true;
            ++p;
        } else if (p[0] == '/' && p + 1 < pTo && p[1] == '*') {
            const char* pEnd = p + 2 <= pLastClose ? std::strstr(p + 2, "*/") : nullptr;
            p = pEnd && pEnd + 2 <= pTo ? pEnd + 2 : p + 2;
        } else if (p[0] == '/' && p + 1 < pTo && p[1] == '/') {
            while (p < pTo && *p != '\n') ++p;
        } else if (*p == '{') {
            // A description line right after the bracket (a comment between them is too rare to
            // be looked through here).
            const char* q = p + 1;
            while (q < pTo && (*q == ' ' || *q == '\t' || *q == '\n')) ++q;
            q = q < pTo && *q != '/' ? std::min(AfterDescriptionLine(p + 1), pTo) : p + 1;
            bLineStart = q > p + 1 && q[-1] == '\n';
            p = q > p + 1 ? q : p + 1;
        } else {
            ++p;
        }
    }
}

// The number a header's digits give, when a problem can have it.
std::optional<std::int32_t> HeaderNumber(const char* p, const char* e) noexcept {
    const long long n = ToNumber(std::string_view(p, std::size_t(e - p)));
    return n <= 0x7FFFFFFFLL ? std::optional(std::int32_t(n)) : std::nullopt;
}

constexpr std::int32_t kNumberNotRead = std::numeric_limits<std::int32_t>::min();

// The numbers read from one text, to tell a repeated one. Numbers that rise (the usual file)
// go to the end of a sorted vector, the others to a set: a file of millions is one block, freed
// at once. A node per problem held the end of a large read for a tenth of a second, freeing them
// and then gathering the freed nodes at the next large allocation, with a stop already waiting.
class TNumbersRead {
public:
    // False when n was read before.
    bool Insert(std::int32_t n) {
        if (m_setGivenUp.erase(n) != 0) return true;
        if (m_vRising.empty() || n > m_vRising.back()) {
            m_vRising.push_back(n);
            return true;
        }
        if (std::binary_search(m_vRising.begin(), m_vRising.end(), n)) return false;
        return m_setOthers.insert(n).second;
    }
    [[nodiscard]] bool Contains(std::int32_t n) const {
        if (m_setGivenUp.contains(n)) return false;
        return std::binary_search(m_vRising.begin(), m_vRising.end(), n) || m_setOthers.contains(n);
    }
    // False when n was not read. A number given up is marked, not taken out of the vector: a
    // file may give up many, each would move the rest of the vector.
    bool Erase(std::int32_t n) { return Contains(n) && m_setGivenUp.insert(n).second; }

private:
    std::vector<std::int32_t> m_vRising;
    std::set<std::int32_t> m_setOthers;   // each below a number of m_vRising read before it
    std::set<std::int32_t> m_setGivenUp;  // read, then given up to an unread problem of the number
};

// The observer of a file's reading (SetProblemReadObserver).
std::function<void(const TProblemReadProgress&)>& ProblemReadObserver() {
    static std::function<void(const TProblemReadProgress&)> fn;
    return fn;
}

// How each line of a text ended in its file, by the line feeds of the text the lexer reads: a
// save writes what it could not read as the file held it, its carriage returns too. Two bits a
// line, and none at all for a file whose lines all end in a line feed.
class TLineEnds {
public:
    enum class TEnd : std::uint8_t { Lf, CrLf, Cr };
    // The end of the next line feed of the lexer's text (they come in order).
    void Add(TEnd e) {
        m_vCrLf.push_back(e == TEnd::CrLf);
        m_vCr.push_back(e == TEnd::Cr);
    }
    // nLineFeed: how many line feeds stand before it in the lexer's text.
    [[nodiscard]] TEnd EndOf(std::size_t nLineFeed) const noexcept {
        if (nLineFeed >= m_vCrLf.size()) return TEnd::Lf;
        return m_vCrLf[nLineFeed] ? TEnd::CrLf : m_vCr[nLineFeed] ? TEnd::Cr : TEnd::Lf;
    }
    [[nodiscard]] bool AllLineFeeds() const noexcept { return m_vCrLf.empty(); }

private:
    std::vector<bool> m_vCrLf, m_vCr;
};

// The text as the lexer reads it: "\r\n" line ends as "\n", and so is a lone "\r" (the line end
// of old Macintosh files); how each line ended goes to ends. A zero byte would end the text early
// for the lexer: it is no part of a problem file.
std::string TextModeLines(std::string sText, TLineEnds& ends) {
    // A text without carriage returns is still copied: the read's memory stays what it was (the
    // file's buffer freed here lets the allocator keep the problems' many small blocks compact).
    const bool bAnyCr = sText.find('\r') != std::string::npos;
    std::string sNormal;
    sNormal.reserve(sText.size());
    for (std::size_t i = 0; i < sText.size(); ++i) {
        // A file of hundreds of MiB takes a while here too: a stop is not kept waiting.
        if ((i & 0xFFFFF) == 0xFFFFF && platform::IsReadStopRequested()) throw std::string("reading was stopped");
        if (sText[i] == '\n') {
            if (bAnyCr) ends.Add(TLineEnds::TEnd::Lf);
        } else if (sText[i] == '\r') {
            const bool bCrLf = i + 1 < sText.size() && sText[i + 1] == '\n';
            ends.Add(bCrLf ? TLineEnds::TEnd::CrLf : TLineEnds::TEnd::Cr);
            i += bCrLf ? 1 : 0;
            sNormal += '\n';
            continue;
        }
        sNormal += sText[i];
    }
    sText.clear();
    sText.shrink_to_fit();
    return sNormal;
}

// A zero byte would end the text early for the lexer. Each one is replaced by a byte the lexer
// takes for a token of its own (so a parse that meets it fails there) and its place is kept: the
// problem that holds it is not read, and its kept text gets the zero byte back.
constexpr char kZeroByteStandIn = '\x01';
const std::string kZeroByteMessage = "Unexpected zero byte in the file.";

std::vector<std::size_t> StandInForZeroBytes(std::string& sText) {
    std::vector<std::size_t> vZeros;
    for (std::size_t i = sText.find('\0'); i != std::string::npos; i = sText.find('\0', i + 1)) {
        vZeros.push_back(i);
        sText[i] = kZeroByteStandIn;
    }
    return vZeros;
}

// The first byte of [p, e) that is no part of a valid UTF-8 sequence, or null. ASCII is passed
// over byte by byte, each other sequence checked alone: a file is mostly ASCII.
const char* FirstByteNotUtf8(const char* p, const char* e) noexcept {
    while (p < e) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            ++p;
            continue;
        }
        const std::ptrdiff_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (e - p < n || !platform::IsValidUtf8(std::string_view(p, std::size_t(n)))) return p;
        p += n;
    }
    return nullptr;
}

bool IsUtf8Text(std::string_view s) noexcept { return !FirstByteNotUtf8(s.data(), s.data() + s.size()); }

// The problem text of a file without the UTF-8 mark with each line that is not UTF-8 read from
// the code page: an old program's tag and a description pasted in UTF-8 beside it are both read
// as written, neither garbled into the other's encoding.
std::string CodePageLinesToUtf8(std::string_view s) {
    std::string sOut;
    sOut.reserve(s.size() + s.size() / 2);
    for (std::size_t nStart = 0; nStart < s.size();) {
        const std::size_t nLf = s.find('\n', nStart);
        const std::size_t nEnd = nLf == std::string_view::npos ? s.size() : nLf + 1;
        const std::string_view sLine = s.substr(nStart, nEnd - nStart);
        if (IsUtf8Text(sLine)) sOut += sLine;
        else sOut += platform::AnsiToUtf8(sLine);
        nStart = nEnd;
    }
    return sOut;
}

// What a read says of a UTF-16 file cut in the middle of a character, and of a problem that holds
// half of one.
constexpr std::string_view kUtf16OddByteNote = "the file is UTF-16 text cut in the middle of a character: its last byte is not read";
constexpr std::string_view kHalfCharacterMessage = " is half of a UTF-16 character, and its other half is missing.";

// Half a UTF-16 character as Utf16ToUtf8 writes it, at p (before e): its code, or none.
std::optional<std::uint32_t> LoneSurrogateAt(const char* p, const char* e) noexcept {
    if (e - p < 3) return std::nullopt;
    const auto b0 = static_cast<unsigned char>(p[0]), b1 = static_cast<unsigned char>(p[1]),
               b2 = static_cast<unsigned char>(p[2]);
    if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) return std::nullopt;
    return 0xD000u | (std::uint32_t(b1 & 0x3F) << 6) | (b2 & 0x3Fu);
}

// Why a problem of a file that says UTF-8 (or is UTF-16) is not read, its first bad byte at p.
std::string NotUtf8Message(const char* p, const char* e) {
    char sz[16];
    if (const std::optional<std::uint32_t> oHalf = LoneSurrogateAt(p, e)) {
        std::snprintf(sz, sizeof sz, "U+%04X", unsigned(*oHalf));
        return sz + std::string(kHalfCharacterMessage);
    }
    std::snprintf(sz, sizeof sz, "0x%02X", unsigned(static_cast<unsigned char>(*p)));
    return std::string("Byte ") + sz + " is not UTF-8, as the file's mark says its text is.";
}

// What the reader takes of a text in UTF-16 (by its byte-order mark, or plainly so without one):
// its UTF-8 form, the mark dropped; the text is then read as one that says UTF-8 (bUtf16 set).
// A cut file's last odd byte is not read (bOddByte set), and half a character stays in the problem
// that holds it: a file in UTF-16 is read as far as it goes, as one in UTF-8 is. UTF-32 is refused
// by name: a read of its bytes as narrow text would give nothing but faults.
std::string FromUtf16(std::string sText, bool& bUtf16, std::optional<bool>* pUnmarkedLittle, bool& bOddByte) {
    // A text in UTF-16 (what editors write as "Unicode") is read in its UTF-8 form: a lexer of
    // bytes would meet a zero byte after each ASCII letter.
    bUtf16 = false;
    bOddByte = false;
    if (platform::HasUtf32Mark(sText)) throw std::string("The file is UTF-32 text, which is not read: save it as UTF-8.");
    const platform::TUtf16Mark eMark = platform::Utf16MarkOf(sText);
    bool bLittle = eMark == platform::TUtf16Mark::Little;
    std::size_t nMark = 2;
    if (eMark == platform::TUtf16Mark::None) {
        const std::optional<bool> obLittle = platform::UnmarkedUtf16Order(sText);
        if (!obLittle) return sText;
        if (pUnmarkedLittle) *pUnmarkedLittle = obLittle;
        bLittle = *obLittle;
        nMark = 0;
    }
    bUtf16 = true;
    bOddByte = (sText.size() - nMark) % 2 != 0;
    std::string sUtf8 = platform::Utf16ToUtf8(std::string_view(sText).substr(nMark), bLittle);
    sText.clear();
    sText.shrink_to_fit();
    return sUtf8;
}

// Past the mark that says UTF-8 (a byte-order mark, or the "UTF-8" line). A text without one is
// in the system's code page, which here is UTF-8; an older file in the code page of the Windows
// program may hold problems in that code page beside problems in UTF-8 (a problem pasted into
// it): each problem is decided alone, by the reader (ReadAsCodePage). The lexer sees the text's
// bytes (ASCII is the same in both). bMarked: the text said UTF-8.
const char* AfterEncodingMark(std::string& sText, bool& bMarked) {
    const char* p = sText.c_str();
    bool bUtf8 = false;
    if (StartsWith(p, "\xEF\xBB\xBF")) {
        p += 3;
        bUtf8 = true;
    }
    const char* pAfterMark = p;
    while (*p == ' ' || *p == '\t') ++p;
    if (std::strncmp(p, "UTF-8", 5) == 0) {
        bUtf8 = true;
        p += 5;
    } else {
        p = pAfterMark;
    }
    bMarked = bUtf8;
    return p;
}

// The lines longer than a problem's line may be (offsets of their starts and ends), in one pass
// over the text of "\n" line ends. A problem that holds one is not read but kept as text.
using TLongLines = std::vector<std::pair<std::size_t, std::size_t>>;
TLongLines LongLines(const std::string& sText) {
    TLongLines vLong;
    for (std::size_t nStart = 0; nStart < sText.size();) {
        std::size_t nEnd = sText.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = sText.size();
        if (nEnd - nStart > kMaxProblemLineBytes) vLong.emplace_back(nStart, nEnd);
        nStart = nEnd + 1;
    }
    return vLong;
}


// The start of the first long line that reaches into [pFrom, pTo) of the text at pText, or null.
const char* LongLineIn(const TLongLines& v, const char* pText, const char* pFrom, const char* pTo) {
    const std::size_t nFrom = std::size_t(pFrom - pText), nTo = std::size_t(pTo - pText);
    const auto it = std::lower_bound(v.begin(), v.end(), std::pair(nFrom, std::size_t(0)),
                                     [](const auto& a, const auto& b) { return a.second < b.first; });
    return it != v.end() && it->first < nTo ? pText + std::max(it->first, nFrom) : nullptr;
}


// The "//!default" clauses at the head of the text, as they stand (a line each): they are
// written back with the problems that cannot be read. Only such a line is a clause: any other
// token (one the lexer refuses as well) ends them and is read as a problem. A clause that is
// malformed fails the whole read, with its line.
std::string ReadHeadClauses(const char*& p, TLineCounter& lines, TDefaultOptionsMap& mapDefaults) {
    std::string sHeadClauses;
    for (const char* pClause = p;; pClause = p) {
        std::string sToken;
        try {
            const char* q = p;
            sToken = ReadToken(q, false, true);
        } catch (const std::string&) {
            break;
        }
        try {
            if (!ParseDefaultClause(p, mapDefaults)) break;
        } catch (const std::string& s) {
            pClause = SkipLexerBlanks(pClause);
            throw s + " (line " + std::to_string(lines.LineAt(pClause)) + ")";
        }
        sHeadClauses += sToken + "\n";
    }
    return sHeadClauses;
}

// What a read does with the problems it cannot read: names each in the report (or, without a
// report, fails with the first), keeps its text when the report asks for it, and remembers the
// numbers they hold, which no read problem keeps.
class TUnreadProblemsOfRead {
public:
    TUnreadProblemsOfRead(TProblemReadReport* pReport, TLineCounter& lines) noexcept
        : m_pReport(pReport), m_lines(lines), m_bKeepUnread(pReport && pReport->m_bKeepUnread),
          m_szSkipped(m_bKeepUnread ? "" : " (skipped)") {}

    [[nodiscard]] bool KeepsTexts() const noexcept { return m_bKeepUnread; }
    [[nodiscard]] const char* SkippedNote() const noexcept { return m_szSkipped; }
    [[nodiscard]] bool HoldsNumber(std::int32_t n) const { return m_setUnread.contains(n); }
    [[nodiscard]] std::int32_t HighestNumber() const noexcept {
        return m_setUnread.empty() ? std::numeric_limits<std::int32_t>::min() : *m_setUnread.rbegin();
    }
    // The numbers of the headers not read, with their lines, in the order met.
    [[nodiscard]] const std::vector<std::pair<std::int32_t, std::size_t>>& Numbers() const noexcept {
        return m_vNumbers;
    }

    // A problem was read: the next unread text stands after it. bKept: under its own number.
    void ProblemRead(std::int32_t nId, bool bKept) noexcept {
        m_pLastUnreadEnd = nullptr;
        if (bKept) m_nLastKept = nId;
    }

    // A comment opened at pOpen that never closes hides the rest of the text: each problem in it
    // is named, and the whole of it kept.
    void KeepUnclosedComment(const char* pOpen) {
        const std::string sReason =
            "the comment opened at line " + std::to_string(m_lines.LineAt(pOpen)) + " is not closed";
        std::vector<std::int32_t> vInner;
        const char* const pEnd = pOpen + std::strlen(pOpen);
        if (const std::size_t nNamed = NameHeaders(pOpen + 2, pEnd, false, sReason, vInner); nNamed != 0)
            Keep(pOpen, pEnd, std::nullopt, std::move(vInner), nNamed, true);
    }

    // A bad problem from pStart, failed at pFailure: named with its reason, skipped as far as it
    // would have been read, and the headers in its text named too. Returns where the read goes on.
    // pWhere: the place the message names, when not the failure's; pKnownEnd: where the problem
    // ends, when the parser read it whole (a fault found after the read).
    const char* SkipBadProblem(const char* pStart, const char* pFailure, std::optional<std::int32_t> nId,
                               const std::string& sMessage, const char* pWhere = nullptr,
                               const char* pKnownEnd = nullptr) {
        const std::string sWhere = WhereInFile(nId, m_lines.LineAt(pWhere ? pWhere : pFailure));
        if (!m_pReport) throw sMessage + " (" + sWhere + ")";
        // Only a text that starts with a number is a problem: other text ("FEN" alone, a word
        // after a block) is kept as it stands and said, but counts as no problem and takes no
        // number. It is its line: a problem on the next line is read, and the line reads back
        // alone whatever a save puts after it.
        const bool bHeader = *pStart >= '0' && *pStart <= '9';
        bool bToEnd = false;
        const char* pNext = nullptr;
        if (bHeader) {
            pNext = pKnownEnd ? pKnownEnd
                              : tarnwick::SkipBadProblem(pStart, pFailure, m_pTextEnd,
                                                         IsLastTokenAClosingBracketEndingAt(pFailure), bToEnd);
            m_pReport->AddSkipped(sWhere + ": " + sMessage + m_szSkipped);
        } else {
            const char* pLf = std::strchr(pStart, '\n');
            pNext = pLf ? pLf + 1 : pStart + std::strlen(pStart);
            m_pReport->AddWarning(WhereInFile(std::nullopt, m_lines.LineAt(pStart)) +
                                             ": text outside any problem: " + sMessage +
                                             (m_bKeepUnread ? " (kept as it stands)" : " (skipped)"));
        }
        if (nId) HoldNumber(*nId, m_lines.LineAt(pStart));
        const std::string sInside = "inside the unread text of " +
                                    (nId ? "problem " + std::to_string(*nId)
                                         : "line " + std::to_string(m_lines.LineAt(pStart)));
        std::vector<std::int32_t> vInner;
        const std::size_t nInner = NameHeaders(pStart, pNext, false, sInside, vInner);
        Keep(pStart, pNext, nId, std::move(vInner), (bHeader ? 1 : 0) + nInner, bToEnd);
        return pNext;
    }

    // The places of the zero bytes of the text that starts at pText, stood in for while it is read.
    void SetZeroBytes(const char* pText, const char* pTextEnd, const std::vector<std::size_t>& vZeros) noexcept {
        m_pText = pText;
        m_pTextEnd = pTextEnd;
        m_pvZeros = &vZeros;
    }

    // The first zero byte in [pFrom, pTo), or null.
    [[nodiscard]] const char* ZeroByteIn(const char* pFrom, const char* pTo) const noexcept {
        if (!m_pvZeros) return nullptr;
        const auto it = std::lower_bound(m_pvZeros->begin(), m_pvZeros->end(), std::size_t(pFrom - m_pText));
        return it != m_pvZeros->end() && m_pText + *it < pTo ? m_pText + *it : nullptr;
    }

    // The text has no UTF-8 mark: a kept text that is not UTF-8 is in the code page.
    void SetUnmarked() noexcept { m_bUnmarked = true; }
    // How the lines of the text ended in the file.
    void SetLineEnds(const TLineEnds& ends) noexcept { m_pLineEnds = &ends; }

private:
    // As the file holds it, byte for byte: its line ends, its zero bytes and its encoding (a text of
    // a file without the mark that is not UTF-8 is in the code page, and a save writes it so), so
    // that a save gives the user back what they wrote, whatever a read of it makes of it.
    [[nodiscard]] std::string TextOf(const char* pFrom, const char* pTo) const {
        const char* z = ZeroByteIn(pFrom, pTo);
        const bool bLineEnds = m_pLineEnds && !m_pLineEnds->AllLineFeeds();
        if (!z && !bLineEnds) return std::string(pFrom, pTo);
        const std::size_t nFirstLineFeed = bLineEnds ? m_lines.LineAt(pFrom) - 1 : 0;
        // Its size first: a file of millions of kept texts holds each in no more than it needs.
        std::size_t nSize = std::size_t(pTo - pFrom), nLineFeed = nFirstLineFeed;
        if (bLineEnds)
            for (const char* q = pFrom; (q = static_cast<const char*>(std::memchr(q, '\n', std::size_t(pTo - q)))); ++q)
                nSize += m_pLineEnds->EndOf(nLineFeed++) == TLineEnds::TEnd::CrLf ? 1 : 0;
        std::string s;
        s.reserve(nSize);
        nLineFeed = nFirstLineFeed;
        for (const char* q = pFrom; q < pTo; ++q) {
            if (q == z) {
                s += '\0';
                z = ZeroByteIn(z + 1, pTo);
            } else if (*q == '\n' && bLineEnds) {
                switch (m_pLineEnds->EndOf(nLineFeed++)) {
                case TLineEnds::TEnd::CrLf: s += "\r\n"; break;
                case TLineEnds::TEnd::Cr: s += '\r'; break;
                case TLineEnds::TEnd::Lf: s += '\n'; break;
                }
            } else {
                s += *q;
            }
        }
        return s;
    }

    // How the line of a kept text's end ended in the file: the blanks after it and its line end
    // as the file had them ("\r\n", "\r", "\n"), or all that is left when only blanks follow to
    // the file's end (nothing at all when the file ends right there). None when more text follows
    // on that line: a save then starts a line of its own after it.
    [[nodiscard]] std::optional<std::string> LineEndAfter(const char* pEnd) const {
        if (!m_pTextEnd) return std::nullopt;
        const char* q = pEnd;
        while (q < m_pTextEnd && (*q == ' ' || *q == '\t')) ++q;
        if (q < m_pTextEnd && *q != '\n') return std::nullopt;
        const char* pRest = q;
        while (pRest < m_pTextEnd && (*pRest == ' ' || *pRest == '\t' || *pRest == '\n')) ++pRest;
        if (pRest == m_pTextEnd) return TextOf(pEnd, m_pTextEnd);
        return TextOf(pEnd, q + 1);
    }

    // The number of a header not read, at its line: no read problem keeps it.
    void HoldNumber(std::int32_t nId, std::size_t nLine) {
        m_vNumbers.emplace_back(nId, nLine);
        m_setUnread.insert(nId);
    }

    // Names each header in [pFrom, pTo) as unread for sReason; their numbers go to vIds.
    std::size_t NameHeaders(const char* pFrom, const char* pTo, bool bAtLineStart, const std::string& sReason,
                            std::vector<std::int32_t>& vIds) {
        std::size_t nNamed = 0;
        ForEachHeader(pFrom, pTo, bAtLineStart, [&](const char* q, const char* e) {
            const std::optional<std::int32_t> nId = HeaderNumber(q, e);
            const std::size_t nLine = m_lines.LineAt(q);
            const std::string sWhere = WhereInFile(nId, nLine);
            if (!m_pReport) throw sReason + " (" + sWhere + ")";
            m_pReport->AddSkipped(sWhere + ": " + sReason + m_szSkipped);
            if (nId) {
                vIds.push_back(*nId);
                HoldNumber(*nId, nLine);
            }
            ++nNamed;
        });
        return nNamed;
    }

    void Keep(const char* pFrom, const char* pTo, std::optional<std::int32_t> nId, std::vector<std::int32_t> vInnerIds,
              std::size_t nProblems, bool bToEnd) {
        if (!m_bKeepUnread) return;
        // The blanks after its block belong to the file's layout, not to the problem.
        pTo = SkipLexerBlanksBack(pFrom, pTo);
        // Its comments go back into the file with it, and so do those before it, up to the text
        // kept before it.
        ForgetNotedComments(m_pLastUnreadEnd ? m_pLastUnreadEnd : pFrom, pTo);
        TUnreadProblem unread{TextOf(pFrom, pTo), nId, m_nLastKept, std::move(vInnerIds), nProblems, bToEnd};
        if (m_pLastUnreadEnd) unread.m_osAfterPrevious = TextOf(m_pLastUnreadEnd, pFrom);
        unread.m_osLineEnd = LineEndAfter(pTo);
        unread.m_bCodePage = m_bUnmarked && (!IsUtf8Text(unread.m_sText) ||
                                             (unread.m_osAfterPrevious && !IsUtf8Text(*unread.m_osAfterPrevious)));
        m_pReport->m_vUnread.push_back(std::move(unread));
        m_pLastUnreadEnd = pTo;
    }

    TProblemReadReport* m_pReport;
    TLineCounter& m_lines;
    const bool m_bKeepUnread;
    const char* const m_szSkipped;
    // The numbers of the headers the read did not read, with their lines: no read problem keeps
    // one of them, and a renumbered one goes above them all.
    std::vector<std::pair<std::int32_t, std::size_t>> m_vNumbers;
    std::set<std::int32_t> m_setUnread;
    // The number of the last problem read that kept it: where a bad one after it stands.
    std::optional<std::int32_t> m_nLastKept;
    // The end of the last kept text while no problem was read after it: what lies between it and
    // the next kept text is kept with that one, so that a save writes the file's unread stretch
    // as it stood, not its pieces on lines of their own.
    const char* m_pLastUnreadEnd = nullptr;
    const char* m_pText = nullptr;
    const char* m_pTextEnd = nullptr;
    const std::vector<std::size_t>* m_pvZeros = nullptr;
    const TLineEnds* m_pLineEnds = nullptr;
    bool m_bUnmarked = false;
};

// A problem whose number another holds, numbered once the whole file is read.
template <typename TValue>
struct TRepeatedProblem {
    TValue m_value;
    std::int32_t m_nId;
    std::size_t m_nLine;
    std::string m_sWhy;   // the warning up to ": kept as problem N"
};

// A repeated number loses no problem: the later one is kept under a number above every number
// of the file, read or not. When none is left, the problem is kept as the text a save writes of
// it and named; the file still opens. It is written after the problems (after the one of the
// highest number), so that the next read meets its number's holder first again.
template <typename TMap, typename FnRenumber, typename FnText>
void RenumberRepeatedProblems(std::vector<TRepeatedProblem<typename TMap::mapped_type>>& vRepeated, TMap& map,
                              const TUnreadProblemsOfRead& unread, bool bConsole, TProblemReadReport* pReport,
                              FnRenumber&& fnRenumber, FnText&& fnText) {
    const std::int32_t nHighestUnread = unread.HighestNumber();
    std::vector<TUnreadProblem> vNoNumberLeft;
    for (auto& [value, nOld, nLine, sWhy] : vRepeated) {
        const std::int32_t nHighest = std::max(map.empty() ? 0 : map.rbegin()->first, nHighestUnread);
        if (nHighest == std::numeric_limits<std::int32_t>::max()) {
            const std::string sWhere = WhereInFile(nOld, nLine);
            const std::string sMessage = sWhy + " and no higher number is free";
            if (!pReport) throw sMessage + " (" + sWhere + ")";
            pReport->AddSkipped(sWhere + ": " + sMessage + unread.SkippedNote());
            if (unread.KeepsTexts()) {
                std::string sKept = fnText(value);
                const std::size_t nFirst = sKept.find_first_not_of('\n');
                sKept = nFirst == std::string::npos ? std::string() : sKept.substr(nFirst);
                while (!sKept.empty() && IsLexerBlank(sKept.back())) sKept.pop_back();
                vNoNumberLeft.push_back({std::move(sKept), nOld, nHighest, {}, 1, false});
            }
            continue;
        }
        const std::int32_t nNew = std::max(nHighest + 1, 1);
        fnRenumber(value, nOld, nNew);
        const std::string sWarning = sWhy + ": kept as problem " + std::to_string(nNew);
        const bool bNamed = !pReport || pReport->AddWarning(sWarning);
        if (bConsole && bNamed) std::printf("WARNING: %s.\n", sWarning.c_str());
        map[nNew] = std::move(value);
    }
    // In an order of their own (the order of the repeats depends on which of them the read met
    // first), so that a save and a read give the same order again.
    std::sort(vNoNumberLeft.begin(), vNoNumberLeft.end(), [](const TUnreadProblem& a, const TUnreadProblem& b) {
        return std::tie(a.m_nId, a.m_sText) < std::tie(b.m_nId, b.m_sText);
    });
    for (TUnreadProblem& u : vNoNumberLeft) pReport->m_vUnread.push_back(std::move(u));
}

// The reader proper, for either form of the map: a record per number, or the record's text.
// fnKeep turns a read problem into the map's value; fnRenumber gives a kept value a new number.
template <typename TMap, typename FnKeep, typename FnRenumber, typename FnText>
void ReadProblemsInto(std::string sText, TMap& map, bool bConsole, TProblemReadReport* pReport, FnKeep&& fnKeep,
                      FnRenumber&& fnRenumber, FnText&& fnText) {
    bool bUtf16 = false, bOddByte = false;
    std::optional<bool> obUnmarkedLittle;
    TLineEnds lineEnds;
    std::string sNormal = TextModeLines(FromUtf16(std::move(sText), bUtf16, &obUnmarkedLittle, bOddByte), lineEnds);
    auto warnOfWholeFile = [&](const std::string& sWarning) {
        const bool bNamed = !pReport || pReport->AddWarning(sWarning);
        if (bConsole && bNamed) std::printf("WARNING: %s.\n", sWarning.c_str());
    };
    if (obUnmarkedLittle)
        warnOfWholeFile(std::string("the file has no mark, yet its text is UTF-16 (") +
                        (*obUnmarkedLittle ? "little" : "big") + "-endian): read as UTF-16");
    if (bOddByte) warnOfWholeFile(std::string(kUtf16OddByteNote));
    if (pReport) pReport->m_bUtf16 = bUtf16;
    bool bMarkedUtf8 = false;
    const char* p = AfterEncodingMark(sNormal, bMarkedUtf8);
    bMarkedUtf8 = bMarkedUtf8 || bUtf16;
    const std::vector<std::size_t> vZeros = StandInForZeroBytes(sNormal);
    const TLongLines vLongLines = LongLines(sNormal);
    // Each problem is checked for bytes that are not UTF-8 only when the text holds any (one pass
    // over a good file, not one per problem): under the mark such a problem is not read, without
    // it the problem is read in the code page.
    const bool bCheckUtf8 = !IsUtf8Text(p);
    TLineCounter lines(sNormal.c_str());
    TDefaultOptionsMap mapDefaults;
    std::string sHeadClauses = ReadHeadClauses(p, lines, mapDefaults);
    std::vector<TRepeatedProblem<typename TMap::mapped_type>> vRepeated;
    TNumbersRead numbersRead;
    TUnreadProblemsOfRead unread(pReport, lines);
    unread.SetZeroBytes(sNormal.c_str(), sNormal.c_str() + sNormal.size(), vZeros);
    if (!bMarkedUtf8) unread.SetUnmarked();
    unread.SetLineEnds(lineEnds);
    const bool bNoteTags = !pReport || !pReport->m_bLeaveTagIndex;
    const TTagNoting noting(bNoteTags);
    const std::atomic<bool>* const pStop = pReport ? pReport->m_pStop : nullptr;
    const auto fnObserver = ProblemReadObserver();
    const auto fnTellProgress = [&] {
        if (fnObserver) fnObserver({map.size(), std::size_t(p - sNormal.c_str()), sNormal.size()});
    };
    for (unsigned nProblem = 1;; ++nProblem) {
        fnTellProgress();
        if (nProblem % kProblemsBetweenStopChecks == 0 &&
            ((pStop && pStop->load(std::memory_order_relaxed)) || platform::IsReadStopRequested()))
            throw "reading was stopped (line " + std::to_string(lines.LineAt(p)) + ")";
        const char* pOpen = nullptr;
        const char* const pStart = SkipBlanksAndComments(p, pOpen);
        if (pOpen) {
            unread.KeepUnclosedComment(pOpen);
            break;
        }
        if (!*pStart) break;
        const bool bLean = pReport && pReport->m_bLean;
        auto pProblem = bLean ? std::make_unique<TChessProblem>(TChessProblem::TWithoutEngineData{})
                              : std::make_unique<TChessProblem>();
        pProblem->m_nId = kNumberNotRead;
        auto numberRead = [&] {
            return pProblem->m_nId != kNumberNotRead ? std::optional(pProblem->m_nId) : std::nullopt;
        };
        std::vector<TReadNote> vNotes;
        // A problem that does not read is refused for the first cause the user can act on: a zero
        // byte, else a line too long to be read (which one line of a problem can be as well as a
        // description line), else what the parser found.
        const auto fnSkipFailed = [&](const std::string& sMessage) {
            const char* const pReadTo = std::max(p, pStart + 1);
            if (const char* pZero = unread.ZeroByteIn(pStart, pReadTo))
                return unread.SkipBadProblem(pStart, p, numberRead(), kZeroByteMessage, pZero);
            if (const char* pLong = LongLineIn(vLongLines, sNormal.c_str(), pStart, pReadTo))
                return unread.SkipBadProblem(pStart, p, numberRead(), LongLineMessage(), pLong);
            return unread.SkipBadProblem(pStart, p, numberRead(), sMessage);
        };
        try {
            ParseProblemAt(*pProblem, p, true, mapDefaults, &vNotes);
        } catch (const std::string& sMessage) {
            p = fnSkipFailed(sMessage);
            continue;
        } catch (const ChessException& e) {
            p = fnSkipFailed(e.GetText());
            continue;
        }
        // Read whole, yet not as written: a zero byte (in its description or a comment), or bytes
        // that are not UTF-8 in a file that says it is, would come back as other text.
        if (const char* pZero = unread.ZeroByteIn(pStart, p)) {
            p = unread.SkipBadProblem(pStart, p, numberRead(), kZeroByteMessage, pZero, p);
            continue;
        }
        if (const char* pLong = LongLineIn(vLongLines, sNormal.c_str(), pStart, p)) {
            p = unread.SkipBadProblem(pStart, p, numberRead(), LongLineMessage(), pLong, p);
            continue;
        }
        const char* pBad = bCheckUtf8 ? FirstByteNotUtf8(pStart, p) : nullptr;
        if (pBad && !bMarkedUtf8) {
            // Its text read again, its lines that are not UTF-8 from the code page; the cursor stays
            // where the first read ended.
            std::string sConverted = CodePageLinesToUtf8(std::string_view(pStart, std::size_t(p - pStart)));
            auto pAgain = bLean ? std::make_unique<TChessProblem>(TChessProblem::TWithoutEngineData{})
                                : std::make_unique<TChessProblem>();
            std::vector<TReadNote> vNotesAgain;
            const char* q = sConverted.c_str();
            try {
                ParseProblemAt(*pAgain, q, true, mapDefaults, &vNotesAgain);
            } catch (const std::string& sMessage) {
                p = unread.SkipBadProblem(pStart, p, numberRead(), sMessage, pBad, p);
                continue;
            } catch (const ChessException& e) {
                p = unread.SkipBadProblem(pStart, p, numberRead(), e.GetText(), pBad, p);
                continue;
            }
            pProblem = std::move(pAgain);
            // Its places are in the converted text: the notes name the problem's header.
            vNotes.clear();
            for (TReadNote& note : vNotesAgain) vNotes.push_back({nullptr, std::move(note.m_sText)});
            vNotes.push_back({nullptr, std::string(kReadAsCodePageNote) + ": its text is not UTF-8"});
            pBad = nullptr;
        }
        if (pBad) {
            p = unread.SkipBadProblem(pStart, p, numberRead(), NotUtf8Message(pBad, sNormal.c_str() + sNormal.size()),
                                      pBad, p);
            continue;
        }
        const std::int32_t nId = pProblem->m_nId;
        // The file's "Main variant" is the main one: in a window of another language a variant
        // the user named with that language's main name steps aside for it.
        if (const std::wstring sMoved = MoveMainVariantName(pProblem->m_mapVariants, MainVariantNames[1],
                                                                  MainVariantName(GetLanguageIndex()));
            !sMoved.empty())
            vNotes.push_back({nullptr, "variant \"" + platform::WideToUtf8(MainVariantName(GetLanguageIndex())) +
                                           "\" is named twice: the later one is kept as \"" +
                                           platform::WideToUtf8(sMoved) + "\""});
        for (const TReadNote& note : vNotes) {
            const std::size_t nLine = lines.LineAt(note.m_pWhere ? note.m_pWhere : pStart);
            const std::string sWarning = WhereInFile(nId, nLine) + ": " + note.m_sText;
            const bool bNamed = !pReport || pReport->AddWarning(sWarning);
            if (bConsole && bNamed) std::printf("WARNING: %s.\n", sWarning.c_str());
        }
        RenameMainVariantForLanguage(pProblem->m_mapVariants, GetLanguageIndex());
        if (bNoteTags)
            TranslateProblemTags(*pProblem, GetLanguageIndex());
        else
            ApplyTagTranslation(pProblem->m_setTags, TranslateTags(pProblem->m_setTags, GetLanguageIndex()));
        if (numbersRead.Contains(nId) || unread.HoldsNumber(nId)) {
            const std::size_t nLine = lines.LineAt(pStart);
            const std::string sOf = numbersRead.Contains(nId) ? "an earlier problem" : "a problem that cannot be read";
            vRepeated.push_back({fnKeep(std::move(pProblem)), nId, nLine,
                                 "problem " + std::to_string(nId) + " at line " + std::to_string(nLine) +
                                     " repeats the number of " + sOf});
            unread.ProblemRead(nId, false);
            continue;
        }
        numbersRead.Insert(nId);
        // A number already in the map from before this text is replaced (a file read again).
        map[nId] = fnKeep(std::move(pProblem));
        unread.ProblemRead(nId, true);
        if (bConsole) std::printf("Problem %d read from file.\n", nId);
    }
    fnTellProgress();
    // A problem read before an unread one of its number gives the number up as well.
    for (const auto& [nId, nLine] : unread.Numbers()) {
        if (!numbersRead.Erase(nId)) continue;
        auto node = map.extract(nId);
        vRepeated.push_back({std::move(node.mapped()), nId, nLine,
                             "problem " + std::to_string(nId) + " has the number of a problem at line " +
                                 std::to_string(nLine) + " that cannot be read"});
    }
    RenumberRepeatedProblems(vRepeated, map, unread, bConsole, pReport, fnRenumber, fnText);
    // The clauses at the head of the file apply to the problems kept as text too: they go back
    // with them (read problems carry what the clauses gave them).
    if (unread.KeepsTexts() && !sHeadClauses.empty() && !pReport->m_vUnread.empty()) {
        sHeadClauses.pop_back();
        TUnreadProblem head{std::move(sHeadClauses), std::nullopt, std::nullopt, {}, 0, false};
        head.m_bHeadClauses = true;
        pReport->m_vUnread.insert(pReport->m_vUnread.begin(), std::move(head));
    }
}

}  // namespace

void SetProblemReadObserver(std::function<void(const TProblemReadProgress&)> fnRead) {
    ProblemReadObserver() = std::move(fnRead);
}

void ReadProblemText(std::string sText, TProblemMap& map, bool bConsole, TProblemReadReport* pReport) {
    TCommentTally tally;
    ReadProblemsInto(
        std::move(sText), map, bConsole, pReport, [](std::unique_ptr<TChessProblem> p) { return p; },
        [](std::unique_ptr<TChessProblem>& p, std::int32_t, std::int32_t nNew) { p->m_nId = nNew; },
        [](const std::unique_ptr<TChessProblem>& p) { return ProblemToFileText(*p, true); });
    if (pReport != nullptr) pReport->m_nDroppedComments = tally.Count();
}

void ReadProblemTextAsTexts(std::string sText, TProblemTextMap& map, TProblemReadReport* pReport) {
    TProblemReadReport report;
    if (pReport == nullptr) pReport = &report;
    pReport->m_bLean = true;
    ReadProblemsInto(
        std::move(sText), map, false, pReport,
        [](std::unique_ptr<TChessProblem> p) { return ProblemToFileText(*p, true); },
        [](std::string& s, std::int32_t nOld, std::int32_t nNew) {
            // The writer's text starts with an empty line and the number.
            s = "\n" + std::to_string(nNew) + s.substr(1 + std::to_string(nOld).size());
        },
        [](const std::string& s) { return s; });
}

namespace {

// A problem of a read in turn: its record until it is handed on, or none and the number it was
// handed under (it takes another number at the end of the read).
struct TProblemInTurn {
    std::unique_ptr<TChessProblem> m_pProblem;
    std::int32_t m_nHandedAs = 0;
};

// The reader's map for a read in turn: each problem put in is handed on at once and only its
// number kept, as the reader asks of its map (the highest, and the numbers given up at the end).
class TProblemsInTurn {
public:
    using mapped_type = TProblemInTurn;
    explicit TProblemsInTurn(const TEachProblemRead& fnEach) : m_fnEach(fnEach) {}
    struct TSlot {
        TProblemsInTurn& m_sink;
        std::int32_t m_nId;
        TSlot& operator=(TProblemInTurn value) {
            m_sink.m_numbers[m_nId] = true;
            if (value.m_pProblem) value.m_pProblem->m_nId = m_nId;
            m_sink.m_fnEach(m_nId, value.m_pProblem.get(), value.m_nHandedAs);
            return *this;
        }
    };
    struct TNode {
        TProblemInTurn m_value;
        TProblemInTurn& mapped() noexcept { return m_value; }
    };
    TSlot operator[](std::int32_t nId) { return {*this, nId}; }
    TNode extract(std::int32_t nId) {
        m_numbers.erase(nId);
        return {TProblemInTurn{nullptr, nId}};
    }
    [[nodiscard]] std::size_t size() const noexcept { return m_numbers.size(); }
    [[nodiscard]] bool empty() const noexcept { return m_numbers.empty(); }
    [[nodiscard]] auto rbegin() const noexcept { return m_numbers.rbegin(); }

private:
    const TEachProblemRead& m_fnEach;
    std::map<std::int32_t, bool> m_numbers;
};

}  // namespace

std::unique_ptr<TChessProblem> ProblemFromText(const std::string& sText) {
    auto pProblem = std::make_unique<TChessProblem>(TChessProblem::TWithoutEngineData{});
    TDefaultOptionsMap mapDefaults;
    (void)ParseProblemText(*pProblem, sText.c_str(), true, mapDefaults);
    (void)MoveMainVariantName(pProblem->m_mapVariants, MainVariantNames[1], MainVariantName(GetLanguageIndex()));
    RenameMainVariantForLanguage(pProblem->m_mapVariants, GetLanguageIndex());
    TranslateProblemTags(*pProblem, GetLanguageIndex());
    return pProblem;
}

namespace {

// Reads the file's text and hands it to fnRead; failures as ReadProblemFile says.
template <typename FnRead>
void ReadProblemFileWith(const std::wstring& sNameIn, bool bCreate, const TProblemReadReport* pReport,
                         FnRead&& fnRead) {
    const std::wstring sName =
        pReport && !pReport->m_sFileToRead.empty() ? pReport->m_sFileToRead : CommentFormatFileToRead(sNameIn);
    const std::filesystem::path path = platform::PathOf(sName);
    const std::string sNarrowName = platform::PathBytes(sName);
    const std::string sSuffix = "\nwhen loading file " + sNarrowName;
    // A file that cannot be opened is named once, by the opening error itself.
    std::string sOpenError;
    bool bOpenFailed = false;
    try {
        std::error_code ec;
        if (bCreate && !std::filesystem::exists(path, ec)) CreateNewProblemFile(sNameIn, 0);
        std::string sText;
        // No line limit here: a line too long for a problem skips only that problem (the reader
        // names it), and a file whose lines end in a lone carriage return is one "line" to a
        // count of line feeds.
        bOpenFailed = !platform::ReadWholeFile(path, sText, sOpenError, {kMaxProblemFileBytes, platform::kNoLineLimit});
        if (!bOpenFailed) fnRead(std::move(sText));
    } catch (const std::wstring& s) {
        throw s + L"\nwhen loading file " + sName;
    } catch (const std::string& s) {
        throw s + sSuffix;
    } catch (const std::bad_alloc&) {
        throw "Cannot allocate memory" + sSuffix;
    } catch (const std::exception& e) {
        throw std::string(e.what()) + sSuffix;
    }
    if (bOpenFailed) throw L"Error opening file: " + sName + L" (" + platform::Utf8ToWide(sOpenError) + L")";
}

}  // namespace

void ReadProblemFile(const std::wstring& sName, TProblemMap& map, bool bCreate, bool bConsole,
                     TProblemReadReport* pReport) {
    ReadProblemFileWith(sName, bCreate, pReport,
                        [&](std::string sText) { ReadProblemText(std::move(sText), map, bConsole, pReport); });
}

void ReadProblemFileAsTexts(const std::wstring& sName, TProblemTextMap& map, TProblemReadReport* pReport) {
    ReadProblemFileWith(sName, false, pReport,
                        [&](std::string sText) { ReadProblemTextAsTexts(std::move(sText), map, pReport); });
}

void ReadProblemFileInTurn(const std::wstring& sName, const TEachProblemRead& fnEach, TProblemReadReport* pReport) {
    TProblemReadReport report;
    if (pReport == nullptr) pReport = &report;
    pReport->m_bLean = true;
    ReadProblemFileWith(sName, false, pReport, [&](std::string sText) {
        TProblemsInTurn sink(fnEach);
        ReadProblemsInto(
            std::move(sText), sink, false, pReport,
            [](std::unique_ptr<TChessProblem> p) { return TProblemInTurn{std::move(p), 0}; },
            [](TProblemInTurn&, std::int32_t, std::int32_t) {},
            [](const TProblemInTurn& v) { return v.m_pProblem ? ProblemToFileText(*v.m_pProblem, true) : std::string(); });
    });
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

// A move of an answer or order list as the reader reads it back.
std::string ListMoveText(const TChessboard& board, const TMove& move) {
    if (move.m_from == 4 && (move.m_to == 6 || move.m_to == 2) && move.PromotionKind() == 0 &&
        board.m_board[4] == WHITE_KING)
        return move.m_to == 6 ? "0-0" : "0-0-0";
    std::string s;
    const std::uint8_t ucMover = board.m_board[move.m_from & 63];
    const std::uint8_t nKind = PieceKind(ucMover);
    if (ucMover != EMPTY && nKind != FIG_PAWN) s += LetterOfPieceCode[nKind | FIG_WHITE];
    s += SquareName(move.m_from);
    s += board.m_board[move.m_to & 63] != EMPTY ? ':' : '-';
    s += SquareName(move.m_to);
    if (move.PromotionKind()) s += LetterOfPieceCode[move.PromotionKind() | FIG_WHITE];
    return s;
}

// The moves of an answer or order list after its word, as the file writes them (a blank before
// each, ", " between them), appended to s. An Answer's move goes back as the file spelt it:
// rendered on the start position, a move whose piece the user has since removed or changed would
// lose its letter ("Ka6-b6" became "a6-b6"). Only a move the file did not hold is rendered.
void AppendMoveListText(std::string& s, const TChessboard& root, const TMoveList& list,
                        const std::vector<std::pair<TMove, std::string>>* pTexts, const std::string* pUnread = nullptr) {
    // An Answer the reader could not take goes back as the file wrote it.
    if (pUnread && !pUnread->empty()) {
        s += " " + *pUnread;
        return;
    }
    for (std::size_t i = 0; i < list.m_moves.size(); ++i) {
        if (i) s += ", ";
        const std::string* pText = nullptr;
        if (pTexts)
            for (const auto& [m, sText] : *pTexts)
                if (IsSameMove(m, list.m_moves[i])) pText = &sText;
        s += " " + (pText ? *pText : ListMoveText(root, list.m_moves[i]));
    }
}

}  // namespace

std::string OptionWordsText(const TChessProblem& P) {
    std::string s;
    const std::uint32_t o = P.m_nOptions;
    // The option words in the reader's table order; every one the reader accepts.
    auto word = [&](bool b, const char* sz) {
        if (b) s += sz;
    };
    auto guiCount = [&] {
        if (P.m_nGuiCheckCount > 1) s += " " + std::to_string(P.m_nGuiCheckCount);
    };
    word(o & OPT_NOMIRROR, " NoMirror");
    word(o & OPT_ALLSOLUTIONS, " AllSolutions");
    if (P.m_nThreadsOption != -1 || P.m_nLevelsOption != -1) {
        s += " THREADS " + std::to_string(P.m_nThreadsOption == -1 ? 0 : P.m_nThreadsOption);
        if (P.m_nLevelsOption != -1) s += "^" + std::to_string(P.m_nLevelsOption);
    }
    word(o & OPT_STOPONDUAL, " StopOnDual");
    word(o & OPT_STOPON3SOL, " StopOn3Sol");
    word(o & OPT_STOPON4SOL, " StopOn4Sol");
    word(o & OPT_MIRRORONLY, " MirrorOnly");
    word(o & OPT_USEMAINVARIANTASSORTINDICATIONS, " UseMainVariantAsSortIndications");
    if (P.m_nSchedulerLevelsOption != -1) s += " SchedulerLevels " + std::to_string(P.m_nSchedulerLevelsOption);
    word(o & OPT_NOGLOBREG, " NoGlobReg");
    if (P.m_nGlobalRegisterMB != -1) s += " GlobRegMB " + std::to_string(P.m_nGlobalRegisterMB);
    if (o & OPT_GUICHECK) {
        s += P.m_bGuiCheckAux ? " GUICHECKBESTDEFENCEANDAUX" : " GUICHECK";
        guiCount();
    }
    if (o & OPT_GUICHECKBESTDEFENCE) {
        s += " GUICHECKBESTDEFENCE";
        guiCount();
    }
    word(o & OPT_SAFEMODE, " SAFEMODE");
    for (const std::string& sName : P.m_setRequires) s += " Requires " + sName;
    for (const std::string& sName : P.m_setAllSolutionsRequires) s += " AllSolutionsRequires " + sName;
    word(o & OPT_REQUIRESSYZYGY, " RequiresSyzygy");
    word(o & OPT_ALLSOLUTIONSREQUIRESSYZYGY, " AllSolutionsRequiresSyzygy");
    word(o & OPT_USEPREDEFINEDSETTINGS, " UsePredefinedSettings");
    word(o & OPT_HYBRIDBRUTEFORCE, " HybridBruteForce");
    word(o & OPT_BRUTEFORCE, " BruteForce");
    word(P.m_bStopRelaxOnFirstSolution, " StopRelaxHeuristicsOnFirstSolution");
    if (P.m_nLichessLevelsOption != -1) s += " LichessLevels " + std::to_string(P.m_nLichessLevelsOption);
    for (const auto& [nBit, sText] : P.m_mapHeuristicOptions) {
        s += " ";
        s += GetSpecialHeuristicName(nBit);
        s += sText == "OFF" ? " OFF" : " (" + sText + ")";
    }
    return s;
}

constexpr const char* kDescriptionLineHead = "\tDescription: ";

std::string ProblemToFileText(const TChessProblem& P, bool bComments) {
    std::string s = "\n";
    const std::uint32_t o = P.m_nOptions;
    switch (P.GetKind()) {
    case ProblemKind::Mate: s += std::to_string(P.m_nId) + " #" + std::to_string((P.m_nPlies + 1) / 2); break;
    case ProblemKind::Selfmate: s += std::to_string(P.m_nId) + " s#" + std::to_string(P.m_nPlies / 2); break;
    default: s += std::to_string(P.m_nId) + " "; break;
    }
    s += OptionWordsText(P);
    s += "\n";
    s += platform::WideToUtf8(TagsToText(P));
    s += platform::WideToUtf8(VariantsToText(P.m_mapVariants, 1, bComments));
    if (!P.m_FileSortIndications.IsEmpty())
        s += "//@SortIndications: " + SortIndicationsToText(P.m_FileSortIndications) + "\n";
    s += "{\n";
    // Whoever set the description, a line break in it would end it early in the file.
    if (!P.m_sDescription.empty()) s += kDescriptionLineHead + platform::WideToUtf8(OneLineText(P.m_sDescription)) + "\n";
    const TChessboard& root = *P.GetPosition();
    s += "\tFEN: " + GetFENString(root, true) + "\n";
    // The moves come before the answer list: the list's "}" ends the block. Only a game keeps
    // its moves: the line played on a problem (a shown key) is not part of it, and a "Moves"
    // line would turn the problem into a game when it is read.
    if (P.GetKind() == ProblemKind::NoStipulation && !P.GetShownLine().empty()) {
        s += "   Moves:    ";
        const TChessboard* pBefore = &root;
        for (std::size_t i = 0; i < P.GetShownLine().size(); ++i) {
            s += " " + MoveTextOnBoard(*pBefore, P.GetShownLine()[i]);
            pBefore = P.GetShownLineNode(i);
        }
        s += "\n";
    }
    auto writeList = [&](const char* szWord, const TMoveList& list, const std::vector<std::pair<TMove, std::string>>* pTexts,
                         const std::string* pUnread = nullptr) {
        s += szWord;
        AppendMoveListText(s, root, list, pTexts, pUnread);
        s += "\n";
    };
    if (o & OPT_ANSWER) writeList("\tAnswer: ", P.m_vAnswer, &P.m_vAnswerTexts, &P.m_sAnswerUnread);
    else if (o & OPT_EXPECTEDSORTWHITEMOVESONLY) writeList("\tExpectedSortWhiteMovesOnly: ", P.m_vExpectedSortWhiteMoves, nullptr);
    else if (o & OPT_EXPECTEDSORTWHITEMOVES) writeList("\tExpectedSortWhiteMoves: ", P.m_vExpectedSortWhiteMoves, nullptr);
    s += "}\n";
    return s;
}

std::string LongLineMessage() { return "a line is longer than " + std::to_string(kMaxProblemLineBytes) + " bytes"; }

namespace {

// Whether a line of the problem's text may come near the reader's limit: a bound from the sizes
// of its free texts (at most 4 bytes a character in UTF-8), so that a save of a large file makes
// the text only of the few problems that may hold such a line.
bool MayHoldLongLine(const TChessProblem& P) {
    std::size_t nChars = P.m_sDescription.size() + 64 * (P.m_vAnswer.m_moves.size() + P.m_vExpectedSortWhiteMoves.m_moves.size());
    for (const auto& [move, sText] : P.m_vAnswerTexts) nChars += sText.size();
    for (const std::wstring& sTag : P.m_setTags) nChars += sTag.size();
    for (const auto& [sName, variant] : P.m_mapVariants) {
        nChars += sName.size();
        for (const TVariantMove& m : variant.GetMoves()) nChars += 64 + m.m_sText.size() + m.m_sComment.size();
    }
    for (const auto& [nKey, vIndications] : P.m_FileSortIndications.GetElements()) nChars += 64 * (vIndications.size() + 1);
    return 4 * nChars + 4096 > kMaxProblemLineBytes;
}

}  // namespace

std::optional<std::string> WhyReadSkipsProblemText(const TChessProblem& P) {
    // With its comments: the longer of the two texts a save may write.
    if (!MayHoldLongLine(P) || LongLines(ProblemToFileText(P, true)).empty()) return std::nullopt;
    return LongLineMessage();
}

std::size_t DescriptionLineBytes(std::wstring_view sDescription) {
    return std::string_view(kDescriptionLineHead).size() + platform::WideToUtf8(OneLineText(std::wstring(sDescription))).size();
}

std::string ProblemTextWithoutNumber(const TChessProblem& P) {
    std::string s = ProblemToFileText(P, true);
    // "\n<number> ..." : the digits after the first line break go.
    std::size_t nEnd = 1;
    if (nEnd < s.size() && s[nEnd] == '-') ++nEnd;
    while (nEnd < s.size() && s[nEnd] >= '0' && s[nEnd] <= '9') ++nEnd;
    return s.erase(1, nEnd - 1);
}

namespace {

// The head clauses kept with the unread problems, as lines to write after the "UTF-8" line. A
// clause gives every problem of its length the option: AllSolutions goes back whatever the read
// problems are (one of that length added since the read, without the option, then solves for
// every key); a clause of a word the reader refuses makes every problem of its length unreadable,
// and goes back only while no read problem has that length.
std::string HeadClausesToWrite(const std::string& sClauses, const TProblemMap& map) {
    std::string s;
    for (std::size_t nStart = 0; nStart < sClauses.size();) {
        std::size_t nEnd = sClauses.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = sClauses.size();
        const std::string sLine = sClauses.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        TDefaultOptionsMap mapClause;
        try {
            const char* p = sLine.c_str();
            if (!ParseDefaultClause(p, mapClause)) continue;
        } catch (const std::string&) {
            continue;
        }
        const auto& [nMoves, setWords] = *mapClause.begin();
        const bool bAllSolutions = EqualsNoCase(*setWords.begin(), "AllSolutions");
        bool bAgrees = true;
        for (const auto& [nId, pProblem] : map) {
            if (!pProblem) continue;
            const ProblemKind eKind = pProblem->GetKind();
            const int nPlies = pProblem->m_nPlies;
            const bool bLength = (eKind == ProblemKind::Mate && nPlies == 2 * std::int64_t(nMoves) - 1) ||
                                 (eKind == ProblemKind::Selfmate && nPlies == 2 * std::int64_t(nMoves) + 1);
            if (bLength && !bAllSolutions) bAgrees = false;
        }
        if (bAgrees) s += sLine + "\n";
    }
    return s;
}

// The blank lines that, put at nAt of a save's text s, keep the reader from taking it for UTF-16
// without a mark. A save is never UTF-16, yet unread texts full of zero bytes can look so once the
// comments and problems that stood between them in the file are gone or written anew, and the
// next read would then find other problems in them. Each pair of line feeds is a byte pair with no
// zero, and their even count leaves the pairs after them as they were; the fewest are found by
// halving, as more of them never make the text look more like UTF-16.
std::size_t BlankLinesAgainstUtf16(const std::string& s, std::size_t nAt) {
    constexpr std::size_t kLooked = platform::kUnmarkedUtf16LookedBytes;
    const auto looksUtf16 = [&](std::size_t nPairs) {
        const std::string sStart = s.substr(0, nAt) + std::string(2 * nPairs, '\n') + s.substr(nAt, kLooked);
        return platform::UnmarkedUtf16Order(sStart).has_value();
    };
    if (!looksUtf16(0)) return 0;
    // Too few at nLow; enough at nHigh, where the reader looks at nothing but the head and blank lines.
    std::size_t nLow = 0, nHigh = kLooked / 2;
    while (nHigh - nLow > 1) {
        const std::size_t nMiddle = nLow + (nHigh - nLow) / 2;
        (looksUtf16(nMiddle) ? nLow : nHigh) = nMiddle;
    }
    return 2 * nHigh;
}

}  // namespace

std::string ProblemFileText(const TProblemMap& map, bool bComments, const TUnreadProblems& vUnread) {
    static const std::string kLineFeed = "\n";
    // The unread problems in the order of the places they stood, the file's start first; a
    // problem they followed that is gone leaves them before the next one.
    std::vector<const TUnreadProblem*> vOrder;
    vOrder.reserve(vUnread.size());
    for (const TUnreadProblem& u : vUnread)
        if (!u.m_bHeadClauses) vOrder.push_back(&u);
    // The clauses go back only with problems kept as text (the read ones carry what they gave).
    std::string sHead;
    if (!vOrder.empty())
        for (const TUnreadProblem& u : vUnread)
            if (u.m_bHeadClauses) sHead += HeadClausesToWrite(u.m_sText, map);
    auto place = [](const TUnreadProblem* u) {
        return u->m_nAfter ? std::int64_t(*u->m_nAfter) : std::numeric_limits<std::int64_t>::min();
    };
    // A text that ran to the end of the file goes last: a problem written after it would be read
    // as part of it. So does the stretch of texts that ends in it: it goes back whole.
    std::vector<bool> vStretchToEnd(vUnread.size(), false);
    for (std::size_t i = vUnread.size(); i-- > 0;)
        vStretchToEnd[i] = vUnread[i].m_bToEnd ||
                           (i + 1 < vUnread.size() && vUnread[i + 1].m_osAfterPrevious && vStretchToEnd[i + 1]);
    auto toEnd = [&](const TUnreadProblem* u) { return bool(vStretchToEnd[std::size_t(u - vUnread.data())]); };
    std::stable_sort(vOrder.begin(), vOrder.end(), [&](const TUnreadProblem* a, const TUnreadProblem* b) {
        return std::pair(toEnd(a), place(a)) < std::pair(toEnd(b), place(b));
    });
    // The file says UTF-8, unless a text it could not read goes back in the code page of a file
    // without the mark: with the mark that text would be refused for its bytes, and mended in an
    // editor it would still be; without it, each problem reads as it did (the read ones, written
    // in UTF-8, are read so).
    const bool bCodePage = std::any_of(vUnread.begin(), vUnread.end(), [](const TUnreadProblem& u) { return u.m_bCodePage; });
    std::string s = (bCodePage ? "" : "UTF-8\n") + sHead + "\n";
    const std::size_t nAfterHead = s.size();
    std::size_t nNext = 0;
    // The text written last, while nothing else was written after it, and its line end, written
    // only once it is known what follows: the rest of its file as it stood (blank lines, or no
    // line end at all) only when nothing does; before anything else, only its own line's end, so
    // that a second save reads back what the first one wrote and writes it again.
    const TUnreadProblem* pLastWritten = nullptr;
    std::optional<std::string> osPendingEnd;
    auto endLastText = [&](bool bAtFileEnd) {
        if (!osPendingEnd) return;
        // Its own line's end is the first "\r\n", "\r" or "\n" (a file of old Macintosh lines
        // ends its lines in CR alone).
        std::size_t nLineEnd = osPendingEnd->find_first_of("\r\n");
        if (nLineEnd != std::string::npos && osPendingEnd->compare(nLineEnd, 2, "\r\n") == 0) ++nLineEnd;
        if (bAtFileEnd) s += *osPendingEnd;
        else if (nLineEnd == std::string::npos) s += *osPendingEnd + kLineFeed;
        else s += osPendingEnd->substr(0, nLineEnd + 1);
        osPendingEnd.reset();
    };
    // What the save writes after a text: its blank line takes the line end a lone CR before it
    // had, since a line feed after that CR would read back as one CRLF, and the blank line would
    // be gone from the next save.
    auto append = [&](std::string_view sNext) {
        if (!s.empty() && s.back() == '\r' && sNext.starts_with('\n')) {
            s += '\r';
            sNext.remove_prefix(1);
        }
        s += sNext;
    };
    auto writeUnreadBefore = [&](std::int64_t nId) {
        for (; nNext < vOrder.size() && (nId == std::numeric_limits<std::int64_t>::max() ||
                                         (!toEnd(vOrder[nNext]) && place(vOrder[nNext]) < nId));
             ++nNext) {
            const TUnreadProblem& u = *vOrder[nNext];
            // Right after the text it followed in the file (the one before it in the read's
            // list): joined as it was there, by what stood between them (that line end included).
            if (u.m_osAfterPrevious && &u != vUnread.data() && pLastWritten == &u - 1) {
                osPendingEnd.reset();
                s += *u.m_osAfterPrevious + u.m_sText;
            } else {
                endLastText(false);
                append("\n");
                s += u.m_sText;
            }
            // Its line ends as it ended in the file, "}\r\n" as "}\r\n".
            osPendingEnd = u.m_osLineEnd ? *u.m_osLineEnd : kLineFeed;
            pLastWritten = &u;
        }
    };
    for (const auto& [nId, pProblem] : map) {
        if (!pProblem) continue;
        writeUnreadBefore(nId);
        endLastText(false);
        pLastWritten = nullptr;
        append(ProblemToFileText(*pProblem, bComments));
    }
    writeUnreadBefore(std::numeric_limits<std::int64_t>::max());
    endLastText(true);
    s.insert(nAfterHead, BlankLinesAgainstUtf16(s, nAfterHead), '\n');
    return s;
}

void SetCommentFormatSuffix(std::wstring& sName, bool bAppend) {
    const bool bEndsWithX = !sName.empty() && sName.back() == L'x';
    if (bAppend && !bEndsWithX) sName += L'x';
    if (!bAppend && bEndsWithX) sName.pop_back();
}

std::vector<std::wstring> CommentFormatFilesToWrite(const std::wstring& sName) {
    if (!Options().m_bCommentCompatibilityMode) return {sName};
    std::wstring sWith = sName, sWithout = sName;
    SetCommentFormatSuffix(sWith, true);
    SetCommentFormatSuffix(sWithout, false);
    return {sWith, sWithout};
}

std::wstring CommentFormatFileToRead(const std::wstring& sName) {
    if (!Options().m_bCommentCompatibilityMode) return sName;
    std::wstring sX = sName;
    SetCommentFormatSuffix(sX, true);
    std::error_code ec;
    if (!std::filesystem::exists(platform::PathOf(sX), ec) && std::filesystem::exists(platform::PathOf(sName), ec))
        return sName;
    return sX;
}

std::wstring CommentFormatReadNote(const std::wstring& sName) {
    if (!Options().m_bCommentCompatibilityMode) return {};
    const std::wstring sRead = CommentFormatFileToRead(sName);
    std::wstring sX = sName;
    SetCommentFormatSuffix(sX, true);
    auto leaf = [](const std::wstring& s) { return platform::PathWide(platform::PathOf(s).filename()); };
    const std::wstring sReadLeaf = leaf(sRead);
    if (sRead == sX)
        return SelectLangText(L"Format komentarzy: odczytano plik ", L"Comment format: read from ",
                              L"\u0424\u043e\u0440\u043c\u0430\u0442 \u043a\u043e\u043c\u0435\u043d\u0442\u0430\u0440\u0456\u0432: "
                              L"\u043f\u0440\u043e\u0447\u0438\u0442\u0430\u043d\u043e \u0444\u0430\u0439\u043b ") +
               sReadLeaf;
    const std::wstring sXLeaf = leaf(sX);
    return SelectLangText(L"Format komentarzy: brak pliku " + sXLeaf + L", odczytano plik " + sReadLeaf +
                              L" (zapisanie utworzy oba pliki)",
                          L"Comment format: no file " + sXLeaf + L", read from " + sReadLeaf +
                              L" (saving writes both)",
                          L"\u0424\u043e\u0440\u043c\u0430\u0442 \u043a\u043e\u043c\u0435\u043d\u0442\u0430\u0440\u0456\u0432: "
                          L"\u043d\u0435\u043c\u0430\u0454 \u0444\u0430\u0439\u043b\u0443 " + sXLeaf +
                              L", \u043f\u0440\u043e\u0447\u0438\u0442\u0430\u043d\u043e \u0444\u0430\u0439\u043b " + sReadLeaf +
                              L" (\u0437\u0431\u0435\u0440\u0435\u0436\u0435\u043d\u043d\u044f \u0437\u0430\u043f\u0438\u0448\u0435 "
                              L"\u043e\u0431\u0438\u0434\u0432\u0430)");
}

namespace {

// What a write of the file would replace, through its links: why it is no file to write over (a
// FIFO, a device, a socket, a folder), or nothing when it is a regular file or there is none.
std::optional<std::string> WhyNotAFileToReplace(const std::wstring& sName, std::filesystem::path& target) {
    std::string sError;
    if (!platform::ResolveLinkTarget(platform::PathOf(sName), target, sError)) return sError;
    return platform::WhyNotRegularFile(target);
}

// Keeps an existing file as name + ".BAK" (an older backup is replaced) and writes the
// text beside it, renamed over the name once it is complete. A link stays a link: the file it
// names is written, its backup and temporary file beside it. A pipe or device at the name is
// refused at once: a rename would put a file in its place, and nothing waits for it.
bool WriteFileKeepingBackup(const std::wstring& sName, const std::string& sText, std::string& sError) {
    std::filesystem::path target;
    if (const std::optional<std::string> osWhy = WhyNotAFileToReplace(sName, target)) {
        sError = *osWhy;
        return false;
    }
    return platform::WriteFileReplacingWithBackup(target, sText, sError);
}

}  // namespace

std::optional<std::wstring> WhyProblemFileCannotBeWritten(const std::wstring& sName) {
    for (const std::wstring& sFile : CommentFormatFilesToWrite(sName)) {
        std::filesystem::path target;
        if (const std::optional<std::string> osWhy = WhyNotAFileToReplace(sFile, target))
            return L"Error opening file: " + sFile + L" (" + platform::Utf8ToWide(*osWhy) + L")";
    }
    return std::nullopt;
}

void WriteProblemFile(const std::wstring& sName, const TProblemMap& map, const TUnreadProblems& vUnread) {
    const std::vector<std::wstring> vFiles = CommentFormatFilesToWrite(sName);
    for (std::size_t i = 0; i < vFiles.size(); ++i) {
        const std::string sText = ProblemFileText(map, i == 0, vUnread);
        // A file the reader would refuse is not written: the one there stays as it was.
        if (sText.size() > kMaxProblemFileBytes)
            throw L"the text to write is " + std::to_wstring(sText.size()) + L" bytes, more than the " +
                std::to_wstring(kMaxProblemFileBytes) + L" bytes a problem file may hold: the file was not changed\n" + vFiles[i];
        if (std::string sError; !WriteFileKeepingBackup(vFiles[i], sText, sError))
            throw L"Error opening file: " + vFiles[i] + L" (" + platform::Utf8ToWide(sError) + L")";
    }
}

namespace {

// The new file's description, Polish, English and Ukrainian (this one ends in a blank, as the
// template has always written it).
constexpr std::wstring_view kNewFileHints[] = {
    L"Kliknij, aby zmieni\u0107 opis problemu", L"Click here to change problem description",
    L"\u041d\u0430\u0442\u0438\u0441\u043d\u0456\u0442\u044c \u0442\u0443\u0442, \u0449\u043e\u0431 "
    L"\u0437\u043c\u0456\u043d\u0438\u0442\u0438 \u043e\u043f\u0438\u0441 \u043f\u0440\u043e\u0431\u043b\u0435"
    L"\u043c\u0438 "};

}  // namespace

bool IsNewFileDescriptionHint(std::wstring_view sDescription) {
    const auto trimmed = [](std::wstring_view s) {
        while (!s.empty() && s.front() == L' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == L' ') s.remove_suffix(1);
        return s;
    };
    for (const std::wstring_view sHint : kNewFileHints)
        if (trimmed(sDescription) == trimmed(sHint)) return true;
    return false;
}

std::wstring NewFileDescriptionHint(int nLanguage) {
    return TrimW(SelectLangText(nLanguage, kNewFileHints[0], kNewFileHints[1], kNewFileHints[2]), L' ');
}

bool CreateNewProblemFile(const std::wstring& sName, int nMode) {
    std::error_code ec;
    if (std::filesystem::exists(platform::PathOf(sName), ec)) {
        if (nMode == 0) return false;
        if (nMode == 1) {
            const std::wstring sText =
                SelectLangText(L"Plik " + sName + L" ju\u017c istnieje.\nCzy chcesz go zast\u0105pi\u0107 nowym plikiem?",
                               L"File " + sName + L" already exists.\nDo you want to replace it with a new file?",
                               L"\u0424\u0430\u0439\u043b " + sName +
                                   L" \u0432\u0436\u0435 \u0456\u0441\u043d\u0443\u0454.\n\u0417\u0430\u043c\u0456"
                                   L"\u043d\u0438\u0442\u0438 \u0439\u043e\u0433\u043e \u043d\u0430 \u043d\u043e\u0432"
                                   L"\u0438\u0439 \u0444\u0430\u0439\u043b?");
            const std::wstring sCaption =
                SelectLangText(L"Pytanie", L"Question", L"\u041f\u0438\u0442\u0430\u043d\u043d\u044f");
            // Yes empties the user's file (its text is left only in a .BAK): Enter keeps it.
            const platform::TSafeDefault safe;
            if (platform::AskUser(sText, sCaption, platform::TPromptButtons::YesNo, platform::TPromptIcon::Question) !=
                platform::TPromptAnswer::Yes)
                return false;
        }
    }
    const std::wstring sDesc = L"\tDesc: " + SelectLangText(kNewFileHints[0], kNewFileHints[1], kNewFileHints[2]) + L"\n";
    const std::string sText = "UTF-8\n1 #2\n{\n" + platform::WideToUtf8(sDesc) + "\tWhite: Ke1\n\tBlack: Ke8\n}\n";
    bool bOk = true;
    for (const std::wstring& sFile : CommentFormatFilesToWrite(sName)) {
        // Through a link, as every save of the file goes; a file replaced on the user's Yes is
        // kept as a .BAK, as every save keeps the one it replaces.
        std::string sError;
        if (!WriteFileKeepingBackup(sFile, sText, sError)) bOk = false;
    }
    return bOk;
}

// ---------------------------------------------------------------------------------------------
// Problem text

std::wstring TagsToText(const TChessProblem& P) {
    if (P.m_setTags.empty()) return {};
    std::wstring s = L"//#TAGS\n";
    for (const std::wstring& sTag : P.m_setTags) s += L"//#" + OneLineText(sTag) + L"\n";
    return s;
}

std::wstring VariantsToText(const TVariantMap& mapVariants, std::uint8_t nNameFlags, bool bComments) {
    if (mapVariants.empty()) return {};
    std::wstring s = L"//!VARIANTS\n";
    // The main variant goes under the English name: an ordinary variant of that name (one named
    // so in a window of another language) takes a free name, else the read would keep one of them.
    const std::wstring& sMain = MainVariantName(GetLanguageIndex());
    const bool bRenamesMain = nNameFlags != 0 && sMain != MainVariantNames[1] && mapVariants.contains(sMain);
    for (const auto& [sName, variant] : mapVariants) {
        if (bRenamesMain && sName == MainVariantNames[1]) {
            TVariant renamed = variant;
            renamed.SetName(FreeVariantName(mapVariants, sName));
            s += L"//!" + OneLineText(VariantToText(renamed, bComments, nNameFlags, false)) + L"\n";
            continue;
        }
        s += L"//!" + OneLineText(VariantToText(variant, bComments, nNameFlags, false)) + L"\n";
    }
    s += L"//!ENDVARIANTS\n";
    return s;
}

namespace {

// "After k move(s): " prefix of a description for a position k plies after the problem's.
std::wstring DescriptionForLaterNode(const std::wstring& sDescription, int nPlies) {
    std::wstring sBase = sDescription;
    int k = nPlies;
    const std::size_t nAfter = sDescription.find(L"After ");
    if (nAfter != std::wstring::npos) {
        const std::size_t n1 = sDescription.find(L" move(s): ");
        const std::size_t n2 = sDescription.find(L" moves: ");
        std::size_t nMarker = std::wstring::npos, nLen = 0;
        const bool b1 = n1 != std::wstring::npos && n1 > nAfter;
        const bool b2 = n2 != std::wstring::npos && n2 > nAfter;
        if (b2 && (!b1 || n2 < n1)) {
            nMarker = n2;
            nLen = 8;
        } else if (b1) {
            nMarker = n1;
            nLen = 10;
        }
        if (nMarker != std::wstring::npos) {
            const std::wstring sNumber = sDescription.substr(nAfter + 6, nMarker - nAfter - 6);
            bool bOk = !sNumber.empty();
            bool bStar = false;
            for (std::size_t i = 0; i < sNumber.size() && bOk; ++i) {
                if (sNumber[i] == L'*' && i + 1 == sNumber.size() && i > 0) bStar = true;
                else if (sNumber[i] < L'0' || sNumber[i] > L'9') bOk = false;
            }
            if (bOk) {
                const int u = std::stoi(sNumber.substr(0, sNumber.size() - (bStar ? 1 : 0)));
                k += bStar ? 2 * u - 1 : 2 * u;
                sBase = sDescription.substr(nMarker + nLen);
            }
        }
    }
    std::wstring s = L"After " + std::to_wstring((k + 1) / 2) + (k % 2 ? L"*" : L"") + L" move(s): " + sBase;
    return s;
}

}  // namespace

std::wstring ProblemToText(const TChessProblem& P, const TChessboard& node, bool bVariants, std::uint8_t nNameFlags,
                           bool bTags) {
    const bool bRoot = node.m_nMoves == node.m_nRootMoves;
    // The option words go with the problem's own position, as the file's header has them: a
    // paste reads them back. A later position is another problem.
    std::wstring s = L"#" + std::to_wstring(node.m_nMoves / 2 + 1) +
                     (bRoot ? platform::Utf8ToWide(OptionWordsText(P)) : std::wstring()) + L"\n";
    if (bTags) s += TagsToText(P);
    if (bVariants && bRoot) {
        s += VariantsToText(P.m_mapVariants, nNameFlags);
        if (!P.m_FileSortIndications.IsEmpty())
            s += L"//@SortIndications: " + platform::Utf8ToWide(SortIndicationsToText(P.m_FileSortIndications)) + L"\n";
    }
    std::wstring sDescription = OneLineText(
        bRoot ? P.m_sDescription : DescriptionForLaterNode(P.m_sDescription, int(node.m_nRootMoves) - int(node.m_nMoves)));
    if (sDescription.size() > kProblemTextDescriptionChars) sDescription.resize(kProblemTextDescriptionChars);
    // No description, no line for it: an empty "Description:" would read back as nothing anyway.
    s += L"{";
    if (!sDescription.empty()) s += L"  Description: " + sDescription + L"\n";
    s += L"  FEN: " + platform::Utf8ToWide(GetFENString(node, true)) + L"\n";
    // The expected keys go with the problem's own position, as its option words do: a paste reads
    // them back (a later position is another problem).
    if (bRoot && (P.m_nOptions & OPT_ANSWER)) {
        std::string sMoves;
        AppendMoveListText(sMoves, node, P.m_vAnswer, &P.m_vAnswerTexts, &P.m_sAnswerUnread);
        s += L"  Answer: " + platform::Utf8ToWide(sMoves) + L"\n";
    }
    s += L"}";
    return s;
}

std::wstring CurrentPositionToProblemText(const std::uint8_t* pBoard, std::uint16_t nPlayed, std::uint16_t nPlies,
                                         const std::wstring& sDescription) {
    try {
        TChessProblem P;
        P.m_sDescription = L"After " + std::to_wstring((nPlayed + 1) / 2) + (nPlies % 2 == 0 ? L"*" : L"") +
                           L" move(s): " + sDescription;
        P.SetPlies(std::uint16_t(nPlies | 1));
        TChessboard& node = *P.GetPosition();
        node.m_nMoves = node.m_nRootMoves = nPlies;
        std::memcpy(node.m_board, pBoard, 64);
        (void)node.UpdateFromBoard(true);
        return ProblemToText(P, node, true, 0, true);
    } catch (...) {
        return {};
    }
}

// ---------------------------------------------------------------------------------------------

bool IsSameProblemRecord(const TChessProblem& a, const TChessProblem& b, std::string* pDiff) {
    auto differ = [&](const char* szField) {
        if (pDiff) *pDiff = szField;
        return false;
    };
    auto sameMoves = [](const TMoveList& x, const TMoveList& y) {
        if (x.m_moves.size() != y.m_moves.size()) return false;
        for (std::size_t i = 0; i < x.m_moves.size(); ++i)
            if (!IsSameMove(x.m_moves[i], y.m_moves[i])) return false;
        return true;
    };
    if (a.m_nId != b.m_nId) return differ("m_nId");
    if (a.m_nKind != b.m_nKind) return differ("m_nKind");
    if (a.m_nPlies != b.m_nPlies || a.m_nSearchPlies != b.m_nSearchPlies) return differ("m_nPlies");
    if (a.m_nOptions != b.m_nOptions) return differ("m_nOptions");
    if (a.m_nThreadsOption != b.m_nThreadsOption) return differ("m_nThreadsOption");
    if (a.m_nLevelsOption != b.m_nLevelsOption) return differ("m_nLevelsOption");
    if (a.m_nSchedulerLevelsOption != b.m_nSchedulerLevelsOption) return differ("m_nSchedulerLevelsOption");
    if (a.m_nLichessLevelsOption != b.m_nLichessLevelsOption) return differ("m_nLichessLevelsOption");
    if (a.m_nGlobalRegisterMB != b.m_nGlobalRegisterMB) return differ("m_nGlobalRegisterMB");
    if (a.m_bStopRelaxOnFirstSolution != b.m_bStopRelaxOnFirstSolution) return differ("m_bStopRelaxOnFirstSolution");
    if (a.m_nGuiCheckCount != b.m_nGuiCheckCount || a.m_bGuiCheckAux != b.m_bGuiCheckAux) return differ("m_nGuiCheckCount");
    if (a.m_nUseMainVariantAsSortIndications != b.m_nUseMainVariantAsSortIndications)
        return differ("m_nUseMainVariantAsSortIndications");
    if (a.m_setRequires != b.m_setRequires) return differ("m_setRequires");
    if (a.m_setAllSolutionsRequires != b.m_setAllSolutionsRequires) return differ("m_setAllSolutionsRequires");
    if (a.m_mapHeuristicOptions != b.m_mapHeuristicOptions) return differ("m_mapHeuristicOptions");
    if (a.m_sDescription != b.m_sDescription) return differ("m_sDescription");
    if (a.m_setTags != b.m_setTags) return differ("m_setTags");
    if (a.m_mapVariants.size() != b.m_mapVariants.size()) return differ("m_mapVariants");
    for (auto it = a.m_mapVariants.begin(), jt = b.m_mapVariants.begin(); it != a.m_mapVariants.end(); ++it, ++jt)
        if (it->first != jt->first || !(it->second == jt->second)) return differ("m_mapVariants");
    if (!a.m_FileSortIndications.IsSameContent(b.m_FileSortIndications)) return differ("m_FileSortIndications");
    if (std::memcmp(a.GetPosition()->m_board, b.GetPosition()->m_board, 64) != 0) return differ("board");
    if (a.GetPosition()->m_nMoves != b.GetPosition()->m_nMoves ||
        a.GetPosition()->m_nRootMoves != b.GetPosition()->m_nRootMoves)
        return differ("root plies");
    if (a.GetShownLine().size() != b.GetShownLine().size()) return differ("moves line");
    for (std::size_t i = 0; i < a.GetShownLine().size(); ++i)
        if (!IsSameMove(a.GetShownLine()[i], b.GetShownLine()[i])) return differ("moves line");
    if (std::memcmp(a.m_pShownNode->m_board, b.m_pShownNode->m_board, 64) != 0) return differ("shown board");
    if (!sameMoves(a.m_vAnswer, b.m_vAnswer)) return differ("m_vAnswer");
    if (!sameMoves(a.m_vExpectedSortWhiteMoves, b.m_vExpectedSortWhiteMoves)) return differ("m_vExpectedSortWhiteMoves");
    return true;
}

}  // namespace tarnwick
