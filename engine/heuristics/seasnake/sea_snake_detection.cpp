#include "engine/heuristics/seasnake/sea_snake_detection.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/pins.h"
#include "core/predicates.h"
#include "engine/heuristics/seasnake/sea_snake_analysis.h"
#include "engine/heuristics/seasnake/sea_snake_position_island.h"
#include "engine/heuristics/seasnake/sea_snake_island.h"
#include "engine/heuristics/seasnake/sea_snake_key_move.h"
#include "engine/heuristics/seasnake/sea_snake_probes.h"
#include "engine/heuristics/seasnake/sea_snake_state.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/white_king_placement.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// A Black position with so little play that only two shapes can still be a sea snake: the Black
// king boxed in with a Black rook pinned, or White's pawn pair beside the Black king.
[[nodiscard]] bool HasQuietBlackShape(TChessboard& node) {
    const int k = node.BlackKingSquare();
    node.m_board[k] = EMPTY;
    const bool bBoxed = CountBlackKingFlightSquares(node) == 0;
    node.m_board[k] = BLACK_KING;
    if (bBoxed)
        for (int s = 0; s < 64; ++s)
            if (node.m_board[s] == BLACK_ROOK && IsBlackManPinned(node, FileOf(s), RankOf(s))) return true;
    return IsPawnPairFlankingBlackKing(node);
}

}  // namespace

TSquareList CollectEntombedBishopPawns(const TChessboard& node) noexcept {
    TSquareList pawns;
    auto Closed = [&](int x, int y) { return !IsFileRankOnBoard(x, y) || IsBlackMan(node.m_board[SquareOf(x, y)]); };
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackPawn(node.m_board[s])) continue;
        const int f = FileOf(s), r = RankOf(s);
        bool bDone = false;
        for (const int df : {-1, 1})
            for (const int dr : {-1, 1}) {
                if (bDone || !IsFileRankOnBoard(f + df, r + dr)) continue;
                const int b = SquareOf(f + df, r + dr);
                if (node.m_board[b] != BLACK_BISHOP) continue;
                const int bf = FileOf(b), br = RankOf(b);
                if (Closed(bf - 1, br - 1) && Closed(bf - 1, br + 1) && Closed(bf + 1, br - 1) && Closed(bf + 1, br + 1)) {
                    pawns.Add(std::uint8_t(s));
                    bDone = true;
                }
            }
    }
    return pawns;
}

TSeaSnakeDetection DetectSeaSnake(TChessboard& node, bool bStored) {
    TSeaSnakeDetection d;
    // 1. and 2.
    if (!node.WhiteToMove() || node.IsWhiteInCheck()) return d;
    if (!bStored) {
        if (!IsSeaSnakeCandidate(node)) return d;
        if (!HasMobileBlackPawn(node) && CountMobileBlackOfficers(node) <= 1 && !HasQuietBlackShape(node)) return d;
    }

    // 3. to 5. With the kings close, the state is read with the White king stepped back onto a
    // square where it has room for its triangle.
    {
        const int nKing = node.WhiteKingSquare();
        std::uint8_t nStand = 255;
        if (KingDistance(nKing, node.BlackKingSquare()) <= 2) nStand = FindWhiteKingParkingSquare(node);
        if (nStand < 64) {
            const TTemporaryPieceMove step(node, nKing, nStand);
            if (IsAttackedByWhite(node, node.m_cBlackKingFile, node.m_cBlackKingRank)) return d;
            d.m_record = ComputeSeaSnakeState(node, d.m_lists, bStored);
        } else {
            d.m_record = ComputeSeaSnakeState(node, d.m_lists, bStored);
        }
    }
    TSeaSnakeState& record = d.m_record;
    if (record.m_FirstSquare > 63) return TSeaSnakeDetection{};

    // 6.
    record.m_ManCode = node.m_board[record.m_FirstSquare];
    if ((record.m_SecondSquare < 64 && IsWhiteMan(node.m_board[record.m_SecondSquare])) ||
        IsBlackStalematedWithManLifted(node, record.m_FirstSquare))
        return TSeaSnakeDetection{};

    // 7. Every other White man needs a job.
    if (!PlanSeaSnakeMen(node, record, d.m_lists.m_refutations.m_guards, d.m_lists.m_watchers, d.m_blockedPawns,
                         d.m_lists.m_frozenMobile, d.m_duties, d.m_route)) {
        d.m_record.m_FirstSquare = 255;
        return d;
    }

    // 8. The king's island, or with a bishop keeping a pin the walk the plan found.
    TAnalysisCache cache(MakeSeaSnakeAnalysisFunctions());
    if (record.m_PinnedRookSquare > 63) {
        d.m_island = BuildSeaSnakeIsland(node, record, d.m_lists.m_refutations.m_guards, d.m_blockedPawns,
                                         d.m_lists.m_refutations.m_mateByCapture, &cache, &d.m_routes,
                                         IslandReplyTestForLevel(std::int8_t(d.m_lists.m_refutations.m_eWorst)));
    } else {
        record.m_TargetSquare = d.m_route.size() >= 2 ? d.m_route[d.m_route.size() - 2].m_nSquare : std::uint8_t(255);
    }
    // 9.
    if (record.m_FirstSquare > 63) {
        d.m_bRejected = true;
        return d;
    }

    // 11. to 13.
    const std::uint8_t nPiece = FindSeaSnakePieceSquare(node, record);
    if (nPiece < 64) record.m_bIndispensable = IsMateWithoutBlackMan(node, nPiece) > 0 ? 1 : 0;
    record.m_bEdgeRulesLifted = IsPawnPairFlankingBlackKing(node) ? 1 : 0;
    if (record.m_ManCode == BLACK_BISHOP && !record.m_bIndispensable) FillSeaSnakeBishopRegion(node, record);
    return d;
}

