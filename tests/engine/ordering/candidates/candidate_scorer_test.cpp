// The trial-based scorer of White's lists only orders: forced onto White nodes of perft trees and
// peer problems with Heur 0, its count covers exactly the legal moves (as a set) at the front and
// the node is byte-identical afterwards. Also the entry tree's routes, the verdicts (stalemate, repetition,
// mate, the proved marks), the key-figure rule at and below the root, and the arithmetic of the
// final order (the offset decrement that must not wrap a 0 into a dropped move).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "engine/ordering/white_scorer/candidate_board_tests.h"
#include "engine/ordering/candidates/candidate_scorer.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"
#include "core/fen.h"

namespace tarnwick {
namespace {

std::set<std::string> LegalWhiteMoves(TChessboard& node, const TMove* pMoves, int nCount) {
    std::set<std::string> keys;
    for (int i = 0; i < nCount; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = pMoves[i];
        if (MakeWhiteMove(child, m)) keys.insert(MoveToLongAlgebraic(pMoves[i]));
    }
    return keys;
}

// Scores the node's list on the trial-based route; the count must cover exactly the legal moves,
// the node must be byte-identical and the thread's flag raised.
int CheckCoverage(TChessboard& node, const std::string& sWhere) {
    SCOPED_TRACE(sWhere);
    TMove aList[kMoveListCapacity + 8];
    const int nCount = GenerateAllWhiteMoves(node, aList);
    const std::set<std::string> legal = LegalWhiteMoves(node, aList, nCount);
    TMove aScored[kMoveListCapacity + 8];
    std::copy(aList, aList + nCount, aScored);
    const TChessboard before = node;
    std::uint8_t ucProved = 0;
    const int r = ScoreCandidatesByTrial(node, nCount, aScored, &ucProved, TCandidateScorerInput{});
    EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
    EXPECT_EQ(ThreadState(node).m_bSpecialScorerActive, 1);
    if (r < 0) return 1;  // the root fallback: the general scorer orders the node
    std::multiset<std::string> in, out;
    for (int i = 0; i < nCount; ++i) in.insert(MoveToLongAlgebraic(aList[i]) + "/" + std::to_string(aList[i].PromotionKind()));
    for (int i = 0; i < nCount; ++i) out.insert(MoveToLongAlgebraic(aScored[i]) + "/" + std::to_string(aScored[i].PromotionKind()));
    EXPECT_EQ(in, out);
    EXPECT_EQ(r, int(legal.size()));
    std::set<std::string> kept;
    for (int i = 0; i < r && i < nCount; ++i) kept.insert(MoveToLongAlgebraic(aScored[i]));
    EXPECT_EQ(kept, legal);
    for (int i = r; i < nCount; ++i) EXPECT_EQ(std::uint8_t(aScored[i].m_score), kCandidateDropped);
    int nMarked = 0;
    for (int i = 0; i < nCount; ++i) nMarked += (aScored[i].m_promotion & MOVE_MARK_WHITE) != 0;
    EXPECT_LE(nMarked, int(ucProved)) << "every mark is counted";
    return 1;
}

// A White node of a tree moved into a slot of its own, with Heur 0.
TChessboard& OwnSlot(TFenRoot& root, const TChessboard& tree) {
    TChessboard& white = root.m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
    white = tree;
    white.m_ucSearchType = 2;
    white.Heur = 0;
    white.HeurParams = ComputeHeurParams(white);
    return white;
}

TEST(CandidateScorer, CoverageOnPerftTrees) {
    const char* aFens[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                           "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1",
                           "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                           "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"};
    int nNodes = 0, nSeen = 0;
    for (const char* szFen : aFens) {
        TFenRoot root(szFen, 3);
        root.StartSearch(2);
        ForEachTreeNode(*root.m_pNode, 2, [&](TChessboard& tree) {
            if (!tree.WhiteToMove() || nSeen++ % 13 != 0) return;
            TChessboard& white = OwnSlot(root, tree);
            // Every other node with the closed-position trait, whose rules read more of the board.
            if (nSeen % 2 == 0) white.m_shPositionTraits = std::uint16_t(white.m_shPositionTraits | 0x4000);
            nNodes += CheckCoverage(white, std::string(szFen) + " node " + std::to_string(nSeen));
        });
    }
    EXPECT_GT(nNodes, 40);
}

TEST(CandidateScorer, CoverageOnPeerNodes) {
    int nNodes = 0, nSeen = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        TFenRoot root(row.m_sFen, std::max(row.m_nMoves, 2));
        root.StartSearch(2);
        nNodes += CheckCoverage(*root.m_pNode, row.m_sId);
        ForEachTreeNode(*root.m_pNode, 2, [&](TChessboard& tree) {
            if (!tree.WhiteToMove() || tree.m_pParent == nullptr || nSeen++ % 97 != 0) return;
            nNodes += CheckCoverage(OwnSlot(root, tree), row.m_sId + " node " + std::to_string(nSeen));
        });
    }
    EXPECT_GT(nNodes, 300);
}

// The same through ScoreWhiteMoves with the setting on: the entry tree chooses the route where it
// does, and the legal moves stay in front either way.
TEST(CandidateScorer, CoverageThroughTheWhiteScorer) {
    SetCandidateScorerEnabled(true);
    struct TBack {
        ~TBack() { SetCandidateScorerEnabled(kCandidateScorerDefault); }
    } back;
    int nChosen = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        TFenRoot root(row.m_sFen, std::max(row.m_nMoves, 2));
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        nChosen += IsCandidateScorerChosen(node, false);
        TMove aList[kMoveListCapacity + 8];
        const int nCount = GenerateAllWhiteMoves(node, aList);
        const std::set<std::string> legal = LegalWhiteMoves(node, aList, nCount);
        int nMate = 0;
        std::uint8_t ucProved = 0;
        const int r = ScoreWhiteMoves(node, nCount, aList, &nMate, &ucProved, false, nullptr);
        EXPECT_EQ(nMate, 0);
        std::set<std::string> kept;
        for (int i = 0; i < r; ++i) kept.insert(MoveToLongAlgebraic(aList[i]));
        EXPECT_EQ(kept, legal) << row.m_sId;
    }
    EXPECT_GT(nChosen, 10);
}

TEST(CandidateScorer, EntryTreeRoutes) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bChosen; };
    const TRow aRows[] = {
        {"pawn route: bishop off the promotion square's colour", "8/8/1p6/p3k3/8/P7/P7/2B3K1 w - - 0 1", true},
        {"pawn route: bishop on the promotion square's colour", "8/8/1p6/p3k3/8/P7/P7/3B2K1 w - - 0 1", false},
        {"two rooks", "8/8/8/4k3/8/8/8/R3K2R w - - 0 1", true},
        {"a queen and a bishop, the king on the edge near White's", "4k3/8/4K3/8/8/8/8/3Q1B2 w - - 0 1", true},
        {"a queen and a bishop, the king free in the centre", "8/8/8/4k3/8/4K3/8/3Q1B2 w - - 0 1", false},
        {"a lone queen far from a free king", "8/8/8/4k3/8/8/Q7/6K1 w - - 0 1", false},
        {"a lone queen against the king on the edge: the lone-queen mode", "4k3/8/4K3/8/8/8/8/3Q4 w - - 0 1", false},
        {"a lone rook, the king on the edge near White's king", "4k3/8/4K3/8/8/8/8/R7 w - - 0 1", true},
        {"a lone rook against a king with many flights", "8/8/8/4k3/8/8/8/R5K1 w - - 0 1", false},
        {"a lone knight against a free king", "8/8/8/4k3/8/8/8/1N4K1 w - - 0 1", false},
        {"bishop and knight", "8/8/8/4k3/8/8/8/1NB3K1 w - - 0 1", true},
        {"no officer", "8/8/8/4k3/8/8/P7/6K1 w - - 0 1", false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(2);
        EXPECT_EQ(IsCandidateScorerChosen(*root.m_pNode, false), r.m_bChosen) << r.m_szWhat;
    }
    // Few plies left without two heavy pieces: the general scorer.
    TFenRoot root("8/8/8/4k3/8/8/8/1NB3K1 w - - 0 1", 5);
    root.StartSearch(2);
    EXPECT_FALSE(IsCandidateScorerChosen(*root.m_pNode, true));
}

