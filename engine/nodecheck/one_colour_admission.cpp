/*
 * Answers four yes-or-no questions about a node, on its pawns, one square near the Black king and
 * White's knights, and hands the answers to the search as a table of function pointers. The pawn,
 * square and knight tests do not call each other, so a caller may ask them in whatever order it
 * likes. They share no state of their own: what they use is the node's board, its king
 * coordinates, its cached knight squares and, for the square test, its chain of parent nodes. Each
 * test leaves at the first man or condition that settles the answer.
 */
#include "engine/nodecheck/one_colour_admission.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/pins.h"
#include "core/types.h"
#include "engine/search/modes/one_colour_mode.h"

namespace tarnwick {

namespace {

[[nodiscard]] constexpr bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }
// One step along a file or rank flips the result and a diagonal step keeps it: (4,7) gives 1,
// (4,6) gives 0, (5,6) gives 1.
[[nodiscard]] constexpr int Parity(int f, int r) noexcept { return (f + r) & 1; }

// A pinned Black pawn may still take along its pin line (it takes the pinner or moves towards it).
[[nodiscard]] bool BlackPawnMayTake(const TChessboard& node, int f, int r, int tf) noexcept {
    // Callers keep tf within 0 to 7 and r at 1 or more, so the index stays on the board.
    if (!IsWhiteMan(node.m_board[tf + 8 * (r - 1)])) return false;
    if (!IsPinnedToBlackKing(node, f, r)) return true;
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    // Pinned on a diagonal, it may take only along it, away from its king.
    if (Abs(f - kf) != Abs(r - kr)) return false;
    // Black pawns move down the ranks, so the king must stand above the pawn. With the king on
    // (4,7) and the pawn on (5,6), taking on file 6 passes (1 == 1) and on file 4 fails.
    return Sign(r - kr) == -1 && tf - f == Sign(f - kf);
}

// The White attacker entries of a square (x-ray entries included).
[[nodiscard]] int WhiteCover(const TChessboard& node, int f, int r, std::uint8_t* pList) noexcept {
    // Returns the number of entries and leaves them in pList, which needs room for
    // kAttackerListCapacity; mask an entry with ATTACKER_SQUARE_MASK to get its square.
    return ListWhiteAttackersXray(node, f, r, pList);
}

}  // namespace

bool AreBlackPawnsFixedOnColour(const TChessboard& node, int nColour) noexcept {
    if (node.m_nWhitePawns == 0 && node.m_nBlackPawns == 0) return true;
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    for (int s = 8; s < 56; ++s) {
        if (!IsBlackPawn(node.m_board[s])) continue;
        const int f = FileOf(s), r = RankOf(s);
        // A pawn that passes here stands off nColour, so a single step would land on it; the rest
        // of the loop has to rule that step out.
        if (Parity(f, r) == nColour) return false;
        const std::uint8_t ucAhead = node.m_board[s - 8];
        if (IsBlackMan(ucAhead)) continue;
        if (IsWhiteMan(ucAhead)) {
            // A White man blocks the pawn only while Black cannot take him and reopen the file.
            if (IsAttackedByBlack(node, f, r - 1)) return false;
            continue;
        }
        if ((f > 0 && BlackPawnMayTake(node, f, r, f - 1)) || (f < 7 && BlackPawnMayTake(node, f, r, f + 1))) return false;
        // Pinned along a rank or a diagonal the pawn cannot step; along the king's file it can.
        const bool bOnKingLine = (r == kr) || (Abs(f - kf) == Abs(r - kr));
        if (f != kf && bOnKingLine && IsPinnedToBlackKing(node, f, r)) continue;
        // A step onto a square that White attacks and Black does not cover would just lose the
        // pawn, so it counts as fixed.
        if (IsAttackedByWhite(node, f, r - 1) && !IsAttackedByBlack(node, f, r - 1)) continue;
        return false;
    }
    for (int s = 8; s < 56; ++s) {
        if (node.m_board[s] != WHITE_PAWN) continue;
        const int f = FileOf(s), r = RankOf(s);
        if (Parity(f, r) != nColour) return false;
        if (IsBlackPawn(node.m_board[s + 8])) continue;
        // Ranks count from 0: a pawn without a Black pawn in front fails on its starting rank and
        // on ranks 5 and 6, and passes on 2 to 4.
        if (r == 1 || r >= 5) return false;
    }
    return true;
}

