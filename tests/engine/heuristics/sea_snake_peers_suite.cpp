// The peer problems up to four moves with the sea snake forced on at the root of every solve, on
// 32 threads through the threads driver: the generator narrows White's lists in the heuristic pass
// and proves its mate flags, the plain pass decides, so each key set must be the table's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "engine/heuristics/seasnake/sea_snake_detection.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"
#include "tests/engine/heuristics/made_up_pendulum.h"
#include "tests/engine/heuristics/solve_with_detection.h"
#include "tests/support/directmates.h"

namespace tarnwick {
namespace {

// The sea snake and nothing else at every root, with the record the detection finds (a void
// record makes the generator give the pattern up at its first node).
std::uint16_t DetectSeaSnakeForced(TChessboard& node) {
    node.Heur = 0;
    ApplySeaSnakeDetection(node);
    node.Heur = SH_SEASNAKE;
    node.HeurParams = ComputeHeurParams(node);
    return 0;
}

// As above, and where the detection sees no pattern, the first Black officer with a move is taken
// for the shuttling piece between its square and that move's: the generator then plans a walk
// the position does not have, which may narrow White's lists badly but never change a key.
std::uint16_t DetectSeaSnakeWithMadeUpPendulum(TChessboard& node) {
    (void)DetectSeaSnakeForced(node);
    (void)test_heuristics::MakeUpPendulum(node);
    return 0;
}

std::vector<test::TDirectmateRow> PeerRowsUpToFour() {
    std::vector<test::TDirectmateRow> aRows = test::PeerTableForSuite();
    std::erase_if(aRows, [](const test::TDirectmateRow& r) { return !test::IsUnreadableTableRow(r) && r.m_nMoves > 4; });
    return aRows;
}

void ExpectTableKeysOnThirtyTwoThreads(const test::TDirectmateRow& row, std::uint16_t (*fnDetect)(TChessboard&)) {
    ASSERT_FALSE(test::IsUnreadableTableRow(row)) << row.m_sFlags;
    const test_heuristics::TScopedDetection scoped;
    SpecialHeuristicsHooks().fnDetect = fnDetect;
    std::uint32_t uRootHeur = 0;
    const std::string sKeys = test_heuristics::SolvedKeys(row.m_sFen.c_str(), row.m_nMoves, 32, true, &uRootHeur);
    std::string sExpected;
    for (const std::string& k : row.m_keysUci) sExpected += k + " ";
    EXPECT_EQ(sKeys, sExpected) << row.m_sId << " " << row.m_sFen;
    // Below three moves the solve runs no detection at all.
    if (row.m_nMoves >= 3) {
        EXPECT_NE(uRootHeur & SH_SEASNAKE, 0u) << row.m_sId;
    }
}

class PeerWithSeaSnakeForced : public testing::TestWithParam<test::TDirectmateRow> {};

TEST_P(PeerWithSeaSnakeForced, KeysMatchTheTableOnThirtyTwoThreads) {
    ExpectTableKeysOnThirtyTwoThreads(GetParam(), &DetectSeaSnakeForced);
}

TEST_P(PeerWithSeaSnakeForced, MadeUpPendulumKeepsTheTableKeys) {
    ExpectTableKeysOnThirtyTwoThreads(GetParam(), &DetectSeaSnakeWithMadeUpPendulum);
}

INSTANTIATE_TEST_SUITE_P(PeerTableWithSeaSnakeForced, PeerWithSeaSnakeForced, testing::ValuesIn(PeerRowsUpToFour()),
                         [](const testing::TestParamInfo<test::TDirectmateRow>& param) { return param.param.m_sId; });

}  // namespace
}  // namespace tarnwick
