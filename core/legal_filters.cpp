/*
 * Drops the moves of one side that would leave its king attacked; one template body serves both
 * colours through a struct of side-specific constants and calls. The node's check byte picks the
 * path: in check a move must step the king away, take the checker or block, otherwise king steps,
 * castling, en passant and pins are tested. Trial captures and a lifted king change the board
 * briefly and are undone before the next move is judged. Check byte and king square must match the
 * board on entry.
 */
#include "core/legal_filters.h"

namespace tarnwick {

bool AreKingAndRookUnmovedOnLine(const TChessboard& b, int nKingSq, int nRookSq) noexcept {
    const TChessboard* p = &b;
    // Arrivals are enough to look for: a king or rook that left and came back shows as a move onto
    // its square, and one that stayed away is caught by the comparison with the root's codes
    // below.
    for (; p->m_pParent; p = p->m_pParent) {
        const int nTo = p->m_lastMove.m_to;
        if (nTo == nKingSq || nTo == nRookSq) return false;
    }
    return p->m_board[nKingSq] == b.m_board[nKingSq] && p->m_board[nRookSq] == b.m_board[nRookSq];
}

bool IsBlackEnPassantIllegal(TChessboard& b, int nFrom, int nTo) noexcept {
    // For d4xe3 the pawn goes from 27 to 20 and the pawn taken stands on 28. Both leave the fourth
    // rank at once, so a rook there may reach the king although neither pawn was pinned by itself.
    const int nCaptured = nTo + 8;
    const std::uint8_t ucPawn = b.m_board[nFrom], ucCaptured = b.m_board[nCaptured];
    b.m_board[nFrom] = EMPTY;
    b.m_board[nCaptured] = EMPTY;
    b.m_board[nTo] = ucPawn;
    const bool bExposed = IsAttackedByWhiteScan(b, b.m_cBlackKingFile, b.m_cBlackKingRank);
    b.m_board[nTo] = EMPTY;
    b.m_board[nCaptured] = ucCaptured;
    b.m_board[nFrom] = ucPawn;
    return bExposed;
}

bool EnPassantExposesWhiteKing(TChessboard& b, int nFrom, int nTo) noexcept {
    // The mirrored case: e5xd6 goes from 36 to 43 and takes the pawn on 35.
    const int nCaptured = nTo - 8;
    const std::uint8_t ucPawn = b.m_board[nFrom], ucCaptured = b.m_board[nCaptured];
    b.m_board[nFrom] = EMPTY;
    b.m_board[nCaptured] = EMPTY;
    b.m_board[nTo] = ucPawn;
    const bool bExposed = IsAttackedByBlack(b, b.m_cWhiteKingFile, b.m_cWhiteKingRank);
    b.m_board[nTo] = EMPTY;
    b.m_board[nCaptured] = ucCaptured;
    b.m_board[nFrom] = ucPawn;
    return bExposed;
}

namespace {

// The side's own view of the board, so that one body serves both filters.
template <bool bWhite>
struct TSide {
    static constexpr std::uint8_t kKing = bWhite ? WHITE_KING : BLACK_KING;
    static constexpr std::uint8_t kPawn = bWhite ? WHITE_PAWN : BLACK_PAWN;
    static constexpr std::uint8_t kEnemyPawn = bWhite ? BLACK_PAWN : WHITE_PAWN;
    static constexpr int kHomeRank = bWhite ? 0 : 7;
    static constexpr int kForward = bWhite ? 8 : -8;

