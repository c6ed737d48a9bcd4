// bench_defence [--threads T] [--stop-after S] [--every-reply] FILE.tsv: Black's best defence as the window finds it
// (F5 on a position with Black to move), headless: the run of solving/ with its steps (the register
// and the quick answers, the engine's defence search, the longest defence or the elimination), one
// row after another. FILE.tsv has a header and the columns id, fen (Black to move) and n (White's
// moves left). Prints a tab-separated table:
//   id  whole  engine  nodes  stop  longest  trials  best
// whole: the run from its start to its end (s, wall clock); engine: the engine's defence search
// (s); nodes: the run's node count as the window's panel shows it at the end; stop: with
// --stop-after S, the seconds from a stop asked for S s after the row's start to the run's end
// ("-" when the row ended first); longest: the search of a lost position's longest defence (s, up
// to the trials or the run's end; "-" when none ran); trials: the trials that rank the longest
// defences (s, to the run's end; "-" when none ran); best: the moves the run names as the best defence (the
// refutations of a refuted mate), UCI, space-separated, as the window lists them, or "failed: "
// and the reason for a row whose run failed or could not be set up (its other columns "-"): every
// row of FILE.tsv has its line. The mate length of a lost position's longest defence goes to
// stderr ("id: mate in k"); with --every-reply, for a row whose defences were ranked, the refinement
// again from a fresh register (the longest defence's search and the trials of its replies) beside
// the trials of every reply the quick skips leave, also from a fresh register ("id: refinement S s
// (longest S, trials S), trials of every reply S s").
//
// bench_defence --after-key SOURCE.tsv: the rows of such a table made from a table of White-to-move
// problems (columns id, fen, n and key or keys_uci): the position after the first key, n - 1.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/text_split.h"
#include "bench/defence/defence_rows.h"
#include "core/fen.h"
#include "engine/search/main/solve.h"
#include "engine/search/main/best_defence.h"
#include "engine/threads/processor_counts.h"
#include "problem/chess_problem.h"
#include "solving/defence_ranking.h"
#include "solving/engine_setup.h"
#include "solving/solve_run.h"
#include "solving/user_moves.h"
#include "bench/common/usage.h"

namespace {

using namespace tarnwick;
using bench::ReadRows;
using bench::TRow;
using Clock = std::chrono::steady_clock;


[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: bench_defence [--threads T] [--stop-after S] [--every-reply] FILE.tsv\n"
                         "       bench_defence --after-key SOURCE.tsv\n");
    std::exit(2);
}

// The position after each row's first key, Black to move with n - 1 moves for White.
int PrintAfterKey(const std::string& sPath) {
    std::printf("id\tfen\tn\n");
    for (const TRow& r : ReadRows(sPath, true, "bench_defence")) {
        if (r.m_nMoves < 2 || r.m_sKey.empty() || r.m_sKey == "-") continue;
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        if (!SetUpProblemFromFen(problem, history, r.m_sFen, r.m_nMoves, sError)) {
            std::fprintf(stderr, "%s: %s\n", r.m_sId.c_str(), sError.c_str());
            continue;
        }
        const TChessboard start = PlainCopy(*problem.GetPosition());
        std::optional<TChessboard> after;
        for (const TMove& m : GuiLegalMoves(start)) {
            TChessboard child;
            if (MoveToLongAlgebraic(m) == r.m_sKey && MakeGuiMove(start, m, child)) after = child;
        }
        if (!after || GuiLegalMoves(*after).empty()) continue;
        const std::string sAfter = GetFENString(*after, false);
        std::printf("%s\t%s\t%d\n", r.m_sId.c_str(), sAfter.c_str(), r.m_nMoves - 1);
    }
    return 0;
}

