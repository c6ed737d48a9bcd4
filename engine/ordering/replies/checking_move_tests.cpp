#include "engine/ordering/replies/checking_move_tests.h"

#include <cstdlib>

#include "core/attackers.h"
#include "core/check_tests.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/pins.h"
#include "core/types.h"
#include "engine/ordering/replies/reply_safe_black_moves.h"
#include "engine/search/node/reacher_lists.h"

namespace tarnwick {
namespace {

[[nodiscard]] int SignOf(int v) noexcept { return (v > 0) - (v < 0); }

// The first man beyond nFrom, walking away from nAway along their line; -1 at the edge.
[[nodiscard]] int FirstBeyond(const TChessboard& b, int nFrom, int nAway) noexcept {
    return geom::FirstManOnRay(b.m_board, nFrom, SignOf(FileOf(nFrom) - FileOf(nAway)), SignOf(RankOf(nFrom) - RankOf(nAway)));
}

// The code is a White slider that moves along the line from a to b (rook-mover on a file or rank,
// bishop-mover on a diagonal).
[[nodiscard]] bool IsWhiteSliderOfLine(std::uint8_t c, int a, int b) noexcept {
    const std::uint8_t ucKind = geom::SharesDiagonal(a, b) ? (0x40 | FIG_BISHOP) : (0x40 | FIG_ROOK);
    return (c & ucKind) == ucKind && (c & FIG_KNIGHT) == 0;
}

// From nSq (empty or as the man would stand there) a White man of code c attacks the Black king
// directly: the squares between nSq and the king judged on the board as it is.
[[nodiscard]] bool AttacksKingFrom(const TChessboard& b, std::uint8_t c, int nSq, int bk) noexcept {
    const int df = FileOf(bk) - FileOf(nSq), dr = RankOf(bk) - RankOf(nSq);
    switch (c) {
    case WHITE_PAWN: return dr == 1 && std::abs(df) == 1;
    case WHITE_KNIGHT: return std::abs(df * dr) == 2;
    case WHITE_BISHOP: return geom::SharesDiagonal(nSq, bk) && geom::IsClear(b.m_board, nSq, bk);
    case WHITE_ROOK: return geom::SharesFileOrRank(nSq, bk) && geom::IsClear(b.m_board, nSq, bk);
    case WHITE_QUEEN: return geom::SharesLine(nSq, bk) && geom::IsClear(b.m_board, nSq, bk);
    default: return false;
    }
}

// Leaving nFrom opens a White slider's line onto the Black king.
[[nodiscard]] bool LeavingOpensLineToKing(const TChessboard& b, int nFrom, int bk) noexcept {
    if (!geom::SharesLine(nFrom, bk) || !geom::IsClear(b.m_board, nFrom, bk)) return false;
    const int s = FirstBeyond(b, nFrom, bk);
    return s >= 0 && IsWhiteSliderOfLine(b.m_board[s], nFrom, bk);
}

// Exactly one man stands strictly between the aligned squares a and b, and it is White: its square.
[[nodiscard]] int LoneWhiteManBetween(const TChessboard& b, int a, int c) noexcept {
    const int nStep = geom::StepTowards(a, c);
    int nFound = -1;
    for (int s = a + nStep; s != c; s += nStep) {
        if (b.m_board[s] == EMPTY) continue;
        if (nFound >= 0 || !IsWhiteMan(b.m_board[s])) return -1;
        nFound = s;
    }
    return nFound;
}

}  // namespace

bool WhiteEnPassantUncoversCheck(TChessboard& b, int x, int y) noexcept {
    const int nPawn = SquareOf(x, y), p = b.m_lastMove.m_to & 63, bk = b.BlackKingSquare();
    const int bf = b.m_cBlackKingFile, br = b.m_cBlackKingRank;
    if (br == 4) {
        // Both pawns leave the fifth rank: the rank beyond the farther one must hold a rook-mover.
        const std::uint8_t ucTaken = b.m_board[p];
        b.m_board[p] = EMPTY;
        const bool bClear = bk != nPawn && geom::IsClear(b.m_board, bk, nPawn);
        b.m_board[p] = ucTaken;
        if (bClear) {
            const int nFar = std::abs(FileOf(p) - bf) > std::abs(x - bf) ? p : nPawn;
            const int s = geom::FirstManOnRay(b.m_board, nFar, SignOf(FileOf(nFar) - bf), 0);
            if (s >= 0 && (b.m_board[s] & 0x48) == 0x48) return true;
        }
    } else if (bf == x) {
        if (geom::IsClear(b.m_board, bk, nPawn)) {
            const int s = FirstBeyond(b, nPawn, bk);
            if (s >= 0 && (b.m_board[s] & 0x48) == 0x48) return true;
        }
    } else if (geom::SharesDiagonal(bk, nPawn)) {
        const int nLand = SquareOf(FileOf(p), 5);
        if (IsLineClearWithPiece(b, bf, br, x, y, WHITE_PAWN, nLand)) {
            const int s = FirstBeyond(b, nPawn, bk);
            if (s >= 0 && IsWhiteSliderOfLine(b.m_board[s], nPawn, bk)) return true;
        }
    }
    // The taken pawn's own square may have closed a diagonal onto the king.
    if (geom::SharesDiagonal(bk, p) && geom::IsClear(b.m_board, bk, p)) {
        const int s = FirstBeyond(b, p, bk);
        if (s >= 0 && IsWhiteSliderOfLine(b.m_board[s], p, bk)) return true;
    }
    return false;
}

bool WhiteCanParryCheckWithCheck(TChessboard& b) noexcept {
    const int c = b.m_cWhiteKingCheck, bk = b.BlackKingSquare(), K = b.WhiteKingSquare();
    if (c < 64) {
        // 1. Taking the checker with a man that then checks, or that opens a line by leaving.
        std::uint8_t aList[kAttackerListCapacity];
        const int n = ListWhiteAttackers(b, FileOf(c), RankOf(c), aList);
        for (int i = 0; i < n; ++i) {
            const int s = aList[i] & ATTACKER_SQUARE_MASK;
            if (AttacksKingFrom(b, b.m_board[s], c, bk) || LeavingOpensLineToKing(b, s, bk)) return true;
        }
        // 2. The checking pawn has just double-stepped: the en-passant captures.
        if (b.m_board[c] == BLACK_PAWN && RankOf(c) == 4 && b.m_lastMove.m_to == c && b.m_lastMove.m_from == c + 16) {
            for (const int df : {-1, 1}) {
                const int pf = FileOf(c) + df;
                if (pf < 0 || pf > 7 || b.m_board[SquareOf(pf, 4)] != WHITE_PAWN) continue;
                if (IsWhiteMovePinnedWithSquareEmptied(b, pf, 4, FileOf(c), 5, c)) continue;
                if ((b.m_cBlackKingRank == 6 && std::abs(b.m_cBlackKingFile - FileOf(c)) == 1) ||
                    WhiteEnPassantUncoversCheck(b, pf, 4))
                    return true;
            }
        }
        // 3. A slider's check: a man stepping between that checks from there or by leaving.
        if ((b.m_board[c] & (FIG_BISHOP | FIG_ROOK)) && (b.m_board[c] & FIG_KNIGHT) == 0) {
            const int nStep = geom::StepTowards(K, c);
            for (int q = K + nStep; q != c; q += nStep) {
                std::uint8_t aPairs[2 * 16];
                const int nMen = ListWhiteMenMovingToSquare(b, FileOf(q), RankOf(q), aPairs);
                for (int i = 0; i < nMen; ++i) {
                    const int s = SquareOf(aPairs[2 * i], aPairs[2 * i + 1]);
                    if (AttacksKingFrom(b, b.m_board[s], q, bk) || LeavingOpensLineToKing(b, s, bk)) return true;
                }
            }
        }
    }
    // 4. Single or double check: the king steps off a battery onto the Black king.
    if (LeavingOpensLineToKing(b, K, bk)) {
        const int dx = SignOf(FileOf(bk) - FileOf(K)), dy = SignOf(RankOf(bk) - RankOf(K));
        return WhiteManHasMoveOffLine(b, FileOf(K), RankOf(K), dx, dy);
    }
    return false;
}

bool WhiteQueenHasCheckingMove(const TChessboard& b, int s) noexcept {
    const int bk = b.BlackKingSquare();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            for (int x = FileOf(s) + df, y = RankOf(s) + dr; IsFileRankOnBoard(x, y); x += df, y += dr) {
                const int t = SquareOf(x, y);
                const std::uint8_t c = b.m_board[t];
                if (IsWhiteMan(c)) break;
                const bool bChecks = geom::SharesLine(t, bk) && geom::IsClear(b.m_board, t, bk);
                if (bChecks && !BreaksWhitePin(b, s, t)) return true;
                if (c != EMPTY) break;
            }
        }
    return false;
}

