/*
 * Lists the moves of one Black man after which Black bears on a target square, by the man's own
 * attack or through a slider it uncovers. A switch on the kind of man adds the direct moves, then
 * a common last stage adds the uncovering ones to the same list. Moves of men other than the king
 * pass through PinAllowsBlackMove, while the king's squares are tested for White attacks. Some
 * king tests lift the king from the node's board and put it back, so the node must not be read
 * elsewhere meanwhile.
 */
#include "core/black_moves_toward.h"

#include <cstdlib>

#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/line_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/square_lines.h"

namespace tarnwick {

namespace {

using geom::IsClear;
using geom::SharesDiagonal;
using geom::SharesFileOrRank;
using lines::ArrivedOnLine;
using lines::RootOf;
using lines::SharesLineOrSquare;
using lines::SliderBehind;

// From nStart along the eighth rank, or down its file, to nTarget over empty squares.
[[nodiscard]] bool LineReaches(const TChessboard& node, int nStart, int nTarget) noexcept {
    // The target may be the rook's landing square itself, which counts as reached.
    if (nStart == nTarget) return true;
    if (!SharesFileOrRank(nStart, nTarget)) return false;
    if (RankOf(nTarget) != 7 && FileOf(nTarget) != FileOf(nStart)) return false;
    return IsClear(node.m_board, nStart, nTarget);
}

// Appends to the caller's array, which it does not own, and tests no bound; m_n is both the count
// and the next free index.
struct TOut {
    TMove* m_p;
    int m_n = 0;
    void Add(int nFrom, int nTo, int nPromotion = 0) {
        m_p[m_n] = MakeMove(nFrom, nTo, nPromotion);
        ++m_n;
    }
};

// The promotions onto nLand that attack nTarget: a knight's jump, else queen and rook along a clear
// rank or file, queen and bishop along a clear diagonal.
void AddPromotionsAttacking(const TChessboard& node, int nFrom, int nLand, int nTarget, TOut& out) {
    // A knight's jump shares no line with the target, so the other three promotions need no look
    // in that case.
    const int df = std::abs(FileOf(nLand) - FileOf(nTarget)), dr = std::abs(RankOf(nLand) - RankOf(nTarget));
    if (df * dr == 2) {
        out.Add(nFrom, nLand, FIG_KNIGHT);
        return;
    }
    if (nLand == nTarget || !SharesLineOrSquare(nLand, nTarget)) return;
    // The pawn has to be off its square for the line test: after e2-e1 it would otherwise still
    // block the e-file towards a target on e5. The node is const here, so a copy is changed
    // instead.
    TChessboard copy = node;
    copy.m_board[nFrom] = EMPTY;
    if (!IsClear(copy.m_board, nLand, nTarget)) return;
    out.Add(nFrom, nLand, FIG_QUEEN);
    // The queen is paired with the one other slider that uses this line, since a bishop cannot
    // attack along a file nor a rook along a diagonal.
    out.Add(nFrom, nLand, SharesDiagonal(nLand, nTarget) ? FIG_BISHOP : FIG_ROOK);
}

// The slider walks of a bishop or queen: each square from which the man sees the target.
void AddSliderSquares(const TChessboard& node, int nFrom, int nTarget, bool bQueen, TOut& out) {
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || (!bQueen && (df == 0 || dr == 0))) continue;
            const int fx = FileOf(nFrom) + df, fy = RankOf(nFrom) + dr;
            // One pin test on the first square serves the whole direction, because the test
            // depends on the direction of the move and not on its length.
            if (!IsFileRankOnBoard(fx, fy) || !PinAllowsBlackMove(node, nFrom, SquareOf(fx, fy))) continue;
            for (int x = fx, y = fy; IsFileRankOnBoard(x, y); x += df, y += dr) {
                const int s = SquareOf(x, y);
                const std::uint8_t c = node.m_board[s];
                if (IsBlackMan(c)) break;
                const bool bSees = bQueen ? SharesLineOrSquare(s, nTarget) : SharesDiagonal(s, nTarget);
                // Arriving on the target counts as well as seeing it. The man is still on nFrom
                // during the line test, so squares reached by backing away from the target along
                // their common line are not listed.
                if (s == nTarget || (bSees && IsClear(node.m_board, s, nTarget))) out.Add(nFrom, s);
                if (c != EMPTY) break;
            }
        }
}

