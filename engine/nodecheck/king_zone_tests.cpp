// Queen and king-zone tests that the blocks ask before they spend a deeper probe.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/king_zone_reach.h"
#include "core/attackers.h"
#include "core/attacks.h"
#include "core/legal_filters.h"
#include "core/predicates.h"
#include "core/safe_moves.h"
#include "core/types.h"
#include "engine/nodecheck/node_check_blocks.h"

namespace tarnwick {

namespace {

// The diagonal walk of a bishop (or queen) toward the Black king: true at the first square next to
// the king, false at an occupied square before it or off the board.
bool DiagonalReachesZone(const TChessboard& b, int f, int r) noexcept {
    // The signs give one diagonal step toward the king's quadrant, even when the king is off that
    // exact diagonal. With the king on g8 and the man on b4 the walk visits c5, d6, e7 and f8, and
    // f8 is the first square one step from the king.
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int sf = Sign(kf - f), sr = Sign(kr - r);
    // A king on the same file or rank leaves no diagonal direction to follow.
    if (sf == 0 || sr == 0) return false;
    for (int x = f + sf, y = r + sr; x >= 0 && x <= 7 && y >= 0 && y <= 7; x += sf, y += sr) {
        // The zone test comes before the test for a man, so an occupied square beside the king
        // still counts as reached.
        if (std::max(std::abs(x - kf), std::abs(y - kr)) <= 1) return true;
        if (b.m_board[x + 8 * y] != EMPTY) return false;
    }
    return false;
}

// Every square strictly between (f, r) and (tf, tr) on one line is empty.
bool IsClearBetween(const TChessboard& b, int f, int r, int tf, int tr) noexcept {
    // The target has to lie on a rank, file or diagonal through the start. The loop ends only by
    // meeting it exactly, so any other target would send the walk off the board.
    const int sf = Sign(tf - f), sr = Sign(tr - r);
    for (int x = f + sf, y = r + sr; x != tf || y != tr; x += sf, y += sr)
        if (b.m_board[x + 8 * y] != EMPTY) return false;
    return true;
}

// Within two squares the queen passes without a line test. Farther away she needs an open file,
// rank or diagonal leading to the squares around the king.
bool QueenRule(const TChessboard& b, int f, int r) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int df = std::abs(f - kf), dr = std::abs(r - kr);
    if (std::max(df, dr) <= 2) return true;
    // The target is the square on the queen's file, level with the near side of the king's zone.
    // IsClearBetween leaves out both ends, so a man on that square does not block her.
    if (df <= 1) return IsClearBetween(b, f, r, f, kr + Sign(r - kr));
    if (dr <= 1) return IsClearBetween(b, f, r, kf + Sign(f - kf), r);
    // A diagonal that misses the king by up to two can still touch his zone: from df = 5, dr = 3
    // four steps leave 1 and 1. The walk decides, since it may meet a man or the edge first.
    if (std::abs(df - dr) <= 2) return DiagonalReachesZone(b, f, r);
    return false;
}

}  // namespace

int CountHeavyPiecesNearBlackKing(const TChessboard& b) noexcept {
    int n = 0;
    for (const std::uint8_t c : {WHITE_QUEEN, WHITE_ROOK})
        for (int s = 0; s < 64; ++s)
            if (b.m_board[s] == c && PieceControlsBlackKingZone(b, s)) ++n;
    return n;
}

int CountMinorPiecesNearBlackKing(const TChessboard& b) noexcept {
    int n = 0;
    for (const std::uint8_t c : {WHITE_BISHOP, WHITE_KNIGHT})
        for (int s = 0; s < 64; ++s)
            if (b.m_board[s] == c && PieceControlsBlackKingZone(b, s)) ++n;
    return n;
}

