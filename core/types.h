// The vocabulary of the engine: one-byte squares and piece codes, the 4-byte move, small
// square lists, the move list, ChessException and the static tables everything else reads.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwick {

// ---------------------------------------------------------------------------------------------
// Squares: file + 8 x rank, a1 = 0, h8 = 63. Anything from 64 up (255 and every value with the
// top bit set in particular) is "no square"; 64 also means "two or more men" in the attack
// summary and check bytes.
using TSquare = std::uint8_t;

inline constexpr TSquare SQ_NONE = 255;
inline constexpr std::uint8_t CHECK_NONE = 255;   // any value with the top bit set reads as none
inline constexpr std::uint8_t CHECK_DOUBLE = 64;  // also "several attackers" in a summary byte

[[nodiscard]] constexpr bool IsOnBoard(int nSq) noexcept { return nSq >= 0 && nSq < 64; }
[[nodiscard]] constexpr bool IsFileRankOnBoard(int nFile, int nRank) noexcept {
    return unsigned(nFile) < 8u && unsigned(nRank) < 8u;
}
[[nodiscard]] constexpr int FileOf(int nSq) noexcept { return nSq & 7; }
[[nodiscard]] constexpr int RankOf(int nSq) noexcept { return nSq >> 3; }
// -1, 0 or +1: the step along a file, rank or diagonal towards a square.
[[nodiscard]] constexpr int Sign(int x) noexcept { return (x > 0) - (x < 0); }
[[nodiscard]] constexpr int Abs(int x) noexcept { return x < 0 ? -x : x; }
[[nodiscard]] constexpr int SquareOf(int nFile, int nRank) noexcept { return nFile + 8 * nRank; }
// Square colour as the engine computes it: the low bit of file + rank (0 for a1's colour).
[[nodiscard]] constexpr int SquareColor(int nSq) noexcept { return (nSq + (nSq >> 3)) & 1; }
[[nodiscard]] constexpr int KingDistance(int nSqA, int nSqB) noexcept {
    const int nDf = FileOf(nSqA) > FileOf(nSqB) ? FileOf(nSqA) - FileOf(nSqB) : FileOf(nSqB) - FileOf(nSqA);
    const int nDr = RankOf(nSqA) > RankOf(nSqB) ? RankOf(nSqA) - RankOf(nSqB) : RankOf(nSqB) - RankOf(nSqA);
    return nDf > nDr ? nDf : nDr;
}

// ---------------------------------------------------------------------------------------------
// Piece codes: colour bit ORed with the kind; 0 is an empty square. Tests the engine relies on:
// code & 0x1F is the kind, (code & 0x44) == 0x44 a White bishop or queen, (code & 0x48) == 0x48
// a White rook or queen (0x84 / 0x88 for Black), code & 1 a king, a negative signed code Black.
using TPieceCode = std::uint8_t;

inline constexpr std::uint8_t FIG_WHITE = 0x40;
inline constexpr std::uint8_t FIG_BLACK = 0x80;
inline constexpr std::uint8_t FIG_MARKED = 0x20;  // only in 0xA2: a Black pawn that may not advance
inline constexpr std::uint8_t FIG_KIND_MASK = 0x1F;
inline constexpr std::uint8_t FIG_KING = 1;
inline constexpr std::uint8_t FIG_PAWN = 2;
inline constexpr std::uint8_t FIG_BISHOP = 4;
inline constexpr std::uint8_t FIG_ROOK = 8;
inline constexpr std::uint8_t FIG_QUEEN = 12;  // rook | bishop
inline constexpr std::uint8_t FIG_KNIGHT = 16;

inline constexpr TPieceCode EMPTY = 0;
inline constexpr TPieceCode WHITE_KING = 0x41;
inline constexpr TPieceCode WHITE_PAWN = 0x42;
inline constexpr TPieceCode WHITE_BISHOP = 0x44;
inline constexpr TPieceCode WHITE_ROOK = 0x48;
inline constexpr TPieceCode WHITE_QUEEN = 0x4C;
inline constexpr TPieceCode WHITE_KNIGHT = 0x50;
inline constexpr TPieceCode BLACK_KING = 0x81;
inline constexpr TPieceCode BLACK_PAWN = 0x82;
inline constexpr TPieceCode BLACK_BISHOP = 0x84;
inline constexpr TPieceCode BLACK_ROOK = 0x88;
inline constexpr TPieceCode BLACK_QUEEN = 0x8C;
inline constexpr TPieceCode BLACK_KNIGHT = 0x90;
inline constexpr TPieceCode BLACK_PAWN_MARKED = 0xA2;  // may capture, may not advance

