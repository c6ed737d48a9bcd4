/*
 * Finds the White men that can take on a square by looking outward from that square, and tries
 * those captures as the start of a mate. The two generators share the pawn and king steps; for the
 * other men one scans jumps and rays, the other reads the cached piece squares. Neither looks at
 * pins or at attacks on the White king. The mate test picks a generator by the cache flag and goes
 * on only with captures that MakeWhiteMove accepts.
 */
#include "core/captures.h"

#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"

namespace tarnwick {

namespace {

inline void Append(TMove* pOut, std::uint8_t& n, int nFrom, int nTo, int nKind = 0) noexcept {
    pOut[n++] = MakeMove(nFrom, nTo, nKind);
}

void PawnCaptures(const TChessboard& b, TMove* pOut, std::uint8_t& n, int T) noexcept {
    const int tf = FileOf(T), tr = RankOf(T);
    // No White pawn stands below rank index 1, so its captures cannot land below index 2.
    if (tr >= 2 && b.m_nWhitePawns) {
        // The file tests keep a capture from wrapping round the board edge: for T = 24 (a4), T - 9
        // is 15, which is h2, so -1 takes its place and is skipped.
        for (int nFrom : {tf > 0 ? T - 9 : -1, tf < 7 ? T - 7 : -1}) {
            if (nFrom < 0 || b.m_board[nFrom] != WHITE_PAWN) continue;
            if (tr == 7) {
                for (int nKind : {FIG_QUEEN, FIG_KNIGHT, FIG_ROOK, FIG_BISHOP}) Append(pOut, n, nFrom, T, nKind);
            } else {
                Append(pOut, n, nFrom, T);
            }
        }
    }
    // En passant: the pawn to be taken stands on T itself, so the capturing pawn lands on T + 8.
    // With T = 36 (e5) the last move must be 52 to 36, and White pawns on 35 and 37 both go to 44.
    // A node without a parent gets no such move.
    if (tr == 4 && b.m_board[T] == BLACK_PAWN && b.m_pParent && b.m_lastMove.m_from == T + 16 &&
        b.m_lastMove.m_to == T) {
        if (tf > 0 && b.m_board[T - 1] == WHITE_PAWN) Append(pOut, n, T - 1, T + 8);
        if (tf < 7 && b.m_board[T + 1] == WHITE_PAWN) Append(pOut, n, T + 1, T + 8);
    }
}

void KingCapture(const TChessboard& b, TMove* pOut, std::uint8_t& n, int T) noexcept {
    const int W = b.WhiteKingSquare();
    if (W != T && KingDistance(W, T) == 1) Append(pOut, n, W, T);
}

bool IsKnightJump(int a, int c) noexcept {
    // Among whole-number steps a squared length of 5 comes only from 1 + 4, a knight's jump.
    const int df = FileOf(a) - FileOf(c), dr = RankOf(a) - RankOf(c);
    return df * df + dr * dr == 5;
}

// A cached slider on nFrom reaches T along a file or rank (bRook) or a diagonal (bBishop).
bool CachedReaches(const TChessboard& b, int nFrom, int T, bool bRook, bool bBishop) noexcept {
    if (nFrom == T || nFrom >= 64) return false;
    const bool bLine = geom::SharesFileOrRank(nFrom, T), bDiagonal = geom::SharesDiagonal(nFrom, T);
    if (!((bRook && bLine) || (bBishop && bDiagonal))) return false;
    return geom::IsClear(b.m_board, nFrom, T);
}

}  // namespace

std::uint8_t GenerateWhiteCapturesOn(const TChessboard& b, TMove* pOut, int T) noexcept {
    std::uint8_t n = 0;
    PawnCaptures(b, pOut, n, T);
    const int tf = FileOf(T), tr = RankOf(T);
    if (b.m_nWhiteKnights) {
        static constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
        for (const auto& j : kJumps) {
            const int f = tf + j[0], r = tr + j[1];
            if (IsFileRankOnBoard(f, r) && b.m_board[SquareOf(f, r)] == WHITE_KNIGHT) Append(pOut, n, SquareOf(f, r), T);
        }
    }
    if (b.m_nWhiteBishops | b.m_nWhiteQueens) {
        static constexpr int kDiagonals[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
        for (const auto& d : kDiagonals) {
            // Only the first man seen from T can take there, since he blocks the men behind him.
            const int q = geom::FirstManOnRay(b.m_board, T, d[0], d[1]);
            if (q >= 0 && IsWhiteDiagonalSlider(b.m_board[q])) Append(pOut, n, q, T);
        }
    }
    if (b.m_nWhiteRooks | b.m_nWhiteQueens) {
        static constexpr int kLines[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : kLines) {
            const int q = geom::FirstManOnRay(b.m_board, T, d[0], d[1]);
            if (q >= 0 && IsWhiteLineSlider(b.m_board[q])) Append(pOut, n, q, T);
        }
    }
    KingCapture(b, pOut, n, T);
    return n;
}

std::uint8_t GenerateWhiteCapturesOnCached(const TChessboard& b, TMove* pOut, int T) noexcept {
    std::uint8_t n = 0;
    PawnCaptures(b, pOut, n, T);
    for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i)
        if (IsKnightJump(b.m_whiteKnightSquares[i], T)) Append(pOut, n, b.m_whiteKnightSquares[i], T);
    if (b.m_nWhiteQueens && CachedReaches(b, b.m_whiteQueenSquare, T, true, true)) Append(pOut, n, b.m_whiteQueenSquare, T);
    for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
        if (CachedReaches(b, b.m_whiteRookSquares[i], T, true, false)) Append(pOut, n, b.m_whiteRookSquares[i], T);
    for (int i = 0; i < b.m_nWhiteBishops && i < 2; ++i)
        if (CachedReaches(b, b.m_whiteBishopSquares[i], T, false, true)) Append(pOut, n, b.m_whiteBishopSquares[i], T);
    KingCapture(b, pOut, n, T);
    return n;
}

bool IsMateInTwoByCaptureOn(TChessboard& b, int T) noexcept {
    TMove aCaptures[kCapturesOnCapacity];
    const std::uint8_t nCaptures = b.m_bWhitePieceSquaresValid ? GenerateWhiteCapturesOnCached(b, aCaptures, T)
                                                               : GenerateWhiteCapturesOn(b, aCaptures, T);
    TChessboard child;
    for (std::uint8_t i = 0; i < nCaptures; ++i) {
        // Each try starts from a new copy, because the move changes child. The parent link is set
        // after the copy, which would otherwise leave b's own parent in it.
        child = b;
        child.m_pParent = &b;
        if (!MakeWhiteMove(child, aCaptures[i])) continue;
        // Every legal reply must allow a mate in one; none at all: the capture mates or stalemates.
        if (AllBlackRepliesAllowMateInOne(child)) return true;
    }
    return false;
}

}  // namespace tarnwick
