/*
 * Tries White's checking moves one by one on a local copy of the node and judges each resulting
 * position. One loop serves the checks of a single man, another those of all White men; both turn
 * a Black-to-move node into a pass child first and then call themselves once. The copy's parent
 * pointer leads back to the tested node, because the repetition filter climbs that chain. The test
 * for a capturable moved man uses the same safety judgement on a move already made.
 */
#include "core/safe_moves.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

// First and NoRepeat stop at the first safe check, AnyCheck at the first check of any sort, and
// Count runs through the whole list.
enum class TSafeKind { First, NoRepeat, AnyCheck, Count };

// A move of the line is reversible: the man it put on its to-square is no pawn, and it captured
// nothing (or was a pass).
bool IsReversible(const TChessboard& n) noexcept {
    // The root has no parent and counts as irreversible, which is what ends the climb in
    // RepeatsEarlierPosition.
    const TChessboard* p = n.m_pParent;
    if (!p) return false;
    const TMove& m = n.m_lastMove;
    if (m.m_to >= 64) return false;
    if ((n.m_board[m.m_to] & 0x3F) == FIG_PAWN) return false;
    // In a pass the to-square holds the man's own code in the parent, so it needs its own
    // exception from the capture test.
    return p->m_board[m.m_to] == EMPTY || m.m_from == m.m_to;
}

// Covers the moves from n up to the root's first child; the root's own last move is not looked at.
bool LineArrivedOn(const TChessboard& n, int nSq) noexcept {
    for (const TChessboard* p = &n; p->m_pParent; p = p->m_pParent)
        if (p->m_lastMove.m_to == nSq) return true;
    return false;
}

// Gives 2 for the a8 rook plus 1 for the h8 rook, so 3 means both. A king or rook that left and
// came back has arrived on its home square and loses the right. The caller must have checked that
// the king stands on e8 in n and in the root.
int BlackCastlingRights(const TChessboard& n, const TChessboard& root) noexcept {
    if (LineArrivedOn(n, 60)) return 0;
    int v = 0;
    if (n.m_board[56] == BLACK_ROOK && root.m_board[56] == BLACK_ROOK && !LineArrivedOn(n, 56)) v += 2;
    if (n.m_board[63] == BLACK_ROOK && root.m_board[63] == BLACK_ROOK && !LineArrivedOn(n, 63)) v += 1;
    return v;
}

bool HasBlackCastlingShape(const TChessboard& n) noexcept {
    return n.m_board[60] == BLACK_KING && (n.m_board[56] == BLACK_ROOK || n.m_board[63] == BLACK_ROOK);
}

// Compares the squares only; the side to move is checked separately by the caller.
bool SameBoard(const TChessboard& a, const TChessboard& b) noexcept {
    for (int i = 0; i < 64; ++i)
        if (a.m_board[i] != b.m_board[i]) return false;
    return true;
}

// The shared body of the four tests; returns the count of hits (at most 1 unless kind is Count).
unsigned SafeMoveTest(TChessboard& b, int nSq, TSafeKind eKind, std::uint16_t nSearchPlies) noexcept {
    if (!b.WhiteToMove()) {
        if (b.IsBlackInCheck()) return 0;  // no pass is possible: no safe move is claimed
        TChessboard child;
        MakeBlackPassChild(b, child);
        // After the pass the repetition filter is not applied.
        return SafeMoveTest(child, nSq, eKind == TSafeKind::NoRepeat ? TSafeKind::First : eKind, nSearchPlies);
    }
    TMove aMoves[kCheckingMovesCapacity];
    const std::uint8_t n = ListCheckingMovesOfMan(b, nSq, aMoves);
    unsigned nCount = 0;
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        // Each try needs a fresh copy, since the move before it has changed the child.
        child = b;
        child.m_pParent = &b;
        TMove m = aMoves[i];
        m.m_score = 0;
        if (!MakeWhiteMove(child, m)) continue;
        if (eKind == TSafeKind::AnyCheck) {
            if (child.IsBlackInCheck()) return 1;
            continue;
        }
        // The filter comes before the safety test, so a repeating check neither answers nor is
        // counted.
        if (eKind == TSafeKind::NoRepeat && RepeatsEarlierPosition(child, nSearchPlies)) continue;
        if (IsSafeCheck(child, m.m_to)) {
            if (eKind != TSafeKind::Count) return 1;
            ++nCount;
        }
    }
    return nCount;
}

}  // namespace

