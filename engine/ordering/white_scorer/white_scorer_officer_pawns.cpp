/*
 * Answers small tactical questions about White's king and officers against Black pawns by a short
 * full-width search. RateWhiteToMove and RateBlackToMove call each other with one ply less each
 * time: White needs one move that works, Black must fail with every reply. The squares of the pawn
 * and of the man travel as arguments, so the search follows both as they move.
 * RateOfficerAgainstPawn is the guarded entry; the two-pawn test builds on it, while the race test
 * leans on the pawn-run tests and the front threats.
 */
#include "engine/ordering/white_scorer/white_scorer_officer_pawns.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/ordering/replies/pawn_threat_lists.h"
#include "engine/ordering/white_scorer/white_scorer_pawn_runs.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

constexpr int kMoveRoom = int(kMaxMovesPerNode) + 8;

[[nodiscard]] bool IsOfficerCode(std::uint8_t c) noexcept {
    return c == WHITE_QUEEN || c == WHITE_ROOK || c == WHITE_BISHOP || c == WHITE_KNIGHT;
}

// The squares strictly between two squares on one line are empty.
[[nodiscard]] bool IsLineClearBetween(const TChessboard& b, int a, int c) noexcept {
    // Both squares must share a rank, file or diagonal, because the walk ends only on c; otherwise
    // it would step off the board.
    const int df = Sign(FileOf(c) - FileOf(a)), dr = Sign(RankOf(c) - RankOf(a));
    for (int x = FileOf(a) + df, y = RankOf(a) + dr; x != FileOf(c) || y != RankOf(c); x += df, y += dr)
        if (b.m_board[SquareOf(x, y)] != EMPTY) return false;
    return true;
}

// The officer on nMan attacks nPawn now: along its lines over empty squares, or by a jump.
[[nodiscard]] bool OfficerAttacksNow(const TChessboard& b, int nMan, int nPawn) noexcept {
    const int df = Abs(FileOf(nMan) - FileOf(nPawn)), dr = Abs(RankOf(nMan) - RankOf(nPawn));
    const std::uint8_t c = b.m_board[nMan];
    const bool bStraight = (df == 0) != (dr == 0), bDiagonal = df == dr && df != 0;
    switch (c) {
    case WHITE_KNIGHT: return df * dr == 2;
    case WHITE_BISHOP: return bDiagonal && IsLineClearBetween(b, nMan, nPawn);
    case WHITE_ROOK: return bStraight && IsLineClearBetween(b, nMan, nPawn);
    case WHITE_QUEEN: return (bStraight || bDiagonal) && IsLineClearBetween(b, nMan, nPawn);
    default: return false;
    }
}

// Taking from nMan onto nPawn keeps the White king covered.
[[nodiscard]] bool CaptureKeepsKingCovered(const TChessboard& b, int nMan, int nPawn) noexcept {
    const int f = FileOf(nMan), r = RankOf(nMan);
    if (b.m_board[nMan] == WHITE_KNIGHT) return !IsWhiteManPinned(b, f, r);
    const int kf = b.m_cWhiteKingFile, kr = b.m_cWhiteKingRank;
    const int df = f - kf, dr = r - kr;
    const bool bOnKingLine = df == 0 || dr == 0 || Abs(df) == Abs(dr);
    if (!bOnKingLine) return true;
    // The cross product tells whether pawn and man lie on one line through the king, the signs
    // whether they are on the same side of it. King e1, rook e4, pawn e7: 0 * 3 == 6 * 0 and the
    // signs agree, so even a pinned rook may capture.
    const bool bStays = (FileOf(nPawn) - kf) * dr == (RankOf(nPawn) - kr) * df &&
                        Sign(FileOf(nPawn) - kf) == Sign(df) && Sign(RankOf(nPawn) - kr) == Sign(dr);
    return bStays || !IsPinnedToWhiteKing(b, f, r);
}

int RateWhiteToMove(TChessboard& node, int P, int M, int k);

int RateBlackToMove(TChessboard& node, int P, int M, int k) {
    if (node.m_board[P] != BLACK_PAWN) return 0;
    if (node.m_nMoves <= 0 || k <= 0) return 0;
    TMove aReplies[kMoveRoom];
    const int n = GenerateBlackReplyList(node, aReplies);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove reply = aReplies[i];
        const std::int8_t nMade = MakeBlackMove(child, reply, 0);
        if (nMade == MAKE_REFUSED) continue;
        if (nMade == MAKE_HOPELESS) return 0;
        if ((aReplies[i].m_to & 63) == M || node.m_board[M] == EMPTY) return 0;
        // When the pawn itself moved, the search goes on against its new square; otherwise White
        // would be rated against an empty one.
        const int P2 = (aReplies[i].m_from & 63) == P ? (aReplies[i].m_to & 63) : P;
        if (RateWhiteToMove(child, P2, M, k - 1) == 0) return 0;
    }
    return 1;
}

