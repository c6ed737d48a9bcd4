// The walk's order with the pawn races weighed: a king move that brings the White king nearer a
// Black pawn it can still catch on the island keeps its lead, a king move that does not loses the
// pawn's lead and is ordered by the way to the approach square instead. The plain order gives
// every king move the pawn's lead by its distance alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/perft.h"
#include "engine/heuristics/seasnake/island_candidates.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

// The moves' coordinates in the order the scorer leaves them.
std::vector<std::string> ScoredOrder(TChessboard& node, const TSeaSnakeState& record,
                                     const std::array<std::int8_t, 64>& aIsland, bool bRace) {
    TMove aMoves[kMoveListCapacity];
    const int nAll = GenerateAllWhiteMoves(node, aMoves);
    const int n = bRace ? ScoreIslandMovesWithPawnRace(node, record, nAll, aMoves, 255, record.m_TargetSquare, 255, aIsland)
                        : ScoreIslandMoves(node, record, nAll, aMoves, 255, record.m_TargetSquare, 255, aIsland);
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(MoveCoordinates(aMoves[i]));
    return v;
}

int PlaceOf(const std::vector<std::string>& v, const char* szMove) {
    return int(std::find(v.begin(), v.end(), szMove) - v.begin());
}

TEST(SeaSnakePawnRaceOrder, OnlyKingMovesTowardsTheCatchablePawnKeepItsLead) {
    // The king on d4, the whole board open, the approach square b6 on the far side from the Black
    // pawn h5. Ke3, Ke4 and Ke5 come nearer the pawn; Kd3 and Kd5 keep their distance; Kc5 heads
    // for the approach square.
    struct TCase {
        const char* szFen;
        bool bPawnTarget;  // the h-pawn can still move down: a race to it
    };
    const TCase kCases[] = {
        {"4k3/8/8/7p/3K4/8/8/8 w - -", true},
        // A White pawn below blocks it: no race, both orders alike.
        {"4k3/8/8/7p/3K3P/8/8/8 w - -", false},
    };
    TSeaSnakeState record;
    record.m_FirstSquare = std::uint8_t(String2Square("a7"));
    record.m_SecondSquare = std::uint8_t(String2Square("b8"));
    record.m_ManCode = BLACK_BISHOP;
    record.m_TargetSquare = std::uint8_t(String2Square("b6"));
    std::array<std::int8_t, 64> aIsland;
    aIsland.fill(1);
    for (const TCase& c : kCases) {
        test::TPlayedLine line(c.szFen, 8);
        TChessboard& node = line.Node();
        AttachSearchData(node);
        const TChessboard before = node;
        const std::vector<std::string> plain = ScoredOrder(node, record, aIsland, false);
        const std::vector<std::string> race = ScoredOrder(node, record, aIsland, true);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.szFen;
        ASSERT_EQ(plain.size(), race.size()) << c.szFen;
        if (c.bPawnTarget) {
            for (const char* szNearer : {"d4e3", "d4e4", "d4e5"})
                for (const std::vector<std::string>* pOrder : {&plain, &race})
                    EXPECT_LT(PlaceOf(*pOrder, szNearer), 3) << c.szFen << " " << szNearer;
            // Plain: Kd3 (four steps from the pawn) before Kc5 (five). With the race Kd3 no longer
            // comes nearer, so Kc5, one step from the approach square, goes ahead of it.
            EXPECT_LT(PlaceOf(plain, "d4d3"), PlaceOf(plain, "d4c5")) << c.szFen;
            EXPECT_LT(PlaceOf(race, "d4c5"), PlaceOf(race, "d4d3")) << c.szFen;
            EXPECT_EQ(PlaceOf(race, "d4c5"), 3) << c.szFen;
        } else {
            EXPECT_EQ(plain, race) << c.szFen;
        }
        FreeSearchData(node);
    }
}

}  // namespace
}  // namespace tarnwick
