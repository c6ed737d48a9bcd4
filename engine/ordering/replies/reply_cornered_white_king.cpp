/*
 * Gives the small ordering bonus for a reply that brings a Black man up to a White king held on
 * the edge. CorneredWhiteKingTerm runs a chain of vetoes and returns -1 only when none of them
 * applies. Two of these are the geometric nearness test and the search for a Black man the king
 * can take. The attack tests treat the king's square as empty, so that a line through the king
 * still guards the squares behind it.
 */
#include "engine/ordering/replies/reply_cornered_white_king.h"

#include <algorithm>
#include <cstdlib>

#include "core/attacks.h"
#include "core/king_zone.h"
#include "core/material_gain.h"
#include "core/types.h"
#include "engine/ordering/heuristic_questions.h"

namespace tarnwick {

namespace {

[[nodiscard]] int SignOf(int n) noexcept { return (n > 0) - (n < 0); }

// A walk from (f, r) by (sf, sr) that reaches a square within one step of the White king (by
// Chebyshev distance when bDiagonal, else along the walked coordinate) before it meets a man.
[[nodiscard]] bool WalkReachesKing(const TChessboard& b, int f, int r, int sf, int sr, bool bDiagonal) noexcept {
    const int wf = b.m_cWhiteKingFile, wr = b.m_cWhiteKingRank;
    for (;;) {
        f += sf;
        r += sr;
        if (f < 0 || f > 7 || r < 0 || r > 7) return false;
        // The straight case can ignore the other coordinate because the caller has already found
        // it within one step of the king.
        const bool bNear = bDiagonal ? std::abs(f - wf) <= 1 && std::abs(r - wr) <= 1
                                     : (sr != 0 ? std::abs(r - wr) <= 1 : std::abs(f - wf) <= 1);
        if (bNear) return true;
        if (b.m_board[SquareOf(f, r)] != EMPTY) return false;
    }
}

}  // namespace

bool IsBlackPieceNearWhiteKing(const TChessboard& b, int f, int r) noexcept {
    const std::uint8_t c = b.m_board[SquareOf(f, r)];
    const int wf = b.m_cWhiteKingFile, wr = b.m_cWhiteKingRank;
    const int df = std::abs(f - wf), dr = std::abs(r - wr);
    if (c == BLACK_KING) return std::max(df, dr) == 2;
    if (c == EMPTY || c == BLACK_PAWN || IsWhiteMan(c)) return r >= wr && r <= wr + 2 && df <= 2;
    if (c == BLACK_KNIGHT) return std::max(df, dr) <= 3 && !(df == 3 && dr == 3);
    const bool bStraight = c == BLACK_ROOK || c == BLACK_QUEEN, bDiagonal = c == BLACK_BISHOP || c == BLACK_QUEEN;
    if (bStraight) {
        if (df <= 1) {
            if (dr <= 1 || WalkReachesKing(b, f, r, 0, SignOf(wr - r), false)) return true;
        } else if (dr <= 1) {
            if (WalkReachesKing(b, f, r, SignOf(wf - f), 0, false)) return true;
        }
    }
    if (!bDiagonal) return false;
    // On the king's own file or rank one diagonal step would be zero, so plain distance decides
    // here and no walk is made.
    if (f == wf) return dr <= 2;
    if (r == wr) return df <= 2;
    return WalkReachesKing(b, f, r, SignOf(wf - f), SignOf(wr - r), true);
}

bool TestWhiteKingNeighbourhood(TChessboard& b) noexcept {
    const int nKing = b.WhiteKingSquare();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_cWhiteKingFile + df, r = b.m_cWhiteKingRank + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            const std::uint8_t c = b.m_board[SquareOf(f, r)];
            if (!IsBlackMan(c) || c == BLACK_KING) continue;
            if (!IsSquareAttackedWithSquareCleared(b, f, r, nKing)) return true;
        }
    return false;
}

int CorneredWhiteKingTerm(TChessboard& child, int nTo, bool bReduced) noexcept {
    if (bReduced) return 0;
    const int wf = child.m_cWhiteKingFile, wr = child.m_cWhiteKingRank;
    // A king off the edge leaves at once, before the costlier board scans.
    if (wf != 0 && wf != 7 && wr != 0 && wr != 7) return 0;
    const int f = FileOf(nTo), r = RankOf(nTo);
    if (!IsBlackPieceNearWhiteKing(child, f, r) || CountWhiteKingFreeNeighbours(child) >= 2 ||
        TestWhiteKingNeighbourhood(child))
        return 0;
    const bool bCheck = child.IsWhiteInCheck();
    // The value 64 marks a double check, which goes to the plain capture test below instead.
    if (bCheck && child.m_cWhiteKingCheck != nTo && child.m_cWhiteKingCheck != 64) {
        // A discovered check (a double check counts as the moved man's): the man that moved may
        // stand beside the king unguarded.
        const int nKing = child.WhiteKingSquare();
        if (KingDistance(nKing, nTo) <= 1 && !IsSquareAttackedWithSquareCleared(child, f, r, nKing)) return 0;
    } else if (CanWhiteTakeOn(child, nTo)) {
        return 0;
    }
    // A quiet reply has to leave Black a check to escape by; a checking reply passes without that
    // test.
    if (!bCheck && !ReplyHasBlackEscapeByCheck(child)) return 0;
    return ReplyHasUnattackedWhiteCheck(child) ? 0 : -1;
}

}  // namespace tarnwick
