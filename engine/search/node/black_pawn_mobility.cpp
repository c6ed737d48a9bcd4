/*
 * Each test looks one rank down from the pawn and passes every target square through the pin test.
 * The capture rule is shared by the one-pawn and whole-board tests, and the test on listed pieces
 * ends by asking the one-pawn test. En passant rests on the node's last move, while the listed
 * squares come from the thread's search state.
 */
#include "engine/search/node/black_pawn_mobility.h"

#include <algorithm>
#include <cstdlib>

#include "core/legal_filters.h"
#include "core/types.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {
namespace {

// The file is checked before the square is formed, so callers may pass f - 1 or f + 1 from an edge
// file; r must already lie on the board.
[[nodiscard]] bool TakesWhiteMan(const TChessboard& b, int nFrom, int f, int r) noexcept {
    return f >= 0 && f < 8 && IsWhiteMan(b.m_board[SquareOf(f, r)]) && !BreaksBlackPin(b, nFrom, SquareOf(f, r));
}

}  // namespace

bool CanBlackPawnMove(TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (r == 0) return false;
    const int nAhead = SquareOf(f, r - 1);
    // The double step needs no test of its own: it needs this same square empty, and a pin that
    // allows one step along the file allows two.
    if (b.m_board[nAhead] == EMPTY && !BreaksBlackPin(b, nSq, nAhead)) return true;
    if (TakesWhiteMan(b, nSq, f - 1, r - 1) || TakesWhiteMan(b, nSq, f + 1, r - 1)) return true;
    if (r != 3) return false;
    // En passant: the White pawn beside it has just come from its home square.
    for (const int df : {-1, 1}) {
        const int pf = f + df;
        if (pf < 0 || pf > 7 || b.m_board[SquareOf(pf, 3)] != WHITE_PAWN) continue;
        // For a pawn on d4 (27) and a White pawn on e4 (28), the last move must be 12 to 28, and
        // the capture lands on e3 (20).
        if (b.m_lastMove.m_from != SquareOf(pf, 1) || b.m_lastMove.m_to != SquareOf(pf, 3)) continue;
        const int nTo = SquareOf(pf, 2);
        // En passant takes two men off the rank at once, which a pin test of the capturing pawn
        // alone cannot judge.
        if (!BreaksBlackPin(b, nSq, nTo) && !IsBlackEnPassantIllegal(b, nSq, nTo)) return true;
    }
    return false;
}

bool CanSomeBlackPawnCapture(const TChessboard& b) noexcept {
    if (b.m_nBlackPawns == 0) return false;
    // Starting at 8 keeps r - 1 at 0 or above for the captures below.
    for (int s = 8; s < 64; ++s) {
        if (b.m_board[s] != BLACK_PAWN) continue;
        const int f = FileOf(s), r = RankOf(s);
        if (TakesWhiteMan(b, s, f - 1, r - 1) || TakesWhiteMan(b, s, f + 1, r - 1)) return true;
    }
    return false;
}

bool CanListedBlackPieceBeFreed(TChessboard& b) noexcept {
    if (!b.m_pSearchData || b.m_nBlackPawns == 0) return false;
    const TSearchStatePlain& td = ThreadState(b);
    if (td.m_DLFU.m_ucCount == 0) return false;
    // The list's count only opens the test; the loop length comes from this other counter, held to
    // eight entries.
    const int nRecorded = std::clamp<int>(td.m_nKingAreaMen, 0, 8);
    for (int i = 0; i < nRecorded; ++i) {
        const int a = td.m_DLFU.m_aucOrigins[std::size_t(i)];
        if (a > 63) continue;
        const std::uint8_t x = b.m_board[a];
        // The list holds squares, so the board decides what stands there now; an empty square or a
        // White man is passed over.
        if (!IsBlackMan(x) || x == BLACK_KING || x == BLACK_PAWN) continue;
        for (int p = 8; p < 64; ++p) {
            if (b.m_board[p] != BLACK_PAWN) continue;
            const int df = std::abs(FileOf(p) - FileOf(a)), dr = std::abs(RankOf(p) - RankOf(a));
            bool bInTheWay = false;
            // The product is 2 only for distances of 1 and 2, which is the knight's jump.
            if (x == BLACK_KNIGHT) bInTheWay = df * dr == 2;
            else if (x == BLACK_BISHOP) bInTheWay = df == 1 && dr == 1;
            else if (x == BLACK_ROOK) bInTheWay = df + dr == 1;
            else if (x == BLACK_QUEEN) bInTheWay = std::max(df, dr) == 1;
            if (bInTheWay && CanBlackPawnMove(b, p)) return true;
        }
    }
    return false;
}

}  // namespace tarnwick
