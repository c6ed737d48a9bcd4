// The register-backed short mate searches on perft trees: the four-move search (seven plies) on
// White nodes and the every-reply search on Black nodes, against the reference solver. Also the
// verdicts the every-reply search leaves in the register for each reply it answered: every stored
// entry agrees with the reference, with the light reply scorer off and on, and every node is
// byte-identical afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fen.h"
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

struct TReplyScorers {
    explicit TReplyScorers(bool bOn) {
        InstallReplyScorers();
        SetBlackReplyScorersEnabled(bOn);
    }
    ~TReplyScorers() { SetBlackReplyScorersEnabled(kBlackReplyScorersDefault); }
};

int CountMen(const TChessboard& b) {
    int n = 0;
    for (const std::uint8_t c : b.m_board) n += c != EMPTY;
    return n;
}

// The register's answer for a White-to-move node at the plies, where one is stored.
void ExpectStoredAsReference(TChessboard& node, int nMoves, const std::string& sWhere) {
    TChessboard copy = node;
    copy.m_nMoves = std::uint16_t(2 * nMoves - 1);
    const int nStored = LookUpShortSearchResult(copy, 2 * nMoves - 1);
    if (nStored >= 0) {
        EXPECT_EQ(nStored == 1, test::ReferenceWhiteMates(node, nMoves)) << sWhere << ": the register's entry";
    }
}

TEST(RegisterMateSearchEntries, MateInFourOnPerftNodes) {
    // Few men keep the reference's seven plies short.
    const char* aFens[] = {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "8/8/8/8/R7/2k5/8/4K2R w K - 0 1",
                           "7k/5Kpp/8/8/8/8/R7/2b5 w - - 0 1"};
    for (const bool bScorers : {false, true}) {
        SCOPED_TRACE(bScorers ? "light scorer on" : "light scorer off");
        TReplyScorers scorers(bScorers);
        int nNodes = 0, nMates = 0, nSeen = 0;
        for (const char* szFen : aFens) {
            TFenRoot root(szFen, 6);  // eleven plies: the register is used
            root.StartSearch(2);
            ForEachTreeNode(*root.m_pNode, 2, [&](TChessboard& tree) {
                if (!tree.WhiteToMove() || tree.m_pParent == nullptr || nSeen++ % 7 != 0) return;
                TChessboard& white = root.m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
                white = tree;
                const std::string sWhere = GetFENString(white, false);
                const bool bReference = test::ReferenceWhiteMates(white, 4);
                for (int nPass = 0; nPass < 2; ++nPass) {
                    const TChessboard before = white;
                    EXPECT_EQ(IsMateInFourWithRegister(white), bReference) << sWhere << " pass " << nPass;
                    EXPECT_EQ(std::memcmp(&before, &white, sizeof(TChessboard)), 0) << sWhere;
                }
                ExpectStoredAsReference(white, 4, sWhere);
                ++nNodes;
                nMates += bReference;
            });
        }
        EXPECT_GT(nNodes, 20);
        EXPECT_GT(nMates, 3);
    }
}

// After the every-reply search, each legal reply's position may hold a five-ply verdict: it must be
// the reference's.
TEST(RegisterMateSearchEntries, EveryReplySearchLeavesTrueVerdicts) {
    for (const bool bScorers : {false, true}) {
        SCOPED_TRACE(bScorers ? "light scorer on" : "light scorer off");
        TReplyScorers scorers(bScorers);
        int nReplies = 0, nStored = 0;
        for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
            if (row.m_nMoves > 2) continue;
            TFenRoot root(row.m_sFen, 6);
            if (CountMen(*root.m_pNode) > 12) continue;
            root.StartSearch(2);
            TChessboard& node = *root.m_pNode;
            TMove aWhite[kMaxMovesPerNode];
            const int n = GenerateWhiteMoveList(node, aWhite);
            for (int i = 0; i < n; i += 5) {
                TChessboard& child = PrepareChild(node);
                TMove m = aWhite[i];
                if (!MakeWhiteMove(child, m)) continue;
                (void)AllRepliesMateInThree(child);
                TMove aBlack[kMaxMovesPerNode];
                const int nBlack = GenerateLegalBlackMoves(child, aBlack);
                for (int j = 0; j < nBlack; ++j) {
                    TChessboard reply = child;
                    reply.m_pParent = &child;
                    TMove r = aBlack[j];
                    if (MakeBlackMove(reply, r, 0) == MAKE_REFUSED) continue;
                    reply.m_nMoves = 5;
                    const int nKnown = LookUpShortSearchResult(reply, 5);
                    ++nReplies;
                    if (nKnown < 0) continue;
                    ++nStored;
                    EXPECT_EQ(nKnown == 1, test::ReferenceWhiteMates(reply, 3))
                        << row.m_sId << " " << MoveToLongAlgebraic(m) << " " << MoveToLongAlgebraic(r);
                }
            }
        }
        EXPECT_GT(nReplies, 200);
        EXPECT_GT(nStored, 50) << "the every-reply search stores its replies' verdicts";
    }
}

