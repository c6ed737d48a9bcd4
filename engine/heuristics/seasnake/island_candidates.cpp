#include "engine/heuristics/seasnake/island_candidates.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/black_reach.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/heuristics/seasnake/island_king_path.h"
#include "engine/heuristics/seasnake/island_king_step.h"
#include "engine/heuristics/seasnake/island_map.h"
#include "engine/heuristics/seasnake/island_trap.h"
#include "engine/heuristics/seasnake/sea_snake_covering_moves.h"
#include "engine/heuristics/seasnake/sea_snake_position_island.h"
#include "engine/heuristics/seasnake/sea_snake_state.h"
#include "engine/heuristics/seasnake/sea_snake_released_men.h"
#include "engine/heuristics/seasnake/sea_snake_threat_moves.h"
#include "engine/heuristics/seasnake/sea_snake_tracked_pawns.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

constexpr int kNone = 255;

[[nodiscard]] int Cheb(int a, int b) noexcept { return KingDistance(a, b); }

// The king-move order of the island walks: files left to right, within each ranks below to above.
template <typename F>
void ForEachNeighbour(int nSq, F&& fn) {
    const int f = nSq & 7, r = nSq >> 3;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || !IsFileRankOnBoard(f + df, r + dr)) continue;
            fn(f + df + 8 * (r + dr));
        }
}

// Whether the route cache lets the king step from nFrom to nTo: a square with an entry allows
// only the steps it lists.
[[nodiscard]] bool IsRouteStepAllowed(const TIslandRoutes* pRoutes, int nFrom, int nTo) {
    if (!pRoutes) return true;
    const auto it = pRoutes->find(std::uint8_t(nFrom));
    return it == pRoutes->end() || it->second.Contains(std::uint8_t(nTo));
}

// Breadth-first distances over the open squares of the map, from nFrom; nTo is walked onto
// whatever the map says of it. With a route cache the walk runs backwards (the distances are
// those to nFrom): a square reaches its neighbour only by a step its entry allows.
void IslandBfs(int nFrom, int nTo, const std::array<std::int8_t, 64>& aIsland, std::array<std::uint8_t, 64>& aDist,
               const TIslandRoutes* pRoutes = nullptr) {
    aDist.fill(std::uint8_t(kNone));
    std::array<std::uint8_t, 64> aQueue{};
    int nHead = 0, nTail = 0;
    aDist[std::size_t(nFrom)] = 0;
    aQueue[std::size_t(nTail++)] = std::uint8_t(nFrom);
    while (nHead < nTail) {
        const int x = aQueue[std::size_t(nHead++)];
        ForEachNeighbour(x, [&](int y) {
            if (aDist[std::size_t(y)] != kNone) return;
            if (y != nTo && aIsland[std::size_t(y)] < 1) return;
            if (!IsRouteStepAllowed(pRoutes, y, x)) return;
            aDist[std::size_t(y)] = std::uint8_t(aDist[std::size_t(x)] + 1);
            aQueue[std::size_t(nTail++)] = std::uint8_t(y);
        });
    }
}

// A stop or a switch request that concerns the thread.
[[nodiscard]] bool IsStopOrSwitchPending(const TChessboard& node) noexcept {
    if (!node.m_pProblem) return false;
    const std::int32_t nThread = node.m_pSearchData ? ThreadState(node).m_nThreadNumber : -1;
    const RunState e = node.m_pProblem->Run().m_RunControl.StateFor(nThread);
    return e == RunState::Switch || e == RunState::Stop;
}

// A stop that concerns the thread: the thread is marked interrupted, so that the empty list the
// caller gets back is no verdict (its search returns without storing, the run reports a stop).
[[nodiscard]] bool MarkStopPending(const TChessboard& node) noexcept {
    if (!node.m_pProblem) return false;
    const std::int32_t nThread = node.m_pSearchData ? ThreadState(node).m_nThreadNumber : -1;
    if (node.m_pProblem->Run().m_RunControl.StateFor(nThread) != RunState::Stop) return false;
    if (node.m_pSearchData) ThreadState(node).m_bSearchInterrupted = 1;
    return true;
}

// The squares below a Black pawn, over further Black pawns, reach an empty square or the White
// king: the pawn can still be pushed or taken from behind.
[[nodiscard]] bool IsBlackPawnOpenBelow(const TChessboard& node, int nPawn) noexcept {
    for (int s = nPawn - 8; s >= 0; s -= 8) {
        const std::uint8_t uc = node.m_board[s];
        if (uc == BLACK_PAWN) continue;
        return uc == EMPTY || uc == WHITE_KING;
    }
    return false;
}

[[nodiscard]] std::int8_t ToScore(int n) noexcept { return std::int8_t(std::clamp(n, -128, 127)); }

}  // namespace

namespace {

// The route's second square as the king's route search prefers it: among the open squares next to
// both the king's square and the route's third square (files left to right, within each ranks
// below to above), the first from which the king leaves Black no checking move; the route's own
// second square when none does (or without search data to pass on).
int QuietSecondSquare(const TChessboard& node, const std::uint8_t* pRoute, int nRoute,
                      const std::array<std::int8_t, 64>& aIsland) {
    if (nRoute <= 2 || !node.m_pSearchData) return nRoute > 1 ? pRoute[1] : kNone;
    const int nKing = pRoute[0], nThird = pRoute[2];
    TChessboard copy = node;
    int nFound = kNone;
    ForEachNeighbour(nKing, [&](int y) {
        if (nFound != kNone || Cheb(y, nThird) != 1 || aIsland[std::size_t(y)] < 1 || IsWhiteMan(node.m_board[y])) return;
        TChessboard& pass = PrepareChild(copy);
        if (pass.WhiteToMove()) (void)MakeWhitePass(pass);
        if (pass.m_board[y] != EMPTY) pass.UncountPiece(y, pass.m_board[y]);
        pass.m_board[y] = EMPTY;
        pass.m_board[nKing] = EMPTY;
        pass.PlacePiece(y, WHITE_KING);
        if (!BlackHasCheckingMove(pass)) nFound = y;
    });
    return nFound != kNone ? nFound : pRoute[1];
}

}  // namespace

