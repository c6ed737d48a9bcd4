// The presets of known problems: the tables, the keywords one by one (malformed square lists
// refused), and the tables as the problem record reaches them.
#include "engine/heuristics/detection/predefined_heuristics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/search/main/search_engine.h"
#include "core/fen.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using testing_oracle::FromFen;

struct TRoot {
    TChessProblem m_problem;
    TChessboard m_node;
    TRoot(const char* szFen, int nPlies) : m_node(FromFen(szFen, nPlies)) {
        AttachSearchData(m_node);
        m_node.m_pProblem = &m_problem;
        m_node.m_ucSearchType = 1;
    }
    ~TRoot() { FreeSearchData(m_node); }
};

TEST(PredefinedTables, SizesAndMembership) {
    EXPECT_EQ(PredefinedHeuristicsCount(), 17u);
    EXPECT_EQ(KnownSolutionsCount(), 73u);
    EXPECT_EQ(PositionHintsCount(), 34u);
    // Every preset key is a built-in position, also the three without a known solution.
    int nWithoutSolution = 0;
    for (const char* sz : {"8/4p2k/3pB2p/3p1K1p/2pB3P/2P5/8/7n", "8/p2p1p1p/p7/8/p3R3/5p2/1n5p/b4K1k",
                           "8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn", "6Q1/8/8/5r2/2p5/4K3/7p/7k"}) {
        EXPECT_TRUE(IsBuiltInPosition(sz)) << sz;
        EXPECT_FALSE(PredefinedHeuristicKeywords(sz).empty()) << sz;
        if (!HasKnownSolutionEntry(sz)) ++nWithoutSolution;
    }
    EXPECT_EQ(nWithoutSolution, 2);
    EXPECT_FALSE(IsBuiltInPosition("8/8/8/8/8/8/8/k1K5"));
    // Only two keys carry their solution line; the line is the table's, byte for byte.
    const auto vLines = KnownSolutionLines("3Q4/r1pP4/n3p3/BNprpbR1/4kbN1/1P3pP1/1nR2p2/5B1K");
    ASSERT_EQ(vLines.size(), 1u);
    EXPECT_EQ(vLines[0], "1. Qd8-f8 ");
    EXPECT_TRUE(KnownSolutionLines("8/8/8/8/7R/7P/6p1/2B1K1kb").empty());
    EXPECT_TRUE(HasKnownSolutionEntry("8/8/8/8/7R/7P/6p1/2B1K1kb"));
    // The hints belong to one problem and come in ascending order of the position.
    const auto vHints = PositionHints("8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn");
    ASSERT_EQ(vHints.size(), 34u);
    EXPECT_TRUE(std::is_sorted(vHints.begin(), vHints.end()));
    EXPECT_TRUE(PositionHints("8/8/8/8/8/8/8/k1K5").empty());
    // The entry with two keywords visits them in byte order.
    const auto vTwo = PredefinedHeuristicKeywords("4n3/4K3/3BpNp1/1R1bP3/pPPk1pr1/2R3pQ/2PPr2n/q4Bb1");
    ASSERT_EQ(vTwo.size(), 2u);
    EXPECT_EQ(vTwo[0], "AssertBKS(strict)");
    EXPECT_EQ(vTwo[1], "LFQMDepth(#3)");
}

struct TKeywordCase {
    const char* m_szKeyword;
    std::uint32_t m_uHeurBefore;
    std::uint32_t m_uHeurAfter;
    int m_nLFQMDepth;      // the problem's quicker-mate depth afterwards
    int m_nSafeMode;
    int m_nStrictBKS;      // -1: not looked at
};

