// The register-backed mate searches in three and four moves against the reference solver, with the
// light reply scorer off and on, answered a second time from the register, and the register's
// entries for the tested nodes checked against the reference too. Also the plies rule (a node is
// never granted a mate longer than its plies), the Black-to-move form, and the light scorer's
// promise the proofs rest on: every legal reply lies within its count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/make_move.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/register_mate_searches.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

// Switches the Black reply scorers for one test scope. The switch outlives the test that sets it,
// so the destructor puts back the default even when an ASSERT leaves the test early. The
// installation itself is not undone.
struct TReplyScorers {
    explicit TReplyScorers(bool bOn) {
        InstallReplyScorers();
        SetBlackReplyScorersEnabled(bOn);
    }
    ~TReplyScorers() { SetBlackReplyScorersEnabled(kBlackReplyScorersDefault); }
};

// Counts men of both colours, kings included, so two bare kings give 2.
int CountMen(const TChessboard& b) {
    return int(std::count_if(b.m_board, b.m_board + 64, [](std::uint8_t c) { return c != EMPTY; }));
}

// The node asked twice (the second answer may come from the register); both equal the reference,
// and the node is byte-identical afterwards. The register's answer for the node agrees too.
void ExpectAsReference(TChessboard& node, int nMoves, const std::string& sWhere) {
    SCOPED_TRACE(sWhere + " in " + std::to_string(nMoves));
    const bool bReference = test::ReferenceWhiteMates(node, nMoves);
    // Two passes with the same expected answer: a wrong verdict stored by the first would show up
    // in the second.
    for (int nPass = 0; nPass < 2; ++nPass) {
        // The snapshot is taken anew in each pass, so a byte changed by the second search alone is
        // caught too.
        const TChessboard before = node;
        // Only 3 picks the three-move search; every other value runs the four-move one, so callers
        // must pass 3 or 4.
        const bool b = nMoves == 3 ? IsMateInThreeWithRegister(node) : IsMateInFourWithRegister(node);
        EXPECT_EQ(b, bReference) << "pass " << nPass;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
    }
    // The look-up works on a copy because its ply count has to be set to the length of the search
    // just run: 2 * 3 - 1 = 5 plies for three moves, 2 * 4 - 1 = 7 for four. The caller's node
    // keeps its own count.
    TChessboard copy = node;
    copy.m_nMoves = std::uint16_t(2 * nMoves - 1);
    const int nStored = LookUpShortSearchResult(copy, 2 * nMoves - 1);
    // A negative answer means that no verdict is stored, which is allowed. A stored one is 1 for a
    // mate and must match the reference either way.
    if (nStored >= 0) {
        EXPECT_EQ(nStored == 1, bReference) << "the register's entry";
    }
}

// Trees from these roots bring in castling, promotions on both sides and en passant, which the
// problem table need not contain.
std::vector<std::string> PerftFens() {
    return {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
            "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
            "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"};
}

TEST(RegisterMateSearches, MateInThreeAsTheReference) {
    for (const bool bScorers : {false, true}) {
        TReplyScorers scorers(bScorers);
        int nNodes = 0, nMates = 0;
        for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
            // A problem of one or two moves stays in, since a shorter mate is also a mate within
            // three.
            if (row.m_nMoves > 3) continue;
            TFenRoot root(row.m_sFen, 6);  // eleven plies: the register is used
            root.StartSearch(2);
            ExpectAsReference(*root.m_pNode, 3, row.m_sId);
            ++nNodes;
            nMates += test::ReferenceWhiteMates(*root.m_pNode, 3);
        }
        // Declared outside the loop over the FENs, so the sampling runs on from one tree to the
        // next instead of restarting.
        int nSeen = 0;
        for (const std::string& sFen : PerftFens()) {
            TFenRoot root(sFen, 6);
            root.StartSearch(2);
            ForEachTreeNode(*root.m_pNode, 2, [&](TChessboard& tree) {
                // The order of the tests matters: the counter moves only for White-to-move nodes
                // that have a parent. Of those, the 1st, 54th, 107th and so on are checked, which
                // keeps the number of reference solves down. The label below is built after the
                // increment, so it reads 1, 54, 107.
                if (!tree.WhiteToMove() || tree.m_pParent == nullptr || nSeen++ % 53 != 0) return;
                TChessboard& white = root.m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
                white = tree;
                ExpectAsReference(white, 3, sFen + " node " + std::to_string(nSeen));
                ++nNodes;
            });
        }
        // Lower bounds keep the test from passing on an empty or nearly empty sample. The node
        // count covers table rows and tree nodes, the mate count table rows only.
        EXPECT_GT(nNodes, 100);
        EXPECT_GT(nMates, 20);
    }
}

TEST(RegisterMateSearches, MateInFourAsTheReference) {
    // Positions with few men keep the reference's seven plies short.
    for (const bool bScorers : {false, true}) {
        TReplyScorers scorers(bScorers);
        int nNodes = 0;
        for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
            TFenRoot probe(row.m_sFen, 6);
            // The men are counted on the board the root has set up, so the root is built first and
            // the search started only for rows that stay.
            if (row.m_nMoves > 4 || CountMen(*probe.m_pNode) > 9) continue;
            probe.StartSearch(2);
            ExpectAsReference(*probe.m_pNode, 4, row.m_sId);
            ++nNodes;
        }
        EXPECT_GT(nNodes, 10);
    }
}