TSquareList CollectIslandPawns(const TChessboard& node, const std::uint8_t* pRoute, int nRoute,
                               const std::array<std::int8_t, 64>& aIsland) {
    TSquareList pawns;
    auto Take = [&](int s) {
        if (aIsland[std::size_t(s)] >= 1 && node.m_board[s] == BLACK_PAWN && IsBlackPawnOpenBelow(node, s))
            pawns.Add(std::uint8_t(s));
    };
    for (int i = 0; i < nRoute; ++i) {
        const int s = pRoute[i] & 63;
        Take(s);
        ForEachNeighbour(s, Take);
    }
    return pawns;
}

TIslandTables BuildIslandTables(const std::array<std::int8_t, 64>& aIsland, int nApproach, const TIslandRoutes* pRoutes) {
    TIslandTables t;
    t.m_aIsland = aIsland;
    t.m_pRoutes = pRoutes;
    t.m_aDistance.fill(-1);
    t.m_aStep.fill(std::uint8_t(kNone));
    if (nApproach < 0 || nApproach > 63) return t;
    std::array<std::uint8_t, 64> aDist{};
    IslandBfs(nApproach, nApproach, aIsland, aDist, pRoutes);
    for (int s = 0; s < 64; ++s) {
        if (aDist[std::size_t(s)] != kNone) t.m_aDistance[std::size_t(s)] = std::int8_t(aDist[std::size_t(s)]);
    }
    for (int s = 0; s < 64; ++s) {
        if (s == nApproach) continue;
        int nBest = kNone, nBestDistance = 127;
        ForEachNeighbour(s, [&](int y) {
            const int d = aDist[std::size_t(y)];
            if (d != kNone && d < nBestDistance && IsRouteStepAllowed(pRoutes, s, y)) nBest = y, nBestDistance = d;
        });
        if (nBest == kNone) continue;
        if (aDist[std::size_t(s)] == kNone) t.m_aDistance[std::size_t(s)] = std::int8_t(nBestDistance + 1);
        if (nBestDistance + 1 == t.m_aDistance[std::size_t(s)]) t.m_aStep[std::size_t(s)] = std::uint8_t(nBest);
    }
    return t;
}

int IslandDistance(int nFrom, int nTo, const std::array<std::int8_t, 64>& aIsland) noexcept {
    std::array<std::uint8_t, 64> aDist{};
    IslandBfs(nFrom, nTo, aIsland, aDist);
    return aDist[std::size_t(nTo)];
}

int ChooseIslandStep(const TChessboard& node, const TSeaSnakeState& record, const TIslandTables* pTables, int nPiece,
                     bool& bPawnFlag, std::uint8_t& nStep) {
    const int nKing = node.WhiteKingSquare();
    const int nApproach = record.m_TargetSquare;
    const int nP1 = record.m_SecondSquare;
    const int nPlies = int(node.m_nMoves);
    bPawnFlag = false;
    // Whether the piece stands in front of the king: on the square the king approaches, or for a
    // bishop that roams a wide region, at an even distance from it.
    int nFront = nP1 < 64 && node.m_board[nP1] == record.m_ManCode ? 1 : 0;
    if (record.m_bWideBishopRegion && nPiece < 64 && nP1 < 64) nFront = Cheb(nP1, nPiece) % 2 == 0 ? 1 : 0;
    if (nApproach > 63) return (nFront + nPlies) % 2;
    if (nFront && nKing == nApproach && nP1 < 64) {
        nStep = std::uint8_t(nP1);
        return 0;
    }
    const auto Fallback = [&] { return (nFront + Cheb(nKing, nApproach) + nPlies) % 2; };
    if (!pTables) return Fallback();

    const int d = pTables->m_aDistance[std::size_t(nKing)];
    if (d < 0 || (d > 0 && pTables->m_aStep[std::size_t(nKing)] == kNone)) return Fallback();
    // The route along the step table, the king's square first.
    std::array<std::uint8_t, 65> aRoute{};
    int nRoute = 0;
    for (int s = nKing; nRoute < 64; s = pTables->m_aStep[std::size_t(s)]) {
        aRoute[std::size_t(nRoute++)] = std::uint8_t(s);
        if (s == nApproach || pTables->m_aStep[std::size_t(s)] == kNone) break;
    }
    for (int i = 1; i < nRoute; ++i)
        if (node.m_board[aRoute[std::size_t(i)]] == WHITE_PAWN) bPawnFlag = true;
    // Black pawns that can still push into the island's route from the turn-back square.
    const TSearchStatePlain* pTd = node.m_pSearchData ? &ThreadState(node) : nullptr;
    const TSquareList pawns =
        pTd ? CollectIslandPawns(node, pTd->m_aucSeaSnakeIslandRoute.data(), pTd->m_nSeaSnakeIslandRoute, pTables->m_aIsland)
            : TSquareList{};

    // Straight on when the parity is right and no Black pawn threatens the route (or a capture of
    // the tracked pawns left the shuttling piece a check that matters).
    if ((nFront + d + nPlies) % 2 == 0 && (pawns.m_count == 0 || (pTd && pTd->m_bSeaSnakePendulumCheck))) {
        if (d > 0) nStep = aRoute[1];
        return 0;
    }
    if (IsStopOrSwitchPending(node)) return 0;
    // From here on the route's second square is one that leaves Black no check where possible.
    if (nRoute > 2) aRoute[1] = std::uint8_t(QuietSecondSquare(node, aRoute.data(), nRoute, pTables->m_aIsland));
    // A Black pawn away from the king's route: the king heads for it first.
    if (pawns.m_count > 0) {
        bool bNear = false;
        for (int i = 0; i < nRoute && !bNear; ++i)
            for (const std::uint8_t p : pawns)
                if (Cheb(aRoute[std::size_t(i)], p) <= 1) bNear = true;
        if (!bNear) {
            std::array<std::uint8_t, 64> aDist{};
            IslandBfs(pawns.m_squares[0], nKing, pTables->m_aIsland, aDist);
            int nBest = kNone, nBestDistance = kNone;
            ForEachNeighbour(nKing, [&](int y) {
                if (aDist[std::size_t(y)] < nBestDistance) nBest = y, nBestDistance = aDist[std::size_t(y)];
            });
            if (nBest != kNone) nStep = std::uint8_t(nBest);
            return 1;
        }
    }
    // A tempo to lose: a triangle near the king, unless the route crosses a square a tempo route
    // must not cross.
    bool bOk = nRoute > 1;
    for (int i = 1; i < nRoute && i < d; ++i)
        if (pTables->m_aIsland[aRoute[std::size_t(i)]] == 2) bOk = false;
    if (!bOk) {
        if (nRoute > 1) nStep = aRoute[1];
        return 0;
    }
    TIslandStepView view;
    view.m_pIsland = &pTables->m_aIsland;
    view.m_pDistance = &pTables->m_aDistance;
    view.m_pRoutes = pTables->m_pRoutes;
    std::uint8_t u = std::uint8_t(kNone);
    const int nMaxJ = std::min(nPlies / 2 + 1, 32);
    for (int j = 1; j < nMaxJ; ++j) {
        std::uint8_t nFirst = std::uint8_t(kNone);
        const std::uint8_t t = FindIslandNeighbourStep(node, j, nKing, view, TSquareList64{}, nApproach, &nFirst);
        if (t == kNone) continue;
        u = nFirst;
        if (nRoute > 1 && u != aRoute[1]) {
            TSquareList64 path;
            path.Add(std::uint8_t(nKing));
            const std::uint8_t t2 = FindIslandNeighbourStep(node, j, aRoute[1], view, path, nApproach, nullptr);
            if (t2 != kNone && Cheb(t, t2) > 1) u = aRoute[1];
        }
        break;
    }
    nStep = u;
    return 1;
}

