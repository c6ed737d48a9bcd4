#include "engine/heuristics/relaxation/relaxation.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <string>

#include "core/heuristic_flags.h"
#include "core/king_zone.h"
#include "core/predicates.h"
#include "core/attackers.h"
#include "core/black_king_ring.h"
#include "engine/patterns/pawn_race.h"
#include "core/safe_moves.h"
#include "core/types.h"
#include "engine/heuristics/positions/black_mobility.h"
#include "engine/heuristics/probes/forced_mate_params.h"
#include "engine/heuristics/positions/king_net_patterns.h"
#include "engine/heuristics/relaxation/relaxation_log.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/node_predicates.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "platform/log.h"
#include "platform/threads.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

std::uint64_t PlatformTicks() { return platform::GetTickCount64(); }
std::atomic<TRelaxationTickSource> g_fnTicks{nullptr};
std::uint64_t NowTicks() {
    const TRelaxationTickSource fn = g_fnTicks.load();
    return fn ? fn() : PlatformTicks();
}

// What one step may touch beyond the node and its thread: in a dry run nothing shared is
// written, and the safe-mode switch lands in the run's own copy.
struct TRelaxContext {
    bool m_bDryRun = false;
    std::uint8_t m_bSafeModeCopy = 0;
};

std::uint8_t ReturnTheSet(TChessboard& node) {
    node.HeurParams = ComputeHeurParams(node);
    return node.Heur != 0 ? 1 : 0;
}

std::uint8_t Recompute1(TChessboard& node) {
    node.HeurParams = ComputeHeurParams(node);
    return 1;
}

// Whichever step switches the guard heuristic off: early in long lines the Black node then
// retries a reply next to a guarded man with the list on.
void NoteDLFUSwitchedOff(TSearchStatePlain& td) {
    if (td.m_bKingOnEdgeRetry) td.m_bDLFURelaxed = 1;
}

// Clearing the guard heuristic and its dynamic use; with the fallback allowed the scorer is told.
void DropDLFU(TChessboard& node, TSearchStatePlain& td, bool bFallbackRequest) {
    node.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
    NoteDLFUSwitchedOff(td);
    td.m_bDLFUDynamic = 0;
    td.m_bDLFUFromScorer = 0;
    if (bFallbackRequest && td.m_bHeuristicsFallback) td.m_bDLFUFallbackRequest = 1;
}

std::uint8_t ThinDLFUList(TChessboard& node, TSearchStatePlain& td) {
    if (!RemoveKingAreaMenFromDLFU(node)) DropDLFU(node, td, true);
    return ReturnTheSet(node);
}

// The time-dependent extra stage: true when it was taken (the result is then in ucResult).
bool TryTimeDependentStage(TChessboard& node, TSearchStatePlain& td, int nStep, TRelaxContext& ctx,
                           std::uint8_t& ucResult) {
    const int nOfficers = WhiteOfficers(node);
    if (!(nOfficers >= 3 || (nOfficers == 2 && node.m_nWhiteQueens == 0))) return false;
    if (IsBlackKingInCorner(node) && nOfficers > 3 && IsBlackKingCutOffByWhiteRook(node) &&
        CountWhitePiecesWithin4OfBlackKing(node) <= 1)
        return false;
    const int nNear = SumDLFUFigureValueNear(node, SquareOf(node.m_cBlackKingFile, node.m_cBlackKingRank));
    if (nNear != 0 && BlackMaterial(node) - nNear < WhiteMaterial(node)) return false;
    // A queen attack that already threatens mate needs no wider stage.
    if (node.m_nWhiteQueens > 0 && nOfficers >= 3 && WhiteQueenHasSafeMove(node) && HasWhiteMoveThreateningMateInOne(node))
        return false;
    // Steps beyond the stamp table take no time-dependent stage (the step counter saturates).
    if (nStep > kRelaxStampedSteps) return false;
    TChessProblem* pProblem = node.m_pProblem;
    if (!pProblem) return false;
    std::atomic<std::uint64_t>& stamp = pProblem->Run().m_PassEndTicks[std::size_t(nStep)];
    const std::uint64_t nRunStart = pProblem->Run().m_nRunStartTick.load();
    std::uint64_t nStamp = stamp.load();
    if (nStamp < nRunStart) {
        if (ctx.m_bDryRun) {
            nStamp = pProblem->Run().m_nPassStartTick.load();  // unset: the stage counts as possible
        } else {
            // First writer wins: every thread decides step k on the same stamp.
            const std::uint64_t nNow = NowTicks();
            if (stamp.compare_exchange_strong(nStamp, nNow)) nStamp = nNow;
        }
    }
    const std::uint64_t nElapsed = nStamp - pProblem->Run().m_nPassStartTick.load();
    const bool bAccepted = nElapsed < 1000;
    if (!ctx.m_bDryRun && nElapsed >= 800 && nElapsed <= 1200) {
        platform::WriteLog("Time dependent relaxation near the limit: calcTime=" + std::to_string(nElapsed) +
                           " msec.; limit=1000 msec. " +
                           (bAccepted ? "(additional relaxation accepted)" : "(additional relaxation refused)"));
    }
    if (!bAccepted || td.FFMPassLevel >= 6 || (td.FFMPassLevel == 2 && node.m_nWhiteQueens > 0)) return false;
    ++td.FFMPassLevel;
    if (td.FFMPassLevel == 3) td.FFMPassLevel = 4;
    else if (td.FFMPassLevel == 5) td.FFMPassLevel = 6;
    node.HeurParams = ComputeHeurParams(node);
    ucResult = node.Heur != 0 ? kRelaxTimeDependentStep : 0;
    return true;
}

