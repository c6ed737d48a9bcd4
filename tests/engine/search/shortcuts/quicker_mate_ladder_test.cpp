// The quicker-mate probes of the plain search: answers against the reference solver on peer
// nodes, the bookkeeping they leave behind on every path, the allowance schedule, the single-move
// probe and the ladder on the Black nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/fen_root.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

// A problem whose root is a White node with nPlies plies in the pass without heuristics.
struct TLadderRoot : TFenRoot {
    TLadderRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) {
        StartSearch(2);
    }
    TSearchStatePlain& Td() { return ThreadState(*m_pNode); }
};

// Mate within nMoves moves by the reference solver, shortest first (a short mate is found
// without searching the longer trees).
bool ReferenceMatesWithin(TChessboard& node, int nMoves) {
    for (int k = 1; k <= nMoves; ++k)
        if (test::ReferenceWhiteMates(node, k)) return true;
    return false;
}

// The White move of the node written as from-to (with a promotion letter), or a zero move.
TMove FindWhiteMove(TChessboard& node, const std::string& s) {
    TMove a[kMaxMovesPerNode];
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsWhiteMan(node.m_board[sq])) n += GenerateWhiteManMoves(node, sq, a + n);
    for (int k = 0; k < n; ++k)
        if (MoveToLongAlgebraic(a[k]) == s) return a[k];
    return TMove{};
}

struct TProbeCase {
    const char* m_szName;
    bool (*m_fn)(TChessboard&);
    int m_nLimit;
    bool m_bSingleDepth;
};
const TProbeCase kProbes[] = {
    {"LookForQuickerMate<3>", LookForQuickerMate<3>, 3, false},
    {"LookForQuickerMate<5>", LookForQuickerMate<5>, 5, false},
    {"LookForQuickerMate<9>", LookForQuickerMate<9>, 9, false},
    {"LookForQuickerMate<32767>", LookForQuickerMate<32767>, 32767, false},
    {"LookForQuickerMateAtLimit<9>", LookForQuickerMateAtLimit<9>, 9, true},
};

// The White nodes of the corpus: the peer roots of up to three moves, and for the two-movers the
// positions one White move and one Black reply below (each made on the root's stack slots).
template <typename F>
void ForEachCorpusNode(F&& fn) {
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 3) continue;
        {
            TLadderRoot root(row.m_sFen, 3);
            fn(root, *root.m_pNode, row.m_sId);
        }
        if (row.m_nMoves != 2) continue;
        TLadderRoot root(row.m_sFen, 3);
        TChessboard& r = *root.m_pNode;
        TMove aWhite[kMaxMovesPerNode], aBlack[kMaxMovesPerNode];
        int nWhite = 0;
        for (int s = 0; s < 64; ++s)
            if (IsWhiteMan(r.m_board[s])) nWhite += GenerateWhiteManMoves(r, s, aWhite + nWhite);
        for (int i = 0; i < nWhite && i < 6; ++i) {
            TChessboard& child = PrepareChild(r);
            if (!MakeWhiteMove(child, aWhite[i])) continue;
            const int nBlack = GenerateLegalBlackMoves(child, aBlack);
            for (int j = 0; j < nBlack && j < 3; ++j) {
                TChessboard& grand = PrepareChild(child);
                if (MakeBlackMove(grand, aBlack[j], 1) != MAKE_DONE) continue;
                // The grandchild lives in a slot below the ones its probes write.
                fn(root, grand, row.m_sId + " " + MoveToLongAlgebraic(aWhite[i]) + " " + MoveToLongAlgebraic(aBlack[j]));
            }
        }
    }
}

