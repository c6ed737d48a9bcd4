// bench_stress [--threads 3,8,32] [--repeat N] [--jobs J] [--cap SECONDS] [--only ID[,ID...]]
//              [--max-moves N] [--args "ARGS"] [--cli PATH] [--quiet] [TSV...]
//
// Solves a list of problems many times over, every key asked for, and counts the runs that do
// not give the whole answer: a multithreaded run must end complete unless something stopped it,
// and then its status line must say what. Every solve is one run of tarnwick-cli in a process of
// its own (`solve --fen FEN --mate N --all --threads T --quiet`, then --args), with a fresh
// temporary folder as working folder and XDG_RUNTIME_DIR, so no options file, table or other
// instance comes into it. Timing is not its business (bench/threads and bench/long measure speed).
//
// The lists (TSV, default the peer set tests/data/directmates.tsv and bench/long/positions.tsv):
//   - the peer table (header "id source_file fen n keys_popeye keys_uci ..."): every row; a
//     complete run must give exactly keys_uci ("-": none);
//   - bench/long's table (id fen n status key seconds source note): the rows with a key
//     (status "shortest" or "mate"); a complete run must hold that key, and every complete run
//     of a row, at any thread count, must give the same key set.
// Each repetition runs every row at every thread count (the rows in order, the counts inner);
// --jobs runs that many solves at once (mind the threads: J x T should fit the machine).
//
// A run that has not ended after --cap seconds (default 300) is sent SIGTERM (SIGKILL 10 s
// later); it counts as stopped at the cap, a stop the bench asked for. Otherwise a run is one of:
//   complete        status "complete", exit code 0, and the right keys;
//   WRONG           complete, but not the right key set;
//   STOPPED         "stopped (reason)" while the bench asked for no stop;
//   NO-REASON       "stopped" with no reason in brackets while the bench asked for no stop;
//   FAILED          any other end: "failed", an exit by a signal (a crash), no status line.
// Each run that is not complete is printed with its output's last lines; the summary gives the
// counts per thread count and in all. The exit code is 1 when any run was WRONG, STOPPED,
// NO-REASON or FAILED, else 0 (runs stopped at the cap are counted apart and do not fail it).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/child_run.h"
#include "bench/common/text_split.h"
#include "bench/common/usage.h"

