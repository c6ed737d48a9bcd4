#include "core/checking_moves.h"

#include <array>
#include <bit>
#include <cassert>

#include "core/attacks.h"
#include "core/black_checking_moves.h"
#include "core/board_sets.h"
#include "core/evasions.h"
#include "core/fen.h"
#include "core/movegen.h"

namespace tarnwick {

using geom::IsClear;
using geom::SharesDiagonal;
using geom::SharesFileOrRank;
using geom::SharesLine;

namespace {

// What the checking-move routines need to know of the side that checks (bWhite) and the side in
// check. Ranks are seen from the checking side: kUp is its pawns' step, Rel its rank index.
template <bool bWhite>
struct TSide {
    static constexpr int kUp = bWhite ? 8 : -8;
    static constexpr int kDir = bWhite ? 1 : -1;
    static constexpr int kHome = bWhite ? 4 : 60;  // the king's square before castling
    static constexpr std::uint8_t kKing = bWhite ? WHITE_KING : BLACK_KING;
    static constexpr std::uint8_t kPawn = bWhite ? WHITE_PAWN : BLACK_PAWN;
    static constexpr std::uint8_t kKnight = bWhite ? WHITE_KNIGHT : BLACK_KNIGHT;
    static constexpr std::uint8_t kBishop = bWhite ? WHITE_BISHOP : BLACK_BISHOP;
    static constexpr std::uint8_t kRook = bWhite ? WHITE_ROOK : BLACK_ROOK;
    static constexpr std::uint8_t kQueen = bWhite ? WHITE_QUEEN : BLACK_QUEEN;
    static constexpr std::uint8_t kEnemyKing = bWhite ? BLACK_KING : WHITE_KING;
    static constexpr std::uint8_t kEnemyPawn = bWhite ? BLACK_PAWN : WHITE_PAWN;

