#include "engine/heuristics/seasnake/sea_snake_analysis.h"

#include <algorithm>

#include "engine/heuristics/seasnake/island_king_path.h"
#include "engine/heuristics/seasnake/island_map.h"
#include "engine/search/node/node_king_squares.h"
#include "engine/state/search_thread_data.h"
#include "platform/threads.h"

namespace tarnwick {

TAnalysisFunctions MakeSeaSnakeAnalysisFunctions() {
    TAnalysisFunctions f;
    f.fnFindLinedUpPiece = [](const TChessboard& node, const TSeaSnakeSquares& record) -> std::uint8_t {
        TTrackedPieceView view;
        view.m_ucFirst = record.m_aSquare[0];
        view.m_ucSecond = record.m_aSquare[1];
        view.m_ucCode = record.m_nPieceCode;
        return FindLinedUpPieceNearPair(node, view);
    };
    f.fnFindKingPath = [](const TChessboard& node, std::uint8_t nFrom, std::uint8_t nTarget,
                          const std::array<std::int8_t, 64>& aIsland, const TAnalysisMap&,
                          std::uint8_t& nReported) -> std::int8_t {
        nReported = 255;
        if (nFrom > 63 || nTarget > 63) return -1;
        const int n = WhiteKingPathLength(node, nFrom, nTarget, aIsland, nReported);
        return std::int8_t(std::clamp(n, -1, 127));
    };
    // The build without the cache: the cache stores what it gets back, with the route cache the
    // build filled and the turn-back square its tempo step search found.
    f.fnBuildIslandMap = [](const TChessboard& node, const TSeaSnakeSquares& squares, TAnalysisMap& analysis) {
        TSeaSnakeState record;
        record.m_FirstSquare = squares.m_aSquare[0];
        record.m_SecondSquare = squares.m_aSquare[1];
        record.m_TargetSquare = squares.m_aSquare[2];
        record.m_ManCode = squares.m_nPieceCode;
        TChessboard copy = node;
        std::map<std::uint8_t, TSquareList> opened;
        // The reply test's strength follows the worst refutation kind of the pattern's frozen men.
        const TIslandReplyTest eTest = node.m_pSearchData ? IslandReplyTestForLevel(ThreadState(node).m_cSeaSnakeLevel)
                                                          : TIslandReplyTest::A;
        const TIslandMap map =
            BuildIslandMap(copy, record, opened, nullptr, [] { return platform::GetTickCount64(); }, eTest);
        analysis.m_routes = std::move(opened);
        analysis.m_ucTurnBack = record.m_IslandStep;
        return map.Squares;
    };
    return f;
}

}  // namespace tarnwick