namespace {

// The number of squares of the king's shortest route over the map's open squares, both ends
// counted; 255 without one.
int RouteLength(int nFrom, int nTo, const std::array<std::int8_t, 64>& aIsland) noexcept {
    const int d = IslandDistance(nFrom, nTo, aIsland);
    return d == kNone ? kNone : d + 1;
}

// The map's step view with its distances to the approach square.
struct TStepTables {
    TIslandTables m_tables;
    TIslandStepView m_view;
    TStepTables(const std::array<std::int8_t, 64>& aIsland, int nApproach) : m_tables(BuildIslandTables(aIsland, nApproach)) {
        m_view.m_pIsland = &m_tables.m_aIsland;
        m_view.m_pDistance = &m_tables.m_aDistance;
    }
    TStepTables(const TStepTables&) = delete;
    TStepTables& operator=(const TStepTables&) = delete;
};

// The fewest steps j (from 1 up to the plies' budget) for which a tempo step search from nSq
// succeeds; 0 when none does. pFound receives the square it found.
int FirstTempoDepth(const TChessboard& node, int nSq, const TIslandStepView& view, int nAvoided, std::uint8_t* pFound) {
    const int nMaxJ = std::min(int(node.m_nMoves) / 2 + 1, 32);
    for (int j = 1; j < nMaxJ; ++j) {
        const std::uint8_t t = FindIslandNeighbourStep(node, j, nSq, view, TSquareList64{}, nAvoided, nullptr);
        if (t != kNone) {
            if (pFound) *pFound = t;
            return j;
        }
    }
    return 0;
}

// The Black pawn on nPawn with its square below empty stepped down on a copy of the node.
TChessboard WithPawnPushed(const TChessboard& node, int nPawn) noexcept {
    TChessboard copy = node;
    copy.m_board[nPawn] = EMPTY;
    copy.m_board[nPawn - 8] = BLACK_PAWN;
    return copy;
}

// Another Black pawn stands further up the pawn's file, between two ranks above it and the 7th.
bool HasBlackPawnHigherOnFile(const TChessboard& node, int p) noexcept {
    for (int q = p + 16; q < 56; q += 8)
        if (node.m_board[q] == BLACK_PAWN) return true;
    return false;
}

struct TNearPawn {
    int m_nSquare = kNone;
    int m_nValue = 127;
};

// The nearest Black pawn on the island that can still move down its file (rings of 1 to 5 steps
// around the king, each by file then rank), with the king's steps to it.
TNearPawn FindNearIslandPawn(TChessboard& node, const std::array<std::int8_t, 64>& aIsland, TAnalysisCache* pCache) {
    const int nKing = node.WhiteKingSquare();
    const int kf = nKing & 7, kr = nKing >> 3;
    for (int ring = 1; ring <= 5; ++ring)
        for (int f = std::max(0, kf - ring); f <= std::min(7, kf + ring); ++f)
            for (int r = std::max(0, kr - ring); r <= std::min(7, kr + ring); ++r) {
                const int p = f + 8 * r;
                if (Cheb(p, nKing) != ring || node.m_board[p] != BLACK_PAWN || aIsland[std::size_t(p)] < 1 ||
                    !IsBlackPawnOpenBelow(node, p))
                    continue;
                if (HasBlackPawnHigherOnFile(node, p) && CanWhiteKingBeCaughtOnAnIsland(node, f, r, pCache)) continue;
                if (ring == 1) return {p, 1};
                const int d = IslandDistance(nKing, p, aIsland);
                if (d != kNone) return {p, d};
            }
    return {};
}

// How far the king's tempo square moves from the checkpoint when a Black pawn steps down: over the
// pawns that can, the largest route length minus one from the checkpoint to the tempo square of
// the pushed position's island (-1 with none; -2 when a later push leaves no route).
int EstimatePawnPushReach(TChessboard& node, const TSeaSnakeState& record, int nCheckpoint, TAnalysisCache& cache) {
    const int nApproach = record.m_TargetSquare;
    if (nApproach > 63) return -1;
    const TSeaSnakeSquares squares = IslandKeySquares(record);
    int nResult = -1;
    bool bFirst = true;
    for (int p = 8; p < 56; ++p) {
        if (node.m_board[p] != BLACK_PAWN || node.m_board[p - 8] != EMPTY) continue;
        const TChessboard pushed = WithPawnPushed(node, p);
        const TAnalysisEntryPtr pEntry = cache.Find(pushed, record.m_FirstSquare, record.m_SecondSquare, &squares);
        if (!pEntry) continue;
        const TStepTables tables(pEntry->m_aIsland, nApproach);
        std::uint8_t z = std::uint8_t(kNone);
        if (FirstTempoDepth(pushed, nApproach, tables.m_view, nApproach, &z) == 0) continue;
        const int nRoute = RouteLength(nCheckpoint, z, pEntry->m_aIsland);
        if (bFirst) nResult = nRoute == kNone ? -1 : nRoute - 1;
        else if (nRoute == kNone) nResult = -2;
        else nResult = std::max(nResult, nRoute - 1);
        bFirst = false;
    }
    return nResult;
}

// The king's way from nFrom to the pawn on nPawn and, with the pawn stepped down, on to the
// checkpoint, with the shortest tempo loss on the way; 255 when there is none.
int EstimatePawnDetour(TChessboard& node, const TSeaSnakeState& record, int nFrom, int nPawn, int nCheckpoint,
                       const std::array<std::int8_t, 64>& aIsland, TAnalysisCache& cache) {
    const int a = RouteLength(nFrom, nPawn, aIsland);
    if (a == kNone || nCheckpoint > 63) return kNone;
    TChessboard moved = node;
    moved.m_board[nPawn] = EMPTY;
    if (nPawn >= 8 && node.m_board[nPawn - 8] == EMPTY) {
        if ((nPawn >> 3) <= 1) return kNone;
        moved.m_board[nPawn - 8] = BLACK_PAWN;
    }
    const TSeaSnakeSquares squares = IslandKeySquares(record);
    const TAnalysisEntryPtr pMoved = cache.GetOrCompute(moved, record.m_FirstSquare, record.m_SecondSquare, &squares);
    const int b = pMoved ? RouteLength(nPawn, nCheckpoint, pMoved->m_aIsland) : kNone;
    if (b == kNone) return kNone;
    // The first route's inner squares, walked back from the pawn's side.
    std::array<std::uint8_t, 64> aDist{};
    IslandBfs(nPawn, nFrom, aIsland, aDist);
    const TStepTables tables(aIsland, record.m_TargetSquare < 64 ? record.m_TargetSquare : nCheckpoint);
    int nBest = kNone;
    int x = nFrom;
    for (int i = 1; i <= a - 2; ++i) {
        int nNext = kNone;
        ForEachNeighbour(x, [&](int y) {
            if (nNext == kNone && aDist[std::size_t(y)] != kNone && aDist[std::size_t(y)] + 1 == aDist[std::size_t(x)]) nNext = y;
        });
        if (nNext == kNone) break;
        x = nNext;
        const int j = FirstTempoDepth(node, x, tables.m_view, nCheckpoint, nullptr);
        if (j > 0) nBest = std::min(nBest, a + b + 2 * (j - 1) - 2);
    }
    return nBest;
}

// The king's move m made on a child: may it take the Black pawn on nPawn next, the shuttling piece
// swinging in between?
[[nodiscard]] bool IsPawnTakenAfterStep(TChessboard& node, const TMove& m, int nPawn, const TSeaSnakeState& record) {
    if (node.m_pSearchData == nullptr) return false;
    TChessboard& child = PrepareChild(node);
    TMove move = m;
    return MakeWhiteMove(child, move) != 0 && IsSeaSnakeKingStepHeld(child, nPawn, record);
}

template <bool bRace>
int ScoreIslandMovesT(TChessboard& node, const TSeaSnakeState& record, int nCount, TMove* pMoves, int nCheckpoint,
                      int nApproach, int nStep, const std::array<std::int8_t, 64>& aIsland) {
    if (nCount <= 0) return nCount;
    const int nKing = node.WhiteKingSquare();
    const int nP1 = record.m_SecondSquare, nP2 = record.m_FirstSquare;
    const auto Open = [&](int s) { return s >= 0 && s < 64 && aIsland[std::size_t(s)] >= 1; };
    if (nCheckpoint > 63) nCheckpoint = nApproach;

    // The twin of the step: another open square next to the king, as far from the approach square.
    int nTwin = kNone;
    if (nStep < 64 && nApproach < 64 && nCheckpoint < 64 && nCheckpoint != nApproach && Cheb(nStep, nCheckpoint) == 1 &&
        Cheb(nKing, nCheckpoint) == 2) {
        int nOther = kNone;
        ForEachNeighbour(nCheckpoint, [&](int y) {
            if (!Open(y) || y == nStep) return;
            if (nOther == kNone || (y & 7) != (nOther & 7)) nOther = y;
        });
        if (nOther != kNone) {
            const int f0 = std::max(0, std::min(nCheckpoint & 7, nOther & 7) - 1);
            const int f1 = std::min(7, std::max(nCheckpoint & 7, nOther & 7) + 1);
            const int r0 = std::max(0, std::min(nCheckpoint >> 3, nOther >> 3) - 1);
            const int r1 = std::min(7, std::max(nCheckpoint >> 3, nOther >> 3) + 1);
            for (int f = f0; f <= f1 && nTwin == kNone; ++f)
                for (int r = r0; r <= r1 && nTwin == kNone; ++r) {
                    const int s = f + 8 * r;
                    if (Open(s) && Cheb(s, nKing) == 1 && s != nStep && Cheb(s, nApproach) == Cheb(nStep, nApproach))
                        nTwin = s;
                }
        }
    }

    // White's previous two moves, for the rule that keeps a man from moving twice in a row.
    const TChessboard* pParent = node.m_pParent;
    const TChessboard* pGrand = pParent ? pParent->m_pParent : nullptr;
    const TChessboard* pGreat = pGrand ? pGrand->m_pParent : nullptr;
    const TMove* pPrevWhite = pParent ? &pParent->m_lastMove : nullptr;
    const TMove* pPrevWhite2 = pGreat ? &pGreat->m_lastMove : nullptr;
    const bool bTwoKingMoves = pPrevWhite && pPrevWhite2 && pParent && pGreat &&
                               pParent->m_board[pPrevWhite->m_to] == WHITE_KING &&
                               pGreat->m_board[pPrevWhite2->m_to] == WHITE_KING;

    // The pawn race: the nearest Black pawn on the island and how far a push moves the tempo square.
    TAnalysisCache* pCache = bRace && node.m_pSearchData ? &IslandAnalyses(node) : nullptr;
    TNearPawn near;
    int E = 127;
    if (pCache) {
        near = FindNearIslandPawn(node, aIsland, pCache);
        if (nCheckpoint < 64) E = EstimatePawnPushReach(node, record, nCheckpoint, *pCache);
    }
    constexpr int kLow = bRace ? -127 : -128;  // the strongest scores of the two scorers

    bool bMarked = false;
    for (int i = 0; i < nCount; ++i) {
        TMove& m = pMoves[i];
        const int F = m.m_from, D = m.m_to;
        const std::uint8_t ucMover = node.m_board[F];
        const bool bKing = ucMover == WHITE_KING;
        int score = Cheb(D, nApproach < 64 ? nApproach : D) + 8 * Cheb(D, nCheckpoint < 64 ? nCheckpoint : D);
        bool bDone = false;
        const bool bOnStep = D == nStep || D == nTwin;
        if (Open(D)) {
            score -= 20;
            if (bOnStep && nP1 < 64 && (!bRace || bKing)) {
                const int m2 = Cheb(D, nP1);
                bool bStrong = m2 < 2 || (m2 == 2 && nCheckpoint < 64 && Cheb(D, nCheckpoint) <= 1);
                if (bRace && bStrong && near.m_nSquare != kNone && pCache) {
                    // The race: the king's detour by the nearest pawn must not cost more than the
                    // pawns' pushes gain, or the king must reach that pawn in time.
                    const int P = near.m_nSquare;
                    const int nDetour = EstimatePawnDetour(node, record, F, P, nCheckpoint, aIsland, *pCache);
                    const int Q = nDetour == kNone ? 127 : m2 + nDetour;
                    const bool bLowPawn = (P >> 3) <= 2 || (P >= 24 && node.m_board[P - 16] == BLACK_PAWN &&
                                                            node.m_board[P - 24] != EMPTY);
                    const int W = 2 * E + m2 + 1;
                    const int nRoute = RouteLength(D, P, aIsland);
                    bStrong = (bLowPawn ? Q : Q - 2) >= W || (nRoute == kNone ? 127 : nRoute) - 1 < near.m_nValue;
                }
                if (bStrong) {
                    score = kLow;
                    bDone = true;
                } else {
                    score -= 70;
                }
            }
        }
        if (!bDone) {
            const std::uint8_t ucTaken = node.m_board[D];
            const bool bEnPassant = ucMover == WHITE_PAWN && (F & 7) != (D & 7) && ucTaken == EMPTY;
            if ((D == nP1 || D == nP2) && IsBlackMan(ucTaken) && ucTaken != BLACK_PAWN && ucTaken != BLACK_KING)
                score -= bOnStep ? 10 : 80;
            const bool bTakesPawn = ucTaken == BLACK_PAWN || bEnPassant;
            bool bExamine = bKing;
            if (bTakesPawn) {
                const int nPawn = bEnPassant ? D - 8 : D;
                if (bKing) {
                    const bool bInFront = nApproach < 64 &&
                                          (((nApproach & 7) > 0 && D == nApproach + 7) ||
                                           ((nApproach & 7) < 7 && D == nApproach + 9));
                    if ((aIsland[std::size_t(D)] != 0 && IsBlackPawnOpenBelow(node, nPawn)) || bInFront) score = kLow;
                } else {
                    score = 126;
                    bMarked = true;
                    bExamine = false;
                }
            } else if (ucMover == WHITE_PAWN) {
                score = kLow;
            } else if (!bKing) {
                if ((pPrevWhite && pPrevWhite->m_to == F && !pPrevWhite->IsPass()) || bTwoKingMoves) score = kLow + 3;
            }
            // A king move towards a Black pawn on the island that can still move: the nearer the
            // pawn, the earlier the move.
            if (bExamine && Open(D) && (bRace ? score >= -126 : score != -128)) {
                int U = kNone;
                bool bTrapped = false;
                for (int f = std::max(0, (D & 7) - 5); f <= std::min(7, (D & 7) + 5) && !bTrapped; ++f)
                    for (int r = std::max(0, (D >> 3) - 5); r <= std::min(7, (D >> 3) + 5) && !bTrapped; ++r) {
                        const int p = f + 8 * r;
                        if (p == D || node.m_board[p] != BLACK_PAWN || !Open(p) || !IsBlackPawnOpenBelow(node, p))
                            continue;
                        // A pawn with another Black pawn further up its file whose square would
                        // trap the king is no target.
                        bool bOtherAbove = false;
                        for (int q = p + 16; q < 56 && !bOtherAbove; q += 8) bOtherAbove = node.m_board[q] == BLACK_PAWN;
                        if (bOtherAbove && CanWhiteKingBeCaughtOnAnIsland(node, p & 7, p >> 3, pCache)) continue;
                        if (Cheb(p, D) <= 1) {
                            // A pawn beside the king's step: the king takes it next unless the
                            // shuttling piece's swing turns that square against it.
                            if (IsPawnTakenAfterStep(node, m, p, record)) {
                                score = bRace ? -125 : -126;
                                bTrapped = true;
                                break;
                            }
                            continue;
                        }
                        const int d1 = IslandDistance(D, p, aIsland);
                        if (d1 == kNone) continue;
                        if constexpr (bRace) {
                            // Only a step that brings the king nearer; a pawn whose push would
                            // leave the king caught on the pushed square ends the examination.
                            if (d1 >= IslandDistance(F, p, aIsland)) continue;
                            if (pCache && p >= 16 && (p >> 3) > 1 && node.m_board[p - 8] == EMPTY &&
                                IsBlackPawnOpenBelow(node, p - 8)) {
                                TChessboard pushed = WithPawnPushed(node, p);
                                const TSeaSnakeSquares squares = IslandKeySquares(record);
                                const TAnalysisEntryPtr pEntry =
                                    pCache->Find(pushed, record.m_FirstSquare, record.m_SecondSquare, &squares);
                                if (pEntry && pEntry->m_aIsland[std::size_t(p - 8)] >= 1 &&
                                    !CanWhiteKingBeCaughtOnAnIsland(pushed, (p - 8) & 7, (p - 8) >> 3, pCache)) {
                                    score = -128;
                                    bTrapped = true;
                                    break;
                                }
                            }
                        }
                        if (d1 < U) U = d1;
                    }
                if (!bTrapped && U != kNone) score = U - (bRace ? 126 : 127);
            }
        }
        m.m_score = std::uint8_t(ToScore(score));
    }
    if (bMarked) {
        int nLowest = 127;
        for (int i = 0; i < nCount; ++i) nLowest = std::min(nLowest, int(std::int8_t(pMoves[i].m_score)));
        for (int i = 0; i < nCount; ++i) {
            const TMove& m = pMoves[i];
            const bool bTakesPawn = node.m_board[m.m_to] == BLACK_PAWN ||
                                    (node.m_board[m.m_from] == WHITE_PAWN && (m.m_from & 7) != (m.m_to & 7) &&
                                     node.m_board[m.m_to] == EMPTY);
            if (bTakesPawn && node.m_board[m.m_from] != WHITE_KING) pMoves[i].m_score = std::uint8_t(ToScore(nLowest - 1));
        }
    }
    const auto Less = [](const TMove& a, const TMove& b) { return std::int8_t(a.m_score) < std::int8_t(b.m_score); };
    std::stable_sort(pMoves, pMoves + nCount, Less);
    // Among the moves that share the best score, those after which Black can give check go last.
    int nLead = 1;
    while (nLead < nCount && pMoves[nLead].m_score == pMoves[0].m_score) ++nLead;
    if (nLead >= 2 && node.m_pSearchData) {
        for (int i = 0; i < nLead; ++i) {
            TChessboard& child = PrepareChild(node);
            TMove m = pMoves[i];
            if (MakeWhiteMove(child, m) != 0 && BlackHasCheckingMove(child))
                pMoves[i].m_score = std::uint8_t(ToScore(int(std::int8_t(pMoves[i].m_score)) + 1));
        }
        std::stable_sort(pMoves, pMoves + nLead, Less);
    }
    return nCount;
}

}  // namespace