int CountWhiteQueensNearBlackKingZone(const TChessboard& b) noexcept {
    if (!b.m_nWhiteQueens) return 0;
    // The stored square is used only while the valid flag is set, and a value of 64 or more stands
    // for no queen. Otherwise the board is scanned.
    if (b.m_bWhitePieceSquaresValid) {
        const int q = b.m_whiteQueenSquare;
        return q < 64 && QueenRule(b, q & 7, q >> 3) ? 1 : 0;
    }
    int n = 0;
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_QUEEN && QueenRule(b, s & 7, s >> 3)) ++n;
    return n;
}

bool IsBlackKingBoxedIn(TChessboard& b) noexcept {
    // Only two thin endings are examined, both with a Black queen and pawn present; all other
    // positions give true at once. With a White queen and one rook against queen and rook, 1 <= 1
    // + 1 - 1 holds, so the flights are counted.
    const int nOfficers = b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
    const bool bQueenEnding =
        b.m_nWhiteQueens == 1 && !b.m_nWhitePawns && nOfficers <= b.m_nBlackRooks + b.m_nBlackQueens - 1;
    const bool bPawnEnding = b.m_nWhitePawns == 1 && !b.m_nWhiteQueens && nOfficers == 0;
    if (!(bQueenEnding || bPawnEnding) || !b.m_nBlackQueens || !b.m_nBlackPawns) return true;
    const int nKing = b.BlackKingSquare();
    // The king is lifted so that White's lines run on through his square to the flights behind
    // him. He must be back before the later tests and returns.
    b.m_board[nKing] = EMPTY;
    const int n = CountBlackKingFlightSquares(b);
    b.m_board[nKing] = BLACK_KING;
    if (n >= 3) return false;
    if (n == 2)
        return std::max(std::abs(b.m_cWhiteKingFile - b.m_cBlackKingFile),
                        std::abs(b.m_cWhiteKingRank - b.m_cBlackKingRank)) <= 3 &&
               !b.IsWhiteInCheck();
    if (n == 1) return !b.IsWhiteInCheck();
    return true;
}

bool QueenHasGuardedContactCheck(TChessboard& b, int q) noexcept {
    // First the queen's checking moves are gathered along her eight rays, then illegal ones are
    // filtered out, and last the squares touching the king are tested for a guard.
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank, nKing = b.BlackKingSquare();
    TMove aMoves[64];
    std::uint8_t n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            for (int f = (q & 7) + df, r = (q >> 3) + dr; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += df, r += dr) {
                const int s = f + 8 * r;
                const std::uint8_t c = b.m_board[s];
                if (IsWhiteMan(c)) break;
                const bool bLine = f == kf || r == kr || std::abs(f - kf) == std::abs(r - kr);
                if (bLine && s != nKing && IsClearBetween(b, f, r, kf, kr)) aMoves[n++] = MakeMove(q, s);
                // A Black man can be captured, so his square is added before the ray stops; a
                // White man stops it earlier.
                if (c != EMPTY) break;
            }
        }
    n = FilterLegalWhiteMoves(b, aMoves, n);
    for (std::uint8_t i = 0; i < n; ++i) {
        const int d = aMoves[i].m_to;
        if (std::max(std::abs((d & 7) - kf), std::abs((d >> 3) - kr)) != 1) continue;
        // With the queen still on her old square she would count as a guard of her own target and
        // could hide a man behind her. She is put back before the result is used.
        b.m_board[q] = EMPTY;
        std::uint8_t ucEntry = 0;
        const bool bGuarded = IsAttackedByWhiteScan(b, d & 7, d >> 3) && !FindBlackAttackerNoKing(b, d & 7, d >> 3, &ucEntry);
        b.m_board[q] = WHITE_QUEEN;
        if (bGuarded) return true;
    }
    return false;
}

bool WhiteQueenHasGuardedContactCheck(TChessboard& b) noexcept {
    if (!b.m_nWhiteQueens) return false;
    if (b.m_bWhitePieceSquaresValid) return b.m_whiteQueenSquare < 64 && QueenHasGuardedContactCheck(b, b.m_whiteQueenSquare);
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_QUEEN && QueenHasGuardedContactCheck(b, s)) return true;
    return false;
}

}  // namespace tarnwick
