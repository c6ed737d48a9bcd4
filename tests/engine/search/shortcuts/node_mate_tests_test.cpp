// The short mate searches against the reference solver: exact where they claim exactness (mate in
// two), sound where they only prove (mate in three, the short forced mates, the short-search mate
// in one), and the register rules around them (what is stored where, and when nothing is).
#include "engine/search/shortcuts/node_mate_tests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// White to move: some checking move after which every reply allows mate in one.
bool BruteMateInTwoByCheck(TChessboard& b) {
    for (auto& l : LegalMoves(b)) {
        l.m_child.m_pParent = &b;
        if (l.m_child.IsBlackInCheck() && BruteAllRepliesAllowMateInOne(l.m_child)) return true;
    }
    return false;
}

// The White move m made on b leaves Black only replies that allow mate in one.
bool MoveForcesMateInOne(TChessboard& b, TMove m) {
    TChessboard c = b;
    c.m_pParent = &b;
    if (!MakeWhiteMove(c, m)) return false;
    return BruteAllRepliesAllowMateInOne(c);
}

// The White move m made on b forces mate within nMoves - 1 further White moves.
bool MoveForcesMate(TChessboard& b, TMove m, int nMoves) {
    TChessboard c = b;
    c.m_pParent = &b;
    if (!MakeWhiteMove(c, m)) return false;
    auto v = LegalMoves(c);
    if (v.empty()) return c.IsBlackInCheck();
    for (auto& r : v) {
        r.m_child.m_pParent = &c;
        if (!test::ReferenceWhiteMates(r.m_child, nMoves - 1)) return false;
    }
    return true;
}

struct TCounts {
    int m_nWhite = 0, m_nTwo = 0, m_nThree = 0, m_nShort = 0, m_nDeep = 0, m_nExtended = 0;
};

void CheckNode(TChessboard& b, TCounts& n) {
    const TChessboard before = b;
    const std::string sFen = GetFENString(b, false);
    ++n.m_nWhite;
    const bool bOne = test::ReferenceWhiteMates(b, 1);
    const bool bTwo = test::ReferenceWhiteMates(b, 2);
    n.m_nTwo += bTwo;

    ASSERT_EQ(IsMateInTwoForEvaluation(b), bTwo) << sFen;
    ASSERT_EQ(IsMateInTwo(b), bTwo) << sFen;
    TMove m{};
    ASSERT_EQ(IsMateInTwoNoLookup(b, &m), bTwo) << sFen;
    if (bTwo) {
        ASSERT_TRUE(MoveForcesMateInOne(b, m)) << MoveText(m) << " " << sFen;
    }
    ASSERT_EQ(IsMateInTwoWithCastling(b), BruteMateInTwoByCheck(b)) << sFen;

    // Proofs: a true is a real mate; a mate in two is always found; false refutes mate in two.
    const bool bThree = IsMateInThree(b);
    if (bTwo) {
        ASSERT_TRUE(bThree) << sFen;
    }
    if (bThree && !bTwo) {
        ++n.m_nThree;
        ASSERT_TRUE(test::ReferenceWhiteMates(b, 3)) << sFen;
    }
    // The look-up-free twin answers alike, and its first move forces the mate.
    TMove t{};
    ASSERT_EQ(IsMateInThreeNoLookup(b, &t), bThree) << sFen;
    if (bThree && !bTwo) {
        ASSERT_TRUE(MoveForcesMate(b, t, 3)) << MoveText(t) << " " << sFen;
    }
    TMove s{};
    const bool bShort = FindShortForcedMateNoLookup(b, &s);
    if (bTwo) {
        ASSERT_TRUE(bShort) << sFen;
    }
    if (bShort) {
        ASSERT_TRUE(MoveForcesMate(b, s, 3)) << MoveText(s) << " " << sFen;
        n.m_nShort += !bTwo;
    }
    TMove d{};
    const bool bDeep = FindShortForcedMateDeepNoLookup(b, &d);
    if (bTwo) {
        ASSERT_TRUE(bDeep) << sFen;
    }
    if (bDeep && !bShort) {
        ++n.m_nDeep;
        ASSERT_LE((b.m_nMoves + 1) / 2, 6);
        ASSERT_TRUE(MoveForcesMate(b, d, (b.m_nMoves + 1) / 2)) << MoveText(d) << " " << sFen;
    }
    const bool bExtended = IsWhiteMateInOneForShortSearch(b);
    if (bOne) {
        ASSERT_TRUE(bExtended) << sFen;
    }
    if (bExtended && !bOne) {
        ++n.m_nExtended;
        ASSERT_TRUE(bTwo) << sFen;
    }
    ASSERT_TRUE(SameBytes(before, b)) << sFen;
}