    [[nodiscard]] static constexpr int Rel(int r) noexcept { return bWhite ? r : 7 - r; }
    [[nodiscard]] static constexpr bool IsOwn(std::uint8_t c) noexcept { return bWhite ? IsWhiteMan(c) : IsBlackMan(c); }
    // A man of the side in check other than its king (the king is never a capture target).
    [[nodiscard]] static constexpr bool IsCapturable(std::uint8_t c) noexcept {
        return bWhite ? IsBlackMan(c) && c != BLACK_KING : IsWhiteMan(c) && c != WHITE_KING;
    }
    [[nodiscard]] static constexpr bool IsOwnDiagonalSlider(std::uint8_t c) noexcept {
        return bWhite ? IsWhiteDiagonalSlider(c) : IsBlackDiagonalSlider(c);
    }
    [[nodiscard]] static constexpr bool IsOwnLineSlider(std::uint8_t c) noexcept {
        return bWhite ? IsWhiteLineSlider(c) : IsBlackLineSlider(c);
    }
    [[nodiscard]] static int EnemyKing(const TChessboard& b) noexcept {
        return bWhite ? b.BlackKingSquare() : b.WhiteKingSquare();
    }
    [[nodiscard]] static bool HasDiagonalSliders(const TChessboard& b) noexcept {
        return bWhite ? (b.m_nWhiteQueens | b.m_nWhiteBishops) != 0 : (b.m_nBlackQueens | b.m_nBlackBishops) != 0;
    }
    [[nodiscard]] static bool HasLineSliders(const TChessboard& b) noexcept {
        return bWhite ? (b.m_nWhiteQueens | b.m_nWhiteRooks) != 0 : (b.m_nBlackQueens | b.m_nBlackRooks) != 0;
    }
};

// The lines of the enemy king K in one position: bit s of m_uDiagonal (m_uStraight) is set when s
// shares a diagonal (file or rank) with K and every square between them is empty, so that the first
// man on each of K's rays is included. They stand for SharesLine(s, K) && IsClear(s, K) on the
// unchanged board. Read once per walk with the sets the by-kind tests share.
struct TKingLines {
    std::uint64_t m_uDiagonal = 0;
    std::uint64_t m_uStraight = 0;
    std::uint64_t m_uOccupied = 0;  // every man's square on the board the lines were read from
    std::uint64_t m_uOwn = 0;       // the checking side's men
    int m_nKing = 0;                // K
    int m_nEnPassant = -1;          // the pawn of the side in check that has just double-stepped
    [[nodiscard]] bool Diagonal(int s) const noexcept { return (m_uDiagonal >> s) & 1; }
    [[nodiscard]] bool Straight(int s) const noexcept { return (m_uStraight >> s) & 1; }
    [[nodiscard]] bool Any(int s) const noexcept { return ((m_uDiagonal | m_uStraight) >> s) & 1; }
};

// The squares a slider on s reaches along nDir: up to and with the first man. Without branches:
// on a rising ray the nearest man is the lowest bit, and u ^ (u - 1) keeps the bits up to it (all
// of them when the ray is empty); on a falling ray the highest, and the ray is cut below it (u | 1
// cuts nothing off an empty ray).
[[nodiscard]] inline std::uint64_t RayReach(int s, int nDir, std::uint64_t uOccupied) noexcept {
    const std::uint64_t uRay = detail::kSetRays[std::size_t(nDir)][std::size_t(s)];
    const std::uint64_t uMen = uRay & uOccupied;
    if (detail::IsRisingRay(nDir)) return uRay & (uMen ^ (uMen - 1));
    return uRay & (~std::uint64_t(0) << (63 ^ std::countl_zero(uMen | 1)));  // 63 - clz, the highest bit
}
template <int nDir>
[[nodiscard]] inline std::uint64_t RayReach(int s, std::uint64_t uOccupied) noexcept {
    return RayReach(s, nDir, uOccupied);
}

// Whole lines read at once: the squares a slider reaches along both halves of one line, up to and
// with the first man each way, as the two RayReach of the halves give them. A file or diagonal
// holds one square per rank, so reversing the byte order walks it backwards: the borrow of the
// subtraction runs up to the first man on the way up, that of the reversed word on the way down,
// and their difference is the reach (the line without the square itself, masked). A rank holds
// one square per file and is read from a table of its six inner squares.
struct TLineMasks {
    std::uint64_t m_uFile, m_uDiagonal, m_uAntiDiagonal;
};
inline constexpr auto kLineMasks = [] {
    std::array<TLineMasks, 64> a{};
    for (std::size_t sq = 0; sq < 64; ++sq) {
        const auto& r = detail::kSetRays;
        a[sq] = {r[detail::RAY_UP][sq] | r[detail::RAY_DOWN][sq], r[detail::RAY_UP_RIGHT][sq] | r[detail::RAY_DOWN_LEFT][sq],
                 r[detail::RAY_UP_LEFT][sq] | r[detail::RAY_DOWN_RIGHT][sq]};
    }
    return a;
}();
// kRankReach[f][m]: the files reached from file f along a rank whose inner files 1-6 hold men as
// the bits of m (bit 0 file 1) say.
inline constexpr auto kRankReach = [] {
    std::array<std::array<std::uint8_t, 64>, 8> a{};
    for (int f = 0; f < 8; ++f)
        for (int m = 0; m < 64; ++m) {
            const int nOcc = m << 1;
            int u = 0;
            for (int g = f + 1; g < 8; ++g) {
                u |= 1 << g;
                if ((nOcc >> g) & 1) break;
            }
            for (int g = f - 1; g >= 0; --g) {
                u |= 1 << g;
                if ((nOcc >> g) & 1) break;
            }
            a[std::size_t(f)][std::size_t(m)] = std::uint8_t(u);
        }
    return a;
}();
[[nodiscard]] inline std::uint64_t LineReach(int s, std::uint64_t uMask, std::uint64_t uOccupied) noexcept {
    const std::uint64_t uBit = std::uint64_t(1) << s;
    std::uint64_t uUp = uOccupied & uMask;
    std::uint64_t uDown = __builtin_bswap64(uUp);
    uUp -= uBit;
    uDown -= __builtin_bswap64(uBit);
    return (uUp ^ __builtin_bswap64(uDown)) & uMask;
}
[[nodiscard]] inline std::uint64_t RankReach(int s, std::uint64_t uOccupied) noexcept {
    const int nShift = s & 56;
    const unsigned nInner = unsigned(uOccupied >> (nShift + 1)) & 63u;
    return std::uint64_t(kRankReach[std::size_t(s & 7)][nInner]) << nShift;
}
[[nodiscard]] inline std::uint64_t DiagonalReachOf(int s, std::uint64_t uOccupied) noexcept {
    const TLineMasks& m = kLineMasks[std::size_t(s)];
    return LineReach(s, m.m_uDiagonal, uOccupied) | LineReach(s, m.m_uAntiDiagonal, uOccupied);
}
[[nodiscard]] inline std::uint64_t StraightReachOf(int s, std::uint64_t uOccupied) noexcept {
    return LineReach(s, kLineMasks[std::size_t(s)].m_uFile, uOccupied) | RankReach(s, uOccupied);
}

// The knight's squares of each square.
inline constexpr auto kKnightSquares = [] {
    std::array<std::uint64_t, 64> a{};
    for (int sq = 0; sq < 64; ++sq)
        for (const std::int8_t nOff : KnightJumpTable(sq)) a[std::size_t(sq)] |= std::uint64_t(1) << (sq + nOff);
    return a;
}();

template <bool bWhite>
TKingLines FindKingLines(const TChessboard& b) noexcept {
    const std::uint8_t* pBoard = b.m_board;
    const int K = bWhite ? b.BlackKingSquare() : b.WhiteKingSquare();
    TKingLines lines;
    lines.m_nKing = K;
#if defined(__SSE2__)
    // One reading: White's colour bit 6 doubled into the top bit, Black's already there.
    auto read = [pBoard](int i, std::uint64_t& uWhite, std::uint64_t& uBlack) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBoard + 16 * i));
        uWhite |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(_mm_add_epi8(x, x)))) << (16 * i);
        uBlack |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(x))) << (16 * i);
    };
    std::uint64_t uWhite = 0, uBlack = 0;
    read(0, uWhite, uBlack);
    read(1, uWhite, uBlack);
    read(2, uWhite, uBlack);
    read(3, uWhite, uBlack);
    const std::uint64_t uOccupied = uWhite | uBlack;
    lines.m_uOwn = bWhite ? uWhite : uBlack;
#else
    const std::uint64_t uOccupied = SquaresOccupied(pBoard);
    lines.m_uOwn = SquaresWithColour(pBoard, bWhite ? FIG_WHITE : FIG_BLACK);
