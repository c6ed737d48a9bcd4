// Small line tests between squares that the geometric tests of Black's men share (pins, routes,
// escapes): whether squares lie on one line, what stands behind a man on it, and which moves of
// the line of play the node was reached by arrived where (the castling rights of the route tests).
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick::lines {

// a and b share a file, a rank or a diagonal; a square shares a line with itself.
[[nodiscard]] constexpr bool SharesLineOrSquare(int a, int b) noexcept {
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return df == 0 || dr == 0 || df == dr || df == -dr;
}

// a, b and c lie on one straight line of any slope (two equal squares count as collinear).
[[nodiscard]] constexpr bool Collinear(int a, int b, int c) noexcept {
    const int ax = FileOf(a), ay = RankOf(a), bx = FileOf(b), by = RankOf(b), cx = FileOf(c), cy = RankOf(c);
    return (bx - ax) * (cy - ay) == (by - ay) * (cx - ax);
}

// The first node of the line (the root position).
[[nodiscard]] inline const TChessboard& RootOf(const TChessboard& node) noexcept {
    const TChessboard* p = &node;
    while (p->m_pParent) p = p->m_pParent;
    return *p;
}

// Some move of the line from the root to node arrived on nSq.
[[nodiscard]] inline bool ArrivedOnLine(const TChessboard& node, int nSq) noexcept {
    for (const TChessboard* p = &node; p->m_pParent; p = p->m_pParent)
        if (p->m_lastMove.m_to == nSq) return true;
    return false;
}

// The first man behind nFrom, away from nTarget, is a Black slider of that line.
[[nodiscard]] inline bool SliderBehind(const TChessboard& node, int nFrom, int nTarget, bool bDiagonal) noexcept {
    const int df = Sign(FileOf(nFrom) - FileOf(nTarget)), dr = Sign(RankOf(nFrom) - RankOf(nTarget));
    for (int x = FileOf(nFrom) + df, y = RankOf(nFrom) + dr; IsFileRankOnBoard(x, y); x += df, y += dr) {
        const std::uint8_t c = node.m_board[SquareOf(x, y)];
        if (c == EMPTY) continue;
        return bDiagonal ? (c == BLACK_BISHOP || c == BLACK_QUEEN) : (c == BLACK_ROOK || c == BLACK_QUEEN);
    }
    return false;
}

}  // namespace tarnwick::lines