std::uint8_t RelaxForcedMate(TChessboard& node, TSearchStatePlain& td, int nStep, TRelaxContext& ctx) {
    // F1: the preliminary cycle ends; the set it stood in for comes back.
    // Only a set the switch saved comes back: a preliminary flag without the switch (the root
    // kept its own set) leaves the set as it stands rather than ending in an empty one.
    if (td.m_bFFMPreliminary) {
        td.m_bFFMPreliminary = 0;
        if (td.m_uFFMSavedHeur & SH_FINDFORCEDMATE) node.Heur = td.m_uFFMSavedHeur;
        td.m_uFFMSavedHeur = 0;
        return ReturnTheSet(node);
    }
    // F2: the next stage while the cycle allows it.
    const int nAllowed = td.m_bFFMCustom ? td.m_ucFFMCustomDepth : td.m_ucFFMDepth;
    if (int(td.FFMPassLevel) - int(td.m_ucFFMStartPassLevel) < nAllowed) {
        ++td.FFMPassLevel;
        if (td.FFMPassLevel == 4 && IsLoneQueenWithoutPromotion(node)) td.FFMPassLevel = 5;
        return ReturnTheSet(node);
    }
    // F3
    if (td.FFMPassLevel == 5 && node.m_nWhiteQueens == 0 &&
        (((node.m_shPositionTraits & 0x20) && node.m_nBlackQueens > 0) || node.m_nRootMoves <= 21)) {
        td.FFMPassLevel = 6;
        return ReturnTheSet(node);
    }
    // F4: while the forced-mate choice is being verified, it is asked again on this position.
    if (td.VerifyHeuristics == 1) {
        if (const TForcedMateCodeChooser fnChoose = GetForcedMateCodeChooser()) {
            const std::uint16_t usCode = fnChoose(node, std::int16_t(WhiteMaterial(node)), std::int16_t(BlackMaterial(node)),
                                                  std::uint8_t(CountLiftedBlackKingFlights(node)));
            if (usCode != 0) {
                ApplyFindForcedMateParams(node, usCode);
                return ReturnTheSet(node);
            }
        }
    }
    // F5
    std::uint8_t ucResult = 0;
    if (TryTimeDependentStage(node, td, nStep, ctx, ucResult)) return ucResult;
    // F6
    if (td.m_bFFMCustom) {
        td.m_bFFMCustom = 0;
        td.FFMPassLevel = td.m_ucFFMStartPassLevel;
        return ReturnTheSet(node);
    }
    node.Heur &= ~SH_FINDFORCEDMATE;
    return ReturnTheSet(node);
}

bool CanAnyWhitePawnPromote(const TChessboard& node) {
    for (int s = 8; s < 56; ++s)
        if (node.m_board[s] == WHITE_PAWN && CanWhitePawnPromote(node, s)) return true;
    return false;
}