std::uint8_t ByteOf(const TMove* pMoves, int n, const std::string& s) {
    for (int i = 0; i < n; ++i)
        if (MoveToLongAlgebraic(pMoves[i]) == s) return std::uint8_t(pMoves[i].m_score);
    throw std::runtime_error("no move " + s);
}

TEST(CandidateScorer, MateStalemateAndProvedMarks) {
    // Qc8 mates, Qc7 stalemates, Qc2 lets the king out.
    TFenRoot root("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 3);
    root.StartSearch(2);
    TMove aList[] = {MakeMove(2, 50), MakeMove(2, 10), MakeMove(2, 58)};
    std::uint8_t ucProved = 0;
    const int r = ScoreCandidatesByTrial(*root.m_pNode, 3, aList, &ucProved, TCandidateScorerInput{});
    EXPECT_EQ(r, 3);
    EXPECT_EQ(MoveToLongAlgebraic(aList[0]), "c1c8");
    EXPECT_EQ(ByteOf(aList, 3, "c1c8"), 0);
    EXPECT_EQ(ByteOf(aList, 3, "c1c7"), kCandidateToBack) << "a stalemate goes to the back but is kept";
    EXPECT_NE(aList[0].m_promotion & MOVE_MARK_WHITE, 0) << "the mating move is marked";
    int nMarked = 0;
    for (const TMove& m : aList) nMarked += (m.m_promotion & MOVE_MARK_WHITE) != 0;
    EXPECT_EQ(ucProved, nMarked) << "once per marked move";
    for (const TMove& m : aList) {
        if (MoveToLongAlgebraic(m) == "c1c7") {
            EXPECT_EQ(m.m_promotion & MOVE_MARK_WHITE, 0);
        }
    }
    // In one-colour play mode 1 a stalemating move is scored like any other.
    TFenRoot one("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 3);
    one.StartSearch(2);
    one.m_pNode->Heur = SH_ONECOLORPLAYPOSSIBLE;
    one.m_pNode->m_ucLineState = std::uint8_t((one.m_pNode->m_ucLineState & ~LINE_STATE_ONE_COLOR_MASK) | 1);
    TMove aOne[] = {MakeMove(2, 50)};
    ucProved = 0;
    EXPECT_EQ(ScoreCandidatesByTrial(*one.m_pNode, 1, aOne, &ucProved, TCandidateScorerInput{}), 1);
    EXPECT_NE(std::uint8_t(aOne[0].m_score), kCandidateToBack);
}

// Plays the line (e2e4 form) from node into the node stack and returns the last node.
TChessboard& PlayLine(TChessboard& node, const std::vector<std::string>& line) {
    TChessboard* p = &node;
    for (const std::string& s : line) {
        TMove aMoves[kMoveListCapacity + 8];
        const int n = p->WhiteToMove() ? GenerateAllWhiteMoves(*p, aMoves) : GenerateBlackReplyList(*p, aMoves);
        const TMove* pFound = std::find_if(aMoves, aMoves + n, [&](const TMove& m) { return MoveToLongAlgebraic(m) == s; });
        if (pFound == aMoves + n) throw std::runtime_error("no move " + s);
        TChessboard& child = PrepareChild(*p);
        TMove m = *pFound;
        const bool bMade = p->WhiteToMove() ? MakeWhiteMove(child, m) != 0 : MakeBlackMove(child, m, 0) != MAKE_REFUSED;
        if (!bMade) throw std::runtime_error("refused " + s);
        p = &child;
    }
    return *p;
}

// A move back into the position four plies up goes behind every computed score (254) when the
// node's repetition test is on, and stays kept; with the test off it is scored like the others.
TEST(CandidateScorer, RepetitionGoesToTheBackAndStays) {
    struct TRow { bool m_bTestOn; bool m_bToBack; };
    const TRow aRows[] = {{true, true}, {false, false}};
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_bTestOn ? "repetition test on" : "repetition test off");
        TFenRoot root("k7/8/8/8/8/8/1B6/K7 w - - 0 1", 5);
        root.StartSearch(2);
        TChessboard& node = PlayLine(*root.m_pNode, {"b2c3", "a8b8", "a1a2", "b8a8"});
        node.m_ucSearchType = 2;
        node.Heur = 0;
        node.HeurParams = ComputeHeurParams(node);
        const TChessboard before = node;
        TMove aList[] = {MakeMove(8, 0), MakeMove(18, 27), MakeMove(8, 17)};  // a2a1 (repeats), c3d4, a2b3
        TCandidateScorerInput in;
        in.m_bRepetitionTestEnabled = r.m_bTestOn;
        std::uint8_t ucProved = 0;
        EXPECT_EQ(ScoreCandidatesByTrial(node, 3, aList, &ucProved, in), 3) << "the repeating move is kept";
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
        EXPECT_EQ(ByteOf(aList, 3, "a2a1") == kCandidateToBack, r.m_bToBack);
        EXPECT_NE(ByteOf(aList, 3, "c3d4"), kCandidateToBack);
        if (r.m_bToBack) {
            EXPECT_EQ(MoveToLongAlgebraic(aList[2]), "a2a1");
        }
    }
}

