/*
 * Switches special heuristics on and off at a child node while a move is being made on it, and can
 * refuse a Black pawn move. The make-moves reach the steps through g_heuristicHooks, so the
 * install function has to run first. The steps take options, facts about the root and nesting
 * counters from the thread's search data, and without that data they leave the node as it is. Heur
 * and HeurParams belong together: code that changes the first recomputes the second, mostly
 * through SetHeur.
 */
#include "engine/search/main/make_move_steps.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "engine/patterns/detection_patterns.h"
#include "engine/patterns/frozen_men.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/heuristic_rules.h"
#include "core/pins.h"
#include "core/position_tests.h"
#include "engine/search/node/black_takes_white.h"
#include "core/predicates.h"
#include "engine/state/heur_params.h"
#include "engine/search/node/node_make_moves.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/shortcuts/single_queen_mate.h"

namespace tarnwick {

namespace {

constexpr std::uint32_t kConfinement = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;

// Heur is written first because the parameters are computed from the node.
void SetHeur(TChessboard& node, std::uint32_t uHeur) noexcept {
    node.Heur = uHeur;
    node.HeurParams = ComputeHeurParams(node);
}

[[nodiscard]] bool BlackPawnOnSecondRank(const TChessboard& node) noexcept {
    for (int sq = 8; sq < 16; ++sq)
        if (node.m_board[sq] == BLACK_PAWN) return true;
    return false;
}

// G. The automatic relaxation after a capture.
void AutomaticRelaxation(TChessboard& b, TPieceCode ucCaptured) noexcept {
    if (!b.m_pSearchData || ucCaptured == BLACK_PAWN) return;
    const TSearchStatePlain& td = ThreadState(b);
    if (!td.m_bAutoRelaxHeuristics) return;
    const std::uint32_t h = b.Heur;
    // With neither the edge nor the surrounded heuristic on, the one thing to relax is the knight
    // hunt: once a knight is taken it ends, and the next-to-edge confinement goes with it.
    if (!(h & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED))) {
        if ((h & SH_CAPTUREKNIGHT) && ucCaptured == BLACK_KNIGHT)
            SetHeur(b, h & ~(SH_KEEPKINGWITHINEXTEDGE | SH_CAPTUREKNIGHT));
        return;
    }
    const int nBlackPieces = BlackOfficers(b);
    const bool bLoneMinorAgainstQueen =
        nBlackPieces == 1 && b.m_nBlackBishops + b.m_nBlackKnights == 1 && b.m_nWhiteQueens > 0;
    // Relaxing needs at least 10 plies left, a White queen or rook, and a Black side with no
    // pieces or just one minor piece against a queen. Under the strict option the edge heuristic
    // stays.
    if (b.m_nMoves <= 9 || ((h & SH_KEEPKINGONTHEEDGE) && td.m_bStrictKingOnEdge) ||
        b.m_nWhiteQueens + b.m_nWhiteRooks == 0 || !(nBlackPieces == 0 || bLoneMinorAgainstQueen) ||
        td.m_nRootFreeBlackPieces == 0)
        return;
    // The material that makes the confinement unnecessary.
    const bool bEnough = (!(h & SH_ASSERTBLACKKINGSURROUNDED) && b.m_nWhiteQueens > 0) ||
                         (b.m_nBlackPawns < 5 && CountBlackPawnsNearBlackKing(b) < 3);
    // Without that material a lone White piece will do only if it is a queen and the kings stand
    // at most three squares apart; two or more pieces pass without this test.
    if (!bEnough) {
        if (td.m_nRootBlackHeavyPieces == 0) return;
        const int nWhitePieces = WhiteOfficers(b);
        if (nWhitePieces < 1) return;
        if (nWhitePieces == 1 && !(b.m_nWhiteQueens == 1 && KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()) <= 3))
            return;
    }
    // A heavy piece Black can take, or a Black pawn one step from promotion, could undo White's
    // advantage, so the confinement stays.
    if (CanBlackCaptureWhiteHeavyPiece(b, 255) || BlackPawnOnSecondRank(b)) return;
    // One capture loosens one step. With both the surrounded and the edge heuristic set, the first
    // call drops the former and keeps the latter; a later capture can then turn the edge into the
    // next-to-edge form.
    std::uint32_t uNew = h;
    if (h & SH_ASSERTBLACKKINGSURROUNDED) uNew &= ~SH_ASSERTBLACKKINGSURROUNDED;
    else uNew = (uNew & ~SH_KEEPKINGONTHEEDGE) | SH_KEEPKINGWITHINEXTEDGE;
    if (b.m_nWhiteRooks + b.m_nWhiteQueens == 1) uNew |= SH_SAVEQUEENROOK;
    SetHeur(b, uNew);
}

