/*
 * Scores what the side to move can win at once: 9 for a pawn promotion that passes the recapture
 * tests or for a queen that can be taken, then 5, 3 or 1 for lesser men, and 0 for nothing. The
 * same two "can take" tests serve both ends: they find the mover's captures, and with the colours
 * swapped they tell whether a new queen would be lost. Recaptures are weighed for promotions only;
 * an ordinary capture counts as soon as it can be made. Pawns and kings are lifted off the
 * caller's board during the tests and put back, so the board must not be read by others meanwhile.
 */
#include "core/material_gain.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/legal_filters.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

// The king on nKing may take on nSq: next to it and, with the king lifted when bLift, the square
// unguarded by the other side.
bool KingTakes(TChessboard& b, int nKing, int nSq, bool bWhiteKing, bool bLift) noexcept {
    if (KingDistance(nKing, nSq) != 1) return false;
    // The code is saved because a lifted king would otherwise hide a square behind it: with the
    // king on e7 and an enemy rook on e1, e8 looks unguarded until e7 is emptied.
    const std::uint8_t ucKing = b.m_board[nKing];
    if (bLift) b.m_board[nKing] = EMPTY;
    const int f = FileOf(nSq), r = RankOf(nSq);
    const bool bGuarded = bWhiteKing ? IsAttackedByBlack(b, f, r) : (bLift ? IsAttackedByWhiteScan(b, f, r) : IsAttackedByWhite(b, f, r));
    b.m_board[nKing] = ucKing;
    return !bGuarded;
}

// Pieces of one code in ascending order: the first one the other side can take.
template <class F>
bool AnyTaken(const TChessboard& b, std::uint8_t ucA, std::uint8_t ucB, F&& fnTakes) {
    // The callback may lift a king on this same board, but it restores it before returning, so the
    // scan reads unchanged squares.
    for (int s = 0; s < 64; ++s)
        if ((b.m_board[s] == ucA || b.m_board[s] == ucB) && fnTakes(s)) return true;
    return false;
}

}  // namespace

bool CanWhiteTakeOn(TChessboard& b, int nSq) noexcept {
    const int nKing = b.WhiteKingSquare();
    // In check from elsewhere, or in double check, a capture on nSq does not remove the check, so
    // only the king itself can take there, stepping out of check as it does.
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != nSq) return KingTakes(b, nKing, nSq, true, true);
    if (KingTakes(b, nKing, nSq, true, true)) return true;
    const int f = FileOf(nSq), r = RankOf(nSq);
    std::uint8_t ucEntry = 0;
    if (FindWhiteAttackerNoKing(b, f, r, &ucEntry)) return true;
    // En passant lands behind the victim, so an attacker search on nSq cannot find it. It needs a
    // last move to read (a parent) and White to move. Example: after d7-d5 (51 to 35), a White
    // pawn on e5 (36) takes to 43.
    if (b.m_board[nSq] == BLACK_PAWN && r == 4 && b.m_pParent && b.WhiteToMove() && b.m_lastMove.m_to == nSq &&
        b.m_lastMove.m_from == nSq + 16) {
        for (const int pf : {f - 1, f + 1}) {
            if (pf < 0 || pf > 7 || b.m_board[SquareOf(pf, 4)] != WHITE_PAWN) continue;
            const TMove ep = MakeMove(SquareOf(pf, 4), nSq + 8);
            if (!IsWhiteMoveExposingKing(b, &ep)) return true;
        }
    }
    return false;
}

bool CanBlackTakeOn(TChessboard& b, int nSq) noexcept {
    const int nKing = b.BlackKingSquare();
    if (b.IsBlackInCheck() && b.m_cBlackKingCheck != nSq) return KingTakes(b, nKing, nSq, false, true);
    // No lift is needed here: Black is either not in check or checked by the man on nSq alone, so
    // no other line piece can be aiming through the king.
    if (KingTakes(b, nKing, nSq, false, false)) return true;
    const int f = FileOf(nSq), r = RankOf(nSq);
    std::uint8_t ucEntry = 0;
    if (FindBlackAttackerNoKing(b, f, r, &ucEntry)) return true;
    if (b.m_board[nSq] == WHITE_PAWN && r == 3 && b.m_pParent && !b.WhiteToMove() && b.m_lastMove.m_to == nSq &&
        b.m_lastMove.m_from == nSq - 16) {
        for (const int pf : {f - 1, f + 1}) {
            if (pf < 0 || pf > 7 || b.m_board[SquareOf(pf, 3)] != BLACK_PAWN) continue;
            const TMove ep = MakeMove(SquareOf(pf, 3), nSq - 8);
            if (!IsBlackMoveExposingKing(b, &ep)) return true;
        }
    }
    return false;
}