bool TestSquareNearBlackKing(const TChessboard& node, int nSquare) noexcept {
    const int f = FileOf(nSquare), r = RankOf(nSquare);
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    if (Abs(f - kf) > 1 || Abs(r - kr) > 1) return true;
    // The look back needs three plies played since the root, for example 5 root moves with 2 left.
    if (node.m_nRootMoves >= node.m_nMoves + 3) {
        const TChessboard* pParent = node.m_pParent;
        const TChessboard* pGrand = pParent ? pParent->m_pParent : nullptr;
        // White's last move put a man on the square, empty before: the bishop just took it.
        if (pParent && pGrand && pParent->m_lastMove.m_to == nSquare && pGrand->m_board[nSquare] == EMPTY) return true;
        // Black's king had moved freely (not out of check) the move before.
        if (pGrand && pGrand->m_pParent) {
            // The grandparent's last move is Black's previous one; the mask keeps the index within
            // the board.
            const int t = pGrand->m_lastMove.m_to & 63;
            if (pGrand->m_board[t] == BLACK_KING && !pGrand->m_pParent->IsBlackInCheck()) return true;
        }
    }
    // Among the king's neighbours only those beside, above or below him differ in colour, so a
    // diagonal neighbour fails even when White attacks it.
    return IsAttackedByWhite(node, f, r) && Parity(f, r) != Parity(kf, kr);
}

TKnightApproach GetKnightApproachSquares(int nKnight, int nTarget) noexcept {
    const int tf = FileOf(nTarget), tr = RankOf(nTarget);
    const int df = FileOf(nKnight) - tf, dr = RankOf(nKnight) - tr;
    const int sdf = Sign(df), sdr = Sign(dr);
    const int a = Abs(df), b = Abs(dr);
    int aF[2], aR[2], n = 0;
    auto add = [&](int ff, int rr) {
        aF[n] = ff;
        aR[n] = rr;
        ++n;
    };
    // The empty branch leaves n at 0 for a distant knight and for the 3-by-3 offset; a knight on
    // the target itself matches no branch and also gets none.
    if (a > 3 || b > 3 || a + b > 5) {
    } else if (a == 1 && b == 0) {
        add(tf - sdf, tr - 1), add(tf - sdf, tr + 1);
    } else if (a == 0 && b == 1) {
        add(tf - 1, tr - sdr), add(tf + 1, tr - sdr);
    } else if (a == 1 && b == 1) {
        add(tf, tr - dr), add(tf - df, tr);
    } else if (a == 2 && b == 0) {
        add(tf, tr - 1), add(tf, tr + 1);
    } else if (a == 0 && b == 2) {
        add(tf - 1, tr), add(tf + 1, tr);
    } else if (a == 0 && b == 3) {
        add(tf - 1, tr + sdr), add(tf + 1, tr + sdr);
    } else if ((a == 1 && b == 2) || (a == 2 && b == 1) || (a == 3 && b == 0)) {
        add(tf + sdf, tr - 1), add(tf + sdf, tr + 1);
    } else if (a == 2 && b == 2) {
        add(tf, tr + sdr), add(tf + sdf, tr);
    } else if (a == 1 && b == 3) {
        add(tf, tr + sdr);
    } else if (a == 3 && b == 1) {
        add(tf + sdf, tr);
    } else if ((a == 2 && b == 3) || (a == 3 && b == 2)) {
        add(tf + sdf, tr + sdr);
    }
    TKnightApproach out;
    // Dropping squares can leave none: a knight on (4,6) with the target on (4,7) yields only rank
    // 8.
    for (int i = 0; i < n; ++i)
        if (OnBoard(aF[i], aR[i])) out.m_aSquares[out.m_nCount++] = std::uint8_t(aF[i] + 8 * aR[i]);
    return out;
}

