/*
 * Collects the men of one side that can step onto a target square by working backwards from it: a
 * pawn behind it, knights a jump away and the first man met on each line. Both list functions use
 * the same templates, and each man found goes through Add, which drops pinned men and advances the
 * count. White has a second path that starts from the cached piece squares and tests whether each
 * one reaches the target. The target is taken to be empty and is not tested.
 */
#include "engine/search/node/reacher_lists.h"

#include "core/legal_filters.h"
#include "core/types.h"

namespace tarnwick {
namespace {

constexpr int kKnightSteps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
constexpr int kDiagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int kStraights[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

template <bool bWhite>
[[nodiscard]] bool Held(const TChessboard& b, int nFrom, int nTo) noexcept {
    return bWhite ? BreaksWhitePin(b, nFrom, nTo) : BreaksBlackPin(b, nFrom, nTo);
}

// Pair n fills bytes 2n and 2n + 1, so the third man (n = 2) goes to bytes 4 and 5. A pinned man
// returns before the count moves, which keeps the list free of gaps.
template <bool bWhite>
void Add(const TChessboard& b, int nFrom, int nTo, std::uint8_t* pPairs, std::uint8_t& n) noexcept {
    if (Held<bWhite>(b, nFrom, nTo)) return;
    pPairs[2 * n] = std::uint8_t(FileOf(nFrom));
    pPairs[2 * n + 1] = std::uint8_t(RankOf(nFrom));
    ++n;
}

// The first occupied square from (f, r) in the direction (df, dr); -1 at the edge.
[[nodiscard]] int FirstOccupied(const TChessboard& b, int f, int r, int df, int dr) noexcept {
    // Starts one step off the given square, so a man on that square itself does not count.
    for (int x = f + df, y = r + dr; x >= 0 && x < 8 && y >= 0 && y < 8; x += df, y += dr)
        if (b.m_board[SquareOf(x, y)] != EMPTY) return SquareOf(x, y);
    return -1;
}

template <bool bWhite>
void AddPawnPushers(const TChessboard& b, int f, int r, std::uint8_t* pPairs, std::uint8_t& n) noexcept {
    const std::uint8_t ucPawn = bWhite ? WHITE_PAWN : BLACK_PAWN;
    const int d = bWhite ? -1 : 1;  // where the pushing pawn stands
    // Ranks count from 0. White pawns start on rank 1, so no push of theirs ends below rank 2; the
    // mirrored limit for Black is rank 5. The exit also keeps r + d on the board.
    if (bWhite ? r < 2 : r > 5) return;
    const int t = SquareOf(f, r);
    // The double push is tried only when no such pawn stands directly behind. For White it ends on
    // rank 3 and needs an empty square on rank 2 and the pawn on rank 1.
    if (b.m_board[SquareOf(f, r + d)] == ucPawn) {
        Add<bWhite>(b, SquareOf(f, r + d), t, pPairs, n);
    } else if (r == (bWhite ? 3 : 4) && b.m_board[SquareOf(f, r + d)] == EMPTY &&
               b.m_board[SquareOf(f, r + 2 * d)] == ucPawn) {
        Add<bWhite>(b, SquareOf(f, r + 2 * d), t, pPairs, n);
    }
}

template <bool bWhite>
void AddKnightsFromBoard(const TChessboard& b, int f, int r, std::uint8_t* pPairs, std::uint8_t& n) noexcept {
    const std::uint8_t ucKnight = bWhite ? WHITE_KNIGHT : BLACK_KNIGHT;
    for (const auto& k : kKnightSteps) {
        const int x = f + k[0], y = r + k[1];
        if (x < 0 || x > 7 || y < 0 || y > 7) continue;
        if (b.m_board[SquareOf(x, y)] == ucKnight) Add<bWhite>(b, SquareOf(x, y), SquareOf(f, r), pPairs, n);
    }
}

template <bool bWhite>
void AddSlidersFromBoard(const TChessboard& b, int f, int r, std::uint8_t* pPairs, std::uint8_t& n) noexcept {
    const std::uint8_t ucColour = bWhite ? 0x40 : 0x80;
    const int t = SquareOf(f, r);
    if (bWhite ? (b.m_nWhiteBishops | b.m_nWhiteQueens) : (b.m_nBlackBishops | b.m_nBlackQueens)) {
        for (const auto& d : kDiagonals) {
            const int s = FirstOccupied(b, f, r, d[0], d[1]);
            // The colour bit and the bishop bit must both be set, and a code that carries the
            // knight bit as well is not taken for a diagonal slider.
            if (s >= 0 && (b.m_board[s] & (ucColour | FIG_BISHOP)) == (ucColour | FIG_BISHOP) &&
                (b.m_board[s] & FIG_KNIGHT) == 0)
                Add<bWhite>(b, s, t, pPairs, n);
        }
    }
    // A queen passes the piece test of both loops, but her square lies on only one line through
    // the target, so she is still written once.
    if (bWhite ? (b.m_nWhiteRooks | b.m_nWhiteQueens) : (b.m_nBlackRooks | b.m_nBlackQueens)) {
        for (const auto& d : kStraights) {
            const int s = FirstOccupied(b, f, r, d[0], d[1]);
            if (s >= 0 && (b.m_board[s] & (ucColour | FIG_ROOK)) == (ucColour | FIG_ROOK)) Add<bWhite>(b, s, t, pPairs, n);
        }
    }
}

// A cached White slider on nMan shares the right kind of line with t, every square between empty.
[[nodiscard]] bool CachedSliderReaches(const TChessboard& b, int nMan, int t, bool bStraight, bool bDiagonal) noexcept {
    // With nMan equal to t both steps would be 0 and the walk would end at once as a success, so
    // that case is refused first. Values above 63 are not squares.
    if (nMan == t || nMan > 63) return false;
    const int df = FileOf(t) - FileOf(nMan), dr = RankOf(t) - RankOf(nMan);
    const bool bOnStraight = df == 0 || dr == 0, bOnDiagonal = df == dr || df == -dr;
    if (!((bStraight && bOnStraight) || (bDiagonal && bOnDiagonal))) return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    // The tests above put t on the line, so the walk is sure to meet it. From (0, 0) to (3, 3) it
    // looks at (1, 1) and (2, 2).
    for (int x = FileOf(nMan) + sf, y = RankOf(nMan) + sr; SquareOf(x, y) != t; x += sf, y += sr)
        if (b.m_board[SquareOf(x, y)] != EMPTY) return false;
    return true;
}

}  // namespace

std::uint8_t ListBlackMenReachingSquare(const TChessboard& b, int f, int r, std::uint8_t* pPairs) noexcept {
    std::uint8_t n = 0;
    AddPawnPushers<false>(b, f, r, pPairs, n);
    if (b.m_nBlackKnights) AddKnightsFromBoard<false>(b, f, r, pPairs, n);
    AddSlidersFromBoard<false>(b, f, r, pPairs, n);
    return n;
}

std::uint8_t ListWhiteMenMovingToSquare(const TChessboard& b, int f, int r, std::uint8_t* pPairs) noexcept {
    std::uint8_t n = 0;
    const int t = SquareOf(f, r);
    AddPawnPushers<true>(b, f, r, pPairs, n);
    if (!b.m_bWhitePieceSquaresValid) {
        if (b.m_nWhiteKnights) AddKnightsFromBoard<true>(b, f, r, pPairs, n);
        AddSlidersFromBoard<true>(b, f, r, pPairs, n);
        return n;
    }
    for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i) {
        const int k = b.m_whiteKnightSquares[i];
        const int df = FileOf(k) - f, dr = RankOf(k) - r;
        // One file and two ranks, or the reverse, give 1 + 4 = 5, a sum no other step has.
        if (df * df + dr * dr == 5 && b.m_board[k] == WHITE_KNIGHT) Add<true>(b, k, t, pPairs, n);
    }
    // The man's kind is not read from the board here but follows from the cached field it came
    // from, so the cache has to agree with the board.
    auto tryMan = [&](int nMan, bool bStraight, bool bDiagonal) {
        if (CachedSliderReaches(b, nMan, t, bStraight, bDiagonal)) Add<true>(b, nMan, t, pPairs, n);
    };
    if (b.m_nWhiteQueens) tryMan(b.m_whiteQueenSquare, true, true);
    for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i) tryMan(b.m_whiteRookSquares[i], true, false);
    for (int i = 0; i < b.m_nWhiteBishops && i < 2; ++i) tryMan(b.m_whiteBishopSquares[i], false, true);
    return n;
}

}  // namespace tarnwick
