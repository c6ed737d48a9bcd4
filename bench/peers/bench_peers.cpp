// bench_peers [--plain] [--first-key|--first] [--max-moves N] [--only ID] [--trial on|off] [--reply-scorers on|off] [--white-scorer on|off] [--special-scorer on|off] [--heuristics on|off] [--ladder on|off] [--forced-mate on|off] [--detected-forced-mate on|off] [--threads N] [--tables DIR] [--count-node-checks] [TSV]: solves the peer directmates (all keys, one
// thread unless --threads gives more) and prints per problem the time, whether the key set matches keys_uci exactly and the
// reference time; then the totals, the ratio of our total to the popeye_seconds total and the nodes searched.
// The engine's default road solves them (every layer on); --plain takes the plain exhaustive search, and
// each layer's switch, given after or without --plain, sets that layer alone. With --first-key each problem
// stops at its first key: a row matches when that key is one of keys_uci (none: no solution expected).
// With --online the online tablebase is on against the tests' loopback service (Gaviota answers up
// to three men): the root of each problem is asked about before its solve, as `solve --online` does.
// With --tables DIR the verified endgame tables under DIR/Precalc are probed, as `solve --tables`
// run in DIR does; a line above the results names the tables in use (none found: exit 1).
// With --count-node-checks the special-heuristics node checks of every thread are counted, and how
// many of them a pass without heuristics (search type 2) asked, which must be none.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "solving/engine_setup.h"
#include "engine/threads/processor_counts.h"
#include "core/heuristic_rules.h"
#include "engine/nodecheck/node_check.h"
#include "engine/ordering/replies/reply_mate_probe.h"
#include "tests/support/directmates.h"
#include "engine/heuristics/positions/black_mobility.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/levelmate/find_mate_level.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/main/search_engine.h"
#include "engine/ordering/trial/white_move_trial.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/ordering/candidates/candidate_scorer.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/main/solve.h"
#include "engine/search/stores/table_probe.h"
#include "tables/generator.h"
#include "engine/threads/first_move_threads.h"
#include "online/online_solve.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/workers/worker_loop.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "tests/support/online/loopback_server.h"
#include "bench/common/usage.h"

