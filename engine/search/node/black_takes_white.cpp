#include "engine/search/node/black_takes_white.h"

#include <cstdint>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/make_move.h"
#include "core/types.h"

namespace tarnwick {
namespace {

[[nodiscard]] bool NextToBlackKing(const TChessboard& b, int nSq) noexcept {
    return KingDistance(nSq, b.BlackKingSquare()) == 1;
}

// Calls fn for every White piece in the order the tests take them: from the cached squares while
// they are valid (queen, rooks, bishops, knights, each square once), otherwise a1 to h8.
template <class F>
bool AnyWhitePiece(const TChessboard& b, F&& fn) {
    if (!b.m_bWhitePieceSquaresValid) {
        for (int s = 0; s < 64; ++s)
            if ((b.m_board[s] & 0x5C) >= 0x44 && fn(s)) return true;
        return false;
    }
    std::uint8_t aSeen[7];
    int nSeen = 0;
    auto visit = [&](int s) {
        for (int i = 0; i < nSeen; ++i)
            if (aSeen[i] == s) return false;
        aSeen[nSeen++] = std::uint8_t(s);
        return fn(s);
    };
    if (b.m_nWhiteQueens && visit(b.m_whiteQueenSquare)) return true;
    for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
        if (visit(b.m_whiteRookSquares[i])) return true;
    for (int i = 0; i < b.m_nWhiteBishops && i < 2; ++i)
        if (visit(b.m_whiteBishopSquares[i])) return true;
    for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i)
        if (visit(b.m_whiteKnightSquares[i])) return true;
    return false;
}

}  // namespace

bool CanBlackTakeWhiteManOn(TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (!b.IsBlackInCheck() || b.m_cBlackKingCheck == nSq) {
        if (NextToBlackKing(b, nSq) && !IsAttackedByWhite(b, f, r)) return true;
        std::uint8_t ucEntry = 0;
        return FindBlackAttackerNoKing(b, f, r, &ucEntry);
    }
    // In check from another man: the king's capture, judged with the king off its square so that
    // a line of the checking slider runs on through it.
    if (!NextToBlackKing(b, nSq)) return false;
    const int k = b.BlackKingSquare();
    b.m_board[k] = EMPTY;
    const bool bFree = !IsAttackedByWhiteScan(b, f, r);
    b.m_board[k] = BLACK_KING;
    return bFree;
}

bool CanBlackCaptureWhitePiece(TChessboard& b) noexcept {
    return AnyWhitePiece(b, [&b](int s) { return CanBlackTakeWhiteManOn(b, s); });
}

bool CanBlackCaptureWhitePieceExcept(TChessboard& b, int nSkip) noexcept {
    return AnyWhitePiece(b, [&b, nSkip](int s) { return s != nSkip && CanBlackTakeWhiteManOn(b, s); });
}

bool CanBlackCaptureWhitePieceAfterMove(TChessboard& b, int nFrom, int nTo) noexcept {
    const bool bPromotes = b.m_board[nFrom] == WHITE_PAWN && nTo >= 56;
    return WithWhiteManPlayed(b, nFrom, nTo, bPromotes ? WHITE_QUEEN : b.m_board[nFrom], [&] {
        return bPromotes ? CanBlackCaptureWhitePieceExcept(b, nTo) : CanBlackCaptureWhitePiece(b);
    });
}

bool CanBlackCaptureWhiteHeavyPiece(TChessboard& b, int nSkip) noexcept {
    const std::uint8_t ucTarget = b.m_nWhiteQueens ? WHITE_QUEEN : WHITE_ROOK;
    for (int s = 0; s < 64; ++s)
        if (s != nSkip && b.m_board[s] == ucTarget && CanBlackTakeWhiteManOn(b, s)) return true;
    return false;
}

}  // namespace tarnwick
