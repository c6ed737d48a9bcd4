// SH_KEEPKINGONTHEEDGE and SH_KEEPKINGWITHINEXTEDGE: the Black king stays on the edge (or within
// one step of it), or, in the strict forms, does not move at all, unless an excuse holds or a short
// forced mate settles the node. A rejection only makes the line doubtful; a pass rests on a proved
// mate within the node's plies.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/predicates.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/nodecheck/node_check.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/node/node_black_men.h"
#include "engine/search/node/node_detection_tests.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/node/node_threat.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/shortcuts/short_forced_mates.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// Flag-word bit set on a node below a reply that opened the grace period of option "D".
constexpr std::uint16_t kGraceRunning = NODE_FLAG_BLACK_MARK_8;
// Flag-word bit that keeps the edge block on its normal path even in the strict form.
constexpr std::uint16_t kEdgeNormalOnly = 0x8000;

int Distance(int nA, int nB) noexcept {
    return std::max(std::abs((nA & 7) - (nB & 7)), std::abs((nA >> 3) - (nB >> 3)));
}

bool IsEdgeSquare(int s) noexcept {
    const int f = s & 7, r = s >> 3;
    return f == 0 || f == 7 || r == 0 || r == 7;
}

// b2, b7, g2, g7 (nInset 1) or c3, c6, f3, f6 (nInset 2).
bool IsInnerCornerSquare(int s, int nInset) noexcept {
    const int f = s & 7, r = s >> 3;
    return (f == nInset || f == 7 - nInset) && (r == nInset || r == 7 - nInset);
}

int WhitePieces(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}

bool BlackKingMovedLast(const TChessboard& b) noexcept {
    return !b.m_lastMove.IsPass() && b.m_lastMove.m_to == b.BlackKingSquare();
}

int RootBlackKingSquare(const TChessboard& b) noexcept {
    const TChessboard* pRoot = b.m_pSearchData ? ThreadState(b).m_pRootNode : nullptr;
    return pRoot ? pRoot->BlackKingSquare() : -1;
}

// The node's last move left or reached the Black king's square at the root.
bool TouchesRootBlackKingSquare(const TChessboard& b) noexcept {
    const int s = RootBlackKingSquare(b);
    return s >= 0 && !b.m_lastMove.IsPass() && (b.m_lastMove.m_from == s || b.m_lastMove.m_to == s);
}

// The move that led to n takes back the same side's previous move.
bool UndoesOwnPreviousMove(const TChessboard& n) noexcept {
    const TChessboard* p = n.m_pParent;
    const TChessboard* g = p ? p->m_pParent : nullptr;
    if (!g || !g->m_pParent || n.m_lastMove.IsPass() || g->m_lastMove.IsPass()) return false;
    return n.m_lastMove.m_from == g->m_lastMove.m_to && n.m_lastMove.m_to == g->m_lastMove.m_from;
}

// White's last move took a Black man (a pawn only when it had just moved there): a king step that
// answers the capture is excused, unless the capture was the end of a trade Black began.
bool IsKingStepExcusedByCapture(const TChessboard& b, bool bSeaSnakeClause) noexcept {
    const TChessboard* p = b.m_pParent;                 // Black to move, after White's last move
    const TChessboard* g = p ? p->m_pParent : nullptr;  // before White's last move
    if (!g || p->m_lastMove.IsPass()) return false;
    const int t = p->m_lastMove.m_to;
    const std::uint8_t x = g->m_board[t];
    if (!IsBlackMan(x) || x == BLACK_KING) return false;
    const TChessboard* gg = g->m_pParent;          // before Black's previous move
    if (IsBlackPawn(x) && gg && gg->m_board[t] == x) return false;
    if (b.m_nRootMoves - b.m_nMoves <= 2) return true;
    // White's capture was itself a recapture (Black's previous move took a man): the trade is
    // Black's own doing and the king's step is judged.
    if (!gg || g->m_lastMove.IsPass()) return true;
    const std::uint8_t y = gg->m_board[g->m_lastMove.m_to];
    if (y == EMPTY) return true;
    return bSeaSnakeClause && (b.Heur & SH_SEASNAKE) && y == WHITE_PAWN;
}