// With an empty register and no allowance every true is a mate within min(N, plies) plies; in
// the pass without heuristics every false means the reference finds none within those plies.
// Each probe leaves the node byte-identical, the nesting and the allowance at 0, no start node
// named and the counter as it was.
TEST(QuickerMateLadder, ProbesAgreeWithTheReferenceSolver) {
    int nCompared = 0, nTrue = 0;
    ForEachCorpusNode([&](TLadderRoot& root, TChessboard& node, const std::string& sWhere) {
        TSearchStatePlain& td = ThreadState(node);
        for (const TProbeCase& c : kProbes) {
            node.m_ucSearchType = 2;
            TChessboard before;
            std::memcpy(&before, &node, sizeof node);
            root.m_problem.Run().m_nNodeCounter.store(41);
            const bool b = c.m_fn(node);
            const int L = std::min(c.m_nLimit, int(node.m_nMoves));
            const bool bRef = ReferenceMatesWithin(node, (L + 1) / 2);
            EXPECT_EQ(b, bRef) << c.m_szName << " at " << sWhere << " plies " << node.m_nMoves;
            EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0) << c.m_szName << " at " << sWhere;
            EXPECT_EQ(td.m_nQuickerMateNesting, 0);
            EXPECT_EQ(td.m_nQuickerMateExtraMoves, 0);
            // The node check reads the probe's start node: none may be named once the probe is over.
            EXPECT_EQ(td.m_pQuickerMateStartNode, nullptr) << c.m_szName << " at " << sWhere;
            EXPECT_EQ(root.m_problem.Run().m_nNodeCounter.load(), 41u) << c.m_szName << " at " << sWhere;
            ++nCompared;
            nTrue += b ? 1 : 0;
        }
    });
    EXPECT_GT(nCompared, 300);
    EXPECT_GT(nTrue, 50);
}

// With a register that earlier searches filled and an allowance granted on a long node, every
// true is still a mate within the node's own plies.
TEST(QuickerMateLadder, AllowanceNeverCreditsMoreThanTheNodesPlies) {
    int nTrue = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 3) continue;
        TLadderRoot root(row.m_sFen, 3);
        TChessboard& node = *root.m_pNode;
        // Fill the register with the problem's own search, then ask on 17 plies: depth 1 of
        // LookForQuickerMate<7> runs with an allowance of 8 moves.
        (void)SolveProblem(root.m_problem, TSolveRequest{});
        node.m_pSearchData->m_State.Reset(true);
        node.m_ucSearchType = 1;
        node.m_nMoves = 17;
        const bool b = LookForQuickerMate<7>(node);
        EXPECT_EQ(root.Td().m_nQuickerMateExtraMoves, 0);
        EXPECT_EQ(root.Td().m_nQuickerMateNesting, 0);
        // The register holds no entry beyond the five plies of the search that filled it, so a
        // true credited through the allowance must be a mate in three; and the allowance only
        // adds: a mate in three is found by the plain depths.
        EXPECT_EQ(b, ReferenceMatesWithin(node, 3)) << row.m_sId;
        nTrue += b ? 1 : 0;
    }
    EXPECT_GT(nTrue, 20);
}

// The allowance schedule of an outermost probe: granted at i + 6 = L on a long node, then
// shrinking by one move per depth; never where the limit reaches the node's plies.
TEST(QuickerMateLadder, AllowanceSchedule) {
    struct TCase {
        int m_nPlies, m_nLimit;
        bool m_bMayGrant;
        std::vector<int> m_vExpected;  // per depth 1, 3, 5, ...
    };
    const TCase aCases[] = {
        {21, 9, true, {0, 9, 8, 7, 6}},
        {21, 9, false, {0, 0, 0, 0, 0}},          // lone-officer rule or stored data bar it
        {7, 9, true, {0, 0, 0, 0}},               // 7 - 1 is not above 14
        {25, 25, true, std::vector<int>(13, 0)},  // at depth 19, 25 - 19 is not above 14
        {17, 7, true, {8, 7, 6, 5}},              // granted at the first depth
        {15, 7, true, {0, 0, 0, 0}},              // 15 - 1 is not above 14
    };
    for (const TCase& c : aCases) {
        const int L = std::min(c.m_nLimit, c.m_nPlies);
        std::vector<int> v;
        int a = 0;
        for (int i = 1; i <= L; i += 2) v.push_back(a = OutermostQuickerMateAllowance(a, i, L, c.m_nPlies, c.m_bMayGrant));
        EXPECT_EQ(v, c.m_vExpected) << c.m_nPlies << " plies, limit " << c.m_nLimit;
    }
}

