/*
 * Answers questions about lines, jumps and pawn captures by stepping over the board array from one
 * square, with squares numbered as file plus eight times rank. The two attack tests share one walk
 * and hand it a condition to check square by square, and the two reach counts share one ray
 * counter. Nothing is kept between calls. Only the White queen test writes to the board: it lifts
 * her for a single attack query at a time and puts her back before acting on the answer.
 */
#include "engine/ordering/replies/reply_attack_reach.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

struct TStep {
    int df, dr;
};
constexpr TStep kKnightJumps[8] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
constexpr TStep kRookLines[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr TStep kBishopLines[4] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// The attack walk of the Black man on nSq: fnPasses(square) is asked for every jumped-to or
// visited square; the first true answers true.
template <typename F>
bool WalkBlackAttacks(const TChessboard& b, int nSq, F&& fnPasses) {
    const std::uint8_t c = b.m_board[nSq];
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (c == BLACK_PAWN) {
        if (r == 0) return false;
        // Black pawns take downwards, to the squares 9 and 7 below. The file tests prevent a wrap
        // round the edge: from h5 (39) the step of 7 would give 32, which is a5.
        if (f > 0 && fnPasses(nSq - 9)) return true;
        return f < 7 && fnPasses(nSq - 7);
    }
    if (c == BLACK_KNIGHT) {
        for (const TStep& s : kKnightJumps)
            if (OnBoard(f + s.df, r + s.dr) && fnPasses((r + s.dr) * 8 + f + s.df)) return true;
        return false;
    }
    auto Lines = [&](const TStep* pSteps) {
        for (int i = 0; i < 4; ++i)
            for (int x = f + pSteps[i].df, y = r + pSteps[i].dr; OnBoard(x, y); x += pSteps[i].df, y += pSteps[i].dr) {
                const int s = y * 8 + x;
                // On a line this test comes before the condition, so there the condition sees only
                // empty squares and White men, while pawn and knight targets reach it unfiltered.
                if (IsBlackMan(b.m_board[s])) break;
                if (fnPasses(s)) return true;
            }
        return false;
    };
    if ((c == BLACK_ROOK || c == BLACK_QUEEN) && Lines(kRookLines)) return true;
    if ((c == BLACK_BISHOP || c == BLACK_QUEEN) && Lines(kBishopLines)) return true;
    return false;
}

// Empty squares along the four rays, and the first man of each ray unless it is Black.
int CountRays(const TChessboard& b, int nSq, const TStep* pSteps) noexcept {
    int n = 0;
    const int f = FileOf(nSq), r = RankOf(nSq);
    for (int i = 0; i < 4; ++i)
        for (int x = f + pSteps[i].df, y = r + pSteps[i].dr; OnBoard(x, y); x += pSteps[i].df, y += pSteps[i].dr) {
            const std::uint8_t c = b.m_board[y * 8 + x];
            if (c == EMPTY) {
                ++n;
                continue;
            }
            // A ray with two empty squares adds 3 when a White man ends it, and 2 when a Black man
            // or the edge does.
            if (!IsBlackMan(c)) ++n;
            break;
        }
    return n;
}

}  // namespace

bool BlackManCanCaptureWhiteMan(const TChessboard& b, int nSq) noexcept {
    const int nKing = b.BlackKingSquare();
    // Distance is judged per square, so a White man too far from the king does not end the walk
    // and one behind it can still count.
    return WalkBlackAttacks(b, nSq, [&](int s) { return IsWhiteMan(b.m_board[s]) && KingDistance(s, nKing) <= 2; });
}

bool BlackManAttacksWhitePiece(const TChessboard& b, int nSq) noexcept {
    return WalkBlackAttacks(b, nSq, [&](int s) {
        const std::uint8_t c = b.m_board[s];
        return c != EMPTY && c != WHITE_KING && c != WHITE_PAWN;
    });
}

bool AttacksUndefendedWhitePieceAlongRank(const TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    constexpr TStep kOrder[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const TStep& s : kOrder)
        for (int x = f + s.df, y = r + s.dr; OnBoard(x, y); x += s.df, y += s.dr) {
            const std::uint8_t c = b.m_board[y * 8 + x];
            if (c == EMPTY) continue;
            if ((c == WHITE_BISHOP || c == WHITE_KNIGHT) && !IsAttackedByWhite(b, x, y)) return true;
            break;
        }
    return false;
}

std::uint8_t FindWhiteManOnDiagonalsXray(const TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    // With White men on several diagonals the first ray in table order decides, not the nearest
    // man.
    for (const TStep& s : kBishopLines)
        for (int x = f + s.df, y = r + s.dr; OnBoard(x, y); x += s.df, y += s.dr)
            if (IsWhiteMan(b.m_board[y * 8 + x])) return std::uint8_t(y * 8 + x);
    return 255;
}