    static int KingSquare(const TChessboard& b) noexcept { return bWhite ? b.WhiteKingSquare() : b.BlackKingSquare(); }
    // The byte is the checker's square, 64 for a double check or 255 for none, so bit 7 is clear
    // exactly while the king is in check.
    static std::uint8_t CheckByte(const TChessboard& b) noexcept {
        return bWhite ? b.m_cWhiteKingCheck : b.m_cBlackKingCheck;
    }
    static bool IsEnemyMan(std::uint8_t c) noexcept { return bWhite ? IsBlackMan(c) : IsWhiteMan(c); }
    // The enemy attacks the square; bScan forces the board scan for White's sliders.
    static bool Attacked(const TChessboard& b, int nSq, bool bScan) noexcept {
        if constexpr (bWhite) {
            (void)bScan;
            return IsAttackedByBlack(b, FileOf(nSq), RankOf(nSq));
        } else {
            return bScan ? IsAttackedByWhiteScan(b, FileOf(nSq), RankOf(nSq))
                         : IsAttackedByWhite(b, FileOf(nSq), RankOf(nSq));
        }
    }
    static bool EnPassantIllegal(TChessboard& b, int nFrom, int nTo) noexcept {
        return bWhite ? EnPassantExposesWhiteKing(b, nFrom, nTo) : IsBlackEnPassantIllegal(b, nFrom, nTo);
    }
};

template <bool bWhite>
bool IsCastlingLegal(const TChessboard& b, int nKingSq, int nTo) noexcept {
    using S = TSide<bWhite>;
    // The king's own square is not tested, since the filter asks about castling only when he is
    // not in check.
    if (S::Attacked(b, nTo, false)) return false;
    const int nStep = nTo > nKingSq ? 1 : -1;
    for (int s = nKingSq + nStep; s != nTo; s += nStep)
        if (S::Attacked(b, s, false)) return false;
    // From 4 to 6 the rook is sought on 7 and square 5 is crossed. From 4 to 2 it is sought on 0
    // and only 3 is crossed, so an attack on 1 does not forbid the move.
    const int nRookSq = FileOf(nTo) == 6 ? nKingSq + 3 : nKingSq - 4;
    return AreKingAndRookUnmovedOnLine(b, nKingSq, nRookSq);
}

template <bool bWhite>
std::uint8_t FilterLegal(TChessboard& b, TMove* pMoves, std::uint8_t nCount) noexcept {
    using S = TSide<bWhite>;
    const std::uint8_t ucCheck = S::CheckByte(b);
    const int nKingSq = S::KingSquare(b);
    const bool bFrozenRule = bWhite && (b.Heur & SH_SINGLEQUEENMATE) && g_heuristicHooks.fnIsFrozenMan;
    std::uint8_t nKept = 0;

    for (std::uint8_t i = 0; i < nCount; ++i) {
        const TMove move = pMoves[i];
        const int nFrom = move.m_from, nTo = move.m_to;
        const std::uint8_t ucMan = b.m_board[nFrom];
        bool bKeep;

        if ((ucCheck & 0x80) == 0) {
            // In check.
            if (ucMan == S::kKing) {
                // Lift the king, so that the squares behind it on a checking line count as attacked.
                b.m_board[nFrom] = EMPTY;
                bKeep = !S::Attacked(b, nTo, true);
                b.m_board[nFrom] = ucMan;
            } else if (ucCheck == CHECK_DOUBLE || detail::BreaksPin<bWhite>(b, nFrom, nTo)) {
                // One move of another man cannot answer two checkers, and a pinned man may not
                // leave its line even to stop a check.
                bKeep = false;
            } else if (nTo == ucCheck || IsSquareBetween(nTo, ucCheck, nKingSq)) {
                // The move takes the checker or blocks its line. Against a knight no square lies
                // between, so only the capture passes here.
                bKeep = true;
            } else {
                // Only the en-passant capture of a checking pawn that has just double-stepped.
                bKeep = b.m_board[ucCheck] == S::kEnemyPawn && ucMan == S::kPawn && nTo == ucCheck + S::kForward &&
                        b.m_board[nTo] == EMPTY && b.m_pParent && b.m_lastMove.m_to == ucCheck &&
                        b.m_lastMove.m_from == ucCheck + 2 * S::kForward &&
                        RankOf(ucCheck) == (bWhite ? 4 : 3) && !S::EnPassantIllegal(b, nFrom, nTo);
            }
            // An en-passant capture that ends the check by its target square must still not
            // uncover another line onto the king.
            if (bKeep && ucMan == S::kPawn && FileOf(nFrom) != FileOf(nTo) && b.m_board[nTo] == EMPTY &&
                S::EnPassantIllegal(b, nFrom, nTo))
                bKeep = false;
        } else if (ucMan == S::kKing) {
            const int nDf = FileOf(nTo) - FileOf(nFrom);
            if (nDf >= -1 && nDf <= 1) {
                // The king can stay on the board for this test: a slider whose line ran on through
                // his square would already be giving check.
                bKeep = !S::Attacked(b, nTo, false);
                if (bKeep && bFrozenRule && g_heuristicHooks.fnIsFrozenMan(b, std::uint8_t(nFrom))) bKeep = false;
            } else {
                bKeep = IsCastlingLegal<bWhite>(b, nFrom, nTo);
            }
        } else if (ucMan == S::kPawn && FileOf(nFrom) != FileOf(nTo) && !S::IsEnemyMan(b.m_board[nTo])) {
            // En passant: exact exposure test (covers the pin as well).
            bKeep = !S::EnPassantIllegal(b, nFrom, nTo);
        } else {
            bKeep = !detail::BreaksPin<bWhite>(b, nFrom, nTo);
        }

        // nKept never passes i, so compacting in place overwrites no move still to be read.
        if (bKeep) pMoves[nKept++] = move;
    }
    return nKept;
}

}  // namespace

std::uint8_t FilterLegalBlackMoves(TChessboard& b, TMove* pMoves, std::uint8_t nCount) noexcept {
    return FilterLegal<false>(b, pMoves, nCount);
}

std::uint8_t FilterLegalWhiteMoves(TChessboard& b, TMove* pMoves, std::uint8_t nCount) noexcept {
    return FilterLegal<true>(b, pMoves, nCount);
}

std::uint8_t FilterWhiteMovesByPins(TChessboard& b, TMove* pMoves, std::uint8_t nCount) noexcept {
    if (b.Heur & SH_SINGLEQUEENMATE) return FilterLegalWhiteMoves(b, pMoves, nCount);
    // The check byte is not read on this path, so a list made while White is in check would keep
    // moves that leave the king attacked.
    std::uint8_t nKept = 0;
    for (std::uint8_t i = 0; i < nCount; ++i) {
        const TMove move = pMoves[i];
        if (!BreaksWhitePin(b, move.m_from, move.m_to)) pMoves[nKept++] = move;
    }
    return nKept;
}

}  // namespace tarnwick