// Despite the name, the result is the gain of whichever side is to move, as a positive number for
// Black too.
std::uint8_t GetWhiteImmediateGain(TChessboard& b) noexcept {
    if (b.WhiteToMove()) {
        for (int f = 0; f < 8; ++f) {
            const int p = SquareOf(f, 6);
            if (b.m_board[p] != WHITE_PAWN) continue;
            // Legality by the pin rule is judged with the pawn in place, the recapture without it.
            const bool bPushLegal = !BreaksWhitePin(b, p, p + 8);
            const bool bLeftLegal = f > 0 && !BreaksWhitePin(b, p, p + 7);
            const bool bRightLegal = f < 7 && !BreaksWhitePin(b, p, p + 9);
            // With the pawn gone, lines through its square open, so a Black rook behind it counts
            // as a recapturer of the new queen.
            b.m_board[p] = EMPTY;
            bool bGain = false;
            if (!b.IsWhiteInCheck()) {
                if (b.m_board[p + 8] == EMPTY && !CanBlackTakeOn(b, p + 8) && bPushLegal) bGain = true;
                // For a pawn on e7 (52) the two targets are d8 (59) and f8 (61). The man standing
                // there stays on the board while Black's recaptures are tested.
                for (const int d : {-1, 1}) {
                    if (bGain || f + d < 0 || f + d > 7) continue;
                    const int t = p + 8 + d;
                    if (!IsBlackMan(b.m_board[t])) continue;
                    if (!CanBlackTakeOn(b, t)) {
                        bGain = d < 0 ? bLeftLegal : bRightLegal;
                    } else if (IsSquareAttackedByWhitePawn(b, FileOf(t), RankOf(t))) {
                        // A second pawn two files away takes back: count Black's recapturers.
                        const int q = p + 2 * d;
                        const std::uint8_t ucSecond = b.m_board[q];
                        // The helper pawn is lifted too, so that Black pieces lined up behind it
                        // are counted. With pawns on e7 and g7 and the target f8, q is g7; fewer
                        // than two recapturers means White has the last word.
                        b.m_board[q] = EMPTY;
                        std::uint8_t aList[kAttackerListCapacity];
                        bGain = ListBlackAttackersXrayUnpinned(b, FileOf(t), RankOf(t), aList) < 2;
                        b.m_board[q] = ucSecond;
                    }
                }
            } else if (b.m_cWhiteKingCheck != CHECK_DOUBLE) {
                // Under a single check the one promotion counted is the capture of the checker on
                // the last rank; under double check none is.
                const int c = b.m_cWhiteKingCheck;
                if (RankOf(c) == 7 && Abs(FileOf(c) - f) == 1 && !CanBlackTakeOn(b, c))
                    bGain = FileOf(c) < f ? bLeftLegal : bRightLegal;
            }
            // Restored before the return, so the board is unchanged on either way out.
            b.m_board[p] = WHITE_PAWN;
            if (bGain) return 9;
        }
        auto white = [&](int s) { return CanWhiteTakeOn(b, s); };
        // Tried from the dearest man down, so the first hit is the largest gain; bishops and
        // knights share one pass because both score 3.
        if (AnyTaken(b, BLACK_QUEEN, BLACK_QUEEN, white)) return 9;
        if (AnyTaken(b, BLACK_ROOK, BLACK_ROOK, white)) return 5;
        if (AnyTaken(b, BLACK_BISHOP, BLACK_KNIGHT, white)) return 3;
        if (AnyTaken(b, BLACK_PAWN, BLACK_PAWN, white)) return 1;
        return 0;
    }
    // Black's side runs down the board: from e2 (12) the push goes to 4 and the captures to 3 and
    // 5.
    for (int f = 0; f < 8; ++f) {
        const int p = SquareOf(f, 1);
        if (b.m_board[p] != BLACK_PAWN) continue;
        const bool bPushLegal = !BreaksBlackPin(b, p, p - 8);
        const bool bLeftLegal = f > 0 && !BreaksBlackPin(b, p, p - 9);
        const bool bRightLegal = f < 7 && !BreaksBlackPin(b, p, p - 7);
        b.m_board[p] = EMPTY;
        bool bGain = false;
        if (!b.IsBlackInCheck()) {
            if (b.m_board[p - 8] == EMPTY && !CanWhiteTakeOn(b, p - 8) && bPushLegal) bGain = true;
            for (const int d : {-1, 1}) {
                if (bGain || f + d < 0 || f + d > 7) continue;
                const int t = p - 8 + d;
                if (IsWhiteMan(b.m_board[t]) && !CanWhiteTakeOn(b, t)) bGain = d < 0 ? bLeftLegal : bRightLegal;
            }
        } else if (b.m_cBlackKingCheck != CHECK_DOUBLE) {
            const int c = b.m_cBlackKingCheck;
            if (RankOf(c) == 0 && Abs(FileOf(c) - f) == 1 && !CanWhiteTakeOn(b, c))
                bGain = FileOf(c) < f ? bLeftLegal : bRightLegal;
        }
        b.m_board[p] = BLACK_PAWN;
        if (bGain) return 9;
    }
    auto black = [&](int s) { return CanBlackTakeOn(b, s); };
    if (AnyTaken(b, WHITE_QUEEN, WHITE_QUEEN, black)) return 9;
    if (AnyTaken(b, WHITE_ROOK, WHITE_ROOK, black)) return 5;
    if (AnyTaken(b, WHITE_BISHOP, WHITE_KNIGHT, black)) return 3;
    if (AnyTaken(b, WHITE_PAWN, WHITE_PAWN, black)) return 1;
    return 0;
}

}  // namespace tarnwick
