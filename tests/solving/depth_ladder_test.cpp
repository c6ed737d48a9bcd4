// The depth ladder of a later-position run: depths in order, where it stops, the key order and
// the text grouped by mate length.
#include "solving/depth_ladder.h"

#include <gtest/gtest.h>

#include <map>

#include "core/heuristic_flags.h"

#include "engine/search/main/search_engine.h"
#include "engine/threads/first_move_threads.h"

namespace tarnwick {
namespace {

const TMove kA = MakeMove(1, 2), kB = MakeMove(3, 4), kC = MakeMove(5, 6);

TEST(DepthLadder, ClimbsUntilAKeyOrEveryDepthForAllSolutions) {
    // Keys by plies: none in 1, B in 3, B and A in 5, all three in 7.
    const std::map<int, std::vector<TMove>> mapKeys = {{1, {}}, {3, {kB}}, {5, {kA, kB}}, {7, {kC, kA, kB}}};
    for (const bool bAll : {false, true}) {
        TChessProblem problem;
        problem.SetPlies(7);
        std::vector<int> vDepths;
        const TLadderOutcome r = SolveByDepthLadder(problem, TSolveRequest{bAll, 1}, [&](TChessProblem& p, const TSolveRequest&) {
            vDepths.push_back(p.m_nPlies);
            TSolveOutcome o;
            o.m_vKeys = mapKeys.at(p.m_nPlies);
            o.m_fSeconds = 1.0;
            return o;
        });
        EXPECT_EQ(vDepths, bAll ? (std::vector<int>{1, 3, 5, 7}) : (std::vector<int>{1, 3}));
        EXPECT_EQ(problem.m_nPlies, 7) << "the plies are put back";
        if (bAll) {
            ASSERT_EQ(r.m_outcome.m_vKeys.size(), 3u);
            EXPECT_TRUE(IsSameMove(r.m_outcome.m_vKeys[0], kB));
            EXPECT_TRUE(IsSameMove(r.m_outcome.m_vKeys[1], kA));
            EXPECT_TRUE(IsSameMove(r.m_outcome.m_vKeys[2], kC));
            EXPECT_EQ(r.m_vKeyMoves, (std::vector<int>{2, 3, 4}));
            EXPECT_DOUBLE_EQ(r.m_outcome.m_fSeconds, 4.0);
        } else {
            EXPECT_EQ(r.m_vKeyMoves, (std::vector<int>{2}));
        }
    }
}

TEST(DepthLadder, ShortMatesFirstThenThePositionsOwnPlies) {
    struct TRow {
        int m_nPlies, m_nRegisterPlies;
        bool m_bSnapshot;
        std::uint32_t m_uHeur;
        std::vector<int> m_vDepths;
    };
    const TRow aRows[] = {
        {1, 0, false, 0, {1}},
        {3, 0, false, 0, {1, 3}},
        {9, 0, false, 0, {1, 3, 5, 9}},   // no mate in four on a five-mover
        {11, 0, false, 0, {1, 3, 5, 7, 11}},
        {15, 0, false, 0, {1, 3, 5, 7, 9, 11, 15}},
        {17, 0, false, 0, {1, 3, 5, 7, 9, 11, 13, 17}},
        {21, 0, true, 0, {1, 3, 5, 7, 9, 11, 13, 21}},
        {21, 0, false, SH_ZUGZWANGTRIANGLES, {1, 3, 5, 7, 9, 11, 21}},
        // The register's shortest mate joins; with the start heuristics along it replaces mate in seven.
        {21, 17, false, 0, {1, 3, 5, 7, 9, 11, 13, 17, 21}},
        {21, 17, true, 0, {1, 3, 5, 7, 9, 11, 17, 21}},
        {9, 7, false, 0, {1, 3, 5, 7, 9}},
        {9, 9, false, 0, {1, 3, 5, 9}},
    };
    for (const TRow& r : aRows)
        EXPECT_EQ(LadderDepths(r.m_nPlies, r.m_nRegisterPlies, r.m_bSnapshot, r.m_uHeur), r.m_vDepths)
            << r.m_nPlies << " plies, register " << r.m_nRegisterPlies;
    // The ladder searches those depths and no other.
    TChessProblem problem;
    problem.SetPlies(13);
    std::vector<int> vDepths;
    (void)SolveByDepthLadder(problem, TSolveRequest{true, 1}, [&](TChessProblem& p, const TSolveRequest&) {
        vDepths.push_back(p.m_nPlies);
        return TSolveOutcome{};
    });
    EXPECT_EQ(vDepths, (std::vector<int>{1, 3, 5, 7, 9, 13}));
}

TEST(DepthLadder, AStopEndsTheClimb) {
    TChessProblem problem;
    problem.SetPlies(9);
    int nCalls = 0;
    const TLadderOutcome r = SolveByDepthLadder(problem, TSolveRequest{true, 1}, [&](TChessProblem&, const TSolveRequest&) {
        TSolveOutcome o;
        if (++nCalls == 2) o.m_eCompletion = TSearchCompletion::Stopped;
        return o;
    });
    EXPECT_EQ(nCalls, 2);
    EXPECT_EQ(r.m_outcome.m_eCompletion, TSearchCompletion::Stopped);
    EXPECT_EQ(problem.m_nPlies, 9);
}

TEST(DepthLadder, RegisterKeysAnswerAloneOrMoveToTheDepthTheSearchFindsThem) {
    TRegisterKeys seed;
    seed.m_vKeys = {kC, kA};
    seed.m_vMoves = {2, 3};
    // One solution wanted: the register's keys are the answer, nothing is searched.
    {
        TChessProblem problem;
        problem.SetPlies(7);
        int nCalls = 0;
        const TLadderOutcome r = SolveByDepthLadder(problem, TSolveRequest{false, 1}, [&](TChessProblem&, const TSolveRequest&) {
            ++nCalls;
            return TSolveOutcome{};
        }, &seed);
        EXPECT_EQ(nCalls, 0);
        EXPECT_EQ(r.m_outcome.m_eCompletion, TSearchCompletion::Complete);
        EXPECT_EQ(r.m_vKeyMoves, (std::vector<int>{2, 3}));
    }
    // All solutions: every depth is searched; A, proved by the register within 3 moves, is found
    // in 2 by the search and moves to that group; B joins at 3.
    const std::map<int, std::vector<TMove>> mapKeys = {{1, {}}, {3, {kA}}, {5, {kA, kB}}, {7, {kA, kB, kC}}};
    TChessProblem problem;
    problem.SetPlies(7);
    const TLadderOutcome r = SolveByDepthLadder(problem, TSolveRequest{true, 1}, [&](TChessProblem& p, const TSolveRequest&) {
        TSolveOutcome o;
        o.m_vKeys = mapKeys.at(p.m_nPlies);
        return o;
    }, &seed);
    ASSERT_EQ(r.m_outcome.m_vKeys.size(), 3u);
    EXPECT_TRUE(IsSameMove(r.m_outcome.m_vKeys[0], kC));
    EXPECT_TRUE(IsSameMove(r.m_outcome.m_vKeys[1], kA));
    EXPECT_TRUE(IsSameMove(r.m_outcome.m_vKeys[2], kB));
    EXPECT_EQ(r.m_vKeyMoves, (std::vector<int>{2, 2, 3}));
}

TEST(DepthLadder, TextGroupedByMateLength) {
    EXPECT_EQ(KeysByDepthText({"Ne8-c7x"}, {1}), "Ne8-c7x");
    EXPECT_EQ(KeysByDepthText({}, {}), "");
    // Each group but the last is labelled: searched groups by their length, register groups by
    // their bound, the tables' groups not at all; the last group is the position's own length.
    struct TCase {
        TKeyGroupLabels eLabels;
        std::vector<std::string> vTexts;
        std::vector<int> vMoves;
        const char* szText;
    };
    const TCase cases[] = {
        {TKeyGroupLabels::Searched, {"A", "B", "C"}, {1, 1, 2}, "A, B (#1)  | C"},
        {TKeyGroupLabels::Searched, {"A", "B", "C"}, {1, 2, 3}, "A (#1)  | B (#2)  | C"},
        {TKeyGroupLabels::Searched, {"A", "B"}, {2, 2}, "A, B"},
        {TKeyGroupLabels::Register, {"A", "B", "C"}, {6, 6, 7}, "A, B (#6 or less)  | C"},
        {TKeyGroupLabels::None, {"A", "B", "C"}, {1, 2, 2}, "A | B, C"},
    };
    for (const TCase& c : cases) EXPECT_EQ(KeysByDepthText(c.vTexts, c.vMoves, c.eLabels), c.szText);
}

// On the engine: the shortest mate of a later position is the one reported first.
TEST(DepthLadder, TheEngineFindsTheShortestMateFirst) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    // Mate in one (Rh8) and longer mates exist within three moves.
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "k7/8/1K6/8/8/8/8/7R w - - 0 1", 3, sError)) << sError;
    const TLadderOutcome r = SolveByDepthLadder(problem, TSolveRequest{false, 1}, SolveProblemWithThreads);
    ASSERT_EQ(r.m_outcome.m_vKeys.size(), 1u);
    EXPECT_EQ(MoveToLongAlgebraic(r.m_outcome.m_vKeys.front()), "h1h8");
    EXPECT_EQ(r.m_vKeyMoves, (std::vector<int>{1}));
}

}  // namespace
}  // namespace tarnwick