TEST(CandidateScorer, OneMoveListAndRefusedMoves) {
    TFenRoot root("7k/8/8/8/8/8/r7/R5K1 w - - 0 1", 3);
    root.StartSearch(2);
    std::uint8_t ucProved = 0;
    TMove aOne[] = {MakeMove(6, 7)};  // Kh1
    EXPECT_EQ(ScoreCandidatesByTrial(*root.m_pNode, 1, aOne, &ucProved, TCandidateScorerInput{}), 1);
    TMove aIllegal[] = {MakeMove(6, 14)};  // Kg2 into the rook's rank: refused, dropped
    EXPECT_EQ(ScoreCandidatesByTrial(*root.m_pNode, 1, aIllegal, &ucProved, TCandidateScorerInput{}), 0);
    EXPECT_EQ(std::uint8_t(aIllegal[0].m_score), kCandidateDropped);
    TMove aTwo[] = {MakeMove(6, 14), MakeMove(6, 7)};
    EXPECT_EQ(ScoreCandidatesByTrial(*root.m_pNode, 2, aTwo, &ucProved, TCandidateScorerInput{}), 1);
    EXPECT_EQ(MoveToLongAlgebraic(aTwo[0]), "g1h1");
}

TEST(CandidateScorer, KeyFigureRuleAtAndBelowTheRoot) {
    // The key rook on a1 faces the Black king on a8 through a pawn; a1-b1 leaves the file, a1-a5 keeps it.
    TFenRoot root("k7/p7/8/8/8/8/7P/R5K1 w - - 0 1", 5);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    node.Heur = SH_KEYWHITEFIGURE;
    node.HeurParams = ComputeHeurParams(node);
    ThreadState(node).m_cKeyFigureSquare = 0;
    TMove aRoot[] = {MakeMove(0, 1), MakeMove(0, 32), MakeMove(15, 23)};
    std::uint8_t ucProved = 0;
    EXPECT_EQ(ScoreCandidatesByTrial(node, 3, aRoot, &ucProved, TCandidateScorerInput{}), 3);
    EXPECT_EQ(ByteOf(aRoot, 3, "a1b1"), kCandidateRootKeyFigure) << "kept at the root";
    // Below the root the same move is dropped and not counted.
    TChessboard& below = OwnSlot(root, node);
    below.Heur = SH_KEYWHITEFIGURE;
    below.HeurParams = ComputeHeurParams(below);
    below.m_nRootMoves = std::uint16_t(below.m_nMoves + 2);
    TMove aBelow[] = {MakeMove(0, 1), MakeMove(0, 32), MakeMove(15, 23)};
    ucProved = 0;
    EXPECT_EQ(ScoreCandidatesByTrial(below, 3, aBelow, &ucProved, TCandidateScorerInput{}), 2);
    EXPECT_EQ(ByteOf(aBelow, 3, "a1b1"), kCandidateDropped);
    EXPECT_EQ(MoveToLongAlgebraic(aBelow[2]), "a1b1");
}