// After a White pass no Black piece can move, every Black man that guards the king's own square is
// a pawn, and no Black pawn guarded by a piece can move.
bool KeepsGuardListForExtendedEdge(TChessboard& node) {
    if (MakeBlackPassAndCountMoves(node) != 0) return false;
    std::array<std::uint8_t, kAttackerListCapacity> list{};
    const int n = ListBlackAttackersNoKing(node, node.m_cBlackKingFile, node.m_cBlackKingRank, list.data());
    for (int i = 0; i < n; ++i)
        if (node.m_board[list[std::size_t(i)] & ATTACKER_SQUARE_MASK] != BLACK_PAWN) return false;
    return !HasMobileGuardedBlackPawn(node);
}

bool HasSwapCondition(std::uint32_t uHeur, const TSearchStatePlain& td) {
    return (uHeur & SH_KEEPKINGONTHEEDGE) && (uHeur & SH_DONTLETFIGUREUNBLOCK) && td.m_bStrictKingOnEdge;
}

std::uint8_t RelaxLadder(TChessboard& node, TSearchStatePlain& td, bool bDLFUPutBack, TRelaxContext& ctx) {
    std::uint32_t& h = node.Heur;
    const bool bDLFUActive = (h & SH_DONTLETFIGUREUNBLOCK) || td.m_bDLFUFromScorer;
    if (h & SH_SWEEPINGWHITEROOK) {  // L1
        h &= ~SH_SWEEPINGWHITEROOK;
        return ReturnTheSet(node);
    }
    if (h & SH_ZUGZWANG) {  // L2
        h &= ~SH_ZUGZWANG;
        return ReturnTheSet(node);
    }
    if (h & SH_SEASNAKE) {  // L3
        h &= ~SH_SEASNAKE;
        node.HeurParams = ComputeHeurParams(node);
        if (td.m_nSeaSnakeListedMen == 0) {
            if (ctx.m_bDryRun) ctx.m_bSafeModeCopy = 1;
            else if (node.m_pProblem) std::atomic_ref<std::uint8_t>(node.m_pProblem->m_bSafeMode).store(1);
        }
        return h != 0 ? 1 : 0;
    }
    if (h & SH_ONECOLORPLAYPOSSIBLE) {  // L4
        h &= ~SH_ONECOLORPLAYPOSSIBLE;
        node.m_ucLineState &= std::uint8_t(~LINE_STATE_ONE_COLOR_MASK);
        return ReturnTheSet(node);
    }
    if (h & SH_KEEPKINGNEARCORNER) {  // L5
        h &= ~SH_KEEPKINGNEARCORNER;
        return ReturnTheSet(node);
    }
    if ((h & SH_KEEPKINGONTHEEDGE) && td.m_bStrictKingOnEdge && td.m_bAlmostStrictKingOnEdge &&
        td.m_bDetectedEdgeAssert) {  // L6
        h = (h & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
        return Recompute1(node);
    }
    if (td.m_bDLFUFromDetection && bDLFUActive && td.m_nKingAreaMen >= 3) return ThinDLFUList(node, td);  // L7
    if (h & SH_DONTLEAVEMAINDIAGONAL) {  // L8
        h &= ~SH_DONTLEAVEMAINDIAGONAL;
        return ReturnTheSet(node);
    }
    if ((h & SH_KEYWHITEFIGURE) && WhiteOfficers(node) >= 2 && IsBlackKingInCorner(node) &&
        IsBlackKingWalledIn(node)) {  // L9
        if (HasSwapCondition(h, td)) td.m_bSwapDLFUForKeyFigure = 1;
        h &= ~SH_KEYWHITEFIGURE;
        return ReturnTheSet(node);
    }
    if (h & SH_KEEPKINGONTHEEDGE) {  // L10
        std::uint8_t ucResult = 0;
        if (RelaxStrictEdgeForm(node, bDLFUPutBack, ucResult)) return ucResult;
    }
    if (td.m_bDLFUFromDetection && bDLFUActive) return ThinDLFUList(node, td);  // L11
    if (h & SH_KEYWHITEFIGURE) {  // L12
        if (HasSwapCondition(h, td)) td.m_bSwapDLFUForKeyFigure = 1;
        h &= ~SH_KEYWHITEFIGURE;
        return Recompute1(node);
    }
    if (td.m_bDetectedQueenCheckTwice && (h & SH_DONTLETBLACKQUEENCHECKTWICE)) {  // L13
        h &= ~SH_DONTLETBLACKQUEENCHECKTWICE;
        return ReturnTheSet(node);
    }
    if (td.m_bDetectedPromotedQueenMove && (h & SH_DONTLETPROMOTEDQUEENMOVE)) {  // L14
        h &= ~SH_DONTLETPROMOTEDQUEENMOVE;
        return ReturnTheSet(node);
    }
    if (td.m_DLFU.m_ucCount > 0 && !td.m_DLFU.m_bEff) {  // L15
        td.m_DLFU.m_bEff = 1;
        return Recompute1(node);
    }
    if (h & SH_SINGLEQUEENMATE) {  // L16
        h &= ~SH_SINGLEQUEENMATE;
        return ReturnTheSet(node);
    }
    if (h & SH_DONTLOSEANYFIGURES) {  // L17
        const bool bKeep = (node.m_shPositionTraits & 0x400) && !CanAnyWhitePawnPromote(node) &&
                           (h & SH_ASSERTBLACKKINGSURROUNDED) && node.m_nWhiteQueens == 0 &&
                           node.m_nWhiteRooks == 0 && WhiteOfficers(node) <= 3;
        if (!bKeep) {
            h &= ~SH_DONTLOSEANYFIGURES;
            return ReturnTheSet(node);
        }
    }
    if (h & SH_ASSERTBLACKKINGSURROUNDED) {  // L18
        if (td.m_bStrictAssertBKS) td.m_bStrictAssertBKS = 0;
        else h &= ~SH_ASSERTBLACKKINGSURROUNDED;
        return ReturnTheSet(node);
    }
    if (h & SH_KEEPKINGONTHEEDGE) return RemoveEdgeHeuristic(node);  // L19
    // L20. Under the extended edge the guard list stays while no Black piece can move, only pawns
    // guard the king's square and no pawn guarded by a piece can move.
    if (bDLFUActive && !((h & SH_KEEPKINGWITHINEXTEDGE) && KeepsGuardListForExtendedEdge(node))) {
        if (DropMinorPiecesFromDLFU(node)) return ReturnTheSet(node);
        DropDLFU(node, td, false);
        return ReturnTheSet(node);
    }
    // L21: the remaining bits, first match; those no step names go together.
    if (h & SH_KEEPKINGWITHINEXTEDGE) {
        if (td.m_bExtEdgeStrict) {
            td.m_bExtEdgeStrict = 0;
        } else {
            h &= ~SH_KEEPKINGWITHINEXTEDGE;
            if (CountLiftedBlackKingFlights(node) <= 1 || MatchesQueenAgainstPawnWallPattern(node) != 0)
                h |= SH_ASSERTBLACKKINGSURROUNDED;
        }
    } else if (h & SH_DONTLETBLACKQUEENCHECKTWICE) {
        h &= ~SH_DONTLETBLACKQUEENCHECKTWICE;
    } else if (h & SH_SKIPWORSTWHITEMOVES) {
        h &= ~SH_SKIPWORSTWHITEMOVES;
    } else if (h & SH_SAVEQUEENROOK) {
        h &= ~SH_SAVEQUEENROOK;
    } else if (h & SH_AREKINGSNEAR) {
        h &= ~SH_AREKINGSNEAR;
    } else {
        h = 0;
    }
    return ReturnTheSet(node);
}

std::uint8_t RelaxStep(TChessboard& node, TRelaxContext& ctx);

std::uint8_t RelaxAtBlackNode(TChessboard& node, TRelaxContext& ctx) {
    if (!node.m_pParent) return 0;
    TChessboard& parent = *node.m_pParent;
    const TChessboard saved = node;  // the parent's trial moves use its child slot, this node
    const std::uint8_t r = RelaxStep(parent, ctx);
    node = saved;
    if (r != 0) {
        node.Heur = parent.Heur;
        node.HeurParams = ComputeHeurParams(node);
        return r;
    }
    node.Heur = 0;
    node.HeurParams = ComputeHeurParams(node);
    return 0;
}

std::uint8_t RelaxStepBody(TChessboard& node, TRelaxContext& ctx) {
    TSearchStatePlain& td = ThreadState(node);
    td.m_bDLFUFallbackRequest = 0;
    if (!td.m_bRelaxHeuristics) {
        node.Heur = 0;
        node.HeurParams = 0;
        return 0;
    }
    if ((node.m_nMoves & 1) == 0) return RelaxAtBlackNode(node, ctx);
    // The step counter saturates: a ladder that never empties ends here, so the pass without
    // heuristics follows.
    if (td.m_ucRelaxStep >= kRelaxMaxSteps) {
        node.Heur = 0;
        node.HeurParams = 0;
        return 0;
    }
    const int nStep = ++td.m_ucRelaxStep;
    bool bDLFUPutBack = false;
    if (td.m_bRestoreDLFU) {
        td.m_bRestoreDLFU = 0;
        node.Heur |= SH_DONTLETFIGUREUNBLOCK;
        bDLFUPutBack = true;
    }
    if (td.m_bSwapDLFUForKeyFigure) {
        if (node.Heur & SH_DONTLETFIGUREUNBLOCK) {
            node.Heur = (node.Heur & ~SH_DONTLETFIGUREUNBLOCK) | SH_KEYWHITEFIGURE;
            NoteDLFUSwitchedOff(td);
            return Recompute1(node);
        }
        node.Heur = (node.Heur | SH_DONTLETFIGUREUNBLOCK) & ~SH_KEYWHITEFIGURE;
        td.m_bSwapDLFUForKeyFigure = 0;
    }
    if (node.Heur & SH_FINDFORCEDMATE) return RelaxForcedMate(node, td, nStep, ctx);
    return RelaxLadder(node, td, bDLFUPutBack, ctx);
}

std::uint8_t RelaxStep(TChessboard& node, TRelaxContext& ctx) {
    if (!node.m_pSearchData) return 0;
    if (ctx.m_bDryRun) return RelaxStepBody(node, ctx);
    LogRelaxationStep(node, true);
    // The "AFTER " line is written on every way out, an exception's too.
    struct TAfterLine {
        const TChessboard& m_node;
        ~TAfterLine() {
            try {
                LogRelaxationStep(m_node, false);
            } catch (...) {
            }
        }
    } after{node};
    return RelaxStepBody(node, ctx);
}

}  // namespace

