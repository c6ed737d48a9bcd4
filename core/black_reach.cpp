/*
 * Judges by geometry, on the position as it stands, whether a Black man can get to a square by a
 * two-move route, and by making moves whether Black can give check. CanBlackPieceReachSquare picks
 * a route test by the kind of man and, if that fails, asks whether the man can step off the line
 * of a Black slider behind it; CanAnotherBlackManReachSquare puts the same question to the other
 * Black men. These tests share the caller's board and some lift a man from it for a moment, so it
 * must be put back before they return. BlackHasCheckingMove works on copies instead.
 */
#include "core/black_reach.h"

#include <cstdlib>

#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/square_lines.h"
#include "core/types.h"

namespace tarnwick {

namespace {

using geom::IsClear;
using geom::SharesDiagonal;
using geom::SharesFileOrRank;
using lines::ArrivedOnLine;
using lines::Collinear;
using lines::RootOf;
using lines::SharesLineOrSquare;
using lines::SliderBehind;

// A move from s to d breaks a pin of the Black man on s.
[[nodiscard]] bool Pinned(const TChessboard& node, int s, int d) noexcept {
    // A man on no common line with its king cannot be pinned, and a move along that line keeps the
    // king covered, so the pin is looked up last. With the king on e8 and a rook on e5, the move
    // to e3 passes at the second test, while the move to c5 depends on the lookup.
    const int K = node.BlackKingSquare();
    if (!SharesLineOrSquare(s, K)) return false;
    if (Collinear(K, s, d)) return false;
    return IsPinnedToBlackKing(node, FileOf(s), RankOf(s));
}

// From nStart towards nTo along the eighth rank, or down the file when nTo is below it: reached
// over empty squares.
[[nodiscard]] bool WalkTo(const TChessboard& node, int nStart, int nTo) noexcept {
    // nStart is where the castled rook lands, so a target there needs no further move.
    if (nStart == nTo) return true;
    if (RankOf(nTo) == 7 || FileOf(nTo) == FileOf(nStart)) {
        if (!SharesLineOrSquare(nStart, nTo) || SharesDiagonal(nStart, nTo)) return false;
        return IsClear(node.m_board, nStart, nTo);
    }
    return false;
}

bool KingRoute(TChessboard& node, int nFrom, int nTo) noexcept {
    // At distance two the king needs one stepping square that holds no Black man and is not
    // attacked by White. The target itself is not tested.
    if (KingDistance(nFrom, nTo) == 2) {
        TSquareList between;
        (void)GetKingStepSquaresBetween(nFrom, nTo, between);
        for (const std::uint8_t s : between)
            if (!IsBlackMan(node.m_board[s]) && !IsAttackedByWhite(node, FileOf(s), RankOf(s))) return true;
    }
    // What remains is castling followed by a rook move, and a king in check may not castle.
    if (nFrom != 60 || node.IsBlackInCheck()) return false;
    const TChessboard& root = RootOf(node);
    // The king must stand at home in the root position, and no move since may have arrived there;
    // the second test catches a king that left and came back.
    const bool bKingHome = root.m_board[60] == node.m_board[60] && !ArrivedOnLine(node, 60);
    if (!bKingHome) return false;
    bool bRoute = false;
    // After castling e8 is empty, so the king is lifted to let the rook walk across it, for
    // example from f8 to d8. It is put back below, so no return may come in between.
    node.m_board[60] = EMPTY;
    // King's side, for a target on the eighth rank or the f-file.
    if ((RankOf(nTo) == 7 || FileOf(nTo) == 5) && node.m_board[63] == BLACK_ROOK && node.m_board[61] == EMPTY &&
        node.m_board[62] == EMPTY && root.m_board[63] == BLACK_ROOK && !ArrivedOnLine(node, 63) &&
        !IsAttackedByWhite(node, 5, 7) && !IsAttackedByWhite(node, 6, 7))
        bRoute = WalkTo(node, 61, nTo);
    // Queen's side, for a target on the eighth rank or the d-file.
    if (!bRoute && (RankOf(nTo) == 7 || FileOf(nTo) == 3) && node.m_board[56] == BLACK_ROOK && node.m_board[57] == EMPTY &&
        node.m_board[58] == EMPTY && node.m_board[59] == EMPTY && !IsAttackedByWhite(node, 3, 7) &&
        !IsAttackedByWhite(node, 2, 7) && root.m_board[56] == BLACK_ROOK && !ArrivedOnLine(node, 56))
        bRoute = WalkTo(node, 59, nTo);
    node.m_board[60] = BLACK_KING;
    return bRoute;
}

// A man on nFirst reaches nTo with nVacated emptied: a knight's jump or a clear line.
[[nodiscard]] bool ReachesThroughVacated(TChessboard& node, int nFirst, int nTo, int nVacated, int nKind) noexcept {
    const std::uint8_t c = node.m_board[nVacated];
    // The promoted pawn has left this square, so it must not block the new piece. A pawn from e2
    // that promotes on e1 can then look up the file to e5, although the board still showed it on
    // e2.
    node.m_board[nVacated] = EMPTY;
    bool b = false;
    const int df = std::abs(FileOf(nFirst) - FileOf(nTo)), dr = std::abs(RankOf(nFirst) - RankOf(nTo));
    // A product of two arises only from offsets of one and two, which is a knight's jump; any
    // other kind is tested as a queen.
    if (nKind == FIG_KNIGHT) b = df * dr == 2;
    else b = SharesLineOrSquare(nFirst, nTo) && nFirst != nTo && IsClear(node.m_board, nFirst, nTo);
    node.m_board[nVacated] = c;
    return b;
}

// Looks first for a step that is followed by a capture on nTo, then for a promotion followed by a
// move of the new piece. For the capture routes only the first step is checked against the board
// and the pin; whether a man stands on nTo is not asked.
bool PawnRoute(TChessboard& node, int nFrom, int nTo) noexcept {
    const int f = FileOf(nFrom), r = RankOf(nFrom);
    const int tf = FileOf(nTo), tr = RankOf(nTo);
    if (tr <= 4 && std::abs(tf - f) <= 2) {
        const int dr = r - tr, dfAbs = std::abs(tf - f);
        // Two captures to the same side: from d5 to f3 the first is on e4, file (3 + 5) / 2 = 4
        // and rank index 4 - 1 = 3, so a White man must stand there.
        if (dfAbs == 2 && dr == 2) {
            const int m = SquareOf((f + tf) / 2, r - 1);
            if (IsWhiteMan(node.m_board[m]) && !Pinned(node, nFrom, m)) return true;
        }
        // A push, then a capture: e5 to d3 by way of e4.
        if (dfAbs == 1 && dr == 2 && node.m_board[nFrom - 8] == EMPTY && !Pinned(node, nFrom, nFrom - 8)) return true;
        // A double push, then a capture: e7 to d4 by way of e5, with e6 and e5 both empty.
        if (dfAbs == 1 && dr == 3 && r == 6 && node.m_board[nFrom - 8] == EMPTY && node.m_board[nFrom - 16] == EMPTY &&
            !Pinned(node, nFrom, nFrom - 16))
            return true;
        // A capture to one side, then one back: e5 takes on d4 or f4 and then on e3.
        if (dfAbs == 0 && dr == 2)
            for (const int g : {f - 1, f + 1}) {
                if (g < 0 || g > 7) continue;
                const int m = SquareOf(g, r - 1);
                if (IsWhiteMan(node.m_board[m]) && !Pinned(node, nFrom, m)) return true;
            }
    }
    if (r == 1) {
        for (const int g : {f, f - 1, f + 1}) {
            if (g < 0 || g > 7) continue;
            const int d = SquareOf(g, 0);
            const bool bStep = g == f ? node.m_board[d] == EMPTY : IsWhiteMan(node.m_board[d]);
            if (!bStep || d == nTo || Pinned(node, nFrom, d)) continue;
            // Queen and knight are enough, since a queen covers the lines of both rook and bishop.
            for (const int nKind : {FIG_QUEEN, FIG_KNIGHT})
                if (ReachesThroughVacated(node, d, nTo, nFrom, nKind)) return true;
        }
    }
    return false;
}

bool SliderRoute(const TChessboard& node, int nFrom, int nTo, bool bDiagonals, bool bLines) noexcept {
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const bool bDiag = df != 0 && dr != 0;
            if ((bDiag && !bDiagonals) || (!bDiag && !bLines)) continue;
            // One pin test serves the whole ray: its squares all keep to the king's line or all
            // leave it, so the first answers for the rest.
            if (!IsFileRankOnBoard(FileOf(nFrom) + df, RankOf(nFrom) + dr) ||
                Pinned(node, nFrom, SquareOf(FileOf(nFrom) + df, RankOf(nFrom) + dr)))
                continue;
            for (int x = FileOf(nFrom) + df, y = RankOf(nFrom) + dr; IsFileRankOnBoard(x, y); x += df, y += dr) {
                const int S = SquareOf(x, y);
                const std::uint8_t c = node.m_board[S];
                // A Black man ends the ray before its square. A White man can be taken, so its
                // square is still tried as a turning point before the ray ends.
                if (IsBlackMan(c)) break;
                const bool bLine = bDiagonals && !bLines ? SharesDiagonal(S, nTo) : SharesLineOrSquare(S, nTo);
                if (S == nTo || (bLine && IsClear(node.m_board, S, nTo))) return true;
                if (c != EMPTY) break;
            }
        }
    return false;
}

bool RookRoute(const TChessboard& node, int nFrom, int nTo) noexcept {
    const int f = FileOf(nFrom), r = RankOf(nFrom), tf = FileOf(nTo), tr = RankOf(nTo);
    // On a shared file or rank the route is to take a lone White man in between and go on. With a
    // rook on a8, a White man on a5 and the target a2, nMen is 1 and nWhite is a5. A clear line
    // leaves nMen at 0 and gives false.
    if (f == tf || r == tr) {
        int nMen = 0, nWhite = -1;
        const int df = Sign(tf - f), dr = Sign(tr - r);
        for (int x = f + df, y = r + dr; SquareOf(x, y) != nTo; x += df, y += dr) {
            const std::uint8_t c = node.m_board[SquareOf(x, y)];
            if (c == EMPTY) continue;
            ++nMen;
            if (IsWhiteMan(c)) nWhite = SquareOf(x, y);
        }
        return nMen == 1 && nWhite >= 0 && !Pinned(node, nFrom, nWhite);
    }
    // Otherwise a rook has just two turning squares: from a8 to c3 they are c8 and a3. A White man
    // may stand on the corner, since the rook can take it.
    for (const int nCorner : {SquareOf(tf, r), SquareOf(f, tr)}) {
        if (IsBlackMan(node.m_board[nCorner]) || Pinned(node, nFrom, nCorner)) continue;
        if (IsClear(node.m_board, nFrom, nCorner) && IsClear(node.m_board, nCorner, nTo)) return true;
    }
    return false;
}

bool KnightRoute(const TChessboard& node, int nFrom, int nTo) noexcept {
    // A knight's jump always leaves the line it starts on, so a pinned knight has no move at all.
    if (IsPinnedToBlackKing(node, FileOf(nFrom), RankOf(nFrom)) && SharesLineOrSquare(nFrom, node.BlackKingSquare())) return false;
    for (int s = 0; s < 64; ++s) {
        const int a = std::abs(FileOf(s) - FileOf(nFrom)) * std::abs(RankOf(s) - RankOf(nFrom));
        const int b = std::abs(FileOf(s) - FileOf(nTo)) * std::abs(RankOf(s) - RankOf(nTo));
        // The stepping square must be a knight's jump from both ends.
        if (a == 2 && b == 2 && !IsBlackMan(node.m_board[s])) return true;
    }
    return false;
}

bool StepAsideRoute(TChessboard& node, int nFrom, int nTo) noexcept {
    const std::uint8_t c = node.m_board[nFrom];
    const bool bDiag = SharesDiagonal(nFrom, nTo);
    const bool bLine = SharesLineOrSquare(nFrom, nTo) && !bDiag;
    // The man must be the only one between slider and target: this side is clear, and SliderBehind
    // accepts only the first man met on the other side.
    if (!(bDiag || bLine) || !IsClear(node.m_board, nFrom, nTo)) return false;
    const bool bDiagSliders = node.m_nBlackBishops + node.m_nBlackQueens > 0;
    const bool bLineSliders = node.m_nBlackRooks + node.m_nBlackQueens > 0;
    const int f = FileOf(nFrom), r = RankOf(nFrom);
    auto StepFree = [&](int x, int y) {
        return IsFileRankOnBoard(x, y) && !IsBlackMan(node.m_board[SquareOf(x, y)]) && !Pinned(node, nFrom, SquareOf(x, y));
    };
    // A rook's move always leaves a diagonal. One square each way is enough to test, since a
    // longer move would have to cross it.
    if (c == BLACK_ROOK) {
        if (!bDiag || !bDiagSliders || !SliderBehind(node, nFrom, nTo, true)) return false;
        return StepFree(f - 1, r) || StepFree(f + 1, r) || StepFree(f, r - 1) || StepFree(f, r + 1);
    }
    // The same for a bishop, whose moves always leave a file or rank.
    if (c == BLACK_BISHOP) {
        if (!bLine || !bLineSliders || !SliderBehind(node, nFrom, nTo, false)) return false;
        return StepFree(f - 1, r - 1) || StepFree(f - 1, r + 1) || StepFree(f + 1, r - 1) || StepFree(f + 1, r + 1);
    }
    // A queen already covers any line it could open for another slider.
    if (c == BLACK_QUEEN) return false;
    if ((bLine && !(bLineSliders && SliderBehind(node, nFrom, nTo, false))) ||
        (bDiag && !(bDiagSliders && SliderBehind(node, nFrom, nTo, true))))
        return false;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackManMoves(node, nFrom, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        const int d = aMoves[i].m_to;
        if (d == nFrom) continue;
        // A pawn pushed down the file still blocks a rook behind it, so a straight line is opened
        // only by a move that leaves it.
        if (bLine ? Collinear(nFrom, nTo, d) : (Collinear(nFrom, nTo, d) && IsSquareBetween(d, nFrom, nTo)))
            continue;
        if (c == BLACK_KING) {
            // The king is lifted so that a White slider sees through the square it leaves;
            // otherwise a step straight back from a checking rook would seem unattacked.
            node.m_board[nFrom] = EMPTY;
            const bool bAttacked = IsAttackedByWhiteScan(node, FileOf(d), RankOf(d));
            node.m_board[nFrom] = BLACK_KING;
            if (bAttacked) continue;
        } else if (Pinned(node, nFrom, d)) {
            continue;
        }
        return true;
    }
    return false;
}

}  // namespace

