// SH_DONTLETPROMOTEDQUEENMOVE and SH_DONTLETPROMOTEDFIGUREMOVE: once Black has promoted in the
// line, the new piece may not roam freely; White wins it, mates at once, or gives the line up.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/attacks.h"
#include "core/check_tests.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/mate_tests.h"
#include "core/promotion_threat.h"
#include "core/types.h"
#include "engine/heuristics/relaxation/relaxation_patterns.h"
#include "engine/nodecheck/flight_lists.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/node/node_captures.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/main/search_thread_data.h"
#include "engine/search/shortcuts/short_forced_mates.h"

namespace tarnwick {

namespace {

constexpr int kPromotedWalkMoves = 33;


int Distance(int nA, int nB) noexcept {
    return std::max(std::abs((nA & 7) - (nB & 7)), std::abs((nA >> 3) - (nB >> 3)));
}

int WhitePieces(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}

// The strict list: the thread's option, or the sweeping-rook heuristic at the root.
bool IsStrictList(const TChessboard& b) noexcept {
    if (!b.m_pSearchData) return false;
    const TSearchStatePlain& td = ThreadState(b);
    return td.m_bPromotedMoveStrict != 0 || (td.m_uRootHeur & SH_SWEEPINGWHITEROOK) != 0;
}

// White attacks the square of the man that moved, except when that man has just taken a rook or a
// queen from a position where Black was not in check and White can take it back: an exchange, not
// a free piece.
bool IsMoverUnderAttack(TChessboard& b) noexcept {
    const int t = b.m_lastMove.m_to;
    if (!IsAttackedByWhite(b, t & 7, t >> 3)) return false;
    const std::uint8_t c = CapturedByLastMove(b);
    const bool bTookMajor = c == WHITE_ROOK || c == WHITE_QUEEN;
    if (bTookMajor && b.m_pParent && !b.m_pParent->IsBlackInCheck() &&
        AnyWhiteCaptureOnto(b, t, [](TChessboard&) { return true; }))
        return false;
    return true;
}

// The mate ladder of the promoted-piece blocks: a forcing mate within the plies left, up to five
// (White in check: every move).
bool MatesWithinFivePlies(TChessboard& b) { return FindMateByForcingMoveWithin(b); }

// The Black king's flight test: two or more flights, or a single one White cannot open a line to.
// The corner king is never judged here.
bool HasTooManyFlights(TChessboard& b) noexcept {
    if (b.m_cBlackKingFile % 7 == 0 && b.m_cBlackKingRank % 7 == 0) return false;
    const int nKing = b.BlackKingSquare();
    b.m_board[nKing] = EMPTY;
    std::uint8_t aOwn[8];
    const std::uint8_t* pFlights = b.m_pSearchData ? ThreadState(b).m_aBlackKingFlightSquares.data() : aOwn;
    const int nFlights = b.m_pSearchData ? ListBlackKingFlightSquares(b) : ListBlackKingFlightSquaresInto(b, aOwn);
    b.m_board[nKing] = BLACK_KING;
    if (nFlights != 1) return nFlights >= 2;
    return !CanWhiteUncoverLineToSquare(b, pFlights[0]);
}

// White's move before the reply promoted a pawn to a queen.
bool WasLastWhiteMoveQueenPromotion(const TChessboard& b) noexcept {
    return b.m_pParent && b.m_pParent->m_pParent && b.m_pParent->m_lastMove.PromotionKind() == FIG_QUEEN;
}

bool PromotionShortcut(TChessboard& b) noexcept {
    return (b.m_nWhiteQueens && (b.m_usNodeFlags & NODE_FLAG_QUEEN_PROMOTION)) || CanWhitePawnPromoteAtOnce(b);
}

TBlockOutcome StrictQueenList(TChessboard& b, TMove* pReply) {
    if (IsMoverUnderAttack(b)) {
        if (pReply) pReply->m_promotion |= MOVE_MARK_WHITE;
        return TBlockOutcome::Go;
    }
    if (IsWhiteMateInOne(b)) return TBlockOutcome::Go;
    if (HasTooManyFlights(b) && !WasLastWhiteMoveQueenPromotion(b)) return TBlockOutcome::Reject;
    return MatesWithinFivePlies(b) ? TBlockOutcome::Go : TBlockOutcome::Reject;
}

TBlockOutcome NormalQueenList(TChessboard& b) {
    if (IsMoverUnderAttack(b)) return TBlockOutcome::Go;
    if (WhitePieces(b) <= 2 && PromotionShortcut(b) && IsBlackKingBoxedIn(b)) return TBlockOutcome::Go;
    if (IsWhiteMateInOne(b)) return TBlockOutcome::Go;
    const bool bFlights = HasTooManyFlights(b) && !WasLastWhiteMoveQueenPromotion(b);
    if (!bFlights && MatesWithinFivePlies(b)) return TBlockOutcome::Go;
    // Last resort: a forcing line of checks.
    return FindForcingMateLine(b) ? TBlockOutcome::Go : TBlockOutcome::Reject;
}

bool IsFarOrWhiteThin(const TChessboard& b, int t) noexcept {
    return Distance(t, b.BlackKingSquare()) >= 2 || WhitePieces(b) <= 1;
}

}  // namespace

bool CanWhiteUncoverLineToSquare(TChessboard& b, int nSq) noexcept {
    const int f0 = nSq & 7, r0 = nSq >> 3;
    static constexpr int kDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 8; ++i) {
        const int df = kDirs[i][0], dr = kDirs[i][1];
        const bool bDiagonal = i >= 4;
        int nBlocker = -1;
        for (int f = f0 + df, r = r0 + dr; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += df, r += dr) {
            const std::uint8_t c = b.m_board[f + 8 * r];
            if (c == EMPTY) continue;
            if (nBlocker < 0) {
                if (!IsWhiteMan(c)) break;
                nBlocker = f + 8 * r;
                continue;
            }
            const bool bSlider = bDiagonal ? (c == WHITE_BISHOP || c == WHITE_QUEEN) : (c == WHITE_ROOK || c == WHITE_QUEEN);
            if (bSlider && WhiteManHasMoveOffLine(b, nBlocker & 7, nBlocker >> 3, df, dr)) return true;
            break;
        }
    }
    return false;
}