// Every White node of some perft trees and of the peer problems (two plies into each), with
// seven plies remaining or more.
TEST(NodeMateTestsDifferential, PerftTreesAndPeerProblems) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 0},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 2},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 0},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", 2},
    };
    // Every peer problem itself, and the tree two plies deep below every twentieth one.
    const std::vector<std::string> peers = PeerFens();
    for (std::size_t i = 0; i < peers.size(); ++i) roots.emplace_back(peers[i], i % 20 == 0 ? 2 : 0);
    TCounts n;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 7 + nDepth);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            if (b.WhiteToMove()) CheckNode(b, n);
        });
        if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(n.m_nWhite, 2000);
    EXPECT_GT(n.m_nTwo, 100);
    EXPECT_GT(n.m_nThree, 5);
    EXPECT_GT(n.m_nShort, 5);
    EXPECT_GT(n.m_nExtended, 5);
    std::printf("white nodes %d, mates in two %d, longer mates: three %d short %d deep %d, extended %d\n",
                n.m_nWhite, n.m_nTwo, n.m_nThree, n.m_nShort, n.m_nDeep, n.m_nExtended);
}

// A node with fewer than three plies is searched two White moves deep all the same, on a copy.
TEST(NodeMateTests, FewPliesSearchTwoMovesDeep) {
    TChessboard b = FromFen("k7/8/1K6/8/8/8/8/7R w - -", 1);  // mate in one
    EXPECT_TRUE(IsMateInTwo(b));
    EXPECT_TRUE(IsMateInThree(b));
    TChessboard two = FromFen("8/Q7/8/8/8/8/8/2k1K2R w K -", 1);  // castling-in-tree mate in two
    EXPECT_EQ(IsMateInTwo(two), test::ReferenceWhiteMates(two, 2));
    TChessboard black = FromFen("k7/8/1K6/8/8/8/8/7R b - -", 4);
    EXPECT_FALSE(IsMateInTwo(black)) << "a Black-to-move node is no mate-in-two question";
}

TEST(NodeMateTests, MateInTwoEdgeCases) {
    // Every first move stalemates or lets the king out: no mate in two.
    TChessboard stale = FromFen("k7/8/1K6/8/8/8/8/8 w - -", 5);
    EXPECT_FALSE(IsMateInTwo(stale));
    // Black mated at once after the first move counts as mate in two.
    TChessboard one = FromFen("k7/8/1K6/8/8/8/8/7R w - -", 5);
    EXPECT_TRUE(IsMateInTwo(one));
}

// ---- register rules -------------------------------------------------------------------------

// The engine is installed before the problem member is built: the problem's root gets search data.
struct TNodeTestsEngineInstalled {
    TNodeTestsEngineInstalled() { InstallSearchEngine(); }
};

class NodeMateRegister : public testing::Test, protected TNodeTestsEngineInstalled {
protected:
    void SetUpFen(const char* szFen, int nMoves) {
        InstallSearchEngine();
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(m_problem, m_history, szFen, nMoves, sError)) << sError;
        m_pRegister = m_problem.EnsureTempRegister();
        ASSERT_NE(m_pRegister, nullptr);
        m_pRegister->SetHashSize(0x4000, false);
    }
    [[nodiscard]] TChessboard& Root() { return *m_problem.GetPosition(); }
    [[nodiscard]] std::uint8_t Main(const TChessboard& b, int n) const {
        return m_pRegister->FindResult(std::uint16_t(n), b.m_board, 0, 0);
    }

    TChessProblem m_problem;
    TRootHistory m_history;
    TAggregatedTemporaryChessboardRegister* m_pRegister = nullptr;
};