TEST(CandidateScorer, StoredScoreBytes) {
    struct TRow { int m_nScore; std::uint8_t m_ucOffset, m_ucDtz, m_ucExpected; };
    const TRow aRows[] = {
        {0, 0, 255, 0},    {5, 2, 255, 7},   {300, 0, 255, 253}, {-1, 0, 255, 0},  // a negative key is 0, not 255
        {-40, 2, 255, 0},  {7, 0, 0, 0},     {7, 0, 1, 0},       {7, 0, 2, 0},     // dtz 0..2: factor 0
        {7, 0, 3, 7},      {7, 1, 11, 24},
    };
    for (const TRow& r : aRows)
        EXPECT_EQ(CandidateScoreByte(r.m_nScore, r.m_ucOffset, r.m_ucDtz), r.m_ucExpected)
            << r.m_nScore << " " << int(r.m_ucOffset) << " " << int(r.m_ucDtz);
}

TEST(CandidateScorer, UnmatchedOffsetKeepsAZeroMoveFirstAndKept) {
    // Offset 2, nothing matched: a move scored 0 must stay first and inside the count.
    TMove aList[] = {MakeMove(1, 2, 0, 5), MakeMove(3, 4, 0, 0), MakeMove(5, 6, 0, std::int8_t(kCandidateDropped)),
                     MakeMove(7, 8, 0, std::int8_t(kCandidateToBack)), MakeMove(9, 10, 0, std::int8_t(kCandidateRejected)),
                     MakeMove(11, 12, 0, std::int8_t(kCandidateRootKeyFigure))};
    LowerUnmatchedCandidateScores(aList, 6);
    SortCandidatesByScore(aList, 6);
    const int n = CountKeptCandidates(aList, 6);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(aList[0].m_from, 3);
    EXPECT_EQ(std::uint8_t(aList[0].m_score), 0);
    EXPECT_EQ(std::uint8_t(aList[1].m_score), 4);
    EXPECT_EQ(std::uint8_t(aList[2].m_score), kCandidateRootKeyFigure);
    EXPECT_EQ(std::uint8_t(aList[3].m_score), kCandidateRejected);
    EXPECT_EQ(std::uint8_t(aList[4].m_score), kCandidateToBack);
    EXPECT_EQ(std::uint8_t(aList[5].m_score), kCandidateDropped);
}

