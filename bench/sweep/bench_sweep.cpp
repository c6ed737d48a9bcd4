// bench_sweep [--cap SECONDS] [--stop-grace SECONDS] [--plain-cap SECONDS] [--threads T]
//             [--jobs J] [--extra LIST] [--cli PATH] [TSV...]
//
// Every position the project holds, solved on the default road at its n and the lengths after it
// (--extra, default 0,1,2: n, n+1, n+2), until the first key as the program solves by default,
// each run one tarnwick-cli process of --threads threads
// (default 1), --jobs of them side by side (default: every core). A run that goes past --cap
// seconds of wall time (default 3) gets SIGTERM, which the program answers with "status:
// stopped"; it must end within --stop-grace seconds after that (default 2). One still there 30 s
// after the SIGTERM gets SIGKILL. What the sweep reports, one line each:
//   SIGNAL   the run ended by a signal the sweep did not send (a crash)
//   HANG     the run did not end within its cap plus the stop's grace (with the time it took
//            after the SIGTERM, or "killed")
//   FAILED   the run ended with "status: failed" or without a status line
//   REFUTED  a key of the default road that a finished --plain --all run of the same position
//            and n does not give (the plain run is exhaustive: the key is no mate)
//   UNSETTLED a key the --plain run, stopped at --plain-cap (default 30), has not found yet
// Then the counts: runs, complete, stopped at the cap, each kind above, keys proved, and the
// sweep's wall time. The exit code is 1 when there was a SIGNAL, HANG, FAILED or REFUTED line.
//
// The tables (default: the peer set, the long positions, the public long positions and the
// positions that once crashed the engine) are TSVs whose header row names a fen and an n column;
// lines starting with '#' are skipped. Each run has a working folder of its own as its working
// folder and XDG_RUNTIME_DIR: no options.ini, no tables and no other instance come into it.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/child_run.h"
#include "bench/common/text_split.h"
#include "bench/common/usage.h"

namespace {

using tarnwick::bench::SplitCommas;
using tarnwick::bench::SplitTabs;
using tarnwick::bench::SplitWords;

struct TPosition {
    std::string m_sWhere;   // table:line
    std::string m_sFen;
    int m_nMoves = 1;
};

std::vector<TPosition> ReadTable(const std::string& sPath, bool& bOk) {
    std::vector<TPosition> v;
    std::ifstream in(sPath);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", sPath.c_str());
        bOk = false;
        return v;
    }
    int nFen = -1, nN = -1, nLine = 0;
    for (std::string s; std::getline(in, s);) {
        ++nLine;
        if (s.empty() || s[0] == '#') continue;
        const std::vector<std::string> f = SplitTabs(s);
        if (nFen < 0) {
            for (std::size_t i = 0; i < f.size(); ++i) {
                if (f[i] == "fen") nFen = int(i);
                if (f[i] == "n") nN = int(i);
            }
            if (nFen < 0 || nN < 0) {
                std::fprintf(stderr, "%s:%d: the header names no fen or n column\n", sPath.c_str(), nLine);
                bOk = false;
                return {};
            }
            continue;
        }
        if (int(f.size()) <= std::max(nFen, nN) || std::atoi(f[std::size_t(nN)].c_str()) < 1) {
            std::fprintf(stderr, "%s:%d: not a row of the header's columns\n", sPath.c_str(), nLine);
            bOk = false;
            return {};
        }
        v.push_back({std::filesystem::path(sPath).filename().string() + ":" + std::to_string(nLine),
                     f[std::size_t(nFen)], std::atoi(f[std::size_t(nN)].c_str())});
    }
    return v;
}

// What a run of the program said and how it ended.
struct TOutcome {
    tarnwick::bench::TCappedRun m_child;
    std::string m_sStatus;            // complete | stopped | failed | "" (no status line)
    std::vector<std::string> m_vKeys; // long algebraic
};

TOutcome Parse(tarnwick::bench::TCappedRun child) {
    TOutcome o;
    std::size_t i = 0;
    while (i < child.m_sOutput.size()) {
        std::size_t j = child.m_sOutput.find('\n', i);
        if (j == std::string::npos) j = child.m_sOutput.size();
        const std::string sLine = child.m_sOutput.substr(i, j - i);
        i = j + 1;
        if (sLine.rfind("keys:", 0) == 0) {
            o.m_vKeys.clear();
            for (const std::string& w : SplitWords(sLine.substr(5)))
                if (w != "none") o.m_vKeys.push_back(w);
        } else if (sLine.rfind("status: ", 0) == 0) {
            const std::vector<std::string> w = SplitWords(sLine.substr(8));
            if (!w.empty()) o.m_sStatus = w[0];
        }
    }
    o.m_child = std::move(child);
    return o;
}