int ScoreIslandMoves(TChessboard& node, const TSeaSnakeState& record, int nCount, TMove* pMoves, int nCheckpoint,
                     int nApproach, int nStep, const std::array<std::int8_t, 64>& aIsland) {
    return ScoreIslandMovesT<false>(node, record, nCount, pMoves, nCheckpoint, nApproach, nStep, aIsland);
}

int ScoreIslandMovesWithPawnRace(TChessboard& node, const TSeaSnakeState& record, int nCount, TMove* pMoves,
                                 int nCheckpoint, int nApproach, int nStep, const std::array<std::int8_t, 64>& aIsland) {
    return ScoreIslandMovesT<true>(node, record, nCount, pMoves, nCheckpoint, nApproach, nStep, aIsland);
}

bool IsPendulumSquareFreeAfterLifting(TChessboard& node, const TSeaSnakeState& record) noexcept {
    const int nP1 = record.m_SecondSquare;
    if (nP1 > 63) return false;
    const int s = FindSeaSnakePieceSquare(node, record);
    if (s > 63 || s == nP1) return !IsAttackedByBlack(node, nP1 & 7, nP1 >> 3);
    const std::uint8_t uc = node.m_board[s];
    node.m_board[s] = EMPTY;
    const bool bFree = !IsAttackedByBlack(node, nP1 & 7, nP1 >> 3);
    node.m_board[s] = uc;
    return bFree;
}

