// White's safe checks and the forced check line of the edge block, and the safety of a back-rank
// square: the one-ply tests the node-check blocks ask about checks and their answers. Each leaves
// the node as it found it.
#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_taker_lists.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/predicates.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/node/node_checks.h"
#include "engine/search/node/node_detection_tests.h"
#include "engine/search/node/reacher_lists.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/short_forced_mates.h"

namespace tarnwick {

namespace {

// Counts king steps: the larger of the file and rank gaps, so a1 to c2 is 2 and a result of 1
// means the squares touch.
int Distance(int a, int b) noexcept {
    return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
}

bool IsWhiteAttacked(const TChessboard& b, int s) noexcept { return IsAttackedByWhite(b, FileOf(s), RankOf(s)); }

// The Black king lifted: its flights, the first written to *pFirst (when there is one).
int LiftedBlackKingFlights(TChessboard& b, int* pFirst) noexcept {
    const int k = b.BlackKingSquare();
    // With the king still on the board, a slider checking him would seem blocked behind him:
    // against a rook on e1 and a king on e4, e5 would pass for a flight.
    b.m_board[k] = EMPTY;
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(k) + df, r = RankOf(k) + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            // A square with an unguarded White man counts as a flight, since the king may capture
            // there.
            if (IsBlackMan(b.m_board[SquareOf(f, r)]) || IsAttackedByWhite(b, f, r)) continue;
            // Files run upwards, then ranks, so the square reported is the flight with the lowest
            // file and, on that file, the lowest rank. *pFirst stays untouched when there is no
            // flight.
            if (n++ == 0 && pFirst) *pFirst = SquareOf(f, r);
        }
    b.m_board[k] = BLACK_KING;
    return n;
}

// Black can take the man on c: the king (next to c, c unguarded), another Black man, or en
// passant after a White double step to c; in check from elsewhere only the king, with its own
// square emptied for the guard test.
bool CanBlackTakeOn(TChessboard& b, int c) noexcept {
    const int k = b.BlackKingSquare(), f = FileOf(c), r = RankOf(c);
    // A double check is stored as 64, which equals no square, so it takes this branch too. The
    // king's own square is emptied because a slider checking through it may guard c behind him.
    if (b.IsBlackInCheck() && b.m_cBlackKingCheck != c)
        return Distance(k, c) == 1 && !IsAttackedByWhiteWithSquareEmptied(b, f, r, k);
    if (Distance(k, c) == 1 && !IsAttackedByWhite(b, f, r)) return true;
    std::uint8_t ucEntry = 0;
    if (FindBlackAttackerNoKing(b, f, r, &ucEntry)) return true;
    const TMove& last = b.m_lastMove;
    // Squares count eight to a rank. After e2-e4, c is 28 and the pawn came from 12; a Black pawn
    // on 27 or 29 would land on 20, the square passed over.
    if (b.m_board[c] == WHITE_PAWN && r == 3 && last.m_to == c && last.m_from == c - 16) {
        for (int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7 || b.m_board[SquareOf(f + df, 3)] != BLACK_PAWN) continue;
            if (!IsBlackEnPassantIllegal(b, SquareOf(f + df, 3), c - 8)) return true;
        }
    }
    return false;
}

bool IsLineClearBetween(const TChessboard& b, int a, int z) noexcept { return geom::IsClear(b.m_board, a, z); }

