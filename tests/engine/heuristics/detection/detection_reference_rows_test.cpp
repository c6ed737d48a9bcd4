// The solve with the special heuristics on, over the small-directmate table of the mate search:
// the material rules of the make-moves live (as the programs install them), the detection
// choosing its set, or the problem's own options forcing an edge heuristic onto every root. Every
// row reports exactly the reference solver's keys, with one thread and with three (under the
// same root set). Also the ply bounds of the queen-against-bare-king rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/heuristic_rules.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/solve_with_detection.h"
#include "tests/engine/search/small_directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

std::string SortedKeys(const std::vector<TMove>& aMoves) {
    std::vector<std::string> a;
    for (const TMove& m : aMoves) a.push_back(MoveToLongAlgebraic(m));
    std::sort(a.begin(), a.end());
    std::string s;
    for (const std::string& k : a) s += (s.empty() ? "" : " ") + k;
    return s.empty() ? "-" : s;
}

std::string ReferenceKeys(const char* szFen, int nMoves) {
    TChessboard plain;
    TRootHistory history;
    std::string sError;
    if (!SetUpRootFromFen(plain, history, szFen, nMoves, sError)) return "error: " + sError;
    return SortedKeys(test::ReferenceMatingKeys(plain, nMoves));
}

struct TRow {
    const char* m_szName;
    const char* m_szFen;
    int m_nMoves;
};

// The table of the mate search, and the position where the mate follows a Black capture that
// leaves king and knight against king and bishop (Ra7-h7+ Bg8xh7, Ng5-f7 mate): a pairing the
// material rule calls hopeless while any heuristic is on.
std::vector<TRow> Rows() {
    std::vector<TRow> v;
    for (const test::TSmallDirectmate& c : test::kSmallDirectmates) v.push_back({c.m_szName, c.m_szFen, c.m_nMoves});
    v.push_back({"knight_mates_after_bishop_takes", "5Kbk/R7/8/6N1/8/8/8/8 w - - 0 1", 2});
    v.push_back({"knight_mates_after_bishop_takes_three", "5Kbk/R7/8/6N1/8/8/8/8 w - - 0 1", 3});
    return v;
}

struct TForcedSet {
    const char* m_szName;
    std::uint32_t m_uBit;  // forced on by the problem's options; 0: the detection's own set
};

TEST(ReferenceRowsUnderHeuristics, EveryRowReportsTheReferenceKeys) {
    const test_heuristics::TScopedDetection scoped;  // puts the hook tables back afterwards
    InstallCoreHeuristicRules();
    SetSpecialHeuristicsDetection(true);
    const TForcedSet aSets[] = {{"detected", 0}, {"edge forced", SH_KEEPKINGONTHEEDGE}};
    for (const TRow& row : Rows()) {
        const std::string sReference = ReferenceKeys(row.m_szFen, row.m_nMoves);
        for (const TForcedSet& set : aSets) {
            std::uint32_t uOneThreadHeur = 0;
            for (const int nThreads : {1, 3}) {
                TChessProblem problem;
                TRootHistory history;
                std::string sError;
                ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_szFen, row.m_nMoves, sError)) << sError;
                if (set.m_uBit) problem.m_mapHeuristicOptions[set.m_uBit] = "";
                TSolveRequest request;
                request.m_bAllSolutions = true;
                request.m_nThreads = nThreads;
                const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
                const std::string sWhere = std::string(row.m_szName) + ", " + set.m_szName + ", threads " + std::to_string(nThreads);
                ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << sWhere << " " << outcome.m_sError;
                EXPECT_EQ(SortedKeys(outcome.m_vKeys), sReference) << sWhere;
                // From three moves the root searches under a set: the forced bit is in it, so
                // the material rules were live in the first pass.
                if (row.m_nMoves >= 3) {
                    EXPECT_NE(outcome.m_uRootHeur, 0u) << sWhere;
                    if (set.m_uBit) {
                        EXPECT_NE(outcome.m_uRootHeur & set.m_uBit, 0u) << sWhere;
                    }
                }
                // The threads driver chooses at the root once, as the one-thread entry does.
                if (nThreads == 1) uOneThreadHeur = outcome.m_uRootHeur;
                else EXPECT_EQ(outcome.m_uRootHeur, uOneThreadHeur) << sWhere;
            }
        }
    }
}

// The fixture bites: without the pass that follows the heuristic one, the key whose mate follows
// the capture (a7-h7) is lost (Black's capture of the rook is a hopeless verdict under any
// heuristic), and the run with every key asked for ends stopped, never complete.
std::uint16_t DetectWithoutPlainPass(TChessboard& node) {
    const std::uint16_t usTraits = DetectSpecialHeuristics(node);
    ThreadState(node).m_bSecondPass = 0;
    return usTraits;
}

TEST(ReferenceRowsUnderHeuristics, TheKnightMateNeedsThePlainPass) {
    const test_heuristics::TScopedDetection scoped;
    InstallCoreHeuristicRules();
    SetSpecialHeuristicsDetection(true);
    SpecialHeuristicsHooks().fnDetect = &DetectWithoutPlainPass;
    const char* szFen = "5Kbk/R7/8/6N1/8/8/8/8 w - - 0 1";
    ASSERT_EQ(ReferenceKeys(szFen, 3), "a7g7 a7h7");
    for (const int nThreads : {1, 3}) {
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, szFen, 3, sError)) << sError;
        problem.m_mapHeuristicOptions[SH_KEEPKINGONTHEEDGE] = "";
        TSolveRequest request;
        request.m_nThreads = nThreads;
        const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
        EXPECT_EQ(SortedKeys(outcome.m_vKeys), "a7g7") << "a7-h7 is lost, threads " << nThreads;
        EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Stopped) << "threads " << nThreads;
    }
}

// K+Q against the bare king in a corner: the kings-near, strict-edge and queen-keeping rules
// hold from 11 plies (a six-mover) without a probe up to 23 (a twelve-mover); the detection
// table has 9, 13, 15 and 25 plies.
TEST(ReferenceRowsUnderHeuristics, QueenAgainstCorneredKingAtThePlyBounds) {
    for (const int nPlies : {11, 23}) {
        TChessboard node = testing_oracle::FromFen("k7/8/2K5/8/8/8/8/1Q6 w - -", nPlies);
        AttachSearchData(node);
        node.m_ucSearchType = 1;
        const std::uint16_t usTraits = DetectSpecialHeuristics(node);
        const TSearchStatePlain& td = ThreadState(node);
        const std::uint32_t uWant = SH_AREKINGSNEAR | SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK;
        EXPECT_EQ(node.Heur & uWant, uWant) << nPlies << std::hex << " " << node.Heur;
        EXPECT_EQ(node.Heur & SH_KEEPKINGWITHINEXTEDGE, 0u) << nPlies;
        EXPECT_EQ(int(td.m_bStrictKingOnEdge), 1) << nPlies;
        EXPECT_EQ(int(td.m_bSmallStartMaterial), 1) << nPlies;
        const std::uint16_t usTraitsWant =
            TRAITS_FEW_UNITS | TRAITS_KING_OFF_CENTRE | TRAITS_FEW_MATING_PIECES | TRAITS_BARE_BLACK_KING;
        EXPECT_EQ(usTraits & usTraitsWant, usTraitsWant) << nPlies << std::hex << " " << usTraits;
        FreeSearchData(node);
    }
}

}  // namespace
}  // namespace tarnwick
