#include "engine/patterns/man_route.h"

#include <array>
#include <cstring>

namespace tarnwick {

namespace {

constexpr std::uint8_t kFar = 255;  // distance of a square that cannot reach the target

bool InPath(const std::uint8_t* pPath, int nLen, int q) noexcept {
    for (int i = 0; i < nLen; ++i)
        if (pPath[i] == q) return true;
    return false;
}

// The step-cache entries, each looked up once per search: a walk that comes by a square again
// reads the copy, so the cache's lock is taken at most once per square.
class TStepEntries {
public:
    explicit TStepEntries(const TRouteContext& ctx) noexcept : m_ctx(ctx) {}

    // The squares a walk may step to from nSq; nullptr when it may step anywhere.
    const TSquareList* Of(int nSq) noexcept {
        if (!m_ctx.m_pfnStepEntry || unsigned(nSq) >= 64u) return nullptr;
        const std::uint64_t nBit = std::uint64_t(1) << nSq;
        if (!(m_nLooked & nBit)) {
            m_nLooked |= nBit;
            if (m_ctx.m_pfnStepEntry(m_ctx.m_pStepCache, nSq, m_lists.m_a[std::size_t(nSq)])) m_nHas |= nBit;
        }
        return (m_nHas & nBit) ? &m_lists.m_a[std::size_t(nSq)] : nullptr;
    }
    bool Allows(int nFrom, int nTo) noexcept {
        const TSquareList* p = Of(nFrom);
        return !p || p->Contains(std::uint8_t(nTo));
    }

private:
    const TRouteContext& m_ctx;
    std::uint64_t m_nLooked = 0, m_nHas = 0;
    // Left unset (1.5 KB per search): an entry is written by its look-up before it is read.
    union TLists {
        TLists() noexcept {}
        std::array<TSquareList, 64> m_a;
    } m_lists;
};

// The eight steps from (ff, fr), those towards the target first: this order decides which of
// several shortest walks is given.
struct TStepOrder {
    int m_aStep[8][2];
    TStepOrder(int ff, int fr, int tf, int tr) noexcept {
        const int o = tf != ff ? Sign(tf - ff) : 1, v = tr != fr ? Sign(tr - fr) : 1;
        int n = 0;
        if (tf != ff) {
            for (int a : {o, 0, -o})
                for (int c : {v, 0, -v})
                    if (a || c) m_aStep[n][0] = a, m_aStep[n][1] = c, ++n;
        } else {
            for (int c : {v, 0, -v})
                for (int a : {1, 0, -1})
                    if (a || c) m_aStep[n][0] = a, m_aStep[n][1] = c, ++n;
        }
    }
};

// How the square map and the Black pawns let a walk onto each square:
//  - closed: never (map 0, or guarded by a pawn the walk can never pass over);
//  - open: always (an open value, or every guarding pawn already passed);
//  - guarded: only once the walk has passed the guarding pawns (each of which it may reach).
// A pawn on a square of the walk so far (nPassed: the start square at least) counts as passed;
// one on the target never is (the walk ends there); nor is one on a closed square.
struct TSquareAccess {
    std::uint64_t m_nOpen = 0, m_nGuarded = 0;