TEST(RegisterMateSearches, NeverMoreThanTheNodesPlies) {
    struct TRow { const char* m_szFen; int m_nPlies; bool m_bExpected; };
    const TRow aRows[] = {
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", 1, true},   // Ra8 mates at once
        {"6k1/8/6K1/8/8/8/8/1R6 w - - 0 1", 1, true},
        {"7k/8/8/6K1/8/8/8/R7 w - - 0 1", 1, false},  // mate in two, one ply
        {"7k/8/8/6K1/8/8/8/R7 w - - 0 1", 3, true},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 6);
        root.StartSearch(2);
        // The ply count is changed on a copy, leaving the root's node as it was set up.
        TChessboard node = *root.m_pNode;
        node.m_nMoves = std::uint16_t(r.m_nPlies);
        EXPECT_EQ(IsMateInThreeWithRegister(node), r.m_bExpected) << r.m_szFen << " " << r.m_nPlies;
        EXPECT_EQ(IsMateInFourWithRegister(node), r.m_bExpected) << r.m_szFen << " " << r.m_nPlies;
        // Checks the table itself: 1 ply is (1 + 1) / 2 = 1 White move and 3 plies are 2, so the
        // expected value must also be the reference's at that length.
        EXPECT_EQ(test::ReferenceWhiteMates(node, (r.m_nPlies + 1) / 2), r.m_bExpected);
    }
}

// No TReplyScorers is made here, so the search runs with the reply scorers' switch as it stands.
TEST(RegisterMateSearches, EveryReplyMatedInThree) {
    int nNodes = 0, nTrue = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves > 2) continue;
        TFenRoot root(row.m_sFen, 6);
        if (CountMen(*root.m_pNode) > 12) continue;
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        TMove aWhite[kMaxMovesPerNode];
        const int n = GenerateWhiteMoveList(node, aWhite);
        // Every fourth move of the list is tried. The list may hold illegal moves, which the make
        // call below rejects.
        for (int i = 0; i < n; i += 4) {
            TChessboard& child = PrepareChild(node);
            TMove m = aWhite[i];
            if (!MakeWhiteMove(child, m)) continue;
            // The reference: every legal reply is met by a mate within three moves.
            bool bReference = true;
            TMove aBlack[kMaxMovesPerNode];
            const int nBlack = GenerateLegalBlackMoves(child, aBlack);
            // Stops at the first reply that escapes the mate. With no legal reply the loop never
            // runs and the reference stays true, so the search must say yes to a stalemated Black
            // as well as to a mated one.
            for (int j = 0; j < nBlack && bReference; ++j) {
                TChessboard reply = child;
                // The copy of the child also took over its parent link, so the link is turned to
                // the child, the position the reply is really played from.
                reply.m_pParent = &child;
                TMove r = aBlack[j];
                if (MakeBlackMove(reply, r, 0) == MAKE_REFUSED) continue;
                bReference = test::ReferenceWhiteMates(reply, 3);
            }
            const TChessboard before = child;
            EXPECT_EQ(AllRepliesMateInThree(child), bReference) << row.m_sId << " " << MoveToLongAlgebraic(m);
            EXPECT_EQ(std::memcmp(&before, &child, sizeof(TChessboard)), 0);
            ++nNodes;
            nTrue += bReference;
        }
    }
    EXPECT_GT(nNodes, 60);
    EXPECT_GT(nTrue, 5);
}

TEST(RegisterMateSearches, LightScorerKeepsEveryLegalReply) {
    TReplyScorers scorers(true);
    const TBlackReplyScorer fnLight = BlackReplyScorerFor(true, false);
    ASSERT_NE(fnLight, nullptr);
    int nNodes = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        TFenRoot root(row.m_sFen, 6);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        TMove aWhite[kMaxMovesPerNode];
        const int n = GenerateWhiteMoveList(node, aWhite);
        for (int i = 0; i < n; i += 3) {
            TChessboard& child = PrepareChild(node);
            TMove m = aWhite[i];
            if (!MakeWhiteMove(child, m)) continue;
            TMove aBlack[kMaxMovesPerNode];
            const int nBlack = GenerateBlackReplyList(child, aBlack);
            TMove aLegal[kMaxMovesPerNode];
            const int nLegal = GenerateLegalBlackMoves(child, aLegal);
            // The scorer may reorder the list, so both lists are generated before it runs. Its
            // result is the number of leading entries to keep.
            const int k = fnLight(child, nBlack, aBlack);
            // A negative result gives no count to check, so such a node is skipped and not counted
            // below.
            if (k < 0) continue;
            std::set<std::string> kept;
            // The count is capped at the list's length, so that no entry past the generated
            // replies is read.
            for (int j = 0; j < std::min(k, nBlack); ++j) kept.insert(MoveToLongAlgebraic(aBlack[j]));
            // Compared as a set: order is free and illegal moves may remain among the kept ones. A
            // legal reply outside them would never be searched, and a proof over all replies could
            // then claim a mate that this reply avoids.
            for (int j = 0; j < nLegal; ++j)
                EXPECT_TRUE(kept.count(MoveToLongAlgebraic(aLegal[j]))) << row.m_sId << " " << MoveToLongAlgebraic(aLegal[j]);
            ++nNodes;
        }
    }
    EXPECT_GT(nNodes, 300);
}

}  // namespace
}  // namespace tarnwick