struct TSettings {
    double m_fCap = 3.0;
    double m_fStopGrace = 2.0;
    double m_fPlainCap = 30.0;
    int m_nThreads = 1;
    int m_nJobs = 1;
    std::string m_sCli = TARNWICK_CLI_PATH;
    std::string m_sWorkRoot;
};

// After the SIGTERM, the time until the sweep gives up on a run.
constexpr double kKillAfter = 30.0;

std::atomic<bool> g_bInterrupted{false};
void OnInterrupt(int) { g_bInterrupted.store(true); }

// One run in a working folder of its own (also its XDG_RUNTIME_DIR, through env).
TOutcome RunOne(const TSettings& s, const TPosition& p, int nMoves, bool bPlain, int nSlot) {
    const std::string sDir = s.m_sWorkRoot + "/" + std::to_string(nSlot);
    std::vector<std::string> vArgs{"XDG_RUNTIME_DIR=" + sDir, s.m_sCli, "solve", "--fen", p.m_sFen,
                                   "--mate", std::to_string(nMoves), "--threads", std::to_string(s.m_nThreads)};
    if (bPlain) vArgs.insert(vArgs.end(), {"--plain", "--all"});
    return Parse(tarnwick::bench::RunCapped("/usr/bin/env", vArgs, sDir, bPlain ? s.m_fPlainCap : s.m_fCap,
                                            g_bInterrupted, kKillAfter));
}

std::string Describe(const TPosition& p, int nMoves) {
    return p.m_sWhere + "  " + p.m_sFen + "  #" + std::to_string(nMoves);
}

