// SH_DONTLOSEANYFIGURES: White loses no piece (and, by the option, no pawn) to a Black capture,
// unless the capture was an exchange, White mates soon, or White keeps a boxed king with enough
// force and a safe check.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "core/mate_tests.h"
#include "core/safe_moves.h"
#include "core/types.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

int WhitePieces(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}

// The first Black piece (not king, not pawn) from a1; 64 when none.
int FirstBlackPiece(const TChessboard& b) noexcept {
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (IsBlackMan(c) && c != BLACK_KING && !IsBlackPawn(c)) return s;
    }
    return 64;
}

// The White king may take the man on nSq: next to it, and Black does not guard the square.
bool KingMayTake(TChessboard& b, int nSq) noexcept {
    const int nKing = b.WhiteKingSquare();
    if (std::max(std::abs((nSq & 7) - (nKing & 7)), std::abs((nSq >> 3) - (nKing >> 3))) != 1) return false;
    b.m_board[nKing] = EMPTY;
    const bool bGuarded = IsAttackedByBlack(b, nSq & 7, nSq >> 3);
    b.m_board[nKing] = WHITE_KING;
    return !bGuarded;
}

// A quick forced mate, tried once: 1 mate, 0 none found, -1 not tried and the block ends.
int QuickerMateTry(TChessboard& b, std::uint8_t c) {
    const int nBlackPieces = CountBlackPieces(b);
    if (c == WHITE_PAWN) {
        if (!b.m_nWhiteQueens && !b.m_nWhiteRooks) return 0;
        if (nBlackPieces == 0) return -1;
        return LookForQuickerMateWithEdgeHeuristic<11>(b) ? 1 : 0;
    }
    if (nBlackPieces == 0) return LookForQuickerMateWithEdgeHeuristic<9>(b) ? 1 : 0;
    if (nBlackPieces > 1) return 0;
    const int nPiece = FirstBlackPiece(b);
    if (nPiece == 64) return 0;
    const bool bCheckedByOther = b.IsWhiteInCheck() && b.m_cWhiteKingCheck != nPiece;
    std::uint8_t ucEntry = 0;
    const bool bTry = KingMayTake(b, nPiece) ||
                      (!bCheckedByOther && FindWhiteAttackerNoKing(b, nPiece & 7, nPiece >> 3, &ucEntry));
    if (!bTry) return 0;
    return LookForQuickerMateWithEdgeHeuristic<9>(b) ? 1 : 0;
}

}  // namespace

TBlockOutcome CheckKeepFiguresBlock(TChessboard& b, TMove* pReply) {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    if (b.m_usNodeFlags & NODE_FLAG_PIECE_LOSS_ANSWERED)
        return BlackKingHasFlightSquare(b, kf, kr) ? TBlockOutcome::Reject : TBlockOutcome::Go;

    const std::uint8_t c = CapturedByLastMove(b);
    if (!IsWhiteMan(c)) return TBlockOutcome::Go;
    const std::uint8_t ucMode = b.m_pSearchData ? ThreadState(b).m_ucDontLosePawnMode : 0;
    if (ucMode == 0) {
        // Pieces only: a loss shows against the start material (kings counted there).
        if (!b.m_pProblem) return TBlockOutcome::Go;
        if (WhitePieces(b) >= int(b.m_pProblem->m_aMaterial[2]) - 1) return TBlockOutcome::Go;
    }
    const int t = b.m_lastMove.m_to;
    if (c == WHITE_PAWN && (ucMode == 0 || (ucMode == 2 && t < 40))) return TBlockOutcome::Go;
    // An exchange: White had just taken a Black piece on that square.
    if (const TChessboard* pGrand = b.m_pParent ? b.m_pParent->m_pParent : nullptr) {
        const std::uint8_t g = pGrand->m_board[t];
        if (IsBlackMan(g) && g != BLACK_KING && !IsBlackPawn(g)) return TBlockOutcome::Go;
    }
    if (IsWhiteMateInOne(b)) return TBlockOutcome::Pass;
    const int q = QuickerMateTry(b, c);
    if (q > 0) return TBlockOutcome::Pass;
    if (q < 0) return TBlockOutcome::Go;

    const bool bFlight = BlackKingHasFlightSquare(b, kf, kr);
    const int nPieces = WhitePieces(b);
    bool bMark = false;
    if (!bFlight && nPieces > 0 &&
        (b.m_nWhiteQueens || b.m_nWhiteRooks || b.m_nWhiteBishops + b.m_nWhiteKnights > 1 || b.m_nWhitePawns > 1)) {
        bMark = true;
    } else {
        if (CountLiftedBlackKingFlights(b) >= 2 || nPieces <= 1) return TBlockOutcome::Reject;
        const std::uint16_t nPlies = b.m_pProblem ? std::uint16_t(b.m_pProblem->m_nSearchPlies) : b.m_nRootMoves;
        if (!HasSafeWhiteCheckNoRepetition(b, nPlies)) return TBlockOutcome::Reject;
        bMark = true;
    }
    if (bMark && pReply) pReply->m_promotion |= MOVE_MARK_WHITE;
    return TBlockOutcome::Go;
}

}  // namespace tarnwick
