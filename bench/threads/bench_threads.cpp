// bench_threads [--plain] [--threads 1,8,16,32] [--min-moves N] [--max-moves N] [--only ID] [--hard] [--first] [--heuristics on|off] [--same-move on|off] [--head-start-ms M] [--forced-mate on|off] [--split-plies W,B[,H]] [--max-helpers N] [--grow on|off] [--tail-helpers N] [--min-moves-left N] [--tail-plies W,B[,S]] [--spin-us U] [--close-spin-us U] [--awake-us U] [--repeat K] [--no-base] [--stats [--wake-us U]] [--moves] [--tables DIR] [TSV]:
// solves the peer directmates (all keys; with --first until the first key) with each thread count in one run and prints per problem
// the time of each count, its ratio to one thread, and whether every count found exactly the
// keys of one thread and of keys_uci; then the totals and the ratios of the total times.
// With --repeat K every count runs K times per problem and the quickest run counts (on a machine
// whose processors are shared with others, the other runs mostly measure the neighbours).
// With --no-base one thread is not added to the counts: times are compared with the first count
// given and keys with keys_uci (for tuning runs that only need the many-thread times).
// Rows flagged "hard" are left out unless --hard is given. Default: the #5 and #6 problems.
// The engine's default road solves them (every layer on); --plain takes the plain exhaustive search,
// and --heuristics on|off, given after or without --plain, sets the special heuristics alone.
// With --first a count agrees when its one key is a key of one thread's full run (keys_uci).
// With --online the online tablebase is on against the tests' loopback service, the root of each
// problem asked about before its solve, as `solve --online` does.
// With --stats each count's row is followed by load-independent figures (processor time, not wall
// time): the processor time of the whole process, nodes, "held" B/F (register bucket locks and
// the pools' spin flags found held by another thread), and for many threads the driver's
// preparation, the run's virtual end (its critical path on a machine with a free core per
// thread, see TThreadRunStats), the longest first move in that clock and the virtual time nodes
// waited for their helpers, the splits, helper jobs (and of them those first-move workers took
// once out of first moves), helper-pool threads woken for nothing and "search", the processor
// time of the first-move searches and helper jobs alone (the process's less the idle threads')
// (--wake-us U charges U microseconds to the virtual clock for each helper's start and each
// node's resumption after waiting); the totals end with the virtual speed-up (one thread's
// processor time over the many-thread virtual end), a figure a loaded machine changes little.
// With --first as well, a many-thread row that ended at its key gives "keyend": the wall time
// from the proof of that key to the end of the run (the other workers' way out), summed below the
// totals.
// With --moves (implies --stats) each many-thread row lists the first-move searches that took at
// least a tenth of the run's virtual end: move index, worker, pass (2 without heuristics, 3 the
// proof without them of a mate found under them), result and virtual start and end; then the
// searches of each pass and the sum of their spans in that clock (what each pass cost the workers).
// --head-start-ms M: how long the first worker of a short or first-key run searches alone.
// --same-move on|off sets the option that lets two first-move workers analyse one move (on by
// default, as in the program).
// With --forced-mate on each problem's heuristic options force SH_FINDFORCEDMATE (and the
// detection is on), so the worker loops of the forced-mate passes try the first moves.
// With --tables DIR the verified endgame tables under DIR/Precalc are probed, as `solve --tables`
// run in DIR does; a line above the results names the tables in use (none found: exit 1).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "solving/engine_setup.h"
#include "core/heuristic_rules.h"
#include "engine/nodecheck/node_check.h"
#include "engine/ordering/replies/reply_mate_probe.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "tests/support/directmates.h"
#include "engine/search/main/search_engine.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/main/solve.h"
#include "engine/search/stores/table_probe.h"
#include "engine/threads/first_move_threads.h"
#include "engine/threads/move_split.h"
#include "core/heuristic_flags.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/levelmate/find_mate_level.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/workers/worker_loop.h"
#include "online/online_solve.h"
#include "platform/locks.h"
#include "registers/temporary/combined_map.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "tables/generator.h"
#include "tests/support/online/loopback_server.h"
#include "bench/common/usage.h"

