/*
 * Answers, for a board with Black to move, what one Black move does to a square or a line, and
 * collects moves by such answers. The guard tests mostly read the board as it stands before the
 * move; two functions make the move first, one on a copy and one in place. The double-guard list
 * sifts generated candidates through the guard test, which itself falls back on the uncovering
 * test. The two line-leaving functions share their rules, one collecting and one stopping at the
 * first hit, so a change to one belongs in the other.
 */
#include "engine/ordering/replies/reply_parry_lists.h"

#include <initializer_list>
#include <utility>

#include "core/slider_rays.h"
#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_moves_toward.h"
#include "core/checking_moves.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/ordering/replies/reply_safe_black_moves.h"
#include "engine/search/node/node_mobility.h"

namespace tarnwick {

using geom::FirstManOnRay;
using geom::IsClear;
using geom::SharesDiagonal;
using geom::SharesFileOrRank;
using geom::SharesLine;

namespace {

// The step (df, dr) runs along the line of (ldf, ldr), either way.
[[nodiscard]] constexpr bool AlongLine(int df, int dr, int ldf, int ldr) noexcept {
    // Both pairs must be unit steps: for the line (1, 1) the steps (1, 1) and (-1, -1) match,
    // while (1, -1) does not.
    return (df == ldf && dr == ldr) || (df == -ldf && dr == -ldr);
}

[[nodiscard]] bool IsWhiteNonKing(std::uint8_t c) noexcept { return IsWhiteMan(c) && c != WHITE_KING; }

// The White king on K can take on s: next to it, and s unguarded by Black with the king lifted.
[[nodiscard]] bool WhiteKingTakes(TChessboard& node, int K, int s) noexcept {
    if (KingDistance(K, s) != 1) return false;
    const std::uint8_t ucKing = node.m_board[K];
    // The king comes off so that a slider behind him sees through his square: with the king on e4
    // and a Black rook on e8, e3 counts as guarded although the king still blocks the file. He is
    // put back at once, as this is the caller's own board.
    node.m_board[K] = EMPTY;
    const bool bGuarded = IsAttackedByBlack(node, FileOf(s), RankOf(s));
    node.m_board[K] = ucKing;
    return !bGuarded;
}

}  // namespace

bool BlackMoveGuardsSquare(const TChessboard& node, int s, const TMove& move) noexcept {
    const int nFrom = move.m_from & 63, d = move.m_to & 63;
    // The move is not made here, so the man is still read from its from-square.
    const std::uint8_t ucKind = PieceKind(node.m_board[nFrom]);
    if (d == s && ucKind != FIG_PAWN) return false;
    switch (ucKind) {
    case FIG_KING:
        if (KingDistance(d, s) == 1) return true;
        break;
    case FIG_PAWN:
        // Black pawns take downwards, so the pawn must land one rank above s on a neighbouring
        // file: from e5 it guards d4 and f4.
        if (RankOf(d) == RankOf(s) + 1 && Abs(FileOf(d) - FileOf(s)) == 1) return true;
        break;
    case FIG_BISHOP:
        if (SharesDiagonal(d, s) && IsClear(node.m_board, d, s)) return true;
        break;
    case FIG_ROOK:
        if (SharesFileOrRank(d, s) && IsClear(node.m_board, d, s)) return true;
        break;
    // A queen's answer is final, because the uncovering test below refuses queens anyway.
    case FIG_QUEEN: return SharesLine(d, s) && IsClear(node.m_board, d, s);
    case FIG_KNIGHT:
        // The product is 2 just when one distance is 1 and the other 2, which is a knight's jump.
        if (Abs(FileOf(d) - FileOf(s)) * Abs(RankOf(d) - RankOf(s)) == 2) return true;
        break;
    default: return false;
    }
    // The moved man does not guard s from its new square, so what remains is a slider that stood
    // behind it.
    return BlackMoveUncoversGuard(node, move, s);
}

bool BlackMoveUncoversGuard(const TChessboard& node, const TMove& move, int s) noexcept {
    const int f = move.m_from & 63, t = move.m_to & 63;
    // The mover must be the first man seen from s; with another man in between, its leaving opens
    // nothing.
    if (!SharesLine(f, s) || !IsClear(node.m_board, s, f)) return false;
    const bool bDiagonal = SharesDiagonal(f, s);
    const int df = Sign(FileOf(f) - FileOf(s)), dr = Sign(RankOf(f) - RankOf(s));
    // The ray runs on from the mover, away from s, so a slider found there is one the mover was
    // blocking.
    if (bDiagonal ? !IsBlackBishopOrQueenOnRay(node, FileOf(f), RankOf(f), df, dr)
                  : !IsBlackRookOrQueenOnRay(node, FileOf(f), RankOf(f), df, dr))
        return false;
    switch (PieceKind(node.m_board[f])) {
    case FIG_BISHOP: return !bDiagonal;  // any bishop move leaves a rank or file
    case FIG_ROOK: return bDiagonal;     // any rook move leaves a diagonal
    // A queen on this line guarded s herself, so her leaving is not counted as uncovering. The
    // same holds for a bishop on a diagonal and a rook on a rank or file.
    case FIG_QUEEN: return false;
    case FIG_KING:
    case FIG_PAWN:
    case FIG_KNIGHT: {
        // A knight's jump shares no line with its start, so it opens the line whatever the
        // direction. A king or pawn may stay on it: with s on e1, a pawn going e5-e4 still blocks
        // the file, while e5xd4 opens it.
        if (!SharesLine(f, t)) return true;
        const int nStep = geom::StepTowards(f, t), nLine = geom::StepTowards(f, s);
        return nStep != nLine && nStep != -nLine;
    }
    default: return false;
    }
}

bool IsSquareGuardedByBlackAfterMove(const TChessboard& node, int f, int r, const TMove& move) noexcept {
    // The node is const, so the move is made on a copy and nothing has to be undone.
    TChessboard copy = node;
    const int nFrom = move.m_from & 63, nTo = move.m_to & 63;
    const std::uint8_t ucMan = copy.m_board[nFrom];
    copy.m_board[nFrom] = EMPTY;
    // This must run before the to-square is filled, since an empty target is what tells en passant
    // from a plain capture. For e4xd3 the pawn removed stands on d4, the file of the target and
    // the rank of the start.
    if (PieceKind(ucMan) == FIG_PAWN && FileOf(nFrom) != FileOf(nTo) && copy.m_board[nTo] == EMPTY)
        copy.m_board[SquareOf(FileOf(nTo), RankOf(nFrom))] = EMPTY;  // en passant
    copy.m_board[nTo] = move.PromotionKind() ? std::uint8_t(FIG_BLACK | move.PromotionKind()) : ucMan;
    if (ucMan == BLACK_KING) {
        // The king's own attacks count from where it lands.
        copy.m_cBlackKingFile = std::int8_t(FileOf(nTo));
        copy.m_cBlackKingRank = std::int8_t(RankOf(nTo));
        // A king crossing two files is castling. With the king on g8 the rook goes from 63 to 61
        // (h8 to f8), with the king on c8 from 56 to 59 (a8 to d8).
        if (Abs(FileOf(nTo) - FileOf(nFrom)) == 2) {
            const bool bShort = FileOf(nTo) == 6;
            const int nRank = RankOf(nTo) * 8;
            const int nRookFrom = nRank + (bShort ? 7 : 0), nRookTo = nRank + (bShort ? 5 : 3);
            copy.m_board[nRookTo] = copy.m_board[nRookFrom];
            copy.m_board[nRookFrom] = EMPTY;
        }
    }
    return IsAttackedByBlack(copy, f, r);
}

bool CanWhiteCaptureAfterBlackMove(TChessboard& node, int s, const TMove& move) noexcept {
    const int nFrom = move.m_from & 63, nTo = move.m_to & 63;
    // Read before the next line moves the man, after which the from-square no longer shows a pawn.
    const bool bDoubleStep = PieceKind(node.m_board[nFrom]) == FIG_PAWN && nFrom - nTo == 16;
    // The move stands until this object goes out of scope, so every return below also takes it
    // back.
    TTemporaryPieceMove made(node, nFrom, nTo, move.PromotionKind());
    const int K = node.WhiteKingSquare();
    const int sf = FileOf(s), sr = RankOf(s);
    // Who checks the White king once the move stands: 255 nobody, a square, 64 two or more.
    const std::uint8_t ucChecker = FindBlackAttackersOfSquare(node, FileOf(K), RankOf(K), nullptr, nullptr);
    // With another checker, or two, capturing on s by any other man would leave the king in check.
    // If the checker stands on s itself, the capture ends the check and the full test goes on.
    if (ucChecker != 255 && ucChecker != s) return WhiteKingTakes(node, K, s);
    if (WhiteKingTakes(node, K, s)) return true;
    std::uint8_t ucEntry = 0;
    if (FindWhiteAttackerNoKing(node, sf, sr, &ucEntry)) return true;
    // En passant after the move's own double step onto s.
    if (bDoubleStep && nTo == s && sr == 4 && node.m_board[s] == BLACK_PAWN) {
        for (const int df : {-1, 1}) {
            if (sf + df < 0 || sf + df > 7 || node.m_board[SquareOf(sf + df, 4)] != WHITE_PAWN) continue;
            // The capturing pawn lands behind the Black pawn, not on s, so the attacker search
            // above does not cover it. After d7-d5 (51 to 35) a White pawn on c5 or e5 takes on
            // d6, 35 + 8 = 43, provided this does not expose its king.
            const TMove capture = MakeMove(SquareOf(sf + df, 4), s + 8);
            if (!IsWhiteMoveExposingKing(node, &capture)) return true;
        }
    }
    return false;
}

std::uint8_t ListBlackMovesGuardingBoth(TChessboard& node, int a, int b, TMove* pOut) noexcept {
    int n = 0;
    TMove aToward[kSafeTowardMovesCapacity];
    // Each square is the target once while the other must be guarded. The second pass overwrites
    // the candidates of the first, and a move that both passes yield is not filtered out.
    for (const auto& [nTarget, nOther] : {std::pair{a, b}, std::pair{b, a}}) {
        const int nToward = GenerateSafeBlackMovesTowardSquare(node, nTarget, aToward, nOther);
        for (int i = 0; i < nToward && std::size_t(n) < kParryListCapacity; ++i)
            if (BlackMoveGuardsSquare(node, nOther, aToward[i])) pOut[n++] = aToward[i];
    }
    return std::uint8_t(n);
}

std::uint8_t ListBlackMovesOntoSquare(TChessboard& node, int s, TMove* pOut) noexcept {
    const std::uint8_t* pBoard = node.m_board;
    const int f = FileOf(s), r = RankOf(s);
    std::uint8_t n = 0;
    if (node.m_nBlackKnights) {
        int nLast = -1;
        for (const int nOff : KnightJumpTable(s)) {
            const int q = s + nOff;
            if (q == nLast) continue;  // the table repeats its last jump
            nLast = q;
            // A pinned knight has no move that keeps to the pin line, so the plain pin test is
            // enough; the sliders below may still capture along theirs.
            if (pBoard[q] == BLACK_KNIGHT && !IsBlackManPinned(node, FileOf(q), RankOf(q))) pOut[n++] = MakeMove(q, s);
        }
    }
    auto Rays = [&](std::initializer_list<std::pair<int, int>> rays, bool bDiagonal) {
        for (const auto& [df, dr] : rays) {
            // Looking outwards from s, the first man on each ray is the one that can reach s, so
            // no separate test for a clear path is needed.
            const int q = FirstManOnRay(pBoard, s, df, dr);
            if (q < 0) continue;
            const std::uint8_t c = pBoard[q];
            if ((bDiagonal ? IsBlackDiagonalSlider(c) : IsBlackLineSlider(c)) && PinAllowsBlackMove(node, q, s))
                pOut[n++] = MakeMove(q, s);
        }
    };
    if (node.m_nBlackBishops || node.m_nBlackQueens) Rays({{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}, true);
    if (node.m_nBlackRooks || node.m_nBlackQueens) Rays({{-1, 0}, {1, 0}, {0, -1}, {0, 1}}, false);
    const int nKing = node.BlackKingSquare();
    if (KingDistance(nKing, s) == 1) {
        // The king's own square is emptied for the test, or he would hide a White slider that
        // attacks s through him.
        if (!IsAttackedByWhiteWithSquareEmptied(node, f, r, nKing)) pOut[n++] = MakeMove(nKing, s);
    }
    return n;
}

std::uint8_t ListBlackMovesLeavingLine(TChessboard& node, int f, int r, int df, int dr, TMove* pOut) noexcept {
    const int s = SquareOf(f, r);
    const std::uint8_t* pBoard = node.m_board;
    std::uint8_t n = 0;
    // The colour is not checked here: the caller must name a square with a Black man.
    switch (PieceKind(pBoard[s])) {
    case FIG_KING:
        for (int sdf = -1; sdf <= 1; ++sdf)
            for (int sdr = -1; sdr <= 1; ++sdr) {
                if ((!sdf && !sdr) || AlongLine(sdf, sdr, df, dr) || !IsFileRankOnBoard(f + sdf, r + sdr)) continue;
                const int t = SquareOf(f + sdf, r + sdr);
                if (IsBlackMan(pBoard[t]) || IsAttackedByWhiteWithSquareEmptied(node, f + sdf, r + sdr, s)) continue;
                pOut[n++] = MakeMove(s, t);
            }
        break;
    case FIG_PAWN:
        if (r == 0) break;
        // A step forward stays on the file, so it leaves the line just when the line is not a file
        // (df != 0).
        if (df != 0 && !pBoard[s - 8] && PinAllowsBlackMove(node, s, s - 8)) pOut[n++] = MakeMove(s, s - 8);
        // The file test keeps s - 9 from wrapping round the board's edge: from e4 (28) it is d3
        // (19), but from a4 (24) it would be h3 (15).
        if (f > 0 && IsWhiteNonKing(pBoard[s - 9]) && !AlongLine(-1, -1, df, dr) && PinAllowsBlackMove(node, s, s - 9))
            pOut[n++] = MakeMove(s, s - 9);
        if (f < 7 && IsWhiteNonKing(pBoard[s - 7]) && !AlongLine(1, -1, df, dr) && PinAllowsBlackMove(node, s, s - 7))
            pOut[n++] = MakeMove(s, s - 7);
        break;
    case FIG_BISHOP:
    case FIG_ROOK:
    case FIG_QUEEN: {
        const std::uint8_t ucKind = PieceKind(pBoard[s]);
        for (int sdf = -1; sdf <= 1; ++sdf)
            for (int sdr = -1; sdr <= 1; ++sdr) {
                if ((!sdf && !sdr) || AlongLine(sdf, sdr, df, dr)) continue;
                // The kind is tested as bits, so a queen passes on diagonals and straight lines
                // alike by carrying both the bishop's and the rook's.
                if ((sdf && sdr) ? !(ucKind & FIG_BISHOP) : !(ucKind & FIG_ROOK)) continue;
                for (int tf = f + sdf, tr = r + sdr; IsFileRankOnBoard(tf, tr); tf += sdf, tr += sdr) {
                    const int t = SquareOf(tf, tr);
                    // A pin that forbids one square of a direction forbids the rest of it too, so
                    // the whole ray ends here. The capacity is tested before the write.
                    if (IsBlackMan(pBoard[t]) || !PinAllowsBlackMove(node, s, t) || std::size_t(n) >= kParryListCapacity)
                        break;
                    pOut[n++] = MakeMove(s, t);
                    // A White man can be taken but not passed, so the ray ends after the capture
                    // is listed.
                    if (pBoard[t]) break;
                }
            }
        break;
    }
    case FIG_KNIGHT:
        // No jump stays on a line, so an unpinned knight's moves need no direction test.
        if (!IsBlackManPinned(node, f, r)) n = GenerateBlackManMoves(node, s, pOut);
        break;
    default: break;
    }
    return n;
}

bool CanBlackManLeaveLine(TChessboard& node, int f, int r, int df, int dr) noexcept {
    const int s = SquareOf(f, r);
    const std::uint8_t c = node.m_board[s];
    if (!IsBlackMan(c)) return false;
    const std::uint8_t ucKind = PieceKind(c);
    switch (ucKind) {
    case FIG_KING:
        for (int sdf = -1; sdf <= 1; ++sdf)
            for (int sdr = -1; sdr <= 1; ++sdr) {
                if ((!sdf && !sdr) || AlongLine(sdf, sdr, df, dr) || !IsFileRankOnBoard(f + sdf, r + sdr)) continue;
                if (IsBlackMan(node.m_board[SquareOf(f + sdf, r + sdr)])) continue;
                if (!IsAttackedByWhiteWithSquareEmptied(node, f + sdf, r + sdr, s)) return true;
            }
        return false;
    case FIG_PAWN:
        if (r == 0) return false;
        // The double step needs no test of its own: it requires the same empty square ahead, so
        // this step already answers for it.
        if (df != 0 && !node.m_board[s - 8] && PinAllowsBlackMove(node, s, s - 8)) return true;
        if (f > 0 && IsWhiteNonKing(node.m_board[s - 9]) && !AlongLine(-1, -1, df, dr) &&
            PinAllowsBlackMove(node, s, s - 9))
            return true;
        return f < 7 && IsWhiteNonKing(node.m_board[s - 7]) && !AlongLine(1, -1, df, dr) &&
               PinAllowsBlackMove(node, s, s - 7);
    case FIG_BISHOP:
    case FIG_ROOK:
    case FIG_QUEEN:
        for (int sdf = -1; sdf <= 1; ++sdf)
            for (int sdr = -1; sdr <= 1; ++sdr) {
                if ((!sdf && !sdr) || AlongLine(sdf, sdr, df, dr) || !IsFileRankOnBoard(f + sdf, r + sdr)) continue;
                if ((sdf && sdr) ? !(ucKind & FIG_BISHOP) : !(ucKind & FIG_ROOK)) continue;
                const int t = SquareOf(f + sdf, r + sdr);
                // One square per direction is enough: if the neighbouring square is barred,
                // nothing beyond it can be reached, and if it is open, that move is already the
                // answer.
                if (!IsBlackMan(node.m_board[t]) && PinAllowsBlackMove(node, s, t)) return true;
            }
        return false;
    // A knight's jump leaves any line, so the question is just whether it can move.
    case FIG_KNIGHT: return CanBlackKnightMove(node, f, r);
    default: return false;
    }
}

}  // namespace tarnwick