bool CanBlackPieceReachSquare(TChessboard& node, int nFrom, int nTo) noexcept {
    const std::uint8_t c = node.m_board[nFrom];
    if (!IsBlackMan(c)) return false;
    bool bOwn = false;
    switch (c) {
    case BLACK_KING: bOwn = KingRoute(node, nFrom, nTo); break;
    case BLACK_PAWN: bOwn = PawnRoute(node, nFrom, nTo); break;
    case BLACK_BISHOP: bOwn = SliderRoute(node, nFrom, nTo, true, false); break;
    case BLACK_ROOK: bOwn = RookRoute(node, nFrom, nTo); break;
    case BLACK_QUEEN: bOwn = SliderRoute(node, nFrom, nTo, true, true); break;
    case BLACK_KNIGHT: bOwn = KnightRoute(node, nFrom, nTo); break;
    default: break;
    }
    return bOwn || StepAsideRoute(node, nFrom, nTo);
}

bool CanAnotherBlackManReachSquare(TChessboard& node, int f, int r) noexcept {
    const int t = SquareOf(f, r);
    const int K = node.BlackKingSquare();
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (!IsBlackMan(c) || s == t) continue;
        if (c != BLACK_KING) {
            // The exemption lifts only this blanket test; PawnRoute still checks the pin for the
            // step it tries. A pawn pinned along its king's file, for instance, can still be
            // pushed.
            bool bSkipPin = false;
            if (c == BLACK_PAWN) {
                const int sf = FileOf(s), sr = RankOf(s);
                if (sf == FileOf(K) && sr > 0 && node.m_board[s - 8] == EMPTY) bSkipPin = true;
                // Diagonally below its king with nothing beyond but a White man or the board's edge.
                if (RankOf(K) - sr == 1 && std::abs(FileOf(K) - sf) == 1) {
                    // Continues the diagonal from king through pawn: a king on e8 and a pawn on d7
                    // give file 3 + (3 - 4) = 2 and rank index 6 - 1 = 5, which is c6.
                    const int bf = sf + (sf - FileOf(K)), br = sr - 1;
                    if (!IsFileRankOnBoard(bf, br) || IsWhiteMan(node.m_board[SquareOf(bf, br)])) bSkipPin = true;
                }
            }
            if (!bSkipPin && IsBlackManPinned(node, FileOf(s), RankOf(s))) continue;
        }
        if (CanBlackPieceReachSquare(node, s, t)) return true;
    }
    return false;
}