namespace {

using TRow = tarnwick::test::TDirectmateRow;

bool g_bForcedMate = false;  // --forced-mate on

struct TRun {
    double m_fSeconds = 0.0;
    std::string m_sKeys;
    bool m_bComplete = false;
    double m_fCpuSeconds = 0.0;  // processor time of the process over the solve
    std::uint64_t m_nBucketContentions = 0;  // register bucket locks found held
    std::uint64_t m_nFlagContentions = 0;    // spin flags (register pools) found taken
    std::uint64_t m_nNodes = 0;
    tarnwick::TThreadRunStats m_stats;  // many threads, with --stats
};

bool g_bStats = false;  // --stats
bool g_bMoves = false;  // --moves

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

bool g_bFirstKeyOnly = false;

// Switches the table probes on for the tables under dir, as `solve --tables` run in dir does,
// and says which are in use. False when none is.
bool EnableTables(const std::filesystem::path& dir) {
    const std::size_t n = tarnwick::EnableTableProbes({dir, {}});
    std::string sTypes;
    for (const auto& listing : tarnwick::tables::ListPrecalculatedData({dir, {}}))
        if (listing.m_bVerified && (" " + sTypes + " ").find(" " + listing.m_sPosType + " ") == std::string::npos)
            sTypes += (sTypes.empty() ? "" : " ") + listing.m_sPosType;
    std::printf("tables: %zu verified tables in use from %s: %s\n", n, (dir / "Precalc").string().c_str(),
                n == 0 ? "none" : sTypes.c_str());
    return n != 0;
}

// Reads "a,b,c" into the settings in turn; settings beyond the values given keep theirs.
void ReadCommaList(const char* szValues, std::initializer_list<int*> apSettings) {
    std::stringstream ss(szValues);
    std::string sN;
    for (int* pSetting : apSettings)
        if (std::getline(ss, sN, ',')) *pSetting = std::atoi(sN.c_str());
}

TRun Solve(const TRow& r, int nThreads) {
    tarnwick::TChessProblem problem;
    tarnwick::TRootHistory history;
    std::string sError;
    TRun run;
    if (!tarnwick::SetUpProblemFromFen(problem, history, r.m_sFen, r.m_nMoves, sError)) {
        run.m_sKeys = "setup failed: " + sError;
        return run;
    }
    if (g_bForcedMate) problem.m_mapHeuristicOptions[tarnwick::SH_FINDFORCEDMATE] = "";
    tarnwick::TSolveRequest request;
    request.m_bAllSolutions = !g_bFirstKeyOnly;
    request.m_nThreads = nThreads;
    (void)tarnwick::PrefetchOnlineAnswer(*problem.GetPosition());
    const double fCpuStart = ProcessCpuSeconds();
    const std::uint64_t nBucketStart = tarnwick::RegisterBucketContentions();
    const std::uint64_t nFlagStart = tarnwick::SpinFlagContentions();
    const tarnwick::TSolveOutcome outcome = tarnwick::SolveProblemWithThreads(problem, request);
    run.m_fCpuSeconds = ProcessCpuSeconds() - fCpuStart;
    run.m_nBucketContentions = tarnwick::RegisterBucketContentions() - nBucketStart;
    run.m_nFlagContentions = tarnwick::SpinFlagContentions() - nFlagStart;
    run.m_nNodes = outcome.m_nNodes;
    if (nThreads > 1 && g_bStats) run.m_stats = tarnwick::LastThreadRunStats();
    (void)tarnwick::FinishOnlineSolve();
    std::string sFound;
    for (const tarnwick::TMove& m : outcome.m_vKeys) sFound += " " + tarnwick::MoveToLongAlgebraic(m);
    run.m_sKeys = tarnwick::test::SortedKeyText(sFound);
    run.m_fSeconds = outcome.m_fSeconds;
    run.m_bComplete = outcome.m_eCompletion == tarnwick::TSearchCompletion::Complete;
    if (!run.m_bComplete) run.m_sKeys += std::string(" (") + tarnwick::CompletionName(outcome.m_eCompletion) + ")";
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    tarnwick::InstallEngineFamilies();  // as the programs start
    tarnwick::TEngineRoad road;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--plain") road = tarnwick::TEngineRoad::Plain();
    std::string sPath = std::string(TARNWICK_PEER_TABLE);
    int nMinMoves = 5, nMaxMoves = 6;
    bool bHard = false;
    bool bOnline = false;
    std::string sOnly;
    std::vector<int> aCounts{1, 8, 16, 32};
    bool bBase = true;
    int nRepeat = 1;  // --repeat: runs per count, the quickest kept
    std::string sTables;  // --tables DIR
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        if (s == "--plain") continue;
        else if (s == "--max-moves" && i + 1 < argc) nMaxMoves = std::atoi(argv[++i]);
        else if (s == "--min-moves" && i + 1 < argc) nMinMoves = std::atoi(argv[++i]);
        else if (s == "--only" && i + 1 < argc) sOnly = argv[++i];
        else if (s == "--hard") bHard = true;
        else if (s == "--online") bOnline = true;
        else if (s == "--forced-mate" && i + 1 < argc) g_bForcedMate = std::string(argv[++i]) == "on";
        else if (s == "--heuristics" && i + 1 < argc)
            road.m_bHeuristics = road.m_bForcedMatePasses = std::string(argv[++i]) != "off";
        else if (s == "--first") g_bFirstKeyOnly = true;
        else if (s == "--head-start-ms" && i + 1 < argc)
            tarnwick::ShortRunHeadStartMs.store(std::uint32_t(std::max(0, std::atoi(argv[++i]))));
        else if (s == "--same-move" && i + 1 < argc)
            tarnwick::Options().m_bLetAnalyzeTheSameMoveInTwoThreads = std::string(argv[++i]) != "off";
        else if (s == "--stats") g_bStats = true;
        else if (s == "--moves") g_bStats = g_bMoves = true;
        else if (s == "--wake-us" && i + 1 < argc) tarnwick::VirtualWakeUpUs.store(std::uint32_t(std::max(0, std::atoi(argv[++i]))));
        else if (s == "--no-base") bBase = false;
        else if (s == "--tables" && i + 1 < argc) sTables = argv[++i];
        else if (s == "--split-plies" && i + 1 < argc) {
            // W,B[,H]: the least plies of a White and of a Black node that idle threads share (B 0:
            // none), and the most helpers a Black node's split takes.
            tarnwick::TMoveSplitSettings& st = tarnwick::MoveSplitSettings();
            ReadCommaList(argv[++i], {&st.m_nMinPlies, &st.m_nMinBlackPlies, &st.m_nMaxBlackHelpers});
        } else if (s == "--min-moves-left" && i + 1 < argc) {
            // The least unclaimed moves a split opens with.
            tarnwick::MoveSplitSettings().m_nMinMovesLeft = std::max(2, std::atoi(argv[++i]));
        } else if (s == "--max-helpers" && i + 1 < argc) {
            // The most helpers a White node's split takes.
            tarnwick::MoveSplitSettings().m_nMaxHelpers = std::max(1, std::atoi(argv[++i]));
        } else if (s == "--grow" && i + 1 < argc) {
            // Whether an open split takes further helpers as places come free.
            tarnwick::MoveSplitSettings().m_bGrowSplits = std::string(argv[++i]) != "off";
        } else if (s == "--tail-helpers" && i + 1 < argc) {
            // The most helpers a White node's split takes in the tail of the run.
            tarnwick::MoveSplitSettings().m_nMaxTailHelpers = std::max(1, std::atoi(argv[++i]));
        } else if (s == "--tail-plies" && i + 1 < argc) {
            // W,B[,S]: White nodes down to W plies and Black nodes down to B are shared while at
            // least S percent of the thread budget is free (0: no such rule for that colour).
            tarnwick::TMoveSplitSettings& st = tarnwick::MoveSplitSettings();
            ReadCommaList(argv[++i], {&st.m_nMinTailPlies, &st.m_nMinTailBlackPlies, &st.m_nTailFreeShare});
        } else if (s == "--spin-us" && i + 1 < argc) {
            // How long an idle helper thread watches for a task before it sleeps (0: at once).
            tarnwick::MoveSplitSettings().m_nIdleSpinUs = std::max(0, std::atoi(argv[++i]));
        } else if (s == "--awake-us" && i + 1 < argc) {
            // How long the workers' threads watch for the next run's jobs after a run.
            tarnwick::WorkersAwakeAfterRunUs.store(std::uint32_t(std::max(0, std::atoi(argv[++i]))));
        } else if (s == "--repeat" && i + 1 < argc) {
            nRepeat = std::max(1, std::atoi(argv[++i]));
        } else if (s == "--close-spin-us" && i + 1 < argc) {
            // How long a node whose split still has helpers watches for their end before it sleeps.
            tarnwick::MoveSplitSettings().m_nCloseSpinUs = std::max(0, std::atoi(argv[++i]));
        } else if (s == "--threads" && i + 1 < argc) {
            aCounts.clear();
            std::stringstream ss(argv[++i]);
            std::string sN;
            while (std::getline(ss, sN, ',')) aCounts.push_back(std::max(1, std::atoi(sN.c_str())));
        } else sPath = s;
    }
    if (aCounts.empty()) aCounts.push_back(1);
    if (bBase && std::find(aCounts.begin(), aCounts.end(), 1) == aCounts.end()) aCounts.insert(aCounts.begin(), 1);
    tarnwick::SetEngineRoad(road);
    std::unique_ptr<tarnwick::test::TLoopbackTablebaseServer> pServer;
    if (bOnline) {
        tarnwick::test::TLoopbackTablebaseServer::TLimits limits;
        limits.m_nMaxRequests = 100000;
        limits.m_nLifetimeMs = 24 * 3600 * 1000;
        pServer = std::make_unique<tarnwick::test::TLoopbackTablebaseServer>(limits);
        tarnwick::Options().m_bOnlineTablebase = true;
        tarnwick::Options().m_sOnlineTablebaseURL = pServer->BaseUrl();
    }
    if (g_bForcedMate) tarnwick::SetSpecialHeuristicsDetection(true);
    const std::vector<TRow> aRows = tarnwick::test::ReadDirectmates(sPath);
    if (aRows.empty()) {
        std::fprintf(stderr, "no rows read from %s\n", sPath.c_str());
        return 1;
    }
    if (!sTables.empty() && !EnableTables(sTables)) return 1;
    tarnwick::CollectThreadRunStats.store(g_bStats);
    std::vector<double> aTotals(aCounts.size(), 0.0);
    std::vector<double> aCpuTotals(aCounts.size(), 0.0), aVirtualTotals(aCounts.size(), 0.0);
    std::vector<double> aKeyEndTotals(aCounts.size(), 0.0);  // first-key runs: key to end, wall seconds
    std::vector<double> aNodeTotals(aCounts.size(), 0.0);
    int nRun = 0, nAgree = 0;
    std::printf("%-8s %2s", "id", "n");
    for (int n : aCounts) std::printf(" %9s%-3d", "t", n);
    for (std::size_t i = 1; i < aCounts.size(); ++i) std::printf(" %6s%-3d", "x", aCounts[i]);
    std::printf("  keys\n");
    for (const TRow& r : aRows) {
        if (r.m_nMoves < nMinMoves || r.m_nMoves > nMaxMoves) continue;
        if (!sOnly.empty() && r.m_sId != sOnly) continue;
        if (sOnly.empty() && !bHard && r.m_sFlags.find("hard") != std::string::npos) continue;
        std::vector<TRun> aRuns;
        for (int n : aCounts) {
            // With --repeat K each count runs K times in a row and keeps its quickest run (a run
            // whose keys differ from the first one's is kept instead, so that it is reported).
            TRun best = Solve(r, n);
            for (int k = 1; k < nRepeat; ++k) {
                TRun again = Solve(r, n);
                if (again.m_sKeys != best.m_sKeys || !again.m_bComplete) {
                    best = again;
                    break;
                }
                if (again.m_fSeconds < best.m_fSeconds) best = again;
            }
            aRuns.push_back(best);
        }
        const std::string sExpected = tarnwick::test::SortedKeyText(r.m_sKeysUci);
        bool bAgree = true;
        for (const TRun& run : aRuns) {
            const bool bSame = g_bFirstKeyOnly ? (run.m_sKeys == "-" ? sExpected == "-"
                                                                     : (" " + sExpected + " ").find(" " + run.m_sKeys + " ") != std::string::npos)
                                               : run.m_sKeys == (bBase ? aRuns[0].m_sKeys : sExpected);
            bAgree = bAgree && run.m_bComplete && bSame;
        }
        const bool bReference = g_bFirstKeyOnly ? bAgree : aRuns[0].m_sKeys == sExpected;
        ++nRun;
        nAgree += bAgree ? 1 : 0;
        std::printf("%-8s %2d", r.m_sId.c_str(), r.m_nMoves);
        for (std::size_t i = 0; i < aRuns.size(); ++i) {
            std::printf(" %12.3f", aRuns[i].m_fSeconds);
            aTotals[i] += aRuns[i].m_fSeconds;
        }
        for (std::size_t i = 1; i < aRuns.size(); ++i)
            std::printf(" %9.2f", aRuns[i].m_fSeconds > 0 ? aRuns[0].m_fSeconds / aRuns[i].m_fSeconds : 0.0);
        std::printf("  %s%s", bAgree ? "same" : "DIFFER", bReference ? "" : " (one thread differs from keys_uci)");
        if (!bAgree)
            for (std::size_t i = 0; i < aRuns.size(); ++i) std::printf(" [%d: %s]", aCounts[i], aRuns[i].m_sKeys.c_str());
        std::printf("\n");
        for (std::size_t i = 0; i < aRuns.size(); ++i) {
            const TRun& run = aRuns[i];
            aCpuTotals[i] += run.m_fCpuSeconds;
            aNodeTotals[i] += double(run.m_nNodes);
            const tarnwick::TThreadRunStats& st = run.m_stats;
            // One thread's virtual end is its processor time.
            const double fVirtual = aCounts[i] > 1 ? double(st.m_nVirtualEndUs) * 1e-6 : run.m_fCpuSeconds;
            aVirtualTotals[i] += fVirtual;
            if (!g_bStats) continue;
            std::printf("   %3d: cpu %8.3f (x%.2f) nodes %11llu (x%.2f) held %llu/%llu", aCounts[i], run.m_fCpuSeconds,
                        aRuns[0].m_fCpuSeconds > 0 ? run.m_fCpuSeconds / aRuns[0].m_fCpuSeconds : 0.0,
                        static_cast<unsigned long long>(run.m_nNodes),
                        aRuns[0].m_nNodes > 0 ? double(run.m_nNodes) / double(aRuns[0].m_nNodes) : 0.0,
                        static_cast<unsigned long long>(run.m_nBucketContentions),
                        static_cast<unsigned long long>(run.m_nFlagContentions));
            if (aCounts[i] > 1)
                std::printf(" prep %.3f vend %.3f (vx%.2f) longest %.3f (#%d) wait %.3f splits %llu jobs %llu (served %llu) futile %llu",
                            double(st.m_nPrepCpuUs) * 1e-6, fVirtual, fVirtual > 0 ? aRuns[0].m_fCpuSeconds / fVirtual : 0.0,
                            double(st.m_nLongestFirstMoveUs) * 1e-6, st.m_nLongestFirstMove,
                            double(st.m_nCloseWaitUs) * 1e-6, static_cast<unsigned long long>(st.m_nSplits),
                            static_cast<unsigned long long>(st.m_nHelperJobs),
                            static_cast<unsigned long long>(st.m_nServedJobs),
                            static_cast<unsigned long long>(st.m_nFutileWakeups));
            // The processor time of the searches alone (first moves and helper jobs), without
            // the driver and the idle threads watching for work.
            if (aCounts[i] > 1) std::printf(" search %.3f", double(st.m_nWorkerCpuUs + st.m_nHelperCpuUs) * 1e-6);
            if (aCounts[i] > 1 && st.m_nKeyToEndUs != 0) {
                std::printf(" keyend %.1f ms", double(st.m_nKeyToEndUs) * 1e-3);
                aKeyEndTotals[i] += double(st.m_nKeyToEndUs) * 1e-6;
            }
            std::printf("\n");
            if (g_bMoves && aCounts[i] > 1) {
                // The first-move searches that took at least a tenth of the run's virtual end.
                std::vector<tarnwick::TFirstMoveSpan> v = st.m_vFirstMoves;
                std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.m_nStartUs < b.m_nStartUs; });
                int nShort = 0;
                for (const tarnwick::TFirstMoveSpan& span : v) {
                    const double fSpan = double(span.m_nEndUs - span.m_nStartUs) * 1e-6;
                    if (fSpan * 10 < fVirtual) {
                        ++nShort;
                        continue;
                    }
                    std::printf("        #%-3d worker %2d pass %d result %4d  %.3f-%.3f (%.3f)\n", span.m_nMove, span.m_nWorker,
                                span.m_ucSearchType, int(std::int8_t(span.m_ucResult)), double(span.m_nStartUs) * 1e-6,
                                double(span.m_nEndUs) * 1e-6, fSpan);
                }
                std::printf("        and %d shorter searches of first moves\n", nShort);
                // What each pass cost the workers: the searches of first moves by pass (1 under
                // heuristics, 2 without them, 3 the proofs of keys found under heuristics) and the
                // sum of their spans in the virtual clock.
                double afPassSeconds[4] = {};
                int anPassSearches[4] = {};
                for (const tarnwick::TFirstMoveSpan& span : v) {
                    const std::size_t k = std::min<std::size_t>(span.m_ucSearchType, 3);
                    afPassSeconds[k] += double(span.m_nEndUs - span.m_nStartUs) * 1e-6;
                    ++anPassSearches[k];
                }
                std::printf("        virtual seconds by pass:");
                for (std::size_t k = 1; k < 4; ++k)
                    std::printf(" %zu: %d searches %.3f s;", k, anPassSearches[k], afPassSeconds[k]);
                std::printf("\n");
            }
        }
        std::fflush(stdout);
    }
    // On stderr, so that the table above keeps its form: whether the tables took part at all.
    if (!sTables.empty())
        std::fprintf(stderr, "tables: %llu verdicts given\n", static_cast<unsigned long long>(tarnwick::TableProbeVerdicts()));
    std::printf("total: %d problems, %d with the same keys for every count; seconds", nRun, nAgree);
    for (std::size_t i = 0; i < aCounts.size(); ++i) std::printf(" %d:%.3f", aCounts[i], aTotals[i]);
    std::printf("; speed-up");
    for (std::size_t i = 1; i < aCounts.size(); ++i)
        std::printf(" %d:%.2fx", aCounts[i], aTotals[i] > 0 ? aTotals[0] / aTotals[i] : 0.0);
    std::printf("\n");
    if (g_bStats) {
        std::printf("processor time");
        for (std::size_t i = 0; i < aCounts.size(); ++i)
            std::printf(" %d:%.3f (x%.2f, nodes x%.2f)", aCounts[i], aCpuTotals[i], aCpuTotals[0] > 0 ? aCpuTotals[i] / aCpuTotals[0] : 0.0,
                        aNodeTotals[0] > 0 ? aNodeTotals[i] / aNodeTotals[0] : 0.0);
        std::printf("; virtual speed-up");
        for (std::size_t i = 1; i < aCounts.size(); ++i)
            std::printf(" %d:%.2fx", aCounts[i], aVirtualTotals[i] > 0 ? aVirtualTotals[0] / aVirtualTotals[i] : 0.0);
        std::printf("\n");
        if (g_bFirstKeyOnly) {
            std::printf("from the first key to the run's end (wall seconds, all problems)");
            for (std::size_t i = 0; i < aCounts.size(); ++i)
                if (aCounts[i] > 1) std::printf(" %d:%.3f", aCounts[i], aKeyEndTotals[i]);
            std::printf("\n");
        }
    }
    return nAgree == nRun ? 0 : 1;
}