namespace {

struct TProblemRow {
    std::string m_sId;
    std::string m_sFen;
    int m_nMoves = 1;
    bool m_bExactKeys = false;         // the peer table: the key set is known
    std::set<std::string> m_setKeys;   // exact set, or (bench/long) the one key each run must hold
};

using tarnwick::bench::SplitCommas;
using tarnwick::bench::SplitTabs;
using tarnwick::bench::SplitWords;

std::set<std::string> KeySet(const std::string& s) {
    std::set<std::string> keys;
    for (const std::string& k : SplitWords(s))
        if (k != "-" && k != "none") keys.insert(k);
    return keys;
}

std::string KeyText(const std::set<std::string>& keys) {
    std::string s;
    for (const std::string& k : keys) s += (s.empty() ? "" : " ") + k;
    return s.empty() ? "none" : s;
}

// The rows of one table of either form; false with a message when the file is neither.
bool ReadTable(const std::string& sPath, std::vector<TProblemRow>& vRows) {
    std::ifstream in(sPath);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", sPath.c_str());
        return false;
    }
    enum class TForm { Unknown, Peers, Long } eForm = TForm::Unknown;
    int nLine = 0;
    for (std::string s; std::getline(in, s);) {
        ++nLine;
        if (s.empty() || s[0] == '#') continue;
        const std::vector<std::string> f = SplitTabs(s);
        if (f[0] == "id") {
            eForm = f.size() >= 6 && f[1] == "source_file" && f[5] == "keys_uci" ? TForm::Peers : TForm::Long;
            continue;
        }
        if (eForm == TForm::Unknown) eForm = f.size() == 8 ? TForm::Long : TForm::Peers;
        TProblemRow row;
        if (eForm == TForm::Peers && f.size() >= 6) {
            row = {f[0], f[2], std::atoi(f[3].c_str()), true, KeySet(f[5])};
        } else if (eForm == TForm::Long && f.size() == 8) {
            if (f[3] != "shortest" && f[3] != "mate") continue;  // no key known
            row = {f[0], f[1], std::atoi(f[2].c_str()), false, KeySet(f[4])};
        } else {
            std::fprintf(stderr, "%s:%d: not a row of the peer table or of bench/long's\n", sPath.c_str(), nLine);
            return false;
        }
        if (row.m_nMoves < 1 || row.m_sFen.empty()) {
            std::fprintf(stderr, "%s:%d: no FEN or no length\n", sPath.c_str(), nLine);
            return false;
        }
        vRows.push_back(std::move(row));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// One run of tarnwick-cli.

std::atomic<bool> g_bInterrupted{false};
void OnInterrupt(int) { g_bInterrupted.store(true); }

std::string g_sWorkDir;

using TRunResult = tarnwick::bench::TCappedRun;

TRunResult RunProgram(const std::string& sCli, const std::vector<std::string>& vArgs, double fCap) {
    TRunResult run = tarnwick::bench::RunCapped(sCli, vArgs, g_sWorkDir, fCap, g_bInterrupted);
    if (!run.m_sError.empty()) run.m_sOutput = run.m_sError;
    return run;
}

// ---------------------------------------------------------------------------------------------
// Classification.

enum class TVerdict { Complete, Capped, Wrong, StoppedWithReason, StoppedWithoutReason, Failed };
constexpr int kVerdicts = 6;
constexpr const char* kVerdictNames[kVerdicts] = {"complete", "capped", "WRONG", "STOPPED", "NO-REASON", "FAILED"};

struct TSolve {
    std::size_t m_nRow = 0;
    int m_nThreads = 1;
    int m_nRepeat = 0;
    TVerdict m_eVerdict = TVerdict::Failed;
    std::set<std::string> m_setKeys;
    std::string m_sStatus;  // the status line without "status: "
    TRunResult m_run;
};

// The verdict of a run apart from the key check of its row (done by the caller).
TVerdict Classify(const TRunResult& run, std::set<std::string>& keys, std::string& sStatus) {
    std::string sKeys;
    bool bKeysSeen = false;
    std::istringstream in(run.m_sOutput);
    for (std::string s; std::getline(in, s);) {
        if (s.rfind("keys:", 0) == 0) {
            sKeys = s.substr(5);
            bKeysSeen = true;
        } else if (s.rfind("status:", 0) == 0) {
            sStatus = s.substr(7);
            if (!sStatus.empty() && sStatus[0] == ' ') sStatus.erase(0, 1);
        }
    }
    keys = KeySet(sKeys);
    const std::vector<std::string> vStatus = SplitWords(sStatus);
    const std::string sWord = vStatus.empty() ? std::string() : vStatus[0];
    if (run.m_bTermSent) return sWord == "complete" && run.m_bExited && run.m_nExitCode == 0 ? TVerdict::Complete : TVerdict::Capped;
    if (sWord == "complete" && bKeysSeen && run.m_bExited && run.m_nExitCode == 0) return TVerdict::Complete;
    if (sWord == "stopped" && run.m_bExited)
        return sStatus.find('(') != std::string::npos ? TVerdict::StoppedWithReason : TVerdict::StoppedWithoutReason;
    return TVerdict::Failed;
}

std::string LastLines(const std::string& sOutput, int nLines) {
    std::size_t nPos = sOutput.size();
    while (nPos > 0 && sOutput[nPos - 1] == '\n') --nPos;
    for (int i = 0; i < nLines && nPos > 0; ++i) {
        const std::size_t n = sOutput.rfind('\n', nPos - 1);
        if (n == std::string::npos) {
            nPos = 0;
            break;
        }
        nPos = n;
    }
    std::string s = sOutput.substr(nPos);
    if (!s.empty() && s[0] == '\n') s.erase(0, 1);
    return s;
}

struct TConfig {
    std::vector<int> m_vThreads{3, 8, 32};
    int m_nRepeat = 1;
    int m_nJobs = 1;
    double m_fCap = 300.0;
    std::set<std::string> m_setOnly;
    int m_nMaxMoves = 1000;
    std::vector<std::string> m_vExtraArgs;
    std::string m_sCli = TARNWICK_CLI_PATH;
    bool m_bQuiet = false;
    std::vector<std::string> m_vTables;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_stress [--threads 3,8,32] [--repeat N] [--jobs J] [--cap SECONDS] [--only ID[,ID...]]\n"
                 "                    [--max-moves N] [--args \"ARGS\"] [--cli PATH] [--quiet] [TSV...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    TConfig c;
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        const bool bValue = i + 1 < argc;
        if (s == "--threads" && bValue) {
            c.m_vThreads.clear();
            for (const std::string& t : SplitCommas(argv[++i])) c.m_vThreads.push_back(std::max(1, std::atoi(t.c_str())));
        } else if (s == "--repeat" && bValue) {
            c.m_nRepeat = std::max(1, std::atoi(argv[++i]));
        } else if (s == "--jobs" && bValue) {
            c.m_nJobs = std::max(1, std::atoi(argv[++i]));
        } else if (s == "--cap" && bValue) {
            c.m_fCap = std::max(1.0, std::atof(argv[++i]));
        } else if (s == "--only" && bValue) {
            for (const std::string& id : SplitCommas(argv[++i])) c.m_setOnly.insert(id);
        } else if (s == "--max-moves" && bValue) {
            c.m_nMaxMoves = std::atoi(argv[++i]);
        } else if (s == "--args" && bValue) {
            c.m_vExtraArgs = SplitWords(argv[++i]);
        } else if (s == "--cli" && bValue) {
            c.m_sCli = argv[++i];
        } else if (s == "--quiet") {
            c.m_bQuiet = true;
        } else if (!s.empty() && s[0] != '-') {
            c.m_vTables.push_back(s);
        } else {
            return Usage();
        }
    }
    if (c.m_vTables.empty()) c.m_vTables = {TARNWICK_PEER_TABLE, TARNWICK_LONG_TABLE};
    if (c.m_vThreads.empty()) return Usage();

    std::vector<TProblemRow> vAll;
    for (const std::string& sTable : c.m_vTables)
        if (!ReadTable(sTable, vAll)) return 2;
    std::vector<TProblemRow> vRows;
    for (TProblemRow& r : vAll)
        if (r.m_nMoves <= c.m_nMaxMoves && (c.m_setOnly.empty() || c.m_setOnly.count(r.m_sId) != 0))
            vRows.push_back(std::move(r));
    if (vRows.empty()) {
        std::fprintf(stderr, "no rows to solve\n");
        return 2;
    }

    char szDir[] = "/tmp/bench_stress.XXXXXX";
    if (::mkdtemp(szDir) == nullptr) {
        std::fprintf(stderr, "mkdtemp: %s\n", std::strerror(errno));
        return 2;
    }
    g_sWorkDir = szDir;
    ::setenv("XDG_RUNTIME_DIR", szDir, 1);
    struct sigaction sa{};
    sa.sa_handler = &OnInterrupt;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);

