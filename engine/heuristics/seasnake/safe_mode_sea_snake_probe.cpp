#include "engine/heuristics/seasnake/safe_mode_sea_snake_probe.h"

#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "engine/heuristics/seasnake/sea_snake_compute.h"
#include "engine/heuristics/seasnake/sea_snake_plan.h"
#include "engine/heuristics/seasnake/sea_snake_probes.h"
#include "engine/state/heur_params.h"
#include "engine/search/modes/safe_mode_detection.h"
#include "engine/search/node/white_king_placement.h"

namespace tarnwick {

bool ProbeSeaSnakePlanForSafeMode(TChessboard& node) {
    const THeurRestoreScope restore(node);
    // The guard list would freeze the very men the shuttle needs.
    node.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
    node.HeurParams = ComputeHeurParams(node);
    TSeaSnakeLists lists;
    TSeaSnakeState record;
    {
        // With the kings close the record is read with the White king on its approach square,
        // unless the Black king would stand in check there.
        const int nKing = node.WhiteKingSquare();
        std::uint8_t ucStand = 255;
        if (node.WhiteToMove() && KingDistance(nKing, node.BlackKingSquare()) <= 2) ucStand = FindWhiteKingParkingSquare(node);
        if (ucStand < 64) {
            const TTemporaryPieceMove step(node, nKing, ucStand);
            if (!IsAttackedByWhite(node, node.m_cBlackKingFile, node.m_cBlackKingRank))
                record = ComputeSeaSnakeState(node, lists);
        } else {
            record = ComputeSeaSnakeState(node, lists);
        }
    }
    if (record.m_FirstSquare < 64) {
        record.m_ManCode = node.m_board[record.m_FirstSquare];
        if ((record.m_SecondSquare < 64 && IsWhiteMan(node.m_board[record.m_SecondSquare])) ||
            IsBlackStalematedWithManLifted(node, record.m_FirstSquare)) {
            record.m_FirstSquare = 255;
            record.m_SecondSquare = 255;
        }
    }
    // No shuttling piece at all: the plan is judged without the record's lists.
    if (record.m_ManCode == 255) {
        lists.m_refutations.m_guards.Clear();
        lists.m_watchers.Clear();
    }
    TSquareList blockedPawns;
    TGuardDutiesMap duties;
    TSeaSnakeRoute route;
    return PlanSeaSnakeMen(node, record, lists.m_refutations.m_guards, lists.m_watchers, blockedPawns,
                           lists.m_frozenMobile, duties, route);
}

void InstallSafeModeSeaSnakeProbe() noexcept { SetSafeModeSeaSnakeProbe(&ProbeSeaSnakePlanForSafeMode); }

}  // namespace tarnwick
