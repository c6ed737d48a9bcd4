/*
 * Holds the compile-time line tables and the conversions between moves, squares and text, with two
 * small move-list helpers. BuildLineTables fills the index and the packed list together, and the
 * exported arrays are copies of its result. The text functions share the numbering file + 8 x
 * rank; parsing checks characters before it computes squares, and printing handles off-board
 * squares first. Failures are thrown either as ChessException or as std::string, so a caller of
 * ParseMoveDescription can meet both.
 */
#include "core/types.h"

#include <cstring>

namespace tarnwick {

namespace {

// Letter of a kind in move texts: 1 K, 2 blank, 4 B, 8 R, 12 Q, 16 N, anything else E.
constexpr char KindLetter(unsigned nKind) noexcept {
    switch (nKind) {
    case FIG_KING: return 'K';
    case FIG_PAWN: return ' ';
    case FIG_BISHOP: return 'B';
    case FIG_ROOK: return 'R';
    case FIG_QUEEN: return 'Q';
    case FIG_KNIGHT: return 'N';
    default: return 'E';
    }
}

constexpr bool IsAsciiLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr char ToLower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Also true for a == b, as both differences are then 0.
constexpr bool SharesLine(int a, int b) noexcept {
    const int nDf = FileOf(a) - FileOf(b), nDr = RankOf(a) - RankOf(b);
    return nDf == 0 || nDr == 0 || nDf == nDr || nDf == -nDr;
}

struct TLineTables {
    std::array<std::uint16_t, 64 * 64> m_table{};
    std::array<std::uint8_t, kLineSquareListSize> m_list{};
    // List bytes written, compared with the declared size at compile time.
    std::size_t m_nUsed = 0;
};

// Groups are appended for o = 0..63 (outer) and t = 0..63 (inner); see types.h for their content.
constexpr TLineTables BuildLineTables() {
    TLineTables lt{};
    std::size_t nPos = 0;
    for (int o = 0; o < 64; ++o) {
        for (int t = 0; t < 64; ++t) {
            std::uint16_t& entry = lt.m_table[std::size_t(t * 64 + o)];
            if (KingDistance(o, t) <= 1) {
                entry = LINE_ADJACENT;
                continue;
            }
            const bool bAligned = SharesLine(o, t);
            const int nSx = (FileOf(t) > FileOf(o)) - (FileOf(t) < FileOf(o));
            const int nSy = (RankOf(t) > RankOf(o)) - (RankOf(t) < RankOf(o));
            // Positions stay below 25924, so they fit in 15 bits and no entry can be mistaken for
            // LINE_ADJACENT.
            entry = std::uint16_t(nPos | (bAligned ? LINE_ALIGNED : 0));
            // Reserves the count byte, which is filled in once the rays have been walked.
            const std::size_t nCountPos = nPos++;
            int nCount = 0;
            for (int nDf = -1; nDf <= 1; ++nDf) {
                for (int nDr = -1; nDr <= 1; ++nDr) {
                    if (nDf == 0 && nDr == 0) continue;
                    if (bAligned && ((nDf == nSx && nDr == nSy) || (nDf == -nSx && nDr == -nSy))) continue;
                    bool bFirst = true;
                    for (int f = FileOf(o) + nDf, r = RankOf(o) + nDr; f >= 0 && f < 8 && r >= 0 && r < 8;
                         f += nDf, r += nDr) {
                        const int s = f + 8 * r;
                        // A square off t's lines is passed over without ending the ray, so listed
                        // squares may have gaps between them. Occupancy plays no part here; a
                        // reader must test for blocking men.
                        if (!SharesLine(s, t)) continue;
                        lt.m_list[nPos++] = std::uint8_t(s | (bFirst ? 64 : 0));
                        bFirst = false;
                        ++nCount;
                    }
                }
            }
            lt.m_list[nCountPos] = std::uint8_t(nCount);
        }
    }
    lt.m_nUsed = nPos;
    return lt;
}

constexpr TLineTables kLineTables = BuildLineTables();
// A change to the grouping rule that alters the total length stops the build here until
// kLineSquareListSize agrees.
static_assert(kLineTables.m_nUsed == kLineSquareListSize);

}  // namespace

const std::array<std::uint16_t, 64 * 64> LineTable = kLineTables.m_table;
const std::array<std::uint8_t, kLineSquareListSize> LineSquareList = kLineTables.m_list;

void MoveToText(const TMove* pMove, char* szBuffer, TPieceCode ucMover, bool bCapture) noexcept {
    szBuffer[0] = '\0';
    // The pass test comes before the range test, so equal off-board squares still give "-".
    if (pMove->IsPass()) {
        std::strcpy(szBuffer, "-");
        return;
    }
    if (pMove->m_from >= 64 || pMove->m_to >= 64) return;
    char* p = szBuffer;
    const std::uint8_t ucKind = pMove->PromotionKind();
    const unsigned nMoverKind = PieceKind(ucMover);
    // A promotion drops the mover's letter and ends with the new piece's, which keeps the longest
    // text at six characters plus the terminator.
    if (!ucKind && nMoverKind != FIG_PAWN) {
        if (nMoverKind == FIG_KING) {
            const int nDf = FileOf(pMove->m_to) - FileOf(pMove->m_from);
            // A king that changes file by more than one is castling: e1 to g1 differs by 2 and
            // arrives on file 6, giving "0-0".
            if (nDf > 1 || nDf < -1) {
                std::strcpy(szBuffer, FileOf(pMove->m_to) == 6 ? "0-0" : "0-0-0");
                return;
            }
        }
        *p++ = KindLetter(nMoverKind);
    }
    *p++ = char('a' + FileOf(pMove->m_from));
    *p++ = char('1' + RankOf(pMove->m_from));
    *p++ = bCapture ? ':' : '-';
    *p++ = char('a' + FileOf(pMove->m_to));
    *p++ = char('1' + RankOf(pMove->m_to));
    if (ucKind) *p++ = KindLetter(ucKind);
    *p = '\0';
}

std::string MoveToText(const TMove& move, TPieceCode ucMover, bool bCapture) {
    char szBuffer[8];
    MoveToText(&move, szBuffer, ucMover, bCapture);
    return szBuffer;
}

bool IsCaptureOnBoard(const TPieceCode* aBoard, const TMove& move) noexcept {
    // The range check must come first, as both squares index aBoard below.
    if (move.m_from == move.m_to || move.m_from > 63 || move.m_to > 63) return false;
    if (aBoard[move.m_to] != EMPTY) return true;
    // The mask removes the colour and the 0x20 mark, so a marked Black pawn counts as a pawn. For
    // e5 to an empty d6 (36 to 43) the files 4 and 3 differ, hence a capture.
    return (aBoard[move.m_from] & FIG_KIND_MASK) == FIG_PAWN && (move.m_from & 7) != (move.m_to & 7);
}

// Reduces each accepted form to five characters: "Pe7-e8Q" has length 7, the Q sets the promotion
// and leaves 6, and dropping the P leaves 5. The separator is not checked, so "e7:d8Q" parses too.
// After a throw, move may already have a new score or promotion while its squares are unchanged.
void ParseMoveDescription(TMove& move, std::string_view sText, bool bWhite) {
    if (sText.empty()) throw ChessException("Empty string");
    const auto nFirst = sText.find_first_not_of(" \t");
    if (nFirst == std::string_view::npos) throw ChessException("Improper string length");
    sText = sText.substr(nFirst, sText.find_last_not_of(" \t") - nFirst + 1);
    move.m_score = 0;
    if (sText == "0-0" || sText == "0-0-0") {
        const int nRankBase = bWhite ? 0 : 56;
        // File e is 4, so White castles from 4 to 6 or 2 and Black from 60 to 62 or 58.
        move.m_from = std::uint8_t(nRankBase + 4);
        move.m_to = std::uint8_t(nRankBase + (sText == "0-0" ? 6 : 2));
        move.m_promotion = 0;
        return;
    }
    std::size_t nLength = sText.size();
    // A trailing letter is a promotion only where a promotion can stand (after a full move text);
    // anything else of the wrong length is refused as such, e.g. "e2-e".
    if (IsAsciiLetter(sText.back())) {
        if (nLength != 6 && nLength != 7) throw ChessException("Improper string length");
        move.m_promotion = FigureLetterToKind(sText.back());
        --nLength;
    } else {
        move.m_promotion = 0;
    }
    if (nLength == 6) {
        sText.remove_prefix(1);  // leading piece letter, not read
        nLength = 5;
    }
    if (nLength != 5) throw ChessException("Improper string length");
    const char cFromFile = ToLower(sText[0]), cFromRank = sText[1];
    const char cToFile = ToLower(sText[3]), cToRank = sText[4];
    if (!IsAsciiLetter(cFromFile) || !IsAsciiDigit(cFromRank) || !IsAsciiLetter(cToFile) || !IsAsciiDigit(cToRank))
        throw ChessException("Improper full description of move");
    // Only real squares: a letter beyond h or a digit outside 1-8 would index off the board.
    if (cFromFile > 'h' || cToFile > 'h' || cFromRank < '1' || cFromRank > '8' || cToRank < '1' || cToRank > '8')
        throw ChessException("Improper full description of move");
    // For "e2-e4" this gives 4 + 8 x 1 = 12 and, below, 4 + 8 x 3 = 28.
    move.m_from = std::uint8_t((cFromFile - 'a') + 8 * (cFromRank - '1'));
    move.m_to = std::uint8_t((cToFile - 'a') + 8 * (cToRank - '1'));
}

TSquare String2Square(const char* szText) {
    // The characters are tested in order, so a one-character text is never read past its
    // terminator.
    if (szText && szText[0] && szText[1]) {
        const char cFile = ToLower(szText[0]), cRank = szText[1];
        if (cFile >= 'a' && cFile <= 'h' && cRank >= '1' && cRank <= '8')
            return TSquare((cFile - 'a') + 8 * (cRank - '1'));
    }
    throw std::string("Error in String2Square() ") + (szText ? szText : "");
}

std::string SquareToString(int nSq, const char* szDefault) {
    // Both 64 and 255 have one of these bits set and so take the default.
    if (nSq < 0 || (nSq & 0xC0)) return szDefault ? szDefault : "";
    return {char('A' + FileOf(nSq)), char('1' + RankOf(nSq))};
}

std::string SquareName(int nSq) {
    if (!IsOnBoard(nSq)) return {};
    return {char('a' + FileOf(nSq)), char('1' + RankOf(nSq))};
}

std::string MoveCoordinates(const TMove& move) {
    std::string s = SquareName(move.m_from) + SquareName(move.m_to);
    switch (move.PromotionKind()) {
    case FIG_QUEEN: s += 'q'; break;
    case FIG_ROOK: s += 'r'; break;
    case FIG_BISHOP: s += 'b'; break;
    case FIG_KNIGHT: s += 'n'; break;
    // Kinds 1 and 2, which a parsed move may carry, add no letter.
    default: break;
    }
    return s;
}

std::uint8_t FigureLetterToKind(char c) {
    switch (c) {
    case 'K': case 'k': return FIG_KING;
    case 'P': case 'p': return FIG_PAWN;
    case 'B': case 'b': case 'G': case 'g': return FIG_BISHOP;
    case 'R': case 'r': case 'W': case 'w': return FIG_ROOK;
    case 'Q': case 'q': case 'H': case 'h': return FIG_QUEEN;
    case 'N': case 'n': case 'S': case 's': return FIG_KNIGHT;
    default: throw std::string("Unknown figure letter: ") + c;
    }
}

std::vector<TSquareList> AllocSquareListArray() { return std::vector<TSquareList>(64); }

void AddMoveIfAbsent(TMoveList& list, const TMove& move) {
    // The comparison ignores scores, so a repeated move leaves the earlier entry and its score in
    // place. The scan is linear in the list length.
    if (list.m_bUnique) {
        for (const TMove& m : list.m_moves)
            if (IsSameMove(m, move)) return;
    }
    list.m_moves.push_back(move);
}

void AssignMoveList(TMoveList& dst, const TMoveList& src) {
    // The flag is copied with the moves, so later additions to dst follow src's rule on
    // duplicates.
    dst.m_bUnique = src.m_bUnique;
    if (&dst == &src) return;
    dst.m_moves = src.m_moves;
}

}  // namespace tarnwick
