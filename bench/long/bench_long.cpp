// bench_long [--threads 1,32] [--cap SECONDS] [--road default|plain|both] [--first] [--all]
//            [--only ID[,ID...]] [--min-moves N] [--max-moves N] [--settled | --open]
//            [--default-args "ARGS"] [--plain-args "ARGS"] [--presets] [--cli PATH]
//            [--watch] [--plain-first] [--relative-cap F] [--cap-unfinished S] [--cpu] [TSV]
// bench_long --stipulate [--threads 16] [--cap SECONDS] [--hunt K] [--from N] [--max-n N]
//            [--road default|plain|both] [--presets] [--only ...] [TSV] > NEW.tsv
//
// The long problems: the positions of the program's own tables of known solutions and preset
// heuristics (bench/long/positions.tsv), White to move, each asked as mate in the row's n (its
// shortest mate where that is settled). Every solve is one run of tarnwick-cli in a process of its own, so each run's peak
// memory (the child's maximum resident set, from wait4) is its own, and a run is stopped after
// --cap seconds (default 300) of wall time: SIGTERM, which the program answers with "status:
// stopped", then SIGKILL after a grace of 10 s. A stopped run counts as not finished.
//
// Per position, thread count (--threads, default 1,32) and kind of run (--first: until the first
// key; --all: every key; both unless one is given) the two roads run one after the other,
// default then plain, so their runs alternate over the whole bench; a line gives the solve time
// of each (as the program reports it; "stopped" past the cap), the ratio default/plain, the peak
// memory of each in MiB and the keys. Then per thread count and kind: how many each road
// finished, the geometric means over the positions both finished (times under 10 ms count as
// 10 ms) and their ratio, the worst ratio, the positions only one road finished, and the peak
// memory of both.
//
// The roads are argument lists added to `solve --fen FEN --mate N --threads T [--all] --quiet`.
// When `solve --help` names --plain, the default road is the program's default (no switches) and
// the plain road is `--plain`; before that the default road switches the heuristics and scorers
// on (--heuristics on --white-scorer on --special-scorer on --reply-scorers on --quicker-mates)
// and the plain road is the program's default. --default-args and --plain-args replace either
// list (an empty string: no switches); --cli runs another binary than the one built beside this.
// --presets gives the default road an options file with UsePredefinedIndications=1 (off by
// default in the program): the preset heuristics and the sort indications of the known problems,
// which are these positions, then apply.
//
// Keys are checked wherever runs finish: every finished all-keys run of a position (either road,
// any thread count) must give one key set, every first-key run must name keys of that set, all
// finished runs must agree on whether there is a mate, and a row with a known mate in n must get
// one. A disagreement prints MISMATCH and the exit code is 1; so it
// is for a run that failed (crash, error) rather than being stopped.
//
// Subsets for a quick run: --only IDs, --min-moves/--max-moves on n, --settled (rows with a known
// mate in n: "shortest" or "mate") or --open (rows without a known mate, asked at the bound
// reached: a road that finds a key settles the row, which the bench says). In the n column a
// "+" marks a mate in n that may not be the shortest, a "?" an open row.
//
// --stipulate finds the rows' n instead: for every open row (or those --only names, from n = 1;
// --from N starts there) it asks mate in n, n+1, ... from the row's bound on, first on the plain
// road and, where that is stopped, on the default road (--road plain or default: one road only).
// A run that finishes without a key proves no mate in n (a no-mate answer of either road comes
// after its exhaustive pass) and the bound rises; a key ends the row: "shortest" when no mate in
// n-1 is proved, else "mate". Where every road is stopped, --hunt K asks K longer n for a key
// before the row stays "open" at its bound. --threads gives one count (default 16). The data
// file is written again to stdout, progress goes to stderr.
//
// The runs have a fresh temporary folder as working folder and XDG_RUNTIME_DIR: no options.ini,
// no endgame tables and no other instance's lock come into a run.
//
// Other tables: a TSV whose header names the columns id, fen and n (and, optionally, the known
// keys in keys_uci, space-separated, "-" for none) is read too: the peer table
// (tests/data/directmates.tsv, its key sets then checked as the data file's) and
// bench/long/public.tsv (public positions with a known mate in n) and bench/long/many_keys.tsv
// (positions with many keys, for the cost of an all-keys solve; many_keys.py made its random rows).
// For the road comparison:
//   --cpu            the times compared are the runs' processor time (user and system, every
//                    thread of the child, from wait4) instead of the solve's own time: what a
//                    road costs the machine, where more threads make the wall time say little;
//   --watch          the runs report progress (--progress for --quiet); a run whose node count
//                    stood still for more than two seconds is listed (STANDSTILL);
//   --plain-first    the plain road runs first, so that
//   --relative-cap F the default road's cap is F x the plain time + 1 s (at most --cap), and
//   --cap-unfinished S  its cap is S where the plain road was stopped (0: not run).
// Each summary line also gives the sums of the times over the positions both roads finished and
// their ratio. The end lists the rows where the default road took more than twice the plain time (SLOW:
// beyond twice plus 0.25 s) and those above 1.5 times. A pass over the three sets in about 40
// minutes on 32 cores, one table per run:
//   bench_long --threads 32 --first --watch --plain-first --relative-cap 3 --cap 20 --cap-unfinished 4 TSV
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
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
#include <vector>

#include "bench/common/child_run.h"
#include "bench/common/text_split.h"
#include "bench/common/usage.h"

