/*
 * Answers questions about what Black can still do by generating moves, filtering out illegal ones
 * and, where more is needed, playing them on child boards. The three mobility tests share one
 * collector that plays a White pass first when White is to move; they differ only in which men
 * they ask about. The mate-avoidance test recurses, alternating sides and spending one ply per
 * half-move, and uses the small capture helpers at the top to judge whether a check can be
 * answered.
 */
#include "engine/heuristics/positions/black_mobility.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/safe_moves.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// Order of the kinds onto a square: knights, line pieces, pawns, the king.
[[nodiscard]] int KindOrder(std::uint8_t c) noexcept {
    switch (PieceKind(c)) {
    case FIG_KNIGHT: return 0;
    case FIG_QUEEN:
    case FIG_BISHOP:
    case FIG_ROOK: return 1;
    case FIG_PAWN: return 2;
    default: return 3;
    }
}

// A Black pawn beside the White pawn that has just double-stepped onto nSq may take it en passant
// without exposing its king.
[[nodiscard]] bool CanTakeEnPassant(TChessboard& b, int nSq) noexcept {
    // The last move must end on nSq and start two ranks below it. For a pawn on e4 (square 28)
    // that means it came from e2 (12), and the Black pawn would land on e3 (20).
    if (b.m_board[nSq] != WHITE_PAWN || RankOf(nSq) != 3 || b.m_lastMove.m_to != nSq || b.m_lastMove.m_from != nSq - 16)
        return false;
    for (const int df : {-1, 1}) {
        const int f = FileOf(nSq) + df;
        // The file test must come first: h4 is square 31, and 31 + 1 is a5, which is not a
        // neighbour.
        if (f < 0 || f > 7 || b.m_board[nSq + df] != BLACK_PAWN) continue;
        const TMove ep = MakeMove(nSq + df, nSq - 8);
        if (!IsBlackMoveExposingKing(b, &ep)) return true;
    }
    return false;
}

// The Black king stands next to nSq and White does not cover it: the king may take there.
[[nodiscard]] bool KingMayTake(const TChessboard& b, int nSq) noexcept {
    return KingDistance(nSq, b.BlackKingSquare()) == 1 && !IsAttackedByWhite(b, FileOf(nSq), RankOf(nSq));
}

// Only the existence of an attacker matters, so the entry found is dropped. The king is left to
// KingMayTake, which also asks whether White covers the square.
[[nodiscard]] bool OtherBlackManMayTake(const TChessboard& b, int nSq) noexcept {
    std::uint8_t ucEntry = 0;
    return FindBlackAttackerNoKing(b, FileOf(nSq), RankOf(nSq), &ucEntry);
}

}  // namespace

std::uint8_t GenerateWhiteMovesOntoSquare(TChessboard& node, int nSq, TMove* pOut) noexcept {
    TMove aAll[kMaxMovesPerNode];
    const std::uint8_t nAll = FilterLegalWhiteMoves(node, aAll, GenerateWhiteMoveList(node, aAll));
    std::uint8_t n = 0;
    for (std::uint8_t i = 0; i < nAll; ++i)
        if (aAll[i].m_to == nSq && !aAll[i].IsPass()) pOut[n++] = aAll[i];
    // Queen, bishops and rooks share one rank in KindOrder, so the sort has to be stable: it keeps
    // the generator's order among them and among the four promotions of a pawn.
    std::stable_sort(pOut, pOut + n, [&](const TMove& a, const TMove& b) {
        return KindOrder(node.m_board[a.m_from]) < KindOrder(node.m_board[b.m_from]);
    });
    return n;
}

bool HasStalematingMove(TChessboard& node, int nSq) noexcept {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMovesOntoSquare(node, nSq, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        // A refused move is skipped and does not count against the answer; one accepted move that
        // leaves Black a reply settles it as false.
        if (!MakeWhiteMove(child, m)) continue;
        if (!IsBlackStalemated(child)) return false;
    }
    return true;
}

namespace {

enum class TMenAsked { PiecesAndKing, PiecesOnly, AllMen };

[[nodiscard]] bool IsAsked(std::uint8_t c, TMenAsked eMen) noexcept {
    if (!IsBlackMan(c)) return false;
    switch (eMen) {
    case TMenAsked::PiecesAndKing: return PieceKind(c) != FIG_PAWN;
    case TMenAsked::PiecesOnly: return PieceKind(c) != FIG_PAWN && c != BLACK_KING;
    case TMenAsked::AllMen: return true;
    }
    return false;
}

// The asked Black men with a legal move, listed into pList when given; the count stops at
// nStopAt. With White to move, after a White pass; after a pass made while White was in check
// the checking man counts as mobile (it could take the king).
std::uint8_t CollectMobileBlackMen(TChessboard& node, TMenAsked eMen, TSquareList* pList, int nStopAt) noexcept {
    // The pass hands the move to Black, so the recursion goes one level deep and then takes the
    // counting path below.
    if (node.WhiteToMove()) {
        TChessboard& child = PrepareChild(node);
        MakeWhitePass(child);
        return CollectMobileBlackMen(child, eMen, pList, nStopAt);
    }
    const TChessboard* pParent = node.m_pParent;
    // This looks at the node's own last move, so it also holds when the caller made the pass
    // itself.
    const bool bAfterCheckedPass = node.m_lastMove.IsPass() && pParent && pParent->IsWhiteInCheck();
    TMove aMoves[kMaxMovesPerNode];
    std::uint8_t nCount = 0;
    // The stop count bounds the list as well: with nStopAt 1, pList would receive only the first
    // mobile man in square order.
    for (int s = 0; s < 64 && nCount < nStopAt; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (!IsAsked(c, eMen)) continue;
        bool bMobile = bAfterCheckedPass && pParent->m_cWhiteKingCheck == s;
        if (!bMobile) {
            const std::uint8_t n = GenerateBlackManMoves(node, s, aMoves);
            bMobile = n && FilterLegalBlackMoves(node, aMoves, n);
        }
        if (!bMobile) continue;
        ++nCount;
        if (pList) pList->Add(std::uint8_t(s));
    }
    return nCount;
}

}  // namespace