    std::vector<TSolve> vSolves;
    for (int nRep = 0; nRep < c.m_nRepeat; ++nRep)
        for (std::size_t nRow = 0; nRow < vRows.size(); ++nRow)
            for (int nThreads : c.m_vThreads) vSolves.push_back({nRow, nThreads, nRep, TVerdict::Failed, {}, {}, {}});
    std::printf("program: %s\nrows: %zu, thread counts:", c.m_sCli.c_str(), vRows.size());
    for (int t : c.m_vThreads) std::printf(" %d", t);
    std::printf(", repetitions: %d, solves: %zu, at once: %d, cap: %.0f s\n", c.m_nRepeat, vSolves.size(), c.m_nJobs, c.m_fCap);
    std::fflush(stdout);

    // The first complete key set of each row without a known set (bench/long): the others must match it.
    std::map<std::size_t, std::set<std::string>> mapReference;
    std::mutex mutex;  // the reference sets, the counts and the printing
    std::atomic<std::size_t> nNext{0};
    std::size_t nDone = 0;
    std::map<int, std::array<std::size_t, kVerdicts>> mapCounts;
    for (int t : c.m_vThreads) mapCounts[t].fill(0);

    auto Worker = [&] {
        for (;;) {
            const std::size_t n = nNext.fetch_add(1);
            if (n >= vSolves.size() || g_bInterrupted.load()) return;
            TSolve& solve = vSolves[n];
            const TProblemRow& row = vRows[solve.m_nRow];
            std::vector<std::string> vArgs{"solve", "--fen", row.m_sFen, "--mate", std::to_string(row.m_nMoves), "--all",
                                           "--threads", std::to_string(solve.m_nThreads), "--quiet"};
            vArgs.insert(vArgs.end(), c.m_vExtraArgs.begin(), c.m_vExtraArgs.end());
            solve.m_run = RunProgram(c.m_sCli, vArgs, c.m_fCap);
            solve.m_eVerdict = Classify(solve.m_run, solve.m_setKeys, solve.m_sStatus);
            std::lock_guard lock(mutex);
            std::string sExpected;
            if (solve.m_eVerdict == TVerdict::Complete) {
                if (row.m_bExactKeys) {
                    if (solve.m_setKeys != row.m_setKeys) solve.m_eVerdict = TVerdict::Wrong;
                    sExpected = KeyText(row.m_setKeys);
                } else {
                    bool bHolds = std::includes(solve.m_setKeys.begin(), solve.m_setKeys.end(), row.m_setKeys.begin(),
                                                row.m_setKeys.end());
                    const auto it = mapReference.find(solve.m_nRow);
                    if (it != mapReference.end() && it->second != solve.m_setKeys) bHolds = false;
                    if (bHolds && it == mapReference.end()) mapReference[solve.m_nRow] = solve.m_setKeys;
                    if (!bHolds) solve.m_eVerdict = TVerdict::Wrong;
                    sExpected = it != mapReference.end() ? KeyText(it->second) : KeyText(row.m_setKeys) + " among them";
                }
            }
            ++mapCounts[solve.m_nThreads][std::size_t(solve.m_eVerdict)];
            ++nDone;
            if (solve.m_eVerdict != TVerdict::Complete) {
                std::printf("%-9s %-6s #%d threads %d, repetition %d: keys %s, status \"%s\"", kVerdictNames[int(solve.m_eVerdict)],
                            row.m_sId.c_str(), row.m_nMoves, solve.m_nThreads, solve.m_nRepeat + 1,
                            KeyText(solve.m_setKeys).c_str(), solve.m_sStatus.c_str());
                if (solve.m_eVerdict == TVerdict::Wrong) std::printf(", expected %s", sExpected.c_str());
                if (solve.m_run.m_nSignal != 0)
                    std::printf(", signal %d (%s)", solve.m_run.m_nSignal, strsignal(solve.m_run.m_nSignal));
                else if (solve.m_run.m_bExited)
                    std::printf(", exit code %d", solve.m_run.m_nExitCode);
                std::printf(", %.1f s\n", solve.m_run.m_fWall);
                if (solve.m_eVerdict != TVerdict::Capped) {
                    std::istringstream in(LastLines(solve.m_run.m_sOutput, 6));
                    for (std::string s; std::getline(in, s);) std::printf("    | %s\n", s.c_str());
                }
                std::fflush(stdout);
            }
            if (!c.m_bQuiet) std::fprintf(stderr, "\r%zu/%zu solves   ", nDone, vSolves.size());
        }
    };
    std::vector<std::thread> vThreads;
    for (int i = 0; i < c.m_nJobs; ++i) vThreads.emplace_back(Worker);
    for (std::thread& t : vThreads) t.join();
    if (!c.m_bQuiet) std::fprintf(stderr, "\n");
    std::error_code ec;
    std::filesystem::remove_all(g_sWorkDir, ec);

