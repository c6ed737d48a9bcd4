/*
 * Steps out from a square in the queen's eight or the rook's four directions and counts those that
 * offer a tolerable destination. SquaresOf starts at the man itself and, where a neighbour is
 * acceptable, asks RaysFrom whether a further ray leads on from there. Both build a TSafety, which
 * holds the square tests and the walk along a ray. The board is shared and briefly changed: the
 * lifted tests empty one square and restore it before they return, so the same board must not be
 * read from another thread meanwhile.
 */
#include "core/safe_squares.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/king_zone.h"

namespace tarnwick {

namespace {

constexpr int kAll[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The tests of one count: the queen's or the rook's piece rules, with one square emptied.
struct TSafety {
    TChessboard& b;
    int nEmptied;
    bool bRook;

    // Runs fn with nEmptied cleared, so that a White slider's line passes through the square and a
    // Black man standing there does not count as cover for its own destination. The result is
    // taken before the code is put back.
    template <class F>
    auto WithEmptied(F&& fn) const {
        const std::uint8_t c = b.m_board[nEmptied];
        b.m_board[nEmptied] = EMPTY;
        const auto result = fn();
        b.m_board[nEmptied] = c;
        return result;
    }
    [[nodiscard]] bool Attacked(int s) const {
        return WithEmptied([&] { return IsAttackedByWhiteScan(b, FileOf(s), RankOf(s)); });
    }
    [[nodiscard]] bool Covered(int s) const {
        return WithEmptied([&] { return IsAttackedByBlackExceptKing(b, FileOf(s), RankOf(s)); });
    }
    // The man on s is the piece its line meets as a partner: the queen (rook version: a rook or
    // queen; bWithKnight adds the knight).
    [[nodiscard]] bool IsP(std::uint8_t c, bool bWithKnight) const {
        if (!bRook) return c == WHITE_QUEEN;
        return c == WHITE_ROOK || c == WHITE_QUEEN || (bWithKnight && c == WHITE_KNIGHT);
    }
    // For the rook, a covered square whose cheapest White attacker is a pawn fails, while one
    // attacked first by a rook passes.
    [[nodiscard]] bool Acceptable(int s) const {
        if (!Attacked(s)) return true;
        if (!Covered(s)) return false;
        const std::uint8_t c = WithEmptied([&] { return FindCheapestWhiteAttackerCode(b, FileOf(s), RankOf(s)); });
        return IsP(c, false);
    }
    // A White man on s that White keeps: a White pawn guards it, or it is attacked and no Black man
    // attacks it.
    [[nodiscard]] bool Kept(int s) const {
        if (IsSquareAttackedByWhitePawn(b, FileOf(s), RankOf(s))) return true;
        if (!Attacked(s)) return false;
        std::uint8_t aList[kAttackerListCapacity];
        return WithEmptied([&] { return ListBlackAttackers(b, FileOf(s), RankOf(s), aList); }) == 0;
    }
    // The walk beyond a square along (dx, dy) from (f, r).
    [[nodiscard]] bool Walk(int f, int r, int dx, int dy) const {
        for (int x = f + dx, y = r + dy; OnBoard(x, y); x += dx, y += dy) {
            const int s = SquareOf(x, y);
            const std::uint8_t c = b.m_board[s];
            if (IsBlackMan(c)) return false;
            if (IsP(c, false)) return true;
            if (Acceptable(s)) return true;
            if (c == EMPTY) continue;
            // A White man on an unacceptable square ends the ray. The rook still scores when that
            // man is a knight.
            return bRook && c == WHITE_KNIGHT;
        }
        return false;
    }
};

std::uint8_t RaysFrom(TChessboard& b, int nN, int dx, int dy, bool bRook) {
    const TSafety t{b, nN, bRook};
    std::uint8_t n = 0;
    for (const auto& e : kAll) {
        if (bRook && e[0] != 0 && e[1] != 0) continue;
        if (e[0] == dx && e[1] == dy) continue;
        // The queen's onward direction is dropped as well, because SquaresOf walks that line
        // itself when this count is 0.
        if (!bRook && e[0] == -dx && e[1] == -dy) continue;
        const int mf = FileOf(nN) + e[0], mr = RankOf(nN) + e[1];
        if (!OnBoard(mf, mr)) continue;
        const int m = SquareOf(mf, mr);
        const std::uint8_t c = b.m_board[m];
        if (IsBlackMan(c)) continue;
        if (t.IsP(c, true)) {
            ++n;
            continue;
        }
        if (IsWhiteMan(c) && t.Kept(m)) continue;
        n += t.Walk(mf, mr, e[0], e[1]);
    }
    return n;
}

std::uint8_t SquaresOf(TChessboard& b, int nSq, bool bRook) {
    const TSafety t{b, nSq, bRook};
    std::uint8_t n = 0;
    for (const auto& d : kAll) {
        if (bRook && d[0] != 0 && d[1] != 0) continue;
        const int nf = FileOf(nSq) + d[0], nr = RankOf(nSq) + d[1];
        if (!OnBoard(nf, nr)) continue;
        const int N = SquareOf(nf, nr);
        const std::uint8_t c = b.m_board[N];
        if (IsBlackMan(c)) continue;
        // The lift of nSq has ended here, so the man stands on the board while RaysFrom lifts N
        // instead. From d4 with step (1, 0), N is e4 and (-1, 0) points back: the queen has six
        // directions left to try, the rook three. A zero count falls through to the tests below.
        if (t.Acceptable(N) && RaysFrom(b, N, -d[0], -d[1], bRook) != 0) {
            ++n;
            continue;
        }
        if (t.IsP(c, true)) {
            ++n;
            continue;
        }
        if (IsWhiteMan(c) && t.Kept(N)) continue;
        n += t.Walk(nf, nr, d[0], d[1]);
    }
    return n;
}

}  // namespace

std::uint8_t CountSafeSquaresOfBlackMan(TChessboard& b, int nSq) noexcept { return SquaresOf(b, nSq, false); }
std::uint8_t CountSafeSquaresOfBlackRook(TChessboard& b, int nSq) noexcept { return SquaresOf(b, nSq, true); }
std::uint8_t CountSafeQueenRaysFromSquare(TChessboard& b, int nN, int dx, int dy) noexcept { return RaysFrom(b, nN, dx, dy, false); }
std::uint8_t CountSafeRookRaysFromSquare(TChessboard& b, int nN, int dx, int dy) noexcept { return RaysFrom(b, nN, dx, dy, true); }

}  // namespace tarnwick