bool BlackPieceHasCheckingMove(const TChessboard& b) noexcept {
    if (b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens + b.m_nBlackKnights == 0) return false;
    const int K = b.WhiteKingSquare(), kf = FileOf(K), kr = RankOf(K);
    const auto free = [&b](int s, int t) { return !BreaksBlackPin(b, s, t); };
    // A quiet step onto x that then sees the king: x holds no Black man, both legs open.
    const auto viaSquare = [&](int s, int x) {
        return x != s && x != K && !IsBlackMan(b.m_board[x]) && geom::IsClear(b.m_board, s, x) &&
               geom::IsClear(b.m_board, x, K) && free(s, x);
    };
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        const int sf = FileOf(s), sr = RankOf(s);
        if (c == BLACK_BISHOP) {
            if (geom::SharesDiagonal(s, K)) {
                const int w = LoneWhiteManBetween(b, s, K);
                if (w >= 0 && free(s, w)) return true;
            }
            if (((sf + sr) & 1) != ((kf + kr) & 1)) continue;
            // The two crossings of a diagonal through the bishop with one through the king.
            const int aCross[2][2] = {{(sf - sr + kf + kr) / 2, (kf + kr - sf + sr) / 2},
                                      {(sf + sr + kf - kr) / 2, (sf + sr - kf + kr) / 2}};
            for (const auto& x : aCross)
                if (IsFileRankOnBoard(x[0], x[1]) && viaSquare(s, SquareOf(x[0], x[1]))) return true;
        } else if (c == BLACK_ROOK) {
            if (geom::SharesFileOrRank(s, K)) {
                const int w = LoneWhiteManBetween(b, s, K);
                if (w >= 0 && free(s, w)) return true;
            }
            if (viaSquare(s, SquareOf(sf, kr)) || viaSquare(s, SquareOf(kf, sr))) return true;
        } else if (c == BLACK_QUEEN) {
            if (BlackQueenHasCheckingMove(b, s)) return true;
        } else if (c == BLACK_KNIGHT) {
            static constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
            for (const auto& j : kJumps) {
                const int x = sf + j[0], y = sr + j[1];
                if (!IsFileRankOnBoard(x, y) || IsBlackMan(b.m_board[SquareOf(x, y)])) continue;
                const int ex = std::abs(x - kf), ey = std::abs(y - kr);
                if (ex * ey == 2 && free(s, SquareOf(x, y))) return true;
            }
        }
    }
    return false;
}

}  // namespace tarnwick