// While White is in check: does the evasion m give check by the moved man itself (judged on the
// node's board, a promotion as the man it becomes)?
bool EvasionChecksDirectly(TChessboard& b, const TMove& m) noexcept {
    const std::uint8_t ucMover = b.m_board[m.m_from];
    if (ucMover == WHITE_KING) return false;
    // The mover is taken off its old square for this test, so a Black line it was blocking counts
    // against the check.
    if (CanBlackCaptureWithManRemoved(b, FileOf(m.m_to), RankOf(m.m_to), m.m_from)) return false;
    const int k = b.BlackKingSquare();
    // The rank gap keeps its sign because a White pawn checks upwards only: the king must stand
    // exactly one rank higher and one file aside.
    const int df = std::abs(FileOf(k) - FileOf(m.m_to)), dr = RankOf(k) - RankOf(m.m_to);
    std::uint8_t ucKind = PieceKind(ucMover);
    if (ucKind == FIG_PAWN) {
        if (m.PromotionKind() == 0) return dr == 1 && df == 1;
        ucKind = m.PromotionKind();
    }
    const std::uint8_t ucFrom = b.m_board[m.m_from];
    // Otherwise the mover could block its own line: a pawn promoting from e7 to e8 against a king
    // on e5 would still seem to stand between them.
    b.m_board[m.m_from] = EMPTY;  // the mover leaves its square
    bool bChecks = false;
    if (ucKind == FIG_KNIGHT) {
        // The product is 2 just for gaps of 1 and 2, the knight's jump.
        bChecks = df * std::abs(dr) == 2;
    } else {
        const bool bDiagonal = geom::SharesDiagonal(m.m_to, k), bStraight = geom::SharesFileOrRank(m.m_to, k);
        const bool bLine = (bDiagonal && (ucKind & FIG_BISHOP)) || (bStraight && (ucKind & FIG_ROOK));
        bChecks = bLine && IsLineClearBetween(b, m.m_to, k);
    }
    b.m_board[m.m_from] = ucFrom;
    return bChecks;
}

}  // namespace