// What ended a run badly, or empty: a signal the sweep did not send, no end within the grace
// after the stop, no status or a failed one.
std::string FaultOf(const TOutcome& o, double fCap, double fStopGrace) {
    const tarnwick::bench::TCappedRun& c = o.m_child;
    if (!c.m_sError.empty()) return "FAILED (" + c.m_sError + ")";
    if (c.m_bKillSent) return "HANG (killed)";
    if (c.m_bTermSent && c.m_fWall > fCap + fStopGrace) {
        char sz[64];
        std::snprintf(sz, sizeof sz, "HANG (ended %.1f s after the stop)", c.m_fWall - fCap);
        return sz;
    }
    if (c.m_nSignal != 0) return "SIGNAL " + std::to_string(c.m_nSignal) + " (" + strsignal(c.m_nSignal) + ")";
    if (o.m_sStatus.empty() || o.m_sStatus == "failed") {
        std::string sTail = c.m_sOutput.substr(c.m_sOutput.size() > 200 ? c.m_sOutput.size() - 200 : 0);
        std::replace(sTail.begin(), sTail.end(), '\n', '|');
        return "FAILED (exit " + std::to_string(c.m_nExitCode) + ": " + sTail + ")";
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    TSettings s;
    s.m_nJobs = int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<int> vExtra{0, 1, 2};
    std::vector<std::string> vTables;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto fnNext = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--cap") s.m_fCap = std::atof(fnNext().c_str());
        else if (a == "--stop-grace") s.m_fStopGrace = std::atof(fnNext().c_str());
        else if (a == "--plain-cap") s.m_fPlainCap = std::atof(fnNext().c_str());
        else if (a == "--threads") s.m_nThreads = std::max(1, std::atoi(fnNext().c_str()));
        else if (a == "--jobs") s.m_nJobs = std::max(1, std::atoi(fnNext().c_str()));
        else if (a == "--cli") s.m_sCli = fnNext();
        else if (a == "--extra") {
            vExtra.clear();
            for (const std::string& w : SplitCommas(fnNext())) vExtra.push_back(std::atoi(w.c_str()));
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "unknown option %s (see the head of bench/sweep/bench_sweep.cpp)\n", a.c_str());
            return 2;
        } else vTables.push_back(a);
    }
    if (vTables.empty()) vTables = {TARNWICK_PEER_TABLE, TARNWICK_LONG_TABLE, TARNWICK_PUBLIC_TABLE, TARNWICK_CRASH_TABLE};
    bool bOk = true;
    std::vector<TPosition> vPositions;
    for (const std::string& t : vTables) {
        const std::vector<TPosition> v = ReadTable(t, bOk);
        vPositions.insert(vPositions.end(), v.begin(), v.end());
    }
    if (!bOk) return 2;

    char szDir[] = "/tmp/tarnwick_sweep_XXXXXX";
    if (::mkdtemp(szDir) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    s.m_sWorkRoot = szDir;
    for (int k = 0; k < s.m_nJobs; ++k) std::filesystem::create_directories(s.m_sWorkRoot + "/" + std::to_string(k));
    ::signal(SIGINT, OnInterrupt);
    ::signal(SIGTERM, OnInterrupt);

    struct TJob {
        std::size_t m_nPosition;
        int m_nMoves;
    };
    std::vector<TJob> vJobs;
    for (std::size_t i = 0; i < vPositions.size(); ++i)
        for (int d : vExtra) vJobs.push_back({i, vPositions[i].m_nMoves + d});
    std::printf("sweep: %zu positions, %zu runs, cap %.1f s, stop grace %.1f s, %d thread(s) a run, %d side by side\n",
                vPositions.size(), vJobs.size(), s.m_fCap, s.m_fStopGrace, s.m_nThreads, s.m_nJobs);
    std::fflush(stdout);

    std::mutex mutex;   // the counts, the plain runs' cache and the output
    std::map<std::pair<std::string, int>, TOutcome> mapPlain;
    std::size_t nComplete = 0, nStopped = 0, nSignal = 0, nHang = 0, nFailed = 0;
    std::size_t nProved = 0, nRefuted = 0, nUnsettled = 0, nPlainFaults = 0;
    double fLongest = 0.0;
    std::atomic<std::size_t> nNext{0};
    const auto tStart = std::chrono::steady_clock::now();

    auto fnWorker = [&](int nSlot) {
        for (std::size_t j; (j = nNext.fetch_add(1)) < vJobs.size() && !g_bInterrupted.load();) {
            const TPosition& p = vPositions[vJobs[j].m_nPosition];
            const int n = vJobs[j].m_nMoves;
            const TOutcome o = RunOne(s, p, n, false, nSlot);
            const std::string sFault = FaultOf(o, s.m_fCap, s.m_fStopGrace);
            {
                const std::lock_guard<std::mutex> lock(mutex);
                fLongest = std::max(fLongest, o.m_child.m_fWall);
                if (sFault.empty()) ++(o.m_sStatus == "complete" ? nComplete : nStopped);
                else {
                    ++(sFault.rfind("HANG", 0) == 0 ? nHang : sFault.rfind("SIGNAL", 0) == 0 ? nSignal : nFailed);
                    std::printf("%s  %s (%.1f s)\n", sFault.c_str(), Describe(p, n).c_str(), o.m_child.m_fWall);
                    std::fflush(stdout);
                }
            }
            if (o.m_vKeys.empty() || !sFault.empty()) continue;
            // The keys against the exhaustive search: one plain run per position and n.
            const TOutcome plain = RunOne(s, p, n, true, nSlot);
            const std::string sPlainFault = FaultOf(plain, s.m_fPlainCap, s.m_fStopGrace);
            const std::lock_guard<std::mutex> lock(mutex);
            if (!sPlainFault.empty()) {
                ++nPlainFaults;
                std::printf("PLAIN %s  %s\n", sPlainFault.c_str(), Describe(p, n).c_str());
            }
            for (const std::string& k : o.m_vKeys) {
                if (std::find(plain.m_vKeys.begin(), plain.m_vKeys.end(), k) != plain.m_vKeys.end()) ++nProved;
                else if (plain.m_sStatus == "complete") {
                    ++nRefuted;
                    std::printf("REFUTED %s  %s (plain keys:", k.c_str(), Describe(p, n).c_str());
                    for (const std::string& q : plain.m_vKeys) std::printf(" %s", q.c_str());
                    std::printf(")\n");
                } else {
                    ++nUnsettled;
                    std::printf("UNSETTLED %s  %s (plain %s after %.1f s)\n", k.c_str(), Describe(p, n).c_str(),
                                plain.m_sStatus.empty() ? "without status" : plain.m_sStatus.c_str(), plain.m_child.m_fWall);
                }
            }
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> vThreads;
    for (int k = 0; k < s.m_nJobs; ++k) vThreads.emplace_back(fnWorker, k);
    for (std::thread& t : vThreads) t.join();
    const double fWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    std::error_code ec;
    std::filesystem::remove_all(s.m_sWorkRoot, ec);

    std::printf("runs: %zu complete, %zu stopped at the cap, %zu signal, %zu hang, %zu failed (longest %.1f s)\n",
                nComplete, nStopped, nSignal, nHang, nFailed, fLongest);
    std::printf("keys: %zu proved by the plain search, %zu refuted, %zu unsettled (plain run faults: %zu)\n", nProved,
                nRefuted, nUnsettled, nPlainFaults);
    std::printf("sweep: %.0f s%s\n", fWall, g_bInterrupted.load() ? " (interrupted)" : "");
    return nSignal + nHang + nFailed + nRefuted + nPlainFaults > 0 || g_bInterrupted.load() ? 1 : 0;
}
