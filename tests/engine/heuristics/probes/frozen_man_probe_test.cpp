// The frozen-man probe.
#include "engine/heuristics/probes/frozen_man_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

int Sq(const char* sz) { return String2Square(sz); }

using TRoot = test_heuristics::TSearchRoot;

TEST(FrozenManProbe, PinnedManAndPinner) {
    // The knight b7 is pinned to its king by the bishop d5: no move is accepted, it is frozen, and
    // the bishop becomes a guard. With White to move the probe looks after a White pass.
    for (const char* szFen : {"k7/1n6/8/3B4/8/8/8/K7 b - -", "k7/1n6/8/3B4/8/8/8/K7 w - -"}) {
        const bool bWhite = std::string(szFen).find(" w ") != std::string::npos;
        TRoot r(szFen, bWhite ? 7 : 6);
        TFrozenManLists lists;
        const TChessboard before = r.m_node;
        EXPECT_TRUE(IsBlackManFrozen(r.m_node, Sq("b7"), lists)) << szFen;
        EXPECT_TRUE(lists.m_guards.Contains(std::uint8_t(Sq("d5")))) << szFen;
        EXPECT_TRUE(SameBytes(before, r.m_node)) << szFen;
    }
}

TEST(FrozenManProbe, AnEscapeRestoresTheGuards) {
    // The bishop f8 escapes the back-rank mate by Be7, which shuts the e-file.
    TRoot r("5b1k/6pp/8/8/8/8/8/K3R3 b - -", 6);
    TFrozenManLists lists;
    lists.m_guards.Add(std::uint8_t(Sq("h1")));
    EXPECT_FALSE(IsBlackManFrozen(r.m_node, Sq("f8"), lists));
    EXPECT_EQ(lists.m_guards.Size(), 1u);
    EXPECT_TRUE(lists.m_guards.Contains(std::uint8_t(Sq("h1"))));
    // A free rook in the open is never frozen.
    TRoot free("k7/8/8/3r4/8/8/8/K7 b - -", 6);
    EXPECT_FALSE(IsBlackManFrozen(free.m_node, Sq("d5"), lists));
}

TEST(FrozenManProbe, EveryMoveMatedAtOnce) {
    // Each move of the knight a1 allows Re8#: frozen, and the worst refutation stays a mate in one.
    // Before the mate no White man guards a square of the king's box alone, so no guard is named.
    TRoot r("6k1/5ppp/8/8/8/8/8/n3R1K1 b - -", 6);
    TFrozenManLists lists;
    EXPECT_TRUE(IsBlackManFrozen(r.m_node, Sq("a1"), lists));
    EXPECT_EQ(lists.m_guards.Size(), 0u);
    EXPECT_EQ(lists.m_mateByCapture.Size(), 0u);
    EXPECT_EQ(lists.m_eWorst, TRefutation::MateInOne);
}

TEST(FrozenManProbe, MateByCaptureIsKeptAfterAFailedProbe) {
    // Ra8-e8 is met by Rxe8#; moves along the rank escape. The probe fails, the mate-by-capture square
    // stays recorded.
    TRoot r("r6k/6pp/8/8/8/8/8/K3R3 b - -", 6);
    TFrozenManLists lists;
    EXPECT_FALSE(IsBlackManFrozen(r.m_node, Sq("a8"), lists));
    EXPECT_TRUE(lists.m_mateByCapture.Contains(std::uint8_t(Sq("e8"))));
}

}  // namespace
}  // namespace tarnwick