// A Black pawn one rank above and on a file beside (f, r) that may take there.
[[nodiscard]] bool BlackPawnCanTake(const TChessboard& b, int f, int r) noexcept {
    if (r >= 7) return false;
    // Black pawns take downwards, so for d4 (f = 3, r = 3) the squares looked at are c5 and e5. A
    // pawn pinned to its king does not count.
    for (const int df : {-1, 1}) {
        const int pf = f + df;
        if (pf < 0 || pf > 7) continue;
        if (b.m_board[pf + 8 * (r + 1)] == BLACK_PAWN && !IsPinnedToBlackKing(b, pf, r + 1)) return true;
    }
    return false;
}

}  // namespace

void WhiteAutoRelaxStep(TChessboard& child, const TMove& move, TPieceCode ucCaptured) noexcept {
    (void)move;
    if (child.Heur) AutomaticRelaxation(child, ucCaptured);
}

void WhitePromotionStoredStep(TChessboard& child, const TMove& move) noexcept {
    const std::uint32_t h = child.Heur;
    if (move.PromotionKind() != FIG_QUEEN || !(h & kConfinement) || !child.m_pSearchData) return;
    const TSearchStatePlain& td = ThreadState(child);
    // Under the strict option an edge heuristic standing alone is kept; combined with another
    // confinement flag it can still be lifted.
    if (td.m_bStrictKingOnEdge && (h & kConfinement) == SH_KEEPKINGONTHEEDGE) return;
    if (WhiteOfficers(child) <= 1 || td.m_bRootWhiteCanPromote) return;
    const int t = move.m_to & 63;
    // The check has to come from the promotion square itself, not from a line the pawn opened. The
    // next test leaves out diagonal checks: a queen on a8 counts against a king on e8, but not
    // against one on e4.
    if (child.m_cBlackKingCheck != t) return;
    if ((t & 7) != child.m_cBlackKingFile && (t >> 3) != child.m_cBlackKingRank) return;
    if (CanBlackTakeChecker(child, t & 7, t >> 3)) return;
    SetHeur(child, h & ~kConfinement);
}

THookVerdict BlackPawnBlockStep(TChessboard& child) noexcept {
    if (!child.m_pSearchData) return THookVerdict::Go;
    const std::int16_t nLevel = ThreadState(child).m_nBlockBlackPawnsLevel;
    // A level of zero or less blocks nothing; otherwise pawn moves are refused at exactly that
    // count of remaining plies, not above or below it.
    return nLevel > 0 && child.m_nMoves == std::uint16_t(nLevel) ? THookVerdict::Refuse : THookVerdict::Go;
}

void BlackPromotionStep(TChessboard& child) noexcept {
    if (child.m_pSearchData) ThreadState(child).m_bReplyTakesPromotedPiece = 0;
}

void BlackKeyFigureStep(TChessboard& child, const TMove& move) noexcept {
    // The busy flag keeps a make-move nested in the repetition search from starting this test
    // again.
    if ((child.Heur & SH_KEYWHITEFIGURE) && child.m_pSearchData && !ThreadState(child).m_bKeyFigureTestBusy) {
        TSearchStatePlain& td = ThreadState(child);
        const int k = td.m_cKeyFigureSquare;
        if (k < 64) {
            td.m_bKeyFigureTestBusy = 1;
            const int kf = k & 7, kr = k >> 3, bf = child.m_cBlackKingFile, br = child.m_cBlackKingRank;
            // On a diagonal line the file and rank differences must match up to sign. From a key
            // figure on a1, a king on c3 (2, 2) is still on the line, while one on c4 (2, 3) has
            // left it.
            const bool bLeft = td.m_bKeyLineStraight ? (bf != kf && br != kr)
                                                     : (bf - kf != br - kr && bf - kf != kr - br);
            if (bLeft) {
                // The position after the king's move, as the make-move will leave it, asked on a copy.
                TChessboard after = child;
                after.m_lastMove = move;
                after.m_cWhiteKingCheck =
                    FindBlackAttackersOfSquare(after, after.m_cWhiteKingFile, after.m_cWhiteKingRank, nullptr, nullptr);
                --after.m_nMoves;
                after.m_cBlackKingCheck = CHECK_NONE;
                TMove repetition{};
                // The count was already lowered for the king's move: a child with 4 plies asks at
                // 3, while one with 3 drops to 2 and loses the heuristic without asking.
                const bool bKept = after.m_nMoves > 2 && CollectRepetitionMoves(after, &repetition) != 0;
                if (!bKept) SetHeur(child, child.Heur & ~SH_KEYWHITEFIGURE);
            }
            td.m_bKeyFigureTestBusy = 0;
        }
    }
}

