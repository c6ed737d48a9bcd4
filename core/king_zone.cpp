/*
 * Measures the surroundings of the two kings: men standing near the Black king, men guarding the
 * squares next to him, and the ways for White to reach that zone. The counting functions walk a
 * box clipped to the board, while the guard collectors ask for the attackers of each neighbouring
 * square and gather where they stand. All of them read the king squares cached in the position,
 * which must match the board, and none changes the position.
 */
#include "core/king_zone.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The box includes the king's own square, so a callback that counts Black men has to allow for
// him. For a king on g8 and radius 2 it covers files e to h and ranks 6 to 8, 12 squares.
template <class F>
void ForBox(const TChessboard& b, int nRadius, F&& fn) {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    for (int f = std::max(0, kf - nRadius); f <= std::min(7, kf + nRadius); ++f)
        for (int r = std::max(0, kr - nRadius); r <= std::min(7, kr + nRadius); ++r) fn(SquareOf(f, r));
}

// The squares next to the Black king: file offset outer, rank offset inner.
template <class F>
void ForKingNeighbours(const TChessboard& b, F&& fn) {
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_cBlackKingFile + df, r = b.m_cBlackKingRank + dr;
            if ((df || dr) && OnBoard(f, r)) fn(f, r);
        }
}

// The list is not cleared here, so the returned size includes whatever the caller left in it. The
// Black king is never added, because the attacker listing leaves him out.
std::uint8_t CollectBlackGuards(const TChessboard& b, TSquareList& list, bool bPawns) noexcept {
    ForKingNeighbours(b, [&](int f, int r) {
        std::uint8_t aList[kAttackerListCapacity];
        const std::uint8_t n = ListBlackAttackersNoKing(b, f, r, aList);
        for (std::uint8_t i = 0; i < n; ++i) {
            // An entry holds flag bits beside the square, so it must be masked before it indexes
            // the board. Pinned men are not filtered out and count as guards.
            const int s = aList[i] & ATTACKER_SQUARE_MASK;
            if (bPawns || b.m_board[s] != BLACK_PAWN) list.Add(std::uint8_t(s));
        }
    });
    return std::uint8_t(list.Size());
}

}  // namespace

std::uint8_t CountWhitePawnsNearBlackKing(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    std::uint8_t n = 0;
    // The window reaches two ranks below the king but only one above, and skips the first and last
    // ranks, where no pawn can stand. For a king on g8 it is e6 to h7.
    for (int f = std::max(0, kf - 2); f <= std::min(7, kf + 2); ++f)
        for (int r = std::max(1, kr - 2); r <= std::min(6, kr + 1); ++r) n += b.m_board[SquareOf(f, r)] == WHITE_PAWN;
    return n;
}

std::uint8_t CountWhitePiecesInBlackKingBox(const TChessboard& b, int nRadius) noexcept {
    std::uint8_t n = 0;
    // Only pawns are excluded, and nothing takes the White king out again, unlike in the Black
    // count.
    ForBox(b, nRadius, [&](int s) { n += IsWhiteMan(b.m_board[s]) && PieceKind(b.m_board[s]) != FIG_PAWN; });
    return n;
}

std::uint8_t CountWhitePiecesNextToBlackKing(const TChessboard& b) noexcept { return CountWhitePiecesInBlackKingBox(b, 1); }
std::uint8_t CountWhitePiecesNearBlackKing(const TChessboard& b) noexcept { return CountWhitePiecesInBlackKingBox(b, 2); }
std::uint8_t CountWhitePiecesAroundBlackKing(const TChessboard& b) noexcept { return CountWhitePiecesInBlackKingBox(b, 3); }

std::uint8_t CountBlackPiecesNearBlackKing(const TChessboard& b) noexcept {
    int n = 0;
    ForBox(b, 2, [&](int s) { n += IsBlackMan(b.m_board[s]) && PieceKind(b.m_board[s]) != FIG_PAWN; });
    // The king's own square always lies in the box, so n is at least 1 and the result cannot wrap
    // below zero.
    return std::uint8_t(n - 1);  // the Black king
}