std::uint8_t FindWhiteHeavyPieceSquare(const TChessboard& b) noexcept {
    const std::uint8_t ucWanted = b.m_nWhiteQueens ? WHITE_QUEEN : (b.m_nWhiteRooks ? WHITE_ROOK : EMPTY);
    if (ucWanted == EMPTY) return 255;
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == ucWanted) return std::uint8_t(s);
    return 255;
}

int CountDiagonalReach(const TChessboard& b, int nSq) noexcept { return CountRays(b, nSq, kBishopLines); }

int CountRookLineReach(const TChessboard& b, int nSq) noexcept { return CountRays(b, nSq, kRookLines); }

int CountKingFieldSquaresReachedByLinePiece(const TChessboard& b, int nCentre, int nPiece) noexcept {
    const std::uint8_t c = b.m_board[nPiece];
    if (!(c & 0x0C) || PieceKind(c) == FIG_KNIGHT) return 0;
    const int dF = FileOf(nCentre) - FileOf(nPiece), dR = RankOf(nCentre) - RankOf(nPiece);
    // A bit set, because two walks can cover the same squares: with the centre one file up and one
    // rank down from a bishop, both diagonal tests pass and both walk (1, -1).
    std::uint64_t uFound = 0;
    // From the piece by (sx, sy) while on the board; a step of (0, 0) looks at the piece's own
    // square only.
    const auto walk = [&](int sx, int sy) {
        int x = FileOf(nPiece) + sx, y = RankOf(nPiece) + sy;
        // A step of (0, 0) still ends, since the return above leaves only a line piece here and
        // its own square is therefore occupied.
        while (IsFileRankOnBoard(x, y)) {
            const int s = SquareOf(x, y);
            if (KingDistance(s, nCentre) <= 1) uFound |= std::uint64_t(1) << s;
            if (b.m_board[s] != EMPTY) break;
            x += sx;
            y += sy;
        }
    };
    if (c & 0x08) {
        // A file can touch the field only within one file of the centre, and only the way towards
        // the centre is walked. A rook on e8 with centre f1 and an empty e-file finds e2 and e1,
        // so 2.
        if (std::abs(dF) <= 1) walk(0, Sign(dR));
        if (std::abs(dR) <= 1) walk(Sign(dF), 0);
    }
    if (c & 0x04) {
        // Rank minus file is constant along one diagonal direction and rank plus file along the
        // other; a gap of up to 2 still touches a corner of the field. When one difference is 0,
        // its step is derived from the other so that the walk stays diagonal.
        if (std::abs(dR - dF) <= 2) walk(dF != 0 ? Sign(dF) : Sign(dR), dR != 0 ? Sign(dR) : Sign(dF));
        if (std::abs(dF + dR) <= 2) walk(dF != 0 ? Sign(dF) : -Sign(dR), dR != 0 ? Sign(dR) : -Sign(dF));
    }
    return std::popcount(uFound);
}

bool WhiteQueenHasSafeLineMove(TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    const int nKing = b.WhiteKingSquare();
    const int kf = FileOf(nKing), kr = RankOf(nKing);
    const bool bOnKingLine = kf == f || kr == r || std::abs(kf - f) == std::abs(kr - r);
    const bool bPinned = bOnKingLine && nKing != nSq && IsPinnedToWhiteKing(b, f, r);
    // The step towards the king; it is a real line direction only when they share a line, and it
    // is read only for a pinned queen.
    const int pf = kf > f ? 1 : (kf < f ? -1 : 0), pr = kr > r ? 1 : (kr < r ? -1 : 0);
    const std::uint8_t ucQueen = b.m_board[nSq];
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            // A pinned queen keeps to the line to her king, either way along it.
            if (bPinned && !((df == pf && dr == pr) || (df == -pf && dr == -pr))) continue;
            for (int x = f + df, y = r + dr; OnBoard(x, y); x += df, y += dr) {
                const std::uint8_t c = b.m_board[y * 8 + x];
                if (c == BLACK_QUEEN) return true;
                if (IsWhiteMan(c)) break;
                // She is lifted so that Black lines running through her old square count as
                // attacks on the target; left standing, she would hide them.
                b.m_board[nSq] = EMPTY;
                std::uint8_t ucEntry = 0;
                const bool bTaken = FindBlackAttackerNoKing(b, x, y, &ucEntry);
                b.m_board[nSq] = ucQueen;
                if (!bTaken) {
                    if (KingDistance(y * 8 + x, b.BlackKingSquare()) > 1) return true;
                    std::uint8_t aList[kAttackerListCapacity];
                    // The queen is back on her square and attacks the target herself, so a guard
                    // against the king's capture needs a second entry.
                    if (ListWhiteAttackersXray(b, x, y, aList) > 1) return true;
                }
                if (IsBlackMan(c)) break;
            }
        }
    return false;
}

}  // namespace tarnwick
