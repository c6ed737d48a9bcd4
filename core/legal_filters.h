// Legal-move filters: turn a list of pseudo-legal moves of one side into the legal ones, and the
// line tests they share with the generators (the pin rule, castling against the root board and
// the line of moves, en-passant exposure).
//
// A filter compacts the list in place: the kept moves move to the front in their order, whole
// (score byte included), and the new count is returned. It writes the board only while a king
// move made in check is judged (the king is lifted and put back at once).
#pragma once

#include <cstdint>

#include "core/attacks.h"
#include "core/chessboard.h"
#include "core/heuristic_hooks.h"
#include "core/pins.h"
#include "core/types.h"

namespace tarnwick {

// nSq lies strictly between nA and nB on one file, rank or diagonal; false when they share none.
[[nodiscard]] constexpr bool IsSquareBetween(int nSq, int nA, int nB) noexcept {
    const int nDf = FileOf(nB) - FileOf(nA), nDr = RankOf(nB) - RankOf(nA);
    if (nDf == 0 && nDr == 0) return false;
    if (nDf != 0 && nDr != 0 && nDf != nDr && nDf != -nDr) return false;
    const int nSf = FileOf(nSq) - FileOf(nA), nSr = RankOf(nSq) - RankOf(nA);
    // nSq must be a positive multiple of the unit step from nA, short of nB.
    const int nStepF = (nDf > 0) - (nDf < 0), nStepR = (nDr > 0) - (nDr < 0);
    const int nLen = nDf != 0 ? (nDf > 0 ? nDf : -nDf) : (nDr > 0 ? nDr : -nDr);
    const int k = nStepF != 0 ? nSf * nStepF : nSr * nStepR;
    return k > 0 && k < nLen && nSf == k * nStepF && nSr == k * nStepR;
}

namespace detail {

// Pin rule: a move of a man other than its own king, from nFrom to nTo, breaks a pin when the man
// shares a line with its king (nKing), can be pinned on that line at all (edge pre-test: a man on
// the board edge can only be pinned along that edge, with its king on it), the move leaves the
// line, and the man is pinned (every square to the king empty, an enemy slider of the line beyond).
template <bool bWhite>
[[nodiscard]] inline bool BreaksPin(const TChessboard& b, int nFrom, int nTo) noexcept {
    const int nKf = bWhite ? b.m_cWhiteKingFile : b.m_cBlackKingFile;
    const int nKr = bWhite ? b.m_cWhiteKingRank : b.m_cBlackKingRank;
    const int ff = FileOf(nFrom), fr = RankOf(nFrom);
    const int nDf = ff - nKf, nDr = fr - nKr;
    if (nDf != 0 && nDr != 0 && nDf != nDr && nDf != -nDr) return false;
    const bool bEdgeFile = ff == 0 || ff == 7, bEdgeRank = fr == 0 || fr == 7;
    if (bEdgeFile || bEdgeRank) {
        const bool bKingOnEdge =
            bWhite ? (nKf == 0 || nKf == 7 || nKr == 0 || nKr == 7) : b.BlackKingEdgeDistance() == 0;
        if (!bKingOnEdge) return false;
        if (!((bEdgeFile && ff == nKf) || (bEdgeRank && fr == nKr))) return false;
    }
    const int tf = FileOf(nTo), tr = RankOf(nTo);
    if ((ff - tf) * (fr - nKr) == (fr - tr) * (ff - nKf)) return false;  // stays on the line
    return bWhite ? IsPinnedToWhiteKing(b, ff, fr) : IsPinnedToBlackKing(b, ff, fr);
}

}  // namespace detail

[[nodiscard]] inline bool BreaksWhitePin(const TChessboard& b, int nFrom, int nTo) noexcept {
    return detail::BreaksPin<true>(b, nFrom, nTo);
}
[[nodiscard]] inline bool BreaksBlackPin(const TChessboard& b, int nFrom, int nTo) noexcept {
    return detail::BreaksPin<false>(b, nFrom, nTo);
}

// Castling against the line: the king's and the rook's squares hold the same codes as on the
// root board (the end of the m_pParent chain), and no move of the line arrived on either square
// (every node that has a parent contributes its m_lastMove; the root contributes nothing).
[[nodiscard]] bool AreKingAndRookUnmovedOnLine(const TChessboard& b, int nKingSq, int nRookSq) noexcept;

// A Black pawn capturing en passant from nFrom to the empty nTo (the White pawn on nTo + 8) would
// leave the Black king attacked. Exact: the capture is played on the board for the test and
// undone. The White twin: a White pawn capturing from nFrom to nTo (the Black pawn on nTo - 8).
[[nodiscard]] bool IsBlackEnPassantIllegal(TChessboard& b, int nFrom, int nTo) noexcept;
[[nodiscard]] bool EnPassantExposesWhiteKing(TChessboard& b, int nFrom, int nTo) noexcept;

// Black's moves in the node: keeps the legal ones (king steps and castlings to squares White does
// not attack, castling rights from the root board and the line, pins, check, en passant).
std::uint8_t FilterLegalBlackMoves(TChessboard& b, TMove* pMoves, std::uint8_t nCount) noexcept;
// White's twin, plus the frozen-king rule of the single-queen-mate mode.
std::uint8_t FilterLegalWhiteMoves(TChessboard& b, TMove* pMoves, std::uint8_t nCount) noexcept;
// The light White filter for a man other than the king while White is not in check: the pin rule
// alone (the full White filter while SH_SINGLEQUEENMATE is active).
std::uint8_t FilterWhiteMovesByPins(TChessboard& b, TMove* pMoves, std::uint8_t nCount) noexcept;

}  // namespace tarnwick
