// Rules of the root detection decided from material and the kings alone: the Black king that may
// not fall back against minor pieces whose pawns cannot simply promote, and the small White force
// against a king off the edge.
#include <gtest/gtest.h>

#include "core/heuristic_flags.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using TNode = test_heuristics::TSearchRoot;

TEST(DetectionRules, BlackKingMayNotRecede) {
    const struct {
        const char* m_szFen;
        bool m_bExpected;
        const char* m_szWhy;
    } kCases[] = {
        {"8/6p1/4pp2/5k2/3K4/4P3/8/2B1N3 w - -", true, "minor pieces, the blocked pawn, kings two apart"},
        {"8/6p1/4pp2/5k2/3K4/4P3/P7/2B1N3 w - -", false, "the a-pawn runs to promotion"},
        {"8/6p1/4pp2/5k2/8/2K1P3/8/2B1N3 w - -", false, "the kings three apart"},
        {"8/6p1/4pp2/5k2/3K4/4P3/8/2R1N3 w - -", false, "a White rook"},
        {"7r/6p1/4pp2/5k2/3K4/4P3/8/2B1N3 w - -", false, "a Black rook"},
    };
    for (const auto& c : kCases) {
        TChessProblem problem;
        TNode n(c.m_szFen, 11);
        n.m_node.m_pProblem = &problem;
        (void)DetectSpecialHeuristics(n.m_node);
        EXPECT_EQ((n.m_node.Heur & SH_DONTRECEDEBLACKKING) != 0, c.m_bExpected) << c.m_szWhy;
        n.m_node.m_pProblem = nullptr;
    }
}


// Off the edge, with no White pawn about to promote, a lone rook keeps every White man; a pawn
// that runs to promotion leaves the rule out.
TEST(DetectionRules, SmallForceOffTheEdge) {
    const struct {
        const char* m_szFen;
        bool m_bExpected;
        const char* m_szWhy;
    } kCases[] = {
        {"8/1p6/1Kp5/2P5/pk6/3p4/P2P4/2R5 w - -", true, "a lone rook, the pawns held"},
        {"8/1p5P/1Kp5/2P5/pk6/3p4/P2P4/2R5 w - -", false, "the h-pawn promotes"},
    };
    for (const auto& c : kCases) {
        TChessProblem problem;
        TNode n(c.m_szFen, 5);
        n.m_node.m_pProblem = &problem;
        (void)DetectSpecialHeuristics(n.m_node);
        EXPECT_EQ((n.m_node.Heur & SH_DONTLOSEANYFIGURES) != 0, c.m_bExpected) << c.m_szWhy;
        n.m_node.m_pProblem = nullptr;
    }
}


// A lone White man besides the king: the search under the root's set runs in safe mode.
TEST(DetectionRules, SafeModeForALoneWhiteMan) {
    const struct {
        const char* m_szFen;
        int m_nSafeMode;
    } kCases[] = {
        {"k7/pppppp2/8/8/8/8/8/K6R w - -", 1},
        {"k7/pppppp2/8/8/8/8/8/K5RR w - -", 0},
    };
    for (const auto& c : kCases) {
        TChessProblem problem;
        TNode n(c.m_szFen, 7);
        n.m_node.m_pProblem = &problem;
        (void)DetectSpecialHeuristics(n.m_node);
        EXPECT_EQ(int(problem.m_bSafeMode), c.m_nSafeMode) << c.m_szFen;
        n.m_node.m_pProblem = nullptr;
    }
}


// Two free Black pawns side by side against minor pieces: traits bit 0x40 and the pair's left
// file; a White pawn beside the pair (or a White man below it) spoils it.
TEST(DetectionRules, FreeBlackPawnPair) {
    const struct {
        const char* m_szFen;
        bool m_bPair;
        const char* m_szWhy;
    } kCases[] = {
        {"8/8/1k6/8/8/3pp3/8/K1B5 w - -", true, "d3 and e3 run free"},
        {"8/8/1k6/8/8/3pp3/5P2/K1B5 w - -", false, "a White pawn on the f-file"},
        {"8/8/1k6/8/8/3pp3/8/K2B4 w - -", false, "the bishop stands below the d-pawn"},
        {"8/8/1k6/8/8/3p4/8/K1B5 w - -", false, "a single pawn"},
    };
    for (const auto& c : kCases) {
        TChessProblem problem;
        TNode n(c.m_szFen, 11);
        n.m_node.m_pProblem = &problem;
        const std::uint16_t usTraits = DetectSpecialHeuristics(n.m_node);
        EXPECT_EQ((usTraits & TRAITS_FREE_PAWN_PAIR) != 0, c.m_bPair) << c.m_szWhy;
        if (c.m_bPair) {
            EXPECT_EQ(n.Td().m_ucFreePawnPairFile, 3) << c.m_szWhy;
        }
        n.m_node.m_pProblem = nullptr;
    }
}


// A king in the middle against a rook or a few minor pieces (few men, long problem): the lone rook
// is kept while Black's pawns are stuck; a White pawn that promotes ends the rule; the king may
// not fall back while its pawns beside the White king are covered.
TEST(DetectionRules, KingInTheMiddle) {
    const struct {
        const char* m_szFen;
        std::uint32_t m_uSet;
        std::uint32_t m_uClear;
        const char* m_szWhy;
    } kCases[] = {
        {"8/8/3p4/3k4/8/8/8/R3K3 w - -", SH_SAVEQUEENROOK, 0, "the d6 pawn cannot move"},
        {"8/P7/3p4/3k4/8/8/8/R3K3 w - -", 0, SH_SAVEQUEENROOK, "the a-pawn promotes"},
        {"8/8/8/3k4/2p5/2K5/8/2B1N3 w - -", SH_DONTRECEDEBLACKKING, 0, "c4 is covered by its king"},
        {"8/8/8/3k4/8/1pK5/8/2B1N3 w - -", 0, SH_DONTRECEDEBLACKKING, "b3 stands alone"},
        // Kings near: not while a White pawn runs out of the king's reach beside a White piece.
        {"8/8/8/3k4/8/8/P7/K1B5 w - -", 0, SH_AREKINGSNEAR, "the a-pawn runs"},
        {"8/8/3p4/3k4/8/3P4/8/K1B5 w - -", SH_AREKINGSNEAR, 0, "the d-pawn is stopped"},
    };
    for (const auto& c : kCases) {
        TChessProblem problem;
        TNode n(c.m_szFen, 11);
        n.m_node.m_pProblem = &problem;
        (void)DetectSpecialHeuristics(n.m_node);
        EXPECT_EQ(n.m_node.Heur & c.m_uSet, c.m_uSet) << c.m_szWhy;
        EXPECT_EQ(n.m_node.Heur & c.m_uClear, 0u) << c.m_szWhy;
        n.m_node.m_pProblem = nullptr;
    }
}

}  // namespace
}  // namespace tarnwick
