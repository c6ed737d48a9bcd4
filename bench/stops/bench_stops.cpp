// bench_stops: how soon "tarnwick-cli solve" ends after a stop signal. Each run solves one long
// problem (the hard peers of tests/data/directmates.tsv, the rows of bench/long/positions.tsv,
// the public long positions of bench/long/public.tsv), gets SIGINT or SIGTERM (alternately) after
// a delay, and the time from the signal to the process's end is measured; the run must then say
// "status: stopped", and every key it printed must be one of the table's keys (a stop never turns
// a cut search into a key). Runs that ended before their signal are counted apart.
//
//   bench_stops [--cli PATH] [--threads 1,16,32] [--delays 0.1,0.5,1,3] [--road default|plain|both]
//               [--all] [--set peers|long|public|both|SET,SET] [--peers N] [--long N] [--public N]
//               [--only ID,ID] [--lengths 0,1] [--repeat N] [--limit S] [--shard K/N]
//               [--stacks DIR [--stacks-after S]] [--verbose]
//
// --set: "both" is peers and long; a list names the sets (e.g. long,public). --lengths: the moves
// added to each problem's n, one run per entry (0,1: at n and at n+1, where the root's preparation
// differs and the first pass does not end early; the keys of a longer run are not judged).
// --shard K/N: only the runs K, K+N, K+2N, ... (K from 0) of the whole list, so that N processes
// share one measurement; each prints its own summary, the worst run last. Worst stop over
// bench/long and the public positions in the first second, 4 processes of one thread each:
//   for k in 0 1 2 3; do bench_stops --set long,public --long 1000 --public 1000 --lengths 0,1 \
//     --delays 0.05,0.2,0.5,1 --threads 1 --road default --limit 0.3 --shard $k/4 > stops.$k & done
//
// --limit: the signal-to-exit time a run must stay within (default 0.2 s); the summary counts
// the runs past it, and gives the times from the signal to the status line (the search's end)
// and to the process's end apart. --stacks: a run still alive --stacks-after seconds (default 0.15) after its
// signal has the stacks of all its threads written to DIR by gdb (where the threads were that
// did not see the stop), before the run is waited for (its times then count gdb's too: a run
// for the stacks, not for the figures).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/child_run.h"
#include "bench/common/usage.h"