// The ladders of short forced mates (true: a mate within the node's plies is proved).
// Check-two: a check leaving a single reply first (its mates are kept in the register, so a
// transposed line finds them there), then every check.
bool CheckTwoLadder(TChessboard& b) {
    if (FindMateBySingleReplyCheckWithin(b)) return true;
    return b.m_nMoves >= 3 && IsMateInTwoByCheck(b);
}

bool ThreeLadder(TChessboard& b) { return FindShortForcedMateWithin(b, 5); }
bool FiveLadder(TChessboard& b) { return FindShortForcedMateWithin(b, 9); }

TBlockOutcome ByLadder(bool bMate) noexcept { return bMate ? TBlockOutcome::Pass : TBlockOutcome::Reject; }

// G: the rise of White's material lead since the start position (pawns in by the option).
int MaterialGain(const TChessboard& b, bool bPawns, int nBlackPieces) noexcept {
    if (!b.m_pProblem) return 0;
    const auto& a = b.m_pProblem->m_aMaterial;
    // Start: [2] White pieces, [3] White pawns, [4] Black pieces, [5] Black pawns (kings counted).
    int nNow = WhitePieces(b) + 1 - (nBlackPieces + 1);
    int nStart = int(a[2]) - int(a[4]);
    if (bPawns) {
        nNow += b.m_nWhitePawns - b.m_nBlackPawns;
        nStart += int(a[3]) - int(a[5]);
    }
    return nNow - nStart;
}

// The last move was a promotion whose new piece White attacks and Black does not defend.
bool IsLastPromotionHanging(const TChessboard& b) noexcept {
    if (b.m_lastMove.IsPass() || b.m_lastMove.PromotionKind() == 0) return false;
    const int t = b.m_lastMove.m_to;
    return IsAttackedByWhite(b, t & 7, t >> 3) && !IsAttackedByBlack(b, t & 7, t >> 3);
}

// The grace period of option "D": the first violating node with a reply record marks the reply
// and sets where the grace runs out; without a mark nothing is tolerated.
TBlockOutcome OpenGracePeriod(TChessboard& b, TMove* pReply, bool bExtended) {
    TSearchStatePlain& td = ThreadState(b);
    const int nGrace = td.m_shDeferCheckMoves;
    if (!pReply) return TBlockOutcome::Go;
    pReply->m_promotion |= MOVE_MARK_BLACK;
    const int nEnd = int(b.m_nMoves) - 2 * nGrace;
    td.m_shDeferCheckPly = std::uint16_t(nEnd > 0 ? nEnd : bExtended ? 1 : nGrace);
    return TBlockOutcome::Go;
}

// ---- the strict edge path ----------------------------------------------------------------------