int RateWhiteToMove(TChessboard& node, int P, int M, int k) {
    const std::uint8_t ucMan = node.m_board[M];
    if (ucMan == WHITE_KING) {
        const int d = KingDistance(M, P);
        if (d == 1) {
            // The king is lifted while the pawn's guards are looked up, since it could hide a
            // Black line piece behind it. It must be back on the board before the return.
            node.m_board[M] = EMPTY;
            const bool bDefended = IsAttackedByBlack(node, FileOf(P), RankOf(P));
            node.m_board[M] = WHITE_KING;
            return bDefended ? 0 : 1;
        }
        // A pawn two squares away needs k above 1, one move for the step and one for the capture;
        // from three away the two White moves in k = 3 do not suffice.
        if (d >= 3 || k <= 1 || node.m_nMoves <= 0) return 0;
        TSquareList between;
        (void)GetKingStepSquaresBetween(M, P, between);
        for (const std::uint8_t S : between) {
            if (IsWhiteMan(node.m_board[S])) continue;
            node.m_board[M] = EMPTY;
            const bool bAttacked = IsAttackedByBlack(node, FileOf(S), RankOf(S));
            node.m_board[M] = WHITE_KING;
            if (bAttacked) continue;
            TChessboard& child = PrepareChild(node);
            TMove step = MakeMove(M, S);
            if (MakeWhiteMove(child, step) && RateBlackToMove(child, P, S, k - 1) == 1) return 1;
        }
        return 0;
    }
    if (!IsOfficerCode(ucMan)) return 0;
    // Last White move: the officer must take now. A guard other than the king refutes it at once.
    // A Black king beside the pawn refutes it unless a second White man backs the capture, as the
    // list counts the capturing officer too.
    if (k <= 1) {
        if (IsAttackedByBlackExceptKing(node, FileOf(P), RankOf(P))) return 0;
        if (KingDistance(node.BlackKingSquare(), P) == 1) {
            std::uint8_t aList[kAttackerListCapacity];
            if (ListWhiteAttackersXray(node, FileOf(P), RankOf(P), aList) <= 1) return 0;
        }
        if (!OfficerAttacksNow(node, M, P)) return 0;
        return CaptureKeepsKingCovered(node, M, P) ? 1 : 0;
    }
    if (node.m_nMoves <= 0) return 0;
    TMove aMoves[kMoveRoom];
    int n = 0;
    if (node.IsWhiteInCheck()) {
        TMove aAll[kMoveRoom];
        const int nAll = GenerateWhiteCheckEvasions(node, aAll);
        for (int i = 0; i < nAll; ++i)
            if ((aAll[i].m_from & 63) == M) aMoves[n++] = aAll[i];
    } else {
        n = GenerateWhiteManMoves(node, M, aMoves);
    }
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove move = aMoves[i];
        if (!MakeWhiteMove(child, move)) continue;
        const int t = aMoves[i].m_to & 63;
        if (t != P) {
            if (RateBlackToMove(child, P, t, k - 1) == 1) return 1;
            continue;
        }
        const int pf = FileOf(P), pr = RankOf(P);
        const bool bNextToKing = KingDistance(child.BlackKingSquare(), P) == 1;
        // The pawn is taken, and the capture stands if Black cannot take back. Without a check, or
        // with the check given from P itself, both the king and the other Black men come into
        // question; the king may retake only where White does not cover the square.
        if (!child.IsBlackInCheck() || child.m_cBlackKingCheck == P) {
            std::uint8_t ucEntry = 0;
            const bool bRetake = (bNextToKing && !IsAttackedByWhite(child, pf, pr)) || FindBlackAttackerNoKing(child, pf, pr, &ucEntry);
            if (!bRetake) return 1;
        } else {
            // The check comes from another square, so only the king's own retake is tested. The
            // king is lifted for the scan because it may block a White line to P that runs through
            // its square.
            if (!bNextToKing) return 1;
            const int bk = child.BlackKingSquare();
            child.m_board[bk] = EMPTY;
            const bool bCovered = IsAttackedByWhiteScan(child, pf, pr);
            child.m_board[bk] = BLACK_KING;
            if (bCovered) return 1;
        }
    }
    return 0;
}