// The tables' coverage rule the make-moves use (the search installs its own; the core's says no
// table covers the node).
void RefreshPrecalculatedDataFlag(TChessboard& b) noexcept {
    if (const auto fn = g_heuristicHooks.fnUpdatePrecalculatedDataFlag) fn(b);
    else ClearPrecalculatedDataFlag(b);
}

// Tries the pattern on White's queen alone. A single bishop or knight is lifted off the board for
// the detection, and its presence then decides whether the heuristic stays on or gives way to
// guarding White's men.
void BlackSingleQueenMateStep(TChessboard& b) noexcept {
    if (!b.m_pSearchData) return;
    TSearchStatePlain& td = ThreadState(b);
    if (td.m_nQuickerMateNesting || td.m_nReplyProbeNesting) return;
    if (b.Heur & SH_SINGLEQUEENMATE) {
        RefreshPrecalculatedDataFlag(b);
        return;
    }
    if ((b.Heur & SH_FINDFORCEDMATE) || b.m_nWhiteBishops + b.m_nWhiteKnights > 1) return;
    std::uint8_t ucMinorSquare = 255, ucMinor = 0;
    if (b.m_nWhiteBishops + b.m_nWhiteKnights == 1) {
        ucMinor = LiftLoneWhiteMinorPiece(b, &ucMinorSquare);
        if (ucMinor == 0) return;
    }
    const std::uint32_t uBefore = b.Heur;
    if (DetectSingleQueenMate(b) && !(uBefore & SH_SINGLEQUEENMATE)) {
        if (ucMinor == 0) {
            CollectFrozenMenLists(b, td.m_aucFrozenMen1, td.m_aucFrozenMen2);
            RefreshPrecalculatedDataFlag(b);
            b.HeurParams = ComputeHeurParams(b);
        } else {
            // With the minor piece the pattern does not hold; its men are watched instead.
            b.Heur &= ~SH_SINGLEQUEENMATE;
            b.m_usNodeFlags |= 0x1000;
            if (b.m_nBlackPawns > 0) {
                int nQueen = -1;
                for (int sq = 0; sq < 64 && nQueen < 0; ++sq)
                    if (b.m_board[sq] == WHITE_QUEEN) nQueen = sq;
                // Guarding the men makes sense only if no Black pawn can take the queen or the
                // minor piece at once.
                const bool bTakeable = (nQueen >= 0 && BlackPawnCanTake(b, nQueen & 7, nQueen >> 3)) ||
                                       BlackPawnCanTake(b, ucMinorSquare & 7, ucMinorSquare >> 3);
                if (!bTakeable) b.Heur |= SH_DONTLOSEANYFIGURES;
            }
            b.HeurParams = ComputeHeurParams(b);
        }
    }
    // Every path after the lift has to reach this line; a return added in between would leave the
    // board without the piece.
    if (ucMinor != 0) b.PlacePiece(ucMinorSquare, ucMinor);
}

void InstallSearchMakeMoveSteps() noexcept {
    THeuristicHooks& h = g_heuristicHooks;
    // Only empty slots are filled, so a hook set earlier keeps its place and a second call changes
    // nothing.
    if (!h.fnWhiteAutoRelaxStep) h.fnWhiteAutoRelaxStep = &WhiteAutoRelaxStep;
    if (!h.fnWhitePromotionStoredStep) h.fnWhitePromotionStoredStep = &WhitePromotionStoredStep;
    if (!h.fnBlackPawnBlockStep) h.fnBlackPawnBlockStep = &BlackPawnBlockStep;
    if (!h.fnBlackPromotionStep) h.fnBlackPromotionStep = &BlackPromotionStep;
    if (!h.fnBlackKeyFigureStep) h.fnBlackKeyFigureStep = &BlackKeyFigureStep;
    if (!h.fnBlackSingleQueenMateStep) h.fnBlackSingleQueenMateStep = &BlackSingleQueenMateStep;
}

}  // namespace tarnwick