    TSquareAccess(const TChessboard& node, const std::uint8_t* pMap, std::uint64_t nPassed, int nTarget) noexcept {
        for (int q = 0; q < 64; ++q) {
            const std::uint8_t ucMap = pMap[q];
            if (ucMap == ROUTE_CLOSED) continue;
            bool bClosed = false, bGuarded = false;
            if (ucMap == ROUTE_OPEN_UNLESS_PAWN && RankOf(q) < 7) {
                for (int pf : {FileOf(q) - 1, FileOf(q) + 1}) {
                    if (pf < 0 || pf > 7) continue;
                    const int p = SquareOf(pf, RankOf(q) + 1);
                    if (!IsBlackPawn(node.m_board[p]) || ((nPassed >> p) & 1)) continue;
                    if (p == nTarget || pMap[p] == ROUTE_CLOSED) bClosed = true;
                    else bGuarded = true;
                }
            }
            if (bClosed) continue;
            (bGuarded ? m_nGuarded : m_nOpen) |= std::uint64_t(1) << q;
        }
    }
    // Open once every guarding pawn is passed: the map the lower bound of a guarded walk runs on.
    [[nodiscard]] bool MayOpen(int q) const noexcept { return ((m_nOpen | m_nGuarded) >> q) & 1; }
};

// Steps from every square to the target (kFar: none) over the squares nMask lets a walk onto,
// keeping to the step entries: a breadth-first search backwards from the target. The walk ends
// on the target, so no walk passes through it. With nStop < 64 the search ends once nStop has
// its distance (every square nearer the target has its own by then); nStop need not be in nMask.
void DistancesToTarget(std::uint64_t nMask, int nTarget, int nStop, TStepEntries& entries,
                       std::array<std::uint8_t, 64>& aDist) noexcept {
    aDist.fill(kFar);
    std::array<std::uint8_t, 64> aQueue{};
    int nHead = 0, nTail = 0;
    aDist[std::size_t(nTarget)] = 0;
    aQueue[std::size_t(nTail++)] = std::uint8_t(nTarget);
    while (nHead < nTail) {
        const int q = aQueue[std::size_t(nHead++)];
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int xf = FileOf(q) + df, xr = RankOf(q) + dr;
                if ((!df && !dr) || !IsFileRankOnBoard(xf, xr)) continue;
                const int x = SquareOf(xf, xr);
                if (aDist[std::size_t(x)] != kFar || (x != nStop && !((nMask >> x) & 1))) continue;
                if (!entries.Allows(x, q)) continue;
                aDist[std::size_t(x)] = std::uint8_t(aDist[std::size_t(q)] + 1);
                if (x == nStop) return;
                aQueue[std::size_t(nTail++)] = std::uint8_t(x);
            }
    }
}

// The depth-first walk for maps where a Black pawn guards a square the walk may open by passing
// over the pawn: whether a square may be entered then depends on the walk so far, and so does
// the detour rule (a walk of 12 squares or more may not come back next to an earlier square of
// its own) with it. The walk tries steps towards the target first and keeps the first shortest
// walk; aLower (steps to the target with every guard passed) only cuts walks that could not
// end within the move bound or below the best length known.
struct TGuardedWalk {
    const TChessboard& m_node;
    const std::uint8_t* m_pMap;
    std::uint8_t* m_pPath;
    const TRouteContext& m_ctx;
    TStepEntries& m_entries;
    const std::array<std::uint8_t, 64>& m_aLower;
    int m_nTarget;
    int m_nMaxLength;

    std::uint8_t Walk(int s, int nDepth, std::uint8_t nBest) noexcept {
        if (nDepth < 0 || nDepth >= int(kRoutePathCapacity)) return ROUTE_NONE;
        m_pPath[nDepth] = std::uint8_t(s);
        const int nLen = nDepth + 1;
        if (s == m_nTarget) return std::uint8_t(nLen);
        if (nLen >= m_nMaxLength) return ROUTE_NONE;

        // A walk that comes back next to an earlier square of its own could have been shorter.
        if (nLen >= 12)
            for (int i = 0; i < nLen; ++i)
                for (int j = i + 2; j < nLen; ++j)
                    if (KingDistance(m_pPath[i], m_pPath[j]) <= 1 && !m_entries.Of(m_pPath[i])) return ROUTE_NONE;

        if (m_ctx.m_pfnShouldStop && m_ctx.m_pfnShouldStop(m_ctx.m_pRunContext, m_node)) return ROUTE_NONE;

        const int ff = FileOf(s), fr = RankOf(s);
        const TStepOrder order(ff, fr, FileOf(m_nTarget), RankOf(m_nTarget));
        std::uint8_t aKept[kRoutePathCapacity];
        bool bKept = false;
        for (const auto& st : order.m_aStep) {
            const int qf = ff + st[0], qr = fr + st[1];
            if (!IsFileRankOnBoard(qf, qr)) continue;
            const int q = SquareOf(qf, qr);
            if (m_aLower[std::size_t(q)] == kFar) continue;
            const int nAtLeast = nLen + 1 + m_aLower[std::size_t(q)];
            if (nAtLeast > m_nMaxLength || (nBest != ROUTE_NONE && nAtLeast >= nBest)) continue;
            if (!m_entries.Allows(s, q)) continue;
            const std::uint8_t ucMap = m_pMap[q];
            if (ucMap == ROUTE_CLOSED) continue;
            if (ucMap == ROUTE_OPEN_UNLESS_PAWN && qr < 7) {
                bool bBlocked = false;
                for (int pf : {qf - 1, qf + 1}) {
                    if (pf < 0 || pf > 7) continue;
                    const int p = SquareOf(pf, qr + 1);
                    if (IsBlackPawn(m_node.m_board[p]) && !InPath(m_pPath, nLen, p)) bBlocked = true;
                }
                if (bBlocked) continue;
            }
            if (InPath(m_pPath, nLen, q)) continue;
            const std::uint8_t nFound = Walk(q, nLen, nBest);
            if (nFound == ROUTE_NONE) continue;
            if (nBest == ROUTE_NONE || nFound < nBest) {
                nBest = nFound;
                std::memcpy(aKept, m_pPath, nFound);
                bKept = true;
            }
        }
        if (bKept) std::memcpy(m_pPath, aKept, nBest);
        return bKept ? nBest : ROUTE_NONE;
    }
};

}  // namespace