TBlockOutcome CheckPromotedQueenBlock(TChessboard& b, TMove* pReply) {
    if (!(b.m_usNodeFlags & NODE_FLAG_PROMOTED_BLACK_MASK) || !b.m_pParent || b.m_lastMove.IsPass())
        return TBlockOutcome::Go;
    const int t = b.m_lastMove.m_to;
    if (b.m_board[t] != BLACK_QUEEN || IsBlackPawn(b.m_pParent->m_board[b.m_lastMove.m_from])) return TBlockOutcome::Go;
    if (!IsFarOrWhiteThin(b, t)) return TBlockOutcome::Go;
    return IsStrictList(b) ? StrictQueenList(b, pReply) : NormalQueenList(b);
}

TBlockOutcome CheckPromotedFigureBlock(TChessboard& b, TMove* pReply) {
    if (!(b.m_usNodeFlags & NODE_FLAG_PROMOTED_BLACK_MASK) || !b.m_pParent || b.m_lastMove.IsPass())
        return TBlockOutcome::Go;
    const int t = b.m_lastMove.m_to;
    const std::uint8_t ucMover = b.m_pParent->m_board[b.m_lastMove.m_from];
    // The walk back to the pawn stops after 33 earlier Black moves.
    if (ucMover == BLACK_KING || IsBlackPawn(ucMover) || !b.CameFromBlackPawn(t, kPromotedWalkMoves))
        return TBlockOutcome::Go;
    if (!IsFarOrWhiteThin(b, t)) return TBlockOutcome::Go;
    const bool bStrict = IsStrictList(b);
    if (b.m_board[t] == BLACK_QUEEN) return bStrict ? StrictQueenList(b, pReply) : NormalQueenList(b);
    if (IsAttackedByWhite(b, t & 7, t >> 3) && (CapturedByLastMove(b) & FIG_KIND_MASK) <= FIG_PAWN) {
        if (bStrict && pReply) pReply->m_promotion |= MOVE_MARK_WHITE;
        return TBlockOutcome::Go;
    }
    if (PromotionShortcut(b)) return TBlockOutcome::Go;
    return IsWhiteMateInOne(b) ? TBlockOutcome::Pass : TBlockOutcome::Reject;
}

}  // namespace tarnwick
