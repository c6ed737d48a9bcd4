// bench_register_road [--threads T] [--cap S] [--walk] [--register-only] [--only ID[,ID...]] [--cli PATH]
//                     SOURCE.tsv
//
// The window's best defence from the solved problem's register against the command line's
// `solve --defence` of the same position: the same replies in the same order, or the register
// declines and the window searches as the command line does.
//
// SOURCE.tsv: White-to-move problems with a header naming the columns id, fen, n and, where the
// table has it, key (or keys_uci, the first of which is taken; without one the key is the first the
// solve finds, the one the window plays): bench/long/positions.tsv, the peer table
// (tests/data/directmates.tsv), bench/long/public.tsv. A row is run when it has a mate and the
// position after the key has more than 11 plies left (n of 7 or more), where the window asks the
// register: its start position is solved as the window solves it (F5, T threads, default 8,
// stopped at the cap), the row's key is played, and the best defence is asked as F5 asks it there
// (the solved problem's register first); then `tarnwick-cli solve --fen FEN --mate n-1 --defence
// --tables off` runs on that position in a process of its own (fresh working folder, the cap).
// With --walk the line goes on as the window's walk through the main variant plays it: the
// defence the window named first, White's first mate from the later position (F5 there, again on
// the solved problem's register), and the next position with Black to move, while more than 11
// plies are left. With --register-only the command line runs only where the window answered from
// the register (the positions it searched are searched alike; their long searches are spared).
//
// One line per position with Black to move:
//   id  plies  road  window  cli  verdict  best (window)  best (cli)  fen
// road: "register" (the window named the defences the register answered, without the defence
// search), "only" (Black's only reply, or the only one that escapes the short mates), "proved"
// (every reply proved mated without the defence search, the longest defences searched) or
// "search"; window and cli: seconds of each run; verdict "same", "MISMATCH", or "not compared"
// with the reason (a run stopped at the cap or failed, a solve without the row's key). best: the
// replies in UCI as each names them (the refutations of a refuted position). A summary counts the
// verdicts and the register's answers; the exit code is 1 when a position mismatched.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench/common/child_run.h"
#include "bench/common/defence_output.h"
#include "bench/common/text_split.h"
#include "bench/common/usage.h"
#include "bench/defence/defence_rows.h"
#include "core/fen.h"
#include "engine/threads/processor_counts.h"
#include "solving/defence_ranking.h"
#include "solving/engine_setup.h"
#include "solving/solve_run.h"
#include "solving/user_moves.h"

namespace {

using namespace tarnwick;
using bench::TRow;
using Clock = std::chrono::steady_clock;

std::atomic<bool> g_bInterrupted{false};
void OnInterrupt(int) { g_bInterrupted.store(true); }

struct TConfig {
    int m_nThreads = 8;
    double m_fCap = 300.0;
    bool m_bWalk = false;
    bool m_bRegisterOnly = false;
    std::vector<std::string> m_vOnly;
    std::string m_sCli = TARNWICK_CLI_PATH;
    std::string m_sTable;
    std::string m_sWorkDir;
};


[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: bench_register_road [--threads T] [--cap S] [--walk] [--register-only] [--only ID[,ID...]] "
                         "[--cli PATH] SOURCE.tsv\n");
    std::exit(2);
}

// Starts a run with fnStart and waits for its end, asking it to stop at the cap (or on the
// bench's own interrupt). True when the cap or the interrupt stopped it.
template <typename TStart>
bool RunCapped(TSolveRun& run, double fCap, TStart fnStart, double& fSeconds) {
    std::mutex mutex;
    std::condition_variable ended;
    bool bEnded = false;
    const Clock::time_point t0 = Clock::now();
    if (!fnStart([&] {
            std::lock_guard lock(mutex);
            bEnded = true;
            ended.notify_all();
        })) {
        fSeconds = 0.0;
        return true;
    }
    bool bCapped = false;
    {
        std::unique_lock lock(mutex);
        const Clock::time_point tCap = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(fCap));
        while (!bEnded) {
            if (ended.wait_for(lock, std::chrono::milliseconds(200), [&] { return bEnded; })) break;
            if (!bCapped && (Clock::now() >= tCap || g_bInterrupted.load())) {
                bCapped = true;
                run.RequestStop();
            }
        }
    }
    run.Join();
    fSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return bCapped;
}