// Every move of a line piece along the other kind of lines (a rook's ranks and files, a bishop's
// diagonals): each square up to the first man, that man included when White.
void AddAllLineMoves(const TChessboard& node, int nFrom, bool bDiagonals, TOut& out) {
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            // Keeps four of the eight directions: the diagonal ones when bDiagonals is set, else
            // the straight ones.
            if (bDiagonals != (df != 0 && dr != 0)) continue;
            const int fx = FileOf(nFrom) + df, fy = RankOf(nFrom) + dr;
            if (!IsFileRankOnBoard(fx, fy) || !PinAllowsBlackMove(node, nFrom, SquareOf(fx, fy))) continue;
            for (int x = fx, y = fy; IsFileRankOnBoard(x, y); x += df, y += dr) {
                const std::uint8_t c = node.m_board[SquareOf(x, y)];
                if (IsBlackMan(c)) break;
                out.Add(nFrom, SquareOf(x, y));
                if (c != EMPTY) break;
            }
        }
}

}  // namespace

// Goes from cheap geometry to the costlier pin search and stops at the first answer. It judges
// pins only; whether the move meets a check already standing is not tested.
bool PinAllowsBlackMove(const TChessboard& node, int nFrom, int nTo) noexcept {
    const int K = node.BlackKingSquare();
    if (!SharesLineOrSquare(nFrom, K)) return true;
    const int f = FileOf(nFrom), r = RankOf(nFrom);
    // Beyond a man on the edge the line from the king runs off the board, leaving no room for a
    // pinning slider, unless king and man share that edge. A man on a5 with its king on e5 is
    // free; with the king on a8 it may be pinned from a1.
    if (f == 0 || f == 7 || r == 0 || r == 7) {
        const bool bSameEdge = ((f == 0 || f == 7) && FileOf(K) == f) || ((r == 0 || r == 7) && RankOf(K) == r);
        if (node.BlackKingEdgeDistance() != 0 || !bSameEdge) return true;
    }
    const int ax = FileOf(nTo) - FileOf(nFrom), ay = RankOf(nTo) - RankOf(nFrom);
    const int bx = FileOf(nFrom) - FileOf(K), by = RankOf(nFrom) - RankOf(K);
    // Equal cross products mean the move runs along the line through the king, which a pinned man
    // may do. With the king on e8 and a rook on e5, a move to e2 gives 0 = 0 and passes, while one
    // to d5 gives 3 against 0 and goes on to the pin search.
    if (ax * by == ay * bx) return true;
    return !IsPinnedToBlackKing(node, f, r);
}

