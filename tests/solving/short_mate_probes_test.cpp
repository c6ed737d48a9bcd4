// The only reply that escapes White's short mates, checked against the reference solver on the
// positions after each peer problem's key (and after a try that is not the key).
#include "solving/short_mate_probes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "core/perft.h"
#include "solving/longest_defence.h"
#include "solving/user_moves.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

// The reference's view: the replies not mated within the moves the probes look at.
std::vector<TMove> EscapingReplies(const TChessboard& node) {
    std::vector<TMove> v;
    for (const TMove& reply : GuiLegalMoves(node)) {
        TChessboard after;
        if (!MakeGuiMove(node, reply, after)) continue;
        const int c = int(after.m_nMoves);
        const int nMoves = c > 7 ? 4 : c > 5 ? 3 : c > 3 ? 2 : 1;
        TChessboard copy = PlainCopy(after);
        if (!test::ReferenceWhiteMates(copy, nMoves)) v.push_back(reply);
    }
    return v;
}

TEST(ShortMateProbes, TheOnlyEscapeIsTheReferencesOnly) {
    int nPositions = 0, nNamed = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves < 2 || row.m_nMoves > 3 || row.m_fReferenceSeconds > 0.2 || nPositions >= 60) continue;
        TFenRoot root(row.m_sFen, row.m_nMoves);
        const TChessboard start = PlainCopy(*root.m_pNode);
        const std::vector<TMove> vFirst = GuiLegalMoves(start);
        // The key's position and the first two other White moves' positions.
        int nTaken = 0;
        for (const TMove& m : vFirst) {
            if (nTaken >= 3) break;
            TChessboard node;
            if (!MakeGuiMove(start, m, node) || GuiLegalMoves(node).empty()) continue;
            ++nTaken;
            ++nPositions;
            const std::vector<TMove> vEscapes = EscapingReplies(node);
            const std::optional<TMove> found = FindOnlyReplyAvoidingShortMate(node);
            if (vEscapes.size() == 1) {
                ASSERT_TRUE(found.has_value()) << row.m_sId;
                EXPECT_TRUE(IsSameMove(*found, vEscapes.front())) << row.m_sId;
                ++nNamed;
            } else {
                EXPECT_FALSE(found.has_value()) << row.m_sId << " " << vEscapes.size() << " escapes";
            }
        }
    }
    EXPECT_GT(nPositions, 20);
    EXPECT_GT(nNamed, 0);
}

// What a best-defence run asks: the same answer from what it knows of the replies and its own
// searches, on the five-movers' positions after a White move, long enough for the searches (a
// mate within three moves after a reply).
TEST(ShortMateProbes, TheRunsAnswerIsTheProbesAnswer) {
    int nPositions = 0, nNamed = 0, nSearched = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves != 5 || nPositions >= 24) continue;
        TFenRoot root(row.m_sFen, row.m_nMoves);
        const TChessboard start = PlainCopy(*root.m_pNode);
        int nTaken = 0;
        for (const TMove& m : GuiLegalMoves(start)) {
            if (nTaken >= 3) break;
            TChessboard node;
            if (!MakeGuiMove(start, m, node) || GuiLegalMoves(node).empty()) continue;
            ++nTaken;
            ++nPositions;
            const std::optional<TMove> probed = FindOnlyReplyAvoidingShortMate(node);
            std::atomic<std::uint64_t> nNodes{0};
            TReplyMates mates(node, nullptr, &nNodes);
            bool bUndecided = true;
            const std::optional<TMove> known = FindOnlyReplyAvoidingShortMate(mates, &bUndecided);
            EXPECT_FALSE(bUndecided) << row.m_sId;
            ASSERT_EQ(known.has_value(), probed.has_value()) << row.m_sId << " after " << MoveToUci(m);
            if (probed) {
                EXPECT_TRUE(IsSameMove(*known, *probed)) << row.m_sId << " after " << MoveToUci(m);
                ++nNamed;
            }
            if (nNodes.load() > 0) ++nSearched;
        }
    }
    EXPECT_GT(nPositions, 20);
    EXPECT_GT(nNamed, 0);
    EXPECT_GT(nSearched, 0) << "some answer took the run's searches";
}

}  // namespace
}  // namespace tarnwick
