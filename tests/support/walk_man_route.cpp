/*
 * Finds a king walk by recursion, one call per square, each trying up to eight steps. The calls
 * share the path buffer and the budget, and a length counts squares from the start of the walk, so
 * results from different depths compare directly. The best length so far is passed down to prune
 * longer walks.
 */
#include "tests/support/walk_man_route.h"

#include <cstring>

namespace tarnwick::testing_route {

namespace {

bool InPath(const std::uint8_t* pPath, int nLen, int q) noexcept {
    for (int i = 0; i < nLen; ++i)
        if (pPath[i] == q) return true;
    return false;
}

bool HasStepEntry(const TRouteContext& ctx, int nSq, TSquareList& out) noexcept {
    return ctx.m_pfnStepEntry && ctx.m_pfnStepEntry(ctx.m_pStepCache, nSq, out);
}

}  // namespace

std::uint8_t FindPieceRouteByWalk(const TChessboard& node, int ff, int fr, int tf, int tr, const std::uint8_t* pMap,
                                  std::uint8_t* pPath, int nDepth, const TRouteContext& ctx, TWalkBudget& budget,
                                  std::uint8_t nBest) noexcept {
    if (--budget.m_nLeft < 0) {
        budget.m_bExhausted = true;
        return ROUTE_NONE;
    }
    const int s = SquareOf(ff, fr), nTarget = SquareOf(tf, tr);
    if (nDepth < 0 || nDepth >= int(kRoutePathCapacity)) return ROUTE_NONE;  // a walk never repeats a square
    pPath[nDepth] = std::uint8_t(s);
    const int nLen = nDepth + 1;
    if (s == nTarget) return std::uint8_t(nLen);
    // The target was tested above, so this only limits walking on: with m_nMoves 6 a walk may
    // leave its fourth square but not its fifth.
    if (!ctx.m_bNoMoveLimit && nLen > node.m_nMoves / 2 + 1) return ROUTE_NONE;

    // A walk that comes back next to an earlier square of its own could have been shorter.
    if (nLen >= 12) {
        TSquareList scratch;
        // Neighbours in the path always touch, hence i + 2. A square with a step entry is exempt,
        // since its shortcut may not be allowed.
        for (int i = 0; i < nLen; ++i)
            for (int j = i + 2; j < nLen; ++j)
                if (KingDistance(pPath[i], pPath[j]) <= 1 && !HasStepEntry(ctx, pPath[i], scratch)) return ROUTE_NONE;
    }

    TSquareList entry;
    const bool bEntry = HasStepEntry(ctx, s, entry);
    if (ctx.m_pfnShouldStop && ctx.m_pfnShouldStop(ctx.m_pRunContext, node)) return ROUTE_NONE;

    // Steps towards the target first.
    int aSteps[8][2];
    const int o = tf != ff ? Sign(tf - ff) : 1, v = tr != fr ? Sign(tr - fr) : 1;
    int n = 0;
    if (tf != ff) {
        for (int a : {o, 0, -o})
            for (int c : {v, 0, -v})
                if (a || c) aSteps[n][0] = a, aSteps[n][1] = c, ++n;
    } else {
        for (int c : {v, 0, -v})
            for (int a : {1, 0, -1})
                if (a || c) aSteps[n][0] = a, aSteps[n][1] = c, ++n;
    }

    std::uint8_t aKept[kRoutePathCapacity];
    bool bKept = false;
    for (const auto& st : aSteps) {
        const int qf = ff + st[0], qr = fr + st[1];
        if (!IsFileRankOnBoard(qf, qr)) continue;
        const int q = SquareOf(qf, qr);
        // A walk through q needs at least nLen + 1 + distance squares. With nBest 5 and nLen 3,
        // distance 3 is cut and distance 2 still walked.
        if (nBest != ROUTE_NONE && nBest < KingDistance(q, nTarget) + nLen) continue;
        if (bEntry && !entry.Contains(std::uint8_t(q))) continue;
        const std::uint8_t ucMap = pMap[q];
        if (ucMap == ROUTE_CLOSED) continue;
        // Pawns diagonally above q close it, except one whose square the walk has already crossed.
        if (ucMap == ROUTE_OPEN_UNLESS_PAWN && qr < 7) {
            bool bBlocked = false;
            for (int pf : {qf - 1, qf + 1}) {
                if (pf < 0 || pf > 7) continue;
                const int p = SquareOf(pf, qr + 1);
                if (IsBlackPawn(node.m_board[p]) && !InPath(pPath, nLen, p)) bBlocked = true;
            }
            if (bBlocked) continue;
        }
        if (InPath(pPath, nLen, q)) continue;
        const std::uint8_t nFound = FindPieceRouteByWalk(node, qf, qr, tf, tr, pMap, pPath, nLen, ctx, budget, nBest);
        if (budget.m_bExhausted) return ROUTE_NONE;
        if (nFound == ROUTE_NONE) continue;
        // Strictly shorter, so the first of equals stays. The copy is needed because later steps
        // overwrite pPath.
        if (nBest == ROUTE_NONE || nFound < nBest) {
            nBest = nFound;
            std::memcpy(aKept, pPath, nFound);
            bKept = true;
        }
    }
    // When only the caller's nBest stands, nothing is kept here and ROUTE_NONE leaves the caller's
    // own copy in force.
    if (bKept) std::memcpy(pPath, aKept, nBest);
    return bKept ? nBest : ROUTE_NONE;
}

}  // namespace tarnwick::testing_route