namespace {

// One row of the data file:
//   id  fen  n  status  key  seconds  source  note
// status "shortest": n is the shortest mate (no mate in n-1 was proved), key the first key found
// and seconds the solve time of that run; "mate": the same for a mate in n while no mate is proved
// only up to a shorter length (the note says which); "open": no mate in n-1 was proved and no key
// found within the cap (key "-"). Lines starting with '#' and the header are skipped.
struct TPosition {
    std::string m_sId;
    std::string m_sFen;
    int m_nMoves = 1;
    std::string m_sStatus = "open";  // shortest | mate | open
    std::string m_sKey = "-";
    std::string m_sSeconds = "-";
    std::string m_sSource;
    std::string m_sNote = "-";
    std::set<std::string> m_setKnownKeys;  // a table's whole key set, where it gives one
    bool m_bKnownNoMate = false;           // a table's row without a key
    [[nodiscard]] bool HasMate() const { return m_sStatus != "open"; }
};

// The column of sName in a header row, -1 when there is none.
int ColumnOf(const std::vector<std::string>& vHeader, const std::string& sName) {
    const auto it = std::find(vHeader.begin(), vHeader.end(), sName);
    return it == vHeader.end() ? -1 : int(it - vHeader.begin());
}

using tarnwick::bench::SplitCommas;
using tarnwick::bench::SplitTabs;
using tarnwick::bench::SplitWords;

// The rows of the data file, its comment lines kept in vComments; empty with a message on error.
std::vector<TPosition> ReadPositions(const std::string& sPath, std::vector<std::string>& vComments) {
    std::ifstream in(sPath);
    std::vector<TPosition> v;
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", sPath.c_str());
        return v;
    }
    int nLine = 0;
    // Another table than the bench's own: the columns its header names.
    int nFen = -1, nN = -1, nKeys = -1;
    for (std::string s; std::getline(in, s);) {
        ++nLine;
        if (s.empty()) continue;
        if (s[0] == '#') {
            vComments.push_back(s);
            continue;
        }
        const std::vector<std::string> f = SplitTabs(s);
        if (f.size() >= 1 && f[0] == "id") {
            if (ColumnOf(f, "status") < 0) {
                nFen = ColumnOf(f, "fen");
                nN = ColumnOf(f, "n");
                nKeys = ColumnOf(f, "keys_uci");
                if (nFen < 0 || nN < 0) {
                    std::fprintf(stderr, "%s:%d: the header names no fen or n column\n", sPath.c_str(), nLine);
                    return {};
                }
            }
            continue;
        }
        if (nFen >= 0) {
            if (int(f.size()) <= std::max({nFen, nN, nKeys}) || std::atoi(f[std::size_t(nN)].c_str()) < 1) {
                std::fprintf(stderr, "%s:%d: not a row of the header's columns\n", sPath.c_str(), nLine);
                return {};
            }
            TPosition p;
            p.m_sId = f[0];
            p.m_sFen = f[std::size_t(nFen)];
            p.m_nMoves = std::atoi(f[std::size_t(nN)].c_str());
            p.m_sStatus = "mate";
            p.m_sSource = sPath;
            if (nKeys >= 0) {
                for (const std::string& k : SplitWords(f[std::size_t(nKeys)]))
                    if (k != "-") p.m_setKnownKeys.insert(k);
                p.m_bKnownNoMate = p.m_setKnownKeys.empty();
                if (p.m_bKnownNoMate) p.m_sStatus = "open";
                else p.m_sKey = *p.m_setKnownKeys.begin();
            }
            v.push_back(p);
            continue;
        }
        if (f.size() != 8 || (f[3] != "shortest" && f[3] != "mate" && f[3] != "open") || std::atoi(f[2].c_str()) < 1) {
            std::fprintf(stderr, "%s:%d: not a row (id fen n shortest|mate|open key seconds source note)\n", sPath.c_str(), nLine);
            return {};
        }
        v.push_back({f[0], f[1], std::atoi(f[2].c_str()), f[3], f[4], f[5], f[6], f[7]});
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// One run of tarnwick-cli

enum class TEnd { Complete, Stopped, Failed };

struct TRun {
    TEnd m_eEnd = TEnd::Failed;
    bool m_bRan = false;                // false: the road was not asked for
    std::set<std::string> m_setKeys;    // long algebraic
    double m_fSeconds = 0.0;            // the solve's own time ("status:"), else the wall time
    double m_fWall = 0.0;
    double m_fCpu = 0.0;                // the child's processor time, every thread
    long m_nPeakKiB = 0;                // the child's maximum resident set
    std::string m_sWhy;                 // a failure: how the process ended, its error line
    std::string m_sOutput;
    double m_fStandstill = 0.0;         // with --watch: the longest time without new nodes
};

// The longest time the progress lines of a run showed the search standing still: a run of
// lines at "0 nodes/s" whose search text (after " | ": pass, register, line searched, share)
// is the one of the line before counts from that line (or the start) to its last line, or to
// the end of the solve when it lasts to the end; a gap of more than two seconds between lines
// counts as well, since nothing says the search moved meanwhile. The node counter alone does
// not tell: the nodes of a quicker-mate probe come off it when the probe ends, so it can stand
// still for a while with the search moving on.
double LongestStandstill(const std::string& sOutput, double fEnd) {
    double fLongest = 0.0, fLast = 0.0, fStill = -1.0;  // fStill: where the current standstill began
    std::string sLastSearch;
    std::istringstream in(sOutput);
    for (std::string s; std::getline(in, s);) {
        if (s.rfind("progress: ", 0) != 0) continue;
        const double fAt = std::atof(s.c_str() + 10);
        const std::size_t nRate = s.find(" nodes/s");
        const std::size_t nComma = s.rfind(", ", nRate);
        if (nRate == std::string::npos || nComma == std::string::npos) continue;
        const std::size_t nBar = s.find(" | ", nRate);
        const std::string sSearch = nBar == std::string::npos ? std::string() : s.substr(nBar + 3);
        const bool bStill = s.substr(nComma + 2, nRate - nComma - 2) == "0" && sSearch == sLastSearch;
        sLastSearch = sSearch;
        fLongest = std::max(fLongest, fAt - fLast);
        if (bStill && fStill < 0) fStill = fLast;
        if (!bStill) fStill = -1.0;
        if (fStill >= 0) fLongest = std::max(fLongest, fAt - fStill);
        fLast = fAt;
    }
    // From the last line to the end: a gap, or the standstill going on.
    if (fStill >= 0) fLongest = std::max(fLongest, fEnd - fStill);
    if (fLast > 0) fLongest = std::max(fLongest, fEnd - fLast - 1.0);
    return fLongest;
}

std::atomic<bool> g_bInterrupted{false};
void OnInterrupt(int) { g_bInterrupted.store(true); }

std::string g_sWorkDir;  // the runs' working folder and XDG_RUNTIME_DIR

std::string KeyText(const std::set<std::string>& keys) {
    std::string s;
    for (const std::string& k : keys) s += (s.empty() ? "" : " ") + k;
    return s.empty() ? "none" : s;
}

// Runs the program with vArgs, its stdout and stderr read through one pipe; stopped at fCap
// seconds of wall time (SIGTERM, SIGKILL 10 s later).
TRun RunProgram(const std::string& sCli, const std::vector<std::string>& vArgs, double fCap) {
    TRun run;
    run.m_bRan = true;
    const tarnwick::bench::TCappedRun child = tarnwick::bench::RunCapped(sCli, vArgs, g_sWorkDir, fCap, g_bInterrupted);
    if (!child.m_sError.empty()) {
        run.m_sWhy = child.m_sError;
        return run;
    }
    run.m_sOutput = child.m_sOutput;
    run.m_fWall = child.m_fWall;
    run.m_fCpu = child.m_fCpu;
    run.m_fSeconds = run.m_fWall;
    run.m_nPeakKiB = child.m_nPeakKiB;
    const bool bTermSent = child.m_bTermSent;

    // The last "keys:" and "status:" lines; an "error:" line explains a failure.
    std::string sKeys, sStatus, sError;
    std::istringstream in(run.m_sOutput);
    for (std::string s; std::getline(in, s);) {
        if (s.rfind("keys:", 0) == 0) sKeys = s.substr(5);
        else if (s.rfind("status:", 0) == 0) sStatus = s.substr(7);
        else if (s.find("error:") != std::string::npos && sError.empty()) sError = s;
    }
    for (const std::string& k : SplitWords(sKeys))
        if (k != "none") run.m_setKeys.insert(k);
    const std::vector<std::string> vStatus = SplitWords(sStatus);
    if (vStatus.size() >= 2) run.m_fSeconds = std::atof(vStatus[1].c_str());
    run.m_fStandstill = LongestStandstill(run.m_sOutput, run.m_fSeconds);
    const bool bExited = child.m_bExited;
    if (!vStatus.empty() && vStatus[0] == "complete" && bExited && child.m_nExitCode == 0) {
        run.m_eEnd = TEnd::Complete;
    } else if (bTermSent || (!vStatus.empty() && vStatus[0] == "stopped")) {
        run.m_eEnd = TEnd::Stopped;
        if (!bTermSent) run.m_sWhy = "stopped from outside";
    } else {
        run.m_eEnd = TEnd::Failed;
        run.m_sWhy = bExited ? "exit code " + std::to_string(child.m_nExitCode)
                             : "signal " + std::to_string(child.m_nSignal) + " (" + strsignal(child.m_nSignal) + ")";
        if (!sError.empty()) run.m_sWhy += ", " + sError;
    }
    return run;
}

struct TRoad {
    std::string m_sName;
    std::vector<std::string> m_vArgs;
};

bool g_bWatch = false;  // --watch: progress lines instead of --quiet
bool g_bCpu = false;    // --cpu: the runs' processor time is compared

// The time a finished run is compared by: the solve's own, or with --cpu the processor time.
double Measured(const TRun& r) { return g_bCpu ? r.m_fCpu : r.m_fSeconds; }

TRun Solve(const std::string& sCli, const TRoad& road, const std::string& sFen, int nMoves, int nThreads, bool bAll,
           double fCap) {
    std::vector<std::string> v{"solve", "--fen", sFen, "--mate", std::to_string(nMoves), "--threads", std::to_string(nThreads)};
    if (bAll) v.push_back("--all");
    v.push_back(g_bWatch ? "--progress" : "--quiet");
    v.insert(v.end(), road.m_vArgs.begin(), road.m_vArgs.end());
    return RunProgram(sCli, v, fCap);
}

std::string TimeText(const TRun& r) {
    char sz[32];
    if (!r.m_bRan) return "-";
    if (r.m_eEnd == TEnd::Stopped) return "stopped";
    if (r.m_eEnd == TEnd::Failed) return "FAILED";
    std::snprintf(sz, sizeof sz, "%.3f", Measured(r));
    return sz;
}

double MiB(const TRun& r) { return double(r.m_nPeakKiB) / 1024.0; }

// Geometric means, times under 10 ms counted as 10 ms.
struct TGeoMean {
    double m_fLogSum = 0.0;
    int m_n = 0;
    void Add(double f) {
        m_fLogSum += std::log(std::max(f, 0.01));
        ++m_n;
    }
    [[nodiscard]] double Value() const { return m_n == 0 ? 0.0 : std::exp(m_fLogSum / m_n); }
};

// The figures of one thread count and kind of run over the positions.
struct TSummary {
    int m_nRun = 0, m_nDefault = 0, m_nPlain = 0, m_nBoth = 0;
    TGeoMean m_gDefault, m_gPlain, m_gMemDefault, m_gMemPlain;
    double m_fSumDefault = 0.0, m_fSumPlain = 0.0;
    double m_fWorst = 0.0;
    std::string m_sWorst;
    double m_fMaxMemDefault = 0.0, m_fMaxMemPlain = 0.0;
    std::vector<std::string> m_vOnlyDefault, m_vOnlyPlain;
    std::vector<std::string> m_vAbove15, m_vAbove2, m_vSlow;  // default/plain above 1.5, above 2, beyond 2x + 0.25 s
    std::vector<std::string> m_vStandstills;
};

// ---------------------------------------------------------------------------------------------

struct TConfig {
    std::string m_sCli = TARNWICK_CLI_PATH;
    std::string m_sTable = TARNWICK_LONG_TABLE;
    std::vector<int> m_vThreads;
    double m_fCap = 300.0;
    bool m_bDefault = true, m_bPlain = true;
    bool m_bFirst = false, m_bAll = false;
    std::set<std::string> m_setOnly;
    int m_nMinMoves = 1, m_nMaxMoves = 300;
    bool m_bSettledOnly = false, m_bOpenOnly = false;
    std::optional<std::string> m_osDefaultArgs, m_osPlainArgs;
    bool m_bStipulate = false;
    int m_nMaxN = 40;
    int m_nHunt = 0;  // --hunt K: past the first stopped n, K longer n asked for a key
    int m_nFrom = 0;  // --from N: the search starts at N (0: an open row's bound, else 1)
    bool m_bPresets = false;  // --presets: the default road with the option of the known problems' presets
    bool m_bPlainFirst = false;
    double m_fRelativeCap = 0.0;     // --relative-cap F: the default road's cap F x plain + 1 s (0: --cap)
    double m_fCapUnfinished = -1.0;  // --cap-unfinished S: its cap where plain was stopped (-1: --cap, 0: not run)
};

bool Selected(const TConfig& c, const TPosition& p) {
    if (!c.m_setOnly.empty()) return c.m_setOnly.count(p.m_sId) != 0;
    if (p.m_nMoves < c.m_nMinMoves || p.m_nMoves > c.m_nMaxMoves) return false;
    if (c.m_bSettledOnly && !p.HasMate()) return false;
    if (c.m_bOpenOnly && p.HasMate()) return false;
    return true;
}

void PrintRow(const TPosition& p) {
    std::printf("%s\t%s\t%d\t%s\t%s\t%s\t%s\t%s\n", p.m_sId.c_str(), p.m_sFen.c_str(), p.m_nMoves,
                p.m_sStatus.c_str(), p.m_sKey.c_str(), p.m_sSeconds.c_str(), p.m_sSource.c_str(),
                p.m_sNote.c_str());
    std::fflush(stdout);
}

std::string Seconds(double f) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "%.3f", f);
    return sz;
}