namespace {

// The detection's record and lists into the thread data; the island found is this position's,
// the cache's first entry.
void StoreRootSeaSnake(TChessboard& node, const TSeaSnakeDetection& d) {
    StoreSeaSnakeDetection(node, d);
    if (d.m_record.IsVoid() || !ThreadState(node).m_bSeaSnakeIslandSet) return;
    const TSeaSnakeSquares squares = IslandKeySquares(d.m_record);
    TAnalysisMap analysis;
    analysis.m_routes = d.m_routes;
    analysis.m_ucTurnBack = d.m_record.m_IslandStep;
    IslandAnalyses(node).Store(node, d.m_island.Squares, d.m_record.m_FirstSquare, d.m_record.m_SecondSquare,
                               d.m_record.m_TargetSquare, analysis, &squares);
}

}  // namespace

void ApplySeaSnakeDetection(TChessboard& node) {
    if (!node.m_pSearchData) return;
    ThreadState(node).m_nSeaSnakeKeyMoves = 0;
    const TSeaSnakeDetection d = DetectSeaSnake(node);
    StoreRootSeaSnake(node, d);
    if (!d.m_record.IsVoid()) {
        node.Heur |= SH_SEASNAKE;
        return;
    }
    // Not at the root: perhaps one or two moves deep.
    (void)ApplySeaSnakeKeyMoveSearch(node);
}

void ApplyGivenSeaSnake(TChessboard& node, const std::array<std::uint8_t, 4>& aucSquares, const std::vector<TMove>& vOnlyAfter) {
    if (!node.m_pSearchData) return;
    TSearchStatePlain& td = ThreadState(node);
    TSeaSnakeState given;
    given.m_FirstSquare = aucSquares[0];
    given.m_SecondSquare = aucSquares[1];
    given.m_TargetSquare = aucSquares[2];
    given.m_IslandStep = aucSquares[3];
    if (given.m_FirstSquare < 64) given.m_ManCode = node.m_board[given.m_FirstSquare];
    td.m_SeaSnake = given;
    td.m_ucSeaSnakeTarget = given.m_TargetSquare;
    td.m_ucSeaSnakeIslandStep = given.m_IslandStep;
    const std::size_t nKeep = std::min(vOnlyAfter.size(), td.m_aSeaSnakeKeyMoves.size());
    std::copy(vOnlyAfter.begin(), vOnlyAfter.begin() + std::ptrdiff_t(nKeep), td.m_aSeaSnakeKeyMoves.begin());
    td.m_nSeaSnakeKeyMoves = std::uint8_t(nKeep);
    if (nKeep > 0) return;
    // The pattern of the given squares: the frozen men, the guards' duties and the king's island
    // worked out from them. The squares the user gave stay the record's.
    TSeaSnakeDetection d = DetectSeaSnake(node, true);
    if (!d.m_record.IsVoid()) {
        d.m_record.m_FirstSquare = given.m_FirstSquare;
        d.m_record.m_SecondSquare = given.m_SecondSquare;
        d.m_record.m_TargetSquare = given.m_TargetSquare;
        if (given.m_IslandStep < 64) d.m_record.m_IslandStep = given.m_IslandStep;
    }
    StoreRootSeaSnake(node, d);
    if (d.m_record.IsVoid()) {
        // Nothing fits around the squares: the record stays as given, without lists.
        td.m_SeaSnake = given;
        td.m_ucSeaSnakeTarget = given.m_TargetSquare;
        td.m_ucSeaSnakeIslandStep = given.m_IslandStep;
    }
}

