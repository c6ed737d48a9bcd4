/*
 * Estimates whether White has a quick mate or, when in check, an evasion that leaves Black without
 * a way out. For six small ply counts a mate test or probe decides alone; otherwise White's
 * evasions are made one by one on a child node and Black's replies to each on a grandchild. A mate
 * probe, a check that forces the checking man back, a safe promotion or a budgeted search can
 * answer a reply; the first unanswered one rejects the evasion.
 */
#include "engine/heuristics/seasnake/sea_snake_evasion_escapes.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/heuristics/seasnake/island_map.h"
#include "engine/heuristics/seasnake/sea_snake_budgeted_mate.h"
#include "engine/heuristics/seasnake/sea_snake_threat_moves.h"
#include "engine/heuristics/positions/sea_snake_zugzwang.h"
#include "engine/state/heur_params.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"

namespace tarnwick {

namespace {

// A quicker-mate probe of depth N with the sea snake off for it.
template <int N>
bool ProbeOffSeaSnake(TChessboard& node) {
    // The parameters are derived from the flags, so both are saved and both are put back, also
    // when the probe throws; one without the other would leave them out of step.
    const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
    node.Heur &= ~SH_SEASNAKE;
    node.HeurParams = ComputeHeurParams(node);
    bool bMate = false;
    try {
        bMate = LookForQuickerMate<N>(node);
    } catch (...) {
        node.Heur = uHeur;
        node.HeurParams = uParams;
        throw;
    }
    node.Heur = uHeur;
    node.HeurParams = uParams;
    return bMate;
}

// A reply of the shuttling piece: it starts on one of the pattern's two squares, where the piece
// stands.
bool IsSeaSnakeMove(const TChessboard& node, const TSeaSnakeState& record, const TMove& r) noexcept {
    // The board is read at the starting square, so the node passed in has to be the one before the
    // reply is made.
    const int f = r.m_from & 63;
    return !r.IsPass() && (f == record.m_FirstSquare || f == record.m_SecondSquare) &&
           node.m_board[f] == record.m_ManCode;
}

bool IsLeavingSeaSnakeMove(const TChessboard& node, const TSeaSnakeState& record, const TMove& r) noexcept {
    const int t = r.m_to & 63;
    return IsSeaSnakeMove(node, record, r) && t != record.m_FirstSquare && t != record.m_SecondSquare;
}

// A Black pawn push, or an en-passant capture: a pawn move onto an empty square.
bool IsPawnMoveOntoEmpty(const TChessboard& node, const TMove& r) noexcept {
    // A push to the last rank lands on an empty square too, so the promotions that the escape
    // tests below get to judge are captures.
    return !r.IsPass() && node.m_board[r.m_from & 63] == BLACK_PAWN && node.m_board[r.m_to & 63] == EMPTY;
}

// A leaving move of the shuttling piece gets the deeper probe.
bool IsReplyMatedByProbe(TChessboard& grand, bool bLeaving) {
    return bLeaving ? ProbeOffSeaSnake<11>(grand) : ProbeOffSeaSnake<9>(grand);
}

// The promotion option of the pawn on t onto nDest, the pawn lifted for the test.
bool IsPromotionOptionSafe(TChessboard& node, int t, int nDest, bool bCapture) noexcept {
    // Left on t, the pawn would block lines through that square and count as cover for its own
    // capture square.
    const std::uint8_t ucPawn = node.m_board[t];
    node.m_board[t] = EMPTY;
    bool bSafe = IsLandingSquareSafe(node, nDest);
    if (!bSafe && bCapture && IsSquareAttackedByWhitePawn(node, FileOf(nDest), RankOf(nDest))) {
        // Another White pawn covers the square: safe when, that pawn lifted too, at most one Black
        // man attacks it.
        for (const int nCover : {nDest - 9, nDest - 7}) {
            // The file test throws out wraps round the board edge. For nDest 56 the candidates are
            // 47, seven files away and skipped, and 49, one file away.
            if (nCover < 0 || Abs(FileOf(nCover) - FileOf(nDest)) != 1 || node.m_board[nCover] != WHITE_PAWN) continue;
            node.m_board[nCover] = EMPTY;
            std::uint8_t aAttackers[64];
            const int nAttackers = ListBlackAttackersXrayUnpinned(node, FileOf(nDest), RankOf(nDest), aAttackers);
            node.m_board[nCover] = WHITE_PAWN;
            if (nAttackers <= 1) {
                node.m_board[t] = ucPawn;
                return true;
            }
        }
    }
    node.m_board[t] = ucPawn;
    return bSafe && !BreaksWhitePin(node, t, nDest);
}

}  // namespace

bool HasSafePromotionOnLandingSquare(TChessboard& node) {
    const bool bInCheck = node.IsWhiteInCheck();
    for (int t = SquareOf(0, 6); t <= SquareOf(7, 6); ++t) {
        if (node.m_board[t] != WHITE_PAWN) continue;
        const int f = FileOf(t);
        if (bInCheck) {
            // Only the capture of a single checker standing diagonally in front of the pawn.
            const int c = node.m_cWhiteKingCheck;
            // A value above 63 names no single checking square, so there is nothing to capture;
            // otherwise the checker has to stand on the last rank, one file beside the pawn.
            if (c > 63 || RankOf(c) != 7 || Abs(FileOf(c) - f) != 1) continue;
            if (IsPromotionOptionSafe(node, t, c, false)) return true;
            continue;
        }
        if (node.m_board[t + 8] == EMPTY && IsPromotionOptionSafe(node, t, t + 8, false)) return true;
        // The file limits stop wraps: from 48 a step of 7 would end on 55 in the same rank, and
        // from 55 a step of 9 would end on 64, off the board.
        if (f > 0 && IsBlackMan(node.m_board[t + 7]) && IsPromotionOptionSafe(node, t, t + 7, true)) return true;
        if (f < 7 && IsBlackMan(node.m_board[t + 9]) && IsPromotionOptionSafe(node, t, t + 9, true)) return true;
    }
    return false;
}

int RemoveMatedBlackReplies(TChessboard& node, TMove* pReplies, int nCount) {
    int nKept = 0;
    TChessboard grand;
    for (int i = 0; i < nCount; ++i) {
        CopyChild(grand, node);
        // The make-move gets a scratch copy and the list entry itself is kept. nKept never runs
        // ahead of i, so compacting in place overwrites no reply still to be read.
        TMove r = pReplies[i];
        if (MakeBlackMove(grand, r, 0) != MAKE_DONE) continue;
        if (IsMateInTwoCapped(grand) || PlainMateCheck(grand)) continue;
        pReplies[nKept++] = pReplies[i];
    }
    return nKept;
}

bool HasCheckForcingRetreat(TChessboard& node, int nFrom, int nTo) {
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t nChecks = GenerateWhiteCheckingMoves(node, aChecks);
    TChessboard child;
    for (std::uint8_t i = 0; i < nChecks; ++i) {
        CopyChild(child, node);
        TMove m = aChecks[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove aReplies[kMaxMovesPerNode];
        std::uint8_t nReplies = GenerateBlackReplyList(child, aReplies);
        nReplies = FilterLegalBlackMoves(child, aReplies, nReplies);
        if (nReplies == 0) {
            // Without a legal reply it is mate only if the Black king is in check; otherwise it is
            // stalemate and the next check is tried.
            if (child.IsBlackInCheck()) return true;
            continue;
        }
        const int nLeft = RemoveMatedBlackReplies(child, aReplies, nReplies);
        if (nLeft == 1 && (aReplies[0].m_from & 63) == nFrom && (aReplies[0].m_to & 63) == nTo) return true;
    }
    return false;
}

bool CanBlackEscapeAfterCheckerCaptured(TChessboard& node, const TSeaSnakeState& record) {
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t nReplies = GenerateBlackReplyList(node, aReplies);
    TChessboard grand;
    for (std::uint8_t i = 0; i < nReplies; ++i) {
        const TMove r0 = aReplies[i];
        if (IsPawnMoveOntoEmpty(node, r0)) continue;
        CopyChild(grand, node);
        TMove r = r0;
        const std::int8_t v = MakeBlackMove(grand, r, 0);
        // A refused reply is skipped as no move at all. Any other failure is a rejection that
        // leaves no position to probe, so it counts as an escape.
        if (v == MAKE_REFUSED) continue;
        if (v != MAKE_DONE) return true;
        const int t = r0.m_to & 63;
        if (r0.PromotionKind() != 0 && !CanWhiteCaptureOn(grand, FileOf(t), RankOf(t))) return true;
        if (!IsReplyMatedByProbe(grand, IsLeavingSeaSnakeMove(node, record, r0))) return true;
    }
    return false;
}

bool CanBlackEscapeAfterCheckEvasion(TChessboard& node, const TSeaSnakeState& record) {
    // The parent is the node where White stood in check, so its last move is Black's check from nV
    // to nU. Without a parent that move is unknown and the cautious answer is that Black escapes.
    if (!node.m_pParent) return true;
    const TMove& check = node.m_pParent->m_lastMove;
    const int nV = check.m_from & 63, nU = check.m_to & 63;
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t nReplies = GenerateBlackReplyList(node, aReplies);
    if (nReplies == 0) return false;
    TChessboard grand;
    for (std::uint8_t i = 0; i < nReplies; ++i) {
        const TMove r0 = aReplies[i];
        const int f = r0.m_from & 63, t = r0.m_to & 63;
        if ((f == nU && t == nV) || IsPawnMoveOntoEmpty(node, r0)) continue;
        CopyChild(grand, node);
        TMove r = r0;
        const std::int8_t v = MakeBlackMove(grand, r, 0);
        if (v == MAKE_REFUSED) continue;
        if (v != MAKE_DONE) return true;
        if (r0.PromotionKind() != 0 && !CanWhiteCaptureOn(grand, FileOf(t), RankOf(t))) return true;
        if (IsReplyMatedByProbe(grand, IsLeavingSeaSnakeMove(node, record, r0))) continue;
        if (!r0.IsPass() && node.m_board[t] != EMPTY) return true;  // a capture holds, whoever made it
        if (f == nU) {
            // The checking man moves on.
            if (grand.IsWhiteInCheck() && !CanWhiteCaptureOn(grand, FileOf(t), RankOf(t))) return true;
            // The man now stands on t, so the retreat asked for is t to nV, the square it came
            // from before its check.
            if (HasCheckForcingRetreat(grand, t, nV)) continue;
            // The budget rises to 11 when a Black pawn can recapture on t while promoting. With
            // the man on 3 and a pawn on 12, df is 1 and pf is 4, and the pawn's step of -1 file
            // lands on 3.
            int nBudget = 9;
            if (RankOf(t) == 0 && grand.m_nBlackPawns > 0) {
                for (const int df : {-1, 1}) {
                    const int pf = FileOf(t) + df;
                    if (pf < 0 || pf > 7 || grand.m_board[SquareOf(pf, 1)] != BLACK_PAWN) continue;
                    if (IsBlackPawnMoveFreeOfPin(grand, pf, 1, -df)) {
                        nBudget = 11;
                        break;
                    }
                }
            }
            if (!record.m_bWatchedManSet || grand.m_nBlackPawns == 0) return true;
            bool bLowPawn = false;
            for (int q = 0; q < 64 && !bLowPawn; ++q) {
                if (grand.m_board[q] != BLACK_PAWN) continue;
                // Squares ascend by rank, so the first pawn met is the one nearest promotion; if
                // it stands above 15, no other is lower and the scan ends.
                if (q > 15) break;
                bLowPawn = true;
            }
            if (!bLowPawn) return true;
            if (BudgetedMateSearch<TBudgetedMateForm::Second>(grand, nBudget, std::uint8_t(t), std::uint8_t(nV)))
                continue;
            return true;
        }
        if (!IsSeaSnakeMove(node, record, r0)) return true;
        if (HasSafePromotionOnLandingSquare(grand)) continue;
        if (IsLeavingSeaSnakeMove(node, record, r0)) return true;
        // The checking man has not moved in this branch, so its retreat starts from nU.
        if (HasCheckForcingRetreat(grand, nU, nV)) continue;
        return true;
    }
    return false;
}

bool IsShortMateAtRemainingPlies(TChessboard& node, const TSeaSnakeState& record, TMove* pEvasion,
                                 const TMove* pOrder, int nOrder) {
    // For these counts the mate test is the whole answer: the evasions below are not tried and
    // pEvasion stays unwritten.
    switch (node.m_nMoves) {
        case 1: return IsWhiteMateInOne(node);
        case 3: return IsMateInTwo(node);
        case 5: return ProbeOffSeaSnake<5>(node);
        case 7: return ProbeOffSeaSnake<7>(node);
        case 9: return ProbeOffSeaSnake<9>(node);
        case 11: return ProbeOffSeaSnake<11>(node);
        default: break;
    }
    if (!node.IsWhiteInCheck() || !node.m_pParent || node.m_lastMove.IsPass()) return false;
    const TMove& last = node.m_lastMove;
    const int nFrom = last.m_from & 63, nTo = last.m_to & 63;
    // The checking man stood pinned before White's last move and left its pin line, or is pinned now.
    bool bPinned = IsBlackManPinned(node, FileOf(nTo), RankOf(nTo));
    // The grandparent is the position before White's last move. If the man stood on nFrom there
    // and its step to nTo would have broken a pin, White's own move has released it.
    if (!bPinned && node.m_pParent->m_pParent) {
        const TChessboard& before = *node.m_pParent->m_pParent;
        bPinned = IsBlackMan(before.m_board[nFrom]) && BreaksBlackPin(before, nFrom, nTo);
    }
    if (!bPinned) return false;
    TMove aEvasions[kMaxMovesPerNode];
    int nEvasions = 0;
    if (pOrder) {
        for (int i = 0; i < nOrder && i < int(kMaxMovesPerNode); ++i) aEvasions[nEvasions++] = pOrder[i];
    } else {
        nEvasions = GenerateWhiteCheckEvasions(node, aEvasions);
    }
    TChessboard child;
    for (int i = 0; i < nEvasions; ++i) {
        CopyChild(child, node);
        TMove m = aEvasions[i];
        if (!MakeWhiteMove(child, m)) continue;
        // An evasion that lands on nTo has taken the checking man; after any other, the test that
        // follows that man's further moves is used.
        const bool bEscape = (aEvasions[i].m_to & 63) == nTo ? CanBlackEscapeAfterCheckerCaptured(child, record)
                                                              : CanBlackEscapeAfterCheckEvasion(child, record);
        if (!bEscape) {
            if (pEvasion) *pEvasion = aEvasions[i];
            return true;
        }
    }
    return false;
}

}  // namespace tarnwick