std::uint8_t ListCheckingMovesOfMan(TChessboard& b, int nSq, TMove* pOut) noexcept {
    return GenerateWhiteCheckingMovesOfMan(b, nSq, pOut);
}

bool IsSafeCheck(TChessboard& c, int nSq) noexcept {
    const int tf = FileOf(nSq), tr = RankOf(nSq);
    const int kf = c.m_cBlackKingFile, kr = c.m_cBlackKingRank;
    const int dx = kf > tf ? kf - tf : tf - kf, dy = kr > tr ? kr - tr : tr - kr;
    const int d = dx > dy ? dx : dy;
    const std::uint8_t ucCheck = c.m_cBlackKingCheck;
    // In this branch any Black capture on nSq spoils the check. Otherwise another man gives it,
    // and taking the moved man with a piece would leave that check standing, so only the king's
    // capture matters.
    if ((ucCheck & 0x80) || ucCheck == nSq) {
        if (d <= 1 && !IsAttackedByWhite(c, tf, tr)) return false;
        std::uint8_t ucEntry = 0;
        if (FindBlackAttackerNoKing(c, tf, tr, &ucEntry)) return false;
        if (c.m_board[nSq] != WHITE_PAWN) return true;
        const TMove& last = c.m_lastMove;
        // After e2-e4 (12 to 28, difference 16) a Black pawn on d4 (27) or f4 (29) could take en
        // passant on e3 (20). The check stays safe only if each such capture would expose the
        // Black king.
        const bool bDoubleStep = last.m_to == nSq && tr == 3 && nSq - last.m_from == 16 && !(c.m_nMoves & 1);
        if (!bDoubleStep) return true;
        if (tf > 0 && c.m_board[nSq - 1] == BLACK_PAWN) {
            const TMove ep = MakeMove(nSq - 1, nSq - 8);
            if (!IsBlackMoveExposingKing(c, &ep)) return false;
        }
        // On the h-file nSq + 1 would wrap round: h4 is 31 and 32 is a5.
        if (tf == 7) return true;
        if (c.m_board[nSq + 1] != BLACK_PAWN) return true;
        const TMove ep = MakeMove(nSq + 1, nSq - 8);
        return IsBlackMoveExposingKing(c, &ep);
    }
    if (d != 1) return true;
    const int K = c.BlackKingSquare();
    // With the king lifted, White lines through its square reach the moved man too. The king must
    // be back before returning, as the caller goes on using the node.
    c.m_board[K] = EMPTY;
    const bool bCovered = IsAttackedByWhiteScan(c, tf, tr);
    c.m_board[K] = BLACK_KING;
    return bCovered;
}

bool RepeatsEarlierPosition(const TChessboard& c, std::uint16_t nSearchPlies) noexcept {
    const TChessboard* pCand = &c;
    // The first candidate is four plies up, the later ones two further each.
    int nSteps = 4;
    const TChessboard* pRoot = c.RootNode();
    while (true) {
        for (int i = 0; i < nSteps; ++i) {
            if (!IsReversible(*pCand)) return false;
            pCand = pCand->m_pParent;
        }
        nSteps = 2;
        if (SameBoard(c, *pCand)) {
            bool bMatch = true;
            // If the king was not on e8 in the root, Black has no castling right in either
            // position and there is nothing to compare.
            if (HasBlackCastlingShape(c) && HasBlackCastlingShape(*pCand) && pRoot->m_board[60] == BLACK_KING)
                bMatch = BlackCastlingRights(c, *pRoot) == BlackCastlingRights(*pCand, *pRoot);
            // The first full match decides. With c at 4 and the candidate at 8, nSearchPlies 9
            // gives true and 7 gives false. A match that fails only on castling rights lets the
            // climb go on.
            if (bMatch)
                return pCand->m_nMoves != 0 && (pCand->m_nMoves & 1) == (c.m_nMoves & 1) &&
                       pCand->m_nMoves <= nSearchPlies;
        }
    }
}