// The stipulation search: see the comment at the top.
int Stipulate(const TConfig& c, std::vector<TPosition> vRows, const std::vector<std::string>& vComments,
              const TRoad& roadDefault, const TRoad& roadPlain) {
    const int nThreads = c.m_vThreads.empty() ? 16 : c.m_vThreads.front();
    std::vector<const TRoad*> vRoads;
    if (c.m_bPlain) vRoads.push_back(&roadPlain);
    if (c.m_bDefault) vRoads.push_back(&roadDefault);
    for (const std::string& s : vComments) std::printf("%s\n", s.c_str());
    std::printf("id\tfen\tn\tstatus\tkey\tseconds\tsource\tnote\n");
    int nFailed = 0;
    for (TPosition& p : vRows) {
        const bool bAsked = c.m_setOnly.empty() ? p.m_sStatus == "open" : c.m_setOnly.count(p.m_sId) != 0;
        if (!bAsked || g_bInterrupted.load()) {
            PrintRow(p);
            continue;
        }
        // No mate in nProved is proved: an open row's n is the bound reached, nProved + 1.
        int nProved = p.m_sStatus == "open" ? p.m_nMoves - 1 : 0;
        std::string sNoMate;  // the longest no-mate proof: "no mate in k (road, s)"
        // The note's first part, up to the ';' after its parenthesis (which may hold one too).
        if (nProved > 0 && p.m_sNote.rfind("no mate in", 0) == 0)
            sNoMate = p.m_sNote.substr(0, p.m_sNote.find(';', p.m_sNote.find(')') == std::string::npos ? 0 : p.m_sNote.find(')')));
        const int nStart = c.m_nFrom > 0 ? c.m_nFrom : nProved + 1;
        std::string sStopped;  // the runs stopped at the cap
        bool bFound = false;
        for (int n = nStart; n <= c.m_nMaxN && n <= std::max(nStart, nProved + 1) + c.m_nHunt && !g_bInterrupted.load(); ++n) {
            TRun run;
            const TRoad* pRoad = nullptr;
            for (const TRoad* r : vRoads) {
                run = Solve(c.m_sCli, *r, p.m_sFen, n, nThreads, false, c.m_fCap);
                std::fprintf(stderr, "%s #%d %s: %s %s s, wall %.1f s (%s)\n", p.m_sId.c_str(), n, r->m_sName.c_str(),
                             run.m_eEnd == TEnd::Complete ? "complete" : run.m_eEnd == TEnd::Stopped ? "stopped" : "FAILED",
                             Seconds(run.m_fSeconds).c_str(), run.m_fWall, KeyText(run.m_setKeys).c_str());
                if (run.m_eEnd == TEnd::Failed) {
                    ++nFailed;
                    std::fprintf(stderr, "  %s\n", run.m_sWhy.c_str());
                }
                if (run.m_eEnd == TEnd::Complete) {
                    pRoad = r;
                    break;
                }
                sStopped += std::string(sStopped.empty() ? "" : ", ") + "#" + std::to_string(n) + " " + r->m_sName;
            }
            if (pRoad == nullptr) continue;  // stopped: a longer mate may still be found (--hunt)
            if (!run.m_setKeys.empty()) {
                // A mate in n; the shortest when no mate in n - 1 is proved.
                p.m_nMoves = n;
                p.m_sStatus = n == nProved + 1 ? "shortest" : "mate";
                p.m_sKey = *run.m_setKeys.begin();
                p.m_sSeconds = Seconds(run.m_fSeconds);
                p.m_sNote = (sNoMate.empty() ? "" : sNoMate + "; ") + (sStopped.empty() ? "" : "stopped at " + Seconds(c.m_fCap) + " s: " + sStopped + "; ") +
                            "key found by the " + pRoad->m_sName + " road at " + std::to_string(nThreads) + " threads";
                bFound = true;
                break;
            }
            // No mate in n (even after stopped runs at shorter n: a mate in n would be one in n or less).
            if (n > nProved) {
                nProved = n;
                sNoMate = "no mate in " + std::to_string(n) + " (" + pRoad->m_sName + ", " + Seconds(run.m_fSeconds) + " s)";
            }
            sStopped.clear();
        }
        if (!bFound) {
            p.m_nMoves = nProved + 1;
            p.m_sStatus = "open";
            p.m_sKey = "-";
            p.m_sSeconds = "-";
            p.m_sNote = (sNoMate.empty() ? "" : sNoMate + "; ") + "no key within " + Seconds(c.m_fCap) + " s at " +
                        std::to_string(nThreads) + " threads: " + (sStopped.empty() ? "-" : sStopped);
        }
        PrintRow(p);
    }
    return nFailed == 0 && !g_bInterrupted.load() ? 0 : 1;
}

