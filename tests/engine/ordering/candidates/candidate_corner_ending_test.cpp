// The special scorer's rook-pair corner ending and the small board tests its closing rules ask:
// which rooks fence the king in, which corner they close, how many of its lines the minor piece
// holds; the rook swap of White's last two moves, the quick playability test and the edge square
// only knights guard. Then the corner analysis that a move first shows: every move is scored
// again, and the count and the proved marks stay those of one pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/ordering/white_scorer/candidate_board_tests.h"
#include "engine/ordering/candidates/candidate_corner_ending.h"
#include "engine/ordering/candidates/candidate_scorer.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(CornerEnding, RooksThatFenceTheKing) {
    struct TRow { const char* m_szFen; int m_nFencing; bool m_bEnding; const char* m_szWhat; };
    const TRow aRows[] = {
        {"k7/8/8/8/8/8/1R6/4K2R w - - 0 1", 1, false, "b2's file is open to b8; no minor pieces: not the ending"},
        {"k6n/8/8/8/8/8/1R6/2B1K2R w - - 0 1", 1, true, "the same rook with one minor piece a side"},
        {"k6n/1R6/8/8/8/8/8/2B1K2R w - - 0 1", 0, false, "on b7, next to the king and undefended, it does not count"},
        {"k6n/1R6/8/8/8/8/8/1R2K1B1 w - - 0 1", 1, true, "b7 defended by the rook behind it counts; b1, shut in behind it, not"},
        {"k6n/8/8/8/n7/8/1R6/4K2R w - - 0 1", 0, false, "a Black knight attacks b2 (the rook on h1 is far)"},
        {"7n/1k6/8/8/8/8/R7/2B1K2R w - - 0 1", 1, false, "b7 is in the corner block but off the edge"},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        EXPECT_EQ(CountRooksFencingBlackKing(*root.m_pNode), r.m_nFencing) << r.m_szWhat;
        EXPECT_EQ(IsRookPairCornerEnding(*root.m_pNode), r.m_bEnding) << r.m_szWhat;
    }
}

TEST(CornerEnding, EdgeFindersShareTheRook) {
    // A rook on the first rank beside a king on the second: the edge rank at once, the rook byte
    // untouched.
    {
        TFenRoot root("8/8/8/8/8/6b1/k7/1R2K1RB w - - 0 1", 5);
        std::uint8_t ucRook = 255;
        EXPECT_EQ(FindRookEdgeRank(*root.m_pNode, &ucRook), 0);
        EXPECT_EQ(ucRook, 255);
    }
    // King a8, Black knight h8 on the king's rank: the rank is the king's own; the b2 rook names the
    // a-file and is written into the shared byte.
    {
        TFenRoot root("k6n/8/8/8/8/8/1R6/2B1K2R w - - 0 1", 5);
        std::uint8_t ucRook = 255;
        EXPECT_EQ(FindRookEdgeRank(*root.m_pNode, &ucRook), 7);
        EXPECT_EQ(FindRookEdgeFile(*root.m_pNode, &ucRook), 0);
        EXPECT_EQ(ucRook, 9);
        // The same rook already taken by the other finder: nothing left for the file.
        std::uint8_t ucTaken = 9;
        EXPECT_EQ(FindRookEdgeFile(*root.m_pNode, &ucTaken), 255);
    }
    // A man on the corner file between the king and the rook's rank blocks it; one on the rook's
    // own square of that file does not.
    {
        TFenRoot root("k6n/8/8/8/8/8/pR6/2B1K2R w - - 0 1", 5);
        std::uint8_t ucRook = 255;
        EXPECT_EQ(FindRookEdgeFile(*root.m_pNode, &ucRook), 0);
    }
    {
        TFenRoot root("k6n/8/8/p7/8/8/1R6/2B1K2R w - - 0 1", 5);
        std::uint8_t ucRook = 255;
        EXPECT_EQ(FindRookEdgeFile(*root.m_pNode, &ucRook), 255);
    }
}

TEST(CornerEnding, CornerLinesOfTheMinorPiece) {
    struct TRow { const char* m_szFen; int f, r, m_nLines; };
    const TRow aRows[] = {
        {"k6n/8/8/8/8/8/8/3BK1RR w - - 0 1", 0, 7, 1},  // d1 reaches a4 only: the a-file, not the eighth rank
        {"k2B3n/8/8/8/8/8/8/4K1RR w - - 0 1", 0, 7, 2}, // on the eighth rank, and a5 in one move
        {"k6n/8/8/8/8/8/8/4KNRR w - - 0 1", 0, 7, 0},   // a knight on f1: five files and seven ranks away
        {"k6n/8/8/8/8/2N5/8/4K1RR w - - 0 1", 0, 7, 1}, // c3: within two files
        {"k6n/8/8/8/3N4/8/8/4K1RR w - - 0 1", 0, 7, 0}, // d4: three files and three ranks away
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        EXPECT_EQ(CountCornerLinesOfMinor(*root.m_pNode, r.f, r.r), r.m_nLines) << r.m_szFen;
    }
}