// The every-reply search on Black-to-move nodes of a few-men perft tree, against the reference.
TEST(RegisterMateSearchEntries, EveryReplyMatedInThreeOnPerftNodes) {
    TReplyScorers scorers(true);
    int nNodes = 0, nTrue = 0;
    for (const char* szFen : {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "7k/5Kpp/8/8/8/8/R7/2b5 w - - 0 1"}) {
        TFenRoot root(szFen, 6);
        root.StartSearch(2);
        ForEachTreeNode(*root.m_pNode, 1, [&](TChessboard& child) {
            if (child.WhiteToMove()) return;
            bool bReference = true;
            TMove aBlack[kMaxMovesPerNode];
            const int nBlack = GenerateLegalBlackMoves(child, aBlack);
            for (int j = 0; j < nBlack && bReference; ++j) {
                TChessboard reply = child;
                reply.m_pParent = &child;
                TMove r = aBlack[j];
                if (MakeBlackMove(reply, r, 0) == MAKE_REFUSED) continue;
                bReference = test::ReferenceWhiteMates(reply, 3);
            }
            const TChessboard before = child;
            EXPECT_EQ(AllRepliesMateInThree(child), bReference) << GetFENString(child, false);
            EXPECT_EQ(std::memcmp(&before, &child, sizeof(TChessboard)), 0);
            ++nNodes;
            nTrue += bReference;
        });
    }
    EXPECT_GT(nNodes, 25);
    EXPECT_GT(nTrue, 0);
}

// A search being stopped (a cancelled worker, a split's helper no longer needed) makes the
// frames give up at once: their "no" proves nothing, so neither a mate nor its absence is stored,
// and once the stop is lifted the same node gets its true answer and entry.
TEST(RegisterMateSearchEntries, AStoppedSearchStoresNoVerdict) {
    struct TRow { const char* m_szFen; bool m_bMate; };
    const TRow aRows[] = {
        {"7k/8/8/6K1/8/8/8/R7 w - - 0 1", true},         // mate in two
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", false},
        {"8/8/8/8/8/8/k7/7K w - - 0 1", false},          // bare kings
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 6);
        root.StartSearch(2);
        TChessboard node = *root.m_pNode;
        node.m_nMoves = 7;
        std::atomic<std::uint8_t>& stop = node.m_pSearchData->m_State.m_ucStopFlag;
        stop.store(2);
        EXPECT_FALSE(IsMateInFourWithRegister(node)) << r.m_szFen;
        EXPECT_LT(LookUpShortSearchResult(node, 7), 0) << r.m_szFen << ": stored under a stop";
        TChessboard five = node;
        five.m_nMoves = 5;
        EXPECT_LT(LookUpShortSearchResult(five, 5), 0) << r.m_szFen << ": stored under a stop";
        stop.store(0);
        EXPECT_EQ(IsMateInFourWithRegister(node), r.m_bMate) << r.m_szFen;
        EXPECT_EQ(LookUpShortSearchResult(node, 7), r.m_bMate ? 1 : 0) << r.m_szFen;
        EXPECT_EQ(test::ReferenceWhiteMates(node, 4), r.m_bMate) << r.m_szFen;
    }
}

}  // namespace
}  // namespace tarnwick