[[nodiscard]] constexpr std::uint8_t PieceKind(TPieceCode c) noexcept { return c & FIG_KIND_MASK; }
[[nodiscard]] constexpr bool IsWhiteMan(TPieceCode c) noexcept { return (c & FIG_WHITE) != 0; }
[[nodiscard]] constexpr bool IsBlackMan(TPieceCode c) noexcept { return (c & FIG_BLACK) != 0; }
[[nodiscard]] constexpr bool IsWhiteDiagonalSlider(TPieceCode c) noexcept { return (c & 0x44) == 0x44; }
[[nodiscard]] constexpr bool IsWhiteLineSlider(TPieceCode c) noexcept { return (c & 0x48) == 0x48; }
[[nodiscard]] constexpr bool IsBlackDiagonalSlider(TPieceCode c) noexcept { return (c & 0x84) == 0x84; }
[[nodiscard]] constexpr bool IsBlackLineSlider(TPieceCode c) noexcept { return (c & 0x88) == 0x88; }
// Any Black pawn, the marked one included.
[[nodiscard]] constexpr bool IsBlackPawn(TPieceCode c) noexcept { return (c & 0x82) == 0x82; }

// One bit per square (a1 = bit 0) whose code has the colour bit ucColour (FIG_WHITE or FIG_BLACK)
// set, so that a walk over one side's men visits its squares in a1..h8 order without testing the
// empty ones. With SSE2 (every x86-64) sixteen squares at a time, the colour bit moved to the top
// of each byte; otherwise eight byte words, each folded into one byte of the mask.
[[nodiscard]] inline std::uint64_t SquaresWithColour(const std::uint8_t* pBoard, std::uint8_t ucColour) noexcept {
    static_assert(std::endian::native == std::endian::little);
#if defined(__SSE2__)
    std::uint64_t uMask = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBoard + 16 * i));
        if (ucColour == FIG_WHITE) x = _mm_add_epi8(x, x);  // bit 6 to bit 7
        uMask |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(x))) << (16 * i);
    }
    return uMask;
#else
    const int nShift = ucColour == FIG_WHITE ? 6 : 7;
    std::uint64_t uMask = 0;
    for (int i = 0; i < 8; ++i) {
        std::uint64_t w;
        __builtin_memcpy(&w, pBoard + 8 * i, 8);
        const std::uint64_t x = (w >> nShift) & 0x0101010101010101ULL;
        uMask |= ((x * 0x0102040810204080ULL) >> 56) << (8 * i);
    }
    return uMask;
#endif
}

// One bit per square that holds a man of either colour.
[[nodiscard]] inline std::uint64_t SquaresOccupied(const std::uint8_t* pBoard) noexcept {
#if defined(__SSE2__)
    std::uint64_t uEmpty = 0;
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBoard + 16 * i));
        uEmpty |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, zero)))) << (16 * i);
    }
    return ~uEmpty;
#else
    return SquaresWithColour(pBoard, FIG_WHITE) | SquaresWithColour(pBoard, FIG_BLACK);
#endif
}

