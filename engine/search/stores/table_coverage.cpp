#include "engine/search/stores/table_coverage.h"

#include <optional>

#include "engine/patterns/frozen_men.h"
#include "core/heuristic_flags.h"
#include "engine/search/node/node_mobility.h"
#include "engine/state/search_thread_data.h"
#include "online/lichess_lookup.h"
#include "core/heuristic_hooks.h"
#include "core/heuristic_rules.h"
#include "problem/options.h"

namespace tarnwick {

namespace {

// Men besides the kings.
int MenOf(const TChessboard& node) noexcept { return CountMenOnBoard(node) - 2; }

// The ladder's form of the no-move test: White's only queen lifted off, every Black piece is
// blocked and Black's pawns freeze White.
bool IsQueenFacingBlockedMen(TChessboard& node) noexcept {
    const int nBlackOfficers = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    if (node.m_nWhiteQueens != 1 || nBlackOfficers <= 1) return false;
    for (int q = 0; q < 64; ++q) {
        if (node.m_board[q] != WHITE_QUEEN) continue;
        node.m_board[q] = EMPTY;
        --node.m_nWhiteQueens;
        const bool bFrozen = AreBlackPiecesBlocked(node) && IsWhiteFrozenByBlackPawns(node);
        ++node.m_nWhiteQueens;
        node.m_board[q] = WHITE_QUEEN;
        return bFrozen;
    }
    return false;
}

// A position of more than five men counts only where a table is in reach of it: false sends the
// decision to the last resort, nullopt ends it with "not covered". bLadder picks the ladder's form
// of the no-move test.
std::optional<bool> LargeMaterialInReach(TChessboard& node, bool bLadder) noexcept {
    const bool bRoot = !node.m_pParent || node.IsSearchRoot();
    const TMove& last = node.m_lastMove;
    const bool bCapture = node.m_pParent && last.m_from != last.m_to && last.m_to < 64 &&
                          node.m_pParent->m_board[last.m_to] != EMPTY;
    const bool bPromotion = (last.m_promotion & MOVE_PROMOTION_MASK) != 0;
    bool bFetch = (node.Heur & SH_SINGLEQUEENMATE) != 0;
    if (!bFetch && (bRoot || bCapture || bPromotion))
        bFetch = bLadder ? IsQueenFacingBlockedMen(node) || IsNoMovePosition(node, 1)
                         : IsNoMovePosition(node, 0) || IsNoMovePosition(node, 1);
    if (!bFetch) return false;
    if (!bRoot) {
        if (node.m_nWhiteQueens == 0) return std::nullopt;
        if (bCapture && node.m_pSearchData) {
            const TSearchStatePlain& td = ThreadState(node);
            if (td.m_aucFrozenMen1.Contains(last.m_to) && !td.m_aucFrozenMen2.Contains(last.m_to)) return std::nullopt;
        }
    }
    return true;
}

// Inside a quicker-mate probe the probe reads a table whatever its holding and whatever the
// plies left, loading it when needed: the probe's own bound decides how long its lines are.
bool DecideInProbe(TChessboard& node) {
    if (PrecalculatedDataOn(node)) {
        const int n = MenOf(node);
        if (n == 0) return false;
        bool bFetch = true;
        if (n > 5) {
            const std::optional<bool> obReach = LargeMaterialInReach(node, false);
            if (!obReach) return false;
            bFetch = *obReach;
        }
        if (bFetch && IsTableFound(TableHoldingOf(node, TTableLoad::Always))) return true;
    }
    return IsTableHeldInMemoryFor(node, node.m_nMoves);
}

bool DecideWithPlies(TChessboard& node, int nPlies, bool bLadder) {
    const int n = MenOf(node);
    if (nPlies > 10 && PrecalculatedDataOn(node)) {
        if (n == 0) return false;
        bool bFetch = n <= 5;
        if (!bFetch) {
            const std::optional<bool> obReach = LargeMaterialInReach(node, bLadder);
            if (!obReach) return false;
            bFetch = *obReach;
        }
        if (bFetch) {
            const TTableHolding h = TableHoldingOf(node, TTableLoad::ForSearch);
            // A table read from disk is worth its reads only with enough plies left.
            if (IsTableFound(h)) return !(h == TTableHolding::OnDisk && nPlies < 13);
        }
    }
    return IsTableHeldInMemoryFor(node, nPlies);
}

}  // namespace

bool PrecalculatedDataOn(const TChessboard& node) noexcept {
    return Options().m_nMaxMemRatioForPrecalculatedData != 0 && TableProbesEnabled(node);
}

bool IsTableHeldInMemoryFor(const TChessboard& node, int nPlies) noexcept {
    if (nPlies < 3 || (nPlies < 5 && node.m_nWhiteQueens == 0)) return false;
    return TableHoldingOf(node, TTableLoad::Never) == TTableHolding::InMemory;
}

bool DecidePrecalculatedDataUse(TChessboard& node, int nPlies, bool bLadder) {
    const TPliesFor plies(node, nPlies);
    return DecideWithPlies(node, nPlies, bLadder);
}

void UpdatePrecalculatedDataFlag(TChessboard& node) {
    bool bCovered = false;
    // Without tables nothing is covered: the common case costs one load.
    if (TableProbesEnabled(node)) {
        const bool bInProbe = node.m_pSearchData && ThreadState(node).m_nQuickerMateNesting != 0;
        bCovered = bInProbe ? DecideInProbe(node) : DecideWithPlies(node, node.m_nMoves, false);
    }
    if (bCovered)
        node.m_shPositionTraits |= TRAIT_PRECALCULATED_DATA;
    else
        node.m_shPositionTraits &= std::uint16_t(~TRAIT_PRECALCULATED_DATA);
}

namespace {
void UpdatePrecalculatedDataFlagHook(TChessboard& node) noexcept {
    try {
        UpdatePrecalculatedDataFlag(node);
    } catch (...) {
        // A table that cannot be loaded (no memory) covers nothing.
        node.m_shPositionTraits &= std::uint16_t(~TRAIT_PRECALCULATED_DATA);
    }
}
}  // namespace

void InstallPrecalculatedDataRule() noexcept { g_heuristicHooks.fnUpdatePrecalculatedDataFlag = &UpdatePrecalculatedDataFlagHook; }

}  // namespace tarnwick