TBlockOutcome StrictEdgeKingMove(TChessboard& b) {
    TSearchStatePlain& td = ThreadState(b);
    if (td.m_bAlmostStrictKingOnEdge && TouchesRootBlackKingSquare(b)) return TBlockOutcome::Go;
    if (b.m_lastMove.m_to == RootBlackKingSquare(b) && UndoesOwnPreviousMove(b) && b.m_pParent &&
        UndoesOwnPreviousMove(*b.m_pParent))
        return TBlockOutcome::Go;
    if (IsKingStepExcusedByCapture(b, true)) return TBlockOutcome::Go;
    const int e = b.BlackKingEdgeDistance();
    if ((b.Heur & SH_SWEEPINGWHITEROOK) && td.m_nQuickerMateNesting > 0 && b.m_cBlackKingRank != 0 &&
        b.m_nWhiteQueens && e <= 1)
        return TBlockOutcome::Go;
    // A king leaving the eighth rank above a White pawn hands the pawn its promotion square.
    const int nFrom = b.m_lastMove.m_from;
    if ((nFrom >> 3) == 7 && b.m_board[nFrom - 8] == WHITE_PAWN && !IsAttackedByBlack(b, nFrom & 7, 7) &&
        (IsAttackedByWhite(b, nFrom & 7, 7) || CountBlackPieces(b) <= 1))
        return TBlockOutcome::Go;
    // Black lost its heavy pieces while White kept its force: the king may leave only onto the edge.
    if (const TChessboard* pRoot = td.m_pRootNode) {
        if (pRoot->m_nBlackQueens + pRoot->m_nBlackRooks >= 1 && b.m_nBlackQueens + b.m_nBlackRooks == 0 &&
            b.m_nBlackBishops + b.m_nBlackKnights <= 1 &&
            b.m_nWhiteQueens + b.m_nWhiteRooks >= pRoot->m_nWhiteQueens + pRoot->m_nWhiteRooks &&
            b.m_nWhiteBishops + b.m_nWhiteKnights >= pRoot->m_nWhiteBishops + pRoot->m_nWhiteKnights) {
            if (e == 0) return TBlockOutcome::Go;
            return ByLadder(IsWhiteMateInOne(b));
        }
    }
    if (IsWhiteMateInOne(b)) return TBlockOutcome::Pass;
    const bool bPromotion = HasSafeWhitePromotion(b);
    if (b.m_nMoves > 1 && bPromotion) return ByLadder(FiveLadder(b));
    // The king on the eighth rank above a White pawn, boxed in, next to a Black man White would
    // win once the pawn moves on: a mate within five moves decides.
    const int nKing = b.BlackKingSquare();
    if (RankOf(nKing) == 7 && b.m_board[nKing - 8] == WHITE_PAWN) {
        b.m_board[nKing] = EMPTY;
        const bool bBoxed = CountBlackKingFlightSquares(b) == 0;
        b.m_board[nKing] = BLACK_KING;
        for (int df : {-1, 1}) {
            const int f = FileOf(nKing) + df;
            if (!bBoxed || f < 0 || f > 7) continue;
            const std::uint8_t c = b.m_board[SquareOf(f, 7)];
            if (!IsBlackMan(c) || c == BLACK_KING) continue;
            if (IsAttackedByWhiteWithSquareEmptied(b, f, 7, nKing - 8) &&
                IsBackRankSquareSafeWithSquareEmptied(b, f, nKing - 8))
                return ByLadder(FiveLadder(b));
        }
    }
    if (!b.m_nWhiteQueens && !bPromotion) {
        if (CastleTwoLadder(b)) return TBlockOutcome::Pass;
        // With heavy force against none a check that leaves the king a single step may still mate.
        if (b.m_nMoves < 5 || b.m_nWhiteQueens + b.m_nWhiteRooks == 0 || b.m_nBlackQueens + b.m_nBlackRooks > 0)
            return TBlockOutcome::Reject;
        return ByLadder(FindForcedCheckLineToMate(b));
    }
    const bool bKingsTwoOnEdge = e == 0 && Distance(b.WhiteKingSquare(), b.BlackKingSquare()) == 2;
    if (CountBlackPieces(b) > 0 && !bKingsTwoOnEdge) return ByLadder(CheckTwoLadder(b));
    return ByLadder(ThreeLadder(b));
}

// A Black man that stepped in front of a check, undefended, may just be traded off.
bool IsUndefendedInterposition(const TChessboard& b) noexcept {
    const TChessboard* p = b.m_pParent;
    if (!p || b.m_lastMove.IsPass() || !p->IsBlackInCheck()) return false;
    const int t = b.m_lastMove.m_to;
    if (p->m_board[t] != EMPTY) return false;
    TChessboard& m = const_cast<TChessboard&>(b);
    const std::uint8_t c = m.m_board[t];
    m.m_board[t] = EMPTY;
    const bool bDefended = IsAttackedByBlack(m, t & 7, t >> 3);
    m.m_board[t] = c;
    return !bDefended;
}