    std::printf("\n%-8s %8s", "threads", "solves");
    for (const char* sz : kVerdictNames) std::printf(" %9s", sz);
    std::printf("\n");
    std::array<std::size_t, kVerdicts> aTotal{};
    std::size_t nTotal = 0;
    for (const auto& [nThreads, a] : mapCounts) {
        std::size_t nRun = 0;
        for (std::size_t v = 0; v < a.size(); ++v) {
            nRun += a[v];
            aTotal[v] += a[v];
        }
        nTotal += nRun;
        std::printf("%-8d %8zu", nThreads, nRun);
        for (std::size_t x : a) std::printf(" %9zu", x);
        std::printf("\n");
    }
    std::printf("%-8s %8zu", "all", nTotal);
    for (std::size_t x : aTotal) std::printf(" %9zu", x);
    std::printf("\n");
    if (g_bInterrupted.load()) std::printf("interrupted: %zu of %zu solves run\n", nTotal, vSolves.size());
    const std::size_t nBad = aTotal[std::size_t(TVerdict::Wrong)] + aTotal[std::size_t(TVerdict::StoppedWithReason)] +
                             aTotal[std::size_t(TVerdict::StoppedWithoutReason)] + aTotal[std::size_t(TVerdict::Failed)];
    std::printf("%s\n", nBad == 0 ? "every run complete with the right keys, or stopped at the cap"
                                  : "FAULTS: runs that are wrong, stopped by nobody, or failed");
    return nBad == 0 ? 0 : 1;
}
