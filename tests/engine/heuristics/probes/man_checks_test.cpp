// Whether one White man can give check on White's next move.
#include "engine/heuristics/probes/man_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return String2Square(sz); }

// Each row asks about the man on one named square, which may be the mover, the rear piece of a
// battery or the castling king: after O-O the rook on f1 checks a king on f8 but not one on g8.
TEST(ManChecks, DirectDiscoveredAndBattery) {
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        const char* m_szMan;
        bool m_bCheck;
    } aCases[] = {
        {"a knight in front of the rook: its moves discover check", "4k3/8/8/8/4N3/8/8/K3R3 w - -", "e4", true},
        {"the rook behind the knight: a battery", "4k3/8/8/8/4N3/8/8/K3R3 w - -", "e1", true},
        {"a pawn in front of the rook with nothing to take: its push stays on the file",
         "4k3/8/8/8/4P3/8/8/K3R3 w - -", "e1", false},
        {"the same pawn with a Black man to take", "4k3/8/8/3n4/4P3/8/8/K3R3 w - -", "e1", true},
        {"castling checks on the f-file", "5k2/8/8/8/8/8/8/4K2R w K -", "e1", true},
        {"castling does not check the king on g8", "6k1/8/8/8/8/8/8/4K2R w K -", "e1", false},
        {"a queen that can check", "k7/8/8/8/8/8/8/K6Q w - -", "h1", true},
        {"a knight far away", "k7/8/8/8/8/8/8/K6N w - -", "h1", false},
        {"Black to move: after a pass", "4k3/8/8/8/4N3/8/8/K3R3 b - -", "e1", true},
    };
    for (const auto& c : aCases) {
        // The ply count follows the side to move: odd (9) with White to move, even (8) with Black.
        const bool bWhite = std::string(c.m_szFen).find(" w ") != std::string::npos;
        TChessboard b = FromFen(c.m_szFen, bWhite ? 9 : 8);
        AttachSearchData(b);
        // Copied after the search data is attached, so that attaching it cannot show up as a
        // difference in the byte comparison below.
        const TChessboard before = b;
        EXPECT_EQ(CanWhiteManGiveCheck(b, Sq(c.m_szMan)), c.m_bCheck) << c.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szWhat;
        // The checks above are EXPECTs, which don't leave the loop body on failure, so each row's
        // search data is released.
        FreeSearchData(b);
    }
}

}  // namespace
}  // namespace tarnwick