void StoreSeaSnakeDetection(TChessboard& node, const TSeaSnakeDetection& d) {
    TSearchStatePlain& td = ThreadState(node);
    td.m_nSeaSnakeListedMen = 0;
    td.m_SeaSnakeListedMen.Clear();
    td.m_bSeaSnakeIslandSet = 0;
    td.m_nSeaSnakeIslandRoute = 0;
    td.m_SeaSnakeBlockedPawns.Clear();
    td.m_SeaSnakeGuards.Clear();
    td.m_SeaSnakeDutyMen.Clear();
    // The men with guard duties are the ones the island follows through the line. Written here,
    // in the root's preparation, before any search thread reads the problem.
    if (node.m_pProblem) {
        node.m_pProblem->m_TrackedMen.clear();
        node.m_pProblem->m_SeaSnakeGuardDuties.clear();
    }
    td.m_SeaSnakePieceList.Clear();
    td.m_SeaSnakeStopPawns.Clear();
    td.m_SeaSnakePushMates.Clear();
    td.m_SeaSnakeEntombedPawns.Clear();
    td.m_SeaSnakeReleasedMen.Clear();
    td.m_bSeaSnakePendulumCheck = 0;
    td.m_nSeaSnakeRoute = 0;
    if (d.m_record.IsVoid()) return;
    for (const TSeaSnakeRouteItem& item : d.m_route) {
        if (td.m_nSeaSnakeRoute >= td.m_aucSeaSnakeRoute.size()) break;
        td.m_aucSeaSnakeRoute[td.m_nSeaSnakeRoute] = item.m_nSquare;
        td.m_aSeaSnakeRouteKeepers[td.m_nSeaSnakeRoute] = item.m_bishopSquares;
        ++td.m_nSeaSnakeRoute;
    }
    td.m_cSeaSnakeLevel = std::int8_t(d.m_lists.m_refutations.m_eWorst);
    td.m_SeaSnakeStopPawns = d.m_lists.m_stopPawns;
    td.m_SeaSnakePushMates = d.m_lists.m_refutations.m_pawnPushMates;
    td.m_SeaSnakeEntombedPawns = CollectEntombedBishopPawns(node);
    td.m_SeaSnake = d.m_record;
    td.m_ucSeaSnakeTarget = d.m_record.m_TargetSquare;
    td.m_ucSeaSnakeIslandStep = d.m_record.m_IslandStep;
    td.m_nSeaSnakeListedMen = std::uint8_t(d.m_lists.m_frozenMobile.m_count);
    td.m_SeaSnakeListedMen = d.m_lists.m_frozenMobile;
    td.m_bSeaSnakeIslandSet = d.m_record.m_PinnedRookSquare > 63 ? 1 : 0;  // a bishop keeping a pin walks no island
    td.m_aSeaSnakeIsland = d.m_island.Squares;
    td.m_aucSeaSnakeIslandRoute = d.m_island.Route;
    td.m_nSeaSnakeIslandRoute = std::uint8_t(std::max<int>(d.m_island.RouteLength, 0));
    td.m_SeaSnakeBlockedPawns = d.m_blockedPawns;
    td.m_SeaSnakeGuards = d.m_lists.m_refutations.m_guards;
    for (const auto& duty : d.m_duties) {
        td.m_SeaSnakeDutyMen.Add(duty.first);
        if (node.m_pProblem) node.m_pProblem->m_TrackedMen.insert(duty.first);
    }
    if (node.m_pProblem) node.m_pProblem->m_SeaSnakeGuardDuties = d.m_duties;
    td.m_SeaSnakePieceList = d.m_lists.m_frozenPieces;
    // A new pattern starts a new cache of islands.
    ResetIslandAnalyses(node);
}

}  // namespace tarnwick