TEST(CandidateScorer, SkipWorstCutOfTheKeptCount) {
    EXPECT_EQ(SkipWorstWhiteMovesCount(30), 25);
    EXPECT_EQ(SkipWorstWhiteMovesCount(35), 28);
    // Through the scorer: a node with more than 25 legal moves under the cut.
    TFenRoot root("6k1/8/8/8/8/3Q4/8/R3K2R w - - 0 1", 5);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    TMove aList[kMoveListCapacity + 8];
    const int nCount = GenerateAllWhiteMoves(node, aList);
    const int nLegal = int(LegalWhiteMoves(node, aList, nCount).size());
    ASSERT_GT(nLegal, 30);
    node.Heur = SH_SKIPWORSTWHITEMOVES;
    node.HeurParams = ComputeHeurParams(node);
    std::uint8_t ucProved = 0;
    EXPECT_EQ(ScoreCandidatesByTrial(node, nCount, aList, &ucProved, TCandidateScorerInput{}),
              SkipWorstWhiteMovesCount(nLegal));
}

TEST(CandidateScorer, FreeSquaresOnARay) {
    struct TRow { const char* m_szFen; int f, r, df, dr; int m_nExpected; };
    const TRow aRows[] = {
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 1, 1, 0, 0, 0},    // no step: nothing, and the walk ends
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 1, 1, 1, 1, 6},    // c3 .. h8: the king's own control is not asked
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 1, 1, 2, 1, 3},    // d2 f3 h4: the steps jump
        {"7k/8/8/8/3r4/8/8/K7 w - - 0 1", 0, 3, 1, 0, 1},  // the rook controls its rank but its own square
        {"7k/8/8/8/2p5/8/8/K7 w - - 0 1", 0, 2, 1, 0, 7},  // an undefended pawn's control does not count
        {"7k/8/8/1p6/2p5/8/8/K7 w - - 0 1", 0, 2, 1, 0, 5},  // defended, it does: b3 and d3 are not free
    };
    for (const TRow& t : aRows) {
        TFenRoot root(t.m_szFen, 3);
        EXPECT_EQ(CountFreeSquaresOnRay(*root.m_pNode, t.f, t.r, t.df, t.dr), t.m_nExpected) << t.m_szFen << " " << t.df << t.dr;
    }
}

