// The open road of a tracked White pawn after a Black pawn capture on a square near it.
#include "core/tracked_pawn_path.h"

#include <gtest/gtest.h>

#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using testing_oracle::FromFen;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(TrackedPawnPath, Table) {
    const struct {
        const char* m_szFen;
        const char* m_szTracked;  // root square of the one tracked pawn
        const char* m_szCapture;  // square asked about
        bool m_bExpected;
        const char* m_szWhy;
    } kCases[] = {
        {"4k3/8/8/8/8/3P4/8/4K3 w - -", "d3", "e4", true, "nothing above d3"},
        {"4k3/8/8/8/8/3P4/8/4K3 w - -", "d3", "f4", false, "the capture is two files away"},
        {"4k3/3p4/8/8/8/3P4/8/4K3 w - -", "d3", "d4", false, "a Black pawn on the file"},
        {"4k3/8/8/2p5/8/3P4/8/4K3 w - -", "d3", "d4", false, "a Black pawn beside the second square"},
        {"4k3/8/8/8/2p5/3P4/8/4K3 w - -", "d3", "d4", true, "beside the first square a pawn does not count"},
        {"4k3/8/8/8/8/3P4/8/4K3 w - -", "e2", "e4", false, "the Black king blocks the e-file"},
    };
    for (const auto& c : kCases) {
        const TChessboard node = FromFen(c.m_szFen, 7);
        TSquareList tracked{};
        tracked.Add(std::uint8_t(Sq(c.m_szTracked)));
        EXPECT_EQ(IsTrackedPawnPathFree(node, tracked, Sq(c.m_szCapture)), c.m_bExpected) << c.m_szWhy;
    }
    const TChessboard node = FromFen("4k3/8/8/8/8/3P4/8/4K3 w - -", 7);
    EXPECT_FALSE(IsTrackedPawnPathFree(node, TSquareList{}, Sq("d4"))) << "no tracked pawn";
}

}  // namespace
}  // namespace tarnwick
