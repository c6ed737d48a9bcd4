// White's checking-move walk against the legal moves of perft trees and the peer problems.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/heuristics/positions/checking_move_tests.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// Over perft trees and the peer problems, the walk that makes no moves against "some legal move
// gives check", in and out of check; the node is left as it was.
TEST(CheckingMoveTests, WhiteHasCheckingMoveAgainstTheLegalMoves) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 2},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 1);
    int nNodes = 0, nChecks = 0, nMismatches = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            if (!b.WhiteToMove()) return;
            ++nNodes;
            const TChessboard before = b;
            bool bNaive = false;
            for (const auto& l : LegalMoves(b)) bNaive = bNaive || l.m_child.IsBlackInCheck();
            nChecks += bNaive;
            if (WhiteHasCheckingMove(b) != bNaive && ++nMismatches <= 20)
                ADD_FAILURE() << GetFENString(b, false) << " naive " << bNaive;
            ASSERT_TRUE(SameBytes(before, b));
        });
    }
    EXPECT_EQ(nMismatches, 0);
    EXPECT_GT(nNodes, 500);
    EXPECT_GT(nChecks, 50);
}

}  // namespace
}  // namespace tarnwick