// 1.Qf2! mates in two (three plies).
constexpr const char* kMateInTwo = "8/Q7/8/8/8/8/8/2k1K2R w K - 0 1";

// A nested probe leaves the allowance and the nesting of its caller; a stopped probe restores
// everything; limits and plies bound the depths.
TEST(QuickerMateLadder, BookkeepingOnEveryPath) {
    {  // Nested under an allowance of 3: true, and 3 stays.
        TLadderRoot root(kMateInTwo, 3);
        root.Td().m_nQuickerMateNesting = 1;
        root.Td().m_nQuickerMateExtraMoves = 3;
        EXPECT_TRUE(LookForQuickerMate<3>(*root.m_pNode));
        EXPECT_EQ(root.Td().m_nQuickerMateExtraMoves, 3);
        EXPECT_EQ(root.Td().m_nQuickerMateNesting, 1);
        EXPECT_FALSE(LookForQuickerMate<1>(*root.m_pNode));
    }
    {  // The limit cuts: three plies are needed.
        TLadderRoot root(kMateInTwo, 3);
        root.m_pNode->m_nMoves = 1;
        EXPECT_FALSE(LookForQuickerMate<9>(*root.m_pNode));
        root.m_pNode->m_nMoves = 0;
        EXPECT_FALSE(LookForQuickerMate<32767>(*root.m_pNode));  // no depth runs
        EXPECT_EQ(root.m_pNode->m_nMoves, 0);
        root.m_pNode->m_nMoves = 3;
        EXPECT_TRUE(LookForQuickerMate<32767>(*root.m_pNode));
        EXPECT_EQ(root.Td().m_nQuickerMateNesting, 0);
    }
    {  // Stopped: false, and the node and the words as they were.
        TLadderRoot root(kMateInTwo, 3);
        TChessboard before;
        std::memcpy(&before, root.m_pNode, sizeof before);
        root.m_pNode->m_pSearchData->m_State.m_ucStopFlag.store(2);
        root.Td().m_nQuickerMateNesting = 2;
        root.Td().m_nQuickerMateExtraMoves = 5;
        EXPECT_FALSE(LookForQuickerMate<5>(*root.m_pNode));
        EXPECT_EQ(std::memcmp(&before, root.m_pNode, sizeof before), 0);
        EXPECT_EQ(root.Td().m_nQuickerMateNesting, 2);
        EXPECT_EQ(root.Td().m_nQuickerMateExtraMoves, 5);
        root.m_pNode->m_pSearchData->m_State.m_ucStopFlag.store(0);
    }
}

// What other threads count while a probe runs stays in the problem's counter; only the probe's
// own count is taken back.
TEST(QuickerMateLadder, OtherThreadsCountsSurviveAProbe) {
    // A four-mover has no mate in one, so the probe reaches a Black node; the thread is held
    // there (stop flag 1) until the other thread has counted.
    const std::vector<test::TDirectmateRow> aRows = test::PeerTable();
    const auto it = std::find_if(aRows.begin(), aRows.end(), [](const test::TDirectmateRow& r) { return r.m_nMoves == 4; });
    ASSERT_NE(it, aRows.end());
    TLadderRoot root(it->m_sFen, 4);
    root.m_problem.Run().m_nNodeCounter.store(1000);
    auto& stopFlag = root.m_pNode->m_pSearchData->m_State.m_ucStopFlag;
    stopFlag.store(1);
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        root.m_problem.Run().m_nNodeCounter.fetch_add(500);
        stopFlag.store(0);
    });
    (void)LookForQuickerMate<5>(*root.m_pNode);
    other.join();
    EXPECT_EQ(root.m_problem.Run().m_nNodeCounter.load(), 1500u);
    EXPECT_EQ(root.Td().m_nQuickerMateNesting, 0);
}

