// The zugzwang to come back to, on the engine's default road: the first-move preparation's trial
// of a White pass finds Black in zugzwang, the problem keeps the position, the heuristic of the
// way back is on for the first pass, and the White nodes far from the end search the moves back
// into it; the key stays the plain search's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "engine/search/shortcuts/indicated_route.h"
#include "engine/state/road_budget.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"
#include "tests/support/engine_road.h"

namespace tarnwick {
namespace {

// A pawn ending of mutual zugzwang, White to move: Kf7 and the g5 pawn hold the Black king to h7
// and h8, and Black's a-pawn has one step left before White's a5 pawn stops it. Were it Black's
// move, ...Kh8 would be mated at once and only ...a6 would hold out. The mate takes eleven moves:
// the plain search finds 1.g6+ alone, and no mate in ten.
constexpr const char* kZugzwangFen = "8/p4K1k/8/P5P1/8/8/8/8 w - - 0 1";
constexpr int kZugzwangMoves = 11;

struct TSolved {
    TSearchCompletion eCompletion = TSearchCompletion::Complete;
    std::string sKeys, sHeuristics;
    std::uint32_t uRootHeur = 0;
    std::vector<TFirstMoveIndication> vPassEntries;  // the map's entries keyed by a pass
    std::size_t nEntries = 0;
    std::array<std::uint8_t, 64> aRootBoard{};
};

TSolved Solve(const TEngineRoad& roadIn, int nThreads, bool bAll) {
    const test::TRoadScope road{roadIn};
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    EXPECT_TRUE(SetUpProblemFromFen(problem, history, kZugzwangFen, kZugzwangMoves, sError)) << sError;
    TSolved s;
    std::memcpy(s.aRootBoard.data(), problem.GetPosition()->m_board, 64);
    TSolveRequest request;
    request.m_nThreads = nThreads;
    request.m_bAllSolutions = bAll;
    const TSolveOutcome o = SolveProblemWithThreads(problem, request);
    s.eCompletion = o.m_eCompletion;
    std::string sKeys;
    for (const TMove& m : o.m_vKeys) sKeys += " " + MoveToLongAlgebraic(m);
    s.sKeys = test::SortedKeyText(sKeys);
    s.uRootHeur = o.m_uRootHeur;
    s.sHeuristics = problem.InitialHeuristics();
    if (problem.m_pFirstMoveIndications) {
        s.nEntries = problem.m_pFirstMoveIndications->size();
        for (const auto& [move, entry] : *problem.m_pFirstMoveIndications)
            if (move.m_from == move.m_to) s.vPassEntries.push_back(entry);
    }
    return s;
}

TEST(ZugzwangReturnDefaultRoad, PassIntoZugzwangSendsTheSearchBackIntoIt) {
    // Five men: the default road's budget would give the passes under heuristics up once their
    // processor time passes its allowance, and under a sanitizer the preparation alone may spend
    // it; the search without heuristics then finds the check that mates before any White node
    // below the root asks for the way back. The allowance is made long for the test: what it
    // looks at is the heuristic's pass, not the budget (road_budget_default_road.cpp has those).
    struct TLeadScope {
        std::uint64_t m_nBefore = HeuristicLeadPerThreadUs.load();
        TLeadScope() { HeuristicLeadPerThreadUs.store(600'000'000); }
        ~TLeadScope() { HeuristicLeadPerThreadUs.store(m_nBefore); }
    } lead;
    const TSolved plain = Solve(TEngineRoad::Plain(), 8, true);
    ASSERT_EQ(plain.eCompletion, TSearchCompletion::Complete);
    ASSERT_EQ(plain.sKeys, test::SortedKeyText("g5g6"));
    EXPECT_EQ(plain.nEntries, 0u);   // no trial, no position to come back to

    const struct {
        int nThreads;
        bool bAll;
    } aCases[] = {{1, false}, {1, true}, {32, false}, {32, true}};
    for (const auto& c : aCases) {
        const std::string sCase = std::to_string(c.nThreads) + (c.bAll ? " threads, all keys" : " threads, first key");
        TIndicatedRouteCounts& counts = IndicatedRouteCounts();
        counts.m_nAskedBelowRoot.store(0);
        counts.m_nFoundBelowRoot.store(0);
        const TSolved s = Solve(TEngineRoad{}, c.nThreads, c.bAll);
        ASSERT_EQ(s.eCompletion, TSearchCompletion::Complete) << sCase;
        EXPECT_EQ(s.sKeys, plain.sKeys) << sCase;
        // The pass's entry: the position itself, with the square the a-pawn leaves.
        ASSERT_EQ(s.vPassEntries.size(), 1u) << sCase;
        TChessboard target;
        std::memcpy(static_cast<void*>(&target), s.vPassEntries[0].m_aNode.data(), sizeof target);
        EXPECT_EQ(std::memcmp(target.m_board, s.aRootBoard.data(), 64), 0) << sCase;
        const TSquareList& list = s.vPassEntries[0].m_Squares;
        EXPECT_NE(std::find(list.m_squares.begin(), list.m_squares.begin() + list.m_count, std::uint8_t(48)),
                  list.m_squares.begin() + list.m_count)
            << sCase << ": a7 listed";
        // The heuristic is on for the first pass and named in the run's heuristics.
        EXPECT_NE(s.uRootHeur & SH_ZUGZWANG, 0u) << sCase;
        EXPECT_NE(s.sHeuristics.find("SH_ZUGZWANG"), std::string::npos) << sCase << ": " << s.sHeuristics;
        // White nodes below the root asked for the way back, and some got a move.
        EXPECT_GT(counts.m_nAskedBelowRoot.load(), 0u) << sCase;
        EXPECT_GT(counts.m_nFoundBelowRoot.load(), 0u) << sCase;
    }
}

}  // namespace
}  // namespace tarnwick
