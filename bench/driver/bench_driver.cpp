// bench_driver [--quick] [--two-movers]: runs "tarnwick-cli solve" on files of 200, 2,000 and
// 20,000 mates in one (--quick: the first two) and prints for each the peak resident memory, the
// time, and the memory each problem adds beyond the smallest file. A driver that keeps what
// finished problems no longer need adds a few KB a problem (the problem records read); one that
// keeps the engine's data of each problem adds about a hundred.
// Then (--two-movers: only this) one run of 1,000 two-movers, the #2 peers of
// tests/data/directmates.tsv over and over, all keys: the time of the whole process (start-up
// included), and how many problems printed exactly the keys of the table.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "bench/common/usage.h"

namespace {

struct TMeasure {
    long m_nPeakKB = 0;
    double m_fSeconds = 0.0;
    int m_nExit = -1;
};

// sOutput: where the standard output goes (empty: nowhere).
TMeasure RunSolve(const std::filesystem::path& file, bool bAll = false, const std::filesystem::path& output = {}) {
    const auto tStart = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open("/dev/null", O_WRONLY);
        const int fdOut = output.empty() ? fd : ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fdOut, 1);
        ::dup2(fd, 2);
        if (bAll) ::execl(TARNWICK_CLI, TARNWICK_CLI, "solve", file.c_str(), "--all", static_cast<char*>(nullptr));
        else ::execl(TARNWICK_CLI, TARNWICK_CLI, "solve", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int nStatus = 0;
    rusage usage{};
    ::wait4(pid, &nStatus, 0, &usage);
    TMeasure m;
    m.m_fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    m.m_nPeakKB = usage.ru_maxrss;
    m.m_nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return m;
}

// The castling rights a board allows by where its kings and rooks stand, as FEN letters.
std::string CastlingsInPlace(const std::string& sBoard) {
    char a[64];
    int nSq = 0;
    for (const char c : sBoard) {
        if (c == '/') continue;
        if (c >= '1' && c <= '8') {
            for (int i = 0; i < c - '0' && nSq < 64; ++i) a[nSq++] = ' ';
        } else if (nSq < 64) {
            a[nSq++] = c;
        }
    }
    if (nSq != 64) return "?";
    std::string s;  // a[0] is a8, a[63] is h1
    if (a[60] == 'K' && a[63] == 'R') s += 'K';
    if (a[60] == 'K' && a[56] == 'R') s += 'Q';
    if (a[4] == 'k' && a[7] == 'r') s += 'k';
    if (a[4] == 'k' && a[0] == 'r') s += 'q';
    return s.empty() ? "-" : s;
}

// The two-movers of the peer table that a problem file can keep (no open en-passant capture,
// every castling in place allowed): FEN and the sorted key set.
std::vector<std::pair<std::string, std::string>> PeerTwoMovers() {
    std::vector<std::pair<std::string, std::string>> v;
    std::ifstream in(TARNWICK_PEER_TABLE);
    std::string sLine;
    std::getline(in, sLine);  // header
    while (std::getline(in, sLine)) {
        std::vector<std::string> aFields;
        std::stringstream ss(sLine);
        for (std::string sField; std::getline(ss, sField, '\t');) aFields.push_back(sField);
        if (aFields.size() < 6 || aFields[3] != "2") continue;
        std::stringstream fs(aFields[2]);
        std::string sBoard, sSide, sCastling, sEnPassant;
        fs >> sBoard >> sSide >> sCastling >> sEnPassant;
        if (sEnPassant != "-" || sCastling != CastlingsInPlace(sBoard)) continue;
        std::set<std::string> keys;
        std::stringstream ks(aFields[5]);
        for (std::string k; ks >> k;)
            if (k != "-") keys.insert(k);  // "-": no key
        std::string sKeys;
        for (const std::string& k : keys) sKeys += (sKeys.empty() ? "" : " ") + k;
        v.emplace_back(aFields[2], sKeys);
    }
    return v;
}

// One run of 1,000 two-movers; false when it failed.
bool RunTwoMovers(const std::filesystem::path& dir) {
    const auto vPeers = PeerTwoMovers();
    if (vPeers.empty()) {
        std::printf("no two-movers in %s\n", TARNWICK_PEER_TABLE);
        return false;
    }
    constexpr int kCount = 1000;
    const std::filesystem::path file = dir / "twomovers.cp";
    const std::filesystem::path output = dir / "twomovers.out";
    {
        std::ofstream out(file);
        out << "UTF-8\n";
        for (int i = 0; i < kCount; ++i) out << (i + 1) << " #2 { FEN: " << vPeers[std::size_t(i) % vPeers.size()].first << " }\n";
    }
    const TMeasure m = RunSolve(file, true, output);
    // "keys: ..." lines in the order of the problems.
    std::ifstream in(output);
    int nProblem = 0, nMatch = 0;
    for (std::string sLine; std::getline(in, sLine);) {
        if (!sLine.starts_with("keys:")) continue;
        std::set<std::string> keys;
        std::stringstream ks(sLine.substr(5));
        for (std::string k; ks >> k;)
            if (k != "none") keys.insert(k);
        std::string sKeys;
        for (const std::string& k : keys) sKeys += (sKeys.empty() ? "" : " ") + k;
        if (nProblem < kCount && sKeys == vPeers[std::size_t(nProblem) % vPeers.size()].second) ++nMatch;
        ++nProblem;
    }
    std::printf("\n%d two-movers (the %zu #2 peers a problem file keeps, over and over), all keys, one run:\n",
                kCount, vPeers.size());
    std::printf("%12s %10s %8s %8s\n", "peak KB", "seconds", "exit", "match");
    std::printf("%12ld %10.3f %8d %5d/%d\n", m.m_nPeakKB, m.m_fSeconds, m.m_nExit, nMatch, kCount);
    return m.m_nExit == 0 && nMatch == kCount;
}

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    bool bQuick = false, bTwoMoversOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) bQuick = true;
        else if (std::strcmp(argv[i], "--two-movers") == 0) bTwoMoversOnly = true;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tarnwick_bench_driver_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    if (bTwoMoversOnly) {
        const bool bOk = RunTwoMovers(dir);
        std::filesystem::remove_all(dir);
        return bOk ? 0 : 1;
    }
    std::vector<int> vCounts{200, 2000};
    if (!bQuick) vCounts.push_back(20000);
    std::printf("%8s %12s %10s %16s\n", "problems", "peak KB", "seconds", "KB per problem");
    long nBaseKB = 0;
    int nBase = 0;
    for (const int nCount : vCounts) {
        const std::filesystem::path file = dir / ("m" + std::to_string(nCount) + ".cp");
        {
            std::ofstream out(file);
            out << "UTF-8\n";
            for (int i = 1; i <= nCount; ++i) out << i << " #1 { FEN: 8/Q7/8/8/8/8/8/2k1K2R }\n";
        }
        const TMeasure m = RunSolve(file);
        if (m.m_nExit != 0) {
            std::printf("solve of %d problems ended with exit %d\n", nCount, m.m_nExit);
            std::filesystem::remove_all(dir);
            return 1;
        }
        if (nBase == 0) {
            nBase = nCount;
            nBaseKB = m.m_nPeakKB;
            std::printf("%8d %12ld %10.2f %16s\n", nCount, m.m_nPeakKB, m.m_fSeconds, "-");
        } else {
            std::printf("%8d %12ld %10.2f %16.2f\n", nCount, m.m_nPeakKB, m.m_fSeconds,
                        double(m.m_nPeakKB - nBaseKB) / double(nCount - nBase));
        }
    }
    const bool bOk = RunTwoMovers(dir);
    std::filesystem::remove_all(dir);
    return bOk ? 0 : 1;
}
