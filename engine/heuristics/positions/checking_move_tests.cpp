#include "engine/heuristics/positions/checking_move_tests.h"

#include <cstdlib>

#include "core/attackers.h"
#include "core/check_tests.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/pins.h"
#include "core/types.h"
#include "engine/heuristics/positions/black_queen_checks.h"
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

// Exactly one man stands strictly between the aligned squares a and c: its square; else -1.
[[nodiscard]] int LoneManBetween(const TChessboard& b, int a, int c) noexcept {
    const int nStep = geom::StepTowards(a, c);
    int nFound = -1;
    for (int s = a + nStep; s != c; s += nStep) {
        if (b.m_board[s] == EMPTY) continue;
        if (nFound >= 0) return -1;
        nFound = s;
    }
    return nFound;
}

constexpr int kKnightJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

// The White king on e1 castles with check (the rules of the move generator for castling itself):
// the rook lands on f1 (d1) and sees the Black king along the first rank or up its file.
[[nodiscard]] bool CastlingGivesCheck(const TChessboard& b) noexcept {
    const int bk = b.BlackKingSquare();
    const auto sees = [&](int nRook) {
        return (RankOf(bk) == 0 || FileOf(bk) == FileOf(nRook)) && geom::IsClear(b.m_board, nRook, bk, 4);
    };
    if (RankOf(bk) != 0 && FileOf(bk) != 5 && FileOf(bk) != 3) return false;
    if (IsWhiteCastlingAllowed(b, true) && sees(5)) return true;
    return IsWhiteCastlingAllowed(b, false) && sees(3);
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

bool WhiteHasCheckingMove(TChessboard& b) noexcept {
    // 1. In check: the check must be answered with a check.
    if (b.IsWhiteInCheck()) return WhiteCanParryCheckWithCheck(b);
    const int bk = b.BlackKingSquare(), bf = b.m_cBlackKingFile, br = b.m_cBlackKingRank;
    const auto legal = [&b](int s, int t) { return !BreaksWhitePin(b, s, t); };
    const auto pawnOn = [&b](int f, int r) { return IsFileRankOnBoard(f, r) && b.m_board[SquareOf(f, r)] == WHITE_PAWN; };
    // Black's last move was a pawn's double step (the en-passant cases).
    const int nStepped = b.m_lastMove.m_to & 63;
    const bool bDoubleStep = b.m_pParent && b.m_board[nStepped] == BLACK_PAWN && RankOf(nStepped) == 4 &&
                             (b.m_lastMove.m_from & 63) == nStepped + 16;
    // 2. A pawn onto a square diagonally below the Black king.
    if (br >= 3) {
        for (const int tf : {bf - 1, bf + 1}) {
            if (tf < 0 || tf > 7) continue;
            const int tr = br - 1, T = SquareOf(tf, tr);
            const std::uint8_t c = b.m_board[T];
            if (IsBlackMan(c)) {
                for (const int pf : {tf - 1, tf + 1})
                    if (pawnOn(pf, tr - 1) && legal(SquareOf(pf, tr - 1), T)) return true;
            } else if (c == EMPTY) {
                if (pawnOn(tf, tr - 1) && legal(SquareOf(tf, tr - 1), T)) return true;
                if (tr == 3 && b.m_board[SquareOf(tf, 2)] == EMPTY && pawnOn(tf, 1) && legal(SquareOf(tf, 1), T)) return true;
            }
        }
    }
    // 3. En passant onto the square diagonally below a king on the seventh rank.
    if (br == 6 && bDoubleStep && std::abs(FileOf(nStepped) - bf) == 1) {
        for (const int pf : {FileOf(nStepped) - 1, FileOf(nStepped) + 1})
            if (pawnOn(pf, 4) && !IsWhiteMovePinnedWithSquareEmptied(b, pf, 4, FileOf(nStepped), 5, nStepped)) return true;
    }
    // 4. Man by man.
    const auto viaSquare = [&](int s, int x) {
        return x != s && x != bk && !IsWhiteMan(b.m_board[x]) && geom::IsClear(b.m_board, s, x) &&
               geom::IsClear(b.m_board, x, bk) && legal(s, x);
    };
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (!IsWhiteMan(c)) continue;
        const int sf = FileOf(s), sr = RankOf(s);
        switch (c) {
        case WHITE_PAWN:
            if (sr == 6) {
                // As a queen: the promotion square sees the king along a line, the pawn lifted.
                for (const int df : {0, -1, 1}) {
                    const int pf = sf + df;
                    if (pf < 0 || pf > 7) continue;
                    const int P = SquareOf(pf, 7);
                    if (df == 0 ? b.m_board[P] != EMPTY : !IsBlackMan(b.m_board[P])) continue;
                    if (!geom::SharesLine(P, bk) || !legal(s, P)) continue;
                    if (geom::IsClear(b.m_board, P, bk, s)) return true;
                }
                if (br == 5 || br == 6) {
                    for (const int df : {0, -1, 1}) {
                        const int pf = sf + df;
                        if (pf < 0 || pf > 7) continue;
                        const int P = SquareOf(pf, 7);
                        if (df == 0 ? b.m_board[P] != EMPTY : !IsBlackMan(b.m_board[P])) continue;
                        if ((7 - br) * std::abs(pf - bf) == 2 && legal(s, P)) return true;
                    }
                }
            }
            break;
        case WHITE_BISHOP:
            if (geom::SharesDiagonal(s, bk)) {
                const int w = LoneManBetween(b, s, bk);
                if (w >= 0 && IsBlackMan(b.m_board[w]) && legal(s, w)) return true;
            }
            if (((sf + sr) & 1) == ((bf + br) & 1)) {
                const int aCross[2][2] = {{(sf - sr + bf + br) / 2, (bf + br - sf + sr) / 2},
                                          {(sf + sr + bf - br) / 2, (sf + sr - bf + br) / 2}};
                for (const auto& x : aCross)
                    if (IsFileRankOnBoard(x[0], x[1]) && viaSquare(s, SquareOf(x[0], x[1]))) return true;
            }
            break;
        case WHITE_ROOK:
            if (geom::SharesFileOrRank(s, bk)) {
                const int w = LoneManBetween(b, s, bk);
                if (w >= 0 && IsBlackMan(b.m_board[w]) && legal(s, w)) return true;
            }
            if (viaSquare(s, SquareOf(sf, br)) || viaSquare(s, SquareOf(bf, sr))) return true;
            break;
        case WHITE_QUEEN:
            // A queen already on an open line would give check: no discovered check by her.
            if (WhiteQueenHasCheckingMove(b, s)) return true;
            continue;
        case WHITE_KNIGHT:
            for (const auto& j : kKnightJumps) {
                const int x = sf + j[0], y = sr + j[1];
                if (!IsFileRankOnBoard(x, y) || IsWhiteMan(b.m_board[SquareOf(x, y)])) continue;
                if (std::abs((x - bf) * (y - br)) == 2 && legal(s, SquareOf(x, y))) return true;
            }
            break;
        case WHITE_KING:
            if (s == 4 && CastlingGivesCheck(b)) return true;
            break;
        default:
            break;
        }
        // Discovered check: the man stands on an open line to the king with a White slider behind.
        if (LeavingOpensLineToKing(b, s, bk) &&
            WhiteManHasMoveOffLine(b, sf, sr, SignOf(bf - sf), SignOf(br - sr)))
            return true;
        // A fifth-rank pawn's en-passant capture that uncovers a check.
        if (c == WHITE_PAWN && sr == 4 && bDoubleStep && std::abs(FileOf(nStepped) - sf) == 1 &&
            WhiteEnPassantUncoversCheck(b, sf, sr) &&
            !IsWhiteMovePinnedWithSquareEmptied(b, sf, sr, FileOf(nStepped), 5, nStepped))
            return true;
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
                const int w = LoneManBetween(b, s, K);
                if (w >= 0 && IsWhiteMan(b.m_board[w]) && free(s, w)) return true;
            }
            if (((sf + sr) & 1) != ((kf + kr) & 1)) continue;
            // The two crossings of a diagonal through the bishop with one through the king.
            const int aCross[2][2] = {{(sf - sr + kf + kr) / 2, (kf + kr - sf + sr) / 2},
                                      {(sf + sr + kf - kr) / 2, (sf + sr - kf + kr) / 2}};
            for (const auto& x : aCross)
                if (IsFileRankOnBoard(x[0], x[1]) && viaSquare(s, SquareOf(x[0], x[1]))) return true;
        } else if (c == BLACK_ROOK) {
            if (geom::SharesFileOrRank(s, K)) {
                const int w = LoneManBetween(b, s, K);
                if (w >= 0 && IsWhiteMan(b.m_board[w]) && free(s, w)) return true;
            }
            if (viaSquare(s, SquareOf(sf, kr)) || viaSquare(s, SquareOf(kf, sr))) return true;
        } else if (c == BLACK_QUEEN) {
            if (BlackQueenHasCheckingMove(b, s)) return true;
        } else if (c == BLACK_KNIGHT) {
            for (const auto& j : kKnightJumps) {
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
