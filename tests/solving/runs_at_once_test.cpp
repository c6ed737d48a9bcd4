// Several runs in one process at once (the window solves another problem while one runs): each
// gives the answer it gives alone, whatever the others do meanwhile: stop, switch the tables,
// switch detection off for their own searches, or keep to a time limit of their own.
#include "solving/solve_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/fen.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/search/run/progress.h"
#include "engine/search/stores/table_probe.h"
#include "engine/threads/first_move_threads.h"
#include "platform/system_info.h"
#include "registers/temporary/register_budget.h"
#include "registers/temporary/temporary_register.h"
#include "solving/engine_setup.h"
#include "solving/progress_snapshot.h"
#include "solving/table_use.h"
#include "solving/user_moves.h"
#include "tables/generator.h"
#include "tests/online/online_fixture.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick::test {
namespace {

// A problem of the peer set or of a FEN, with the keys it must give: the reference solver's, or
// for the longer ones (too slow for it) the peer table's.
struct TCase {
    std::string m_sName;
    std::string m_sFen;
    int m_nMoves = 0;
    std::string m_sKeys;   // sorted, space-separated; "-" none
};

TCase PeerCase(const std::string& sId) {
    for (const TDirectmateRow& row : PeerTable())
        if (row.m_sId == sId) return TCase{sId, row.m_sFen, row.m_nMoves, SortedKeyText(row.m_sKeysUci)};
    ADD_FAILURE() << "no row " << sId << " in the peer table";
    return {};
}

std::string KeyText(const std::vector<TMove>& vKeys) {
    std::string s;
    for (const TMove& m : vKeys) s += (s.empty() ? "" : " ") + MoveToLongAlgebraic(m);
    return SortedKeyText(s.empty() ? "-" : s);
}

// Keys as the reference solver proves them (short problems only).
TCase ReferenceCase(const std::string& sName, const std::string& sFen, int nMoves) {
    TFenRoot root(sFen, nMoves);
    TChessboard plain = PlainCopy(*root.m_pNode);
    return TCase{sName, sFen, nMoves, KeyText(ReferenceMatingKeys(plain, nMoves))};
}

// One run of a case on a problem of its own.
struct TCaseRun {
    TChessProblem m_problem;
    TRootHistory m_history;
    TSolveRun m_run;
    TCase m_case;
    std::atomic<bool> m_bHeldAtTheRoot{false};

    // A run started paused: a short problem can be solved before the pause is asked, so the run
    // is held at its root's heuristics question (as a user who has not answered yet holds it)
    // until the pause is in place.
    bool Start(const TCase& c, int nThreads, bool bPaused, std::uint32_t nOptions = 0) {
        m_case = c;
        std::string sError;
        if (!SetUpProblemFromFen(m_problem, m_history, c.m_sFen, c.m_nMoves, sError)) {
            ADD_FAILURE() << c.m_sName << ": " << sError;
            return false;
        }
        m_problem.m_nOptions |= nOptions;
        m_bHeldAtTheRoot = bPaused;
        if (bPaused)
            m_run.m_fnHeuristicsDialog = [this](TChessProblem&, TChessboard&) {
                while (m_bHeldAtTheRoot) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return true;
            };
        if (!m_run.Start(m_problem, TSolveRequest{true, nThreads}, nullptr)) return false;
        const bool bPausedNow = !bPaused || m_run.Pause();
        m_bHeldAtTheRoot = false;
        return bPausedNow;
    }
    void ExpectItsKeys() {
        m_run.Join();
        const TSolveOutcome outcome = m_run.Outcome();
        EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << m_case.m_sName << ": " << outcome.m_sError;
        EXPECT_EQ(KeyText(outcome.m_vKeys), m_case.m_sKeys) << m_case.m_sName;
    }
};

class RunsAtOnce : public ::testing::Test {
protected:
    // The product's engine, every layer on.
    void SetUp() override { InstallEngineFamilies(); }
    void TearDown() override { ProgressLineCallback.store(m_fnPreviousProgress); }

    // Every report of every run is looked at: the node names its problem, and the panel's line of
    // it is built while the other runs report too.
    void WatchProgress() {
        m_fnPreviousProgress = ProgressLineCallback.load();
        s_nReports = 0;
        s_nWithoutProblem = 0;
        ProgressLineCallback.store([](TChessboard* pNode, void*) {
            if (!pNode) return;
            ++s_nReports;
            if (!pNode->m_pProblem) ++s_nWithoutProblem;
            (void)BuildPanelProgressLine(*pNode, (s_nReports & 1) != 0);
        });
    }