// The moves the window names as the run's best defence, in its order.
std::vector<TMove> NamedDefence(const TSolveRun& run) {
    const TSolveOutcome outcome = run.Outcome();
    if (const std::optional<TOnlyReply> only = run.OnlyReply()) return {only->m_move};
    if (!outcome.m_vKeys.empty()) return outcome.m_vKeys;
    const TLongestDefence longest = run.LongestDefence();
    if (longest.m_bComplete && longest.m_nMateMoves > 0 && !longest.m_vBest.empty()) return DefencesInReportOrder(longest);
    if (const std::optional<TEliminatedDefence> elim = run.EliminatedDefence(); elim && elim->m_move)
        return {*elim->m_move};
    return {};
}

// The engine's defence search of the run (s).
double EngineSeconds(const TSolveRun& run) { return run.DefenceSearchSeconds(); }

// A row whose run could not be made: its reason stands in the best column.
void PrintFailedRow(const TRow& r, const std::string& sWhy) {
    std::printf("%s\t-\t-\t-\t-\t-\t-\tfailed: %s\n", r.m_sId.c_str(), sWhy.c_str());
    std::fflush(stdout);
}

void RunRow(const TRow& r, int nThreads, std::optional<double> stopAfter, bool bEveryReply) {
    std::string sError;
    if (!r.m_sFault.empty()) {
        PrintFailedRow(r, r.m_sFault);
        return;
    }
    // The shown problem, as the window holds a position set up with Black to move.
    TChessProblem shown;
    TRootHistory history;
    if (!SetUpDefenceFromFen(shown, history, r.m_sFen, r.m_nMoves, sError)) {
        PrintFailedRow(r, sError);
        return;
    }
    std::unique_ptr<TPositionProblem> pWork = MakePositionProblem(*shown.GetPosition(), 2 * r.m_nMoves, sError);
    if (!pWork) {
        PrintFailedRow(r, sError);
        return;
    }
    std::mutex mutex;
    std::condition_variable ended;
    bool bEnded = false;
    Clock::time_point tEnd{};
    TSolveRun run;
    // When the longest defence's search and the trials began (the run's thread tells).
    std::optional<Clock::time_point> tLongest, tTrials;
    run.m_fnDefenceStep = [&](TDefenceStep eStep) {
        std::lock_guard lock(mutex);
        if (eStep == TDefenceStep::LongestDefence) tLongest = Clock::now();
        if (eStep == TDefenceStep::Trials) tTrials = Clock::now();
    };
    TSolveRequest request;
    request.m_bAllSolutions = false;   // F5
    request.m_nThreads = nThreads;
    const Clock::time_point tStart = Clock::now();
    if (!run.StartPosition(shown, std::move(pWork), TRunKind::BestDefence, request, [&] {
            std::lock_guard lock(mutex);
            tEnd = Clock::now();
            bEnded = true;
            ended.notify_all();
        })) {
        PrintFailedRow(r, "the run did not start");
        return;
    }
    std::optional<Clock::time_point> tStop;
    {
        std::unique_lock lock(mutex);
        if (stopAfter) {
            const auto tAsk = tStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*stopAfter));
            if (!ended.wait_until(lock, tAsk, [&] { return bEnded; })) {
                tStop = Clock::now();
                run.RequestStop();
            }
        }
        ended.wait(lock, [&] { return bEnded; });
    }
    run.Join();
    const double fWhole = std::chrono::duration<double>(tEnd - tStart).count();
    std::string sStop = "-";
    if (tStop) {
        char sz[32];
        std::snprintf(sz, sizeof sz, "%.3f", std::chrono::duration<double>(tEnd - *tStop).count());
        sStop = sz;
    }
    std::string sBest;
    for (const TMove& m : NamedDefence(run)) sBest += (sBest.empty() ? "" : " ") + MoveToLongAlgebraic(m);
    if (const TSolveOutcome outcome = run.Outcome(); outcome.m_eCompletion == TSearchCompletion::Failed)
        sBest = "failed: " + (outcome.m_sError.empty() ? std::string("no reason given") : outcome.m_sError);
    if (sBest.empty()) sBest = "-";
    // The refinement of a lost position: the longest defence's search up to the trials, and the trials.
    const auto Seconds = [](std::optional<Clock::time_point> a, Clock::time_point b) {
        if (!a) return std::string("-");
        char sz[32];
        std::snprintf(sz, sizeof sz, "%.3f", std::chrono::duration<double>(b - *a).count());
        return std::string(sz);
    };
    const std::string sLongest = Seconds(tLongest, tTrials.value_or(tEnd)), sTrials = Seconds(tTrials, tEnd);
    std::printf("%s\t%.3f\t%.3f\t%llu\t%s\t%s\t%s\t%s\n", r.m_sId.c_str(), fWhole, EngineSeconds(run),
                static_cast<unsigned long long>(run.Snapshot().m_nNodes), sStop.c_str(), sLongest.c_str(),
                sTrials.c_str(), sBest.c_str());
    std::fflush(stdout);
    const TLongestDefence longest = run.LongestDefence();
    if (longest.m_bComplete && longest.m_nMateMoves > 0)
        std::fprintf(stderr, "%s: mate in %d\n", r.m_sId.c_str(), longest.m_nMateMoves);
    if (bEveryReply && tTrials && longest.m_nMateMoves > 0) {
        // The trials of every reply that escapes the quick skips at the length found, not only
        // of the longest: what the ranking would cost without the longest defence's search.
        TChessProblem again;
        TRootHistory againHistory;
        std::string sAgain;
        if (SetUpDefenceFromFen(again, againHistory, r.m_sFen, r.m_nMoves, sAgain)) {
            const TChessboard node = PlainCopy(*again.GetPosition());
            const int nPlies = 2 * longest.m_nMateMoves - 1;
            const auto Since = [](Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); };
            // As the run refines, each from a fresh register: the longest defence, then its trials.
            TReplyMates mates(node, nullptr, nullptr);
            Clock::time_point t0 = Clock::now();
            const TLongestDefence fresh = FindLongestDefence(mates);
            const double fLongest = Since(t0);
            t0 = Clock::now();
            const std::optional<TMove> threat = SingleThreat(node, nullptr);
            const auto Search = [&mates](const TChessboard& p, int n, bool b) { return mates.MatingMoves(p, n, b); };
            (void)FindBestDefenceBySearch(node, nPlies, threat, Search, nullptr, [&](const TMove& m) {
                return std::any_of(fresh.m_vBest.begin(), fresh.m_vBest.end(), [&](const TMove& b) { return IsSameMove(b, m); });
            });
            const double fTrials = Since(t0);
            // The trials of every reply instead.
            TReplyMates every(node, nullptr, nullptr);
            t0 = Clock::now();
            const std::optional<TMove> threatAgain = SingleThreat(node, nullptr);
            (void)FindBestDefenceBySearch(node, nPlies, threatAgain,
                                          [&every](const TChessboard& p, int n, bool b) { return every.MatingMoves(p, n, b); },
                                          nullptr);
            std::fprintf(stderr, "%s: refinement %.3f s (longest %.3f, trials %.3f), trials of every reply %.3f s\n",
                         r.m_sId.c_str(), fLongest + fTrials, fLongest, fTrials, Since(t0));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    InstallEngineFamilies();   // as the programs start
    (void)ApplyStartupCoreRule();
    int nThreads = 1;
    std::optional<double> stopAfter;
    std::string sPath;
    bool bAfterKey = false;
    bool bEveryReply = false;
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        if (s == "--threads" && i + 1 < argc) {
            nThreads = std::max(1, std::atoi(argv[++i]));
        } else if (s == "--stop-after" && i + 1 < argc) {
            stopAfter = std::atof(argv[++i]);
        } else if (s == "--every-reply") {
            bEveryReply = true;
        } else if (s == "--after-key") {
            bAfterKey = true;
        } else if (!s.empty() && s[0] != '-' && sPath.empty()) {
            sPath = s;
        } else {
            Usage();
        }
    }
    if (sPath.empty()) Usage();
    if (bAfterKey) return PrintAfterKey(sPath);
    std::printf("id\twhole\tengine\tnodes\tstop\tlongest\ttrials\tbest\n");
    for (const TRow& r : ReadRows(sPath, false, "bench_defence")) RunRow(r, nThreads, stopAfter, bEveryReply);
    return 0;
}
