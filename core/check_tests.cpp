/*
 * Answers yes-or-no questions about pawn checks, moves off a line, pins and a Black pawn about to
 * promote. Most pin questions end in PinnedOffLine, which first settles by geometry whether the
 * move leaves the line to the king and only then asks the pin test. Tests that need a changed
 * position work on a copy, except that the king's steps are tried with his square emptied on the
 * node itself and refilled before returning.
 */
#include "core/check_tests.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/legal_filters.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/position_tests.h"

namespace tarnwick {

namespace {

// (a, b) and (c, d) are parallel steps (one a multiple of the other).
[[nodiscard]] bool Parallel(int a, int b, int c, int d) noexcept { return a * d == b * c; }

// The man on from, moving to to, leaves its line to its king while the pin test holds.
bool PinnedOffLine(const TChessboard& copy, int ff, int fr, int tf, int tr, bool bWhite) noexcept {
    const int kf = bWhite ? copy.m_cWhiteKingFile : copy.m_cBlackKingFile;
    const int kr = bWhite ? copy.m_cWhiteKingRank : copy.m_cBlackKingRank;
    const int lf = ff - kf, lr = fr - kr;
    // A man who shares no file, rank or diagonal with his king cannot be pinned to him.
    if ((lf == 0 && lr == 0) || (lf != 0 && lr != 0 && Abs(lf) != Abs(lr))) return false;
    // A move along the line, either way, keeps the king covered. King e1, man e4: the line is (0,
    // 3), so e4-e5 with step (0, 1) is parallel, while e4-d5 with step (-1, 1) is not and goes on
    // to the pin test.
    if (Parallel(lf, lr, tf - ff, tr - fr)) return false;
    return bWhite ? IsPinnedToWhiteKing(copy, ff, fr) : IsPinnedToBlackKing(copy, ff, fr);
}

bool PinnedWithSquareEmptied(const TChessboard& b, int ff, int fr, int tf, int tr, int nEmptied, bool bWhite) noexcept {
    TChessboard copy = b;
    const std::uint8_t c = copy.m_board[nEmptied];
    // The piece counts are kept in step with the board, so the man is uncounted with the code read
    // before his square is cleared.
    if (c != EMPTY) {
        copy.UncountPiece(nEmptied, c);
        copy.m_board[nEmptied] = EMPTY;
    }
    return PinnedOffLine(copy, ff, fr, tf, tr, bWhite);
}

}  // namespace

bool WhiteHasCheckingPawnMove(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    // The checking pawn lands on kr - 1 from kr - 2 or lower, and White pawns start on rank index
    // 1, so kr must be at least 3.
    if (kr <= 2) return false;
    auto pawnAt = [&](int f, int r) { return f >= 0 && f < 8 && r >= 0 && b.m_board[SquareOf(f, r)] == WHITE_PAWN; };
    for (const int c : {kf - 1, kf + 1}) {
        if (c < 0 || c > 7) continue;
        const int C = SquareOf(c, kr - 1);
        const std::uint8_t ucOn = b.m_board[C];
        if (IsBlackMan(ucOn)) {
            for (const int p : {c + 1, c - 1})
                if (pawnAt(p, kr - 2) && !PinnedOffLine(b, p, kr - 2, c, kr - 1, true)) return true;
        } else if (ucOn == EMPTY) {
            if (pawnAt(c, kr - 2) && !PinnedOffLine(b, c, kr - 2, c, kr - 1, true)) return true;
            // For a king on e5 and c = 3, the pawn goes from d2 to d4: d4 is already known to be
            // empty here, so only d3 is left to test.
            if (kr == 4 && pawnAt(c, 1) && b.m_board[SquareOf(c, 2)] == EMPTY && !PinnedOffLine(b, c, 1, c, 3, true))
                return true;
        }
    }
    return false;
}

bool TestBlackPawnRace(const TChessboard& b, int nA, int nB) noexcept {
    if (b.m_nBlackPawns == 0) return true;
    for (int l = 8; l < 16; ++l) {
        if (b.m_board[l] != BLACK_PAWN || l == nB || b.m_board[l - 8] != EMPTY) continue;
        const int nPromotion = l - 8;
        std::uint8_t aList[kAttackerListCapacity];
        const std::uint8_t n = ListWhiteAttackers(b, FileOf(nPromotion), RankOf(nPromotion), aList);
        // Any other guard would still hold the promotion square after the capture, so only a lone
        // guard on nA matters.
        if (n != 1 || (aList[0] & ATTACKER_SQUARE_MASK) != nA) continue;
        TChessboard copy = b;
        const std::uint8_t ucMan = copy.m_board[nA], ucTaken = copy.m_board[nB];
        if (ucTaken != EMPTY) copy.UncountPiece(nB, ucTaken);
        copy.m_board[nB] = EMPTY;
        copy.UncountPiece(nA, ucMan);
        copy.m_board[nA] = EMPTY;
        copy.PlacePiece(nB, ucMan);
        // A rook on d1 that alone guards a1 against a pawn on a2 gives a1 up by taking on d7, and
        // the result is false. If the capture checks the Black king, directly or by discovery,
        // this pawn does not count.
        if (ListWhiteAttackers(copy, FileOf(nPromotion), RankOf(nPromotion), aList) == 0 &&
            !IsAttackedByWhite(copy, copy.m_cBlackKingFile, copy.m_cBlackKingRank))
            return false;
    }
    return true;
}

bool WhiteManHasMoveOffLine(TChessboard& b, int f, int r, int dx, int dy) noexcept {
    const int s = SquareOf(f, r);
    const std::uint8_t c = b.m_board[s];
    if (!IsWhiteMan(c)) return false;
    if (c == WHITE_KING) {
        // Left on the board, the king would hide the squares behind him from a slider: with a
        // Black rook on e8 and the king on e4, e3 would seem free.
        b.m_board[s] = EMPTY;
        bool bFree = false;
        for (int df = -1; df <= 1 && !bFree; ++df)
            for (int dr = -1; dr <= 1 && !bFree; ++dr) {
                if ((!df && !dr) || Parallel(df, dr, dx, dy)) continue;
                const int x = f + df, y = r + dr;
                if (x < 0 || x > 7 || y < 0 || y > 7 || IsWhiteMan(b.m_board[SquareOf(x, y)])) continue;
                bFree = !IsAttackedByBlack(b, x, y);
            }
        b.m_board[s] = WHITE_KING;
        return bFree;
    }
    // A knight leaves every line it stands on: any jump its pin allows will do.
    if (c == WHITE_KNIGHT) return WhiteKnightHasMove(b, f, r);
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteManMoves(b, s, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        const int tf = FileOf(aMoves[i].m_to), tr = RankOf(aMoves[i].m_to);
        if (Parallel(Sign(tf - f), Sign(tr - r), dx, dy)) continue;
        // A pawn captures a Black man standing diagonally ahead; en passant is not one of its ways.
        if (PieceKind(c) == FIG_PAWN && tf != f && b.m_board[aMoves[i].m_to] == EMPTY) continue;
        if (PinnedOffLine(b, f, r, tf, tr, true)) continue;
        return true;
    }
    return false;
}

bool IsWhiteMovePinnedWithSquareEmptied(const TChessboard& b, int ff, int fr, int tf, int tr, int nEmptied) noexcept {
    return PinnedWithSquareEmptied(b, ff, fr, tf, tr, nEmptied, true);
}

// The move itself is not played: the man must still stand on (ff, fr), and just nEmptied is
// cleared in the copy.
bool IsBlackMovePinnedWithSquareEmptied(const TChessboard& b, int ff, int fr, int tf, int tr, int nEmptied) noexcept {
    return PinnedWithSquareEmptied(b, ff, fr, tf, tr, nEmptied, false);
}

}  // namespace tarnwick