// After one White move every legal reply is mated within the plies left, as the reference sees
// it (a mate at once counts, a stalemate does not): every White move of a few small problems,
// with the stalemating queen move among them.
TEST(QuickerMateLadder, MoveQuickerMate) {
    int nTrue = 0, nFalse = 0;
    for (const char* szFen : {kMateInTwo, "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", "7k/8/6K1/8/8/8/8/R7 w - - 0 1"}) {
        TLadderRoot root(szFen, 2);
        TChessboard& node = *root.m_pNode;
        TMove a[kMaxMovesPerNode];
        int n = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (IsWhiteMan(node.m_board[sq])) n += GenerateWhiteManMoves(node, sq, a + n);
        for (int k = 0; k < n; ++k) {
            TChessboard child = node;
            child.m_pParent = &node;
            TMove m = a[k];
            bool bRef = false;
            if (MakeWhiteMove(child, m)) {
                TMove aBlack[kMaxMovesPerNode];
                const int nBlack = GenerateLegalBlackMoves(child, aBlack);
                bRef = nBlack > 0 || child.IsBlackInCheck();
                for (int j = 0; j < nBlack && bRef; ++j) {
                    TChessboard grand = child;
                    grand.m_pParent = &child;
                    bRef = MakeBlackMove(grand, aBlack[j], 1) == MAKE_DONE && test::ReferenceWhiteMates(grand, 1);
                }
            }
            EXPECT_EQ(IsMoveQuickerMate(node, a[k]), bRef) << szFen << " " << MoveToLongAlgebraic(a[k]);
            EXPECT_EQ(root.Td().m_nQuickerMateNesting, 0);
            (bRef ? nTrue : nFalse) += 1;
        }
    }
    EXPECT_GT(nTrue, 2);
    EXPECT_GT(nFalse, 20);
    // Qc7 stalemates: false although no reply escapes.
    TLadderRoot root("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 2);
    EXPECT_FALSE(IsMoveQuickerMate(*root.m_pNode, FindWhiteMove(*root.m_pNode, "c1c7")));
}

// A king move off the first rank after which every reply is mated within the plies left, as the
// reference solver sees it; Heur as before afterwards.
TEST(QuickerMateLadder, WhiteKingMoveWithQuickerMate) {
    int nTrue = 0, nCompared = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 2) continue;
        TLadderRoot root(row.m_sFen, 2);
        TChessboard& node = *root.m_pNode;
        bool bRef = false;
        TMove a[16];
        const int n = GenerateWhiteKingMoves(node, node.m_cWhiteKingFile, node.m_cWhiteKingRank, a);
        for (int k = 0; k < n && !bRef; ++k) {
            if (a[k].m_to < 8) continue;
            TChessboard child = node;
            child.m_pParent = &node;
            if (!MakeWhiteMove(child, a[k])) continue;
            TMove aBlack[kMaxMovesPerNode];
            const int nBlack = GenerateLegalBlackMoves(child, aBlack);
            bool bAll = nBlack > 0 || child.IsBlackInCheck();
            for (int j = 0; j < nBlack && bAll; ++j) {
                TChessboard grand = child;
                grand.m_pParent = &child;
                bAll = MakeBlackMove(grand, aBlack[j], 1) == MAKE_DONE && test::ReferenceWhiteMates(grand, 1);
            }
            bRef = bAll;
        }
        node.Heur = 0x8000000;
        EXPECT_EQ(HasWhiteKingMoveWithQuickerMate(node), bRef) << row.m_sId;
        EXPECT_EQ(node.Heur, 0x8000000u);
        nTrue += bRef ? 1 : 0;
        ++nCompared;
    }
    EXPECT_GT(nCompared, 30);
    EXPECT_GT(nTrue, 0);
}