#endif
    lines.m_uOccupied = uOccupied;
    lines.m_uDiagonal = DiagonalReachOf(K, uOccupied);
    lines.m_uStraight = StraightReachOf(K, uOccupied);
    // En passant: the last move was the double step of the other side's pawn, now beside its square.
    if (b.m_pParent) {
        constexpr int kUp = bWhite ? 8 : -8;
        const int t = b.m_lastMove.m_to;
        if (t < 64 && b.m_lastMove.m_from == t + 2 * kUp && pBoard[t] == (bWhite ? BLACK_PAWN : WHITE_PAWN))
            lines.m_nEnPassant = t;
    }
    return lines;
}

inline void Append(TMove* pOut, std::uint8_t& n, int nFrom, int nTo, int nPromotion = 0) noexcept {
    assert(IsOnBoard(nFrom) && IsOnBoard(nTo));
    TMove& m = pOut[n++];
    m.m_from = std::uint8_t(nFrom);
    m.m_to = std::uint8_t(nTo);
    m.m_promotion = std::uint8_t(nPromotion);
}

// No node of the line from b up to the root (the root's own move excluded) arrived on a or c.
bool NoLineMoveArrivedOn(const TChessboard& b, int a, int c) noexcept {
    for (const TChessboard* p = &b; p->m_pParent; p = p->m_pParent)
        if (p->m_lastMove.m_to == a || p->m_lastMove.m_to == c) return false;
    return true;
}

// Black castles by the rules its checking moves have always used: king and rook home here and
// in the root node, no move of the line arrived on either, empty path, not in check, the king's
// squares not attacked by White.
bool IsBlackCastlingAllowed(const TChessboard& b, bool bKingSide) noexcept {
    const std::uint8_t* pBoard = b.m_board;
    if (pBoard[60] != BLACK_KING || b.IsBlackInCheck()) return false;
    if (bKingSide ? (pBoard[61] | pBoard[62]) : (pBoard[57] | pBoard[58] | pBoard[59])) return false;
    if (!IsCastlingAvailable(b, false, bKingSide)) return false;
    if (bKingSide) return !IsAttackedByWhite(b, 5, 7) && !IsAttackedByWhite(b, 6, 7);
    return !IsAttackedByWhite(b, 3, 7) && !IsAttackedByWhite(b, 2, 7);
}

template <bool bWhite>
bool IsCastlingAllowed(const TChessboard& b, bool bKingSide) noexcept {
    if constexpr (bWhite)
        return IsWhiteCastlingAllowed(b, bKingSide);
    else
        return IsBlackCastlingAllowed(b, bKingSide);
}

// The pawn of the side in check that has just made a double step beside the pawn on s (on its
// fifth rank): its square, or -1 when en passant is not open for this pawn.
inline int OpenEnPassantTarget(const TKingLines& lines, int s) noexcept {
    const int t = lines.m_nEnPassant;
    if (t < 0 || (t != s - 1 && t != s + 1) || RankOf(t) != RankOf(s)) return -1;
    return t;
}

// Direct checks of a king: castling whose rook checks along the f-file or the d-file.
template <bool bWhite>
void KingDirectChecks(const TChessboard& b, int s, TMove* pOut, std::uint8_t& n) noexcept {
    using S = TSide<bWhite>;
    if (s != S::kHome) return;
    const int K = S::EnemyKing(b), kf = FileOf(K);
    if (kf == 5 && IsClear(b.m_board, S::kHome + 1, K) && IsCastlingAllowed<bWhite>(b, true))
        Append(pOut, n, S::kHome, S::kHome + 2);
    if (kf == 3 && IsClear(b.m_board, S::kHome - 1, K) && IsCastlingAllowed<bWhite>(b, false))
        Append(pOut, n, S::kHome, S::kHome - 2);
}

// Promotions of the pawn on s to T (the last rank) that give check: queen, rook, bishop, knight.
template <bool bWhite>
void PromotionChecks(const TChessboard& b, int s, int T, TMove* pOut, std::uint8_t& n) noexcept {
    const int K = TSide<bWhite>::EnemyKing(b), kf = FileOf(K), kr = RankOf(K);
    const bool bRookLine = (kr == RankOf(T) || kf == FileOf(T)) && T != K && IsClear(b.m_board, K, T, s);
    const bool bBishopLine = SharesDiagonal(K, T) && IsClear(b.m_board, K, T, s);
    const bool bKnightJump = Abs(FileOf(T) - kf) * Abs(RankOf(T) - kr) == 2;
    if (bRookLine || bBishopLine) Append(pOut, n, s, T, FIG_QUEEN);
    if (bRookLine) Append(pOut, n, s, T, FIG_ROOK);
    if (bBishopLine) Append(pOut, n, s, T, FIG_BISHOP);
    if (bKnightJump) Append(pOut, n, s, T, FIG_KNIGHT);
}