TEST(CandidateBoardTests, EdgesAndDiagonals) {
    struct TRow { const char* m_szFen; std::uint8_t m_ucSide; };
    const TRow aSides[] = {
        {"8/8/8/8/8/8/8/k5K1 w - - 0 1", 255},   // a corner
        {"8/8/8/8/k7/8/8/6K1 w - - 0 1", 1},     // a4: the a-file
        {"8/8/8/8/8/8/1k6/6K1 w - - 0 1", 255},  // b2: next to a corner
        {"8/8/8/8/8/8/4k3/6K1 w - - 0 1", 0},    // e2: one rank above the first
        {"8/8/8/7k/8/8/8/6K1 w - - 0 1", 3},     // h5: the h-file
        {"8/8/8/4k3/8/8/8/6K1 w - - 0 1", 255},  // the centre
    };
    for (const TRow& r : aSides) {
        TFenRoot root(r.m_szFen, 3);
        EXPECT_EQ(BlackKingEdgeSide(*root.m_pNode), r.m_ucSide) << r.m_szFen;
    }
    TFenRoot h5("8/8/8/7k/8/8/8/6K1 w - - 0 1", 3);
    EXPECT_EQ(IsFarAlongEdge(*h5.m_pNode, 63, 2), 1) << "h8 is three ranks from h5";
    EXPECT_EQ(IsFarAlongEdge(*h5.m_pNode, 47, 2), 0) << "h6";
    EXPECT_EQ(IsFarAlongEdge(*h5.m_pNode, 47, 0), 1);
    TFenRoot centre("8/8/8/4k3/8/8/8/6K1 w - - 0 1", 3);
    EXPECT_EQ(IsFarAlongEdge(*centre.m_pNode, 0, 1), 255);

    // Runs towards the king on e5 and away from it.
    TFenRoot run("8/8/8/4k3/8/8/8/6K1 w - - 0 1", 3);
    EXPECT_EQ(CountEmptyDiagonalRun(*run.m_pNode, 18), 3) << "c3: d4, then b2 and a1";
    EXPECT_EQ(CountEmptyDiagonalRun(*run.m_pNode, 0), 3) << "a1: b2 c3 d4 up to the king, nothing behind the corner";
    EXPECT_EQ(CountEmptyDiagonalRun(*run.m_pNode, 36), 0) << "the king's own square";
}