const TKeywordCase kKeywordCases[] = {
    {"LFQMDepth(#4)", 0, 0, 7, 0, -1},
    {"LFQMDepth(9)", 0, 0, 9, 0, -1},
    {"LFQMDepth(#0)", 0, 0, -1, 0, -1},
    {"LFQMDepth(0)", 0, 0, -1, 0, -1},
    {"LFQMDepth(#4", 0, 0, 99, 0, -1},  // no closing parenthesis: ignored
    {"SafeMode", 0, 0, 99, 1, -1},
    {"safemode", 0, 0, 99, 1, -1},     // the one keyword compared without case
    {"extedge", SH_KEEPKINGONTHEEDGE, SH_KEEPKINGONTHEEDGE, 99, 0, -1},
    {"ExtEdge", SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED, SH_KEEPKINGWITHINEXTEDGE, 99, 0, -1},
    {"AssertBKS(strict)", SH_KEEPKINGONTHEEDGE, SH_ASSERTBLACKKINGSURROUNDED, 99, 0, 1},
    {"AssertBKS", SH_KEEPKINGWITHINEXTEDGE, SH_ASSERTBLACKKINGSURROUNDED, 99, 0, 0},
    {"assertbks", 0, 0, 99, 0, -1},
    {"DontLetKingMove", SH_ASSERTBLACKKINGSURROUNDED, SH_KEEPKINGONTHEEDGE, 99, 0, -1},
    {"DontLetPromotedQueenMove NO", SH_DONTLETPROMOTEDQUEENMOVE, 0, 99, 0, -1},
    {"DontLetPromotedQueenMove", 0, SH_DONTLETPROMOTEDQUEENMOVE, 99, 0, -1},
};

class PresetKeyword : public testing::TestWithParam<TKeywordCase> {};

TEST_P(PresetKeyword, AppliesItsEffect) {
    const TKeywordCase& c = GetParam();
    TRoot root("k7/8/2K5/8/8/8/8/1Q6 w - -", 13);
    root.m_problem.m_nLFQMDepth = 99;
    root.m_node.Heur = c.m_uHeurBefore;
    ThreadState(root.m_node).m_bStrictAssertBKS = 7;
    ApplyPredefinedKeyword(root.m_node, c.m_szKeyword);
    EXPECT_EQ(root.m_node.Heur, c.m_uHeurAfter);
    EXPECT_EQ(root.m_problem.m_nLFQMDepth, c.m_nLFQMDepth);
    EXPECT_EQ(int(root.m_problem.m_bSafeMode), c.m_nSafeMode);
    if (c.m_nStrictBKS >= 0) {
        EXPECT_EQ(int(ThreadState(root.m_node).m_bStrictAssertBKS), c.m_nStrictBKS);
    }
}

INSTANTIATE_TEST_SUITE_P(Keywords, PresetKeyword, testing::ValuesIn(kKeywordCases));

TEST(PresetKeyword, GuardSquaresPawnsFirstEachOnce) {
    TRoot root("7k/8/8/3p4/8/8/8/K7 w - -", 13);
    ApplyPredefinedKeyword(root.m_node, "DLFU(e4,d5,e4)");
    const TDLFUList& list = ThreadState(root.m_node).m_DLFU;
    ASSERT_EQ(list.m_ucCount, 2);
    EXPECT_EQ(list.m_aucSquares[0], String2Square("d5"));
    EXPECT_EQ(list.m_aucSquares[1], String2Square("e4"));
    EXPECT_NE(root.m_node.Heur & SH_DONTLETFIGUREUNBLOCK, 0u);
}

TEST(PresetKeyword, MalformedSquaresAreRefusedAndAddNothing) {
    const struct {
        const char* m_szKeyword;
        const char* m_szText;
    } kCases[] = {
        {"DLFU(e9)", "Invalid square description at index 1: e9"},
        // A letter beyond h is no file (it would silently name a square of another file).
        {"DLFU(i1)", "Invalid square description at index 0: i1"},
        {"DLFU(a1, z3)", "Invalid square description at index 4: a1, z3"},
        {"DLFU(c)", "Invalid square description at index 1: c"},
    };
    for (const auto& c : kCases) {
        TRoot root("7k/8/8/3p4/8/8/8/K7 w - -", 13);
        try {
            ApplyPredefinedKeyword(root.m_node, c.m_szKeyword);
            ADD_FAILURE() << c.m_szKeyword << " was accepted";
        } catch (const std::string& s) {
            EXPECT_EQ(s, c.m_szText);
        }
        EXPECT_EQ(ThreadState(root.m_node).m_DLFU.m_ucCount, 0) << c.m_szKeyword;
        EXPECT_EQ(root.m_node.Heur & SH_DONTLETFIGUREUNBLOCK, 0u) << c.m_szKeyword;
    }
    // Without the closing parenthesis the keyword is ignored, malformed or not.
    TRoot root("7k/8/8/3p4/8/8/8/K7 w - -", 13);
    EXPECT_NO_THROW(ApplyPredefinedKeyword(root.m_node, "DLFU(i1"));
}

std::vector<std::string> g_vNotes;