// Stops at two, so a result of 2 means "two or more" and pOut needs room for two moves. Callers
// can tell none, exactly one and several apart.
std::uint8_t FindSafeWhiteChecks(TChessboard& b, TMove* pOut) {
    std::uint8_t k = 0;
    TChessboard c;
    const int bk = b.BlackKingSquare();
    if (!b.IsWhiteInCheck()) {
        TMove aChecks[kCheckingMovesCapacity];
        const std::uint8_t n = GenerateWhiteCheckingMoves(b, aChecks);
        for (std::uint8_t i = 0; i < n && k < 2; ++i) {
            const TMove& m = aChecks[i];
            const std::uint8_t ucMover = b.m_board[m.m_from];
            const int x = FindDiscoveringSlider(b, m);
            const bool bCastling = ucMover == WHITE_KING && std::abs(FileOf(m.m_from) - FileOf(m.m_to)) == 2;
            const bool bPawnToEmpty = ucMover == WHITE_PAWN && b.m_board[m.m_to] == EMPTY;
            // These moves change more than the mover's two squares suggest: another man may give
            // the check, castling moves the rook, and a pawn may take or be taken en passant. They
            // are judged on a child where the move has been made.
            if (x >= 0 || bCastling || bPawnToEmpty) {
                CopyChild(c, b);
                TMove made = m;
                if (!MakeWhiteMove(c, made)) continue;
                // The moved man need not be the checker, but a king that can simply take it still
                // spoils the check.
                if (Distance(m.m_to, bk) == 1 && !IsWhiteAttacked(c, m.m_to)) continue;
                // In a double check no other Black man can help, so it is enough that the king
                // cannot take either the moved man or the slider behind it.
                if (c.m_cBlackKingCheck == 64) {
                    if (x >= 0 && Distance(x, bk) == 1 && !IsWhiteAttacked(c, x)) continue;
                } else if (c.m_cBlackKingCheck < 64 && CanBlackTakeOn(c, c.m_cBlackKingCheck)) {
                    continue;
                }
                pOut[k++] = m;
                continue;
            }
            // Here the mover itself gives the check and nothing else opens, so a pin test and a
            // capture test on the node's board replace making the move.
            if (BreaksWhitePin(b, m.m_from, m.m_to)) continue;
            if (CanBlackCaptureWithManRemoved(b, FileOf(m.m_to), RankOf(m.m_to), m.m_from)) continue;
            pOut[k++] = m;
        }
        return k;
    }
    // The evasion generator does not select checks, so each move must first be shown to give one,
    // by discovery or directly.
    TMove aEvasions[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteCheckEvasions(b, aEvasions);
    for (std::uint8_t i = 0; i < n && k < 2; ++i) {
        const TMove& m = aEvasions[i];
        // A pawn changing file onto an empty square takes en passant. The captured pawn leaves a
        // third square, which may open a line, hence the separate discovery test.
        const bool bEnPassant = b.m_board[m.m_from] == WHITE_PAWN && FileOf(m.m_from) != FileOf(m.m_to) &&
                                b.m_board[m.m_to] == EMPTY;
        const bool bDiscovered = bEnPassant ? EnPassantGivesDiscoveredCheck(b, m) : FindDiscoveringSlider(b, m) >= 0;
        if (bDiscovered) {
            CopyChild(c, b);
            TMove made = m;
            if (!MakeWhiteMove(c, made)) continue;
            if (Distance(m.m_to, bk) == 1 && !IsWhiteAttacked(c, m.m_to)) continue;
            // As out of check: a checking man Black can take makes no safe check.
            if (c.m_cBlackKingCheck < 64 && CanBlackTakeOn(c, c.m_cBlackKingCheck)) continue;
            pOut[k++] = m;
            continue;
        }
        if (EvasionChecksDirectly(b, m)) pOut[k++] = m;
    }
    return k;
}

std::uint8_t GenerateBlackInterpositions(const TChessboard& b, int nFrom, int nTo, TMove* pOut) noexcept {
    std::uint8_t n = 0;
    // A knight's check shares no line with the king and yields no moves. A checker next to the
    // king yields none either, as the loop below has no square to visit.
    if (!geom::SharesLine(nFrom, nTo)) return 0;
    const int nStep = geom::StepTowards(nFrom, nTo);
    for (int s = nFrom + nStep; s != nTo; s += nStep) {
        std::uint8_t aPairs[64];
        const std::uint8_t nMen = ListBlackMenReachingSquare(b, FileOf(s), RankOf(s), aPairs);
        for (std::uint8_t j = 0; j < nMen; ++j) {
            const int from = SquareOf(aPairs[2 * j], aPairs[2 * j + 1]);
            if (b.m_board[from] == BLACK_PAWN && RankOf(s) == 0) {
                // One pawn gives four entries here, so FindForcedCheckLineToMate, which wants
                // exactly one defence, gives up on such a block.
                for (int nKind : {FIG_QUEEN, FIG_ROOK, FIG_BISHOP, FIG_KNIGHT}) pOut[n++] = MakeMove(from, s, nKind);
            } else {
                pOut[n++] = MakeMove(from, s);
            }
        }
    }
    return n;
}

bool IsCheckWithAtMostOneDefence(TChessboard& b, TMove& out) {
    TMove aSafe[2];
    // Two safe checks fail just as none does. out is written only when the function returns true.
    if (FindSafeWhiteChecks(b, aSafe) != 1) return false;
    TChessboard c;
    CopyChild(c, b);
    TMove made = aSafe[0];
    if (!MakeWhiteMove(c, made)) return false;
    int nFirst = -1;
    const int nFlights = LiftedBlackKingFlights(c, &nFirst);
    if (nFlights >= 2) return false;
    // A lone flight onto a square where a White man stood before the check rules the check out.
    if (nFlights == 1 && IsWhiteMan(b.m_board[nFirst])) return false;
    int nInterpositions = 0;
    const int nChecker = c.m_cBlackKingCheck;
    // Only a single check by a line piece can be blocked; for a double check, 64 skips the count.
    if (nChecker < 64 && (c.m_board[nChecker] & (FIG_BISHOP | FIG_ROOK)) != 0) {
        const int bk = c.BlackKingSquare();
        const int nStep = geom::StepTowards(nChecker, bk);
        for (int s = nChecker + nStep; s != bk; s += nStep) {
            std::uint8_t aPairs[64];
            // Counts pairs of man and square: one man able to block on two squares adds 2 and is
            // already too many.
            nInterpositions += ListBlackMenReachingSquare(c, FileOf(s), RankOf(s), aPairs);
        }
    }
    if (nFlights + nInterpositions > 1) return false;
    out = aSafe[0];
    return true;
}

bool FindForcedCheckLineToMate(TChessboard& b) {
    TMove check{};
    if (!IsCheckWithAtMostOneDefence(b, check)) return false;
    TChessboard c;
    CopyChild(c, b);
    if (!MakeWhiteMove(c, check)) return false;
    int nFirst = -1;
    const int nFlights = LiftedBlackKingFlights(c, &nFirst);
    TMove defence{};
    int d = 0;
    const int nChecker = c.m_cBlackKingCheck;
    // Blocks are sought only when the king has no flight. The test above allows one defence in
    // all, so a flight leaves no room for a block.
    if (nFlights == 0 && nChecker < 64 && (c.m_board[nChecker] & 0x0C) != 0) {
        TMove aInter[kMaxMovesPerNode];
        d = GenerateBlackInterpositions(c, nChecker, c.BlackKingSquare(), aInter);
        if (d > 0) defence = aInter[0];
    } else if (nFlights >= 1) {
        defence = MakeMove(c.BlackKingSquare(), nFirst);
        d = nFlights;
    }
    // A check with no defence at all also ends here with false; the strict edge path has already
    // asked for mate in one before calling.
    if (d != 1) return false;
    TChessboard r;
    CopyChild(r, c);
    // The defence was picked without being played, so making it is what shows whether it is legal.
    if (MakeBlackMove(r, defence, 0) != MAKE_DONE) return false;
    if (LiftedBlackKingFlights(r, nullptr) >= 2) return false;
    // The check and the reply use two plies: from 5 at the node, 3 remain, enough for a mate in
    // two; from 3, 1 remains, for a mate in one.
    if (r.m_nMoves <= 1) return IsWhiteMateInOne(r);
    return FindMateInTwoByForcingMove(r);
}

bool IsBackRankSquareSafe(TChessboard& b, int f) noexcept {
    std::uint8_t aTakers[kAttackerListCapacity];
    // Men behind a taker count as takers too: a square two men bear on is not safe.
    const std::uint8_t n = ListBlackAttackersNoKingXrayUnpinned(b, f, 7, aTakers);
    // The Black king is not among the takers listed, so this answer does not cover a capture by
    // him.
    if (n == 0) return true;
    if (n >= 2) return false;
    const int a = aTakers[0] & ATTACKER_SQUARE_MASK;
    const int wk = b.WhiteKingSquare();
    bool bKingTakes = false;
    if (Distance(wk, a) == 1) {
        // The White king is lifted so that he does not hide a Black line running through his
        // square to the taker.
        b.m_board[wk] = EMPTY;
        bKingTakes = !IsAttackedByBlack(b, FileOf(a), RankOf(a));
        b.m_board[wk] = WHITE_KING;
    }
    // While another man gives check, or two do, a capture of the taker by any man but the king
    // would leave the check standing.
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != a) return bKingTakes;
    std::uint8_t ucEntry = 0;
    return bKingTakes || FindWhiteAttackerNoKing(b, FileOf(a), RankOf(a), &ucEntry);
}

bool IsBackRankSquareSafeWithSquareEmptied(TChessboard& b, int f, int q) noexcept {
    const std::uint8_t ucMan = b.m_board[q];
    // A man about to leave q, such as a pawn below the eighth rank, may be blocking attackers on
    // either side; the test must see the board without it.
    b.m_board[q] = EMPTY;
    const bool bSafe = IsBackRankSquareSafe(b, f);
    b.m_board[q] = ucMan;
    return bSafe;
}

bool HasDoubleCheckLeavingFewFlights(TChessboard& b) {
    // A double check needs a line piece behind the mover, and a White king in double check must
    // move himself, which cannot give one.
    if (b.m_cWhiteKingCheck == 64 || b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops == 0) return false;
    // Every double check comes from a checking move; only those are made.
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t n = GenerateWhiteCheckingMoves(b, aChecks);
    TChessboard c;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(c, b);
        TMove m = aChecks[i];
        // Refused moves and single checks are both skipped. The child is copied afresh for each
        // move, so nothing carries over.
        if (!MakeWhiteMove(c, m) || c.m_cBlackKingCheck != 64) continue;
        if (LiftedBlackKingFlights(c, nullptr) < 3) return true;
    }
    return false;
}

}  // namespace tarnwick