TBlockOutcome StrictEdgeOtherMove(TChessboard& b) {
    TSearchStatePlain& td = ThreadState(b);
    if (!td.m_bAlmostStrictKingOnEdge || b.BlackKingSquare() == RootBlackKingSquare(b)) return TBlockOutcome::Go;
    if ((b.Heur & SH_DONTLETFIGUREUNBLOCK) && b.m_pParent && b.m_pParent->m_board[b.m_lastMove.m_to] == EMPTY) {
        const auto& sq = td.m_DLFU.m_aucSquares;
        if (std::find(sq.begin(), sq.end(), b.m_lastMove.m_to) != sq.end() && IsQuietMoveEnPrise(b))
            return TBlockOutcome::Go;
    }
    if (IsBlackPawnAdvanceHarmless(b)) return TBlockOutcome::Go;
    if (IsUndefendedInterposition(b)) return TBlockOutcome::Go;
    if (IsWhiteMateInOne(b)) return TBlockOutcome::Pass;
    // A piece move into a blockade of Black's own men: a quicker mate settles the node, and
    // without one the move is judged a violation.
    const bool bBlockade = IsBlockadeAfterBlackPieceMove(b);
    if (bBlockade && LookForQuickerMate<13>(b)) return TBlockOutcome::Pass;
    // A Black promotion White wins back at a profit while its men keep the king caged.
    if (b.m_lastMove.PromotionKind() != 0 && CanWinMaterialAndCageKing(b)) return TBlockOutcome::Go;
    if (bBlockade || !b.m_nWhiteQueens || b.BlackKingEdgeDistance() != 0 || Distance(b.WhiteKingSquare(), b.BlackKingSquare()) > 2)
        return TBlockOutcome::Reject;
    return ByLadder(IsMateInTwoByCheck(b));
}

// ---- the normal edge path ----------------------------------------------------------------------

// A square next to the Black king, off the board's outer two files and ranks, empty of Black men
// and free of White attack: the way back to the centre.
bool HasCentralFlight(const TChessboard& b) noexcept {
    const int k = b.BlackKingSquare();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(k) + df, r = RankOf(k) + dr;
            if ((df == 0 && dr == 0) || f < 1 || f > 6 || r < 1 || r > 6) continue;
            if (!IsBlackMan(b.m_board[SquareOf(f, r)]) && !IsAttackedByWhite(b, f, r)) return true;
        }
    return false;
}