std::uint8_t CollectBlackGuardsOfBlackKingZone(const TChessboard& b, TSquareList& list) noexcept {
    return CollectBlackGuards(b, list, true);
}

std::uint8_t CollectBlackPieceGuardsOfBlackKingZone(const TChessboard& b, TSquareList& list) noexcept {
    return CollectBlackGuards(b, list, false);
}

std::uint8_t CollectWhiteGuardsOfBlackKingZone(const TChessboard& b, TSquareList* pList) noexcept {
    TSquareList local;
    // A caller that wants only the number passes null and a local list does the work. A list
    // passed in loses its old content.
    TSquareList& list = pList ? *pList : local;
    list.Clear();
    const int wk = SquareOf(b.m_cWhiteKingFile, b.m_cWhiteKingRank);
    // The attacker listing leaves the White king out, so he is added by hand. At distance 2 or
    // less he covers a square beside the Black king: from g6 against g8 he covers f7, g7 and h7.
    if (KingDistance(wk, SquareOf(b.m_cBlackKingFile, b.m_cBlackKingRank)) <= 2) list.Add(std::uint8_t(wk));
    ForKingNeighbours(b, [&](int f, int r) {
        std::uint8_t aList[kAttackerListCapacity];
        const std::uint8_t n = ListWhiteAttackersNoKing(b, f, r, aList);
        for (std::uint8_t i = 0; i < n; ++i) list.Add(std::uint8_t(aList[i] & ATTACKER_SQUARE_MASK));
    });
    return std::uint8_t(list.Size());
}

std::uint8_t CountWhiteKingFreeNeighbours(const TChessboard& b) noexcept {
    std::uint8_t n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_cWhiteKingFile + df, r = b.m_cWhiteKingRank + dr;
            // A square held by a Black man counts as free when no other Black man protects it,
            // since the king could take there.
            if ((df || dr) && OnBoard(f, r) && !IsWhiteMan(b.m_board[SquareOf(f, r)]) && !IsAttackedByBlack(b, f, r)) ++n;
        }
    return n;
}

// Tells how a man moving along files and ranks gets at the king's zone: 2 when already level with
// the king and at most one file away, 1 when an open line leads there, 0 otherwise.
std::uint8_t GetLineAccessToBlackKingZone(const TChessboard& b, int nSq) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (Abs(f - kf) <= 1) {
        if (r == kr) return 2;
        const int nStep = Sign(kr - r);
        for (int j = r + nStep;; j += nStep) {
            // Nearness is tested before emptiness, so the first zone square may be occupied. For a
            // king on g8 and a rook on f1, f2 to f6 must be empty, and f7 gives 1 whatever stands
            // on it.
            if (Abs(j - kr) <= 1) return 1;
            if (b.m_board[SquareOf(f, j)] != EMPTY) return 0;
        }
    }
    if (Abs(r - kr) > 1) return 0;
    // The file is at least two away here, so the step is never 0 and the walk is sure to reach the
    // zone or a blocker.
    const int nStep = Sign(kf - f);
    for (int j = f + nStep;; j += nStep) {
        if (Abs(j - kf) <= 1) return 1;
        if (b.m_board[SquareOf(j, r)] != EMPTY) return 0;
    }
}

std::uint8_t FindCheapestWhiteAttackerCode(const TChessboard& b, int f, int r) noexcept {
    std::uint8_t aList[kAttackerListCapacity];
    const std::uint8_t n = ListWhiteAttackersNoKing(b, f, r, aList);
    unsigned nBest = 99;
    std::uint8_t ucCode = 0;
    for (std::uint8_t i = 0; i < n; ++i) {
        // A pinned man may be unable to capture on the square, so he is passed over even when he
        // is the cheapest. If no unpinned attacker remains the result is 0, and between equal
        // values the first one listed wins.
        if (aList[i] & ATTACKER_PINNED) continue;
        const std::uint8_t c = b.m_board[aList[i] & ATTACKER_SQUARE_MASK];
        if (PieceValueTable[PieceKind(c)] < nBest) {
            nBest = PieceValueTable[PieceKind(c)];
            ucCode = c;
        }
    }
    return ucCode;
}

}  // namespace tarnwick