// The key check of one position over its finished runs; the faults are returned as text.
std::vector<std::string> CheckKeys(const TPosition& p, const std::vector<std::pair<std::string, TRun>>& vRuns) {
    std::vector<std::string> v;
    const TRun* pAll = nullptr;
    std::string sAll;
    std::optional<bool> obMate;
    std::string sMateFrom;
    for (const auto& [sLabel, r] : vRuns) {
        if (r.m_eEnd != TEnd::Complete) continue;
        const bool bMate = !r.m_setKeys.empty();
        if (!obMate) {
            obMate = bMate;
            sMateFrom = sLabel;
        } else if (*obMate != bMate) {
            v.push_back(sLabel + " says " + (bMate ? "mate" : "no mate") + ", " + sMateFrom + " " + (*obMate ? "mate" : "no mate"));
        }
        if (p.HasMate() && !bMate) v.push_back(sLabel + " finds no mate in " + std::to_string(p.m_nMoves) + ", the data file one");
        if (p.m_bKnownNoMate && bMate) v.push_back(sLabel + " finds a mate in " + std::to_string(p.m_nMoves) + ", the table none");
        if (sLabel.find("all") == std::string::npos) continue;
        if (pAll == nullptr) {
            pAll = &r;
            sAll = sLabel;
        } else if (r.m_setKeys != pAll->m_setKeys) {
            v.push_back(sLabel + " keys " + KeyText(r.m_setKeys) + ", " + sAll + " keys " + KeyText(pAll->m_setKeys));
        }
    }
    if (pAll == nullptr) return v;
    for (const auto& [sLabel, r] : vRuns) {
        if (r.m_eEnd != TEnd::Complete || sLabel.find("first") == std::string::npos) continue;
        for (const std::string& k : r.m_setKeys)
            if (pAll->m_setKeys.count(k) == 0) v.push_back(sLabel + " key " + k + " is not among " + sAll + " keys " + KeyText(pAll->m_setKeys));
    }
    if (!p.m_setKnownKeys.empty() && pAll->m_setKeys != p.m_setKnownKeys)
        v.push_back(sAll + " keys " + KeyText(pAll->m_setKeys) + ", the table's " + KeyText(p.m_setKnownKeys));
    if (p.HasMate() && p.m_sKey != "-" && pAll->m_setKeys.count(p.m_sKey) == 0)
        v.push_back("the data file's key " + p.m_sKey + " is not among " + sAll + " keys " + KeyText(pAll->m_setKeys));
    return v;
}

