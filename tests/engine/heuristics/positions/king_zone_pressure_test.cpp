// Safe White checks and the pressure on the Black king's surroundings.
#include "engine/heuristics/positions/king_zone_pressure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/make_move.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

using TRoot = TFenRoot;

TEST(CountSafeWhiteChecks, CountsChecksBlackCannotAnswerByTaking) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        int nSafe;
    };
    const TCase aCases[] = {
        {"no White man but the king", "4k3/8/8/8/8/8/8/K7 w - - 0 1", 0},
        {"rook to h8 and to e1", "4k3/8/8/8/8/8/8/K6R w - - 0 1", 2},
        {"h8 guarded by a bishop", "4k3/6b1/8/8/8/8/8/1K5R w - - 0 1", 1},
        {"a capture that checks", "4k3/8/8/8/8/8/4r3/K3R3 w - - 0 1", 1},
        {"six king steps uncover the rook", "4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", 6},
    };
    for (const TCase& c : aCases) {
        TRoot root(c.szFen, 3);
        EXPECT_EQ(CountSafeWhiteChecks(*root.m_pNode), c.nSafe) << c.szWhat;
    }
    // Black to move and not in check: counted after a Black pass.
    TRoot root("4k3/8/8/8/8/8/8/K6R w - - 0 1", 3);
    TChessboard& child = PrepareChild(*root.m_pNode);
    TMove m = MakeMove(0, 1);
    ASSERT_TRUE(MakeWhiteMove(child, m));
    EXPECT_EQ(CountSafeWhiteChecks(child), 2);
}

// Nothing of White near the Black king, no safe check, and Black men guarding the outer ring:
// the pressure is negative. White's queen and rook bearing on the king's neighbours make it
// positive. The node is as it was afterwards.
TEST(KingZonePressure, SignFollowsWhoControlsTheKingsSurroundings) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        bool bPositive;
    };
    const TCase aCases[] = {
        {"Black defends", "3rkr2/3ppp2/2n3n1/8/8/8/8/K7 w - - 0 1", false},
        {"White presses", "4k3/8/4K3/8/8/8/Q7/7R w - - 0 1", true},
    };
    for (const TCase& c : aCases) {
        TRoot root(c.szFen, 3);
        TChessboard before;
        std::memcpy(static_cast<void*>(&before), root.m_pNode, sizeof before);
        const std::int16_t s = KingZonePressure(*root.m_pNode);
        EXPECT_EQ(s > 0, c.bPositive) << c.szWhat << " " << s;
        if (!c.bPositive) {
            EXPECT_LT(s, 0) << c.szWhat;
        }
        EXPECT_EQ(std::memcmp(&before, root.m_pNode, sizeof before), 0) << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