TEST_F(NodeMateRegister, MateAndNoMateAreStoredAsThreePlies) {
    SetUpFen("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 6);  // mate in two (castling in the tree), 11 plies
    TChessboard& root = Root();
    ASSERT_TRUE(IsMateInTwo(root));
    EXPECT_EQ(Main(root, 3), kRegisterMate);
    EXPECT_EQ(Main(root, 1), kRegisterUnknown);

    SetUpFen("k7/8/1K6/8/8/8/8/8 w - - 0 1", 6);
    // Only checks tried: a failure proves nothing and is not stored.
    ASSERT_FALSE(IsMateInTwoWithCastling(Root()));
    EXPECT_EQ(Main(Root(), 3), kRegisterUnknown);
    ASSERT_FALSE(IsMateInTwo(Root()));
    EXPECT_EQ(Main(Root(), 3), kRegisterNoMate);
}

TEST_F(NodeMateRegister, StoredAnswersAreUsed) {
    SetUpFen("k7/8/1K6/8/8/8/8/8 w - - 0 1", 6);
    // A stored mate (here planted) answers without a search; the bare search still says no.
    m_pRegister->StoreResult(3, Root(), true);
    EXPECT_TRUE(IsMateInTwo(Root()));
    EXPECT_FALSE(IsMateInTwoForEvaluation(Root()));
    EXPECT_FALSE(IsMateInTwoNoLookup(Root()));
}

TEST_F(NodeMateRegister, NothingIsStoredAtNinePliesOrAfterAStop) {
    SetUpFen("k7/8/1K6/8/8/8/8/8 w - - 0 1", 5);  // 9 plies at the root
    ASSERT_FALSE(IsMateInTwo(Root()));
    EXPECT_EQ(Main(Root(), 3), kRegisterUnknown);

    SetUpFen("k7/8/1K6/8/8/8/8/8 w - - 0 1", 6);
    m_problem.RequestStop();
    ASSERT_FALSE(IsMateInTwo(Root()));
    EXPECT_FALSE(IsMateInThree(Root()));
    EXPECT_EQ(Main(Root(), 3), kRegisterUnknown);
}

// Under special heuristics White's moves may be refused and a reply judged hopeless: what the
// short searches find then is theirs alone and never reaches the main store.
TEST_F(NodeMateRegister, HeuristicResultsStayInTheirSubRegister) {
    SetUpFen("k7/8/1K6/8/8/8/8/8 w - - 0 1", 6);
    TChessboard& root = Root();
    root.Heur = SH_KEEPKINGONTHEEDGE;
    root.HeurParams = 5;
    EXPECT_FALSE(IsMateInTwo(root));
    EXPECT_FALSE(IsMateInThree(root));
    EXPECT_FALSE(IsMateInThreeNoLookup(root));
    EXPECT_FALSE(FindShortForcedMateNoLookup(root));
    EXPECT_EQ(Main(root, 3), kRegisterUnknown);
    EXPECT_EQ(m_pRegister->FindResult(3, root.m_board, root.Heur, root.HeurParams), kRegisterDoubtful);
    root.Heur = 0;
    root.HeurParams = 0;
}

TEST_F(NodeMateRegister, MateInThreeIsStoredWithItsLength) {
    // Peer problems of three moves whose key the restricted search finds: 5 plies, not 3.
    int nSeen = 0;
    for (const auto& sFen : PeerFens()) {
        SetUpFen(sFen.c_str(), 6);
        TChessboard& root = Root();
        if (test::ReferenceWhiteMates(root, 2) || !IsMateInThree(root)) continue;
        ++nSeen;
        EXPECT_EQ(Main(root, 5), kRegisterMate) << sFen;
        EXPECT_NE(Main(root, 3), kRegisterMate) << sFen;
        TMove m{};
        ASSERT_TRUE(FindShortForcedMateNoLookup(root, &m)) << sFen;
        EXPECT_TRUE(IsSameMove(ThreadState(root).m_MatingMove, m));
    }
    EXPECT_GT(nSeen, 0);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(RegisterVerdicts, MateInOneAndEndings) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        std::uint8_t m_nExpected;
    };
    const TCase aCases[] = {
        {"the only reply walks into a mate in one", "k7/8/1K6/8/8/8/8/7R b - -", 1},
        {"checkmated", "k6R/8/1K6/8/8/8/8/8 b - -", 1},
        {"stalemated", "k7/2Q5/1K6/8/8/8/8/8 b - -", 0},
        {"a reply that is not mated at once stays unproven", "k7/8/2K5/8/8/8/8/7R b - -", 255},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 6);
        const TChessboard before = b;
        EXPECT_EQ(AreAllBlackRepliesMatedByRegisters(b, 0), c.m_nExpected) << c.m_szName;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szName;
    }
    // No precalculated data in this build: never a capture into a known mate; false at one ply.
    TChessboard small = FromFen("k7/8/1K6/8/8/8/8/7R w - -", 1);
    EXPECT_FALSE(IsSmallMaterialNodeWithMateReply(small));
}