TEST(CandidateBoardTests, PlayabilityOfAWhiteMove) {
    struct TRow { const char* m_szFen; int nFrom, nTo; bool m_bPlayable; };
    const TRow aRows[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 3, true},     // Ra1-d1: the line is free
        {"4k3/8/8/8/8/8/8/RN2K3 w - - 0 1", 0, 3, false},   // the knight stands between
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 0, 7, false},   // onto a White man
        {"3rk3/8/8/8/8/8/8/4K3 w - - 0 1", 4, 3, false},    // the king steps into the rook's file
        {"4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", 12, 29, false},  // the pinned knight leaves the file
        {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", 12, 20, true},   // the pinned rook keeps to the file
        {"6k1/8/8/8/8/8/8/N3K3 w - - 0 1", 0, 17, true},    // nothing beyond a1 on the king's rank
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 3);
        EXPECT_EQ(IsWhiteMovePlayable(*root.m_pNode, MakeMove(r.nFrom, r.nTo)), r.m_bPlayable) << r.m_szFen;
    }
}

TEST(CandidateBoardTests, EdgeSquaresGuardedByKnightsAlone) {
    struct TRow { const char* m_szFen; int nSq; bool m_bGuarded; };
    const TRow aRows[] = {
        {"7k/8/8/8/8/8/2n5/4K3 w - - 0 1", 0, true},    // a1: the c2 knight only, far from the king
        {"7k/8/8/8/8/8/2n5/r3K3 w - - 0 1", 1, false},  // b1 also seen by the rook
        {"7k/8/8/8/8/8/8/4K3 w - - 0 1", 0, false},     // nobody guards a1
        {"8/8/8/8/8/8/k1n5/4K3 w - - 0 1", 0, false},   // next to the king, undefended
        {"8/8/8/8/8/8/k1n5/3RK3 w - - 0 1", 0, true},   // next to the king, defended by the rook
        {"7k/8/8/8/4n3/8/8/4K3 w - - 0 1", 29, false},  // f4 is no edge square
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 3);
        EXPECT_EQ(IsEdgeSquareKnightGuarded(*root.m_pNode, r.nSq), r.m_bGuarded) << r.m_szFen << " " << r.nSq;
    }
}

TEST(CandidateBoardTests, RookSwapOfTheLastTwoWhiteMoves) {
    // White played Rd8-a8, then Ra1-d1 (the rooks swapped files along their ranks); Black went
    // h6-h7 and back.
    TFenRoot root("R7/8/7k/8/8/8/8/3RK3 w - - 0 1", 5);
    TChessboard aLine[4];
    for (TChessboard& b : aLine) b = *root.m_pNode;
    aLine[0].m_lastMove = MakeMove(59, 56);  // Rd8-a8
    aLine[1].m_lastMove = MakeMove(47, 55);  // Kh6-h7
    aLine[1].m_pParent = &aLine[0];
    aLine[2].m_lastMove = MakeMove(0, 3);    // Ra1-d1
    aLine[2].m_pParent = &aLine[1];
    aLine[3].m_lastMove = MakeMove(55, 47);
    aLine[3].m_pParent = &aLine[2];
    EXPECT_EQ(FindWhiteRookSwap(aLine[3]), 56 * 256 + 3);
    // Along different lines: no swap.
    aLine[0].m_lastMove = MakeMove(40, 56);  // Ra6-a8 along the file
    EXPECT_EQ(FindWhiteRookSwap(aLine[3]), 0);
    // Too short a line.
    EXPECT_EQ(FindWhiteRookSwap(aLine[2]), 0);
}

// Rh2-b2 first shows the ending (the b-file fences the king, the knight on the king's rank, the
// a-file free): every move is scored again under the corner analysis. The count still covers the
// legal moves, the proved count is that of one pass, and the node keeps only the analysis' bit.
TEST(CandidateScorer, CornerAnalysisRestartScoresOnce) {
    TFenRoot root("k6n/8/8/8/8/7R/7R/2B1K3 w - - 0 1", 5);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    ASSERT_FALSE(IsRookPairCornerEnding(node));
    TMove aList[kMoveListCapacity + 8];
    const int nCount = GenerateAllWhiteMoves(node, aList);
    std::set<std::string> legal;
    for (int i = 0; i < nCount; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aList[i];
        if (MakeWhiteMove(child, m)) legal.insert(MoveToLongAlgebraic(aList[i]));
    }
    const TChessboard before = node;
    std::uint8_t ucProved = 0;
    const int n = ScoreCandidatesByTrial(node, nCount, aList, &ucProved, TCandidateScorerInput{});
    ASSERT_EQ(n, int(legal.size()));
    std::set<std::string> kept;
    int nMarked = 0;
    for (int i = 0; i < n; ++i) {
        kept.insert(MoveToLongAlgebraic(aList[i]));
        nMarked += (aList[i].m_promotion & MOVE_MARK_WHITE) != 0;
    }
    EXPECT_EQ(kept, legal);
    EXPECT_EQ(ucProved, nMarked);
    EXPECT_NE(node.m_usNodeFlags & 0x200, 0) << "the corner analysis stands at the node";
    TChessboard after = node;
    after.m_usNodeFlags = before.m_usNodeFlags;
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(TChessboard)), 0);
}