// A malformed keyword stops the preset: what came before it stays applied, nothing after it is,
// and the text goes to the notification (the command line logs it); the solve goes on.
TEST(PresetKeyword, AMalformedKeywordStopsThePresetAndIsNotified) {
    SetPresetNotification([](const std::string& sText) { g_vNotes.push_back(sText); });
    g_vNotes.clear();
    TRoot root("7k/8/8/3p4/8/8/8/K7 w - -", 13);
    root.m_node.Heur = SH_KEEPKINGONTHEEDGE;
    ApplyPresetKeywords(root.m_node, {"SafeMode", "DLFU(d5,i1)", "AssertBKS"});
    EXPECT_EQ(root.m_problem.m_bSafeMode, 1);
    EXPECT_EQ(ThreadState(root.m_node).m_DLFU.m_ucCount, 0);
    EXPECT_EQ(root.m_node.Heur, SH_KEEPKINGONTHEEDGE) << "the keyword after the malformed one is not applied";
    ASSERT_EQ(g_vNotes.size(), 1u);
    EXPECT_EQ(g_vNotes[0], "Error occurred in ApplyPredefinedAdditionalHeuristics() : Invalid square description at index 3: d5,i1");
    // Without a notification the text goes nowhere, and the keywords before it still apply.
    SetPresetNotification(nullptr);
    TRoot quiet("7k/8/8/3p4/8/8/8/K7 w - -", 13);
    ApplyPresetKeywords(quiet.m_node, {"SafeMode", "DLFU(i1)"});
    EXPECT_EQ(quiet.m_problem.m_bSafeMode, 1);
    EXPECT_EQ(g_vNotes.size(), 1u);
}

TEST(PresetDetection, ThePresetOfAKnownProblemApplies) {
    // The problem asks for its presets: both keywords of the position apply, in byte order.
    TRoot root("4n3/4K3/3BpNp1/1R1bP3/pPPk1pr1/2R3pQ/2PPr2n/q4Bb1 w - -", 13);
    root.m_problem.m_nOptions |= OPT_USEPREDEFINEDSETTINGS;
    (void)DetectSpecialHeuristics(root.m_node);
    EXPECT_NE(root.m_node.Heur & SH_ASSERTBLACKKINGSURROUNDED, 0u);
    EXPECT_EQ(root.m_node.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE), 0u);
    EXPECT_EQ(ThreadState(root.m_node).m_bStrictAssertBKS, 1);
    EXPECT_EQ(root.m_problem.m_nLFQMDepth, 5);
    // Without the switch the detection leaves the depth automatic.
    TRoot plain("4n3/4K3/3BpNp1/1R1bP3/pPPk1pr1/2R3pQ/2PPr2n/q4Bb1 w - -", 13);
    (void)DetectSpecialHeuristics(plain.m_node);
    EXPECT_EQ(plain.m_problem.m_nLFQMDepth, -1);
}

TEST(PresetDetection, TheProblemRecordReachesTheTables) {
    InstallSearchEngine();
    InstallHeuristics();
    TChessProblem problem;
    TChessboard* pRoot = problem.GetPosition();
    ASSERT_NE(pRoot, nullptr);
    // The root keeps the search data the record attached to it (the record releases it).
    auto* const pSearchData = pRoot->m_pSearchData;
    auto* const pOwner = pRoot->m_pProblem;
    *pRoot = FromFen("7k/4KR2/5Pq1/8/3B4/5B2/8/8 w - -", 13);
    pRoot->m_pSearchData = pSearchData;
    pRoot->m_pProblem = pOwner;
    EXPECT_TRUE(problem.IsBuiltInTestPosition());
    EXPECT_EQ(GetFENString(*pRoot, true), "7k/4KR2/5Pq1/8/3B4/5B2/8/8");
    EXPECT_NE(GetProblemEngineHooks().fnKnownSolutions, nullptr);
    // The one known line becomes one variant of the sort indications: it orders, it proves nothing.
    EXPECT_EQ(problem.ApplyPredefinedSortIndications(1), 1);
    // The reader takes the line without its move numbers.
    const auto vLines = KnownSolutionLinesForVariants("7k/4KR2/5Pq1/8/3B4/5B2/8/8");
    ASSERT_EQ(vLines.size(), 1u);
    EXPECT_EQ(vLines[0], "Rf7-f8+ Kh8-h7 Rf8-h8+ Kh7:h8 f6-f7+ Kh8-h7 f7-f8Q Qg6-g5+ Ke7-d7 Qg5-b5+ Bf3-c6");
}

}  // namespace
}  // namespace tarnwick
