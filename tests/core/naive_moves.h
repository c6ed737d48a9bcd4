// Naive legal moves: every man, every target square, the move played on a copy of the board and
// the own king tested by scanning every enemy man. Castling from the root board and the line,
// en passant from the last move. No counters, caches, pin rules or evasion lists: the reference
// against which the generators, filters and make-move refusals are compared.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/perft.h"
#include "tests/core/naive_reference.h"

namespace tarnwick::testing {

inline bool NaiveSquareArrivedOnLine(const TChessboard& node, int nSq) {
    for (const TChessboard* p = &node; p->m_pParent; p = p->m_pParent)
        if (p->m_lastMove.m_to == nSq) return true;
    return false;
}

inline const TChessboard& NaiveRoot(const TChessboard& node) {
    const TChessboard* p = &node;
    while (p->m_pParent) p = p->m_pParent;
    return *p;
}

// The side to move's legal moves as sorted "e2e4" / "e7e8q" texts.
inline std::vector<std::string> NaiveLegalMoves(const TChessboard& node) {
    const bool bWhite = node.WhiteToMove();
    const std::uint8_t* pB = node.m_board;
    const int nFwd = bWhite ? 8 : -8;
    std::vector<std::string> moves;

    auto tryMove = [&](int nFrom, int nTo, int nPromotion, int nCaptured, int nRookFrom, int nRookTo) {
        std::array<std::uint8_t, 64> a{};
        std::copy(pB, pB + 64, a.begin());
        a[std::size_t(nTo)] = nPromotion ? std::uint8_t((bWhite ? FIG_WHITE : FIG_BLACK) | nPromotion) : a[std::size_t(nFrom)];
        a[std::size_t(nFrom)] = EMPTY;
        if (nCaptured >= 0) a[std::size_t(nCaptured)] = EMPTY;
        if (nRookFrom >= 0) {
            a[std::size_t(nRookTo)] = a[std::size_t(nRookFrom)];
            a[std::size_t(nRookFrom)] = EMPTY;
        }
        const int nKing = KingOf(a.data(), bWhite);
        if (NaiveAttackedBy(a.data(), nKing, !bWhite)) return;
        moves.push_back(MoveToUci(MakeMove(nFrom, nTo, nPromotion)));
    };

    for (int f = 0; f < 64; ++f) {
        const std::uint8_t c = pB[f];
        if (!IsColor(c, bWhite) || (c & FIG_MARKED)) continue;
        const int k = c & 0x1F;
        for (int t = 0; t < 64; ++t) {
            if (t == f || IsColor(pB[t], bWhite)) continue;
            const int nDf = FileOf(t) - FileOf(f), nDr = RankOf(t) - RankOf(f);
            if (k == FIG_PAWN) {
                const bool bLast = RankOf(t) == (bWhite ? 7 : 0);
                auto add = [&](int nCaptured) {
                    if (!bLast) return tryMove(f, t, 0, nCaptured, -1, -1);
                    for (int p : {FIG_QUEEN, FIG_ROOK, FIG_BISHOP, FIG_KNIGHT}) tryMove(f, t, p, nCaptured, -1, -1);
                };
                if (nDf == 0 && t == f + nFwd && !pB[t]) add(-1);
                if (nDf == 0 && t == f + 2 * nFwd && RankOf(f) == (bWhite ? 1 : 6) && !pB[f + nFwd] && !pB[t]) add(-1);
                if (std::abs(nDf) == 1 && t == f + nFwd + nDf && pB[t]) add(-1);
                // En passant: the enemy pawn beside has just double-stepped past t.
                const int nBeside = t - nFwd;
                if (std::abs(nDf) == 1 && t == f + nFwd + nDf && !pB[t] && node.m_pParent &&
                    pB[nBeside] == (bWhite ? BLACK_PAWN : WHITE_PAWN) && node.m_lastMove.m_to == nBeside &&
                    node.m_lastMove.m_from == nBeside + 2 * nFwd)
                    add(nBeside);
                continue;
            }
            if (k == FIG_KING && nDr == 0 && std::abs(nDf) == 2) {
                const int nHome = bWhite ? 4 : 60;
                const int nRook = nDf > 0 ? nHome + 3 : nHome - 4;
                const std::uint8_t ucRook = bWhite ? WHITE_ROOK : BLACK_ROOK;
                if (f != nHome || pB[nRook] != ucRook) continue;
                if (!ClearBetween(pB, nHome, nRook)) continue;
                const TChessboard& root = NaiveRoot(node);
                if (root.m_board[nHome] != c || root.m_board[nRook] != ucRook) continue;
                if (NaiveSquareArrivedOnLine(node, nHome) || NaiveSquareArrivedOnLine(node, nRook)) continue;
                const int nStep = nDf > 0 ? 1 : -1;
                if (NaiveAttackedBy(pB, f, !bWhite) || NaiveAttackedBy(pB, f + nStep, !bWhite)) continue;
                tryMove(f, t, 0, -1, nRook, f + nStep);
                continue;
            }
            if (NaiveAttacks(pB, f, t)) tryMove(f, t, 0, -1, -1, -1);
        }
    }
    std::sort(moves.begin(), moves.end());
    return moves;
}

inline std::vector<std::string> LegalMovesUci(TChessboard& node) {
    std::vector<std::string> moves;
    for (const TMove& m : LegalMoves(node)) moves.push_back(MoveToUci(m));
    std::sort(moves.begin(), moves.end());
    return moves;
}

}  // namespace tarnwick::testing