std::string Uci(const std::vector<TMove>& v) {
    std::string s;
    for (const TMove& m : v) s += (s.empty() ? "" : " ") + MoveToLongAlgebraic(m);
    return s.empty() ? "-" : s;
}

// What the window names for a best-defence run, in its order: the refutations, the only reply,
// the longest defences as the report orders them, or the defence by elimination.
std::vector<TMove> WindowDefence(const TSolveRun& run) {
    const TSolveOutcome outcome = run.Outcome();
    if (!outcome.m_vKeys.empty()) return outcome.m_vKeys;
    if (const std::optional<TOnlyReply> only = run.OnlyReply()) return {only->m_move};
    const TLongestDefence longest = run.LongestDefence();
    if (longest.m_bComplete && longest.m_nMateMoves > 0 && !longest.m_vBest.empty()) return DefencesInReportOrder(longest);
    if (const std::optional<TEliminatedDefence> elim = run.EliminatedDefence(); elim && elim->m_move) return {*elim->m_move};
    return {};
}

// The command line's answer: its best-defence line (the separator left out), else its refutations.
struct TCliDefence {
    std::string m_sBest;
    std::string m_sFault;   // empty: complete
    double m_fSeconds = 0.0;
};

TCliDefence CliDefence(const TConfig& c, const TChessboard& node) {
    TCliDefence r;
    const std::vector<std::string> vArgs{"solve", "--fen", GetFENString(node, false), "--mate",
                                         std::to_string(node.m_nMoves / 2), "--defence", "--tables", "off"};
    const bench::TCappedRun child = bench::RunCapped(c.m_sCli, vArgs, c.m_sWorkDir, c.m_fCap, g_bInterrupted);
    r.m_fSeconds = child.m_fWall;
    if (!child.m_sError.empty()) {
        r.m_sFault = "the command line did not start: " + child.m_sError;
        return r;
    }
    const bench::TDefenceOutput out = bench::ReadDefenceOutput(child.m_sOutput);
    if (!out.Complete()) {
        r.m_sFault = "the command line ended " + (out.m_sStatus.empty() ? std::string("without a status") : out.m_sStatus);
        return r;
    }
    std::vector<std::string> vWords =
        bench::SplitWords(out.m_sRefutations == " none" || out.m_sRefutations.empty() ? out.m_sBest : out.m_sRefutations);
    for (const std::string& w : vWords) {
        if (w == "|") continue;
        if (w.front() == '(') break;   // "(#k, without a search)", "(#k, from the tables)"
        r.m_sBest += (r.m_sBest.empty() ? "" : " ") + w;
    }
    if (r.m_sBest.empty()) r.m_sBest = "-";
    return r;
}

struct TTally {
    int m_nSame = 0, m_nMismatch = 0, m_nNotCompared = 0, m_nRegister = 0;
};