void SetRelaxationTickSource(TRelaxationTickSource fn) noexcept { g_fnTicks.store(fn); }

std::uint8_t TryRelaxSpecialHeuristics(TChessboard& node) {
    TRelaxContext ctx;
    return RelaxStep(node, ctx);
}

std::pair<std::uint64_t, std::uint64_t> CountRelaxationSteps(TChessboard& node, bool bStopWhenEdgeFree) {
    if (!node.m_pSearchData) return {0, 0};
    TSearchThreadData& data = *node.m_pSearchData;
    // Everything a step may change is put back: the node, its parent (a Black-to-move node
    // relaxes its parent), the child slots the trial moves write, and the thread's plain state.
    const TChessboard savedNode = node;
    TChessboard savedParent{};
    if (node.m_pParent) savedParent = *node.m_pParent;
    const int nSlot = std::clamp(int(node.m_nMoves), 0, kSearchStackSize - 1);
    const int nParentSlot = std::clamp(int(node.m_nMoves) + 1, 0, kSearchStackSize - 1);
    const TChessboard savedSlot = data.StackNode(nSlot);
    const TChessboard savedParentSlot = data.StackNode(nParentSlot);
    const TSearchStatePlain savedState = data.m_State.m_Plain;

    TRelaxContext ctx;
    ctx.m_bDryRun = true;
    ctx.m_bSafeModeCopy = node.m_pProblem ? std::atomic_ref<std::uint8_t>(node.m_pProblem->m_bSafeMode).load() : 0;
    // The passes counted start where the search starts: with the preliminary widening.
    (void)SwitchToKeepKingWithinExtEdge(node);
    std::uint64_t nSteps = 0, nRaises = 0;
    std::uint8_t r = RelaxStep(node, ctx);
    // A step that leaves a light set is followed by the pass without heuristics (the hook's rule).
    while (r != 0 && !IsLightHeuristicPass(node)) {
        ++nSteps;
        if (r == kRelaxTimeDependentStep) ++nRaises;
        if (bStopWhenEdgeFree && !(node.Heur & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED))) break;
        r = RelaxStep(node, ctx);
    }

    data.m_State.m_Plain = savedState;
    data.StackNode(nParentSlot) = savedParentSlot;
    data.StackNode(nSlot) = savedSlot;
    if (node.m_pParent) *node.m_pParent = savedParent;
    node = savedNode;
    return {nSteps, nRaises};
}

void InstallRelaxation() {
    SpecialHeuristicsHooks().fnTryRelax = &TryRelaxSpecialHeuristics;
    SpecialHeuristicsHooks().fnCountRelaxationSteps = &CountRelaxationSteps;
}

}  // namespace tarnwick