template <bool bWhite>
void PawnDirectChecks(const TChessboard& b, const TKingLines& lines, int s, TMove* pOut, std::uint8_t& n) noexcept {
    using S = TSide<bWhite>;
    const int f = FileOf(s), r = RankOf(s);
    const int K = lines.m_nKing, kf = FileOf(K), kr = RankOf(K);
    const std::uint8_t* pBoard = b.m_board;
    const int t = OpenEnPassantTarget(lines, s);
    const int nAhead = s + S::kUp;  // the square in front, one rank toward promotion
    const int nLeft = nAhead - 1, nRight = nAhead + 1;

    // 1. The en-passant capture uncovers a slider through the captured pawn's square.
    if (t >= 0) {
        const bool bDiagonal = SharesDiagonal(K, t);
        const bool bRank = RankOf(t) == kr;
        if (bDiagonal || bRank) {
            const int ndf = Sign(FileOf(t) - kf), ndr = Sign(RankOf(t) - kr);
            int qf = kf + ndf, qr = kr + ndr;
            for (; IsFileRankOnBoard(qf, qr); qf += ndf, qr += ndr) {
                const int q = SquareOf(qf, qr);
                if (!pBoard[q]) continue;
                if (qr == r && (qf == FileOf(t) || qf == f)) continue;  // both pawns leave the rank
                if (bDiagonal ? S::IsOwnDiagonalSlider(pBoard[q]) : S::IsOwnLineSlider(pBoard[q]))
                    Append(pOut, n, s, t + S::kUp);
                break;
            }
        }
    }

    // 2. The pawn itself checks from the rank ahead.
    if (kr == r + 2 * S::kDir) {
        if (Abs(kf - f) == 1 && !pBoard[nAhead]) {
            Append(pOut, n, s, nAhead);
        } else {
            if (kf == f) {
                if (f > 0 && S::IsCapturable(pBoard[nLeft])) Append(pOut, n, s, nLeft);
                if (f < 7 && S::IsCapturable(pBoard[nRight])) Append(pOut, n, s, nRight);
            }
            if (Abs(kf - f) == 2) {
                const int c = SquareOf((f + kf) / 2, r + S::kDir);
                if (S::IsCapturable(pBoard[c])) Append(pOut, n, s, c);
            }
            if (t >= 0) {
                if (t == s + 1 && (kf == f || kf == f + 2)) Append(pOut, n, s, nRight);
                if (t == s - 1 && (kf == f || kf == f - 2)) Append(pOut, n, s, nLeft);
            }
        }
    } else if (S::Rel(r) == 1 && S::Rel(kr) == 4) {
        // 3. The double step checks.
        if (Abs(kf - f) == 1 && !pBoard[nAhead] && !pBoard[nAhead + S::kUp]) Append(pOut, n, s, nAhead + S::kUp);
    } else if (S::Rel(r) == 6) {
        // 4. Promotions that check.
        if (!pBoard[nAhead]) PromotionChecks<bWhite>(b, s, nAhead, pOut, n);
        if (f < 7 && S::IsCapturable(pBoard[nRight])) PromotionChecks<bWhite>(b, s, nRight, pOut, n);
        if (f > 0 && S::IsCapturable(pBoard[nLeft])) PromotionChecks<bWhite>(b, s, nLeft, pOut, n);
    }
}

// The squares from which a pawn may check the king on K without en passant, one set per king
// square (the geometry read once into a table instead of worked out for every pawn).
template <bool bWhite>
inline constexpr auto kPawnMayCheckFrom = [] {
    using S = TSide<bWhite>;
    std::array<std::uint64_t, 64> a{};
    for (int K = 0; K < 64; ++K)
        for (int s = 0; s < 64; ++s) {
            const int r = RankOf(s), kr = RankOf(K), nDf = Abs(FileOf(K) - FileOf(s));
            if (kr == r + 2 * S::kDir ? nDf <= 2 : ((S::Rel(r) == 1 && S::Rel(kr) == 4 && nDf == 1) || S::Rel(r) == 6))
                a[std::size_t(K)] |= std::uint64_t(1) << s;
        }
    return a;
}();

// Whether the pawn on s can give a direct check at all: by the en-passant capture, from the rank
// ahead, by the double step or by promotion (what PawnDirectChecks looks at).
template <bool bWhite>
[[nodiscard]] inline bool PawnMayCheck(const TKingLines& lines, int s) noexcept {
    if ((kPawnMayCheckFrom<bWhite>[std::size_t(lines.m_nKing)] >> s) & 1) return true;
    return lines.m_nEnPassant >= 0 && OpenEnPassantTarget(lines, s) >= 0;
}

template <bool bWhite>
void KnightDirectChecks(const TChessboard& b, int s, TMove* pOut, std::uint8_t& n) noexcept {
    const int K = TSide<bWhite>::EnemyKing(b);
    const int f = FileOf(s), r = RankOf(s);
    const int dx = FileOf(K) - f, dy = RankOf(K) - r;
    const int sx = Sign(dx), sy = Sign(dy);
    int aCand[2][2];
    int nCand = 0;
    auto add = [&](int a, int c) {
        aCand[nCand][0] = a;
        aCand[nCand][1] = c;
        ++nCand;
    };
    switch (Abs(dx) * 8 + Abs(dy)) {
    case 0 * 8 + 2: add(2, sy); add(-2, sy); break;
    case 2 * 8 + 0: add(sx, 2); add(sx, -2); break;
    case 1 * 8 + 1: add(2 * sx, -sy); add(-sx, 2 * sy); break;
    case 0 * 8 + 4: add(1, 2 * sy); add(-1, 2 * sy); break;
    case 4 * 8 + 0: add(2 * sx, 1); add(2 * sx, -1); break;
    case 1 * 8 + 3: add(2 * sx, sy); add(-sx, 2 * sy); break;
    case 3 * 8 + 1: add(2 * sx, -sy); add(sx, 2 * sy); break;
    case 3 * 8 + 3: add(sx, 2 * sy); add(2 * sx, sy); break;
    case 2 * 8 + 4: add(sx, 2 * sy); break;
    case 4 * 8 + 2: add(2 * sx, sy); break;
    default: break;
    }
    for (int i = 0; i < nCand; ++i) {
        const int tf = f + aCand[i][0], tr = r + aCand[i][1];
        if (!IsFileRankOnBoard(tf, tr)) continue;
        const int T = SquareOf(tf, tr);
        if (TSide<bWhite>::IsOwn(b.m_board[T])) continue;
        Append(pOut, n, s, T);
    }
}

