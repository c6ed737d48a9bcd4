#include "engine/ordering/replies/white_capture_rating.h"

#include "core/attackers.h"
#include "core/heuristic_flags.h"
#include "core/types.h"

namespace tarnwick {

std::uint8_t FindCheapestWhiteAttacker(const TChessboard& b, int f, int r, int nSkip) noexcept {
    std::uint8_t aList[kAttackerListCapacity];
    int n = ListWhiteAttackersXray(b, f, r, aList);
    if (b.Heur & SH_SWEEPINGWHITEROOK) n = KeepWhiteRookSquares(b, aList, n);
    // The cheapest free taker; the first listed on equal values.
    int nTaker = -1;
    for (int i = 0; i < n; ++i) {
        const int s = aList[i];
        if (s >= 64 || s == nSkip) continue;
        if (nTaker < 0 || PieceValue(b.m_board[s]) < PieceValue(b.m_board[nTaker])) nTaker = s;
    }
    if (nTaker < 0) return SQ_NONE;
    const int nSq = SquareOf(f, r);
    if (PieceValue(b.m_board[nSq]) > PieceValue(b.m_board[nTaker])) return std::uint8_t(nTaker);
    // An even or losing capture holds only when Black cannot take back: with a man other than the
    // king, or with the king beside the square when the taker is White's only man there.
    std::uint8_t ucEntry = 0;
    if (FindBlackAttackerNoKing(b, f, r, &ucEntry)) return SQ_NONE;
    if (n == 1 && KingDistance(b.BlackKingSquare(), nSq) <= 1) return SQ_NONE;
    return std::uint8_t(nTaker);
}

}  // namespace tarnwick