// The officer's square: queen, else rook, else bishop, else knight.
[[nodiscard]] int FindOnlyOfficer(const TChessboard& node) noexcept {
    for (const std::uint8_t c : {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT})
        for (int sq = 0; sq < 64; ++sq)
            if (node.m_board[sq] == c) return sq;
    return 255;
}

}  // namespace

int RateOfficerAgainstPawn(TChessboard& node, int nPawn, int nMan, int nPlies) {
    if (!node.m_pSearchData || nPawn < 0 || nPawn >= 64 || nMan < 0 || nMan >= 64) return 0;
    return node.WhiteToMove() ? RateWhiteToMove(node, nPawn, nMan, nPlies) : RateBlackToMove(node, nPawn, nMan, nPlies);
}

bool CanKingAndOfficerStopTwoPawns(TChessboard& node, const TSquareList& list) {
    if (list.Size() < 2) return false;
    int nPawns = 0;
    for (const std::uint8_t s : list)
        if (s < 64 && node.m_board[s] == BLACK_PAWN) ++nPawns;
    if (nPawns != 2) return false;
    const int O = FindOnlyOfficer(node);
    // The parity gives White the last move: 3 is move, reply, capture; 2 is reply, capture.
    const int d = node.WhiteToMove() ? 3 : 2;
    const int wk = node.WhiteKingSquare();
    bool bKingGiven = false, bOfficerGiven = false;
    for (const std::uint8_t s : list) {
        if (s >= 64 || node.m_board[s] != BLACK_PAWN) continue;
        // The pawns are shared out in list order and not reassigned: the king gets the first one
        // it wins, the officer another. A pawn that finds no taker ends the test, so one man able
        // to win both is not enough.
        if (!bKingGiven && KingDistance(wk, s) <= 2 && RateOfficerAgainstPawn(node, s, wk, d) == 1)
            bKingGiven = true;
        else if (!bOfficerGiven && O != 255 && RateOfficerAgainstPawn(node, s, O, d) == 1)
            bOfficerGiven = true;
        else
            return false;
    }
    return bKingGiven && bOfficerGiven;
}

bool FacesDangerousBlackPawn(TChessboard& node, int nFrom, int nTo) {
    TSquareList front;
    ListFrontBlackPawnThreats(node, front);
    if (front.Size() == 0) return false;
    const int tf = FileOf(nTo), fr = RankOf(nFrom);
    if (tf == 0 || tf == 7) {
        // A push from a4 to a5 has from-rank 3, so the mirrored square is h5 (file 7, rank 4); it
        // must hold a Black pawn that is also in the front list.
        const int q = SquareOf(7 - tf, 7 - fr);
        return node.m_board[q] == BLACK_PAWN && front.Contains(std::uint8_t(q));
    }
    for (const std::uint8_t q : front) {
        if (FileOf(q) != tf || RankOf(q) < 1 || RankOf(q) > fr - 1) continue;
        bool bClear = true;
        for (int y = RankOf(q) + 1; y < fr && bClear; ++y) bClear = node.m_board[SquareOf(tf, y)] == EMPTY;
        if (bClear) return true;
    }
    return false;
}

bool BlackPawnWinsRace(TChessboard& node, int nPawn) {
    const int r = RankOf(nPawn);
    // A Black pawn on rank r needs r steps, so a White pawn must stand on rank 7 - r or higher to
    // keep pace. For a Black pawn on a3 (r = 2) the scan starts at a6.
    for (int sq = SquareOf(0, 7 - r); sq < 56; ++sq) {
        if (node.m_board[sq] != WHITE_PAWN || !CanWhitePawnOutrunDefence(node, FileOf(sq), RankOf(sq))) continue;
        if (RankOf(sq) > 7 - r) return false;
        const int f = FileOf(sq);
        // With equal steps left, the next step is looked at: a capture towards the a-file first,
        // then one to the other side, then the push. It stays -1 when the pawn has no step, and
        // the pawn is then passed over.
        int e = -1;
        if (f > 0 && IsBlackMan(node.m_board[sq + 7]))
            e = sq + 7;
        else if (f < 7 && IsBlackMan(node.m_board[sq + 9]))
            e = sq + 9;
        else if (node.m_board[sq + 8] == EMPTY)
            e = sq + 8;
        if (e >= 0 && FacesDangerousBlackPawn(node, sq, e)) return false;
    }
    if (node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights != 0 &&
        CanWhiteStopBlackPawn(node, nPawn))
        return false;
    return true;
}

}  // namespace tarnwick