// True for 0, the twelve man codes and the marked Black pawn 0xA2.
[[nodiscard]] constexpr bool IsValidFigureCode(TPieceCode c) noexcept {
    switch (c) {
    case EMPTY:
    case WHITE_KING: case WHITE_PAWN: case WHITE_BISHOP: case WHITE_ROOK: case WHITE_QUEEN: case WHITE_KNIGHT:
    case BLACK_KING: case BLACK_PAWN: case BLACK_BISHOP: case BLACK_ROOK: case BLACK_QUEEN: case BLACK_KNIGHT:
    case BLACK_PAWN_MARKED:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// TMove, 4 bytes:
//   offset size field
//   0      1    m_from       from-square
//   1      1    m_to         to-square (from == to: a pass, written on the king's square)
//   2      1    m_promotion  bits 0-4 promotion kind (0 none, 4 B, 8 R, 12 Q, 16 N; a parsed
//                            move may carry 1 or 2), bit 5 MOVE_MARK_BLACK, bit 7 MOVE_MARK_WHITE
//   3      1    m_score      signed ordering key; 127 excludes the move. In a node's last move
//                            make-move writes 1 after an en-passant capture, else 0.
inline constexpr std::uint8_t MOVE_PROMOTION_MASK = 0x1F;
inline constexpr std::uint8_t MOVE_MARK_BLACK = 0x20;  // set by the Black reply scoring's node check
inline constexpr std::uint8_t MOVE_MARK_WHITE = 0x80;  // set by the White move scorer / node check
inline constexpr std::int8_t SCORE_EXCLUDED = 127;

struct TMove {
    std::uint8_t m_from = 0;
    std::uint8_t m_to = 0;
    std::uint8_t m_promotion = 0;
    std::int8_t m_score = 0;

    [[nodiscard]] constexpr std::uint8_t PromotionKind() const noexcept { return m_promotion & MOVE_PROMOTION_MASK; }
    [[nodiscard]] constexpr bool IsPass() const noexcept { return m_from == m_to; }
    [[nodiscard]] constexpr bool IsExcluded() const noexcept { return m_score == SCORE_EXCLUDED; }
};
static_assert(sizeof(TMove) == 4 && std::is_trivially_copyable_v<TMove>);

// Room for nCapacity moves left unwritten: a list that a generator fills and its count bounds,
// on a hot path where zeroing a whole TMove array per call costs more than the work on it.
template <std::size_t nCapacity>
struct TMoveBuffer {
    union {
        TMove m_a[nCapacity];
    };
    TMoveBuffer() noexcept {}
    operator TMove*() noexcept { return m_a; }
};

[[nodiscard]] constexpr TMove MakeMove(int nFrom, int nTo, int nPromotion = 0, int nScore = 0) noexcept {
    return TMove{std::uint8_t(nFrom), std::uint8_t(nTo), std::uint8_t(nPromotion), std::int8_t(nScore)};
}

// Equal from, to and promotion kind; the score and the marker bits are ignored.
[[nodiscard]] constexpr bool IsSameMove(const TMove& a, const TMove& b) noexcept {
    return a.m_from == b.m_from && a.m_to == b.m_to && a.PromotionKind() == b.PromotionKind();
}
// Ascending sort by the signed score: negative when a sorts first.
[[nodiscard]] constexpr int CompareMoveScores(const TMove* pA, const TMove* pB) noexcept {
    return int(pA->m_score) - int(pB->m_score);
}
[[nodiscard]] constexpr int CompareMoveScoresUnsigned(const TMove* pA, const TMove* pB) noexcept {
    return int(std::uint8_t(pA->m_score)) - int(std::uint8_t(pB->m_score));
}

// Writes the move text into szBuffer (at least 7 characters): "-" for a pass, "" when a square
// is off the board, else e2-e4, e7:d8Q, Ng1-f3, 0-0, 0-0-0 (ucMover is the moving man's code).
void MoveToText(const TMove* pMove, char* szBuffer, TPieceCode ucMover, bool bCapture) noexcept;
[[nodiscard]] std::string MoveToText(const TMove& move, TPieceCode ucMover, bool bCapture);
// The move takes a man on aBoard (64 squares, the position it is played from): its to square is
// occupied, or a pawn changes file onto an empty square (en passant). The capture flag of
// MoveToText, so that every text of a move carries the same mark.
[[nodiscard]] bool IsCaptureOnBoard(const TPieceCode* aBoard, const TMove& move) noexcept;

// Fills move from a text such as "e2-e4", "Pe2-e4", "e7-e8Q", "0-0", "0-0-0" (blanks around it
// are trimmed). Throws ChessException "Empty string", "Improper string length" or "Improper full
// description of move" (squares outside a-h / 1-8 are refused with the last one); a promotion
// letter that is no piece letter throws the narrow "Unknown figure letter: " text.
void ParseMoveDescription(TMove& move, std::string_view sText, bool bWhite);

// Square of a two-character name (file a-h in either case, rank 1-8; later characters ignored).
// Throws the narrow string "Error in String2Square() " + text otherwise.
[[nodiscard]] TSquare String2Square(const char* szText);
// Upper-case file letter and rank digit ("E4"); for a square with bit 6 or 7 set, szDefault or "".
[[nodiscard]] std::string SquareToString(int nSq, const char* szDefault = nullptr);
// Lower-case move-text form of a square ("e4"); "" when off the board.
[[nodiscard]] std::string SquareName(int nSq);
// Long algebraic form of a move: from, to and the promotion letter in lower case ("e7e8q"); an
// off-board square reads "". A pass reads as its two (equal) squares.
[[nodiscard]] std::string MoveCoordinates(const TMove& move);

// Kind of an English or Polish piece letter in either case (K, P, B/G, R/W, Q/H, N/S); throws
// the narrow string "Unknown figure letter: " + character otherwise.
[[nodiscard]] std::uint8_t FigureLetterToKind(char c);

// ---------------------------------------------------------------------------------------------
// ChessException: invalid positions and engine failures. The message is given by GetText() and,
// so that generic catch sites report it too, by what().
class ChessException : public std::exception {
public:
    explicit ChessException(const char* szText) : m_sText(szText ? szText : "") {}
    explicit ChessException(std::string sText) : m_sText(std::move(sText)) {}
    ChessException(const ChessException&) = default;
    ChessException& operator=(const ChessException&) = default;
    ~ChessException() override = default;

    [[nodiscard]] const char* GetText() const noexcept { return m_sText.c_str(); }
    [[nodiscard]] const char* what() const noexcept override { return m_sText.c_str(); }

private:
    std::string m_sText;
};

// Low-level format errors of the core (String2Square, FigureLetterToKind, the position
// identifier) are thrown as narrow strings: catch (const std::string&).

// ---------------------------------------------------------------------------------------------
// Small square sets. Add never writes past the fixed capacity: a full list refuses a new square.
template <std::size_t N>
struct TSquareListN {
    std::array<std::uint8_t, N> m_squares{};
    std::uint8_t m_count = 0;

    static constexpr std::size_t kCapacity = N;

    // Appends sq unless present; returns the entry holding it, or nullptr when the list is full.
    constexpr std::uint8_t* Add(std::uint8_t sq) noexcept {
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_squares[i] == sq) return &m_squares[i];
        if (m_count >= N) return nullptr;
        m_squares[m_count] = sq;
        return &m_squares[m_count++];
    }
    [[nodiscard]] constexpr bool Contains(std::uint8_t sq) const noexcept {
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_squares[i] == sq) return true;
        return false;
    }
    constexpr void Clear() noexcept { m_count = 0; }
    // Empty destination: copy the source; else append each source square not yet present, in
    // source order, as far as the capacity allows.
    constexpr void Union(const TSquareListN& src) noexcept {
        if (m_count == 0) {
            *this = src;
            return;
        }
        for (std::size_t i = 0; i < src.m_count && i < N; ++i) Add(src.m_squares[i]);
    }
    [[nodiscard]] constexpr std::size_t Size() const noexcept { return m_count < N ? m_count : N; }
    [[nodiscard]] constexpr const std::uint8_t* begin() const noexcept { return m_squares.data(); }
    [[nodiscard]] constexpr const std::uint8_t* end() const noexcept { return m_squares.data() + Size(); }
};

