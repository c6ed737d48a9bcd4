#include "engine/search/node/white_moves_to_square.h"

#include <utility>

#include "core/legal_filters.h"
#include "core/movegen.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsWhiteDiagonalMover(std::uint8_t c) noexcept { return c == WHITE_BISHOP || c == WHITE_QUEEN; }
[[nodiscard]] bool IsWhiteLineMover(std::uint8_t c) noexcept { return c == WHITE_ROOK || c == WHITE_QUEEN; }

// The first man met from nSq in direction (nDf, nDr); -1 when the ray leaves the board first.
[[nodiscard]] int FirstManOnRay(const TChessboard& node, int nSq, int nDf, int nDr) noexcept {
    int f = FileOf(nSq) + nDf, r = RankOf(nSq) + nDr;
    for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += nDf, r += nDr)
        if (node.m_board[f + 8 * r] != EMPTY) return f + 8 * r;
    return -1;
}

// The slider on nFrom reaches nSq over empty squares along a line its kind may use.
[[nodiscard]] bool SliderReaches(const TChessboard& node, int nFrom, int nSq, bool bLines, bool bDiagonals) noexcept {
    const int nDf = FileOf(nSq) - FileOf(nFrom), nDr = RankOf(nSq) - RankOf(nFrom);
    if (nDf == 0 && nDr == 0) return false;
    const bool bLine = nDf == 0 || nDr == 0;
    const bool bDiagonal = nDf == nDr || nDf == -nDr;
    if (!((bLine && bLines) || (bDiagonal && bDiagonals))) return false;
    const int nStepF = (nDf > 0) - (nDf < 0), nStepR = (nDr > 0) - (nDr < 0);
    for (int s = nFrom + nStepF + 8 * nStepR; s != nSq; s += nStepF + 8 * nStepR)
        if (node.m_board[s] != EMPTY) return false;
    return true;
}

}  // namespace

std::uint8_t ListWhiteMovesToSquare(const TChessboard& node, int nSq, TMove* pOut) noexcept {
    TMove* p = pOut;
    const int nKing = node.WhiteKingSquare();
    const bool bKingNext = KingDistance(nKing, nSq) == 1;
    auto kingStep = [&] {
        if (bKingNext) *p++ = MakeMove(nKing, nSq);
        return std::uint8_t(p - pOut);
    };
    const std::uint8_t ucTarget = node.m_board[nSq];
    if (ucTarget != EMPTY && !IsBlackMan(ucTarget)) return 0;  // White's own man stands there

    if (node.IsWhiteInCheck() && node.m_cWhiteKingCheck != nSq) {
        const int nChecker = node.m_cWhiteKingCheck;
        if (nChecker >= 64) return kingStep();  // double check
        // A pawn that checked by its double step is taken en passant behind it.
        const bool bEnPassantOnChecker = RankOf(nSq) == 5 && nChecker == nSq - 8 && ucTarget == EMPTY &&
                                         IsLastMoveDoubleStepTo(node, nChecker);
        if (bEnPassantOnChecker) {
            for (const int nFrom : {nChecker - 1, nChecker + 1})
                if (RankOf(nFrom) == RankOf(nChecker) && node.m_board[nFrom] == WHITE_PAWN) *p++ = MakeMove(nFrom, nSq);
            return kingStep();
        }
        if (!IsSquareBetween(nSq, nKing, nChecker)) return kingStep();
    }

    if (node.m_nWhiteKnights) {
        const auto& aJumps = KnightJumpTable(nSq);
        for (std::size_t k = 0; k < aJumps.size(); ++k) {
            if (k > 0 && aJumps[k] == aJumps[k - 1]) break;  // the table repeats its last jump
            const int nFrom = nSq + aJumps[k];
            if (node.m_board[nFrom] == WHITE_KNIGHT) *p++ = MakeMove(nFrom, nSq);
        }
    }

    if (node.m_bWhitePieceSquaresValid) {
        if (node.m_nWhiteQueens && SliderReaches(node, node.m_whiteQueenSquare, nSq, true, true))
            *p++ = MakeMove(node.m_whiteQueenSquare, nSq);
        for (int i = 0; i < node.m_nWhiteBishops && i < 2; ++i)
            if (SliderReaches(node, node.m_whiteBishopSquares[i], nSq, false, true))
                *p++ = MakeMove(node.m_whiteBishopSquares[i], nSq);
        for (int i = 0; i < node.m_nWhiteRooks && i < 2; ++i)
            if (SliderReaches(node, node.m_whiteRookSquares[i], nSq, true, false))
                *p++ = MakeMove(node.m_whiteRookSquares[i], nSq);
    } else {
        if (node.m_nWhiteBishops || node.m_nWhiteQueens) {
            for (const auto& [nDf, nDr] : {std::pair{-1, -1}, std::pair{-1, 1}, std::pair{1, -1}, std::pair{1, 1}}) {
                const int nFrom = FirstManOnRay(node, nSq, nDf, nDr);
                if (nFrom >= 0 && IsWhiteDiagonalMover(node.m_board[nFrom])) *p++ = MakeMove(nFrom, nSq);
            }
        }
        if (node.m_nWhiteRooks || node.m_nWhiteQueens) {
            for (const auto& [nDf, nDr] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
                const int nFrom = FirstManOnRay(node, nSq, nDf, nDr);
                if (nFrom >= 0 && IsWhiteLineMover(node.m_board[nFrom])) *p++ = MakeMove(nFrom, nSq);
            }
        }
    }

    if (nSq > 15 && node.m_nWhitePawns) {
        p += GenerateWhitePawnMovesOntoSquare(node, nSq, p);
        if (ucTarget == EMPTY && RankOf(nSq) == 5 && node.m_board[nSq - 8] == BLACK_PAWN &&
            IsLastMoveDoubleStepTo(node, nSq - 8)) {
            for (const int nFrom : {nSq - 9, nSq - 7})
                if (RankOf(nFrom) == 4 && node.m_board[nFrom] == WHITE_PAWN) *p++ = MakeMove(nFrom, nSq);
        }
    }
    return kingStep();
}

std::uint8_t GenerateWhitePawnMovesOntoSquare(const TChessboard& b, int nSq, TMove* pOut) noexcept {
    TMove* p = pOut;
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (r < 2) return 0;
    auto write = [&](int nFrom) {
        if (r == 7) {
            for (int k : {FIG_QUEEN, FIG_ROOK, FIG_BISHOP, FIG_KNIGHT}) *p++ = MakeMove(nFrom, nSq, k);
        } else {
            *p++ = MakeMove(nFrom, nSq);
        }
    };
    if (IsBlackMan(b.m_board[nSq])) {
        if (f > 0 && b.m_board[nSq - 9] == WHITE_PAWN) write(nSq - 9);
        if (f < 7 && b.m_board[nSq - 7] == WHITE_PAWN) write(nSq - 7);
    } else if (b.m_board[nSq] == EMPTY) {
        if (b.m_board[nSq - 8] == WHITE_PAWN) write(nSq - 8);
        else if (r == 3 && b.m_board[nSq - 8] == EMPTY && b.m_board[nSq - 16] == WHITE_PAWN) write(nSq - 16);
    }
    return std::uint8_t(p - pOut);
}

}  // namespace tarnwick