namespace {

// The mark bit is cleared first, so a marked piece compares equal to its plain code.
[[nodiscard]] bool IsBlackPiece(std::uint8_t c) noexcept {
    const std::uint8_t k = std::uint8_t(c & ~FIG_MARKED);
    return k == BLACK_QUEEN || k == BLACK_ROOK || k == BLACK_BISHOP || k == BLACK_KNIGHT;
}

}  // namespace

bool BlackHasCheckingMove(const TChessboard& node, bool bPiecesOnly) noexcept {
    // A scratch copy: no heuristics, and no thread data for the make-move to write into.
    TChessboard b = node;
    b.Heur = 0;
    b.HeurParams = 0;
    b.m_pSearchData = nullptr;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateLegalBlackMoves(b, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        if (aMoves[i].IsPass()) continue;
        // The filter looks at the man that moves, so a pawn move that uncovers a rook's check is
        // left out too.
        if (bPiecesOnly && !IsBlackPiece(b.m_board[aMoves[i].m_from & 63])) continue;
        TChessboard child = b;
        // The copy carries its parent's link; pointing it at b makes the move a step of its own in
        // the line.
        child.m_pParent = &b;
        TMove m = aMoves[i];
        if (MakeBlackMove(child, m, 0) == MAKE_REFUSED) continue;
        if (child.IsWhiteInCheck()) return true;
    }
    return false;
}

}  // namespace tarnwick