namespace {

struct TProblem {
    std::string m_sId;
    std::string m_sFen;
    int m_nMoves = 0;
    std::set<std::string> m_keys;  // every key proved (the peers); empty: not known
    bool m_bKeysKnown = false;
};

// The worst stop of a summary: which run it was.
struct TWorst {
    double m_fToExit = -1.0;
    std::string m_sRun;
};

struct TRun {
    double m_fSignalAt = -1.0;   // seconds after the start; negative: the run ended before
    double m_fToExit = 0.0;      // signal to the end of the process
    double m_fTotal = 0.0;
    double m_fToStatus = -1.0;   // signal to the status line's arrival (the search's end)
    bool m_bStoppedLine = false;
    bool m_bComplete = false;
    bool m_bKilled = false;
    int m_nEndSignal = 0;        // the signal that ended the process, 0 when it exited
    std::set<std::string> m_keys;
    std::string m_sStatus;
    std::string m_sOutput;
};

std::string g_sWorkDir;

std::vector<std::string> Split(const std::string& s, char c) {
    std::vector<std::string> v;
    std::stringstream ss(s);
    for (std::string sField; std::getline(ss, sField, c);) v.push_back(sField);
    return v;
}

std::set<std::string> KeySet(const std::string& s) {
    std::set<std::string> keys;
    for (const std::string& k : Split(s, ' '))
        if (!k.empty() && k != "-" && k != "none") keys.insert(k);
    return keys;
}

// The nCount peers the other solver took longest for (the four flagged hard first): the longest
// detections and passes of the set.
std::vector<TProblem> ReadPeers(const std::string& sPath, std::size_t nCount) {
    std::vector<std::pair<double, TProblem>> v;
    std::ifstream in(sPath);
    std::string sLine;
    std::getline(in, sLine);
    while (std::getline(in, sLine)) {
        const auto a = Split(sLine, '\t');
        if (a.size() < 9) continue;
        v.push_back({std::atof(a[6].c_str()), TProblem{a[0], a[2], std::atoi(a[3].c_str()), KeySet(a[5]), true}});
    }
    std::stable_sort(v.begin(), v.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    std::vector<TProblem> vOut;
    for (std::size_t i = 0; i < v.size() && i < nCount; ++i) vOut.push_back(v[i].second);
    return vOut;
}

// The first nCount rows (id, fen, n first; a row has at least nColumns fields).
std::vector<TProblem> ReadLong(const std::string& sPath, std::size_t nCount, std::size_t nColumns) {
    std::vector<TProblem> v;
    std::ifstream in(sPath);
    bool bHeader = true;
    for (std::string sLine; std::getline(in, sLine);) {
        if (sLine.empty() || sLine[0] == '#') continue;
        if (bHeader) {
            bHeader = false;
            continue;
        }
        const auto a = Split(sLine, '\t');
        if (a.size() < nColumns || v.size() >= nCount) continue;
        TProblem p{a[0], a[1], std::atoi(a[2].c_str()), {}, false};
        // A settled row's key is a key; its other keys (if any) are not listed, so keys printed
        // there are only reported, not judged.
        v.push_back(std::move(p));
    }
    return v;
}

double Now(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void WriteStacks(pid_t pid, const std::filesystem::path& file) {
    const std::string sCommand = "gdb -p " + std::to_string(pid) +
                                 " -batch -ex 'thread apply all bt' > '" + file.string() + "' 2>&1";
    if (std::system(sCommand.c_str()) != 0) std::fprintf(stderr, "gdb failed for %d\n", int(pid));
}

TRun RunOnce(const std::string& sCli, const std::vector<std::string>& vArgs, double fDelay, int nSignal,
             const std::optional<std::filesystem::path>& stacks, double fStacksAfter) {
    TRun run;
    const auto t0 = std::chrono::steady_clock::now();
    const tarnwick::bench::TChild child = tarnwick::bench::StartChild(sCli, vArgs, g_sWorkDir);
    if (child.m_pid < 0) return run;
    const pid_t pid = child.m_pid;
    const int fdOutput = child.m_fdOutput;
    constexpr double kKillAfter = 30.0;
    bool bEof = false, bStacked = false;
    char aBuffer[4096];
    int nStatus = 0;
    bool bReaped = false;
    while (!bReaped) {
        const double fNow = Now(t0);
        if (run.m_fSignalAt < 0 && fNow >= fDelay) {
            ::kill(pid, nSignal);
            run.m_fSignalAt = Now(t0);
        }
        if (run.m_fSignalAt >= 0 && !bStacked && stacks && fNow >= run.m_fSignalAt + fStacksAfter) {
            bStacked = true;
            WriteStacks(pid, *stacks);
        }
        if (run.m_fSignalAt >= 0 && !run.m_bKilled && fNow >= run.m_fSignalAt + kKillAfter) {
            ::kill(pid, SIGKILL);
            run.m_bKilled = true;
        }
        if (!bEof) {
            pollfd p{fdOutput, POLLIN, 0};
            const int nReady = ::poll(&p, 1, 1);
            if (nReady > 0) {
                const ssize_t nRead = ::read(fdOutput, aBuffer, sizeof aBuffer);
                if (nRead > 0) {
                    run.m_sOutput.append(aBuffer, std::size_t(nRead));
                    if (run.m_fToStatus < 0 && run.m_fSignalAt >= 0 && run.m_sOutput.find("status: ") != std::string::npos)
                        run.m_fToStatus = Now(t0) - run.m_fSignalAt;
                } else if (nRead == 0) {
                    bEof = true;
                }
            }
        } else {
            ::usleep(200);
        }
        // The end of the process, not of its output, is what the user waits for.
        if (::waitpid(pid, &nStatus, WNOHANG) == pid) bReaped = true;
    }
    const double fEnd = Now(t0);
    for (;;) {
        const ssize_t nRead = ::read(fdOutput, aBuffer, sizeof aBuffer);
        if (nRead <= 0) break;
        run.m_sOutput.append(aBuffer, std::size_t(nRead));
    }
    ::close(fdOutput);
    run.m_fTotal = fEnd;
    if (WIFSIGNALED(nStatus)) run.m_nEndSignal = WTERMSIG(nStatus);
    // A run that printed its status line before the signal ended before it, whatever the clock says.
    if (run.m_fSignalAt >= 0) run.m_fToExit = fEnd - run.m_fSignalAt;
    for (const std::string& sLine : Split(run.m_sOutput, '\n')) {
        if (sLine.rfind("keys: ", 0) == 0) run.m_keys = KeySet(sLine.substr(6));
        if (sLine.rfind("status: ", 0) == 0) {
            run.m_sStatus = sLine;
            run.m_bStoppedLine = sLine.rfind("status: stopped", 0) == 0;
            run.m_bComplete = sLine.rfind("status: complete", 0) == 0;
        }
    }
    return run;
}

std::vector<double> ParseList(const std::string& s) {
    std::vector<double> v;
    for (const std::string& x : Split(s, ',')) v.push_back(std::atof(x.c_str()));
    return v;
}

struct TSummary {
    std::vector<double> m_vToExit;
    std::vector<double> m_vToStatus;
    int m_nBefore = 0, m_nOver = 0, m_nBad = 0;
    TWorst m_worst;
};

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    std::string sCli = TARNWICK_CLI_PATH;
    std::vector<double> vThreads{1, 16, 32}, vDelays{0.1, 0.5, 1.0, 3.0};
    std::vector<std::string> vRoads{"default", "plain"};
    std::vector<double> vLengths{0};
    std::string sSet = "both";
    int nShard = 0, nShards = 1;
    std::set<std::string> only;
    int nRepeat = 1;
    std::size_t nPeers = 8, nLong = 8, nPublic = 8;
    double fLimit = 0.2, fStacksAfter = 0.15;
    bool bAll = false, bVerbose = false;
    std::optional<std::filesystem::path> stackDir;
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        const bool bValue = i + 1 < argc;
        if (s == "--cli" && bValue) sCli = argv[++i];
        else if (s == "--threads" && bValue) vThreads = ParseList(argv[++i]);
        else if (s == "--delays" && bValue) vDelays = ParseList(argv[++i]);
        else if (s == "--road" && bValue) {
            const std::string r = argv[++i];
            vRoads = r == "both" ? std::vector<std::string>{"default", "plain"} : std::vector<std::string>{r};
        } else if (s == "--set" && bValue) sSet = argv[++i];
        else if (s == "--only" && bValue) {
            for (const std::string& x : Split(argv[++i], ',')) only.insert(x);
        } else if (s == "--repeat" && bValue) nRepeat = std::max(1, std::atoi(argv[++i]));
        else if (s == "--limit" && bValue) fLimit = std::atof(argv[++i]);
        else if (s == "--stacks" && bValue) stackDir = argv[++i];
        else if (s == "--stacks-after" && bValue) fStacksAfter = std::atof(argv[++i]);
        else if (s == "--peers" && bValue) nPeers = std::size_t(std::atoi(argv[++i]));
        else if (s == "--long" && bValue) nLong = std::size_t(std::atoi(argv[++i]));
        else if (s == "--public" && bValue) nPublic = std::size_t(std::atoi(argv[++i]));
        else if (s == "--lengths" && bValue) vLengths = ParseList(argv[++i]);
        else if (s == "--shard" && bValue && std::sscanf(argv[i + 1], "%d/%d", &nShard, &nShards) == 2 && nShards > 0 &&
                 nShard >= 0 && nShard < nShards)
            ++i;
        else if (s == "--all") bAll = true;
        else if (s == "--verbose") bVerbose = true;
        else {
            std::fprintf(stderr,
                         "usage: bench_stops [--cli PATH] [--threads 1,16,32] [--delays 0.1,0.5,1,3] "
                         "[--road default|plain|both] [--all] [--set peers|long|public|both|SET,SET] [--peers N] [--long N] "
                         "[--public N] [--only ID,ID] [--lengths 0,1] [--repeat N] [--limit S] [--shard K/N] "
                         "[--stacks DIR [--stacks-after S]] [--verbose]\n");
            return 2;
        }
    }
    std::set<std::string> sets;
    for (const std::string& x : Split(sSet == "both" ? std::string("peers,long") : sSet, ',')) sets.insert(x);
    std::vector<TProblem> vProblems;
    if (sets.contains("peers")) vProblems = ReadPeers(TARNWICK_PEER_TABLE, only.empty() ? nPeers : 1000);
    if (sets.contains("long")) {
        auto v = ReadLong(TARNWICK_LONG_TABLE, only.empty() ? nLong : 1000, 5);
        vProblems.insert(vProblems.end(), v.begin(), v.end());
    }
    if (sets.contains("public")) {
        auto v = ReadLong(TARNWICK_PUBLIC_TABLE, only.empty() ? nPublic : 1000, 3);
        vProblems.insert(vProblems.end(), v.begin(), v.end());
    }
    if (!only.empty())
        std::erase_if(vProblems, [&](const TProblem& p) { return !only.contains(p.m_sId); });
    // Each problem once per length asked for, at n + the entry.
    std::vector<TProblem> vAtLengths;
    for (const TProblem& p : vProblems) {
        for (const double fLength : vLengths) {
            TProblem q = p;
            if (const int nExtra = int(fLength); nExtra != 0) {
                q.m_nMoves += nExtra;
                q.m_sId += "+" + std::to_string(nExtra);
                q.m_bKeysKnown = false;  // a longer mate has other keys
            }
            vAtLengths.push_back(std::move(q));
        }
    }
    vProblems = std::move(vAtLengths);
    if (vProblems.empty()) {
        std::fprintf(stderr, "no problems\n");
        return 1;
    }
    char szDir[] = "/tmp/bench_stops.XXXXXX";
    if (::mkdtemp(szDir) == nullptr) return 1;
    g_sWorkDir = szDir;
    ::setenv("XDG_RUNTIME_DIR", szDir, 1);  // the runs' single-instance lock: always the first instance
    if (stackDir) std::filesystem::create_directories(*stackDir);

    std::printf("cli %s, %zu problems, limit %.3f s\n", sCli.c_str(), vProblems.size(), fLimit);
    std::map<std::pair<std::string, int>, TSummary> summaries;
    int nRun = 0;
    for (const std::string& sRoad : vRoads) {
        for (const double fThreads : vThreads) {
            const int nThreads = int(fThreads);
            for (int r = 0; r < nRepeat; ++r) {
                for (const TProblem& p : vProblems) {
                    for (const double fDelay : vDelays) {
                        const int nSignal = nRun % 2 == 0 ? SIGINT : SIGTERM;
                        if (nRun++ % nShards != nShard) continue;
                        std::vector<std::string> vArgs{"solve",     "--fen", p.m_sFen, "--mate", std::to_string(p.m_nMoves),
                                                       "--threads", std::to_string(nThreads)};
                        if (sRoad == "plain") vArgs.push_back("--plain");
                        if (bAll) vArgs.push_back("--all");
                        std::optional<std::filesystem::path> stacks;
                        if (stackDir) {
                            char szName[160];
                            std::snprintf(szName, sizeof szName, "%s_%s_t%d_d%.2f_r%d.txt", p.m_sId.c_str(), sRoad.c_str(),
                                          nThreads, fDelay, r);
                            stacks = *stackDir / szName;
                        }
                        const TRun run = RunOnce(sCli, vArgs, fDelay, nSignal, stacks, fStacksAfter);
                        TSummary& sum = summaries[{sRoad, nThreads}];
                        // Keys the table does not list are wrong; a stopped run's keys must be listed.
                        const bool bBadKeys =
                            p.m_bKeysKnown && std::any_of(run.m_keys.begin(), run.m_keys.end(),
                                                          [&](const std::string& k) { return !p.m_keys.contains(k); });
                        std::string sVerdict;
                        if (run.m_fSignalAt < 0 || (run.m_bComplete && !run.m_bStoppedLine)) {
                            ++sum.m_nBefore;
                            sVerdict = "ended before the stop";
                            if (bBadKeys) {
                                ++sum.m_nBad;
                                sVerdict += ", KEYS NOT IN THE TABLE";
                            }
                        } else {
                            sum.m_vToExit.push_back(run.m_fToExit);
                            if (run.m_fToStatus >= 0) sum.m_vToStatus.push_back(run.m_fToStatus);
                            if (run.m_fToExit > fLimit) ++sum.m_nOver;
                            if (!run.m_bStoppedLine || bBadKeys || run.m_bKilled) {
                                ++sum.m_nBad;
                                sVerdict = run.m_bKilled ? "KILLED" : !run.m_bStoppedLine ? "NO STOPPED STATUS" : "KEYS NOT IN THE TABLE";
                                // Ended by the signal itself: it came before the program's handlers
                                // (a start slowed by the machine's load, before any code of ours ran).
                                if (!run.m_bKilled && run.m_nEndSignal != 0)
                                    sVerdict += ", ended by signal " + std::to_string(run.m_nEndSignal);
                            } else {
                                sVerdict = run.m_fToExit > fLimit ? "slow" : "ok";
                            }
                        }
                        std::string sKeys;
                        for (const std::string& k : run.m_keys) sKeys += (sKeys.empty() ? "" : " ") + k;
                        char szRun[512];
                        std::snprintf(szRun, sizeof szRun, "%-7s %-7s t%-2d %s at %5.2f s", p.m_sId.c_str(), sRoad.c_str(),
                                      nThreads, nSignal == SIGINT ? "INT " : "TERM", fDelay);
                        if (run.m_fSignalAt >= 0 && !run.m_bComplete && run.m_fToExit > sum.m_worst.m_fToExit)
                            sum.m_worst = {run.m_fToExit, szRun};
                        std::printf("%s: exit after %6.3f s (status %6.3f)  [%s] keys: %s  (%s)\n", szRun, run.m_fToExit,
                                    run.m_fToStatus, run.m_sStatus.c_str(), sKeys.empty() ? "none" : sKeys.c_str(), sVerdict.c_str());
                        if (bVerbose) std::printf("%s\n", run.m_sOutput.c_str());
                        std::fflush(stdout);
                    }
                }
            }
        }
    }
    // The status line comes when the search has ended; the exit follows once the system has
    // taken the process's memory and threads back (the program frees nothing item by item after
    // its last line: teardown.py shows where the time goes).
    std::printf("\n                   signal to the status line    signal to the exit\n");
    std::printf("road     threads  stopped  median    p90    max  median    p90    max  over-limit  ended-before  bad\n");
    int nBad = 0;
    for (auto& [k, sum] : summaries) {
        auto fnStats = [](std::vector<double>& v, double& fMedian, double& fP90, double& fMax) {
            std::sort(v.begin(), v.end());
            auto fnAt = [&](double q) { return v.empty() ? 0.0 : v[std::min(v.size() - 1, std::size_t(q * double(v.size())))]; };
            fMedian = fnAt(0.5);
            fP90 = fnAt(0.9);
            fMax = v.empty() ? 0.0 : v.back();
        };
        double a[6];
        fnStats(sum.m_vToStatus, a[0], a[1], a[2]);
        fnStats(sum.m_vToExit, a[3], a[4], a[5]);
        std::printf("%-8s %7d  %7zu  %6.3f %6.3f %6.3f  %6.3f %6.3f %6.3f  %10d  %12d  %3d\n", k.first.c_str(), k.second,
                    sum.m_vToExit.size(), a[0], a[1], a[2], a[3], a[4], a[5], sum.m_nOver, sum.m_nBefore, sum.m_nBad);
        nBad += sum.m_nBad;
    }
    for (auto& [k, sum] : summaries)
        if (sum.m_worst.m_fToExit >= 0)
            std::printf("worst stop, %s t%d: %.3f s (%s)\n", k.first.c_str(), k.second, sum.m_worst.m_fToExit,
                        sum.m_worst.m_sRun.c_str());
    std::filesystem::remove_all(g_sWorkDir);
    return nBad == 0 ? 0 : 1;
}
