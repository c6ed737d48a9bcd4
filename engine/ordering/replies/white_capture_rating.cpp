/*
 * Decides whether White can capture on a square with profit, from attacker lists, piece values and
 * Black's means of taking back. The value rule picks the cheapest direct taker and looks for a
 * recapture only when the man taken is not worth more; it is applied to the board as it stands or
 * while a trial White move is on it. The slider tests leave values aside and ask only whether
 * Black can retake after the capturing man has left its square.
 */
#include "engine/ordering/replies/white_capture_rating.h"

#include "core/attackers.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/types.h"
#include "engine/search/node/node_checks.h"

namespace tarnwick {

std::uint8_t FindCheapestWhiteAttacker(const TChessboard& b, int f, int r, int nSkip) noexcept {
    std::uint8_t aList[kAttackerListCapacity];
    int n = ListWhiteAttackersXray(b, f, r, aList);
    // The filter shortens the list, so under this heuristic the lone-taker test on n below counts
    // rooks only.
    if (b.Heur & SH_SWEEPINGWHITEROOK) n = KeepWhiteRookSquares(b, aList, n);
    // The cheapest free taker; the first listed on equal values.
    int nTaker = -1;
    for (int i = 0; i < n; ++i) {
        const int s = aList[i];
        // Entries of 64 and above cannot be the taker, yet they stay counted in n and so still
        // serve as support against the Black king.
        if (s >= 64 || s == nSkip) continue;
        if (nTaker < 0 || PieceValue(b.m_board[s]) < PieceValue(b.m_board[nTaker])) nTaker = s;
    }
    if (nTaker < 0) return SQ_NONE;
    const int nSq = SquareOf(f, r);
    // A knight (3) taking a rook (5) gains even if it is lost. A rook taking a rook (5 against 5)
    // goes on to the recapture tests.
    if (PieceValue(b.m_board[nSq]) > PieceValue(b.m_board[nTaker])) return std::uint8_t(nTaker);
    // An even or losing capture holds only when Black cannot take back: with a man other than the
    // king, or with the king beside the square when the taker is White's only man there.
    std::uint8_t ucEntry = 0;
    if (FindBlackAttackerNoKing(b, f, r, &ucEntry)) return SQ_NONE;
    if (n == 1 && KingDistance(b.BlackKingSquare(), nSq) <= 1) return SQ_NONE;
    return std::uint8_t(nTaker);
}

namespace {

// The rule with the lone taker lifted while Black's recapture is judged.
[[nodiscard]] bool IsProfitableWithLoneTakerLifted(TChessboard& b, int f, int r) noexcept {
    std::uint8_t aList[kAttackerListCapacity];
    int n = ListWhiteAttackersXray(b, f, r, aList);
    if (b.Heur & SH_SWEEPINGWHITEROOK) n = KeepWhiteRookSquares(b, aList, n);
    int nTaker = -1;
    for (int i = 0; i < n; ++i) {
        const int s = aList[i];
        if (s < 64 && (nTaker < 0 || PieceValue(b.m_board[s]) < PieceValue(b.m_board[nTaker]))) nTaker = s;
    }
    if (nTaker < 0) return false;
    const int nSq = SquareOf(f, r);
    if (PieceValue(b.m_board[nSq]) > PieceValue(b.m_board[nTaker])) return true;
    std::uint8_t ucEntry = 0;
    bool bRetake = false;
    if (n == 1) {
        // Leaving its square can open a line for Black: when a White rook on e4 takes on e5, a
        // Black rook on e2 then reaches e5. The removal lasts only to the end of this block.
        const TTemporaryPieceRemoval lifted(b, nTaker);
        bRetake = FindBlackAttackerNoKing(b, f, r, &ucEntry);
    } else {
        bRetake = FindBlackAttackerNoKing(b, f, r, &ucEntry);
    }
    if (bRetake) return false;
    return !(n == 1 && KingDistance(b.BlackKingSquare(), nSq) <= 1);
}

template <std::uint8_t ucKindBit>
[[nodiscard]] bool CanWhiteSliderTakeSafely(TChessboard& b, int f, int r) noexcept {
    const int nSq = SquareOf(f, r);
    if (b.m_nWhiteQueens == 0 && (ucKindBit == FIG_BISHOP ? b.m_nWhiteBishops : b.m_nWhiteRooks) == 0) return false;
    // In check, the only capture considered is that of the checker. Under a double check the field
    // holds 64, which equals no square, so the answer is false.
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != nSq) return false;
    std::uint8_t aList[kAttackerListCapacity];
    const int n = ListWhiteAttackersNoKing(b, f, r, aList);
    for (int i = 0; i < n; ++i) {
        const int s = aList[i] & ATTACKER_SQUARE_MASK;
        // Each slider is lifted in turn, so one that fails does not rule out another. A queen
        // passes the test for either kind.
        if ((b.m_board[s] & ucKindBit) && !CanBlackCaptureWithManRemoved(b, f, r, s)) return true;
    }
    return false;
}

}  // namespace

bool IsWhiteCaptureGoodAfterMove(TChessboard& b, int f, int r, int nFrom, int nTo) noexcept {
    // The test runs while the man stands on nTo, so lines opened or closed by the move count in
    // the attacker list.
    return WithWhiteManPlayed(b, nFrom, nTo, b.m_board[nFrom], [&] { return IsProfitableWithLoneTakerLifted(b, f, r); });
}

bool CanWhiteBishopOrQueenTakeSafely(TChessboard& b, int f, int r) noexcept {
    return CanWhiteSliderTakeSafely<FIG_BISHOP>(b, f, r);
}

bool CanWhiteRookOrQueenTakeSafely(TChessboard& b, int f, int r) noexcept {
    return CanWhiteSliderTakeSafely<FIG_ROOK>(b, f, r);
}

}  // namespace tarnwick