namespace {

using TRow = tarnwick::test::TDirectmateRow;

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

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    tarnwick::InstallEngineFamilies();  // as the programs start
    (void)tarnwick::ApplyStartupCoreRule();
    std::string sPath = std::string(TARNWICK_PEER_TABLE);
    int nMaxMoves = 99;
    std::string sOnly;
    bool bOnline = false;
    bool bFirstKey = false;  // --first-key: each solve stops at its first key
    // The road: --plain first (wherever it stands), then each layer's switch in order.
    tarnwick::TEngineRoad road;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--plain") road = tarnwick::TEngineRoad::Plain();
    // --forced-mate on: SH_FINDFORCEDMATE forced through each problem's heuristic options (and the
    // detection switched on), so the worker loops of the forced-mate passes try the first moves.
    bool bForcedMate = false;
    int nThreads = 1;     // --threads N: first-move threads per problem
    std::string sTables;  // --tables DIR: the verified tables under DIR/Precalc probed
    bool bCountNodeChecks = false;  // --count-node-checks: one shared counter, so off unless asked
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        if (s == "--plain") continue;
        else if (s == "--first-key" || s == "--first") bFirstKey = true;
        else if (s == "--trial" && i + 1 < argc) road.m_bMoveTrial = std::string(argv[++i]) == "on";
        else if (s == "--max-moves" && i + 1 < argc) nMaxMoves = std::atoi(argv[++i]);
        else if (s == "--only" && i + 1 < argc) sOnly = argv[++i];
        else if (s == "--online") bOnline = true;
        else if (s == "--count-node-checks") bCountNodeChecks = true;
        else if (s == "--white-scorer" && i + 1 < argc) road.m_bWhiteScorer = std::string(argv[++i]) != "off";
        else if (s == "--special-scorer" && i + 1 < argc) road.m_bSpecialScorer = std::string(argv[++i]) != "off";
        else if (s == "--reply-scorers" && i + 1 < argc) road.m_bReplyScorers = std::string(argv[++i]) != "off";
        else if (s == "--heuristics" && i + 1 < argc) road.m_bHeuristics = std::string(argv[++i]) != "off";
        else if (s == "--ladder" && i + 1 < argc) road.m_bQuickerMates = std::string(argv[++i]) == "on";
        else if (s == "--forced-mate" && i + 1 < argc) bForcedMate = std::string(argv[++i]) == "on";
        else if (s == "--detected-forced-mate" && i + 1 < argc)
            road.m_bForcedMatePasses = std::string(argv[++i]) == "on";
        else if (s == "--threads" && i + 1 < argc) nThreads = std::max(1, std::atoi(argv[++i]));
        else if (s == "--tables" && i + 1 < argc) sTables = argv[++i];
        else sPath = s;
    }
    std::unique_ptr<tarnwick::test::TLoopbackTablebaseServer> pServer;
    if (bOnline) {
        tarnwick::test::TLoopbackTablebaseServer::TLimits limits;
        limits.m_nMaxRequests = 100000;
        limits.m_nLifetimeMs = 24 * 3600 * 1000;
        pServer = std::make_unique<tarnwick::test::TLoopbackTablebaseServer>(limits);
        tarnwick::Options().m_bOnlineTablebase = true;
        tarnwick::Options().m_sOnlineTablebaseURL = pServer->BaseUrl();
    }
    if (bForcedMate) road.m_bHeuristics = true;
    tarnwick::SetEngineRoad(road);
    tarnwick::SetNodeCheckCounting(bCountNodeChecks);
    const std::vector<TRow> aRows = tarnwick::test::ReadDirectmates(sPath);
    if (aRows.empty()) {
        std::fprintf(stderr, "no rows read from %s\n", sPath.c_str());
        return 1;
    }
    if (!sTables.empty() && !EnableTables(sTables)) return 1;
    double fOurs = 0.0, fReference = 0.0;
    unsigned long long nNodes = 0;  // the problems' node counters summed
    int nMatched = 0, nRun = 0;
    std::printf("%-8s %2s %10s %10s %8s  %s\n", "id", "n", "seconds", "reference", "ratio", "keys");
    for (const TRow& r : aRows) {
        if (r.m_nMoves > nMaxMoves || (!sOnly.empty() && r.m_sId != sOnly)) continue;
        tarnwick::TChessProblem problem;
        tarnwick::TRootHistory history;
        std::string sError;
        tarnwick::TSolveOutcome outcome;
        if (!tarnwick::SetUpProblemFromFen(problem, history, r.m_sFen, r.m_nMoves, sError)) {
            outcome.m_eCompletion = tarnwick::TSearchCompletion::Failed;
            outcome.m_sError = sError;
        } else {
            if (bForcedMate) problem.m_mapHeuristicOptions[tarnwick::SH_FINDFORCEDMATE] = "";
            (void)tarnwick::PrefetchOnlineAnswer(*problem.GetPosition());
            tarnwick::TSolveRequest request;
            request.m_nThreads = nThreads;
            request.m_bAllSolutions = !bFirstKey;
            outcome = tarnwick::SolveProblemWithThreads(problem, request);
            (void)tarnwick::FinishOnlineSolve();
        }
        std::string sFound;
        for (const tarnwick::TMove& m : outcome.m_vKeys) sFound += " " + tarnwick::MoveToLongAlgebraic(m);
        sFound = tarnwick::test::SortedKeyText(sFound);
        const std::string sExpected = tarnwick::test::SortedKeyText(r.m_sKeysUci);
        // The first key: keys of the table's only (threads may report more than one), at least one
        // where the table has any, none where it has none.
        bool bFirstMatches = (sFound == "-") == (sExpected == "-");
        for (const tarnwick::TMove& m : outcome.m_vKeys)
            bFirstMatches = bFirstMatches &&
                            (" " + sExpected + " ").find(" " + tarnwick::MoveToLongAlgebraic(m) + " ") != std::string::npos;
        const bool bMatch = outcome.m_eCompletion == tarnwick::TSearchCompletion::Complete &&
                            (bFirstKey ? bFirstMatches : sFound == sExpected);
        ++nRun;
        nMatched += bMatch ? 1 : 0;
        fOurs += outcome.m_fSeconds;
        nNodes += outcome.m_nNodes;
        fReference += r.m_fReferenceSeconds;
        std::printf("%-8s %2d %10.3f %10.3f %8.2f  %s", r.m_sId.c_str(), r.m_nMoves, outcome.m_fSeconds, r.m_fReferenceSeconds,
                    r.m_fReferenceSeconds > 0 ? outcome.m_fSeconds / r.m_fReferenceSeconds : 0.0, bMatch ? "match" : "MISMATCH");
        if (!bMatch)
            std::printf(" (found %s, expected %s, %s%s%s)", sFound.c_str(), sExpected.c_str(),
                        tarnwick::CompletionName(outcome.m_eCompletion), outcome.m_sError.empty() ? "" : ": ",
                        outcome.m_sError.c_str());
        std::printf("\n");
        std::fflush(stdout);
    }
    // On stderr, so that the table above keeps its form: whether the tables took part at all.
    if (!sTables.empty())
        std::fprintf(stderr, "tables: %llu verdicts given\n", static_cast<unsigned long long>(tarnwick::TableProbeVerdicts()));
    if (bCountNodeChecks)
        std::fprintf(stderr, "node checks: %llu asked, %llu in search type 2\n",
                     static_cast<unsigned long long>(tarnwick::NodeChecksCounted()),
                     static_cast<unsigned long long>(tarnwick::NodeChecksCountedInSearchType2()));
    std::printf("total: %d problems, %d match, %d mismatch; %.3f s ours, %.3f s reference, ratio %.3f; %llu nodes\n", nRun,
                nMatched, nRun - nMatched, fOurs, fReference, fReference > 0 ? fOurs / fReference : 0.0, nNodes);
    return nMatched == nRun ? 0 : 1;
}
