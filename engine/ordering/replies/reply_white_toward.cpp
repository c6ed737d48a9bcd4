/*
 * Lists White's moves after which a White man bears on a target square: the man that moved, or a
 * slider whose line the move opened. The generator walks the board once. Out of check, a man that
 * passes the pin filter goes to the routine for his kind, which works back from the target's
 * geometry, and then to AddUncoveringMoves. In check, ordinary generated moves go through a
 * legality filter and an attack test instead. Some routines lift the White king for a moment, so
 * the node must be writable, and they put him back before returning.
 */
#include "engine/ordering/replies/reply_white_toward.h"

#include <cstdlib>

#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/line_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/square_lines.h"
#include "engine/search/node/node_white_men.h"

namespace tarnwick {

namespace {

using geom::IsClear;
using geom::SharesDiagonal;
using geom::SharesFileOrRank;
using lines::ArrivedOnLine;
using lines::RootOf;
using lines::SharesLineOrSquare;

// Room the callers give; the list stops there rather than run past it.
constexpr int kCapacity = 248;

// Appends to the caller's buffer and drops further moves without notice once it is full. The limit
// of 248 also lets the count fit the 8-bit return value of the generator.
struct TOut {
    TMove* m_p;
    int m_n = 0;
    void Add(int nFrom, int nTo, int nPromotion = 0) {
        if (m_n < kCapacity) m_p[m_n++] = MakeMove(nFrom, nTo, nPromotion);
    }
    void AddWhole(const TMove& m) {
        if (m_n < kCapacity) m_p[m_n++] = m;
    }
};

// From nStart along the first rank, or up its file, to nTarget over empty squares.
[[nodiscard]] bool LineReaches(const TChessboard& node, int nStart, int nTarget) noexcept {
    if (nStart == nTarget) return true;
    if (!SharesFileOrRank(nStart, nTarget)) return false;
    if (RankOf(nTarget) != 0 && FileOf(nTarget) != FileOf(nStart)) return false;
    return IsClear(node.m_board, nStart, nTarget);
}

// The first man behind nFrom, away from nTarget, is a White slider of that line.
[[nodiscard]] bool WhiteSliderBehind(const TChessboard& node, int nFrom, int nTarget, bool bDiagonal) noexcept {
    // The signs point from the target through nFrom and onward. With the target on e8 and the man
    // on e4, dr is Sign(3 - 7) = -1, so the search runs down from e3 to e1.
    const int df = Sign(FileOf(nFrom) - FileOf(nTarget)), dr = Sign(RankOf(nFrom) - RankOf(nTarget));
    const int s = geom::FirstManOnRay(node.m_board, nFrom, df, dr);
    if (s < 0) return false;
    return bDiagonal ? IsWhiteDiagonalSlider(node.m_board[s]) : IsWhiteLineSlider(node.m_board[s]);
}

// The walks of a bishop or queen: each square (empty, or the first Black man) from which the man
// sees the target along a clear line; the target itself counts.
void AddSliderSquares(const TChessboard& node, int nFrom, int nTarget, bool bQueen, TOut& out) {
    static constexpr int kBishopDirs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    auto walk = [&](int df, int dr) {
        const int fx = FileOf(nFrom) + df, fy = RankOf(nFrom) + dr;
        // One pin test serves the whole walk, because every later square lies in the same
        // direction from nFrom.
        if (!IsFileRankOnBoard(fx, fy) || !PinAllowsWhiteMove(node, nFrom, SquareOf(fx, fy))) return;
        for (int x = fx, y = fy; IsFileRankOnBoard(x, y); x += df, y += dr) {
            const int s = SquareOf(x, y);
            const std::uint8_t c = node.m_board[s];
            if (IsWhiteMan(c)) break;
            const bool bSees = bQueen ? SharesLineOrSquare(s, nTarget) : SharesDiagonal(s, nTarget);
            if (s == nTarget || (bSees && IsClear(node.m_board, s, nTarget))) out.Add(nFrom, s);
            // A Black man can be captured, so his square is considered before the walk ends; a
            // White man ends it before his square is looked at.
            if (c != EMPTY) break;
        }
    };
    if (bQueen) {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if (df != 0 || dr != 0) walk(df, dr);
    } else {
        for (const auto& d : kBishopDirs) walk(d[0], d[1]);
    }
}

// Every move of a line piece along the other kind of lines (a rook's diagonal uncovering takes its
// file and rank moves, a bishop's its diagonal moves): each square up to the first man, that man
// included when Black.
void AddAllLineMoves(const TChessboard& node, int nFrom, bool bDiagonals, TOut& out) {
    static constexpr int kStraight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    static constexpr int kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    // The directions are of the kind the uncovered line is not, so any step opens it: a bishop
    // leaving a file, or a rook leaving a diagonal, needs no check of where it lands.
    for (const auto& d : bDiagonals ? kDiagonal : kStraight) {
        const int fx = FileOf(nFrom) + d[0], fy = RankOf(nFrom) + d[1];
        if (!IsFileRankOnBoard(fx, fy) || !PinAllowsWhiteMove(node, nFrom, SquareOf(fx, fy))) continue;
        for (int x = fx, y = fy; IsFileRankOnBoard(x, y); x += d[0], y += d[1]) {
            const std::uint8_t c = node.m_board[SquareOf(x, y)];
            if (IsWhiteMan(c)) break;
            out.Add(nFrom, SquareOf(x, y));
            if (c != EMPTY) break;
        }
    }
}

// A pawn that the pre-filter lets through although it may stand on a line with its king: on the
// king's file with the square ahead empty, or diagonally in front of the king with the line
// beyond it closed or ending at the edge.
[[nodiscard]] bool IsPawnExemptFromPinFilter(const TChessboard& node, int s) noexcept {
    const int K = node.WhiteKingSquare();
    // An exemption only spares the pawn from being dropped as a whole. Out of check,
    // PinAllowsWhiteMove still judges each of its moves.
    if (FileOf(s) == FileOf(K) && s + 8 < 64 && node.m_board[s + 8] == EMPTY) return true;
    // King g1 (6), pawn f2 (13 = 6 + 7), Black bishop e3 (20 = 13 + 7): the pawn may still take
    // the bishop along the line, so it has to get past the filter. The file test keeps K + 7 from
    // wrapping round the board edge.
    if (s == K + 7 && FileOf(K) != 0)
        return FileOf(K) == 1 || (s + 7 < 64 && IsBlackMan(node.m_board[s + 7]));
    if (s == K + 9 && FileOf(K) != 7)
        return FileOf(K) == 6 || (s + 9 < 64 && IsBlackMan(node.m_board[s + 9]));
    return false;
}

void AddKingMoves(TChessboard& node, int s, int nTarget, TOut& out) {
    const int tf = FileOf(nTarget), tr = RankOf(nTarget);
    // From two steps away, one king step can bring him next to the target, so only the squares
    // between the two are tried. This runs only out of check, so no slider is looking through the
    // king at those squares.
    if (KingDistance(s, nTarget) == 2) {
        TSquareList between;
        (void)GetKingStepSquaresBetween(s, nTarget, between);
        for (const std::uint8_t q : between)
            if (!IsWhiteMan(node.m_board[q]) && !IsAttackedByBlack(node, FileOf(q), RankOf(q))) out.Add(s, q);
    }
    // Castling can bear on the target only through the rook, which lands on f1 or d1. A target
    // above the first rank must therefore be on the f or d file.
    if (s != 4 || (tr != 0 && tf != 3 && tf != 5)) return;
    // On the first rank the castled king stands on g1 or c1: the rook sees nothing beyond it.
    const bool bShortLine = tr != 0 || tf <= 5, bLongLine = tr != 0 || tf >= 3;
    const TChessboard& root = RootOf(node);
    // The right to castle is judged from history: king and rook must stand at home in the root
    // position, and no man may have arrived on those squares in the line since.
    if (root.m_board[4] != WHITE_KING || ArrivedOnLine(node, 4)) return;
    // The king leaves e1 so that the rook's line along the first rank can pass through it: from f1
    // to a target on c1, both e1 and d1 must read as empty. No return may be added before he is
    // put back below.
    node.m_board[4] = EMPTY;
    if ((tr == 0 || tf == 5) && bShortLine && node.m_board[7] == WHITE_ROOK && root.m_board[7] == WHITE_ROOK &&
        !ArrivedOnLine(node, 7) && node.m_board[5] == EMPTY && node.m_board[6] == EMPTY &&
        !IsAttackedByBlack(node, 5, 0) && !IsAttackedByBlack(node, 6, 0) && LineReaches(node, 5, nTarget))
        out.Add(4, 6);
    // b1 must be empty for the rook to pass but is not tested for attack, since the king crosses
    // only d1 and c1.
    if ((tr == 0 || tf == 3) && bLongLine && node.m_board[0] == WHITE_ROOK && root.m_board[0] == WHITE_ROOK &&
        !ArrivedOnLine(node, 0) && node.m_board[1] == EMPTY && node.m_board[2] == EMPTY && node.m_board[3] == EMPTY &&
        !IsAttackedByBlack(node, 3, 0) && !IsAttackedByBlack(node, 2, 0) && LineReaches(node, 3, nTarget))
        out.Add(4, 2);
    node.m_board[4] = WHITE_KING;
}

void AddPawnMoves(const TChessboard& node, int s, int nTarget, TOut& out) {
    const int ff = FileOf(s), fr = RankOf(s), tf = FileOf(nTarget), tr = RankOf(nTarget);
    // After any move a White pawn stands on rank index 2 or higher and attacks one rank further
    // up, so a target below index 3 is out of reach.
    if (tr >= 3 && std::abs(tf - ff) <= 2) {
        const int d = std::abs(tf - ff);
        // A capture towards the target: with a pawn on c4 and the target on e6, m is d5, and a
        // pawn standing there attacks e6.
        if (d == 2 && tr - fr == 2) {
            const int m = SquareOf((ff + tf) / 2, fr + 1);
            if (IsBlackMan(node.m_board[m]) && PinAllowsWhiteMove(node, s, m)) out.Add(s, m);
        }
        if (d == 1) {
            // A push keeps the file, so the target must be on a neighbouring file: e4 attacks d5
            // after a single step from e3 or a double step from e2, where the rank gap is 3.
            if (tr - fr == 2 && node.m_board[s + 8] == EMPTY) {
                if (PinAllowsWhiteMove(node, s, s + 8)) out.Add(s, s + 8);
            } else if (fr == 1 && tr - fr == 3 && node.m_board[s + 8] == EMPTY && node.m_board[s + 16] == EMPTY &&
                       PinAllowsWhiteMove(node, s, s + 16)) {
                out.Add(s, s + 16);
            }
        }
        // With the target two ranks straight ahead, a capture to either side leaves the pawn
        // attacking back onto its old file.
        if (d == 0 && tr - fr == 2)
            for (const int g : {ff - 1, ff + 1}) {
                if (g < 0 || g > 7) continue;
                const int m = SquareOf(g, fr + 1);
                if (IsBlackMan(node.m_board[m]) && PinAllowsWhiteMove(node, s, m)) out.Add(s, m);
            }
    }
    // Nothing above can match from the seventh rank, since a rank gap of 2 would leave the board.
    // What remains is promotion, where the new piece, not the pawn, has to see the target.
    if (fr != 6) return;
    auto promote = [&](int nLand) {
        if (!PinAllowsWhiteMove(node, s, nLand)) return;
        TMove a[4];
        const std::uint8_t n = GetPromotionsAttackingSquare(node, ff, fr, FileOf(nLand), RankOf(nLand), tf, tr, a);
        for (std::uint8_t i = 0; i < n; ++i) out.AddWhole(a[i]);
    };
    // Landing on the target itself is left out, as a piece does not attack the square it stands
    // on.
    if (node.m_board[s + 8] == EMPTY && s + 8 != nTarget) promote(s + 8);
    if (ff > 0 && IsBlackMan(node.m_board[s + 7]) && s + 7 != nTarget) promote(s + 7);
    if (ff < 7 && IsBlackMan(node.m_board[s + 9]) && s + 9 != nTarget) promote(s + 9);
}

void AddRookMoves(const TChessboard& node, int s, int nTarget, TOut& out) {
    const int ff = FileOf(s), fr = RankOf(s), tf = FileOf(nTarget), tr = RankOf(nTarget);
    if (SharesFileOrRank(s, nTarget)) {
        int nMen = 0, nBlack = -1;
        const int step = geom::StepTowards(s, nTarget);
        for (int q = s + step; q != nTarget; q += step) {
            const std::uint8_t m = node.m_board[q];
            if (m == EMPTY) continue;
            ++nMen;
            if (IsBlackMan(m)) nBlack = q;
        }
        // Exactly one man may stand between, and he must be Black: capturing him opens the rest of
        // the line, while a second man would still block it.
        if (nMen == 1 && nBlack >= 0 && PinAllowsWhiteMove(node, s, nBlack)) out.Add(s, nBlack);
        return;
    }
    // Off the target's lines a rook has two corners from which it could see it: from a1 with the
    // target on d5 they are d1 and a5. Both legs of the path must be clear, though a Black man on
    // the corner itself may be taken.
    for (const int nCross : {SquareOf(tf, fr), SquareOf(ff, tr)}) {
        if (IsWhiteMan(node.m_board[nCross]) || !PinAllowsWhiteMove(node, s, nCross)) continue;
        if (IsClear(node.m_board, s, nCross) && IsClear(node.m_board, nCross, nTarget)) out.Add(s, nCross);
    }
}

void AddKnightMoves(const TChessboard& node, int s, int nTarget, TOut& out) {
    const int tf = FileOf(nTarget), tr = RankOf(nTarget);
    std::uint64_t uSeen = 0;  // the table repeats offsets near the edge
    for (const std::int8_t nOff : KnightJumpTable(s)) {
        const int j = s + nOff;
        // Without this mask a repeated offset would list the same move twice.
        if ((uSeen >> j) & 1u) continue;
        uSeen |= std::uint64_t(1) << j;
        if (IsWhiteMan(node.m_board[j])) continue;
        // A product of 2 arises only from a 1 by 2 offset, which is a knight's jump.
        if (std::abs(FileOf(j) - tf) * std::abs(RankOf(j) - tr) == 2 && PinAllowsWhiteMove(node, s, j)) out.Add(s, j);
    }
}

// Moves of the man on s that leave the line it shares with the target, so that the White slider
// behind it sees the target.
void AddUncoveringMoves(TChessboard& node, int s, int nTarget, TOut& out) {
    const std::uint8_t c = node.m_board[s];
    // A queen here already bears on the target along the shared line, so moving her uncovers
    // nothing new. The same goes for a bishop on a diagonal and a rook on a file or rank, which
    // the next test turns away.
    if (c == WHITE_QUEEN || !SharesLineOrSquare(s, nTarget) || !IsClear(node.m_board, s, nTarget)) return;
    const bool bDiag = SharesDiagonal(s, nTarget);
    if (bDiag ? c == WHITE_BISHOP : c == WHITE_ROOK) return;
    const bool bSliders = bDiag ? node.m_nWhiteBishops + node.m_nWhiteQueens > 0
                                : node.m_nWhiteRooks + node.m_nWhiteQueens > 0;
    if (!bSliders || !WhiteSliderBehind(node, s, nTarget, bDiag)) return;
    // A rook that gets this far shares a diagonal with the target, and a bishop shares a file or
    // rank.
    if (c == WHITE_ROOK) {
        AddAllLineMoves(node, s, false, out);
        return;
    }
    if (c == WHITE_BISHOP) {
        AddAllLineMoves(node, s, true, out);
        return;
    }
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteManMoves(node, s, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        const int d = aMoves[i].m_to;
        if (bDiag) {
            if (IsSquareBetween(d, s, nTarget)) continue;
        } else if (FileOf(s) == FileOf(nTarget) ? FileOf(d) == FileOf(s) : RankOf(d) == RankOf(s)) {
            // A move that stays on the shared file or rank keeps blocking it: with a rook on e1
            // and the target on e8, a pawn going from e4 to e5 opens nothing.
            continue;
        }
        if (c == WHITE_KING) {
            // The king is lifted so that his own body cannot shield the square he steps to, and
            // put back before the result is acted on, so both outcomes leave the board whole.
            node.m_board[s] = EMPTY;
            const bool bAttacked = IsAttackedByBlack(node, FileOf(d), RankOf(d));
            node.m_board[s] = WHITE_KING;
            if (bAttacked) continue;
        } else if (!PinAllowsWhiteMove(node, s, d)) {
            continue;
        }
        out.AddWhole(aMoves[i]);
    }
}

}  // namespace

// Tells whether a move respects a pin against the White king. Cheap geometry settles most squares,
// and the board scan in IsPinnedToWhiteKing comes last. It does not ask whether White is in check
// or whether the man can move that way at all.
bool PinAllowsWhiteMove(const TChessboard& node, int nFrom, int nTo) noexcept {
    const int K = node.WhiteKingSquare();
    if (!SharesLineOrSquare(nFrom, K)) return true;
    const int f = FileOf(nFrom), r = RankOf(nFrom);
    // A pinning slider must stand beyond the man, so a man on the edge can be pinned only along
    // that edge. With a man on a4 and the king on d4, nothing lies beyond a4 and the move is free.
    if (f == 0 || f == 7 || r == 0 || r == 7) {
        const int kf = FileOf(K), kr = RankOf(K);
        const bool bKingOnEdge = kf == 0 || kf == 7 || kr == 0 || kr == 7;
        const bool bSameEdge = ((f == 0 || f == 7) && kf == f) || ((r == 0 || r == 7) && kr == r);
        if (!bKingOnEdge || !bSameEdge) return true;
    }
    const int ax = FileOf(nTo) - f, ay = RankOf(nTo) - r;
    const int bx = f - FileOf(K), by = r - RankOf(K);
    // The cross product is zero when the move stays on the line through the king. King e1, man e3:
    // going to e6 gives 0 * 2 == 3 * 0 and passes, while going to c3 gives -2 * 2 against 0 and
    // needs the scan.
    if (ax * by == ay * bx) return true;
    return !IsPinnedToWhiteKing(node, f, r);
}

std::uint8_t GenerateWhiteMovesTowardSquare(TChessboard& node, int nTargetFile, int nTargetRank, TMove* pOut) noexcept {
    const int nTarget = SquareOf(nTargetFile, nTargetRank);
    TOut out{pOut};
    const bool bInCheck = node.IsWhiteInCheck();
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (!IsWhiteMan(c) || s == nTarget) continue;
        if (c != WHITE_KING && !(c == WHITE_PAWN && IsPawnExemptFromPinFilter(node, s)) &&
            IsWhiteManPinned(node, FileOf(s), RankOf(s)))
            continue;
        // The routines below never ask whether a move answers a check, so a White side in check
        // takes this slower path through the legality filter.
        if (bInCheck) {
            TMove aMoves[kMaxMovesPerNode];
            std::uint8_t n = GenerateWhiteManMoves(node, s, aMoves);
            n = FilterLegalWhiteMoves(node, aMoves, n);
            for (std::uint8_t i = 0; i < n; ++i)
                if (DoesMoveAttackSquare(node, aMoves[i], nTarget)) out.AddWhole(aMoves[i]);
            continue;
        }
        switch (c) {
        case WHITE_KING: AddKingMoves(node, s, nTarget, out); break;
        case WHITE_PAWN: AddPawnMoves(node, s, nTarget, out); break;
        case WHITE_BISHOP: AddSliderSquares(node, s, nTarget, false, out); break;
        case WHITE_ROOK: AddRookMoves(node, s, nTarget, out); break;
        case WHITE_QUEEN: AddSliderSquares(node, s, nTarget, true, out); break;
        case WHITE_KNIGHT: AddKnightMoves(node, s, nTarget, out); break;
        default: break;
        }
        // Runs for each kind after its own routine, so a move that does both is listed by both:
        // knight e4 to d6 attacks e8 and also opens the file for a rook on e1.
        AddUncoveringMoves(node, s, nTarget, out);
    }
    return std::uint8_t(out.m_n);
}

}  // namespace tarnwick
