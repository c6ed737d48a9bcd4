// Line walks shared by the geometric Black-route tests (the reach of a Black man in two moves and
// the Black moves that bring a man to bear on a square): the line through two squares, what
// stands behind a man on it, and the castling history of the line the node was reached by.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick::route_lines {

// a and b share a file, a rank or a diagonal; a square shares a line with itself.
[[nodiscard]] constexpr bool SharesLineOrSquare(int a, int b) noexcept {
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return df == 0 || dr == 0 || df == dr || df == -dr;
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

}  // namespace tarnwick::route_lines