// The automatic limits of the worked cases.
TEST(QuickerMateLadder, AutomaticLimits) {
    {  // Nine plies, no heuristics: start 8, the cap at 11 keeps it.
        TLadderRoot root("8/8/8/8/8/2k5/8/2K2Q1R w - - 0 1", 5);
        root.m_pNode->m_nMoves = 9;
        root.m_pNode->m_nRootMoves = 9;
        root.m_pNode->m_usNodeFlags &= std::uint16_t(~4);
        EXPECT_EQ(AutomaticQuickerMateLimit(*root.m_pNode, true), 8);
    }
    {  // A 25-ply root under the one-colour heuristic, queen and rook: 13, halved to 7.
        TLadderRoot root("8/8/8/8/8/2k5/8/2K2Q1R w - - 0 1", 13);
        root.m_pNode->Heur = 0x8;
        root.m_pNode->m_shPositionTraits = 0;
        root.m_pNode->m_usNodeFlags &= std::uint16_t(~(4 | 0x200));
        EXPECT_EQ(root.m_pNode->m_nMoves, 25);
        EXPECT_EQ(AutomaticQuickerMateLimit(*root.m_pNode, true), 7);
    }
    {  // The problem's depth replaces the automatic limit: "#4" is 7 plies, the mate in two found.
        TLadderRoot root(kMateInTwo, 5);
        root.m_problem.m_nLFQMDepth = 7;
        EXPECT_TRUE(LookForQuickerMateAuto(*root.m_pNode));
        root.m_problem.m_nLFQMDepth = 1;
        EXPECT_FALSE(LookForQuickerMateAuto(*root.m_pNode));
        EXPECT_EQ(root.Td().m_nQuickerMateNesting, 0);
    }
}

// The Black nodes' ladder with the automatic depth stops four plies short of the node (still
// probing), in problems of every length.
TEST(QuickerMateLadder, TheLadderStopsShortOfTheNode) {
    struct TCase {
        int m_nPlies, m_nRootPlies;
        bool m_bMate;  // the mate in two found by the ladder
    };
    const TCase aCases[] = {
        {5, 11, false},  // depths up to 1: the mate in two is left to the node's search
        {7, 11, true},   // depths up to 3
        {5, 13, false},  // a seven-mover: depths up to 1 as well
        {7, 13, true},   // depths up to 3
        {7, 21, true},   // an eleven-mover alike
        {5, 21, false},
        {5, 5, false},   // the problem's own root
    };
    for (const TCase& c : aCases) {
        TLadderRoot root(kMateInTwo, 5);
        TChessboard& node = *root.m_pNode;
        node.m_nMoves = std::uint16_t(c.m_nPlies);
        node.m_nRootMoves = std::uint16_t(c.m_nRootPlies);
        node.m_usNodeFlags &= std::uint16_t(~NODE_FLAG_CONSTRUCTED);  // as below the root: no cap by the flag
        EXPECT_EQ(ProbeQuickerMateLadder(node), c.m_bMate) << c.m_nPlies << " plies, root " << c.m_nRootPlies;
        EXPECT_EQ(root.Td().m_nQuickerMateNesting, 0);
        EXPECT_EQ(node.m_nMoves, c.m_nPlies);
    }
}

