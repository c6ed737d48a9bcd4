// bench_driver [--quick]: runs "tarnwick-cli solve" on files of 200, 2,000 and 20,000 mates in one
// (--quick: the first two) and prints for each the peak resident memory, the time, and the memory
// each problem adds beyond the smallest file. A driver that keeps what finished problems no
// longer need adds a few KB a problem (the problem records read); one that keeps the engine's
// data of each problem adds about a hundred.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct TMeasure {
    long m_nPeakKB = 0;
    double m_fSeconds = 0.0;
    int m_nExit = -1;
};

TMeasure RunSolve(const std::filesystem::path& file) {
    const auto tStart = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open("/dev/null", O_WRONLY);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl(TARNWICK_CLI, TARNWICK_CLI, "solve", file.c_str(), static_cast<char*>(nullptr));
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

}  // namespace

int main(int argc, char** argv) {
    const bool bQuick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tarnwick_bench_driver_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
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
    std::filesystem::remove_all(dir);
    return 0;
}