std::uint8_t FindPieceRoute(const TChessboard& node, int ff, int fr, int tf, int tr, const std::uint8_t* pMap,
                            std::uint8_t* pPath, int nDepth, const TRouteContext& ctx, std::uint8_t nBest) noexcept {
    const int s = SquareOf(ff, fr), nTarget = SquareOf(tf, tr);
    if (nDepth < 0 || nDepth >= int(kRoutePathCapacity)) return ROUTE_NONE;  // a walk never repeats a square
    pPath[nDepth] = std::uint8_t(s);
    if (s == nTarget) return std::uint8_t(nDepth + 1);

    // Every square before the target counts against the moves left (m_nMoves / 2 + 1 of them);
    // a walk must come in below the best length known.
    int nMaxLength = int(kRoutePathCapacity);
    if (!ctx.m_bNoMoveLimit && node.m_nMoves / 2 + 2 < nMaxLength) nMaxLength = node.m_nMoves / 2 + 2;
    if (nBest != ROUTE_NONE && int(nBest) - 1 < nMaxLength) nMaxLength = int(nBest) - 1;

    if (ctx.m_pfnShouldStop && ctx.m_pfnShouldStop(ctx.m_pRunContext, node)) return ROUTE_NONE;

    TStepEntries entries(ctx);
    std::uint64_t nPassed = 0;
    for (int i = 0; i <= nDepth; ++i)
        if (pPath[i] < 64) nPassed |= std::uint64_t(1) << pPath[i];
    const TSquareAccess access(node, pMap, nPassed, nTarget);
    if (!access.MayOpen(nTarget)) return ROUTE_NONE;

    if (access.m_nGuarded != 0 || nDepth != 0) {
        // A guard the walk may pass over, or a walk the caller began: the depth-first walk.
        std::array<std::uint8_t, 64> aLower;
        DistancesToTarget(access.m_nOpen | access.m_nGuarded, nTarget, 64, entries, aLower);
        TGuardedWalk walk{node, pMap, pPath, ctx, entries, aLower, nTarget, nMaxLength};
        return walk.Walk(s, nDepth, nBest);
    }

    // Which squares a walk may enter does not depend on the walk: a shortest walk is a shortest
    // path of the square graph. It never comes back next to an earlier square of its own (the
    // step there would have been shorter, unless the earlier square's step entry forbids it,
    // and such squares are exempt from the detour rule), so the detour rule never cuts it.
    std::array<std::uint8_t, 64> aDist;
    DistancesToTarget(access.m_nOpen, nTarget, s, entries, aDist);
    if (aDist[std::size_t(s)] == kFar || aDist[std::size_t(s)] + 1 > nMaxLength) return ROUTE_NONE;

    // Of the shortest walks, the first in the step order (towards the target first), as the
    // depth-first walk in that order keeps it.
    const int nLength = aDist[std::size_t(s)] + 1;
    int c = s;
    for (int k = 1; k < nLength; ++k) {
        const TStepOrder order(FileOf(c), RankOf(c), tf, tr);
        int nNext = -1;
        for (const auto& st : order.m_aStep) {
            const int qf = FileOf(c) + st[0], qr = RankOf(c) + st[1];
            if (!IsFileRankOnBoard(qf, qr)) continue;
            const int q = SquareOf(qf, qr);
            if (aDist[std::size_t(q)] + 1 != aDist[std::size_t(c)] || !entries.Allows(c, q)) continue;
            nNext = q;
            break;
        }
        if (nNext < 0) return ROUTE_NONE;  // cannot happen: c's distance came from such a step
        pPath[k] = std::uint8_t(nNext);
        c = nNext;
    }
    return std::uint8_t(nLength);
}

}  // namespace tarnwick