// The window's best defence at node (Black to move, on shown's line) against the command line's.
// Returns the window's first named defence when the two agree (the walk goes on with it).
std::optional<TMove> CompareAt(const TConfig& c, TChessProblem& shown, const std::string& sId, const TChessboard& node,
                               TTally& tally) {
    std::string sError;
    std::unique_ptr<TPositionProblem> pWork = MakePositionProblem(node, node.m_nMoves, sError);
    const auto Line = [&](const char* szRoad, double fWindow, double fCli, const std::string& sVerdict,
                          const std::string& sWindow, const std::string& sCli) {
        std::printf("%s\t%d\t%s\t%.3f\t%.3f\t%s\t%s\t%s\t%s\n", sId.c_str(), int(node.m_nMoves), szRoad, fWindow, fCli,
                    sVerdict.c_str(), sWindow.c_str(), sCli.c_str(), GetFENString(node, false).c_str());
        std::fflush(stdout);
    };
    if (!pWork) {
        ++tally.m_nNotCompared;
        Line("-", 0, 0, "not compared: " + sError, "-", "-");
        return std::nullopt;
    }
    TSolveRun run;
    // The longest defences searched (not the register's answer): the step says so.
    std::atomic<bool> bLongestSearched{false};
    run.m_fnDefenceStep = [&](TDefenceStep eStep) {
        if (eStep == TDefenceStep::LongestDefence) bLongestSearched = true;
    };
    double fWindow = 0.0;
    const bool bCapped = RunCapped(run, c.m_fCap, [&](std::function<void()> fnDone) {
        return run.StartPosition(shown, std::move(pWork), TRunKind::BestDefence, TSolveRequest{false, c.m_nThreads},
                                 std::move(fnDone));
    }, fWindow);
    const bool bRegister = run.MateProvedWithoutSearch() && !bLongestSearched.load();
    const char* szRoad = bRegister                     ? "register"
                         : run.OnlyReply()             ? "only"
                         : run.MateProvedWithoutSearch() ? "proved"
                                                       : "search";
    const std::vector<TMove> vWindow = WindowDefence(run);
    const TSolveOutcome outcome = run.Outcome();
    if (bCapped || outcome.m_eCompletion != TSearchCompletion::Complete) {
        ++tally.m_nNotCompared;
        Line(szRoad, fWindow, 0, bCapped ? "not compared: the window's run stopped at the cap"
                                         : "not compared: the window's run ended " + outcome.m_sError,
             Uci(vWindow), "-");
        return std::nullopt;
    }
    if (bRegister) ++tally.m_nRegister;
    if (c.m_bRegisterOnly && !bRegister) {
        // Not the register's answer: the walk goes on with the window's defence, unchecked.
        ++tally.m_nNotCompared;
        Line(szRoad, fWindow, 0, "not compared: searched (--register-only)", Uci(vWindow), "-");
        return vWindow.empty() || !outcome.m_vKeys.empty() ? std::nullopt : std::optional<TMove>(vWindow.front());
    }
    const TCliDefence cli = CliDefence(c, node);
    if (!cli.m_sFault.empty()) {
        ++tally.m_nNotCompared;
        Line(szRoad, fWindow, cli.m_fSeconds, "not compared: " + cli.m_sFault, Uci(vWindow), "-");
        return std::nullopt;
    }
    const bool bSame = Uci(vWindow) == cli.m_sBest;
    ++(bSame ? tally.m_nSame : tally.m_nMismatch);
    Line(szRoad, fWindow, cli.m_fSeconds, bSame ? "same" : "MISMATCH", Uci(vWindow), cli.m_sBest);
    if (!bSame || vWindow.empty() || !outcome.m_vKeys.empty()) return std::nullopt;
    return vWindow.front();
}

// White's first mate from a later position, as F5 finds it there (the solved problem's register).
std::optional<TMove> LaterPositionKey(const TConfig& c, TChessProblem& shown, const TChessboard& node) {
    std::string sError;
    std::unique_ptr<TPositionProblem> pWork = MakePositionProblem(node, node.m_nMoves, sError);
    if (!pWork) return std::nullopt;
    TSolveRun run;
    double fSeconds = 0.0;
    const bool bCapped = RunCapped(run, c.m_fCap, [&](std::function<void()> fnDone) {
        return run.StartPosition(shown, std::move(pWork), TRunKind::LaterPosition, TSolveRequest{false, c.m_nThreads},
                                 std::move(fnDone));
    }, fSeconds);
    const TSolveOutcome outcome = run.Outcome();
    if (bCapped || outcome.m_eCompletion != TSearchCompletion::Complete || outcome.m_vKeys.empty()) return std::nullopt;
    return outcome.m_vKeys.front();
}

std::optional<TMove> MoveNamed(const TChessboard& node, const std::string& sUci) {
    for (const TMove& m : GuiLegalMoves(node))
        if (MoveToLongAlgebraic(m) == sUci) return m;
    return std::nullopt;
}

