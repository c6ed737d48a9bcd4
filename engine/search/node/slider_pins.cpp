/*
 * Finds the pinned man in two walks along one line: from the slider to the first man, then from
 * that man on to the Black king.
 */
#include "engine/search/node/slider_pins.h"

namespace tarnwick {

std::uint8_t FindBlackManPinnedBySlider(const TChessboard& b, int nSq) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int df = kf - FileOf(nSq), dr = kr - RankOf(nSq);
    if (df == 0 && dr == 0) return 0;
    const bool bStraight = df == 0 || dr == 0;
    if (!bStraight && Abs(df) != Abs(dr)) return 0;
    const std::uint8_t ucSlider = b.m_board[nSq];
    const std::uint8_t ucKindBits = bStraight ? std::uint8_t(FIG_WHITE | FIG_ROOK) : std::uint8_t(FIG_WHITE | FIG_BISHOP);
    // The colour bit and the bit for this kind of line must both be set, so a bishop that shares
    // only a file with the king ends here.
    if ((ucSlider & ucKindBits) != ucKindBits) return 0;
    const int sf = Sign(df), sr = Sign(dr);
    int x = FileOf(nSq) + sf, y = RankOf(nSq) + sr;
    while ((x != kf || y != kr) && b.m_board[SquareOf(x, y)] == EMPTY) x += sf, y += sr;
    if (x == kf && y == kr) return 0;
    const int nMan = SquareOf(x, y);
    const std::uint8_t c = b.m_board[nMan];
    const std::uint8_t ucBlackKind = bStraight ? std::uint8_t(FIG_BLACK | FIG_ROOK) : std::uint8_t(FIG_BLACK | FIG_BISHOP);
    if (!IsBlackMan(c) || (c & ucBlackKind) == ucBlackKind || PieceKind(c) == FIG_PAWN) return 0;
    for (x += sf, y += sr; x != kf || y != kr; x += sf, y += sr)
        if (b.m_board[SquareOf(x, y)] != EMPTY) return 0;
    // The value 0 is free to mean none, because square 0 is a corner and cannot lie strictly
    // between two others.
    return std::uint8_t(nMan);
}

bool DoesSliderPinBlackMan(const TChessboard& b, int nSq) noexcept { return FindBlackManPinnedBySlider(b, nSq) != 0; }

}  // namespace tarnwick
