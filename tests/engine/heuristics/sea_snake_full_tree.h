// The full-tree walks of the sea snake's proofs, shared by the quick and the long test.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>

#include "engine/nodecheck/node_check.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "tests/engine/heuristics/sea_snake_proof_checks.h"

namespace tarnwick::test_heuristics {

struct TTreeCase {
    const char* szFen;
    int nMoves;  // the side to move's moves
    int nPlies;  // how deep the full tree is walked
    bool bProves = true;  // some routine answers "true" somewhere in the tree
    // A White root: the pattern the detection finds with a horizon of that many moves (0: the
    // walk's own), else a made-up pendulum, so that the generator plans on the short tree.
    int nDetectMoves = 0;
};

inline void PrintTo(const TTreeCase& c, std::ostream* pOut) { *pOut << c.szFen << ", " << c.nPlies << " plies"; }

inline std::uint8_t RealNodeCheck(TChessboard& node, TMove* pReply) { return CheckSpecialHeuristics(node, pReply); }

// Walks every case's full tree twice, without and with the light reply scorer and the node check,
// and sums the counts.
inline TProofCounts WalkTrees(std::span<const TTreeCase> cases) {
    TProofCounts total;
    for (const bool bJudges : {false, true}) {
        const std::uint64_t nChecksBefore = NodeChecksOnThisThread();
        for (const TTreeCase& c : cases) {
            TScopedReplyJudges judges(bJudges ? &ScoreBlackRepliesLight<false, true> : nullptr,
                                      bJudges ? &RealNodeCheck : nullptr);
            TWalkRoot root(c.szFen, c.nMoves, true, c.nDetectMoves);
            if (root.m_root.m_nMoves & 1) {
                EXPECT_FALSE(ThreadState(root.m_root).m_SeaSnake.IsVoid()) << c.szFen << ": no pattern to plan on";
            }
            TFullTreeWalk walk(std::string(c.szFen) + (bJudges ? " (scorer and node check)" : ""));
            walk.Visit(root.m_root, c.nPlies);
            const TProofCounts& n = walk.Counts();
            EXPECT_GT(n.m_nWhiteNodes, 1) << c.szFen;
            if (c.bProves) {
                EXPECT_GT(n.m_nProofs, 0) << c.szFen << " must reach a proof";
            }
            total.m_nWhiteNodes += n.m_nWhiteNodes;
            total.m_nProofs += n.m_nProofs;
            for (int i = 0; i < 4; ++i) total.m_aByKind[i] += n.m_aByKind[i];
        }
        if (bJudges) {
            EXPECT_GT(NodeChecksOnThisThread(), nChecksBefore) << "the node check must be asked";
        }
    }
    return total;
}

}  // namespace tarnwick::test_heuristics