// What the scorer's entry steps found reaches the closing rules: a move of the key figure from
// safety weighs more (by 4); in the king's march the approach step goes first and other quiet
// moves wait.
std::uint8_t ScoreOf(const char* szFen, const TCandidateScorerInput& in, const std::string& sMove) {
    TFenRoot root(szFen, 5);
    root.StartSearch(2);
    TMove aList[kMoveListCapacity + 8];
    const int nCount = GenerateAllWhiteMoves(*root.m_pNode, aList);
    std::uint8_t ucProved = 0;
    const int n = ScoreCandidatesByTrial(*root.m_pNode, nCount, aList, &ucProved, in);
    for (int i = 0; i < n; ++i)
        if (MoveToLongAlgebraic(aList[i]) == sMove) return std::uint8_t(aList[i].m_score);
    ADD_FAILURE() << sMove << " not kept";
    return 255;
}

TEST(CandidateScorer, EntryStepsReachTheRules) {
    const char* szFen = "1k6/1p6/8/8/8/8/P6P/1R4K1 w - - 0 1";
    const TCandidateScorerInput plain;
    TCandidateScorerInput key;
    key.m_ucKeyFigureSquare = 1;
    const int nPlain = ScoreOf(szFen, plain, "b1b5");
    ASSERT_LT(nPlain, 240);
    EXPECT_EQ(ScoreOf(szFen, key, "b1b5"), nPlain + 4);
    key.m_bKeyFigureAttacked = true;
    EXPECT_EQ(ScoreOf(szFen, key, "b1b5"), std::max(nPlain - 4, 0)) << "attacked, and Black cannot take it on b5";
    EXPECT_EQ(ScoreOf(szFen, key, "h2h3"), ScoreOf(szFen, plain, "h2h3")) << "other men are not the key figure";

    TCandidateScorerInput march;
    march.m_bKingMarchMode = true;
    march.m_ucKingApproachStep = 14;  // g2
    EXPECT_EQ(ScoreOf(szFen, march, "g1g2"), 0);
    EXPECT_EQ(ScoreOf(szFen, march, "g1f2"), ScoreOf(szFen, plain, "g1f2") + 1);
}

// Heuristic-driven rules on one node: the lone queen's captures go first while the queen is to be
// kept, and a move that gives the man kept on the main diagonal more room goes to the back.
TEST(CandidateScorer, LoneQueenCapturesAndTheMainDiagonal) {
    {
        TFenRoot root("8/8/8/4k3/8/8/2p5/K2Q4 w - - 0 1", 5);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        TMove aPlain[] = {MakeMove(3, 10), MakeMove(3, 11)};
        std::uint8_t ucProved = 0;
        ASSERT_EQ(ScoreCandidatesByTrial(node, 2, aPlain, &ucProved, TCandidateScorerInput{}), 2);
        const std::uint8_t ucPlain = MoveToLongAlgebraic(aPlain[0]) == "d1c2" ? std::uint8_t(aPlain[0].m_score)
                                                                              : std::uint8_t(aPlain[1].m_score);
        node.Heur = SH_SAVEQUEENROOK;
        node.HeurParams = ComputeHeurParams(node);
        TMove aKept[] = {MakeMove(3, 10), MakeMove(3, 11)};
        ucProved = 0;
        ASSERT_EQ(ScoreCandidatesByTrial(node, 2, aKept, &ucProved, TCandidateScorerInput{}), 2);
        EXPECT_EQ(MoveToLongAlgebraic(aKept[0]), "d1c2");
        EXPECT_LE(std::uint8_t(aKept[0].m_score), 2);
        EXPECT_GT(ucPlain, 2) << "without the heuristic the capture is scored as any move";
    }
    {
        // The bishop on b2 is kept on the long diagonal; d4-d5 opens the diagonal to the king.
        TFenRoot root("7k/8/8/8/3P4/8/1b6/R3K3 w - - 0 1", 5);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        node.Heur = SH_DONTLEAVEMAINDIAGONAL;
        node.HeurParams = ComputeHeurParams(node);
        ThreadState(node).m_ucMainDiagonalSquare = 9;
        TMove aList[] = {MakeMove(27, 35), MakeMove(4, 12)};
        std::uint8_t ucProved = 0;
        ASSERT_EQ(ScoreCandidatesByTrial(node, 2, aList, &ucProved, TCandidateScorerInput{}), 2);
        EXPECT_EQ(MoveToLongAlgebraic(aList[1]), "d4d5");
        EXPECT_GE(std::uint8_t(aList[1].m_score), 244);
        EXPECT_LE(std::uint8_t(aList[0].m_score), 244);
    }
}

}  // namespace
}  // namespace tarnwick
