/*
 * Walks the board once from a1 to h8 and lists Black's moves that check the White king. For each
 * man a geometric test first picks the moves whose landing square attacks the king; then
 * DiscoveredChecks asks whether the man masks a Black slider and, if so, calls a generator for
 * moves that leave the line. The helpers share one output array and one running count n, passed by
 * reference, so each appends where the last one stopped. Pins and king safety are not tested,
 * except for the squares the king crosses in castling.
 */
#include "core/black_checking_moves.h"

#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/fen.h"
#include "core/movegen.h"

namespace tarnwick {

using geom::FirstManOnRay;
using geom::IsClear;
using geom::SharesDiagonal;
using geom::SharesFileOrRank;
using geom::SharesLine;

namespace {

// No bound is tested: the caller's array must hold the whole list, and the count has only eight
// bits.
inline void Append(TMove* pOut, std::uint8_t& n, int nFrom, int nTo, int nPromotion = 0) noexcept {
    pOut[n++] = MakeMove(nFrom, nTo, nPromotion);
}

// A man Black may take (the White king never is one).
inline bool IsWhiteTarget(std::uint8_t c) noexcept { return IsWhiteMan(c) && c != WHITE_KING; }

// The White pawn that has just made a double step beside the Black pawn on s: its square, or -1.
int OpenEnPassantVictim(const TChessboard& b, int s) noexcept {
    // Only a Black pawn on the fourth rank can capture en passant, and without a parent node the
    // last move is not consulted.
    if (RankOf(s) != 3 || !b.m_pParent) return -1;
    const int t = b.m_lastMove.m_to;
    // With s = 28 (e4) and the last move d2-d4, t is 27 and the origin 27 - 16 = 11, so 27 is
    // returned.
    if (t >= 64 || b.m_lastMove.m_from != t - 16 || b.m_board[t] != WHITE_PAWN) return -1;
    // The rank test stops s - 1 or s + 1 from wrapping round the board edge onto a neighbouring
    // rank.
    if (RankOf(t) != 3 || (t != s - 1 && t != s + 1)) return -1;
    return t;
}

// Castling whose rook lands facing the White king along the f-file (short) or the d-file (long).
void KingDirectChecks(const TChessboard& b, int s, TMove* pOut, std::uint8_t& n) noexcept {
    // A king cannot attack the other king, so castling is its only direct check, and it may not
    // castle out of check.
    if (s != 60 || b.IsBlackInCheck()) return;
    const int K = b.WhiteKingSquare();
    const std::uint8_t* pBoard = b.m_board;
    // The cheap file and occupancy tests come first, so the attack tests on f8 and g8 run only
    // when the rook would really face the king.
    if (FileOf(K) == 5 && !pBoard[61] && !pBoard[62] && IsClear(pBoard, 61, K) &&
        IsCastlingAvailable(b, false, true) && !IsAttackedByWhite(b, 5, 7) && !IsAttackedByWhite(b, 6, 7))
        Append(pOut, n, 60, 62);
    // b8 (57) must be empty for the rook to pass but is not tested for attack, since the king
    // crosses only d8 and c8.
    if (FileOf(K) == 3 && !pBoard[57] && !pBoard[58] && !pBoard[59] && IsClear(pBoard, 59, K) &&
        IsCastlingAvailable(b, false, false) && !IsAttackedByWhite(b, 3, 7) && !IsAttackedByWhite(b, 2, 7))
        Append(pOut, n, 60, 58);
}

// The promotions of the pawn on s to T (rank 1) whose new man attacks the White king from T.
void PromotionChecks(const TChessboard& b, int s, int T, TMove* pOut, std::uint8_t& n) noexcept {
    const int K = b.WhiteKingSquare();
    // The pawn's own square s is passed as one to ignore, because the pawn has left it: after
    // e2-e1 a king on e8 is seen through e2.
    const bool bRookLine = SharesFileOrRank(K, T) && IsClear(b.m_board, K, T, s);
    const bool bBishopLine = SharesDiagonal(K, T) && IsClear(b.m_board, K, T, s);
    // One file by two ranks, or two by one, gives the product 2, which no other step does. Such a
    // square lies on no shared line, so a knight check excludes the queen, rook and bishop ones.
    const bool bKnightJump = Abs(FileOf(T) - FileOf(K)) * Abs(RankOf(T) - RankOf(K)) == 2;
    if (bRookLine || bBishopLine) Append(pOut, n, s, T, FIG_QUEEN);
    if (bRookLine) Append(pOut, n, s, T, FIG_ROOK);
    if (bBishopLine) Append(pOut, n, s, T, FIG_BISHOP);
    if (bKnightJump) Append(pOut, n, s, T, FIG_KNIGHT);
}

// After the en-passant capture from s onto the square below t (t emptied too), a Black slider
// sees the White king through one of the emptied squares.
bool EnPassantOpensLine(const TChessboard& b, int s, int t) noexcept {
    const int K = b.WhiteKingSquare(), nLanding = t - 8;
    for (const int e : {s, t}) {
        // A king on a4 with pawns on d4 and e4 and a Black rook on h4 shows why both squares are
        // skipped: the walk passes 27 and 28 and meets the rook on 31.
        if (!SharesLine(K, e)) continue;
        const int ndf = Sign(FileOf(e) - FileOf(K)), ndr = Sign(RankOf(e) - RankOf(K));
        const bool bDiagonal = SharesDiagonal(K, e);
        for (int qf = FileOf(K) + ndf, qr = RankOf(K) + ndr; IsFileRankOnBoard(qf, qr); qf += ndf, qr += ndr) {
            const int q = SquareOf(qf, qr);
            // The capturing pawn now stands here and closes the line again.
            if (q == nLanding) break;
            if (q == s || q == t || !b.m_board[q]) continue;
            if (bDiagonal ? IsBlackDiagonalSlider(b.m_board[q]) : IsBlackLineSlider(b.m_board[q])) return true;
            break;
        }
    }
    return false;
}

// Tests the en-passant capture first, then either the promotions or the pawn's own attack on the
// rank below its landing square. Pushes that only uncover a slider are left to DiscoveredChecks.
void PawnDirectChecks(const TChessboard& b, int s, TMove* pOut, std::uint8_t& n) noexcept {
    const int f = FileOf(s), r = RankOf(s);
    const int K = b.WhiteKingSquare(), kf = FileOf(K), kr = RankOf(K);
    const std::uint8_t* pBoard = b.m_board;
    if (const int t = OpenEnPassantVictim(b, s); t >= 0) {
        const int nLanding = t - 8;
        const bool bDirect = kr == RankOf(nLanding) - 1 && Abs(kf - FileOf(nLanding)) == 1;
        if (bDirect || EnPassantOpensLine(b, s, t)) Append(pOut, n, s, nLanding);
    }
    // A pawn on the second rank must promote, so the pawn-attack tests below do not apply.
    if (r == 1) {
        if (!pBoard[s - 8]) PromotionChecks(b, s, s - 8, pOut, n);
        if (f > 0 && IsWhiteTarget(pBoard[s - 9])) PromotionChecks(b, s, s - 9, pOut, n);
        if (f < 7 && IsWhiteTarget(pBoard[s - 7])) PromotionChecks(b, s, s - 7, pOut, n);
        return;
    }
    // The pawn itself checks from the rank below: the push, a capture, the double step.
    if (kr == r - 2 && Abs(kf - f) == 1 && !pBoard[s - 8]) Append(pOut, n, s, s - 8);
    // The king two ranks below implies r >= 2, which keeps s - 9 on the board. The file test in
    // the loop then drops wraps, such as a4 (24) to h2 (15).
    if (kr == r - 2) {
        for (const int c : {s - 9, s - 7}) {
            if (Abs(FileOf(c) - f) != 1 || !IsWhiteTarget(pBoard[c])) continue;
            if (Abs(FileOf(c) - kf) == 1) Append(pOut, n, s, c);
        }
    }
    // The double step lands on the fifth rank and attacks the fourth: e7-e5 checks a king on d4.
    if (r == 6 && kr == 3 && Abs(kf - f) == 1 && !pBoard[s - 8] && !pBoard[s - 16]) Append(pOut, n, s, s - 16);
}

void KnightDirectChecks(const TChessboard& b, int s, TMove* pOut, std::uint8_t& n) noexcept {
    const int K = b.WhiteKingSquare();
    int nLast = -1;
    for (const int nOff : KnightJumpTable(s)) {
        const int T = s + nOff;
        if (T == nLast) continue;  // the table repeats its last jump
        nLast = T;
        if (IsBlackMan(b.m_board[T])) continue;
        // The same product test as for a promoted knight; it also rejects the king's own square,
        // where the product is 0.
        if (Abs(FileOf(T) - FileOf(K)) * Abs(RankOf(T) - RankOf(K)) == 2) Append(pOut, n, s, T);
    }
}

// A bishop, rook or queen: each square along its own lines (up to and including the first man,
// when White) from which the line to the White king is free.
void SliderDirectChecks(const TChessboard& b, int s, bool bStraight, bool bDiagonal, TMove* pOut,
                        std::uint8_t& n) noexcept {
    const int K = b.WhiteKingSquare();
    for (int ndf = -1; ndf <= 1; ++ndf) {
        for (int ndr = -1; ndr <= 1; ++ndr) {
            if (!ndf && !ndr) continue;
            if ((ndf && ndr) ? !bDiagonal : !bStraight) continue;
            for (int tf = FileOf(s) + ndf, tr = RankOf(s) + ndr; IsFileRankOnBoard(tf, tr); tf += ndf, tr += ndr) {
                const int T = SquareOf(tf, tr);
                const std::uint8_t c = b.m_board[T];
                if (IsBlackMan(c) || c == WHITE_KING) break;
                // A rook on a1 facing a king on e4 finds a4 through the shared rank and e1 through
                // the shared file.
                const bool bSees = (bDiagonal && SharesDiagonal(T, K)) || (bStraight && SharesFileOrRank(T, K));
                if (bSees && IsClear(b.m_board, T, K, s)) Append(pOut, n, s, T);
                if (c) break;
            }
        }
    }
}

// The man on s masks a Black slider's line to the White king: its moves off that line.
void DiscoveredChecks(TChessboard& b, int s, std::uint8_t ucCode, TMove* pOut, std::uint8_t& n) noexcept {
    // Works from the king outwards: the man must have a clear view of the king, and the first man
    // behind it on the same line must be a Black slider of the matching kind.
    const int K = b.WhiteKingSquare();
    if (!SharesLine(s, K) || !IsClear(b.m_board, s, K)) return;
    const bool bDiagonal = SharesDiagonal(s, K);
    const std::uint8_t ucKind = PieceKind(ucCode);
    // A bishop on a clear diagonal, or a rook on a clear file or rank, attacks the king itself and
    // so masks nothing.
    if (bDiagonal ? ucKind == FIG_BISHOP : ucKind == FIG_ROOK) return;
    const int q = FirstManOnRay(b.m_board, s, Sign(FileOf(s) - FileOf(K)), Sign(RankOf(s) - RankOf(K)));
    if (q < 0 || (bDiagonal ? !IsBlackDiagonalSlider(b.m_board[q]) : !IsBlackLineSlider(b.m_board[q]))) return;
    const int f = FileOf(s), r = RankOf(s);
    // A knight's jump leaves any line, as does a rook move from a diagonal or a bishop move from a
    // file or rank. Only the king and pawn can stay on the line, hence their own generators.
    switch (ucKind) {
    case FIG_KING: n = std::uint8_t(n + GenerateBlackKingMovesOffLine(b, f, r, pOut + n)); break;
    case FIG_PAWN: n = std::uint8_t(n + GenerateBlackPawnMovesOffLine(b, f, r, pOut + n)); break;
    case FIG_ROOK: n = std::uint8_t(n + GenerateBlackRookMoves(b, s, pOut + n)); break;
    case FIG_BISHOP: n = std::uint8_t(n + GenerateBlackBishopMoves(b, s, pOut + n)); break;
    case FIG_KNIGHT: n = std::uint8_t(n + GenerateBlackKnightMoves(b, f, r, pOut + n)); break;
    default: break;
    }
}

}  // namespace

// The two signs give the line's direction only if the kings share a line, which the caller must
// have established.
std::uint8_t GenerateBlackKingMovesOffLine(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    const int s = SquareOf(f, r), K = b.WhiteKingSquare();
    const int ndf = Sign(FileOf(K) - f), ndr = Sign(RankOf(K) - r);
    std::uint8_t n = 0;
    for (int df = -1; df <= 1; ++df) {
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            const int tf = f + df, tr = r + dr;
            if (!IsFileRankOnBoard(tf, tr)) continue;
            // With the White king on e1 and the Black king on e5 the direction is (0, -1), so e4
            // and e6 are dropped.
            if ((df == ndf && dr == ndr) || (df == -ndf && dr == -ndr)) continue;  // along the line
            const int T = SquareOf(tf, tr);
            if (IsBlackMan(b.m_board[T])) continue;
            Append(pOut, n, s, T);
        }
    }
    return n;
}