// The queen promotions of a pawn on the 7th rank: push, captures, none that exposes the king.
TEST(QuickerMateLadder, QueenPromotions) {
    struct TCase {
        const char* m_szFen;
        const char* m_szSquare;
        std::vector<std::string> m_vExpected;
    };
    const TCase aCases[] = {
        {"1r1n3k/2P5/8/8/8/8/8/K7 w - - 0 1", "c7", {"c7c8q", "c7b8q", "c7d8q"}},
        {"2r4k/2P5/8/8/8/8/8/K7 w - - 0 1", "c7", {}},                   // blocked, nothing to take
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", "c7", {}},                         // no pawn there
        {"1n5k/1KP4r/8/8/8/8/8/8 w - - 0 1", "c7", {}},                  // pinned along the rank
        {"1n5k/2P5/3K4/8/8/8/7b/8 w - - 0 1", "c7", {}},                 // in check, none answers it
        {"1n1b3k/2P1K3/8/8/8/8/8/8 w - - 0 1", "c7", {"c7d8q"}},         // takes the checking bishop
    };
    for (const TCase& c : aCases) {
        TLadderRoot root(c.m_szFen, 2);
        TMove a[3];
        const int nSq = (c.m_szSquare[0] - 'a') + 8 * (c.m_szSquare[1] - '1');
        const int n = ListQueenPromotions(*root.m_pNode, a, nSq);
        std::vector<std::string> v;
        for (int k = 0; k < n; ++k) v.push_back(MoveToLongAlgebraic(a[k]));
        EXPECT_EQ(v, c.m_vExpected) << c.m_szFen;
    }
}

// The geometry of the rook-and-queen probe.
TEST(QuickerMateLadder, ExtraProbeGeometry) {
    // Black rook a4 (guarded by the b5 pawn), White knight a6, White pawn c5 blocked by c6 with
    // nothing to take, White pawn e5 blocked by e6 but able to take d6.
    TLadderRoot root("7k/8/N1p1pp2/1pP1P3/r7/8/8/7K w - - 0 1", 2);
    const TChessboard& b = *root.m_pNode;
    struct TCase {
        int m_nFf, m_nFr, m_nTf, m_nTr, m_nCost;
    };
    const TCase aCases[] = {
        {0, 0, 0, 7, 9},  // a1-a8: the guarded rook 8, the knight 1
        {0, 0, 0, 3, 0},  // a1-a4: the rook stands on the end square, which is excluded
        {2, 0, 2, 7, 9},  // c1-c8: the blocked pawn c5 8, the black pawn c6 1 (unguarded)
        {4, 0, 4, 7, 2},  // e1-e8: the pawn e5 can take f6, so 1; the black pawn e6 1
        {7, 7, 7, 7, 0},  // no line at all
    };
    for (const TCase& c : aCases)
        EXPECT_EQ(CountPathObstacleCost(b, c.m_nFf, c.m_nFr, c.m_nTf, c.m_nTr), c.m_nCost)
            << c.m_nFf << c.m_nFr << "-" << c.m_nTf << c.m_nTr;
    EXPECT_EQ(PathCostFromBlackKing(b, 5, 5), 0);          // f6, two squares from h8
    EXPECT_TRUE(IsNearBlackKingLine(b, 6, 1));              // g2: on a file next to the king, open
    EXPECT_FALSE(IsNearBlackKingLine(b, 3, 3));             // d4: off both lines
}

// Fewer than 11 plies: no candidate is tried. Otherwise every true is a mate within 11 plies, and
// the probe leaves the node and the thread's words as they were.
TEST(QuickerMateLadder, ExtraProbeIsSound) {
    int nTrue = 0, nRows = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        // Small positions only: each candidate costs a nine-ply probe per reply.
        const std::string sPlacement = row.m_sFen.substr(0, row.m_sFen.find(' '));
        const auto nMen = std::count_if(sPlacement.begin(), sPlacement.end(), [](char c) { return std::isalpha(c) != 0; });
        if (row.m_nMoves > 2 || nMen > 7 || ++nRows > 25) continue;
        TLadderRoot root(row.m_sFen, 5);  // 9 plies
        TChessboard& node = *root.m_pNode;
        EXPECT_FALSE(QuickerMateExtraProbe(node));
        node.m_nMoves = 11;
        node.m_nRootMoves = 11;
        TChessboard before;
        std::memcpy(&before, &node, sizeof before);
        const bool b = QuickerMateExtraProbe(node);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << row.m_sId;
        EXPECT_EQ(root.Td().m_nQuickerMateNesting, 0);
        if (b) {
            EXPECT_TRUE(ReferenceMatesWithin(node, 6)) << row.m_sId;
            ++nTrue;
        }
    }
    EXPECT_GT(nTrue, 3);
}