TBlockOutcome NormalEdge(TChessboard& b, TMove* pReply) {
    TSearchStatePlain& td = ThreadState(b);
    const int e = b.BlackKingEdgeDistance();
    const bool bSweeping = (b.Heur & SH_SWEEPINGWHITEROOK) != 0;
    if (e == 0 && !bSweeping && !td.m_bKeyLineStraight) return TBlockOutcome::Go;
    if (bSweeping && !HasBlackPieceNotJustPromoted(b) && WhitePieces(b) > 0) return TBlockOutcome::Go;
    if (!td.m_bDynRelaxExtEdgeOnly && td.m_ucExtEdgeC > 0) {
        const int nBlack = CountBlackPieces(b) - (IsLastPromotionHanging(b) ? 1 : 0);
        if (MaterialGain(b, td.m_bDynRelaxCountPawns != 0, nBlack) >= td.m_ucExtEdgeC) return TBlockOutcome::Go;
    }
    if (!td.m_bDynRelaxExtEdgeOnly && td.m_bDynRelaxOnAdvancedPawn && CanWhitePromoteUnstoppably(b))
        return TBlockOutcome::Go;

    // A king one step from the edge with a way back to the centre that a White move can shut.
    if (CountBlackPieces(b) == 0 && e == 1 && WhitePieces(b) >= 2 && b.m_nMoves >= 7 && td.m_pRootNode &&
        WhitePieces(b) > WhitePieces(*td.m_pRootNode) - CountBlackPieces(*td.m_pRootNode) && HasCentralFlight(b) &&
        CanWhiteSealKingFromCentre(b))
        return TBlockOutcome::Go;

    const std::uint8_t ucTaken = CapturedByLastMove(*b.m_pParent);  // White's last capture
    const bool bWhiteTookPiece = IsBlackMan(ucTaken) && !IsBlackPawn(ucTaken);
    const int nKing = b.BlackKingSquare();
    const bool bInnerCorner = IsInnerCornerSquare(nKing, 1);
    bool bViolation = false;
    if (e != 0 && !bWhiteTookPiece) {
        if (!td.m_bEdgeCorner && (b.m_shPositionTraits & 0x2)) bViolation = true;
        else if (!bInnerCorner) bViolation = true;
        else if (td.m_bEdgeCorner) bViolation = false;
        else if (!b.m_nWhiteQueens) {
            const TChessboard* g = b.m_pParent->m_pParent;
            bViolation = !(g && g->BlackKingEdgeDistance() == 0);
        } else {
            const int nHeavy = CountHeavyPiecesNearBlackKing(b);
            bViolation = b.m_nWhiteQueens + b.m_nWhiteRooks < 3 || nHeavy < 2 ||
                         (nHeavy == 2 && CountMinorPiecesNearBlackKing(b) < 2);
        }
    }
    if (!bViolation && bSweeping) {
        const int nRoot = RootBlackKingSquare(b);
        if (nRoot >= 0 && IsEdgeSquare(nRoot) && IsEdgeSquare(nKing)) {
            const bool bSameEdge = ((nRoot & 7) == (nKing & 7) && ((nKing & 7) == 0 || (nKing & 7) == 7)) ||
                                   ((nRoot >> 3) == (nKing >> 3) && ((nKing >> 3) == 0 || (nKing >> 3) == 7));
            if (bSameEdge) return TBlockOutcome::Go;
            bViolation = ucTaken == EMPTY;
        }
    }
    if (bViolation && b.m_nBlackQueens == 1 && b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights < 2 &&
        b.m_nWhiteQueens + b.m_nWhiteRooks > 0) {
        int q = 0;
        while (q < 64 && b.m_board[q] != BLACK_QUEEN) ++q;
        if (q < 64 && IsAttackedByWhite(b, q & 7, q >> 3)) return TBlockOutcome::Go;
    }
    if (!bViolation) return TBlockOutcome::Go;

    if (b.m_usNodeFlags & kGraceRunning)
        return b.m_nMoves < td.m_shDeferCheckPly ? TBlockOutcome::Reject : TBlockOutcome::Go;
    if (td.m_shDeferCheckMoves > 0 && td.m_ucExtEdgeC > 0 && !td.m_bDynRelaxExtEdgeOnly)
        return OpenGracePeriod(b, pReply, false);

    const int nFlights = CountBlackKingFlightsUpToTwo(b);
    if (WhitePieces(b) >= 2 &&
        (bInnerCorner || nFlights <= 1 || HasWhiteDiscoveredCheckBattery(b) || WhiteQueenHasGuardedContactCheck(b)) &&
        IsMateInTwoByCheck(b))
        return TBlockOutcome::Pass;
    const int nKingsTwo = Distance(b.WhiteKingSquare(), nKing) == 2 ? 1 : 0;
    if (nKingsTwo + b.m_nWhiteQueens + b.m_nWhiteRooks < 3 || nFlights > 1) return TBlockOutcome::Reject;
    return ByLadder(ThreeLadder(b));
}

// ---- the extended edge -------------------------------------------------------------------------

TBlockOutcome StrictExtEdge(TChessboard& b) {
    const int nKing = b.BlackKingSquare();
    if (BlackKingMovedLast(b)) {
        if (IsEdgeSquare(nKing) || TouchesRootBlackKingSquare(b) || IsKingStepExcusedByCapture(b, false))
            return TBlockOutcome::Go;
        if (IsWhiteMateInOne(b)) return TBlockOutcome::Pass;
        if (b.m_nWhiteQueens || HasSafeWhitePromotion(b))
            return ByLadder(CountBlackPieces(b) > 0 ? CheckTwoLadder(b) : ThreeLadder(b));
        return ByLadder(CastleTwoLadder(b));
    }
    if (IsEdgeSquare(nKing) || nKing == RootBlackKingSquare(b)) return TBlockOutcome::Go;
    if (IsUndefendedInterposition(b)) return TBlockOutcome::Go;
    if (IsLastMovedPieceHanging(b)) return TBlockOutcome::Go;
    return ByLadder(IsWhiteMateInOne(b));
}