bool CanWhiteKnightsApproachBlackKing(const TChessboard& node) noexcept {
    if (!node.m_bWhitePieceSquaresValid) return false;
    std::uint8_t aList[kAttackerListCapacity];
    for (int k = 0; k < node.m_nWhiteKnights && k < 2; ++k) {
        const TKnightApproach approach = GetKnightApproachSquares(node.m_whiteKnightSquares[k], node.BlackKingSquare());
        if (approach.m_nCount == 0) return false;
        bool bOpen = false;
        for (int i = 0; i < approach.m_nCount && !bOpen; ++i) {
            const int s = approach.m_aSquares[std::size_t(i)];
            const std::uint8_t c = node.m_board[s];
            // The bishop does not close a square because the mode lifts it off. The count includes
            // the knight's own cover when it can jump there, so one further White man is enough to
            // close it.
            const bool bClosed = (IsBlackMan(c) && c != BLACK_BISHOP) || WhiteCover(node, FileOf(s), RankOf(s), aList) >= 2;
            bOpen = !bClosed;
        }
        if (!bOpen) return false;
    }
    return true;
}

bool AreWhiteKnightsNearBlackKing(const TChessboard& node) noexcept {
    if (node.m_nWhiteKnights > 2) return false;  // their squares are not cached
    std::uint8_t aList[kAttackerListCapacity];
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    for (int k = 0; k < node.m_nWhiteKnights; ++k) {
        const int n = node.m_whiteKnightSquares[k];
        const int f = FileOf(n), r = RankOf(n);
        auto passes = [&](int ff, int rr) {
            if (!OnBoard(ff, rr)) return false;
            // The count is tested first because aList[0] holds an entry only when something covers
            // the square.
            return WhiteCover(node, ff, rr, aList) == 1 && (aList[0] & ATTACKER_SQUARE_MASK) == n;
        };
        const int df = kf - f, dr = kr - r;
        const int sdf = Sign(df), sdr = Sign(dr);
        const int a = Abs(df), b = Abs(dr);
        if (a > 3 || b > 3 || (a == 3 && b == 3)) return false;
        bool bPass;
        if (a == 0) {
            // On the king's file the knight jumps two ranks towards him: from (4,4) with the king
            // on (4,7), m is 6 and the jumps are (3,6) and (5,6). From (4,6) m would be 8, so the
            // test fails.
            const int m = r + 2 * sdr;
            if (m < 0 || m > 7) return false;
            bPass = (f > 0 && passes(f - 1, m)) || passes(f + 1, m);
        } else if (b == 0) {
            const int m = f + 2 * sdf;
            if (m < 0 || m > 7) return false;
            bPass = (r > 0 && passes(m, r - 1)) || passes(m, r + 1);
        } else if (a == 3 || b == 3) {
            // At distance 3 the long leg of the jump must run along that axis to land beside the
            // king: from (1,5) with the king on (4,7) it reaches (3,6).
            bPass = a == 3 ? passes(f + 2 * sdf, r + sdr) : passes(f + sdf, r + 2 * sdr);
        } else {
            // With both distances 1 or 2, either jump will do; one that leaves the board is
            // refused by passes.
            bPass = passes(f + sdf, r + 2 * sdr) || passes(f + 2 * sdf, r + sdr);
        }
        if (!bPass) return false;
    }
    return true;
}

// GetKnightApproachSquares gets no entry, since CanWhiteKnightsApproachBlackKing calls it
// directly. A changed signature in one of the four tests must be matched in its hook field.
void InstallOneColourAdmission() noexcept {
    TOneColourAdmissionHooks h;
    h.fnAreBlackPawnsFixedOnColour = &AreBlackPawnsFixedOnColour;
    h.fnTestSquareNearBlackKing = &TestSquareNearBlackKing;
    h.fnCanWhiteKnightsApproachBlackKing = &CanWhiteKnightsApproachBlackKing;
    h.fnAreWhiteKnightsNearBlackKing = &AreWhiteKnightsNearBlackKing;
    SetOneColourAdmissionHooks(h);
}

}  // namespace tarnwick
