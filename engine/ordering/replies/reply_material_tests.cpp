#include "engine/ordering/replies/reply_material_tests.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/pins.h"
#include "engine/search/node/node_white_men.h"
#include "core/types.h"

namespace tarnwick {
namespace {

[[nodiscard]] bool IsWhiteOfficer(std::uint8_t c) noexcept {
    return c == WHITE_BISHOP || c == WHITE_ROOK || c == WHITE_QUEEN || c == WHITE_KNIGHT;
}

// The officer is White's only man of its class: the only queen; the only rook without queens; the
// only minor piece without rooks and queens.
[[nodiscard]] bool IsOnlyOfItsClass(const TChessboard& b, std::uint8_t c) noexcept {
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
    const int sf = Sign(b.m_cWhiteKingFile - FileOf(c)), sr = Sign(b.m_cWhiteKingRank - RankOf(c));
    int f = b.m_cWhiteKingFile + sf, r = b.m_cWhiteKingRank + sr;
    while (f >= 0 && f < 8 && r >= 0 && r < 8 && b.m_board[f + 8 * r] == EMPTY) f += sf, r += sr;
    if (f < 0 || f > 7 || r < 0 || r > 7) return 255;
    const int o = f + 8 * r;
    const std::uint8_t ucOfficer = b.m_board[o];
    if (!IsWhiteOfficer(ucOfficer)) return 255;
    if (PieceValue(ucOfficer) > PieceValue(ucChecker)) return std::uint8_t(o);
    if (PieceValue(ucOfficer) == PieceValue(ucChecker) && IsOnlyOfItsClass(b, ucOfficer)) return std::uint8_t(o);
    return IsAttackedByWhite(b, f, r) ? 255 : std::uint8_t(o);
}

std::uint8_t FindSoleStrongestWhiteOfficer(const TChessboard& b) noexcept {
    const bool bCached = b.m_bWhitePieceSquaresValid != 0;
    if (b.m_nWhiteQueens) {
        if (b.m_nWhiteQueens != 1) return 255;
        return bCached ? b.m_whiteQueenSquare : FirstSquareHolding(b, WHITE_QUEEN);
    }
    if (b.m_nWhiteRooks) {
        if (b.m_nWhiteRooks != 1) return 255;
        return bCached ? b.m_whiteRookSquares[0] : FirstSquareHolding(b, WHITE_ROOK);
    }
    if (b.m_nWhiteBishops + b.m_nWhiteKnights != 1) return 255;
    if (b.m_nWhiteBishops) return bCached ? b.m_whiteBishopSquares[0] : FirstSquareHolding(b, WHITE_BISHOP);
    return bCached ? b.m_whiteKnightSquares[0] : FirstSquareHolding(b, WHITE_KNIGHT);
}

namespace {

[[nodiscard]] bool IsBlackOfficer(std::uint8_t c) noexcept {
    return c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT;
}

// Black can take on s (a square holding a Black man): a Black king in check only by itself, onto
// a square White does not guard once the king is lifted; otherwise the king onto an unguarded
// square beside it, or another Black man.
[[nodiscard]] bool CanBlackTakeOn(TChessboard& b, int s) noexcept {
    const int f = FileOf(s), r = RankOf(s), nKing = b.BlackKingSquare();
    const bool bBeside = KingDistance(s, nKing) == 1;
    if (b.IsBlackInCheck()) {
        if (!bBeside) return false;
        b.m_board[nKing] = EMPTY;
        const bool bGuarded = IsAttackedByWhiteScan(b, f, r);
        b.m_board[nKing] = BLACK_KING;
        return !bGuarded;
    }
    std::uint8_t ucEntry = 0;
    return (bBeside && !IsAttackedByWhite(b, f, r)) || FindBlackAttackerNoKing(b, f, r, &ucEntry);
}

// The Black man on s, first on a line from q, falls to White: a line piece of that line wins it,
// or it stands beside q and the White king, Black guarding neither q nor (the king lifted) s.
[[nodiscard]] bool IsLineManWinnable(TChessboard& b, int q, int s, bool bDiagonal) noexcept {
    const int f = FileOf(s), r = RankOf(s);
    if (bDiagonal ? CanWhiteBishopOrQueenWinOn(b, f, r) : CanWhiteRookOrQueenWinOn(b, f, r)) return true;
    const int nKing = b.WhiteKingSquare();
    if (KingDistance(s, q) != 1 || KingDistance(s, nKing) != 1) return false;
    if (IsAttackedByBlack(b, FileOf(q), RankOf(q))) return false;
    b.m_board[nKing] = EMPTY;
    const bool bGuarded = IsAttackedByBlack(b, f, r);
    b.m_board[nKing] = WHITE_KING;
    return !bGuarded;
}

}  // namespace

std::uint8_t RateWinnableBlackMenAroundSquare(TChessboard& b, int q) noexcept {
    std::uint8_t aList[16];
    int n = 0;
    // Officers a knight's jump from q (the jump table repeats targets near the edge).
    std::uint64_t uSeen = 0;
    for (const std::int8_t nOff : KnightJumpTable(q)) {
        const int d = q + nOff;
        if ((uSeen >> d) & 1u) continue;
        uSeen |= std::uint64_t(1) << d;
        if (!IsBlackOfficer(b.m_board[d]) || !IsAttackedByUnpinnedWhiteKnight(b, FileOf(d), RankOf(d))) continue;
        if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != d) continue;
        if (!CanBlackTakeOn(b, d)) aList[n++] = std::uint8_t(d);
    }
    // The first man on each of five lines: along the rank both ways, up the file, up both diagonals.
    constexpr int kLines[5][2] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 0}, {1, 1}};
    for (const auto& line : kLines) {
        const int df = line[0], dr = line[1];
        for (int xf = FileOf(q) + df, xr = RankOf(q) + dr; IsFileRankOnBoard(xf, xr); xf += df, xr += dr) {
            const int s = SquareOf(xf, xr);
            const std::uint8_t c = b.m_board[s];
            if (c == EMPTY) continue;
            // A White man ends the line; a king is never won.
            if (IsBlackMan(c) && c != BLACK_KING && IsLineManWinnable(b, q, s, df != 0 && dr != 0) && !CanBlackTakeOn(b, s))
                aList[n++] = std::uint8_t(s);
            break;
        }
    }
    if (n == 0) return 0;
    std::uint8_t ucRate = 1;
    const int nBlackOfficers = b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
    for (int i = 0; i < n; ++i) {
        const std::uint8_t c = b.m_board[aList[i]];
        if (!IsBlackOfficer(c)) continue;
        ucRate = 2;
        const bool bHeavy = c == BLACK_ROOK || c == BLACK_QUEEN;
        if (nBlackOfficers == 1 || (bHeavy && b.m_nBlackRooks + b.m_nBlackQueens == 1)) return 3;
    }
    return ucRate;
}

}  // namespace tarnwick