TEST(CandidateBoardTests, PawnsOnFiles) {
    TFenRoot root("K6k/8/3p4/3P4/1p6/1N6/8/8 w - - 0 1", 3);
    const TChessboard& b = *root.m_pNode;
    EXPECT_TRUE(IsBlackPawnBlockedOnFile(b, 3)) << "d6 stands on d5";
    EXPECT_TRUE(IsBlackPawnBlockedOnFile(b, 1)) << "b4 stands on the knight";
    EXPECT_FALSE(IsBlackPawnBlockedOnFile(b, 4));
    bool bBetween = false;
    EXPECT_EQ(NearestPawnBelow(b, 3, 7, &bBetween), 5);
    EXPECT_FALSE(bBetween);
    bBetween = false;
    EXPECT_EQ(NearestPawnBelow(b, 1, 7, &bBetween), 3);
    bBetween = false;
    EXPECT_EQ(NearestPawnBelow(b, 1, 3, &bBetween), 0) << "the knight below is no pawn";
    EXPECT_TRUE(bBetween);
    EXPECT_TRUE(IsFileBelowFree(b, 62)) << "g8 down to g1: empty and not attacked";
    EXPECT_FALSE(IsFileBelowFree(b, 60)) << "e8: the pawn on d5 attacks e6";
    EXPECT_FALSE(IsFileBelowFree(b, 43)) << "d6: d5 holds a pawn";
    EXPECT_FALSE(IsFileBelowFree(b, 48)) << "a7: the knight attacks a5 and a1";
}

TEST(CandidateBoardTests, CheckHittingTheLoneBlackOfficer) {
    // Positions after the check (Black to move): the queen on d5 checks the king on g8 and hits
    // the knight on b3.
    struct TRow { const char* m_szWhat; const char* m_szFen; std::uint8_t m_ucMan; int m_nTo; bool m_bExpected; };
    const TRow aRows[] = {
        {"the knight far from its king, undefended", "6k1/8/8/3Q4/8/1n6/8/6K1 b - -", WHITE_QUEEN, 35, true},
        {"a Black pawn defends the knight", "6k1/8/8/3Q4/2p5/1n6/8/6K1 b - -", WHITE_QUEEN, 35, false},
        {"two Black officers", "6k1/8/8/3Q4/8/1n6/8/b5K1 b - -", WHITE_QUEEN, 35, false},
        {"a rook on d5 does not reach b3", "6k1/8/8/3R4/8/1n6/8/6K1 b - -", WHITE_ROOK, 35, false},
        // The knight on a6 two steps from its king on c8: the king's way lies over b7 alone.
        {"two steps from the king, b7 uncovered", "2k5/8/n7/8/8/8/8/Q5K1 b - -", WHITE_QUEEN, 0, false},
        {"two steps from the king, the bishop covers b7", "2k5/8/n7/8/4B3/8/8/Q5K1 b - -", WHITE_QUEEN, 0, true},
    };
    for (const TRow& r : aRows) {
        TChessboard b;
        bool bMismatch = false, bEp = false;
        ASSERT_TRUE(ParseFEN(b, r.m_szFen, bMismatch, bEp)) << r.m_szWhat;
        EXPECT_EQ(CheckAlsoHitsLoneBlackOfficer(b, r.m_ucMan, r.m_nTo), r.m_bExpected) << r.m_szWhat;
    }
}