namespace {

bool SafeWhiteCheckTest(TChessboard& b, bool bNoRepeat, std::uint16_t nSearchPlies) noexcept {
    if (!b.WhiteToMove()) {
        if (b.IsBlackInCheck()) return false;
        TChessboard child;
        MakeBlackPassChild(b, child);
        // The repetition filter is dropped after the pass, so the plies value is not read.
        return SafeWhiteCheckTest(child, false, 0);
    }
    TMove aMoves[kCheckingMovesCapacity];
    const std::uint8_t n = GenerateWhiteCheckingMoves(b, aMoves);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        child = b;
        child.m_pParent = &b;
        TMove m = aMoves[i];
        m.m_score = 0;
        if (!MakeWhiteMove(child, m)) continue;
        if (bNoRepeat && RepeatsEarlierPosition(child, nSearchPlies)) continue;
        if (IsSafeCheck(child, m.m_to)) return true;
    }
    return false;
}

}  // namespace

bool HasSafeWhiteCheck(TChessboard& b) noexcept { return SafeWhiteCheckTest(b, false, 0); }

bool HasSafeWhiteCheckNoRepetition(TChessboard& b, std::uint16_t nSearchPlies) noexcept {
    return SafeWhiteCheckTest(b, true, nSearchPlies);
}

bool HasSafeMove(TChessboard& b, int nSq) noexcept { return SafeMoveTest(b, nSq, TSafeKind::First, 0) != 0; }

bool HasSafeMove2(TChessboard& b, int nSq, std::uint16_t nSearchPlies) noexcept {
    return SafeMoveTest(b, nSq, TSafeKind::NoRepeat, nSearchPlies) != 0;
}

bool HasSafeMove3(TChessboard& b, int nSq) noexcept { return SafeMoveTest(b, nSq, TSafeKind::AnyCheck, 0) != 0; }

std::uint8_t HasSafeMove4(TChessboard& b, int nSq) noexcept {
    // The move count is itself a std::uint8_t, so the cast cannot lose hits.
    return std::uint8_t(SafeMoveTest(b, nSq, TSafeKind::Count, 0));
}

bool WhiteQueenHasSafeMove(TChessboard& b) noexcept {
    for (int s = 0; s < 64; ++s) {
        if (b.m_board[s] != WHITE_QUEEN) continue;
        if (!b.WhiteToMove() && (b.m_cBlackKingCheck == s || b.m_cBlackKingCheck == CHECK_DOUBLE)) continue;
        if (HasSafeMove(b, s)) return true;
    }
    return false;
}

bool IsMovedManCapturable(TChessboard& n) noexcept {
    const TChessboard* p = n.m_pParent;
    if (!p) return false;
    const int T = n.m_lastMove.m_to;
    if (T >= 64) return false;
    const std::uint8_t ucMan = n.m_board[T];
    if (ucMan == WHITE_KING || ucMan == WHITE_PAWN) return false;
    const int nHeavy = n.m_nWhiteQueens + n.m_nWhiteRooks;
    // Two rooks with two minor pieces (2 > 1 and 4 > 3) give false; two rooks with one bishop (3)
    // go on.
    if (nHeavy > 1 && nHeavy + n.m_nWhiteBishops + n.m_nWhiteKnights > 3) return false;
    const std::uint8_t ucTaken = p->m_board[T];
    if ((ucTaken & FIG_KIND_MASK) >= FIG_BISHOP) return false;
    if (ucTaken && !n.m_lastMove.IsPass() && KingDistance(T, n.BlackKingSquare()) == 1) return false;
    // IsSafeCheck may lift the Black king for a moment, which is why n is not const.
    return !IsSafeCheck(n, T);
}

}  // namespace tarnwick
