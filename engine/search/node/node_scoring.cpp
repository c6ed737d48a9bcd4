/*
 * Rates White's moves for ordering by making each one on a scratch child and looking at what Black
 * can do there. Both scoring functions work alike: a refused move is marked excluded and left out
 * of the returned count, the others get a small score, and the list is sorted in place, lowest
 * score first. CanBlackTakeOnSquare tells both whether a White man can be taken; it may lift the
 * Black king for a test and puts it back.
 */
#include "engine/search/node/node_scoring.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/search/node/node_black_men.h"

#include <algorithm>

namespace tarnwick {

namespace {

[[nodiscard]] unsigned ValueOf(std::uint8_t c) noexcept { return PieceValueTable[PieceKind(c)]; }

void SortByScore(TMove* pMoves, std::uint8_t nCount) noexcept {
    std::stable_sort(pMoves, pMoves + nCount, [](const TMove& a, const TMove& b) { return a.m_score < b.m_score; });
}

// White's first queen in the node: the cached square when valid, else the first on the board.
[[nodiscard]] int FirstWhiteQueen(const TChessboard& b) noexcept {
    if (!b.m_nWhiteQueens) return -1;
    if (b.m_bWhitePieceSquaresValid) return b.m_whiteQueenSquare;
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_QUEEN) return s;
    return -1;
}

// Makes listed on child, a linked copy of node, as made (the make-move may complete the move);
// a move White's make-move refuses is scored as excluded in the list.
[[nodiscard]] bool MakeWhiteChildOrExclude(TChessboard& node, TChessboard& child, TMove& listed, TMove& made) noexcept {
    // The child is copied afresh for each move, so nothing from the previous move carries over.
    // The score goes into listed, while the caller reads the completed move from made.
    CopyChild(child, node);
    made = listed;
    if (MakeWhiteMove(child, made)) return true;
    listed.m_score = SCORE_EXCLUDED;
    return false;
}

}  // namespace

std::uint8_t GetBlackPromotionThreat(TChessboard& node) noexcept {
    unsigned nBest = 0;
    for (int s = 8; s < 16; ++s) {
        if (node.m_board[s] != BLACK_PAWN) continue;
        const int f = FileOf(s);
        unsigned nPawn = 0;
        for (int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7) continue;
            const std::uint8_t c = node.m_board[SquareOf(f + df, 0)];
            if (!IsWhiteMan(c)) continue;
            // A promotion by capture scores 8 plus the value of the man taken, so a rook gives 8 +
            // 5 = 13; a plain push gives 8 and is tried only when no capture counted.
            if (IsBlackPromotionSafe(node, f, 1, f + df, 0).m_bGood) nPawn = std::max(nPawn, 8 + ValueOf(c));
        }
        if (node.m_board[s - 8] == EMPTY && nPawn < 8 && IsBlackPromotionSafe(node, f, 1, f, 0).m_bGood) nPawn = 8;
        nBest = std::max(nBest, nPawn);
    }
    return std::uint8_t(nBest);
}

std::uint8_t ScoreAndSortWhiteMoves(TChessboard& node, std::uint8_t nCount, TMove* pMoves) noexcept {
    std::uint8_t nLegal = 0;
    TChessboard child;
    for (std::uint8_t i = 0; i < nCount; ++i) {
        TMove m;
        if (!MakeWhiteChildOrExclude(node, child, pMoves[i], m)) continue;
        ++nLegal;
        int nScore = 0;
        if (child.IsBlackInCheck()) nScore = -8;
        else if (PassAndTestMateInOne(child)) nScore = -4;
        const int nTo = m.m_to;
        const std::uint8_t ucArrived = child.m_board[nTo];
        if (m.PromotionKind() == FIG_QUEEN) {
            if (!CanBlackTakeOnSquare(child, nTo)) nScore -= 4;
        } else if (const std::uint8_t k = PieceKind(ucArrived); k == FIG_BISHOP || k == FIG_ROOK || k == FIG_QUEEN || k == FIG_KNIGHT) {
            if (CanBlackTakeOnSquare(child, nTo)) nScore += 2;
        }
        // Scores run from -12, a check that also promotes to a queen Black cannot take, to +6, a
        // quiet move that leaves a piece to be taken and allows a promotion. A check with a rook
        // that can be taken gets -8 + 2 = -6.
        if (GetBlackPromotionThreat(child) != 0) nScore += 4;
        pMoves[i].m_score = std::int8_t(nScore);
    }
    SortByScore(pMoves, nCount);
    return nLegal;
}