bool CanBlackPieceMove(TChessboard& node) noexcept {
    return CollectMobileBlackMen(node, TMenAsked::PiecesAndKing, nullptr, 1) != 0;
}

std::uint8_t MakeBlackPassAndCountMoves(TChessboard& node) noexcept {
    return CollectMobileBlackMen(node, TMenAsked::PiecesOnly, nullptr, 1);
}

bool BlackHasMoveAfterWhitePass(TChessboard& node) noexcept {
    return CollectMobileBlackMen(node, TMenAsked::AllMen, nullptr, 1) != 0;
}

// The child needs its parent link set, since the pass is built from the parent and overwrites the
// child. A pass out of check would leave the king to be taken, hence the refusal.
bool MakeBlackNullMove(TChessboard& child) noexcept {
    TChessboard* pParent = child.m_pParent;
    if (!pParent || pParent->IsBlackInCheck()) return false;
    MakeBlackPassChild(*pParent, child);
    return true;
}

// Plies count both sides' moves: with White to move and nPlies 3, a move that gives no check goes
// to Black with 2 and each reply back to White with 1, where only an immediate mate is asked. A
// checking move is not searched further; it is judged on the spot by whether the checking or moved
// man can be taken.
bool CanBlackAvoidMate(TChessboard& node, int nPlies) noexcept {
    if (!node.WhiteToMove()) {
        TMove aMoves[kMaxMovesPerNode];
        const std::uint8_t n = GenerateBlackReplyList(node, aMoves);
        bool bMade = false;
        for (std::uint8_t i = 0; i < n; ++i) {
            TChessboard& child = PrepareChild(node);
            TMove m = aMoves[i];
            const std::int8_t v = MakeBlackMove(child, m, 0);
            if (v == MAKE_REFUSED) continue;
            // A reply the heuristics reject counts as an escape, so doubt goes in Black's favour.
            if (v == MAKE_HOPELESS) return true;
            bMade = true;
            if (CanBlackAvoidMate(child, nPlies - 1)) return true;
        }
        // With every reply refused, being in check means mate and not being in check means
        // stalemate, which is an escape.
        return bMade ? false : !node.IsBlackInCheck();
    }
    if (nPlies <= 1) {
        const std::uint16_t nBudget = node.m_pProblem ? std::uint16_t(node.m_pProblem->m_nSearchPlies) : node.m_nRootMoves;
        return !HasSafeWhiteCheckNoRepetition(node, nBudget);
    }
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t n = GenerateWhiteCheckingMoves(node, aChecks);
    if (n == 0) return true;
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aChecks[i];
        m.m_score = 0;
        if (!MakeWhiteMove(child, m)) continue;
        const int t = m.m_to;
        // A listed move that gives no check on the child board is judged by recursion, as there is
        // no checking man to take.
        if (!child.IsBlackInCheck()) {
            if (!CanBlackAvoidMate(child, nPlies - 1)) return false;
            continue;
        }
        const std::uint8_t h = child.m_cBlackKingCheck;
        if (h == CHECK_DOUBLE) {
            // Two men give check, so only a king move can help, and the one tried here is the
            // capture of the man that moved.
            if (!KingMayTake(child, t)) return false;
        } else if (h != t) {
            const bool bAnswered = KingMayTake(child, h) || OtherBlackManMayTake(child, h) || CanTakeEnPassant(child, h);
            if (!bAnswered) {
                // The checking man is not the one that moved and cannot be taken. What remains is
                // the king taking the moved man, which needs it to stand next to the king.
                if (KingDistance(t, child.BlackKingSquare()) != 1) return false;
                const int K = child.BlackKingSquare();
                // The king is lifted off for the scan because it would otherwise shield squares
                // behind it from a line piece. It goes back before the result is used.
                child.m_board[K] = EMPTY;
                const bool bCovered = IsAttackedByWhiteScan(child, FileOf(t), RankOf(t));
                child.m_board[K] = BLACK_KING;
                if (bCovered) return false;
            }
        } else if (!KingMayTake(child, t) && !OtherBlackManMayTake(child, t) && !CanTakeEnPassant(child, t)) {
            return false;
        }
    }
    return true;
}

}  // namespace tarnwick
