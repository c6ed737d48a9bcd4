/*
 * Answers two questions about a single square: one test walks the board from it to the Black king
 * and then the other way, the second uses square numbers alone.
 */
#include "engine/search/node/line_move_tests.h"


namespace tarnwick {

bool IsOnOpenLineToBlackKing(const TChessboard& node, int nSq) noexcept {
    const int nKing = node.BlackKingSquare();
    const int df = FileOf(nKing) - FileOf(nSq), dr = RankOf(nKing) - RankOf(nSq);
    if (df == 0 && dr == 0) return false;
    if (df != 0 && dr != 0 && Abs(df) != Abs(dr)) return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    // The alignment tests above guarantee that the walk meets the king, so it needs no board
    // limits.
    for (int f = FileOf(nSq) + sf, r = RankOf(nSq) + sr; SquareOf(f, r) != nKing; f += sf, r += sr)
        if (node.m_board[SquareOf(f, r)] != EMPTY) return false;
    // The masked value exceeds 0x40 only when 0x40 and the slider bit are both set.
    const std::uint8_t ucMask = (sf != 0 && sr != 0) ? 0x44 : 0x48;
    for (int f = FileOf(nSq) - sf, r = RankOf(nSq) - sr; f >= 0 && f < 8 && r >= 0 && r < 8; f -= sf, r -= sr) {
        const std::uint8_t c = node.m_board[SquareOf(f, r)];
        if (c == EMPTY) continue;
        return (c & ucMask) > 0x40;
    }
    return false;
}

bool IsOnMoveDiagonal(int nSq, const TMove& move) noexcept {
    const int d1 = std::int8_t(nSq - move.m_from), d2 = std::int8_t(nSq - move.m_to);
    return (d1 % 9 == 0 && d2 % 9 == 0) || (d1 % 7 == 0 && d2 % 7 == 0);
}

}  // namespace tarnwick