// The direct checks of a bishop or rook are the squares it reaches that see the king along its
// own kind of line, without the own men: off the king's lines a ray meets a line of the king at
// most once, and on one of them only the lone blocker of the other side is taken.
//
// A bishop that already checks (the king's side is in check: the mate-in-one test after a
// checking move asks this of the unchanged position) reaches only the squares between it and the
// king, all on one ray; each of them keeps the check. They are listed from the bishop on, so that
// the two-ray split below never meets them: it would take a ray with no square of the king's lines
// for one of them and name a square off the board.
template <bool bWhite>
void BishopDirectChecks(const TKingLines& lines, int s, TMove* pOut, std::uint8_t& n) noexcept {
    const int K = lines.m_nKing;
    const std::uint64_t uOcc = lines.m_uOccupied;
    std::uint64_t u = (RayReach<detail::RAY_UP_RIGHT>(s, uOcc) | RayReach<detail::RAY_UP_LEFT>(s, uOcc) |
                       RayReach<detail::RAY_DOWN_RIGHT>(s, uOcc) | RayReach<detail::RAY_DOWN_LEFT>(s, uOcc)) &
                      lines.m_uDiagonal & ~lines.m_uOwn;
    if (!u) return;
    if (lines.Diagonal(s)) {
        const bool bRising = K > s;
        for (; u; u = bRising ? u & (u - 1) : u & ~(std::uint64_t(1) << (63 - std::countl_zero(u))))
            Append(pOut, n, s, bRising ? std::countr_zero(u) : 63 - std::countl_zero(u));
        return;
    }
    if (u & (u - 1)) {
        // Two rays meet the king's lines: first the one towards the lower file (the lower rank
        // when the king is further off by file than by rank).
        const int dx = FileOf(K) - FileOf(s), dy = RankOf(K) - RankOf(s);
        const int nFirst = Abs(dy) > Abs(dx) ? detail::RayOfStep(-1, Sign(dy)) : detail::RayOfStep(Sign(dx), -1);
        const std::uint64_t uFirst = u & detail::kSetRays[std::size_t(nFirst)][std::size_t(s)];
        Append(pOut, n, s, std::countr_zero(uFirst));
        u &= ~uFirst;
    }
    Append(pOut, n, s, std::countr_zero(u));
}

template <bool bWhite>
inline void RookDirectChecks(const TKingLines& lines, int s, TMove* pOut, std::uint8_t& n) noexcept {
    const int K = lines.m_nKing;
    const std::uint64_t uSeesKing = lines.m_uStraight & ~lines.m_uOwn;
    if (FileOf(s) == FileOf(K) || RankOf(s) == RankOf(K)) {
        // A man on the king's own square (a king taken in an illegal position's move list) has no
        // direction to the king and gives no check.
        const int d = detail::kSetDirection[std::size_t(64 * s + K)];
        if (d < 0) return;
        const std::uint64_t u = RayReach(s, d, lines.m_uOccupied) & uSeesKing;
        if (u) Append(pOut, n, s, std::countr_zero(u));
        return;
    }
    // The corners, first the one on the rook's file (the king's rank), each with the squares
    // between it and the rook empty.
    auto clear = [&](int T) {
        const int d = detail::kSetDirection[std::size_t(64 * s + T)];
        return !((detail::kSetRays[std::size_t(d)][std::size_t(s)] ^ detail::kSetRays[std::size_t(d)][std::size_t(T)]) & lines.m_uOccupied &
                 ~(std::uint64_t(1) << T));
    };
    const int T1 = SquareOf(FileOf(s), RankOf(K)), T2 = SquareOf(FileOf(K), RankOf(s));
    if (((uSeesKing >> T1) & 1) && clear(T1)) Append(pOut, n, s, T1);
    if (((uSeesKing >> T2) & 1) && clear(T2)) Append(pOut, n, s, T2);
}

// One ray of the queen: its squares up to its first man (taken when he is the other side's and
// not the king) that see the king, nearest first.
template <int nDir>
[[gnu::always_inline]] inline void QueenRayChecks(const TKingLines& lines, std::uint64_t uSeesKing, int s, TMove* pOut,
                                                  std::uint8_t& n) noexcept {
    if (!(detail::kSetRays[std::size_t(nDir)][std::size_t(s)] & uSeesKing)) return;
    std::uint64_t u = RayReach<nDir>(s, lines.m_uOccupied) & uSeesKing;
    if constexpr (detail::IsRisingRay(nDir)) {
        for (; u; u &= u - 1) Append(pOut, n, s, std::countr_zero(u));
    } else {
        for (; u; u &= ~(std::uint64_t(1) << (63 - std::countl_zero(u)))) Append(pOut, n, s, 63 - std::countl_zero(u));
    }
}