int Bench(const TConfig& c, const std::vector<TPosition>& vRows, const TRoad& roadDefault, const TRoad& roadPlain) {
    if (std::none_of(vRows.begin(), vRows.end(), [&](const TPosition& p) { return Selected(c, p); })) {
        std::fprintf(stderr, "no row of %s is selected\n", c.m_sTable.c_str());
        return 1;
    }
    std::vector<int> vThreads = c.m_vThreads.empty() ? std::vector<int>{1, 32} : c.m_vThreads;
    std::vector<bool> vKinds;  // false: first key, true: all keys
    if (c.m_bFirst || !c.m_bAll) vKinds.push_back(false);
    if (c.m_bAll || !c.m_bFirst) vKinds.push_back(true);
    std::map<std::pair<int, bool>, TSummary> mapSummary;
    int nMismatches = 0, nFailures = 0;
    std::printf("%-4s %-4s %3s %-5s %10s %10s %8s %9s %9s  %s\n", "id", "n", "thr", "kind", "default", "plain", "def/pl",
                "def MiB", "plain MiB", "keys");
    for (const TPosition& p : vRows) {
        if (!Selected(c, p) || g_bInterrupted.load()) continue;
        std::vector<std::pair<std::string, TRun>> vRuns;
        const std::string sN = "#" + std::to_string(p.m_nMoves) + (p.m_sStatus == "shortest" ? "" : p.m_sStatus == "mate" ? "+" : "?");
        for (const int nThreads : vThreads) {
            for (const bool bAll : vKinds) {
                if (g_bInterrupted.load()) break;
                const std::string sSuffix = " " + std::to_string(nThreads) + (bAll ? " all" : " first");
                TRun d, pl;
                if (c.m_bPlainFirst && c.m_bPlain) {
                    pl = Solve(c.m_sCli, roadPlain, p.m_sFen, p.m_nMoves, nThreads, bAll, c.m_fCap);
                    double fCap = c.m_fCap;
                    if (pl.m_eEnd == TEnd::Complete && c.m_fRelativeCap > 0)
                        fCap = std::min(fCap, c.m_fRelativeCap * pl.m_fSeconds + 1.0);
                    if (pl.m_eEnd != TEnd::Complete && c.m_fCapUnfinished >= 0) fCap = c.m_fCapUnfinished;
                    if (c.m_bDefault && fCap > 0) d = Solve(c.m_sCli, roadDefault, p.m_sFen, p.m_nMoves, nThreads, bAll, fCap);
                } else {
                    if (c.m_bDefault) d = Solve(c.m_sCli, roadDefault, p.m_sFen, p.m_nMoves, nThreads, bAll, c.m_fCap);
                    if (c.m_bPlain) pl = Solve(c.m_sCli, roadPlain, p.m_sFen, p.m_nMoves, nThreads, bAll, c.m_fCap);
                }
                TSummary& s = mapSummary[{nThreads, bAll}];
                ++s.m_nRun;
                const bool bD = d.m_bRan && d.m_eEnd == TEnd::Complete, bP = pl.m_bRan && pl.m_eEnd == TEnd::Complete;
                s.m_nDefault += bD ? 1 : 0;
                s.m_nPlain += bP ? 1 : 0;
                if (d.m_bRan) s.m_fMaxMemDefault = std::max(s.m_fMaxMemDefault, MiB(d));
                if (pl.m_bRan) s.m_fMaxMemPlain = std::max(s.m_fMaxMemPlain, MiB(pl));
                double fRatio = 0.0;
                if (bD && bP) {
                    ++s.m_nBoth;
                    s.m_gDefault.Add(Measured(d));
                    s.m_gPlain.Add(Measured(pl));
                    s.m_fSumDefault += Measured(d);
                    s.m_fSumPlain += Measured(pl);
                    s.m_gMemDefault.Add(MiB(d));
                    s.m_gMemPlain.Add(MiB(pl));
                    fRatio = std::max(Measured(d), 0.01) / std::max(Measured(pl), 0.01);
                    if (fRatio > s.m_fWorst) {
                        s.m_fWorst = fRatio;
                        s.m_sWorst = p.m_sId;
                    }
                } else if (bP && d.m_bRan && d.m_eEnd == TEnd::Stopped) {
                    // Stopped at its cap while plain finished: slower than the cap says.
                    fRatio = std::max(g_bCpu ? d.m_fCpu : d.m_fWall, 0.01) / std::max(Measured(pl), 0.01);
                    s.m_vOnlyPlain.push_back(p.m_sId);
                } else if (bD && c.m_bPlain) {
                    s.m_vOnlyDefault.push_back(p.m_sId);
                } else if (bP && c.m_bDefault) {
                    s.m_vOnlyPlain.push_back(p.m_sId);
                }
                char szRatio[16] = "-";
                if (bD && bP) std::snprintf(szRatio, sizeof szRatio, "%.2f", fRatio);
                else if (fRatio > 0) std::snprintf(szRatio, sizeof szRatio, ">%.2f", fRatio);
                if (bP && fRatio > 1.5) {
                    char sz[96];
                    std::snprintf(sz, sizeof sz, "%s (%s / %.3f s = %s)", p.m_sId.c_str(), TimeText(d).c_str(),
                                  Measured(pl), szRatio);
                    s.m_vAbove15.emplace_back(sz);
                    if (fRatio > 2.0) s.m_vAbove2.emplace_back(sz);
                    if (!bD || Measured(d) > 2.0 * Measured(pl) + 0.25) s.m_vSlow.emplace_back(sz);
                }
                for (const auto* r : {&d, &pl})
                    if (r->m_bRan && r->m_fStandstill > 2.0) {
                        char sz[96];
                        std::snprintf(sz, sizeof sz, "%s (%s road, %.0f s without new nodes)", p.m_sId.c_str(),
                                      r == &d ? "default" : "plain", r->m_fStandstill);
                        s.m_vStandstills.emplace_back(sz);
                        std::printf("     STANDSTILL %s\n", sz);
                    }
                char szMemD[16] = "-", szMemP[16] = "-";
                if (d.m_bRan) std::snprintf(szMemD, sizeof szMemD, "%.0f", MiB(d));
                if (pl.m_bRan) std::snprintf(szMemP, sizeof szMemP, "%.0f", MiB(pl));
                std::string sKeys;
                if (bD) sKeys = KeyText(d.m_setKeys);
                if (bP && (!bD || pl.m_setKeys != d.m_setKeys)) sKeys += (sKeys.empty() ? "" : " | plain: ") + KeyText(pl.m_setKeys);
                std::printf("%-4s %-4s %3d %-5s %10s %10s %8s %9s %9s  %s\n", p.m_sId.c_str(), sN.c_str(), nThreads,
                            bAll ? "all" : "first", TimeText(d).c_str(), TimeText(pl).c_str(), szRatio, szMemD, szMemP,
                            sKeys.c_str());
                for (const auto* r : {&d, &pl}) {
                    if (!r->m_bRan || r->m_eEnd != TEnd::Failed) continue;
                    ++nFailures;
                    std::printf("     FAILED run (%s road): %s\n", r == &d ? "default" : "plain", r->m_sWhy.c_str());
                }
                if (d.m_bRan) vRuns.emplace_back("default" + sSuffix, d);
                if (pl.m_bRan) vRuns.emplace_back("plain" + sSuffix, pl);
                std::fflush(stdout);
            }
        }
        const std::vector<std::string> vFaults = CheckKeys(p, vRuns);
        for (const std::string& s : vFaults) std::printf("     MISMATCH %s: %s\n", p.m_sId.c_str(), s.c_str());
        nMismatches += vFaults.empty() ? 0 : 1;
        if (!p.HasMate() && vFaults.empty())
            for (const auto& [sLabel, r] : vRuns)
                if (r.m_eEnd == TEnd::Complete && !r.m_setKeys.empty()) {
                    std::printf("     settled: %s has a mate in %d (%s: %s)\n", p.m_sId.c_str(), p.m_nMoves, sLabel.c_str(),
                                KeyText(r.m_setKeys).c_str());
                    break;
                }
        std::fflush(stdout);
    }
    std::printf("\ngeometric means over the positions both roads finished within %.0f s (%s; times under 10 ms as 10 ms):\n",
                c.m_fCap, g_bCpu ? "processor time" : "solve time");
    for (const auto& [key, s] : mapSummary) {
        std::printf("%3d threads, %-5s: %d positions; finished: default %d, plain %d, both %d", key.first,
                    key.second ? "all" : "first", s.m_nRun, s.m_nDefault, s.m_nPlain, s.m_nBoth);
        if (s.m_nBoth > 0) {
            const double fD = s.m_gDefault.Value(), fP = s.m_gPlain.Value();
            std::printf("; default %.3f s, plain %.3f s, default/plain %.3f (plain/default %.2fx); worst %.2f (%s)", fD, fP,
                        fP > 0 ? fD / fP : 0.0, fD > 0 ? fP / fD : 0.0, s.m_fWorst, s.m_sWorst.c_str());
            std::printf("; sums default %.3f s, plain %.3f s, default/plain %.3f", s.m_fSumDefault, s.m_fSumPlain,
                        s.m_fSumPlain > 0 ? s.m_fSumDefault / s.m_fSumPlain : 0.0);
            std::printf("; memory default %.0f MiB, plain %.0f MiB (geo-mean), peak %.0f / %.0f MiB", s.m_gMemDefault.Value(),
                        s.m_gMemPlain.Value(), s.m_fMaxMemDefault, s.m_fMaxMemPlain);
        }
        std::printf("\n");
        auto fnList = [](const char* sz, const std::vector<std::string>& v) {
            if (v.empty()) return;
            std::printf("     %s (%zu):", sz, v.size());
            for (const std::string& id : v) std::printf(" %s", id.c_str());
            std::printf("\n");
        };
        fnList("finished by the default road only", s.m_vOnlyDefault);
        fnList("finished by the plain road only", s.m_vOnlyPlain);
        fnList("default above 1.5 x plain", s.m_vAbove15);
        fnList("default above 2 x plain", s.m_vAbove2);
        fnList("SLOW: default beyond 2 x plain + 0.25 s", s.m_vSlow);
        fnList("STANDSTILL: more than 2 s without new nodes", s.m_vStandstills);
    }
    if (nMismatches > 0) std::printf("MISMATCH: the keys disagree in %d positions\n", nMismatches);
    if (nFailures > 0) std::printf("FAILED: %d runs failed\n", nFailures);
    if (g_bInterrupted.load()) std::printf("interrupted: the positions after the last one shown were not run\n");
    return nMismatches == 0 && nFailures == 0 && !g_bInterrupted.load() ? 0 : 1;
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
            for (const std::string& w : SplitCommas(argv[++i])) c.m_vThreads.push_back(std::max(1, std::atoi(w.c_str())));
        } else if (s == "--cap" && bValue) {
            c.m_fCap = std::max(1.0, std::atof(argv[++i]));
        } else if (s == "--road" && bValue) {
            const std::string v = argv[++i];
            if (v != "default" && v != "plain" && v != "both") {
                std::fprintf(stderr, "--road takes default, plain or both\n");
                return 2;
            }
            c.m_bDefault = v != "plain";
            c.m_bPlain = v != "default";
        } else if (s == "--first") {
            c.m_bFirst = true;
        } else if (s == "--all") {
            c.m_bAll = true;
        } else if (s == "--only" && bValue) {
            for (const std::string& w : SplitCommas(argv[++i])) c.m_setOnly.insert(w);
        } else if (s == "--min-moves" && bValue) {
            c.m_nMinMoves = std::atoi(argv[++i]);
        } else if (s == "--max-moves" && bValue) {
            c.m_nMaxMoves = std::atoi(argv[++i]);
        } else if (s == "--settled") {
            c.m_bSettledOnly = true;
        } else if (s == "--open") {
            c.m_bOpenOnly = true;
        } else if (s == "--default-args" && bValue) {
            c.m_osDefaultArgs = argv[++i];
        } else if (s == "--plain-args" && bValue) {
            c.m_osPlainArgs = argv[++i];
        } else if (s == "--watch") {
            g_bWatch = true;
        } else if (s == "--plain-first") {
            c.m_bPlainFirst = true;
        } else if (s == "--relative-cap" && bValue) {
            c.m_fRelativeCap = std::max(0.0, std::atof(argv[++i]));
        } else if (s == "--cap-unfinished" && bValue) {
            c.m_fCapUnfinished = std::max(0.0, std::atof(argv[++i]));
        } else if (s == "--cpu") {
            g_bCpu = true;
        } else if (s == "--presets") {
            c.m_bPresets = true;
        } else if (s == "--cli" && bValue) {
            c.m_sCli = argv[++i];
        } else if (s == "--stipulate") {
            c.m_bStipulate = true;
        } else if (s == "--hunt" && bValue) {
            c.m_nHunt = std::max(0, std::atoi(argv[++i]));
        } else if (s == "--from" && bValue) {
            c.m_nFrom = std::max(1, std::atoi(argv[++i]));
        } else if (s == "--max-n" && bValue) {
            c.m_nMaxN = std::atoi(argv[++i]);
        } else if (!s.empty() && s[0] != '-') {
            c.m_sTable = s;
        } else {
            std::fprintf(stderr, "unknown argument %s (see the comment at the top of bench/long/bench_long.cpp)\n", s.c_str());
            return 2;
        }
    }
    std::vector<std::string> vComments;
    const std::vector<TPosition> vRows = ReadPositions(c.m_sTable, vComments);
    if (vRows.empty()) {
        std::fprintf(stderr, "no rows read from %s\n", c.m_sTable.c_str());
        return 1;
    }
    char szDir[] = "/tmp/bench_long.XXXXXX";
    if (::mkdtemp(szDir) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder: %s\n", std::strerror(errno));
        return 1;
    }
    g_sWorkDir = szDir;
    ::setenv("XDG_RUNTIME_DIR", szDir, 1);  // the runs' single-instance lock: always the first instance
    struct sigaction sa{};
    sa.sa_handler = OnInterrupt;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);

    // The roads: the program's own default against --plain once it knows the switch.
    const TRun help = RunProgram(c.m_sCli, {"solve", "--help"}, 30.0);
    if (help.m_sOutput.find("solve") == std::string::npos) {
        std::fprintf(stderr, "%s does not run (%s)\n", c.m_sCli.c_str(), help.m_sWhy.c_str());
        return 1;
    }
    const bool bKnowsPlain = help.m_sOutput.find("--plain") != std::string::npos;
    const std::string sDefaultArgs = c.m_osDefaultArgs.value_or(
        bKnowsPlain ? "" : "--heuristics on --white-scorer on --special-scorer on --reply-scorers on --quicker-mates");
    const std::string sPlainArgs = c.m_osPlainArgs.value_or(bKnowsPlain ? "--plain" : "");
    TRoad roadDefault{"default", SplitWords(sDefaultArgs)};
    if (c.m_bPresets) {
        // An options file under another name than options.ini: the plain road reads none.
        const std::string sIni = g_sWorkDir + "/presets.ini";
        std::ofstream(sIni) << "[chess]\nUsePredefinedIndications=1\n";
        roadDefault.m_vArgs.insert(roadDefault.m_vArgs.end(), {"--options", sIni});
    }
    const TRoad roadPlain{"plain", SplitWords(sPlainArgs)};
    std::fprintf(c.m_bStipulate ? stderr : stdout, "program: %s\ndefault road: solve%s%s%s\nplain road:   solve%s%s\ncap: %.0f s per run\n",
                 c.m_sCli.c_str(), sDefaultArgs.empty() ? "" : " ", sDefaultArgs.c_str(),
                 c.m_bPresets ? " (with UsePredefinedIndications=1)" : "", sPlainArgs.empty() ? "" : " ",
                 sPlainArgs.c_str(), c.m_fCap);
    if (g_bCpu && !c.m_bStipulate) std::printf("times: the processor time of each run (user and system, every thread)\n");
    const int nExit = c.m_bStipulate ? Stipulate(c, vRows, vComments, roadDefault, roadPlain) : Bench(c, vRows, roadDefault, roadPlain);
    std::error_code ec;
    std::filesystem::remove_all(g_sWorkDir, ec);
    return nExit;
}
