#include "core/pins.h"

#include "core/attacks.h"

namespace tarnwick {

using detail::DirectionBetween;
using detail::FirstOccupied;
using detail::IsBetweenEmpty;
using detail::IsDiagonalDirection;
using detail::OppositeDirection;

namespace {

// The square lies on a line of the king on nKing, the squares between are empty, and the first
// man beyond it (away from the king) is a slider of that line of the colour given by the tests.
template <bool bWhiteSliders>
bool IsPinnedToKing(const TChessboard& b, int nKing, int nSq) noexcept {
    const int nDirToKing = DirectionBetween(nSq, nKing);
    if (nDirToKing < 0) return false;
    if (!IsBetweenEmpty(b.m_board, nSq, nKing)) return false;
    const int nAway = OppositeDirection(nDirToKing);
    const bool bDiagonal = IsDiagonalDirection(nAway);
    if constexpr (bWhiteSliders) {
        if (bDiagonal ? !(b.m_nWhiteQueens | b.m_nWhiteBishops) : !(b.m_nWhiteQueens | b.m_nWhiteRooks)) return false;
    } else {
        if (bDiagonal ? !(b.m_nBlackQueens | b.m_nBlackBishops) : !(b.m_nBlackQueens | b.m_nBlackRooks)) return false;
    }
    const int nBeyond = FirstOccupied(b.m_board, nSq, nAway);
    if (nBeyond < 0) return false;
    const std::uint8_t c = b.m_board[nBeyond];
    if constexpr (bWhiteSliders) return bDiagonal ? IsWhiteDiagonalSlider(c) : IsWhiteLineSlider(c);
    else return bDiagonal ? IsBlackDiagonalSlider(c) : IsBlackLineSlider(c);
}

// The man on nSq cannot leave the line to its king (nKing) because an enemy slider stands behind it.
// Sliders that move along the pin line are free; bPawnFreeOnFile frees a Black pawn that can advance.
template <bool bWhiteMan>
bool IsManPinned(const TChessboard& b, int nKing, int nSq) noexcept {
    const int nDirToKing = DirectionBetween(nSq, nKing);
    if (nDirToKing < 0) return false;
    const std::uint8_t ucMan = b.m_board[nSq];
    const bool bDiagonal = IsDiagonalDirection(nDirToKing);
    if (bDiagonal ? (ucMan & FIG_BISHOP) : (ucMan & FIG_ROOK)) return false;
    if constexpr (!bWhiteMan) {
        // A Black pawn pinned along its file may still advance when the square below is empty.
        if (!bDiagonal && FileOf(nSq) == FileOf(nKing) && ucMan == BLACK_PAWN && b.m_board[nSq - 8] == EMPTY)
            return false;
    }
    if (!IsBetweenEmpty(b.m_board, nSq, nKing)) return false;
    const int nBeyond = FirstOccupied(b.m_board, nSq, OppositeDirection(nDirToKing));
    if (nBeyond < 0) return false;
    const std::uint8_t c = b.m_board[nBeyond];
    if constexpr (bWhiteMan) return bDiagonal ? IsBlackDiagonalSlider(c) : IsBlackLineSlider(c);
    else return bDiagonal ? IsWhiteDiagonalSlider(c) : IsWhiteLineSlider(c);
}

// Rank, file and diagonal tests on three squares.
bool AreCollinear(int a, int b, int c) noexcept {
    return (FileOf(b) - FileOf(a)) * (RankOf(c) - RankOf(b)) == (RankOf(b) - RankOf(a)) * (FileOf(c) - FileOf(b));
}

// The man on the move's from-square stands between its king (nKing) and an enemy slider and the
// move leaves that line. bWhite: a White man, Black sliders are the danger.
template <bool bWhite>
bool IsMoveLeavingPin(const TChessboard& b, const TMove* pMove, int nKing) noexcept {
    const int nFrom = pMove->m_from, nTo = pMove->m_to;
    if (DirectionBetween(nFrom, nKing) < 0 || AreCollinear(nKing, nFrom, nTo)) return false;
    return bWhite ? IsPinnedToWhiteKing(b, FileOf(nFrom), RankOf(nFrom)) : IsPinnedToBlackKing(b, FileOf(nFrom), RankOf(nFrom));
}

// The move has the shape of an en-passant capture: diagonally from the side's fifth rank (White:
// rank index 4, Black: 3) with an enemy pawn beside the from-square on the to-file.
template <bool bWhite>
bool IsEnPassantShaped(const TChessboard& b, const TMove* pMove) noexcept {
    const int nFrom = pMove->m_from, nTo = pMove->m_to;
    const int nRank = bWhite ? 4 : 3;
    if (RankOf(nFrom) != nRank || RankOf(nTo) != (bWhite ? nRank + 1 : nRank - 1)) return false;
    if (FileOf(nTo) - FileOf(nFrom) != 1 && FileOf(nFrom) - FileOf(nTo) != 1) return false;
    const std::uint8_t c = b.m_board[FileOf(nTo) + 8 * nRank];
    return bWhite ? (c == BLACK_PAWN || c == BLACK_PAWN_MARKED) : c == WHITE_PAWN;
}

// En-passant capture from nFrom to nTo by the side whose king stands on nKing; the captured pawn
// stands on (file of nTo, rank of nFrom). bWhite: White captures, Black sliders are the danger.
// Any other move gets the pin test alone: the captured-pawn lines below mean nothing for it (a
// promotion capture beside the king would name the king's own square as the captured one).
template <bool bWhite>
bool IsEnPassantExposingKing(TChessboard& b, const TMove* pMove, int nKing) noexcept {
    const int nFrom = pMove->m_from, nTo = pMove->m_to;
    // The capturing pawn leaves a pin line.
    if (IsMoveLeavingPin<bWhite>(b, pMove, nKing)) return true;
    if (!IsEnPassantShaped<bWhite>(b, pMove)) return false;
    const int nCaptured = FileOf(nTo) + 8 * RankOf(nFrom);
    // The captured pawn stood on a diagonal of the king.
    const int nDirCaptured = DirectionBetween(nCaptured, nKing);
    if (nDirCaptured >= 0 && IsDiagonalDirection(nDirCaptured)) {
        if (!IsBetweenEmpty(b.m_board, nCaptured, nKing)) return false;
        const int nBeyond = FirstOccupied(b.m_board, nCaptured, OppositeDirection(nDirCaptured));
        if (nBeyond < 0) return false;
        return bWhite ? IsBlackDiagonalSlider(b.m_board[nBeyond]) : IsWhiteDiagonalSlider(b.m_board[nBeyond]);
    }
    // Both pawns leave the king's rank.
    if (RankOf(nKing) == RankOf(nFrom)) {
        const std::uint8_t ucPawn = b.m_board[nFrom];
        b.m_board[nFrom] = EMPTY;
        bool bExposed = false;
        if (IsBetweenEmpty(b.m_board, nCaptured, nKing)) {
            const int nBeyond = FirstOccupied(b.m_board, nCaptured, DirectionBetween(nKing, nCaptured));
            if (nBeyond >= 0)
                bExposed = bWhite ? IsBlackLineSlider(b.m_board[nBeyond]) : IsWhiteLineSlider(b.m_board[nBeyond]);
        }
        b.m_board[nFrom] = ucPawn;
        return bExposed;
    }
    return false;
}

// First man beyond nSq seen from nKing is a White slider of that line.
bool WhiteSliderBehind(const TChessboard& b, int nKing, int nSq) noexcept {
    const int nDir = DirectionBetween(nKing, nSq);
    const int nBeyond = FirstOccupied(b.m_board, nSq, nDir);
    if (nBeyond < 0) return false;
    return IsDiagonalDirection(nDir) ? IsWhiteDiagonalSlider(b.m_board[nBeyond]) : IsWhiteLineSlider(b.m_board[nBeyond]);
}

}  // namespace

bool IsPinnedToBlackKing(const TChessboard& b, int f, int r) noexcept {
    return IsPinnedToKing<true>(b, b.BlackKingSquare(), f + 8 * r);
}

bool IsPinnedToWhiteKing(const TChessboard& b, int f, int r) noexcept {
    return IsPinnedToKing<false>(b, b.WhiteKingSquare(), f + 8 * r);
}

bool IsAttackedByUnpinnedWhiteKnight(const TChessboard& b, int f, int r) noexcept {
    if (b.m_nWhiteKnights == 0) return false;
    const int nTarget = SquareOf(f, r), nKing = b.WhiteKingSquare();
    for (const std::int8_t nOff : KnightJumpTable(nTarget)) {
        const int s = nTarget + nOff;
        if (b.m_board[s] != WHITE_KNIGHT) continue;
        const int nDir = DirectionBetween(nKing, s);
        if (nDir < 0) return true;  // off every line through the king
        // The line ends at the board's edge right behind the knight: nothing can pin it there.
        const int bf = FileOf(s) + Sign(FileOf(s) - FileOf(nKing)), br = RankOf(s) + Sign(RankOf(s) - RankOf(nKing));
        if (!IsFileRankOnBoard(bf, br)) return true;
        if (!IsPinnedToWhiteKing(b, FileOf(s), RankOf(s))) return true;
    }
    return false;
}

bool IsWhiteManPinned(const TChessboard& b, int f, int r) noexcept {
    return IsManPinned<true>(b, b.WhiteKingSquare(), f + 8 * r);
}

bool IsBlackManPinned(const TChessboard& b, int f, int r) noexcept {
    return IsManPinned<false>(b, b.BlackKingSquare(), f + 8 * r);
}

bool IsWhiteMoveExposingKing(TChessboard& b, const TMove* pMove) noexcept {
    return IsEnPassantExposingKing<true>(b, pMove, b.WhiteKingSquare());
}

bool IsBlackMoveExposingKing(TChessboard& b, const TMove* pMove) noexcept {
    return IsEnPassantExposingKing<false>(b, pMove, b.BlackKingSquare());
}

bool IsBlackMoveLeavingPin(const TChessboard& b, const TMove* pMove) noexcept {
    return IsMoveLeavingPin<false>(b, pMove, b.BlackKingSquare());
}

bool IsLineClearWithPiece(TChessboard& b, int nFromFile, int nFromRank, int nToFile, int nToRank, std::uint8_t ucCode,
                          int nSq) noexcept {
    b.m_board[nSq] = ucCode;
    const bool bClear = IsBetweenEmpty(b.m_board, nFromFile + 8 * nFromRank, nToFile + 8 * nToRank);
    b.m_board[nSq] = EMPTY;
    return bClear;
}

bool HasListedBlackRookMover(const std::uint8_t* pBoard, int nCount, const std::uint8_t* pSquares) noexcept {
    for (int i = 0; i < nCount; ++i)
        if (pSquares[i] < 64 && IsBlackLineSlider(pBoard[pSquares[i]])) return true;
    return false;
}

std::uint8_t FindFirstBlackManOnLongDiagonal(const std::uint8_t* pBoard, int nSq) noexcept {
    if (FileOf(nSq) == RankOf(nSq)) {
        for (int s = 0; s < 64; s += 9)
            if (IsBlackMan(pBoard[s])) return std::uint8_t(s);
    } else {
        for (int s = 7; s <= 56; s += 7)
            if (IsBlackMan(pBoard[s])) return std::uint8_t(s);
    }
    return SQ_NONE;
}

bool EnPassantGivesDiscoveredCheck(TChessboard& b, int nFrom, int nTo) noexcept {
    const int nKing = b.BlackKingSquare();
    const int nCaptured = FileOf(nTo) + 8 * RankOf(nFrom);
    const std::uint8_t ucPawn = b.m_board[nFrom], ucCaptured = b.m_board[nCaptured];
    bool bCheck = false;
    b.m_board[nCaptured] = EMPTY;
    // A diagonal through the captured pawn's square.
    const int nDirCaptured = DirectionBetween(nKing, nCaptured);
    if (nDirCaptured >= 0 && IsDiagonalDirection(nDirCaptured) && IsBetweenEmpty(b.m_board, nKing, nCaptured))
        bCheck = WhiteSliderBehind(b, nKing, nCaptured);
    const int nDirFrom = DirectionBetween(nKing, nFrom);
    if (!bCheck && nDirFrom >= 0) {
        if (!IsDiagonalDirection(nDirFrom)) {
            // A file or rank through the vacated square; on the pawns' rank both are lifted.
            b.m_board[nFrom] = EMPTY;
            if (IsBetweenEmpty(b.m_board, nKing, nFrom)) bCheck = WhiteSliderBehind(b, nKing, nFrom);
            b.m_board[nFrom] = ucPawn;
        } else if (!AreCollinear(nKing, nFrom, nTo) && IsBetweenEmpty(b.m_board, nKing, nFrom)) {
            // A diagonal through the vacated square that the capturing pawn does not block.
            bCheck = WhiteSliderBehind(b, nKing, nFrom);
        }
    }
    b.m_board[nCaptured] = ucCaptured;
    return bCheck;
}

}  // namespace tarnwick