TEST(CandidateBoardTests, DoubleStepAnsweredBeside) {
    // Positions after White's double step (Black to move); the reply comes from beside the pawn.
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nTo, m_nReplyFrom, m_nReplyTo; bool m_bExpected; };
    const TRow aRows[] = {
        {"d4 takes e3 en passant, c4 runs free", "4k3/8/8/8/2PpP3/8/8/4K3 b - e3", 28, 27, 20, true},
        {"the other side: f4 takes, g4 runs free", "4k3/8/8/8/4PpP1/8/8/4K3 b - e3", 28, 29, 20, true},
        {"c6 is held", "4k3/8/2p5/8/2PpP3/8/8/4K3 b - e3", 28, 27, 20, false},
        {"no White pawn further out", "4k3/8/8/8/3pP3/8/8/4K3 b - e3", 28, 27, 20, false},
        {"the reply comes from another rank", "4k3/8/8/3p4/2P1P3/8/8/4K3 b - e3", 28, 35, 27, false},
        {"a4 takes b3: nothing beyond the a-file", "4k3/8/8/8/pP6/8/8/4K3 b - b3", 25, 24, 17, false},
        {"h4 beside a4 is no neighbour", "4k3/8/8/8/P6p/8/8/4K3 b - a3", 24, 31, 22, false},
    };
    for (const TRow& r : aRows) {
        TChessboard b;
        bool bMismatch = false, bEp = false;
        ASSERT_TRUE(ParseFEN(b, r.m_szFen, bMismatch, bEp)) << r.m_szWhat;
        TMove reply{};
        reply.m_from = std::uint8_t(r.m_nReplyFrom);
        reply.m_to = std::uint8_t(r.m_nReplyTo);
        EXPECT_EQ(IsDoubleStepAnsweredBesideFreePawn(b, r.m_nTo, reply), r.m_bExpected) << r.m_szWhat;
    }
}

TEST(CandidateBoardTests, FootOfTheFirstBlackPawnFile) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bExpected; int m_nBase; };
    const TRow aRows[] = {
        {"bishop, rook and knight bear on a1", "4k3/7p/8/8/3B4/pN4K1/8/7R w - -", true, 0},
        {"two men are not enough", "4k3/7p/8/8/3B4/p5K1/8/7R w - -", false, 0},
        {"a man on b1 blocks the rook", "4k3/7p/8/8/3B4/pN4K1/8/1n5R w - -", false, 0},
        {"the king on a2 does not count", "4k3/7p/8/8/3B4/p7/K7/7R w - -", false, 0},
        {"no Black pawn", "4k3/8/8/8/3B4/1N4K1/8/7R w - -", false, -1},
    };
    for (const TRow& r : aRows) {
        TChessboard b;
        bool bMismatch = false, bEp = false;
        ASSERT_TRUE(ParseFEN(b, r.m_szFen, bMismatch, bEp)) << r.m_szWhat;
        int nBase = -1;
        EXPECT_EQ(IsFirstBlackPawnFileBaseCovered(b, &nBase), r.m_bExpected) << r.m_szWhat;
        EXPECT_EQ(nBase, r.m_nBase) << r.m_szWhat;
    }
}

TEST(CandidateBoardTests, PiecesHeldOnGuardSquares) {
    // Black: a knight on b8 listed on the guard list and a rook beside its king on a7.
    TFenRoot root("kn6/r7/8/8/8/8/8/6QK w - - 0 1", 5);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    TDLFUList& list = ThreadState(node).m_DLFU;
    list.m_aucSquares[0] = 57;
    list.m_ucCount = 1;
    node.DLFUSquares[0] = 57;
    EXPECT_TRUE(AreBlackPiecesHeldOnDLFUSquares(node));
    // A rook away from its king is not held.
    TFenRoot away("kn6/8/8/8/r7/8/8/6QK w - - 0 1", 5);
    away.StartSearch(2);
    ThreadState(*away.m_pNode).m_DLFU = list;
    away.m_pNode->DLFUSquares[0] = 57;
    EXPECT_FALSE(AreBlackPiecesHeldOnDLFUSquares(*away.m_pNode));
    // The line above the node: Qg1-g8 arrived on g8, not on h8.
    TChessboard child;
    CopyChild(child, node);
    TMove m = MakeMove(6, 62);
    ASSERT_TRUE(MakeWhiteMove(child, m));
    EXPECT_FALSE(IsSquareUntouchedByLine(child, 62));
    EXPECT_TRUE(IsSquareUntouchedByLine(child, 63));
    EXPECT_TRUE(IsSquareUntouchedByLine(node, 62)) << "nothing above the root";
}

}  // namespace
}  // namespace tarnwick
