// The sea snake's proofs against the reference solver, on the nodes of short lines: from each
// position the walk plays the generator's first candidates and a spread of Black's replies, and at
// every White node it forces SH_SEASNAKE on a copy and asks each routine whose "true" the sea snake
// treats as a proof. A mate flag must be a reference mate within the node's plies, a mating move a
// reference mating move; the mate-or-safe-queen answer, a narrowing test, must be a mate when no
// White pawn can reach promotion in time. The peer problems, which mostly have no pattern, get a
// made-up pendulum so that the generator plans on them too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/heuristics/sea_snake_proof_checks.h"
#include "tests/support/directmates.h"

namespace tarnwick {
namespace {

using namespace test_heuristics;

using TWalkCounts = TProofCounts;

class TProofWalk {
public:
    TProofWalk(std::string sName, int nWhiteNodeLimit) : m_sName(std::move(sName)), m_nLimit(nWhiteNodeLimit) {}

    void Visit(TChessboard& node) {
        if (node.m_nMoves & 1) VisitWhite(node);
        else VisitBlack(node);
    }
    const TWalkCounts& Counts() const noexcept { return m_counts; }

private:
    void VisitWhite(TChessboard& node) {
        if (m_counts.m_nWhiteNodes >= m_nLimit) return;
        ++m_counts.m_nWhiteNodes;
        CheckProofs(node);
        // The walk follows the first candidates of a fresh copy (the first legal moves when the
        // generator leaves none).
        TMove aCandidates[kMoveListCapacity];
        TChessboard probe = SeaSnakeCopy(node);
        const TSeaSnakeCandidates c = GenerateWhiteCandidateMoves(probe, aCandidates);
        if (node.m_nMoves <= 1) return;
        std::vector<TMove> walk(aCandidates, aCandidates + std::min<int>(c.m_nCount, kWhiteBranches));
        if (walk.empty()) {
            const std::vector<TMove> all = LegalMoves(node);
            walk.assign(all.begin(), all.begin() + std::min<std::size_t>(all.size(), kWhiteBranches));
        }
        for (TMove m : walk) {
            TChessboard child = node;
            child.m_pParent = &node;
            if (!MakeWhiteMove(child, m)) continue;
            VisitBlack(child);
        }
    }

    void VisitBlack(TChessboard& node) {
        const std::vector<TMove> replies = LegalMoves(node);
        if (replies.empty() || node.m_nMoves == 0) return;
        // The first, the last and one between: captures and promotions come first in the list,
        // quiet king moves last.
        std::vector<std::size_t> aPick{0};
        if (replies.size() > 2) aPick.push_back(replies.size() / 2);
        if (replies.size() > 1) aPick.push_back(replies.size() - 1);
        for (std::size_t i : aPick) {
            TChessboard child = node;
            child.m_pParent = &node;
            TMove reply = replies[i];
            MakeBlackMove(child, reply, 1);
            VisitWhite(child);
        }
    }

    void CheckProofs(TChessboard& node) { CheckSeaSnakeProofs(node, m_sName, m_counts); }

    static constexpr int kWhiteBranches = 2;
    std::string m_sName;
    int m_nLimit;
    TWalkCounts m_counts;
};

TEST(SeaSnakeProofs, SeaSnakeFixturesAgreeWithTheReference) {
    const struct {
        const char* szFen;
        int nMoves;
    } aCases[] = {
        // The bishop shuttles a7-b8 while the White king walks.
        {"6k1/b7/4KP1P/2Pp4/3P4/8/8/8 w - -", 5},
        {"6k1/b7/4KP1P/2Pp4/8/3P4/8/8 w - -", 4},
        // The bishop shuttles g1-h2; the king walks d1-d2-d3-e3.
        {"8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn w - -", 5},
        // A bishop keeps the rook g7 pinned while the king walks.
        {"7k/6r1/b7/8/8/8/1B6/4K3 w - -", 5},
        // Black to move: a promotion that White takes or mates through, and a rook that guards
        // the back rank from home.
        {"k7/8/2K5/8/8/8/1p6/7R b - -", 4},
        {"k7/r7/1K6/8/8/8/2p5/7R b - -", 4},
        {"6rk/6pp/8/8/8/8/4p3/K2R4 b - -", 4},
        {"7k/5K2/6p1/7r/8/8/8/R7 b - -", 4},
    };
    int nProofs = 0;
    int aByKind[4] = {};
    for (const auto& c : aCases) {
        TWalkRoot root(c.szFen, c.nMoves);
        TProofWalk walk(c.szFen, 1500);
        walk.Visit(root.m_root);
        EXPECT_GT(walk.Counts().m_nWhiteNodes, 1) << c.szFen;
        for (int i = 0; i < 4; ++i) aByKind[i] += walk.Counts().m_aByKind[i];
        nProofs += walk.Counts().m_nProofs;
    }
    EXPECT_GT(nProofs, 0) << "the fixtures must reach at least one proof";
    EXPECT_GT(aByKind[0], 0) << "the promotion lines must make the generator claim a mate";
}

TEST(SeaSnakeProofs, PeerProblemsUpToFiveAgreeWithTheReference) {
    int nProofs = 0, nRows = 0;
    int aByKind[4] = {};
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 5) continue;
        ++nRows;
        TWalkRoot root(row.m_sFen, row.m_nMoves, true);
        TProofWalk walk(row.m_sId, row.m_nMoves <= 3 ? 24 : 8);
        walk.Visit(root.m_root);
        nProofs += walk.Counts().m_nProofs;
        for (int i = 0; i < 4; ++i) aByKind[i] += walk.Counts().m_aByKind[i];
    }
    EXPECT_GT(nRows, 100);
    EXPECT_GT(nProofs, nRows) << "most rows must reach a proof";
    EXPECT_GT(aByKind[1], 0) << "the budgeted search must find mates";
    EXPECT_GT(aByKind[2], 0) << "the seven-ply search must find mates";
    EXPECT_GT(aByKind[3], 0) << "the mate-or-queen test must answer true";
}

}  // namespace
}  // namespace tarnwick