    static inline std::atomic<std::uint64_t> s_nReports{0};
    static inline std::atomic<std::uint64_t> s_nWithoutProblem{0};
    TProgressLineCallback m_fnPreviousProgress = nullptr;
};

// Two and three runs of different problems, every one started before any may end (each waits,
// paused, until all have started): each finds exactly its own keys, and each register keeps to
// its share of the limit while the others run.
TEST_F(RunsAtOnce, EachRunFindsItsOwnKeys) {
    const TCase three = ReferenceCase("#3 mt0029", PeerCase("mt0029").m_sFen, 3);
    ASSERT_EQ(three.m_sKeys, PeerCase("mt0029").m_sKeys) << "the reference agrees with the table";
    const TCase four = PeerCase("mt0062");
    const TCase otherFour = PeerCase("mt0079");
    const std::uint32_t nLimit = RegisterSettings().m_nTempRegMemoryLimitMB.load();
    const std::uint64_t nPhysical = RegisterPhysicalMemory();
    const struct {
        const char* m_szCase;
        std::vector<TCase> m_vCases;
        int m_nThreads;
    } aRows[] = {
        {"a #3 and a #4, one thread each", {three, four}, 1},
        {"a #3 and two #4, four threads each", {three, four, otherFour}, 4},
    };
    WatchProgress();
    for (const auto& r : aRows) {
        std::vector<std::unique_ptr<TCaseRun>> vRuns;
        for (const TCase& c : r.m_vCases) {
            vRuns.push_back(std::make_unique<TCaseRun>());
            ASSERT_TRUE(vRuns.back()->Start(c, r.m_nThreads, true)) << r.m_szCase;
        }
        const std::uint32_t nRuns = std::uint32_t(vRuns.size());
        EXPECT_EQ(ConcurrentRuns(), nRuns) << r.m_szCase;
        for (const auto& p : vRuns)
            EXPECT_EQ(p->m_problem.GetTempRegister()->MemoryBudget(),
                      ComputeRegisterBudget(nPhysical, nLimit / nRuns).m_nMemoryBudget)
                << r.m_szCase << ": " << p->m_case.m_sName << " keeps to its share";
        for (const auto& p : vRuns) EXPECT_TRUE(p->m_run.Resume());
        for (const auto& p : vRuns) p->ExpectItsKeys();
        EXPECT_EQ(ConcurrentRuns(), 0u);
        for (const auto& p : vRuns)
            EXPECT_EQ(p->m_problem.GetTempRegister()->MemoryBudget(), ComputeRegisterBudget(nPhysical, nLimit).m_nMemoryBudget)
                << r.m_szCase << ": " << p->m_case.m_sName << " has the whole limit again";
    }
    EXPECT_GT(s_nReports.load(), 0u);
    EXPECT_EQ(s_nWithoutProblem.load(), 0u) << "every node reported names its problem";
}

// A stop of one run ends that run only: the other, started first and running on, gives its
// whole answer.
TEST_F(RunsAtOnce, AStopOfOneRunLeavesTheOtherWhole) {
    const TCase four = PeerCase("mt0062");
    // A #6 that keeps its search busy until it is stopped.
    const TCase six{"#6", "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1", 6, ""};
    for (const int nThreads : {1, 4}) {
        TCaseRun a, b;
        ASSERT_TRUE(a.Start(four, nThreads, true));
        ASSERT_TRUE(b.Start(six, nThreads, false));
        b.m_run.RequestStop();
        EXPECT_TRUE(a.m_run.Resume());
        b.m_run.Join();
        EXPECT_EQ(b.m_run.Outcome().m_eCompletion, TSearchCompletion::Stopped) << nThreads << " threads";
        a.ExpectItsKeys();
        EXPECT_FALSE(a.m_run.EngineRun()->m_bStopped.load()) << nThreads << " threads";
    }
}

// A run's time limit is its own: the limited run ends at its limit, the other one, beside it, runs
// to its end; neither touches the process's limit.
TEST_F(RunsAtOnce, ATimeLimitStopsOnlyItsRun) {
    const TCase four = PeerCase("mt0062");
    const TCase six{"#6", "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1", 6, ""};
    const std::int32_t nProcessLimit = SolveTimeLimitSeconds.load();
    TCaseRun limited, free;
    limited.m_run.m_nTimeLimitSeconds = 1;
    ASSERT_TRUE(limited.Start(six, 2, false));
    ASSERT_TRUE(free.Start(four, 2, false));
    limited.m_run.Join();
    EXPECT_EQ(limited.m_run.Outcome().m_eCompletion, TSearchCompletion::Stopped);
    EXPECT_EQ(limited.m_run.EngineRun()->m_bTimedOut.load(), 1) << "the limit stopped it";
    EXPECT_EQ(limited.m_problem.Run().m_nTimeLimitSeconds, kProcessTimeLimit) << "the limit went with the run";
    free.ExpectItsKeys();
    EXPECT_EQ(free.m_run.EngineRun()->m_bTimedOut.load(), 0);
    EXPECT_EQ(SolveTimeLimitSeconds.load(), nProcessLimit);
}

// The time the heuristics question stands open is the user's: a run whose question stayed open
// longer than its limit still searches to its end, and the time limit stops nothing.
TEST_F(RunsAtOnce, ATimeLimitAllowsForTheHeuristicsQuestion) {
    const TCase four = PeerCase("mt0062");
    TCaseRun limited;
    limited.m_run.m_nTimeLimitSeconds = 1;
    std::atomic<int> nAsked{0};
    limited.m_run.m_fnHeuristicsDialog = [&](TChessProblem&, TChessboard&) {
        ++nAsked;
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        return true;
    };
    ASSERT_TRUE(limited.Start(four, 2, false));
    limited.ExpectItsKeys();
    EXPECT_EQ(nAsked.load(), 1);
    EXPECT_EQ(limited.m_run.EngineRun()->m_bTimedOut.load(), 0) << "the question's time is not the search's";
}

// The heuristics the engine chooses at a start position's root, the same with another run's
// searches going on: those of a best defence's longest-defence step, which search without
// detection. The switch is theirs alone; the process's stays on all along.
TEST_F(RunsAtOnce, ALongestDefenceStepLeavesTheOthersDetection) {
    ASSERT_TRUE(IsSpecialHeuristicsDetectionOn());
    struct TAlone {
        TCase m_case;
        std::uint32_t m_uHeur = 0;
        std::string m_sHeuristics;
    };
    std::vector<TAlone> vAlone;
    for (const char* szId : {"mt0079", "mt0141", "mt0557", "mt0576"}) {
        TCaseRun r;
        ASSERT_TRUE(r.Start(PeerCase(szId), 2, false));
        r.ExpectItsKeys();
        vAlone.push_back({r.m_case, r.m_run.Outcome().m_uRootHeur, r.m_run.InitialHeuristics()});
        ASSERT_NE(vAlone.back().m_uHeur, 0u) << szId << ": the detection chooses heuristics for it";
    }
    // Black's move in a five-mover after its key: the engine proves the mate quickly, the
    // replies' lengths take searches of their own.
    TChessProblem source, shown;
    std::string sError;
    ASSERT_TRUE(SetUpDefenceFromFen(source, "5N2/r1r1p2q/3pPbp1/1b1n2Pn/5kPP/3p1N1K/4pQBN/8 b - - 0 1", 5, sError))
        << sError;
    std::unique_ptr<TPositionProblem> pWork = MakePositionProblem(*source.GetPosition(), 10, sError);
    ASSERT_TRUE(pWork) << sError;
    TSolveRun defence;
    std::atomic<bool> bLongest{false};
    defence.m_fnDefenceStep = [&](TDefenceStep eStep) {
        if (eStep == TDefenceStep::LongestDefence) bLongest = true;
    };
    ASSERT_TRUE(defence.StartPosition(shown, std::move(pWork), TRunKind::BestDefence, TSolveRequest{false, 1}, nullptr));
    while (defence.IsRunning() && !bLongest) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(bLongest.load());
    ASSERT_TRUE(defence.IsRunning()) << "the step goes on while the other runs start";
    std::atomic<bool> bWatching{true};
    std::atomic<int> nSeenOff{0};
    std::thread watcher([&] {
        while (bWatching) {
            if (!IsSpecialHeuristicsDetectionOn()) ++nSeenOff;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    int nStartedDuringStep = 0;
    for (const TAlone& alone : vAlone) {
        if (defence.IsRunning()) ++nStartedDuringStep;
        TCaseRun r;
        ASSERT_TRUE(r.Start(alone.m_case, 2, false));
        r.ExpectItsKeys();
        EXPECT_EQ(r.m_run.Outcome().m_uRootHeur, alone.m_uHeur) << alone.m_case.m_sName;
        EXPECT_EQ(r.m_run.InitialHeuristics(), alone.m_sHeuristics) << alone.m_case.m_sName;
    }
    defence.Join();
    bWatching = false;
    watcher.join();
    EXPECT_GE(nStartedDuringStep, 1);
    EXPECT_EQ(nSeenOff.load(), 0) << "the process's switch never went off";
    EXPECT_EQ(defence.Outcome().m_eCompletion, TSearchCompletion::Complete);
    EXPECT_EQ(defence.DefenceResult(), RESULT_MATE);
    EXPECT_TRUE(defence.LongestDefence().m_bComplete);
}

// Runs beside each other with their own tables: one holds the set enabled at its start while the
// window switches the probes off for the next (a problem that refuses the tables) and loads
// them again with another budget; the second reads none although a set is enabled meanwhile.
// Each gives the reference's keys; the first set is kept only while a run may read it.
class RunsAtOnceWithTables : public TOnlineTest {
protected:
    void SetUp() override {
        TOnlineTest::SetUp();
        InstallEngineFamilies();
        Options().m_bOnlineTablebase = false;
        Options().m_nMaxMemRatioForPrecalculatedData = 20;
        Options().m_bGlobalRegisterForceDiskAccess = false;
        tables::TGlobalRegisterMap map({m_dir, {}});
        ASSERT_TRUE(tables::GeneratePrecalculatedData(map, "Q", {}).m_bOk);
        ASSERT_TRUE(tables::GeneratePrecalculatedData(map, "R", {}).m_bOk);
    }
    void TearDown() override {
        DropTablesOfRuns();
        DisableTableProbes();
        TOnlineTest::TearDown();
    }
};

TEST_F(RunsAtOnceWithTables, EachRunReadsTheTablesItStartedWith) {
    const TCase queen = ReferenceCase("KQK #3", "k7/8/2K5/8/8/8/8/6Q1 w - - 0 1", 3);
    const TCase rook = ReferenceCase("KRK #3", "1k6/8/2K5/8/8/8/8/6R1 w - - 0 1", 3);
    for (const int nThreads : {1, 4}) {
        ASSERT_EQ(EnableTableProbes({m_dir, {}}), 2u);
        const TRunTables first = HoldEnabledTables();
        ASSERT_NE(TableSetId(first), 0u);
        TCaseRun withTables, without;
        ASSERT_TRUE(withTables.Start(queen, nThreads, true));
        EXPECT_EQ(TableSetId(withTables.m_problem.Run().m_runTables), TableSetId(first));
        DisableTableProbes();
        EXPECT_EQ(RetiredTableSets(), 1u) << "kept while a run goes on";
        ASSERT_TRUE(without.Start(rook, nThreads, true));
        EXPECT_TRUE(without.m_problem.Run().m_runTables.m_bChosen);
        EXPECT_EQ(TableSetId(without.m_problem.Run().m_runTables), 0u) << "no tables for this run";
        // Loaded again with another budget: a new set, which neither run reads, nor a run of a
        // problem that refuses the tables, started while it is enabled.
        ASSERT_EQ(EnableTableProbes({m_dir, {}}, 0, 1), 2u);
        EXPECT_NE(TableProbeSetId(), TableSetId(first));
        TCaseRun refusing;
        ASSERT_TRUE(refusing.Start(queen, nThreads, true, OPT_NOGLOBREG));
        EXPECT_TRUE(refusing.m_problem.Run().m_runTables.m_bChosen);
        EXPECT_EQ(TableSetId(refusing.m_problem.Run().m_runTables), 0u);
        EXPECT_TRUE(withTables.m_run.Resume());
        EXPECT_TRUE(without.m_run.Resume());
        EXPECT_TRUE(refusing.m_run.Resume());
        withTables.ExpectItsKeys();
        without.ExpectItsKeys();
        refusing.ExpectItsKeys();
        EXPECT_EQ(TableProbeVerdicts(), 0u) << nThreads << " threads: the set enabled later was read by no run";
        {
            const TRunTablesScope scope(first);
            EXPECT_GT(TableProbeVerdicts(), 0u) << nThreads << " threads: the first run read its own set";
        }
        EXPECT_EQ(RetiredTableSets(), 0u) << "freed once no run goes on";
        EXPECT_FALSE(withTables.m_problem.Run().m_runTables.m_pSet) << "the run let its set go";
        DisableTableProbes();
    }
}

}  // namespace
}  // namespace tarnwick::test