int GenerateIslandCandidates(TChessboard& node, const TSeaSnakeState& record, int nPiece, const TMove* pExtra,
                             int nExtra, TMove* pMoves, const TIslandPawnMoves& pawnMoves,
                             const std::array<std::int8_t, 64>* pIsland, const TAnalysisMap* pAnalysis) {
    TSearchStatePlain& td = ThreadState(node);
    const int nKing = node.WhiteKingSquare();
    const int nApproach = record.m_TargetSquare;

    // 1. The king's moves, then those of the blocked pawns (or of the pawn that took over a file).
    int n = GenerateWhiteManMoves(node, nKing, pMoves);
    TSquareList done;
    for (const std::uint8_t b : td.m_SeaSnakeBlockedPawns) {
        int p = b;
        while (p < 64 && node.m_board[p] != WHITE_PAWN) p += 8;
        if (p > 63 || !done.Add(std::uint8_t(p))) continue;
        n += GenerateWhiteManMoves(node, p, pMoves + n);
    }
    n = FilterLegalWhiteMoves(node, pMoves, std::uint8_t(n));
    // 7. The winning captures found before.
    for (int i = 0; i < nExtra && n < int(kMaxMovesPerNode); ++i) {
        bool bListed = false;
        for (int j = 0; j < n && !bListed; ++j) bListed = IsSameMove(pMoves[j], pExtra[i]);
        if (!bListed) pMoves[n++] = pExtra[i];
    }

    // 2. The king's step and whether it loses a tempo.
    if (!pIsland && td.m_bSeaSnakeIslandSet) pIsland = &td.m_aSeaSnakeIsland;
    const bool bTables = pIsland && nApproach < 64;
    TIslandTables tables;
    if (bTables) tables = BuildIslandTables(*pIsland, nApproach, pAnalysis ? &pAnalysis->m_routes : nullptr);
    bool bPawnFlag = false;
    std::uint8_t nStep = std::uint8_t(kNone);
    const bool bReleased = (node.m_shPositionTraits & TRAITS_SEASNAKE_RELEASED) != 0;
    int nTempo = 0;
    if (bReleased && bTables) {
        // Released men carry the tempo now: the king only heads for the approach square.
        nStep = tables.m_aStep[std::size_t(nKing)];
    } else {
        nTempo = ChooseIslandStep(node, record, bTables ? &tables : nullptr, nPiece, bPawnFlag, nStep);
    }

    // 3. A pending stop: nothing to search, and no verdict. A switch is acted on by the entry
    // between first moves while the inner plies search on, so the walk goes on under it: an empty
    // list there would read as "no mate".
    if (MarkStopPending(node)) return 0;

    // 4. The king has to lose a tempo (or waits on the approach square with the piece away): a
    // push of a tracked pawn does it, unless the shuttling piece could then give check.
    const bool bWaiting = nKing == nApproach && record.m_FirstSquare < 64 &&
                          node.m_board[record.m_FirstSquare] == record.m_ManCode &&
                          KingDistance(record.m_FirstSquare, nKing) >= 2;
    if ((nTempo || bWaiting) && pawnMoves.m_nPushes > 0 && !node.IsWhiteInCheck() && bTables &&
        tables.m_aIsland[std::size_t(nKing)] != 0 && !CanBlackSliderCheckWhiteKing(node, nPiece)) {
        int k = 0;
        for (int i = 0; i < std::min(pawnMoves.m_nPushes, 16); ++i) pMoves[k++] = pawnMoves.m_pPushes[i];
        for (int i = 0; i < pawnMoves.m_nCaptures && k < int(kMaxMovesPerNode); ++i) pMoves[k++] = pawnMoves.m_pCaptures[i];
        return k;
    }
    // 5. With men released: on the approach square, off the known routes, or next to an approach
    // square Black covers, the released men move while the shuttling piece is away.
    if (bReleased && !node.IsWhiteInCheck() && nApproach < 64 &&
        (nKing == nApproach || (bTables && tables.m_aDistance[std::size_t(nKing)] == -1) ||
         (KingDistance(nKing, nApproach) == 1 && IsAttackedByBlack(node, FileOf(nApproach), RankOf(nApproach)))) &&
        nPiece < 64 && KingDistance(nPiece, nKing) >= 2) {
        TMove aReleased[kMaxMovesPerNode];
        const int nReleased = GenerateReleasedMenMoves(node, aReleased);
        if (nReleased > 0) {
            node.m_shPositionTraits |= TRAITS_SEASNAKE_FORCED;
            int k = 0;
            for (int i = 0; i < nReleased && k < int(kMaxMovesPerNode); ++i) pMoves[k++] = aReleased[i];
            for (int i = 0; i < pawnMoves.m_nCaptures && k < int(kMaxMovesPerNode); ++i) pMoves[k++] = pawnMoves.m_pCaptures[i];
            return k;
        }
    }
    // 7. After a Black pawn move: captures of a pawn with a check Black can only repeat; the
    // guards' moves that keep their duties; then the tracked pawns' captures.
    auto AddUnlisted = [&](const TMove& m) {
        for (int j = 0; j < n; ++j)
            if (IsSameMove(pMoves[j], m)) return;
        if (n < int(kMaxMovesPerNode)) pMoves[n++] = m;
    };
    if (node.m_pParent && !node.IsSearchRoot() && !node.m_lastMove.IsPass() && node.m_board[node.m_lastMove.m_to] == BLACK_PAWN)
        n = GenerateRepeatingCheckCaptures(node, n, pMoves);
    // With time enough for them to matter, the guards' moves that keep their guard duties.
    if (node.m_nMoves > 13) n = GenerateTrackedMenCoveringMoves(node, n, pMoves);
    for (int i = 0; i < pawnMoves.m_nCaptures; ++i) AddUnlisted(pawnMoves.m_pCaptures[i]);
    // 8. The pushes that open the pawn's way: all with a pawn on the king's route; otherwise a push
    // towards a Black pawn, or, with time enough to queen, one whose file is free and safe.
    for (int i = 0; i < pawnMoves.m_nPushes; ++i) {
        const TMove& m = pawnMoves.m_pPushes[i];
        bool bPass = bPawnFlag;
        const int f = FileOf(m.m_to);
        if (!bPass) {
            for (int r = RankOf(m.m_to) + 1; r <= 6; ++r) {
                const std::uint8_t c = node.m_board[SquareOf(f, r)];
                if (c == EMPTY) continue;
                bPass = c == BLACK_PAWN;
                break;
            }
        }
        if (!bPass && (node.m_nMoves + 1) / 2 >= 6 - RankOf(m.m_from & 63)) {
            bool bFree = true;
            const int nBlackKing = node.BlackKingSquare();
            for (int r = RankOf(m.m_from & 63) + 1; r <= 7 && bFree; ++r) {
                const int q = SquareOf(f, r);
                if (node.m_board[q] != EMPTY || IsAttackedByBlackExceptKing(node, f, r)) bFree = false;
                else if (KingDistance(q, nBlackKing) == 1 && !IsAttackedByWhiteScan(node, f, r)) bFree = false;
            }
            bPass = bFree;
        }
        if (bPass) AddUnlisted(m);
    }

    // 9. With Black's runners held: the first White rook on the back rank adds its safe threats,
    // and the stop piece, when it is that rook, its way to the stop square.
    if (record.m_bWatchedManSet && !node.IsWhiteInCheck()) {
        int nRook = 64;
        for (int q = 0; q < 64 && nRook == 64; ++q)
            if (node.m_board[q] == WHITE_ROOK) nRook = q;
        if (nRook < 7) n = AppendSafeThreatMovesOfMan(node, nRook, n, pMoves);
        const int nStop = record.m_WatchedSquare;
        if (nRook < 64 && record.m_WatchedManCode == WHITE_ROOK && nStop < 64 && nStop != nRook &&
            !IsWhiteMan(node.m_board[nStop]) && (FileOf(nStop) == FileOf(nRook) || RankOf(nStop) == RankOf(nRook)) &&
            !BreaksWhitePin(node, nRook, nStop)) {
            const int step = FileOf(nStop) == FileOf(nRook) ? (nStop > nRook ? 8 : -8) : (nStop > nRook ? 1 : -1);
            bool bFree = true;
            for (int q = nRook + step; q != nStop && bFree; q += step) bFree = node.m_board[q] == EMPTY;
            if (bFree) AddUnlisted(TMove{std::uint8_t(nRook), std::uint8_t(nStop), 0, 0});
        }
    }

    // 6. The checkpoint: the turn-back square while a tempo is lost, else the approach square.
    int nCheckpoint = nApproach;
    if (nTempo) {
        const std::uint8_t nTurnBack =
            pAnalysis && pAnalysis->m_ucTurnBack < 64 ? pAnalysis->m_ucTurnBack : record.m_IslandStep;
        nCheckpoint = nTurnBack < 64 ? nTurnBack : nApproach;
        if (bTables && nCheckpoint < 64 && nApproach < 64 && Cheb(nCheckpoint, nApproach) >= 2 &&
            Cheb(nKing, nApproach) == 1) {
            int f0 = std::min(nKing & 7, nApproach & 7), f1 = std::max(nKing & 7, nApproach & 7);
            int r0 = std::min(nKing >> 3, nApproach >> 3), r1 = std::max(nKing >> 3, nApproach >> 3);
            if (f0 == f1) f0 = std::max(0, f0 - 1), f1 = std::min(7, f1 + 1);
            if (r0 == r1) r0 = std::max(0, r0 - 1), r1 = std::min(7, r1 + 1);
            bool bFound = false;
            for (int f = f0; f <= f1 && !bFound; ++f)
                for (int r = r0; r <= r1 && !bFound; ++r) {
                    const int s = f + 8 * r;
                    if (s != nKing && s != nApproach && tables.m_aIsland[std::size_t(s)] >= 1) {
                        nCheckpoint = s;
                        bFound = true;
                    }
                }
        }
    }
    const std::size_t nSlot = std::min<std::size_t>(node.m_nMoves / 2, td.m_aucSeaSnakeCheckpoints.size() - 1);
    td.m_aucSeaSnakeCheckpoints[nSlot] = std::uint8_t(nCheckpoint < 64 ? nCheckpoint : kNone);
    const int nP1 = record.m_SecondSquare;
    int nAim = nStep;
    if (nKing == nP1) nAim = nApproach;
    else if (nKing == nApproach && nP1 < 64 && node.m_board[nP1] == EMPTY) nAim = nP1;

    // 10. Without an island: the squares Black does not attack on which the king can stand (by
    // the strongest reply test).
    std::array<std::int8_t, 64> aSubstitute{};
    if (!bTables) {
        const int nKingSq = node.WhiteKingSquare();
        const std::uint8_t ucKing = node.m_board[nKingSq];
        node.m_board[nKingSq] = EMPTY;
        for (int s = 0; s < 64; ++s)
            aSubstitute[std::size_t(s)] = !IsWhiteMan(node.m_board[s]) && !IsAttackedByBlack(node, s & 7, s >> 3) ? 1 : 0;
        node.m_board[nKingSq] = ucKing;
        for (int s = 0; s < 64; ++s)
            if (aSubstitute[std::size_t(s)] &&
                !CanWhiteKingReachSquare(node, s & 7, s >> 3, record, nullptr, nullptr, TIslandReplyTest::D))
                aSubstitute[std::size_t(s)] = 0;
    }
    // 11. With the square the king approaches through free of Black once the piece is lifted, the
    // order weighs the races against Black's pawns on the island.
    const auto& aMap = bTables ? tables.m_aIsland : aSubstitute;
    if (IsPendulumSquareFreeAfterLifting(node, record))
        return ScoreIslandMovesWithPawnRace(node, record, n, pMoves, nCheckpoint, nApproach, nAim, aMap);
    return ScoreIslandMoves(node, record, n, pMoves, nCheckpoint, nApproach, nAim, aMap);
}

}  // namespace tarnwick