using TSquareList = TSquareListN<23>;
using TSquareList64 = TSquareListN<64>;
static_assert(sizeof(TSquareList) == 24 && sizeof(TSquareList64) == 65);

// 64 empty square lists, one per square.
[[nodiscard]] std::vector<TSquareList> AllocSquareListArray();

// ---------------------------------------------------------------------------------------------
// Growable move list; with m_bUnique set AddMoveIfAbsent refuses moves already present.
struct TMoveList {
    std::vector<TMove> m_moves;
    bool m_bUnique = false;
};
void AddMoveIfAbsent(TMoveList& list, const TMove& move);
void AssignMoveList(TMoveList& dst, const TMoveList& src);

// ---------------------------------------------------------------------------------------------
// Static tables, all built at compile time.

inline constexpr auto PieceCodeOfLetter = [] {
    std::array<std::uint8_t, 256> a{};
    a['K'] = WHITE_KING; a['Q'] = WHITE_QUEEN; a['R'] = WHITE_ROOK;
    a['B'] = WHITE_BISHOP; a['N'] = WHITE_KNIGHT; a['P'] = WHITE_PAWN;
    a['k'] = BLACK_KING; a['q'] = BLACK_QUEEN; a['r'] = BLACK_ROOK;
    a['b'] = BLACK_BISHOP; a['n'] = BLACK_KNIGHT; a['p'] = BLACK_PAWN;
    return a;
}();

// Letter of a code, by code & 0x3F: lower case for codes with the top bit set, upper case
// otherwise; 'E' / 'e' for anything that is no kind (0 and the marked pawn 0xA2 among them).
inline constexpr auto LetterOfPieceCode = [] {
    std::array<char, 256> a{};
    for (int c = 0; c < 256; ++c) {
        char ch = 'E';
        switch (c & 0x3F) {
        case FIG_KING: ch = 'K'; break;
        case FIG_PAWN: ch = 'P'; break;
        case FIG_BISHOP: ch = 'B'; break;
        case FIG_ROOK: ch = 'R'; break;
        case FIG_QUEEN: ch = 'Q'; break;
        case FIG_KNIGHT: ch = 'N'; break;
        default: break;
        }
        a[std::size_t(c)] = (c & 0x80) ? char(ch - 'A' + 'a') : ch;
    }
    return a;
}();
static_assert(LetterOfPieceCode[0] == 'E' && LetterOfPieceCode[0xA2] == 'e' && LetterOfPieceCode[0x4C] == 'Q' &&
              LetterOfPieceCode[0x90] == 'n');

