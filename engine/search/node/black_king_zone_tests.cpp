/*
 * Answers yes-or-no questions about the Black king's surroundings by scanning the board outward
 * from the king's stored file and rank or towards them. Nothing is generated or made as a move, so
 * the answers are geometric and cheap. The flight count is the one test that writes to the board,
 * since it lifts the king; the others take the node as const. Attack questions go to the shared
 * attacker finders, while lines are walked here square by square up to the first man.
 */
#include "engine/search/node/black_king_zone_tests.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/line_tests.h"

namespace tarnwick {

namespace {

[[nodiscard]] constexpr bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// No Black man on (f, r): empty or White.
[[nodiscard]] bool IsFreeForBlack(const TChessboard& b, int f, int r) noexcept {
    // A White man's square counts as free because a Black piece can take there.
    return !IsBlackMan(b.m_board[SquareOf(f, r)]);
}

}  // namespace

bool BlackKingHasMoreFlightsThan(TChessboard& node, std::uint8_t nMore) noexcept {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const int k = SquareOf(kf, kr);
    const std::uint8_t ucKing = node.m_board[k];
    node.m_board[k] = EMPTY;
    int n = 0;
    bool bMore = false;
    // Both loops end through bMore instead of returning, so that the king is put back on every
    // path.
    for (int df = -1; df <= 1 && !bMore; ++df)
        for (int dr = -1; dr <= 1 && !bMore; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((df == 0 && dr == 0) || !OnBoard(f, r)) continue;
            // A White man next to the king is a flight too when no White man guards it.
            if (IsBlackMan(node.m_board[SquareOf(f, r)]) || IsAttackedByWhite(node, f, r)) continue;
            // The count stops at the first flight beyond the limit: with nMore = 1 the second
            // flight settles it.
            bMore = ++n > nMore;
        }
    node.m_board[k] = ucKing;
    return bMore;
}

bool CanBlackManReachKingZone(const TChessboard& node, int x, int y) noexcept {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const int nKing = SquareOf(kf, kr);
    const std::uint8_t c = node.m_board[SquareOf(x, y)];
    if (!IsBlackMan(c) || c == BLACK_KING) return false;
    const int ax = Abs(x - kf), ay = Abs(y - kr);
    // 1. A knight.
    if (PieceKind(c) == FIG_KNIGHT) {
        // A jump covers at most two files or ranks and the zone reaches one further, so distance 4
        // is out of range. Three files and three ranks away would need a jump of two by two, which
        // no knight has.
        if (KingDistance(SquareOf(x, y), nKing) >= 4 || (ax >= 3 && ay >= 3)) return false;
        static constexpr int aJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
        for (const auto& j : aJumps) {
            const int f = x + j[0], r = y + j[1];
            if (OnBoard(f, r) && IsFreeForBlack(node, f, r) && KingDistance(SquareOf(f, r), nKing) == 1) return true;
        }
        return false;
    }
    const std::uint8_t kind = PieceKind(c);
    // 2. A rook or queen along a file or rank.
    if (kind & FIG_ROOK) {
        if (ax <= 1) {
            // A piece diagonally next to the king can use either square the two share: with the
            // king on g8 and a rook on f7 these are f8 and g7.
            if (ay <= 1 && (y == kr || x == kf || IsFreeForBlack(node, x, kr) || IsFreeForBlack(node, kf, y))) return true;
            // On the king's own rank the step is 0, so r stays equal to y and the loop ends at
            // once.
            for (int r = y + Sign(kr - y); r >= 0 && r < 8 && r != y; r += Sign(kr - y)) {
                // The zone test comes before the test for a blocker, so a White man standing next
                // to the king can still be the landing square.
                if (IsFreeForBlack(node, x, r) && Abs(r - kr) <= 1) return true;
                if (node.m_board[SquareOf(x, r)] != EMPTY) break;
            }
        }
        if (ay <= 1) {
            for (int f = x + Sign(kf - x); f >= 0 && f < 8 && f != x; f += Sign(kf - x)) {
                if (IsFreeForBlack(node, f, y) && Abs(f - kf) <= 1) return true;
                if (node.m_board[SquareOf(f, y)] != EMPTY) break;
            }
        }
    }
    // 3. A bishop or queen along a diagonal.
    if (kind & FIG_BISHOP) {
        // From the king's file one diagonal step must be enough: with the king on e8 a bishop on
        // e6 reaches d7 or f7, while from e5 the first step still ends two ranks away. The next
        // branch is the same for the king's rank.
        if (x == kf) {
            if (ay > 2) return false;
            const int r = y + Sign(kr - y);
            if (x > 0 && IsFreeForBlack(node, x - 1, r)) return true;
            if (x == 7) return false;
            return IsFreeForBlack(node, x + 1, r);
        }
        if (y == kr) {
            if (ax > 2) return false;
            const int f = x + Sign(kf - x);
            if (y > 0 && IsFreeForBlack(node, f, y - 1)) return true;
            if (y == 7) return false;
            return IsFreeForBlack(node, f, y + 1);
        }
        // Only the diagonal heading for the king is walked. With the king on g8 a bishop on b2
        // runs over c3, d4, e5 and f6 to g7, where the distance is 1.
        const int df = Sign(kf - x), dr = Sign(kr - y);
        for (int f = x + df, r = y + dr; OnBoard(f, r); f += df, r += dr) {
            if (!IsFreeForBlack(node, f, r)) return false;
            if (KingDistance(SquareOf(f, r), nKing) <= 1) return true;
            if (node.m_board[SquareOf(f, r)] != EMPTY) return false;
        }
    }
    return false;
}

bool CanAttackBlackKingGuardFromFile(const TChessboard& node, int nSq) noexcept {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const int x = FileOf(nSq), y = RankOf(nSq);
    if (Abs(x - kf) <= 1) return false;
    const int s = Sign(kr - y);
    if (s == 0) return false;  // on the king's rank there is no way up the file towards it
    // The file is at least two away from the king's here, so t is never 0 and the scan along the
    // rank always advances.
    const int t = Sign(kf - x);
    // The climb does not end at the king's rank: while the file stays empty, the rank behind the
    // king is tried too.
    for (int r = y + s; r >= 0 && r < 8; r += s) {
        const std::uint8_t c = node.m_board[SquareOf(x, r)];
        std::uint8_t ucEntry = 0;
        // A square that fails this test does not end the climb; only a man standing on the file
        // does. A Black man there may be taken, so its square is still tried first.
        if (Abs(r - kr) <= 1 && !IsWhiteMan(c) && !FindBlackAttackerNoKing(node, x, r, &ucEntry)) {
            for (int f = x + t; f >= 0 && f < 8; f += t) {
                const std::uint8_t d = node.m_board[SquareOf(f, r)];
                // The comparison rests on the numeric order of the man codes, so the king and the
                // marked pawn have to be ruled out by name.
                if (Abs(f - kf) <= 1 && IsBlackMan(d) && d >= BLACK_BISHOP && d != BLACK_KING && d != BLACK_PAWN_MARKED)
                    return true;
                if (d != EMPTY) break;
            }
        }
        if (c != EMPTY) break;
    }
    return false;
}

bool TestKingPathBetween(const TChessboard& node, int fa, int ra, int fb, int rb) noexcept {
    TSquareList list;
    (void)GetKingStepSquaresBetween(SquareOf(fa, ra), SquareOf(fb, rb), list);
    for (std::size_t i = 0; i < list.Size(); ++i) {
        std::uint8_t ucEntry = 0;
        const int s = list.m_squares[i];
        if (!FindWhiteAttackerPinMarked(node, FileOf(s), RankOf(s), &ucEntry)) return false;
    }
    return true;
}

}  // namespace tarnwick