// The queen's rays in the order of the walk that listed her checks first: file step -1, 0, +1,
// within each rank step -1, 0, +1. Only the checks to the squares of uTargets are listed.
template <bool bWhite>
void QueenDirectChecks(const TKingLines& lines, int s, TMove* pOut, std::uint8_t& n,
                       std::uint64_t uTargets = ~std::uint64_t(0)) noexcept {
    const std::uint64_t uSeesKing = (lines.m_uDiagonal | lines.m_uStraight) & ~lines.m_uOwn & uTargets;
    QueenRayChecks<detail::RAY_DOWN_LEFT>(lines, uSeesKing, s, pOut, n);
    QueenRayChecks<detail::RAY_LEFT>(lines, uSeesKing, s, pOut, n);
    QueenRayChecks<detail::RAY_UP_LEFT>(lines, uSeesKing, s, pOut, n);
    QueenRayChecks<detail::RAY_DOWN>(lines, uSeesKing, s, pOut, n);
    QueenRayChecks<detail::RAY_UP>(lines, uSeesKing, s, pOut, n);
    QueenRayChecks<detail::RAY_DOWN_RIGHT>(lines, uSeesKing, s, pOut, n);
    QueenRayChecks<detail::RAY_RIGHT>(lines, uSeesKing, s, pOut, n);
    QueenRayChecks<detail::RAY_UP_RIGHT>(lines, uSeesKing, s, pOut, n);
}

template <bool bWhite>
std::uint8_t PawnMovesOffLine(TChessboard& b, int f, int r, TMove* pOut) noexcept;
template <bool bWhite>
std::uint8_t KingMovesOffLine(const TChessboard& b, int f, int r, TMove* pOut) noexcept;

// The man on s masks an own slider's line to the enemy king K: its moves off that line.
template <bool bWhite>
void DiscoveredChecks(TChessboard& b, const TKingLines& lines, int s, std::uint8_t ucCode, TMove* pOut,
                      std::uint8_t& n) noexcept {
    using S = TSide<bWhite>;
    const int K = lines.m_nKing;
    const bool bDiagonal = lines.Diagonal(s);
    const std::uint8_t ucKind = PieceKind(ucCode);
    if (bDiagonal ? (ucKind == FIG_BISHOP) : (ucKind == FIG_ROOK)) return;  // it would check already
    if (bDiagonal ? !S::HasDiagonalSliders(b) : !S::HasLineSliders(b)) return;
    // The first man behind s, seen from the king.
    const int nDir = detail::kSetDirection[std::size_t(64 * K + s)];
    const std::uint64_t uBehind = detail::kSetRays[std::size_t(nDir)][std::size_t(s)] & lines.m_uOccupied;
    if (!uBehind) return;
    const int q = detail::IsRisingRay(nDir) ? std::countr_zero(uBehind) : 63 - std::countl_zero(uBehind);
    if (bDiagonal ? !S::IsOwnDiagonalSlider(b.m_board[q]) : !S::IsOwnLineSlider(b.m_board[q])) return;
    const int f = FileOf(s), r = RankOf(s);
    switch (ucKind) {
    case FIG_KING: n = std::uint8_t(n + KingMovesOffLine<bWhite>(b, f, r, pOut + n)); break;
    case FIG_PAWN: n = std::uint8_t(n + PawnMovesOffLine<bWhite>(b, f, r, pOut + n)); break;
    case FIG_ROOK:
        n = std::uint8_t(n + (bWhite ? GenerateWhiteRookMoves(b, s, pOut + n) : GenerateBlackRookMoves(b, s, pOut + n)));
        break;
    case FIG_BISHOP:
        n = std::uint8_t(n + (bWhite ? GenerateWhiteBishopMoves(b, s, pOut + n) : GenerateBlackBishopMoves(b, s, pOut + n)));
        break;
    case FIG_KNIGHT:
        n = std::uint8_t(n + (bWhite ? GenerateWhiteKnightMoves(b, f, r, pOut + n) : GenerateBlackKnightMoves(b, f, r, pOut + n)));
        break;
    default: break;
    }
}

// Removes from [nSecond, n) every move equal to one in [nFirst, nSecond), keeping the order.
void RemoveRepeats(TMove* pOut, std::uint8_t nFirst, std::uint8_t nSecond, std::uint8_t& n) noexcept {
    if (nFirst == nSecond) return;
    std::uint8_t nKeep = nSecond;
    for (std::uint8_t i = nSecond; i < n; ++i) {
        bool bRepeat = false;
        for (std::uint8_t j = nFirst; j < nSecond && !bRepeat; ++j) bRepeat = IsSameMove(pOut[i], pOut[j]);
        if (!bRepeat) pOut[nKeep++] = pOut[i];
    }
    n = nKeep;
}