// The forcing moves of the follow-up: each gives check or, after a Black pass, lets White mate
// within two moves (the reference solver's view); no move twice.
TEST(QuickerMateLadder, ForcingMovesCheckOrThreaten) {
    int nMoves = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 3) continue;
        TLadderRoot root(row.m_sFen, 3);
        TChessboard& node = *root.m_pNode;
        TMove a[kMaxMovesPerNode];
        const int n = CollectForcingWhiteMoves(node, a);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < i; ++j) EXPECT_FALSE(IsSameMove(a[i], a[j])) << row.m_sId;
            TChessboard child = node;
            child.m_pParent = &node;
            TMove m = a[i];
            ASSERT_TRUE(MakeWhiteMove(child, m)) << row.m_sId;
            if (child.IsBlackInCheck()) continue;
            TChessboard pass;
            MakeBlackPassChild(child, pass);
            EXPECT_TRUE(ReferenceMatesWithin(pass, 2)) << row.m_sId << " " << MoveToLongAlgebraic(a[i]);
            ++nMoves;
        }
    }
    EXPECT_GT(nMoves, 20);
}

// The forcing-capture follow-up on long nodes: every true is a real mate, found by the reference
// solver within the plies (small solvable positions, so the short mate is found first).
TEST(QuickerMateLadder, ForcingCaptureFollowUpIsSound) {
    int nTrue = 0, nRows = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        const std::string sPlacement = row.m_sFen.substr(0, row.m_sFen.find(' '));
        const auto nMen = std::count_if(sPlacement.begin(), sPlacement.end(), [](char c) { return std::isalpha(c) != 0; });
        if (row.m_nMoves > 3 || row.m_keysUci.empty() || nMen > 7 || ++nRows > 20) continue;
        TLadderRoot root(row.m_sFen, 10);  // 19 plies
        TChessboard& node = *root.m_pNode;
        TChessboard before;
        std::memcpy(&before, &node, sizeof before);
        const bool b = ForcingCaptureFollowUp(node);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << row.m_sId;
        EXPECT_EQ(root.Td().m_nQuickerMateNesting, 0);
        if (b) {
            EXPECT_TRUE(ReferenceMatesWithin(node, row.m_nMoves)) << row.m_sId;
            ++nTrue;
        }
    }
    EXPECT_GE(nTrue, 0);
    // Constructed: Rxh8 mates. A capture already on the board at the search root is judged there:
    // the undefended knight far from the king is not taken then.
    struct TCase {
        const char* m_szFen;
        bool m_bRootIsNode;
        bool m_bExpected;
    };
    const TCase aCases[] = {
        {"k6n/p1K5/8/8/8/8/8/7R w - - 0 1", false, true},
        {"k6n/p1K5/8/8/8/8/8/7R w - - 0 1", true, false},
        {"k7/p1K5/8/8/8/8/8/7R w - - 0 1", false, false},  // the mate takes nothing
    };
    for (const TCase& c : aCases) {
        TLadderRoot root(c.m_szFen, 10);
        root.Td().m_pRootNode = c.m_bRootIsNode ? root.m_pNode : nullptr;
        EXPECT_EQ(ForcingCaptureFollowUp(*root.m_pNode), c.m_bExpected) << c.m_szFen << (c.m_bRootIsNode ? " at the root" : "");
    }
}

}  // namespace
}  // namespace tarnwick