void RunRow(const TConfig& c, const TRow& r, TTally& tally) {
    TChessProblem shown;
    TRootHistory history;
    std::string sError;
    if (!SetUpProblemFromFen(shown, history, r.m_sFen, r.m_nMoves, sError)) {
        ++tally.m_nNotCompared;
        std::printf("%s\t-\t-\t-\t-\tnot compared: %s\t-\t-\t%s\n", r.m_sId.c_str(), sError.c_str(), r.m_sFen.c_str());
        return;
    }
    TSolveRun solve;
    double fSolve = 0.0;
    const bool bCapped = RunCapped(solve, c.m_fCap, [&](std::function<void()> fnDone) {
        return solve.Start(shown, TSolveRequest{false, c.m_nThreads}, std::move(fnDone));
    }, fSolve);
    const TSolveOutcome outcome = solve.Outcome();
    const TChessboard& start = *shown.GetPosition();
    // The row's key, or (a table that names none) the one the window plays: the first found.
    const std::optional<TMove> key = !r.m_sKey.empty()        ? MoveNamed(start, r.m_sKey)
                                     : outcome.m_vKeys.empty() ? std::nullopt
                                                               : std::optional<TMove>(outcome.m_vKeys.front());
    const bool bKeyFound = key && std::any_of(outcome.m_vKeys.begin(), outcome.m_vKeys.end(),
                                              [&](const TMove& m) { return IsSameMove(m, *key); });
    if (bCapped || outcome.m_eCompletion != TSearchCompletion::Complete || !bKeyFound) {
        ++tally.m_nNotCompared;
        std::printf("%s\t%d\t-\t%.3f\t-\tnot compared: the solve %s\t-\t-\t%s\n", r.m_sId.c_str(), int(start.m_nMoves),
                    fSolve, bCapped ? "stopped at the cap" : bKeyFound ? "failed" : ("did not find " + (r.m_sKey.empty() ? "a key" : r.m_sKey)).c_str(),
                    r.m_sFen.c_str());
        std::fflush(stdout);
        return;
    }
    // The line's nodes, each the parent of the next (castling and en passant read along it).
    std::deque<TChessboard> line;
    line.push_back(start);
    line.emplace_back();
    if (!MakeGuiMove(line[0], *key, line[1])) return;
    while (line.back().m_nMoves > 11 && !g_bInterrupted.load()) {
        const std::optional<TMove> defence = CompareAt(c, shown, r.m_sId, line.back(), tally);
        if (!c.m_bWalk || !defence) return;
        TChessboard& before = line.back();
        line.emplace_back();
        if (!MakeGuiMove(before, *defence, line.back()) || line.back().m_nMoves <= 1) return;
        const std::optional<TMove> mate = LaterPositionKey(c, shown, line.back());
        if (!mate) return;
        TChessboard& white = line.back();
        line.emplace_back();
        if (!MakeGuiMove(white, *mate, line.back())) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    InstallEngineFamilies();   // as the programs start
    (void)ApplyStartupCoreRule();
    TConfig c;
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        const bool bValue = i + 1 < argc;
        if (s == "--threads" && bValue) {
            c.m_nThreads = std::max(1, std::atoi(argv[++i]));
        } else if (s == "--cap" && bValue) {
            c.m_fCap = std::max(1.0, std::atof(argv[++i]));
        } else if (s == "--walk") {
            c.m_bWalk = true;
        } else if (s == "--register-only") {
            c.m_bRegisterOnly = true;
        } else if (s == "--only" && bValue) {
            c.m_vOnly = bench::SplitCommas(argv[++i]);
        } else if (s == "--cli" && bValue) {
            c.m_sCli = argv[++i];
        } else if (!s.empty() && s[0] != '-' && c.m_sTable.empty()) {
            c.m_sTable = s;
        } else {
            Usage();
        }
    }
    if (c.m_sTable.empty()) Usage();
    char szDir[] = "/tmp/bench_register_road.XXXXXX";
    if (::mkdtemp(szDir) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder: %s\n", std::strerror(errno));
        return 1;
    }
    c.m_sWorkDir = szDir;
    ::setenv("XDG_RUNTIME_DIR", szDir, 1);   // the runs' single-instance lock: always the first instance
    struct sigaction sa{};
    sa.sa_handler = OnInterrupt;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    std::printf("id\tplies\troad\twindow\tcli\tverdict\tbest (window)\tbest (cli)\tfen\n");
    TTally tally;
    for (const TRow& r : bench::ReadRows(c.m_sTable, false, "bench_register_road")) {
        if (g_bInterrupted.load()) break;
        if (r.m_sKey == "-" || !r.m_sFault.empty()) continue;   // no mate, or a row that cannot be read
        if (!c.m_vOnly.empty() && std::find(c.m_vOnly.begin(), c.m_vOnly.end(), r.m_sId) == c.m_vOnly.end()) continue;
        if (r.m_nMoves < 7) continue;   // the register is asked with more than 11 plies left after the key
        RunRow(c, r, tally);
    }
    std::printf("same %d, MISMATCH %d, not compared %d; answered from the register %d%s\n", tally.m_nSame,
                tally.m_nMismatch, tally.m_nNotCompared, tally.m_nRegister,
                g_bInterrupted.load() ? " (interrupted: the rows after the last one shown were not run)" : "");
    std::error_code ec;
    std::filesystem::remove_all(c.m_sWorkDir, ec);
    return tally.m_nMismatch == 0 && !g_bInterrupted.load() ? 0 : 1;
}