// Appends the man's checks; returns the end of its direct checks. Each by-kind test first asks
// whether the man can reach a checking square at all, so a man without checks costs a few set
// tests.
// pVisitor: the walk's visitor, asked about a queen's targets (see TCheckingManVisitor), or null.
template <bool bWhite>
[[gnu::always_inline]] inline std::uint8_t ManCheckingMoves(TChessboard& b, const TKingLines& lines, int s, TMove* pOut,
                                                             std::uint8_t& n,
                                                             const TCheckingManVisitor* pVisitor = nullptr) noexcept {
    using S = TSide<bWhite>;
    const std::uint8_t ucCode = b.m_board[s];
    const std::uint8_t nFirst = n;
    switch (ucCode) {
    case S::kKing: KingDirectChecks<bWhite>(b, s, pOut, n); break;
    case S::kPawn:
        if (PawnMayCheck<bWhite>(lines, s)) PawnDirectChecks<bWhite>(b, lines, s, pOut, n);
        break;
    case S::kKnight:
        if (kKnightSquares[std::size_t(s)] & kKnightSquares[std::size_t(lines.m_nKing)] & ~lines.m_uOwn)
            KnightDirectChecks<bWhite>(b, s, pOut, n);
        break;
    case S::kBishop:
        if (SquareColor(s) == SquareColor(lines.m_nKing) && (detail::kSetDiagonalRays[std::size_t(s)] & lines.m_uDiagonal))
            BishopDirectChecks<bWhite>(lines, s, pOut, n);
        break;
    case S::kRook:
        RookDirectChecks<bWhite>(lines, s, pOut, n);
        break;
    case S::kQueen: {  // a queen discovers nothing
        const std::uint64_t uTargets = pVisitor && pVisitor->m_fnQueenTargets
                                           ? pVisitor->m_fnQueenTargets(pVisitor->m_pContext, s)
                                           : ~std::uint64_t(0);
        if (uTargets != 0) QueenDirectChecks<bWhite>(lines, s, pOut, n, uTargets);
        return n;
    }
    default: return n;
    }
    const std::uint8_t nSecond = n;
    if (lines.Any(s)) {
        DiscoveredChecks<bWhite>(b, lines, s, ucCode, pOut, n);
        if (nFirst != nSecond && n != nSecond) RemoveRepeats(pOut, nFirst, nSecond, n);
    }
    return nSecond;
}

template <bool bWhite>
std::uint8_t PawnMovesOffLine(TChessboard& b, int f, int r, TMove* pOut) noexcept {
    using S = TSide<bWhite>;
    if constexpr (bWhite) {
        if (b.IsWhiteInCheck()) {
            // Only the evasions that leave the line: one that blocks the check on the line itself
            // (a push along the Black king's file, say) uncovers nothing and is no checking move.
            const int K = b.BlackKingSquare(), nStep = geom::StepTowards(K, SquareOf(f, r));
            const std::uint8_t nEvasions = GenerateWhitePawnEvasions(b, f, r, pOut);
            std::uint8_t n = 0;
            for (std::uint8_t i = 0; i < nEvasions; ++i) {
                const int t = pOut[i].m_to;
                if (SharesLine(K, t) && geom::StepTowards(K, t) == nStep) continue;
                pOut[n++] = pOut[i];
            }
            return n;
        }
    }
    if constexpr (!bWhite) {
        if (r == 0) return 0;
    }
    const std::uint8_t* pBoard = b.m_board;
    const int s = SquareOf(f, r);
    const int K = S::EnemyKing(b), kf = FileOf(K), kr = RankOf(K);
    std::uint8_t n = 0;
    auto appendPromotable = [&](int nTo) {
        if (S::Rel(r) == 6) {
            for (int nKind : {FIG_QUEEN, FIG_ROOK, FIG_BISHOP, FIG_KNIGHT}) Append(pOut, n, s, nTo, nKind);
        } else {
            Append(pOut, n, s, nTo);
        }
    };
    if (f != kf && !pBoard[s + S::kUp]) {
        appendPromotable(s + S::kUp);
        if (S::Rel(r) == 1 && !pBoard[s + 2 * S::kUp]) Append(pOut, n, s, s + 2 * S::kUp);
    }
    const bool bOnDiagonal = f != kf && r != kr;
    for (int nFile : {f - 1, f + 1}) {
        if (nFile < 0 || nFile > 7) continue;
        const int c = SquareOf(nFile, r + S::kDir);
        if (bOnDiagonal && SharesDiagonal(c, K)) continue;  // the move would stay on the line
        if (S::IsCapturable(pBoard[c])) appendPromotable(c);
        if (S::Rel(r) == 4 && b.m_pParent && pBoard[SquareOf(nFile, r)] == S::kEnemyPawn &&
            b.m_lastMove.m_from == SquareOf(nFile, r + 2 * S::kDir) && b.m_lastMove.m_to == SquareOf(nFile, r))
            Append(pOut, n, s, c);
    }
    return n;
}

template <bool bWhite>
std::uint8_t KingMovesOffLine(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    using S = TSide<bWhite>;
    static constexpr int kSteps[8][2] = {{0, -1}, {-1, -1}, {1, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, 0}, {1, 0}};
    const int s = SquareOf(f, r);
    const int K = S::EnemyKing(b), kf = FileOf(K), kr = RankOf(K);
    const bool bOnFileOrRank = f == kf || r == kr;
    std::uint8_t n = 0;
    for (const auto& st : kSteps) {
        const int tf = f + st[0], tr = r + st[1];
        if (!IsFileRankOnBoard(tf, tr)) continue;
        const int T = SquareOf(tf, tr);
        if (S::IsOwn(b.m_board[T])) continue;
        if (bOnFileOrRank ? (tf == kf || tr == kr) : SharesDiagonal(T, K)) continue;
        Append(pOut, n, s, T);
    }
    if (s == S::kHome && kr == RankOf(S::kHome) && IsClear(b.m_board, K, S::kHome)) {
        if (IsCastlingAllowed<bWhite>(b, true)) Append(pOut, n, S::kHome, S::kHome + 2);
        if (IsCastlingAllowed<bWhite>(b, false)) Append(pOut, n, S::kHome, S::kHome - 2);
    }
    return n;
}

