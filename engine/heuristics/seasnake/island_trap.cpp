/*
 * Tests in two stages whether the White king would be caught on a square. The node is first edited
 * in place, with the shuttling piece off and the king on, and an attack there settles the matter.
 * Otherwise each Black pawn push on the king's file is played on a child board, the island of that
 * position is fetched from the analysis cache, and a king's route to the target square is searched
 * over it. One push that leaves no route is enough for true.
 */
#include "engine/heuristics/seasnake/island_trap.h"

#include <array>
#include <stdexcept>
#include <vector>

#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/node_restore.h"
#include "engine/state/heur_params.h"
#include "engine/search/node/man_route_search.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsLiftableMan(std::uint8_t uc) noexcept {
    return uc == BLACK_BISHOP || uc == BLACK_ROOK || uc == BLACK_QUEEN || uc == BLACK_KNIGHT;
}

}  // namespace

bool CanWhiteKingBeCaughtOnAnIsland(TChessboard& node, int f, int r, TAnalysisCache* pCache) {
    const int q = f + 8 * r;
    // Checked before anything is edited, so the throw leaves the node untouched. The White king's
    // present square is refused too, since it is not empty.
    if (node.m_board[q] != EMPTY && !IsBlackPawn(node.m_board[q]))
        throw std::runtime_error("Error in CanWhiteKingBeCaughtOnAnIsland");
    const TSeaSnakeState record = ThreadState(node).m_SeaSnake;
    const TNodeRestore restore(node);

    // The shuttling piece leaves the board; the rule against unblocking is off for the test.
    if ((node.Heur & SH_SEASNAKE) && IsLiftableMan(record.m_ManCode)) {
        // The piece may be at either end of its shuttle, so both squares are tried and at most one
        // man is lifted.
        for (const std::uint8_t s : {record.m_FirstSquare, record.m_SecondSquare})
            if (s < 64 && node.m_board[s] == record.m_ManCode) {
                node.UncountPiece(s, record.m_ManCode);
                node.m_board[s] = EMPTY;
                break;
            }
    }
    node.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
    node.HeurParams = ComputeHeurParams(node);

    // The king on the square (a Black pawn there is taken off).
    if (node.m_board[q] != EMPTY) node.UncountPiece(q, node.m_board[q]);
    // The old square has to be read and cleared before PlacePiece sets the king anew.
    node.m_board[node.WhiteKingSquare()] = EMPTY;
    node.PlacePiece(q, WHITE_KING);
    if (IsAttackedByBlack(node, f, r)) return true;

    // The pawn pushes on the file above the square.
    std::vector<TMove> pushes;
    // The king is already on the board, so a pawn directly above him is blocked and gives no push.
    // A pawn on file 4, rank 6 stands on 52: it may go to 44, and on to 36 if that is empty too.
    for (int rr = r + 1; rr < 7 + 1; ++rr) {
        const int s = f + 8 * rr;
        if (!IsBlackPawn(node.m_board[s]) || rr == 0 || node.m_board[s - 8] != EMPTY) continue;
        pushes.push_back(TMove{std::uint8_t(s), std::uint8_t(s - 8), 0, 0});
        if (rr == 6 && node.m_board[s - 16] == EMPTY) pushes.push_back(TMove{std::uint8_t(s), std::uint8_t(s - 16), 0, 0});
    }
    if (pushes.empty() || !pCache || record.m_TargetSquare > 63) return false;
    TSeaSnakeSquares key;
    key.m_aSquare[0] = record.m_FirstSquare;
    key.m_aSquare[1] = record.m_SecondSquare;
    key.m_aSquare[2] = record.m_TargetSquare;
    key.m_nFlag = 1;
    key.m_nPieceCode = record.m_ManCode;
    for (TMove push : pushes) {
        TChessboard* pBase = &node;
        if (node.WhiteToMove()) {
            TChessboard& pass = PrepareChild(node);
            (void)MakeWhitePass(pass);
            pBase = &pass;
        }
        TChessboard& child = PrepareChild(*pBase);
        // A push that does not go through is passed over and says nothing against the square.
        if (MakeBlackMove(child, push, 0) <= 0) continue;
        const TAnalysisEntryPtr pEntry = pCache->GetOrCompute(child, record.m_FirstSquare, record.m_SecondSquare, &key);
        if (!pEntry) continue;
        // The king's route from the square to the approach over the pushed position's island, the
        // steps the island's route cache remembers taken as its only ones.
        std::array<std::uint8_t, 64> aOpen{};
        // Open and open off route (1 and 2) both count as passable; closed (0) and pawn-guarded
        // (-1) do not.
        for (int s = 0; s < 64; ++s) aOpen[std::size_t(s)] = pEntry->m_aIsland[std::size_t(s)] >= 1 ? 1 : 0;
        // Forced open, because the route has to end there whatever the entry says.
        aOpen[record.m_TargetSquare] = 1;
        TRouteStepCache routes;
        {
            const TAnalysisMap& analysis = pEntry->m_analysis;
            // Waits in LockShared only when the quick attempt fails. The routes are copied under
            // the lock so that the search below runs without holding it.
            if (!analysis.m_lock.TryLockSharedFast()) analysis.m_lock.LockShared();
            routes.m_mapSteps = analysis.m_routes;
            analysis.m_lock.UnlockShared();
        }
        std::uint8_t aPath[kRoutePathCapacity];
        if (FindPieceRouteInSearch(child, f, r, FileOf(record.m_TargetSquare), RankOf(record.m_TargetSquare),
                                   aOpen.data(), aPath, &routes) == ROUTE_NONE)
            return true;
    }
    return false;
}

}  // namespace tarnwick