inline constexpr auto PopCountTable = [] {
    std::array<std::uint8_t, 256> a{};
    for (unsigned i = 0; i < 256; ++i) a[i] = std::uint8_t(std::popcount(i));
    return a;
}();

inline constexpr auto PieceValueTable = [] {
    std::array<std::uint8_t, 32> a{};
    a[FIG_KING] = 10; a[FIG_PAWN] = 1; a[FIG_BISHOP] = 3;
    a[FIG_ROOK] = 5; a[FIG_QUEEN] = 9; a[FIG_KNIGHT] = 3;
    return a;
}();
// The value of a man of either colour (king 10, queen 9, rook 5, bishop and knight 3, pawn 1;
// an empty square 0).
[[nodiscard]] constexpr int PieceValue(TPieceCode c) noexcept { return PieceValueTable[c & FIG_KIND_MASK]; }

// Knight jumps: the 25 distinct rows of eight offsets and the index from a square to its row.
// A row lists the jumps of -17, -15, -10, -6, +6, +10, +15, +17 that stay on the board, in that
// order, filled up to eight by repeating its last offset, so a test may look at all eight.
namespace detail {
struct TKnightJumps {
    std::array<std::array<std::int8_t, 8>, 25> m_aRows{};
    std::array<std::uint8_t, 64> m_aRowOfSquare{};
    int m_nRows = 0;
};
inline constexpr TKnightJumps kKnightJumps = [] {
    TKnightJumps t{};
    constexpr int aOffsets[8] = {-17, -15, -10, -6, 6, 10, 15, 17};
    constexpr int aDf[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
    for (int sq = 0; sq < 64; ++sq) {
        std::array<std::int8_t, 8> row{};
        int n = 0;
        for (int k = 0; k < 8; ++k) {
            const int nTo = sq + aOffsets[k];
            const int nFile = FileOf(sq) + aDf[k];
            if (nTo >= 0 && nTo < 64 && nFile >= 0 && nFile < 8) row[std::size_t(n++)] = std::int8_t(aOffsets[k]);
        }
        for (int k = n; k < 8; ++k) row[std::size_t(k)] = row[std::size_t(n - 1)];
        int nRow = -1;
        for (int r = 0; r < t.m_nRows; ++r)
            if (t.m_aRows[std::size_t(r)] == row) nRow = r;
        if (nRow < 0) {
            nRow = t.m_nRows++;
            t.m_aRows[std::size_t(nRow)] = row;
        }
        t.m_aRowOfSquare[std::size_t(sq)] = std::uint8_t(nRow);
    }
    return t;
}();
static_assert(kKnightJumps.m_nRows == 25);
}  // namespace detail

// The eight jump offsets of a square (some repeated; every target is on the board).
[[nodiscard]] constexpr const std::array<std::int8_t, 8>& KnightJumpTable(int nSq) noexcept {
    return detail::kKnightJumps.m_aRows[detail::kKnightJumps.m_aRowOfSquare[std::size_t(nSq)]];
}

// Square-pair line table: LineTable[t * 64 + o] is 0xFFFF when o and t are equal or adjacent,
// else bit 15 = aligned and the low 15 bits the position in LineSquareList of a group: a count
// byte and that many squares. For each queen direction from o (file step -1..+1 outer, rank step
// -1..+1 inner; when aligned without the direction towards t and its opposite) the group lists
// the squares of that ray, from o outwards, that share a rank, file or diagonal with t; the first
// listed square of each ray carries +64.
inline constexpr std::size_t kLineSquareListSize = 25924;
extern const std::array<std::uint16_t, 64 * 64> LineTable;
extern const std::array<std::uint8_t, kLineSquareListSize> LineSquareList;
inline constexpr std::uint16_t LINE_ADJACENT = 0xFFFF;
inline constexpr std::uint16_t LINE_ALIGNED = 0x8000;

// Edge distance of a file or rank: 0 1 2 3 3 2 1 0.
inline constexpr std::array<std::uint8_t, 8> EDGE_DISTANCE_TABLE = {0, 1, 2, 3, 3, 2, 1, 0};

}  // namespace tarnwick