template <bool bWhite>
std::uint8_t CheckingMoves(TChessboard& b, TMove* pOut) noexcept {
    std::uint8_t n = 0;
    const TKingLines lines = FindKingLines<bWhite>(b);
    for (std::uint64_t u = lines.m_uOwn; u; u &= u - 1) ManCheckingMoves<bWhite>(b, lines, std::countr_zero(u), pOut, n);
    return n;
}

}  // namespace

bool IsWhiteCastlingAllowed(const TChessboard& b, bool bKingSide) noexcept {
    const std::uint8_t* pBoard = b.m_board;
    if (pBoard[4] != WHITE_KING || b.IsWhiteInCheck()) return false;
    const int nRook = bKingSide ? 7 : 0;
    if (pBoard[nRook] != WHITE_ROOK) return false;
    if (bKingSide ? (pBoard[5] | pBoard[6]) : (pBoard[1] | pBoard[2] | pBoard[3])) return false;
    const TChessboard* pRoot = b.RootNode();
    if (pRoot->m_board[4] != pBoard[4] || pRoot->m_board[nRook] != WHITE_ROOK) return false;
    if (!NoLineMoveArrivedOn(b, 4, nRook)) return false;
    if (bKingSide) return !IsAttackedByBlack(b, 6, 0) && !IsAttackedByBlack(b, 5, 0);
    return !IsAttackedByBlack(b, 3, 0) && !IsAttackedByBlack(b, 2, 0);
}

std::uint8_t GenerateWhitePawnMovesOffLine(TChessboard& b, int f, int r, TMove* pOut) noexcept {
    return PawnMovesOffLine<true>(b, f, r, pOut);
}

std::uint8_t GenerateWhiteKingMovesOffLine(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    return KingMovesOffLine<true>(b, f, r, pOut);
}

std::uint8_t GenerateWhiteCheckingMovesOfMan(TChessboard& b, int nSq, TMove* pOut,
                                             std::uint8_t* pDirectCount) noexcept {
    std::uint8_t n = 0, nDirect = 0;
    if (IsOnBoard(nSq) && IsWhiteMan(b.m_board[nSq])) {
        const TKingLines lines = FindKingLines<true>(b);
        nDirect = ManCheckingMoves<true>(b, lines, nSq, pOut, n);
    }
    if (pDirectCount) *pDirectCount = nDirect;
    return n;
}

bool ForEachWhiteCheckingMan(TChessboard& b, bool bPawnsOnly, const TCheckingManVisitor& visitor) noexcept {
    const TKingLines lines = FindKingLines<true>(b);
    const std::uint64_t uPawns = SquaresMatching(b.m_board, 0xFF, WHITE_PAWN);
    if (visitor.m_pSets) *visitor.m_pSets = {lines.m_uOccupied, lines.m_uOccupied & ~lines.m_uOwn, uPawns};
    std::uint64_t uMen = bPawnsOnly ? lines.m_uOwn & uPawns : lines.m_uOwn;
    // A pawn off the squares it checks from and off the king's lines has no checking move (with
    // no en-passant capture open): passed over without a look at its square.
    if (lines.m_nEnPassant < 0)
        uMen &= ~(uPawns & ~kPawnMayCheckFrom<true>[std::size_t(lines.m_nKing)] & ~(lines.m_uDiagonal | lines.m_uStraight));
    TMoveBuffer<kCheckingMovesCapacity> aMoves;
    for (std::uint64_t u = uMen; u; u &= u - 1) {
        const int s = std::countr_zero(u);
        std::uint8_t n = 0;
        const std::uint8_t nDirect = ManCheckingMoves<true>(b, lines, s, aMoves, n, &visitor);
        if (n && visitor.m_fn(visitor.m_pContext, aMoves, n, nDirect)) return true;
    }
    return false;
}

std::uint8_t GenerateWhiteCheckingMoves(TChessboard& b, TMove* pOut) noexcept { return CheckingMoves<true>(b, pOut); }

std::uint8_t GenerateBlackKingMovesOffLine(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    return KingMovesOffLine<false>(b, f, r, pOut);
}

std::uint8_t GenerateBlackPawnMovesOffLine(TChessboard& b, int f, int r, TMove* pOut) noexcept {
    return PawnMovesOffLine<false>(b, f, r, pOut);
}

std::uint8_t GenerateBlackMovesWithTests(TChessboard& b, TMove* pOut) noexcept { return CheckingMoves<false>(b, pOut); }

std::uint64_t geom::StraightReach(int nSq, std::uint64_t uOccupied) noexcept { return StraightReachOf(nSq, uOccupied); }
std::uint64_t geom::DiagonalReach(int nSq, std::uint64_t uOccupied) noexcept { return DiagonalReachOf(nSq, uOccupied); }

}  // namespace tarnwick
