/*
 * Answers two questions about White's officers from the board, the piece counts and the stored
 * check square, with 255 meaning no such man. One walks from a checking slider through the White
 * king to the first man behind it; the other goes down the classes from queen to minor piece and
 * stops at the first one present. Both rely on the piece counts agreeing with the board.
 */
#include "engine/ordering/reply_material_tests.h"

#include "core/attacks.h"
#include "core/types.h"

namespace tarnwick {
namespace {

[[nodiscard]] bool IsWhiteOfficer(std::uint8_t c) noexcept {
    return c == WHITE_BISHOP || c == WHITE_ROOK || c == WHITE_QUEEN || c == WHITE_KNIGHT;
}

// The officer is White's only man of its class: the only queen; the only rook without queens; the
// only minor piece without rooks and queens.
[[nodiscard]] bool IsOnlyOfItsClass(const TChessboard& b, std::uint8_t c) noexcept {
    // Bishops and knights share the default case and are counted together, so a bishop beside a
    // knight is not the only one.
    switch (c) {
    case WHITE_QUEEN: return b.m_nWhiteQueens == 1;
    case WHITE_ROOK: return b.m_nWhiteQueens == 0 && b.m_nWhiteRooks == 1;
    default: return b.m_nWhiteQueens == 0 && b.m_nWhiteRooks == 0 && b.m_nWhiteBishops + b.m_nWhiteKnights == 1;
    }
}

[[nodiscard]] std::uint8_t FirstSquareHolding(const TChessboard& b, std::uint8_t c) noexcept {
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == c) return std::uint8_t(s);
    return 255;
}

}  // namespace

std::uint8_t FindOfficerSkeweredBehindWhiteKing(const TChessboard& b) noexcept {
    int c = b.m_cWhiteKingCheck;
    if (c == 64) c = b.m_lastMove.m_to & 63;
    if (c >= 64) return 255;
    const std::uint8_t ucChecker = b.m_board[c];
    if (!IsBlackMan(ucChecker) || (ucChecker & 0x0C) == 0) return 255;
    // The step points from the checker to the king and on beyond it. With a rook on e8 and the
    // king on e4 it is (0, -1), so the walk starts on e3.
    const int sf = Sign(b.m_cWhiteKingFile - FileOf(c)), sr = Sign(b.m_cWhiteKingRank - RankOf(c));
    int f = b.m_cWhiteKingFile + sf, r = b.m_cWhiteKingRank + sr;
    while (f >= 0 && f < 8 && r >= 0 && r < 8 && b.m_board[f + 8 * r] == EMPTY) f += sf, r += sr;
    if (f < 0 || f > 7 || r < 0 || r > 7) return 255;
    const int o = f + 8 * r;
    const std::uint8_t ucOfficer = b.m_board[o];
    if (!IsWhiteOfficer(ucOfficer)) return 255;
    if (PieceValue(ucOfficer) > PieceValue(ucChecker)) return std::uint8_t(o);
    // At equal value a trade costs White its last man of the class, so a guard does not help: a
    // lone rook behind the king counts against a checking rook when White has no queen.
    if (PieceValue(ucOfficer) == PieceValue(ucChecker) && IsOnlyOfItsClass(b, ucOfficer)) return std::uint8_t(o);
    return IsAttackedByWhite(b, f, r) ? 255 : std::uint8_t(o);
}

std::uint8_t FindSoleStrongestWhiteOfficer(const TChessboard& b) noexcept {
    const bool bCached = b.m_bWhitePieceSquaresValid != 0;
    if (b.m_nWhiteQueens) {
        // Two queens end the search here, even when White has exactly one rook.
        if (b.m_nWhiteQueens != 1) return 255;
        // The stored squares are read only while their valid flag is set; otherwise the board is
        // scanned.
        return bCached ? b.m_whiteQueenSquare : FirstSquareHolding(b, WHITE_QUEEN);
    }
    if (b.m_nWhiteRooks) {
        if (b.m_nWhiteRooks != 1) return 255;
        return bCached ? b.m_whiteRookSquares[0] : FirstSquareHolding(b, WHITE_ROOK);
    }
    if (b.m_nWhiteBishops + b.m_nWhiteKnights != 1) return 255;
    // The sum is 1 here, so a nonzero bishop count means that the single minor piece is a bishop.
    if (b.m_nWhiteBishops) return bCached ? b.m_whiteBishopSquares[0] : FirstSquareHolding(b, WHITE_BISHOP);
    return bCached ? b.m_whiteKnightSquares[0] : FirstSquareHolding(b, WHITE_KNIGHT);
}

}  // namespace tarnwick