TEST_F(NodeMateRegister, RegisterKnowsAReplyAsNotMated) {
    SetUpFen("k7/8/2K5/8/8/8/8/6R1 w - - 0 1", 6);
    TChessboard& root = Root();
    TChessboard child = root;
    child.m_pParent = &root;
    TMove m = MakeMove(String2Square("g1"), String2Square("h1"));
    ASSERT_TRUE(MakeWhiteMove(child, m));
    EXPECT_EQ(AreAllBlackRepliesMatedByRegisters(child, 0), 255);
    // The replies that are not mated at once become known to the register as not mated.
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateLegalBlackMoves(child, aReplies);
    ASSERT_GT(n, 0);
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard reply = child;
        reply.m_pParent = &child;
        TMove r = aReplies[i];
        ASSERT_EQ(MakeBlackMove(reply, r, 0), MAKE_DONE);
        if (!IsWhiteMateInOne(reply)) m_pRegister->StoreResult(reply.m_nMoves, reply, false);
    }
    EXPECT_EQ(AreAllBlackRepliesMatedByRegisters(child, 0), 0);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

using namespace testing_oracle;

// A forcing line is a real mate within min(7, plies) plies.
TEST(ForcingMateLine, ProvesRealMates) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", 2},
    };
    const std::vector<std::string> peers = PeerFens();
    for (std::size_t i = 0; i < peers.size(); ++i) roots.emplace_back(peers[i], i % 16 == 0 ? 2 : 0);
    int nWhite = 0, nTrue = 0, nLonger = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 5 + nDepth);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            if (!b.WhiteToMove()) return;
            ++nWhite;
            const TChessboard before = b;
            const bool bLine = FindForcingMateLine(b);
            ASSERT_TRUE(SameBytes(before, b));
            if (!bLine) return;
            ++nTrue;
            if (test::ReferenceWhiteMates(b, 2)) return;
            ++nLonger;
            ASSERT_TRUE(test::ReferenceWhiteMates(b, 3)) << GetFENString(b, false);
        });
        if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(nWhite, 500);
    EXPECT_GT(nLonger, 3);
    std::printf("white nodes %d, forcing lines %d, of them longer than two moves %d\n", nWhite, nTrue, nLonger);
    TChessboard one = FromFen("k7/8/1K6/8/8/8/8/7R w - -", 1);
    EXPECT_FALSE(FindForcingMateLine(one)) << "one ply left";
}

}  // namespace
}  // namespace tarnwick