std::uint8_t ScoreWhiteMovesByThreat(TChessboard& node, TMove* pMoves, std::uint8_t nCount) noexcept {
    std::uint8_t nLegal = 0;
    TChessboard child;
    for (std::uint8_t i = 0; i < nCount; ++i) {
        TMove m;
        if (!MakeWhiteChildOrExclude(node, child, pMoves[i], m)) continue;
        ++nLegal;
        std::int8_t nScore = 0;
        if (child.IsBlackInCheck() && !CanBlackDefendCheck(child)) {
            // The lowest value the score can hold, so a mating move sorts to the front.
            pMoves[i].m_score = -128;
            continue;
        }
        const int nQueen = FirstWhiteQueen(child);
        // The parent's board is read because on the child the rook has already been replaced by
        // the mover. Winning it earns -64 unless White had a queen that Black can now take.
        if (node.m_board[m.m_to] == BLACK_ROOK) {
            if (!node.m_nWhiteQueens || nQueen < 0 || !CanBlackTakeOnSquare(child, nQueen)) {
                pMoves[i].m_score = -64;
                continue;
            }
        }
        if (child.m_cBlackKingCheck == CHECK_DOUBLE) {
            nScore = -32;
        } else if (child.IsBlackInCheck() && child.m_board[child.m_cBlackKingCheck] == WHITE_QUEEN && nQueen >= 0) {
            bool bTaken;
            if (nQueen == child.m_cBlackKingCheck) {
                bTaken = CanBlackTakeOnSquare(child, nQueen);
            } else {
                // Not the checking queen: only the Black king's capture counts.
                const int nKing = child.BlackKingSquare();
                bTaken = false;
                if (KingDistance(nQueen, nKing) == 1) {
                    child.m_board[nKing] = EMPTY;
                    bTaken = !IsAttackedByWhiteScan(child, FileOf(nQueen), RankOf(nQueen));
                    child.m_board[nKing] = BLACK_KING;
                }
            }
            if (!bTaken) nScore = -32;
        }
        pMoves[i].m_score = nScore;
    }
    SortByScore(pMoves, nCount);
    return nLegal;
}

bool CanBlackTakeOnSquare(TChessboard& node, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    const int nKing = node.BlackKingSquare();
    // With check from another square, or double check, only the king's own capture is counted. The
    // king is lifted for the test so that a White line through its square still covers the target.
    if (node.IsBlackInCheck() && node.m_cBlackKingCheck != nSq) {
        if (KingDistance(nSq, nKing) != 1) return false;
        node.m_board[nKing] = EMPTY;
        const bool bCovered = IsAttackedByWhiteScan(node, f, r);
        node.m_board[nKing] = BLACK_KING;
        return !bCovered;
    }
    if (KingDistance(nSq, nKing) == 1 && !IsAttackedByWhite(node, f, r)) return true;
    std::uint8_t ucEntry = 0;
    if (FindBlackAttackerNoKing(node, f, r, &ucEntry)) return true;
    const TMove& last = node.m_lastMove;
    // After e2-e4 (12 to 28), a Black pawn on d4 (27) or f4 (29) may take by landing on e3 (20),
    // if that does not expose its king.
    if (node.m_board[nSq] == WHITE_PAWN && node.m_pParent && !node.WhiteToMove() && r == 3 && last.m_to == nSq &&
        last.m_from == nSq - 16) {
        for (int nSide : {-1, 1}) {
            const int pf = f + nSide;
            if (pf < 0 || pf > 7 || node.m_board[SquareOf(pf, 3)] != BLACK_PAWN) continue;
            const TMove ep = MakeMove(SquareOf(pf, 3), nSq - 8);
            if (!IsBlackMoveExposingKing(node, &ep)) return true;
        }
    }
    return false;
}

}  // namespace tarnwick