std::uint8_t GenerateBlackPawnMovesOffLine(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    const std::uint8_t* pBoard = b.m_board;
    const int s = SquareOf(f, r);
    const int K = b.WhiteKingSquare(), kf = FileOf(K), kr = RankOf(K);
    std::uint8_t n = 0;
    if (r == 0) return 0;
    auto appendPromotable = [&](int nTo) {
        if (r == 1) {
            for (const int nKind : {FIG_QUEEN, FIG_ROOK, FIG_BISHOP, FIG_KNIGHT}) Append(pOut, n, s, nTo, nKind);
        } else {
            Append(pOut, n, s, nTo);
        }
    };
    // A push keeps the file, so it stays on the line only when the king is on that file; it always
    // leaves a diagonal or a rank.
    if (f != kf && !pBoard[s - 8]) {
        appendPromotable(s - 8);
        if (r == 6 && !pBoard[s - 16]) Append(pOut, n, s, s - 16);
    }
    // A capture changes both file and rank, so it leaves a shared file or rank whichever way it
    // goes.
    const bool bAnyCapture = f == kf || r == kr;
    for (const int nFile : {f - 1, f + 1}) {
        if (nFile < 0 || nFile > 7) continue;
        const int c = SquareOf(nFile, r - 1);
        // With the king on a1 and the pawn on d4, a capture on c3 stays on the diagonal and is
        // dropped, while one on e3 opens it.
        if (!bAnyCapture && SharesDiagonal(c, K)) continue;
        if (IsWhiteTarget(pBoard[c])) appendPromotable(c);
    }
    if (const int t = OpenEnPassantVictim(b, s); t >= 0) Append(pOut, n, s, t - 8);
    return n;
}

std::uint8_t GenerateBlackMovesWithTests(TChessboard& b, TMove* pOut) noexcept {
    std::uint8_t n = 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        switch (c) {
        case BLACK_KING: KingDirectChecks(b, s, pOut, n); break;
        case BLACK_PAWN: PawnDirectChecks(b, s, pOut, n); break;
        case BLACK_KNIGHT: KnightDirectChecks(b, s, pOut, n); break;
        case BLACK_BISHOP:
            // A bishop on the other colour can never reach a diagonal of the king, but it may
            // still uncover a rook or queen, so the discovery test below runs all the same.
            if (SquareColor(s) == SquareColor(b.WhiteKingSquare())) SliderDirectChecks(b, s, false, true, pOut, n);
            break;
        case BLACK_ROOK: SliderDirectChecks(b, s, true, false, pOut, n); break;
        // With a clear view of the king along a line, the queen would already be giving check
        // itself.
        case BLACK_QUEEN: SliderDirectChecks(b, s, true, true, pOut, n); continue;  // a queen discovers nothing
        default: continue;
        }
        DiscoveredChecks(b, s, c, pOut, n);
    }
    return n;
}

}  // namespace tarnwick
