#include "core/checking_moves.h"

#include "core/attacks.h"
#include "core/evasions.h"
#include "core/movegen.h"

namespace tarnwick {

using geom::FirstManOnRay;
using geom::IsClear;
using geom::SharesDiagonal;
using geom::SharesFileOrRank;
using geom::SharesLine;

namespace {

inline void Append(TMove* pOut, std::uint8_t& n, int nFrom, int nTo, int nPromotion = 0) noexcept {
    TMove& m = pOut[n++];
    m.m_from = std::uint8_t(nFrom);
    m.m_to = std::uint8_t(nTo);
    m.m_promotion = std::uint8_t(nPromotion);
}

// No node of the line from b up to the root (the root's own move excluded) arrived on a or c.
bool NoLineMoveArrivedOn(const TChessboard& b, int a, int c) noexcept {
    for (const TChessboard* p = &b; p->m_pParent; p = p->m_pParent)
        if (p->m_lastMove.m_to == a || p->m_lastMove.m_to == c) return false;
    return true;
}

// The Black pawn that has just made a double step beside the White pawn on s (rank index 4):
// its square, or -1 when en passant is not open for this pawn.
int OpenEnPassantTarget(const TChessboard& b, int s) noexcept {
    if (RankOf(s) != 4 || !b.m_pParent) return -1;
    const int t = b.m_lastMove.m_to;
    if (t >= 64 || b.m_lastMove.m_from != t + 16 || b.m_board[t] != BLACK_PAWN) return -1;
    if (t != s - 1 && t != s + 1) return -1;
    if (RankOf(t) != 4) return -1;
    return t;
}

// Direct checks of a king: castling whose rook checks along the f-file or the d-file.
void KingDirectChecks(const TChessboard& b, int s, TMove* pOut, std::uint8_t& n) noexcept {
    if (s != 4) return;
    const int K = b.BlackKingSquare(), kf = FileOf(K);
    if (kf == 5 && IsClear(b.m_board, 5, K) && IsWhiteCastlingAllowed(b, true)) Append(pOut, n, 4, 6);
    if (kf == 3 && IsClear(b.m_board, 3, K) && IsWhiteCastlingAllowed(b, false)) Append(pOut, n, 4, 2);
}

// Promotions of the pawn on s (rank index 6) to T that give check, queen, rook, bishop, knight.
void PromotionChecks(const TChessboard& b, int s, int T, TMove* pOut, std::uint8_t& n) noexcept {
    const int K = b.BlackKingSquare(), kf = FileOf(K), kr = RankOf(K);
    const bool bRookLine = (kr == 7 || kf == FileOf(T)) && T != K && IsClear(b.m_board, K, T, s);
    const bool bBishopLine = SharesDiagonal(K, T) && IsClear(b.m_board, K, T, s);
    const bool bKnightJump = Abs(FileOf(T) - kf) * Abs(7 - kr) == 2;
    if (bRookLine || bBishopLine) Append(pOut, n, s, T, FIG_QUEEN);
    if (bRookLine) Append(pOut, n, s, T, FIG_ROOK);
    if (bBishopLine) Append(pOut, n, s, T, FIG_BISHOP);
    if (bKnightJump) Append(pOut, n, s, T, FIG_KNIGHT);
}

// A Black man other than the king (the king is never a capture target).
inline bool IsCapturable(std::uint8_t c) noexcept { return IsBlackMan(c) && c != BLACK_KING; }

void PawnDirectChecks(const TChessboard& b, int s, TMove* pOut, std::uint8_t& n) noexcept {
    const int f = FileOf(s), r = RankOf(s);
    const int K = b.BlackKingSquare(), kf = FileOf(K), kr = RankOf(K);
    const std::uint8_t* pBoard = b.m_board;
    const int t = OpenEnPassantTarget(b, s);

    // 1. The en-passant capture uncovers a slider through the captured pawn's square.
    if (t >= 0) {
        const bool bDiagonal = SharesDiagonal(K, t);
        const bool bRank = RankOf(t) == kr;
        if (bDiagonal || bRank) {
            const int ndf = Sign(FileOf(t) - kf), ndr = Sign(RankOf(t) - kr);
            int qf = kf + ndf, qr = kr + ndr;
            for (; IsFileRankOnBoard(qf, qr); qf += ndf, qr += ndr) {
                const int q = SquareOf(qf, qr);
                if (!pBoard[q]) continue;
                if (qr == 4 && (qf == FileOf(t) || qf == f)) continue;  // both pawns leave the rank
                if (bDiagonal ? IsWhiteDiagonalSlider(pBoard[q]) : IsWhiteLineSlider(pBoard[q]))
                    Append(pOut, n, s, t + 8);
                break;
            }
        }
    }

    // 2. The pawn itself checks from rank r + 1.
    if (kr == r + 2) {
        if (Abs(kf - f) == 1 && !pBoard[s + 8]) {
            Append(pOut, n, s, s + 8);
        } else {
            if (kf == f) {
                if (f > 0 && IsCapturable(pBoard[s + 7])) Append(pOut, n, s, s + 7);
                if (f < 7 && IsCapturable(pBoard[s + 9])) Append(pOut, n, s, s + 9);
            }
            if (Abs(kf - f) == 2) {
                const int c = SquareOf((f + kf) / 2, r + 1);
                if (IsCapturable(pBoard[c])) Append(pOut, n, s, c);
            }
            if (t >= 0) {
                if (t == s + 1 && (kf == f || kf == f + 2)) Append(pOut, n, s, s + 9);
                if (t == s - 1 && (kf == f || kf == f - 2)) Append(pOut, n, s, s + 7);
            }
        }
    } else if (r == 1 && kr == 4) {
        // 3. The double step checks.
        if (Abs(kf - f) == 1 && !pBoard[s + 8] && !pBoard[s + 16]) Append(pOut, n, s, s + 16);
    } else if (r == 6) {
        // 4. Promotions that check.
        if (!pBoard[s + 8]) PromotionChecks(b, s, s + 8, pOut, n);
        if (f < 7 && IsCapturable(pBoard[s + 9])) PromotionChecks(b, s, s + 9, pOut, n);
        if (f > 0 && IsCapturable(pBoard[s + 7])) PromotionChecks(b, s, s + 7, pOut, n);
    }
}

void KnightDirectChecks(const TChessboard& b, int s, TMove* pOut, std::uint8_t& n) noexcept {
    const int f = FileOf(s), r = RankOf(s);
    const int K = b.BlackKingSquare();
    const int dx = FileOf(K) - f, dy = RankOf(K) - r;
    const int sx = Sign(dx), sy = Sign(dy);
    int aCand[2][2];
    int nCand = 0;
    auto add = [&](int a, int c) {
        aCand[nCand][0] = a;
        aCand[nCand][1] = c;
        ++nCand;
    };
    switch (Abs(dx) * 8 + Abs(dy)) {
    case 0 * 8 + 2: add(2, sy); add(-2, sy); break;
    case 2 * 8 + 0: add(sx, 2); add(sx, -2); break;
    case 1 * 8 + 1: add(2 * sx, -sy); add(-sx, 2 * sy); break;
    case 0 * 8 + 4: add(1, 2 * sy); add(-1, 2 * sy); break;
    case 4 * 8 + 0: add(2 * sx, 1); add(2 * sx, -1); break;
    case 1 * 8 + 3: add(2 * sx, sy); add(-sx, 2 * sy); break;
    case 3 * 8 + 1: add(2 * sx, -sy); add(sx, 2 * sy); break;
    case 3 * 8 + 3: add(sx, 2 * sy); add(2 * sx, sy); break;
    case 2 * 8 + 4: add(sx, 2 * sy); break;
    case 4 * 8 + 2: add(2 * sx, sy); break;
    default: break;
    }
    for (int i = 0; i < nCand; ++i) {
        const int tf = f + aCand[i][0], tr = r + aCand[i][1];
        if (!IsFileRankOnBoard(tf, tr)) continue;
        const int T = SquareOf(tf, tr);
        if (IsWhiteMan(b.m_board[T])) continue;
        Append(pOut, n, s, T);
    }
}

// A bishop, rook or queen on s shares a line with K: the capture of a lone Black blocker.
void CaptureOfBlocker(const TChessboard& b, int s, int K, TMove* pOut, std::uint8_t& n) noexcept {
    const int nStep = geom::StepTowards(s, K);
    int q = s + nStep;
    while (q != K && !b.m_board[q]) q += nStep;
    if (q == K || !IsCapturable(b.m_board[q])) return;
    if (IsClear(b.m_board, q, K)) Append(pOut, n, s, q);
}

void BishopDirectChecks(const TChessboard& b, int s, TMove* pOut, std::uint8_t& n) noexcept {
    const int K = b.BlackKingSquare();
    if (SquareColor(s) != SquareColor(K)) return;
    if (SharesDiagonal(s, K)) {
        // Its other diagonal runs parallel to the king's other one: only the capture can check.
        CaptureOfBlocker(b, s, K, pOut, n);
        return;
    }
    const int f = FileOf(s), r = RankOf(s);
    const int dx = FileOf(K) - f, dy = RankOf(K) - r;
    int aRay[2][2];
    if (Abs(dy) > Abs(dx)) {
        aRay[0][0] = -1; aRay[0][1] = Sign(dy);
        aRay[1][0] = +1; aRay[1][1] = Sign(dy);
    } else {
        aRay[0][0] = Sign(dx); aRay[0][1] = -1;
        aRay[1][0] = Sign(dx); aRay[1][1] = +1;
    }
    for (auto& ray : aRay) {
        int tf = f + ray[0], tr = r + ray[1];
        for (; IsFileRankOnBoard(tf, tr); tf += ray[0], tr += ray[1]) {
            const int T = SquareOf(tf, tr);
            const std::uint8_t c = b.m_board[T];
            if (IsWhiteMan(c)) break;
            if (SharesDiagonal(T, K)) {
                if (c != BLACK_KING && IsClear(b.m_board, T, K)) Append(pOut, n, s, T);
                break;
            }
            if (c) break;
        }
    }
}

void RookDirectChecks(const TChessboard& b, int s, TMove* pOut, std::uint8_t& n) noexcept {
    const int K = b.BlackKingSquare();
    if (SharesFileOrRank(s, K)) {
        CaptureOfBlocker(b, s, K, pOut, n);
        return;
    }
    const int aCorner[2] = {SquareOf(FileOf(s), RankOf(K)), SquareOf(FileOf(K), RankOf(s))};
    for (int T : aCorner) {
        if (IsWhiteMan(b.m_board[T])) continue;
        if (IsClear(b.m_board, s, T) && IsClear(b.m_board, T, K)) Append(pOut, n, s, T);
    }
}

void QueenDirectChecks(const TChessboard& b, int s, TMove* pOut, std::uint8_t& n) noexcept {
    const int K = b.BlackKingSquare();
    const int f = FileOf(s), r = RankOf(s);
    for (int ndf = -1; ndf <= 1; ++ndf) {
        for (int ndr = -1; ndr <= 1; ++ndr) {
            if (!ndf && !ndr) continue;
            for (int tf = f + ndf, tr = r + ndr; IsFileRankOnBoard(tf, tr); tf += ndf, tr += ndr) {
                const int T = SquareOf(tf, tr);
                const std::uint8_t c = b.m_board[T];
                if (IsWhiteMan(c) || T == K) break;
                if (SharesLine(T, K) && IsClear(b.m_board, T, K)) Append(pOut, n, s, T);
                if (c) break;
            }
        }
    }
}

// The man on s masks a White slider's line to K: its moves off that line.
void DiscoveredChecks(TChessboard& b, int s, std::uint8_t ucCode, TMove* pOut, std::uint8_t& n) noexcept {
    const int K = b.BlackKingSquare();
    if (!SharesLine(s, K) || !IsClear(b.m_board, s, K)) return;
    const bool bDiagonal = SharesDiagonal(s, K);
    const std::uint8_t ucKind = PieceKind(ucCode);
    if (bDiagonal ? (ucKind == FIG_BISHOP) : (ucKind == FIG_ROOK)) return;  // it would check already
    if (bDiagonal ? !(b.m_nWhiteQueens | b.m_nWhiteBishops) : !(b.m_nWhiteQueens | b.m_nWhiteRooks)) return;
    const int q = FirstManOnRay(b.m_board, s, Sign(FileOf(s) - FileOf(K)), Sign(RankOf(s) - RankOf(K)));
    if (q < 0) return;
    if (bDiagonal ? !IsWhiteDiagonalSlider(b.m_board[q]) : !IsWhiteLineSlider(b.m_board[q])) return;
    const int f = FileOf(s), r = RankOf(s);
    switch (ucKind) {
    case FIG_KING: n = std::uint8_t(n + GenerateWhiteKingMovesOffLine(b, f, r, pOut + n)); break;
    case FIG_PAWN: n = std::uint8_t(n + GenerateWhitePawnMovesOffLine(b, f, r, pOut + n)); break;
    case FIG_ROOK: n = std::uint8_t(n + GenerateWhiteRookMoves(b, s, pOut + n)); break;
    case FIG_BISHOP: n = std::uint8_t(n + GenerateWhiteBishopMoves(b, s, pOut + n)); break;
    case FIG_KNIGHT: n = std::uint8_t(n + GenerateWhiteKnightMoves(b, f, r, pOut + n)); break;
    default: break;
    }
}

// Removes from [nSecond, n) every move equal to one in [nFirst, nSecond), keeping the order.
void RemoveRepeats(TMove* pOut, std::uint8_t nFirst, std::uint8_t nSecond, std::uint8_t& n) noexcept {
    if (nFirst == nSecond) return;
    std::uint8_t nKeep = nSecond;
    for (std::uint8_t i = nSecond; i < n; ++i) {
        bool bRepeat = false;
        for (std::uint8_t j = nFirst; j < nSecond && !bRepeat; ++j) bRepeat = IsSameMove(pOut[i], pOut[j]);
        if (!bRepeat) pOut[nKeep++] = pOut[i];
    }
    n = nKeep;
}

// Appends the man's checks; returns the end of its direct checks.
std::uint8_t ManCheckingMoves(TChessboard& b, int s, TMove* pOut, std::uint8_t& n) noexcept {
    const std::uint8_t ucCode = b.m_board[s];
    const std::uint8_t nFirst = n;
    switch (ucCode) {
    case WHITE_KING: KingDirectChecks(b, s, pOut, n); break;
    case WHITE_PAWN: PawnDirectChecks(b, s, pOut, n); break;
    case WHITE_KNIGHT: KnightDirectChecks(b, s, pOut, n); break;
    case WHITE_BISHOP: BishopDirectChecks(b, s, pOut, n); break;
    case WHITE_ROOK: RookDirectChecks(b, s, pOut, n); break;
    case WHITE_QUEEN: QueenDirectChecks(b, s, pOut, n); return n;  // a queen discovers nothing
    default: return n;
    }
    const std::uint8_t nSecond = n;
    DiscoveredChecks(b, s, ucCode, pOut, n);
    RemoveRepeats(pOut, nFirst, nSecond, n);
    return nSecond;
}

}  // namespace

bool IsWhiteCastlingAllowed(const TChessboard& b, bool bKingSide) noexcept {
    const std::uint8_t* pBoard = b.m_board;
    if (pBoard[4] != WHITE_KING || b.IsWhiteInCheck()) return false;
    const int nRook = bKingSide ? 7 : 0;
    if (pBoard[nRook] != WHITE_ROOK) return false;
    if (bKingSide ? (pBoard[5] | pBoard[6]) : (pBoard[1] | pBoard[2] | pBoard[3])) return false;
    const TChessboard* pRoot = b.RootNode();
    if (pRoot->m_board[4] != pBoard[4] || pRoot->m_board[nRook] != WHITE_ROOK) return false;
    if (!NoLineMoveArrivedOn(b, 4, nRook)) return false;
    if (bKingSide) return !IsAttackedByBlack(b, 6, 0) && !IsAttackedByBlack(b, 5, 0);
    return !IsAttackedByBlack(b, 3, 0) && !IsAttackedByBlack(b, 2, 0);
}

std::uint8_t GenerateWhitePawnMovesOffLine(TChessboard& b, int f, int r, TMove* pOut) noexcept {
    if (b.IsWhiteInCheck()) {
        // Only the evasions that leave the line: one that blocks the check on the line itself
        // (a push along the Black king's file, say) uncovers nothing and is no checking move.
        const int K = b.BlackKingSquare(), nStep = geom::StepTowards(K, SquareOf(f, r));
        const std::uint8_t nEvasions = GenerateWhitePawnEvasions(b, f, r, pOut);
        std::uint8_t n = 0;
        for (std::uint8_t i = 0; i < nEvasions; ++i) {
            const int t = pOut[i].m_to;
            if (SharesLine(K, t) && geom::StepTowards(K, t) == nStep) continue;
            pOut[n++] = pOut[i];
        }
        return n;
    }
    const std::uint8_t* pBoard = b.m_board;
    const int s = SquareOf(f, r);
    const int K = b.BlackKingSquare(), kf = FileOf(K), kr = RankOf(K);
    std::uint8_t n = 0;
    auto appendPromotable = [&](int nTo) {
        if (r == 6) {
            for (int nKind : {FIG_QUEEN, FIG_ROOK, FIG_BISHOP, FIG_KNIGHT}) Append(pOut, n, s, nTo, nKind);
        } else {
            Append(pOut, n, s, nTo);
        }
    };
    if (f != kf && !pBoard[s + 8]) {
        appendPromotable(s + 8);
        if (r == 1 && !pBoard[s + 16]) Append(pOut, n, s, s + 16);
    }
    const bool bOnDiagonal = f != kf && r != kr;
    for (int nFile : {f - 1, f + 1}) {
        if (nFile < 0 || nFile > 7) continue;
        const int c = SquareOf(nFile, r + 1);
        if (bOnDiagonal && SharesDiagonal(c, K)) continue;  // the move would stay on the line
        if (IsCapturable(pBoard[c])) appendPromotable(c);
        if (r == 4 && b.m_pParent && pBoard[SquareOf(nFile, 4)] == BLACK_PAWN &&
            b.m_lastMove.m_from == SquareOf(nFile, 6) && b.m_lastMove.m_to == SquareOf(nFile, 4))
            Append(pOut, n, s, SquareOf(nFile, 5));
    }
    return n;
}

std::uint8_t GenerateWhiteKingMovesOffLine(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    static constexpr int kSteps[8][2] = {{0, -1}, {-1, -1}, {1, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, 0}, {1, 0}};
    const int s = SquareOf(f, r);
    const int K = b.BlackKingSquare(), kf = FileOf(K), kr = RankOf(K);
    const bool bOnFileOrRank = f == kf || r == kr;
    std::uint8_t n = 0;
    for (const auto& st : kSteps) {
        const int tf = f + st[0], tr = r + st[1];
        if (!IsFileRankOnBoard(tf, tr)) continue;
        const int T = SquareOf(tf, tr);
        if (IsWhiteMan(b.m_board[T])) continue;
        if (bOnFileOrRank ? (tf == kf || tr == kr) : SharesDiagonal(T, K)) continue;
        Append(pOut, n, s, T);
    }
    if (s == 4 && kr == 0 && IsClear(b.m_board, K, 4)) {
        if (IsWhiteCastlingAllowed(b, true)) Append(pOut, n, 4, 6);
        if (IsWhiteCastlingAllowed(b, false)) Append(pOut, n, 4, 2);
    }
    return n;
}

std::uint8_t GenerateWhiteCheckingMovesOfMan(TChessboard& b, int nSq, TMove* pOut,
                                             std::uint8_t* pDirectCount) noexcept {
    std::uint8_t n = 0, nDirect = 0;
    if (IsOnBoard(nSq) && IsWhiteMan(b.m_board[nSq])) nDirect = ManCheckingMoves(b, nSq, pOut, n);
    if (pDirectCount) *pDirectCount = nDirect;
    return n;
}

std::uint8_t GenerateWhiteCheckingMoves(TChessboard& b, TMove* pOut) noexcept {
    std::uint8_t n = 0;
    for (int s = 0; s < 64; ++s)
        if (IsWhiteMan(b.m_board[s])) ManCheckingMoves(b, s, pOut, n);
    return n;
}

}  // namespace tarnwick