TBlockOutcome NormalExtEdge(TChessboard& b, TMove* pReply) {
    TSearchStatePlain& td = ThreadState(b);
    const int nKing = b.BlackKingSquare();
    if (b.BlackKingEdgeDistance() <= 1) return TBlockOutcome::Go;
    if (b.m_pParent && b.m_pParent->m_lastMove.PromotionKind() == FIG_QUEEN) return TBlockOutcome::Go;
    if (td.m_ucExtEdgeC > 0) {
        int g = MaterialGain(b, td.m_bDynRelaxCountPawns != 0, CountBlackPieces(b));
        if (g == td.m_ucExtEdgeC - 1) {
            // A lone Black piece (or the new one) hanging, or a safe White promotion, counts as won.
            int s = -1;
            if (!b.m_lastMove.IsPass() && b.m_lastMove.PromotionKind() != 0) s = b.m_lastMove.m_to;
            else if (CountBlackPieces(b) == 1)
                for (int k = 0; k < 64 && s < 0; ++k)
                    if (IsBlackMan(b.m_board[k]) && b.m_board[k] != BLACK_KING && !IsBlackPawn(b.m_board[k])) s = k;
            const bool bHanging = s >= 0 && IsAttackedByWhite(b, s & 7, s >> 3) && !IsAttackedByBlack(b, s & 7, s >> 3);
            if (bHanging || HasWhitePromotionProspects(b)) ++g;
        }
        if (g >= td.m_ucExtEdgeC) return TBlockOutcome::Go;
    }
    // An unstoppable White pawn lifts the rule too, when the option asks for it.
    if (td.m_bDynRelaxOnAdvancedPawn && CanWhitePromoteUnstoppably(b)) return TBlockOutcome::Go;
    const bool bInnerCorner = IsInnerCornerSquare(nKing, 2);
    if (CountBlackPieces(b) == 0 && WhitePieces(b) == 1 && bInnerCorner) return TBlockOutcome::Go;
    if (b.m_usNodeFlags & kGraceRunning)
        return b.m_nMoves < td.m_shDeferCheckPly ? TBlockOutcome::Reject : TBlockOutcome::Go;
    if (td.m_bEdgeCorner && bInnerCorner) return TBlockOutcome::Go;
    if (!(b.m_shPositionTraits & 0x2)) {
        if (b.m_nWhiteQueens) {
            const int nHeavy = CountHeavyPiecesNearBlackKing(b);
            if (b.m_nWhiteQueens + b.m_nWhiteRooks >= 3 &&
                (nHeavy >= 3 || (nHeavy == 2 && CountMinorPiecesNearBlackKing(b) >= 2)))
                return TBlockOutcome::Go;
        } else if (bInnerCorner) {
            const TChessboard* g = b.m_pParent ? b.m_pParent->m_pParent : nullptr;
            if (g && g->BlackKingEdgeDistance() <= 1) return TBlockOutcome::Go;
        }
    }
    if (!BlackKingMovedLast(b) && b.m_pParent && b.m_pParent->m_board[b.m_lastMove.m_to] == EMPTY &&
        IsQuietMoveEnPrise(b))
        return TBlockOutcome::Go;
    // The king cannot get any further than its flights: it is held where it stands.
    if (CountBlackKingSecondStepSquares(b) == 0) return TBlockOutcome::Go;
    if (IsWhiteMateInOne(b)) return TBlockOutcome::Pass;
    if (b.m_nWhiteQueens + b.m_nWhiteRooks >= 2 &&
        (b.m_nWhiteBishops + b.m_nWhiteKnights > 0 || Distance(b.WhiteKingSquare(), nKing) <= 2) &&
        td.m_nKingAreaMen == 0 && ThreeLadder(b))
        return TBlockOutcome::Pass;
    if (td.m_shDeferCheckMoves == 0 || td.m_ucExtEdgeC == 0) return TBlockOutcome::Reject;
    return OpenGracePeriod(b, pReply, true);
}

}  // namespace