// Returns 0 for an empty square or a White man.
std::uint8_t GenerateBlackMovesTowardSquare(TChessboard& node, int nFrom, int nTarget, TMove* pOut) noexcept {
    const std::uint8_t c = node.m_board[nFrom];
    if (!IsBlackMan(c)) return 0;
    TOut out{pOut};
    const int ff = FileOf(nFrom), fr = RankOf(nFrom), tf = FileOf(nTarget), tr = RankOf(nTarget);
    switch (c) {
    case BLACK_KING: {
        // At distance two a single step can land beside the target; at distance one the king
        // attacks it already.
        if (KingDistance(nFrom, nTarget) == 2) {
            TSquareList between;
            (void)GetKingStepSquaresBetween(nFrom, nTarget, between);
            for (const std::uint8_t s : between)
                if (!IsBlackMan(node.m_board[s]) && !IsAttackedByWhite(node, FileOf(s), RankOf(s))) out.Add(nFrom, s);
        }
        // The castled rook stands on d8 or f8, so it can bear only on the eighth rank or on the
        // d-file or f-file.
        if (nFrom == 60 && !node.IsBlackInCheck() && (tr == 7 || tf == 3 || tf == 5)) {
            const TChessboard& root = RootOf(node);
            // A king standing on e8 now may have left and come back, so the root board and
            // ArrivedOnLine are consulted too; the rooks get the same treatment below.
            if (root.m_board[60] == BLACK_KING && !ArrivedOnLine(node, 60)) {
                // After castling e8 is empty, and the rook on f8 may look through it towards d8,
                // so the king is lifted for the line tests.
                node.m_board[60] = EMPTY;
                if ((tr == 7 || tf == 5) && node.m_board[63] == BLACK_ROOK && root.m_board[63] == BLACK_ROOK &&
                    !ArrivedOnLine(node, 63) && node.m_board[61] == EMPTY && node.m_board[62] == EMPTY &&
                    !IsAttackedByWhite(node, 5, 7) && !IsAttackedByWhite(node, 6, 7) && LineReaches(node, 61, nTarget))
                    out.Add(60, 62);
                if ((tr == 7 || tf == 3) && node.m_board[56] == BLACK_ROOK && root.m_board[56] == BLACK_ROOK &&
                    !ArrivedOnLine(node, 56) && node.m_board[57] == EMPTY && node.m_board[58] == EMPTY &&
                    node.m_board[59] == EMPTY && !IsAttackedByWhite(node, 3, 7) && !IsAttackedByWhite(node, 2, 7) &&
                    LineReaches(node, 59, nTarget))
                    out.Add(60, 58);
                // Both castling tests add moves without returning, so the king is always put back
                // here.
                node.m_board[60] = BLACK_KING;
            }
        }
        break;
    }
    case BLACK_PAWN: {
        // The highest square a moved pawn can attack is on the fifth rank, after a single step
        // from the seventh, and a capture followed by an attack spans at most two files.
        if (tr <= 4 && std::abs(tf - ff) <= 2) {
            const int d = std::abs(tf - ff);
            // Two files away takes a capture towards the target: from e5, taking on f4 attacks g3.
            if (d == 2 && fr - tr == 2) {
                const int m = SquareOf((ff + tf) / 2, fr - 1);
                if (IsWhiteMan(node.m_board[m]) && PinAllowsBlackMove(node, nFrom, m)) out.Add(nFrom, m);
            }
            // One file away takes a push: e5-e4 attacks d3, and the double step e7-e5 attacks d4.
            if (d == 1) {
                if (fr - tr == 2 && node.m_board[nFrom - 8] == EMPTY && PinAllowsBlackMove(node, nFrom, nFrom - 8))
                    out.Add(nFrom, nFrom - 8);
                if (fr - tr == 3 && fr == 6 && node.m_board[nFrom - 8] == EMPTY && node.m_board[nFrom - 16] == EMPTY &&
                    PinAllowsBlackMove(node, nFrom, nFrom - 16))
                    out.Add(nFrom, nFrom - 16);
            }
            // On the pawn's own file a capture to either side attacks back: from e5, taking on d4
            // or f4 attacks e3.
            if (d == 0 && fr - tr == 2)
                for (const int g : {ff - 1, ff + 1}) {
                    if (g < 0 || g > 7) continue;
                    const int m = SquareOf(g, fr - 1);
                    if (IsWhiteMan(node.m_board[m]) && PinAllowsBlackMove(node, nFrom, m)) out.Add(nFrom, m);
                }
        }
        if (fr == 1) {
            // A man promoted on the target itself would not attack it, so that landing square is
            // excluded.
            if (node.m_board[nFrom - 8] == EMPTY && nFrom - 8 != nTarget && PinAllowsBlackMove(node, nFrom, nFrom - 8))
                AddPromotionsAttacking(node, nFrom, nFrom - 8, nTarget, out);
            for (const int g : {ff - 1, ff + 1}) {
                if (g < 0 || g > 7) continue;
                const int m = SquareOf(g, 0);
                if (IsWhiteMan(node.m_board[m]) && m != nTarget && PinAllowsBlackMove(node, nFrom, m))
                    AddPromotionsAttacking(node, nFrom, m, nTarget, out);
            }
        }
        break;
    }
    case BLACK_BISHOP: AddSliderSquares(node, nFrom, nTarget, false, out); break;
    case BLACK_QUEEN: AddSliderSquares(node, nFrom, nTarget, true, out); break;
    case BLACK_ROOK: {
        // On a shared line the rook gains a new attack only by taking a lone White man in between.
        // With none there it attacks already, and with two the second still blocks.
        if (SharesFileOrRank(nFrom, nTarget)) {
            int nMen = 0, nWhite = -1;
            const int df = Sign(tf - ff), dr = Sign(tr - fr);
            for (int x = ff + df, y = fr + dr; SquareOf(x, y) != nTarget; x += df, y += dr) {
                const std::uint8_t m = node.m_board[SquareOf(x, y)];
                if (m == EMPTY) continue;
                ++nMen;
                if (IsWhiteMan(m)) nWhite = SquareOf(x, y);
            }
            if (nMen == 1 && nWhite >= 0 && PinAllowsBlackMove(node, nFrom, nWhite)) out.Add(nFrom, nWhite);
        } else {
            // Off the line, the rook can reach the target's file or rank at two crossing squares:
            // from a1 towards e5 these are e1 and a5. A White man there may be taken, but both
            // legs must be clear.
            for (const int nCross : {SquareOf(tf, fr), SquareOf(ff, tr)}) {
                if (IsBlackMan(node.m_board[nCross]) || !PinAllowsBlackMove(node, nFrom, nCross)) continue;
                if (IsClear(node.m_board, nFrom, nCross) && IsClear(node.m_board, nCross, nTarget)) out.Add(nFrom, nCross);
            }
        }
        break;
    }
    case BLACK_KNIGHT: {
        static constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
        for (const auto& j : kJumps) {
            const int x = ff + j[0], y = fr + j[1];
            if (!IsFileRankOnBoard(x, y)) continue;
            const int s = SquareOf(x, y);
            if (IsBlackMan(node.m_board[s])) continue;
            if (std::abs(x - tf) * std::abs(y - tr) == 2 && PinAllowsBlackMove(node, nFrom, s)) out.Add(nFrom, s);
        }
        break;
    }
    default: break;
    }
    // Uncovering moves (all kinds but the queen).
    if (c != BLACK_QUEEN && nFrom != nTarget && SharesLineOrSquare(nFrom, nTarget) && IsClear(node.m_board, nFrom, nTarget)) {
        const bool bDiag = SharesDiagonal(nFrom, nTarget);
        // The piece counts spare the search behind the man when Black has no slider of the right
        // kind.
        const bool bSliders = bDiag ? node.m_nBlackBishops + node.m_nBlackQueens > 0 : node.m_nBlackRooks + node.m_nBlackQueens > 0;
        if (bSliders && SliderBehind(node, nFrom, nTarget, bDiag)) {
            // Every rook move leaves a diagonal and every bishop move leaves a file or rank, so
            // these lists need only the pin test. A rook on a straight line or a bishop on a
            // diagonal matches no branch, as it already attacks the target.
            if (c == BLACK_ROOK && bDiag) {
                AddAllLineMoves(node, nFrom, false, out);
            } else if (c == BLACK_BISHOP && !bDiag) {
                AddAllLineMoves(node, nFrom, true, out);
            } else if (c == BLACK_KING || c == BLACK_PAWN || c == BLACK_KNIGHT) {
                // The man's moves go to a local array first, because some are filtered out before
                // they reach the caller's list.
                TMove aMoves[kMaxMovesPerNode];
                const std::uint8_t n = GenerateBlackManMoves(node, nFrom, aMoves);
                for (std::uint8_t i = 0; i < n; ++i) {
                    const int d = aMoves[i].m_to;
                    if (bDiag) {
                        if (IsSquareBetween(d, nFrom, nTarget)) continue;
                    } else if (FileOf(nFrom) == FileOf(nTarget) ? FileOf(d) == FileOf(nFrom) : RankOf(d) == RankOf(nFrom)) {
                        // A move that keeps the shared file or rank still masks the slider, as a
                        // pawn push does on its own file.
                        continue;
                    }
                    // PinAllowsBlackMove accepts any move from the king's own square, so the king
                    // needs an attack test of its own.
                    if (c == BLACK_KING) {
                        // Left on the board, the king would shield the square behind it from a
                        // White slider checking along that line.
                        node.m_board[nFrom] = EMPTY;
                        const bool bAttacked = IsAttackedByWhiteScan(node, FileOf(d), RankOf(d));
                        node.m_board[nFrom] = BLACK_KING;
                        if (bAttacked) continue;
                    } else if (!PinAllowsBlackMove(node, nFrom, d)) {
                        continue;
                    }
                    // The generated move is copied whole, which keeps its promotion piece.
                    out.m_p[out.m_n++] = aMoves[i];
                }
            }
        }
    }
    // The count is narrowed to eight bits, so a list must stay below 256 moves.
    return std::uint8_t(out.m_n);
}

}  // namespace tarnwick
