// SH_DONTLETPROMOTEDQUEENMOVE and SH_DONTLETPROMOTEDFIGUREMOVE: once Black has promoted in the
// line, the new piece may not roam freely; White wins it, mates at once, or gives the line up.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/check_tests.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/safe_moves.h"
#include "core/promotion_threat.h"
#include "core/types.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/nodecheck/flight_lists.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/node/node_captures.h"
#include "engine/heuristics/positions/safe_promotion.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/state/search_thread_data.h"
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

// The last resort's gate: White, not in check, has a queen fresh from promotion that can move
// safely, few other pieces, and the Black king stands on the edge.
bool FreshQueenAgainstEdgeKing(TChessboard& b) noexcept {
    if (b.IsWhiteInCheck() || b.BlackKingEdgeDistance() != 0 || !WasWhiteQueenPromotedRecently(b, 3)) return false;
    const int nOthers = WhitePieces(b) - 1;
    if (!(nOthers < 3 || (nOthers == 3 && b.m_nWhiteQueens + b.m_nWhiteRooks == 1))) return false;
    return WhiteQueenHasSafeMove(b);
}

TBlockOutcome NormalQueenList(TChessboard& b) {
    if (IsMoverUnderAttack(b)) return TBlockOutcome::Go;
    if (WhitePieces(b) <= 2 && PromotionShortcut(b) && IsBlackKingBoxedIn(b)) return TBlockOutcome::Go;
    if (IsWhiteMateInOne(b)) return TBlockOutcome::Go;
    const bool bFlights = HasTooManyFlights(b) && !WasLastWhiteMoveQueenPromotion(b);
    if (!bFlights && MatesWithinFivePlies(b)) return TBlockOutcome::Go;
    // Last resort: with a fresh queen against the king on the edge, a quicker mate (inside a reply
    // probe the probe itself decides), then a forcing line of checks.
    if (FreshQueenAgainstEdgeKing(b)) {
        if (b.m_pSearchData && ThreadState(b).m_nReplyProbeNesting != 0) return TBlockOutcome::Go;
        if (LookForQuickerMate<11>(b)) return TBlockOutcome::Go;
    }
    return FindForcingMateLine(b) ? TBlockOutcome::Go : TBlockOutcome::Reject;
}

bool IsFarOrWhiteThin(const TChessboard& b, int t) noexcept {
    return Distance(t, b.BlackKingSquare()) >= 2 || WhitePieces(b) <= 1;
}

}  // namespace

bool WasWhiteQueenPromotedRecently(const TChessboard& b, int nWhiteMoves) noexcept {
    if (b.m_nWhiteQueens == 0) return false;
    // White's moves are the last moves of the parent, its grandparent's parent, and so on.
    const TChessboard* p = b.m_pParent;
    for (int i = 0; i < nWhiteMoves && p; ++i) {
        if (!p->m_lastMove.IsPass() && p->m_lastMove.PromotionKind() == FIG_QUEEN) return true;
        p = p->m_pParent ? p->m_pParent->m_pParent : nullptr;
    }
    return false;
}

std::uint8_t GenerateWhiteCapturesOnSquare(const TChessboard& b, int nSq, TMove* pOut) noexcept {
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != nSq) return 0;
    std::uint8_t aList[kAttackerListCapacity];
    const std::uint8_t n = ListWhiteAttackers(b, FileOf(nSq), RankOf(nSq), aList);
    for (std::uint8_t i = 0; i < n; ++i) {
        const int nFrom = aList[i] & ATTACKER_SQUARE_MASK;
        pOut[i] = MakeMove(nFrom, nSq, b.m_board[nFrom] == WHITE_PAWN && nSq >= 56 ? FIG_KNIGHT : 0);
    }
    return n;
}

std::uint8_t GenerateBlackCapturesOnSquare(const TChessboard& b, int nSq, TMove* pOut) noexcept {
    if (b.IsBlackInCheck() && b.m_cBlackKingCheck != nSq) return 0;
    std::uint8_t aList[kAttackerListCapacity];
    const std::uint8_t n = ListBlackAttackers(b, FileOf(nSq), RankOf(nSq), aList);
    for (std::uint8_t i = 0; i < n; ++i) {
        const int nFrom = aList[i] & ATTACKER_SQUARE_MASK;
        pOut[i] = MakeMove(nFrom, nSq, b.m_board[nFrom] == BLACK_PAWN && nSq < 8 ? FIG_KNIGHT : 0);
    }
    return n;
}

bool CanForcePromotionVia(TChessboard& b, int nSq) {
    if (b.m_nMoves <= 2 || b.m_nWhitePawns == 0) return false;
    bool bPawn = false;
    for (int s = 48; s < 64 && !bPawn; ++s) bPawn = b.m_board[s] == WHITE_PAWN;
    if (!bPawn) return false;
    TMove aCaptures[kAttackerListCapacity];
    const std::uint8_t n = GenerateWhiteCapturesOnSquare(b, nSq, aCaptures);
    TChessboard child;
    TChessboard reply;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, b);
        TMove m = aCaptures[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove aAnswers[kAttackerListCapacity];
        const std::uint8_t k = GenerateBlackCapturesOnSquare(child, nSq, aAnswers);
        bool bHolds = true;
        for (std::uint8_t j = 0; j < k && bHolds; ++j) {
            CopyChild(reply, child);
            TMove r = aAnswers[j];
            const std::int8_t v = MakeBlackMove(reply, r, 0);
            if (v == MAKE_REFUSED) continue;
            bHolds = v == MAKE_DONE && HasSafePromotionNow(reply);
        }
        if (bHolds) return true;
    }
    return false;
}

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