bool CanWhiteSealKingFromCentre(TChessboard& b) {
    if (!b.m_pSearchData) return false;
    TMove aMoves[kMoveListCapacity];
    const int n = GenerateAllWhiteMoves(b, aMoves);
    TChessboard& child = PrepareChild(b);
    for (int i = 0; i < n; ++i) {
        child = b;
        child.m_pParent = &b;
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        if (!HasCentralFlight(child)) return true;
    }
    return false;
}

bool IsBlockadeAfterBlackPieceMove(TChessboard& b) noexcept {
    if (b.m_lastMove.IsPass()) return false;
    const int t = b.m_lastMove.m_to;
    const std::uint8_t c = b.m_board[t];
    if (!IsBlackMan(c) || c == BLACK_KING || IsBlackPawn(c)) return false;
    // The mover itself is free; the blockade is of the others. It stands in for a Black man that
    // fills its neighbours' squares and is not judged itself.
    b.m_board[t] = BLACK_PAWN;
    const bool bBlocked = AreBlackOfficersBlockedByOwnMen(b);
    b.m_board[t] = c;
    return bBlocked;
}

bool CastleTwoLadder(TChessboard& b) {
    if (b.m_nMoves <= 1) return IsWhiteMateInOne(b);
    return IsWhiteMateInOne(b) || (b.m_nMoves >= 3 && IsMateInTwoWithCastling(b));
}

int CountBlackKingFlightsUpToTwo(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            if (IsBlackMan(b.m_board[f + 8 * r]) || IsAttackedByWhite(b, f, r)) continue;
            if (++n == 2) return n;
        }
    return n;
}

bool HasWhiteDiscoveredCheckBattery(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    // The man on s stands on an open line from the Black king with a White slider of the line's
    // kind right behind it.
    const auto Screens = [&](int s, bool bStraight) {
        const int f = s & 7, r = s >> 3, df = f - kf, dr = r - kr;
        if (bStraight ? (df != 0 && dr != 0) : std::abs(df) != std::abs(dr)) return false;
        if (df == 0 && dr == 0) return false;
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        for (int x = kf + sf, y = kr + sr; x != f || y != r; x += sf, y += sr)
            if (b.m_board[x + 8 * y] != EMPTY) return false;
        for (int x = f + sf, y = r + sr; x >= 0 && x <= 7 && y >= 0 && y <= 7; x += sf, y += sr) {
            const std::uint8_t c = b.m_board[x + 8 * y];
            if (c == EMPTY) continue;
            return c == WHITE_QUEEN || c == (bStraight ? WHITE_ROOK : WHITE_BISHOP);
        }
        return false;
    };
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (c == WHITE_KNIGHT && (Screens(s, true) || Screens(s, false))) return true;
        if (c == WHITE_BISHOP && Screens(s, true)) return true;
        if (c == WHITE_ROOK && Screens(s, false)) return true;
    }
    return false;
}

TBlockOutcome CheckKingOnEdgeBlock(TChessboard& b, TMove* pReply) {
    if (!b.m_pSearchData || !b.m_pParent) return TBlockOutcome::Go;
    const TSearchStatePlain& td = ThreadState(b);
    const bool bStrict = td.m_bStrictKingOnEdge && !(b.m_usNodeFlags & kEdgeNormalOnly) &&
                         (!(b.Heur & SH_FINDFORCEDMATE) || !td.m_bFFMCustom);
    if (!bStrict) return NormalEdge(b, pReply);
    return BlackKingMovedLast(b) ? StrictEdgeKingMove(b) : StrictEdgeOtherMove(b);
}

TBlockOutcome CheckExtendedEdgeBlock(TChessboard& b, TMove* pReply) {
    if (!b.m_pSearchData || !b.m_pParent) return TBlockOutcome::Go;
    if ((b.Heur & SH_SWEEPINGWHITEROOK) && !HasBlackPieceNotJustPromoted(b) && WhitePieces(b) > 0)
        return TBlockOutcome::Go;
    return ThreadState(b).m_bExtEdgeStrict ? StrictExtEdge(b) : NormalExtEdge(b, pReply);
}

}  // namespace tarnwick
