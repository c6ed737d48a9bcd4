// Brute-force and hybrid runs: which phases run, with what settings, and what is reported.
#include "solving/brute_force.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/search/main/search_engine.h"
#include "engine/threads/first_move_threads.h"
#include "solving/solve_run.h"

namespace tarnwick {
namespace {

// What the problem looked like when a phase was solved.
struct TPhaseSeen {
    bool m_bAllSolutions = false;
    int m_nThreads = 0;
    int m_nBruteForcePass = 0, m_nHybridPhase = 0, m_nSafeMode = 0;
    // 99 stays in place when a phase ran with no override installed, and the exact values expected
    // below then fail.
    int m_nClearRegister = 99, m_nNoHeuristics = 99, m_nLevels = 99, m_nSchedulerLevels = 99, m_nLFQM = 99;
};

// Plays the engine's part and records the problem and request while a phase runs, since
// SolveBruteForce puts the settings back before it returns. The record lives in the object, so it
// is passed as std::ref(fake) or called from a capturing lambda; calls on a copy would leave
// m_vSeen here empty.
struct TFakeSolver {
    std::vector<TSolveOutcome> m_vAnswers;   // one per phase, in order
    std::vector<TPhaseSeen> m_vSeen;
    TSolveOutcome operator()(TChessProblem& p, const TSolveRequest& r) {
        TPhaseSeen s;
        s.m_bAllSolutions = r.m_bAllSolutions;
        s.m_nThreads = r.m_nThreads;
        s.m_nBruteForcePass = p.Run().m_bBruteForcePass;
        s.m_nHybridPhase = p.m_nBruteForceState;
        s.m_nSafeMode = p.m_bSafeMode;
        if (p.Run().m_pRunOverride) {
            s.m_nClearRegister = p.Run().m_pRunOverride->m_nClearRegister;
            s.m_nNoHeuristics = p.Run().m_pRunOverride->m_nNoHeuristics;
            s.m_nLevels = p.Run().m_pRunOverride->m_nLevels;
            s.m_nSchedulerLevels = p.Run().m_pRunOverride->m_nSchedulerLevels;
            s.m_nLFQM = p.Run().m_pRunOverride->m_nLFQMDepthMoves;
        }
        m_vSeen.push_back(s);
        // The push comes first, so the first phase reads index 0 and the second index 1. A phase
        // beyond the prepared answers throws std::out_of_range from at() instead of reading past
        // the vector.
        return m_vAnswers.at(m_vSeen.size() - 1);
    }
};

TSolveOutcome Outcome(TSearchCompletion e, std::vector<TMove> vKeys, double fSeconds = 1.0) {
    TSolveOutcome o;
    o.m_eCompletion = e;
    o.m_vKeys = std::move(vKeys);
    o.m_fSeconds = fSeconds;
    o.m_nNodes = 10;
    return o;
}

const TMove kKeyA = MakeMove(12, 28), kKeyB = MakeMove(6, 21);

TEST(BruteForce, PhasesRunAsTheModeAndTheFirstPhaseDecide) {
    struct TRow {
        const char* m_szCase;
        TBruteForceMode m_eMode;
        TSolveOutcome m_first;
        bool m_bTimedOut;
        std::size_t m_nPhases;
    };
    const TRow rows[] = {
        {"plain brute force: one all-solutions phase", TBruteForceMode::BruteForce,
         Outcome(TSearchCompletion::Complete, {kKeyA}), false, 1},
        {"hybrid with a key: both phases", TBruteForceMode::Hybrid, Outcome(TSearchCompletion::Complete, {kKeyA}),
         false, 2},
        {"hybrid without a key still runs the brute-force phase", TBruteForceMode::Hybrid,
         Outcome(TSearchCompletion::Complete, {}), false, 2},
        {"hybrid stopped in its first phase", TBruteForceMode::Hybrid, Outcome(TSearchCompletion::Stopped, {}), false,
         1},
        {"hybrid ended by the time limit", TBruteForceMode::Hybrid, Outcome(TSearchCompletion::Stopped, {}), true, 1},
        {"hybrid whose first phase failed", TBruteForceMode::Hybrid, Outcome(TSearchCompletion::Failed, {}), false,
         1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.m_szCase);
        TChessProblem problem;
        // Starts at 0 so that both the change to 1 during the brute-force phase and the return to
        // 0 afterwards can be seen.
        problem.m_bSafeMode = 0;
        problem.Run().m_bTimedOut.store(0);
        // An override of the caller's own: getting &mine back at the end tells restoring the
        // pointer apart from merely clearing it.
        TRunSettingsOverride mine;
        problem.Run().m_pRunOverride = &mine;
        TFakeSolver fake;
        const TSolveOutcome brute = Outcome(TSearchCompletion::Complete, {kKeyA, kKeyB}, 2.0);
        // A hybrid that ends early leaves the second answer unused. In plain mode row.m_first
        // plays no part and the brute-force answer is the first one.
        fake.m_vAnswers = row.m_eMode == TBruteForceMode::Hybrid ? std::vector{row.m_first, brute} : std::vector{brute};
        std::vector<int> vPhases;
        // The hybrid's first phase must see this request unchanged, not all solutions and 3
        // threads, while the brute-force phase replaces both values.
        const TSolveOutcome out = SolveBruteForce(
            problem, TSolveRequest{false, 3}, row.m_eMode, false,
            [&](TChessProblem& p, const TSolveRequest& r) {
                TSolveOutcome o = fake(p, r);
                if (row.m_bTimedOut) p.Run().m_bTimedOut.store(1);
                return o;
            },
            [&](int n) { vPhases.push_back(n); });
        ASSERT_EQ(fake.m_vSeen.size(), row.m_nPhases);
        const bool bHybrid = row.m_eMode == TBruteForceMode::Hybrid;
        if (bHybrid) {
            const TPhaseSeen& h = fake.m_vSeen[0];
            EXPECT_FALSE(h.m_bAllSolutions);
            EXPECT_EQ(h.m_nThreads, 3);
            EXPECT_EQ(h.m_nHybridPhase, 1);
            EXPECT_EQ(h.m_nBruteForcePass, 0);
            EXPECT_NE(h.m_nClearRegister, 0);
            // Stricter than the register check above, which 99 would pass: here 99 fails, so an
            // override has to be in force in the first phase too.
            EXPECT_LT(h.m_nNoHeuristics, 1);
        }
        // True when the brute-force phase ran: the second of two in a hybrid, the sole one in
        // plain mode. A hybrid with one phase ended early and takes the else branch.
        if (row.m_nPhases == (bHybrid ? 2u : 1u)) {
            const TPhaseSeen& b = fake.m_vSeen.back();
            EXPECT_TRUE(b.m_bAllSolutions);
            EXPECT_EQ(b.m_nThreads, BruteForceThreadCount());
            EXPECT_EQ(b.m_nBruteForcePass, 1);
            EXPECT_EQ(b.m_nHybridPhase, bHybrid ? 2 : 0);
            EXPECT_EQ(b.m_nSafeMode, 1);
            EXPECT_EQ(b.m_nClearRegister, 0);   // the first phase's register stays
            EXPECT_EQ(b.m_nNoHeuristics, 1);
            EXPECT_EQ(b.m_nLevels, 2);
            EXPECT_EQ(b.m_nSchedulerLevels, 0);
            EXPECT_EQ(b.m_nLFQM, 2);
            // A key proved by both hybrid phases counts once: {A} and {A, B} give 2 keys, not 3.
            EXPECT_EQ(out.m_vKeys.size(), 2u);
            // Times add up over the phases: 1.0 + 2.0 = 3.0 for a hybrid, 2.0 in plain mode.
            EXPECT_DOUBLE_EQ(out.m_fSeconds, bHybrid ? 3.0 : 2.0);
            // The number reported names the kind of phase, not its place in the run: plain brute
            // force reports 2 with no 1 before it.
            EXPECT_EQ(vPhases, bHybrid ? (std::vector<int>{1, 2}) : (std::vector<int>{2}));
        } else {
            // A hybrid that ends in its first phase passes on that phase's Stopped or Failed as
            // the result of the whole run.
            EXPECT_EQ(out.m_eCompletion, row.m_first.m_eCompletion);
        }
        // Put back however the phases ended.
        EXPECT_EQ(problem.Run().m_pRunOverride, &mine);
        EXPECT_EQ(problem.Run().m_bBruteForcePass, 0);
        EXPECT_EQ(problem.m_bSafeMode, 0);
    }
}

TEST(BruteForce, AStoppedSecondPhaseKeepsTheKeysTheFirstProved) {
    TChessProblem problem;
    TFakeSolver fake;
    fake.m_vAnswers = {Outcome(TSearchCompletion::Complete, {kKeyA}), Outcome(TSearchCompletion::Stopped, {kKeyB})};
    const TSolveOutcome out = SolveBruteForce(problem, TSolveRequest{}, TBruteForceMode::Hybrid, false, std::ref(fake));
    EXPECT_EQ(out.m_eCompletion, TSearchCompletion::Stopped);
    ASSERT_EQ(out.m_vKeys.size(), 2u);
    // The second phase's keys come first, followed by the first phase's key that the second had
    // not found.
    EXPECT_TRUE(IsSameMove(out.m_vKeys[0], kKeyB));
    EXPECT_TRUE(IsSameMove(out.m_vKeys[1], kKeyA));
}

TEST(BruteForce, ARegressionRunSearchesNothingAndSaysSo) {
    // Either mode: the empty result, with nothing searched, and marked so that it is never read
    // as "no solution".
    for (const TBruteForceMode eMode : {TBruteForceMode::BruteForce, TBruteForceMode::Hybrid}) {
        TChessProblem problem;
        // No answers are prepared, so a call would throw from at(0) as well as leave an entry in
        // m_vSeen.
        TFakeSolver fake;
        const TSolveOutcome out = SolveBruteForce(problem, TSolveRequest{}, eMode, true, std::ref(fake));
        EXPECT_TRUE(fake.m_vSeen.empty());
        EXPECT_TRUE(out.m_bNotSearched);
        EXPECT_TRUE(out.m_vKeys.empty());
        EXPECT_EQ(out.m_eCompletion, TSearchCompletion::Complete);
        EXPECT_TRUE(out.m_sError.empty());
        EXPECT_EQ(problem.m_nBruteForceState, 0);
    }
}

TEST(BruteForce, AnExceptionLeavesTheProblemAsItWas) {
    TChessProblem problem;
    problem.m_bSafeMode = 0;
    EXPECT_THROW((void)SolveBruteForce(problem, TSolveRequest{}, TBruteForceMode::BruteForce, false,
                                       [](TChessProblem&, const TSolveRequest&) -> TSolveOutcome {
                                           // With nothing but a throw in the body the return type
                                           // would be deduced as void, so the lambda names
                                           // TSolveOutcome to fit the solver's signature.
                                           throw std::runtime_error("engine failed");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(problem.Run().m_pRunOverride, nullptr);
    EXPECT_EQ(problem.Run().m_bBruteForcePass, 0);
    EXPECT_EQ(problem.m_bSafeMode, 0);
}

// The quicker-mate depth a phase's override writes on the problem (the threads driver does so)
// does not outlive the phases: a later F5 of the problem runs with its own depth.
TEST(BruteForce, ThePhasesQuickerMateDepthDoesNotOutliveThem) {
    for (const TBruteForceMode eMode : {TBruteForceMode::BruteForce, TBruteForceMode::Hybrid}) {
        TChessProblem problem;
        problem.m_nLFQMDepth = -1;
        (void)SolveBruteForce(problem, TSolveRequest{}, eMode, false,
                              [](TChessProblem& p, const TSolveRequest&) {
                                  // Written in each phase, so twice in a hybrid: the depth to put
                                  // back is the one from before the first phase, not the 3 found
                                  // between the two.
                                  p.m_nLFQMDepth = 3;
                                  return Outcome(TSearchCompletion::Complete, {kKeyA});
                              });
        EXPECT_EQ(problem.m_nLFQMDepth, -1) << int(eMode);
    }
}

TEST(BruteForce, TheProblemsOptionChoosesTheModeUnlessOneIsAsked) {
    TChessProblem p;
    EXPECT_EQ(BruteForceModeFor(p, TBruteForceMode::Off), TBruteForceMode::Off);
    p.m_nOptions = OPT_BRUTEFORCE;
    EXPECT_EQ(BruteForceModeFor(p, TBruteForceMode::Off), TBruteForceMode::BruteForce);
    p.m_nOptions = OPT_BRUTEFORCE | OPT_HYBRIDBRUTEFORCE;
    EXPECT_EQ(BruteForceModeFor(p, TBruteForceMode::Off), TBruteForceMode::Hybrid);
    // The options still say hybrid here; a mode asked for explicitly wins over them.
    EXPECT_EQ(BruteForceModeFor(p, TBruteForceMode::BruteForce), TBruteForceMode::BruteForce);
}

// The real engine behind the window's run: every key, from either mode, on a two-key problem.
TEST(BruteForce, WindowRunsFindEveryKey) {
    InstallSearchEngine();
    for (const TBruteForceMode eMode : {TBruteForceMode::BruteForce, TBruteForceMode::Hybrid}) {
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, "k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 2, sError)) << sError;
        // Declared after problem, so it is destroyed before the problem it was started on, also
        // when an ASSERT leaves the test early.
        TSolveRun run;
        run.m_eBruteForce = eMode;
        // The request does not ask for all solutions, yet both keys must come back, because the
        // brute-force phase turns that on itself.
        ASSERT_TRUE(run.Start(problem, TSolveRequest{false, 1}, nullptr));
        run.Join();
        const TSolveOutcome out = run.Outcome();
        EXPECT_EQ(out.m_eCompletion, TSearchCompletion::Complete);
        std::vector<std::string> vKeys;
        for (const TMove& m : out.m_vKeys) vKeys.push_back(MoveToLongAlgebraic(m));
        // Sorting takes the order of discovery out of the comparison. The list stays a vector, so
        // a key reported twice would still fail.
        std::sort(vKeys.begin(), vKeys.end());
        EXPECT_EQ(vKeys, (std::vector<std::string>{"a6b6", "e8c7"})) << int(eMode);
        EXPECT_EQ(run.Phase(), 2);
        EXPECT_EQ(problem.Run().m_pRunOverride, nullptr);
        EXPECT_EQ(problem.Run().m_bBruteForcePass, 0);
    }
}

}  // namespace
}  // namespace tarnwick
