// One run of a program as a child process, for the benchmarks that measure whole solves
// (bench_long, bench_stress, bench_stops): its standard output and error read through one pipe,
// its standard input /dev/null, its working folder chosen by the bench.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace tarnwick::bench {

// A started child: its pid and the read end of its output pipe. m_pid < 0: it did not start,
// m_sError says why.
struct TChild {
    pid_t m_pid = -1;
    int m_fdOutput = -1;
    std::string m_sError;
};

// Starts sProgram with vArgs in sWorkDir. The caller reads m_fdOutput to its end, closes it and
// reaps m_pid.
inline TChild StartChild(const std::string& sProgram, const std::vector<std::string>& vArgs,
                         const std::string& sWorkDir) {
    TChild child;
    int aPipe[2];
    if (::pipe2(aPipe, O_CLOEXEC) != 0) {
        child.m_sError = std::string("pipe: ") + std::strerror(errno);
        return child;
    }
    std::vector<std::string> vArgv{sProgram};
    vArgv.insert(vArgv.end(), vArgs.begin(), vArgs.end());
    std::vector<char*> vPointers;
    for (std::string& s : vArgv) vPointers.push_back(s.data());
    vPointers.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        child.m_sError = std::string("fork: ") + std::strerror(errno);
        ::close(aPipe[0]);
        ::close(aPipe[1]);
        return child;
    }
    if (pid == 0) {
        // The child: only async-signal-safe calls until exec.
        ::dup2(aPipe[1], 1);
        ::dup2(aPipe[1], 2);
        const int fdNull = ::open("/dev/null", O_RDONLY);
        if (fdNull >= 0) ::dup2(fdNull, 0);
        if (::chdir(sWorkDir.c_str()) != 0) ::_exit(126);
        // The stop signals at their defaults, as a terminal hands them on: the program keeps a
        // signal ignored at its start (the bench's own background job has SIGINT ignored).
        for (const int nSignal : {SIGINT, SIGTERM, SIGHUP}) (void)::signal(nSignal, SIG_DFL);
        ::execv(vPointers[0], vPointers.data());
        ::_exit(127);
    }
    ::close(aPipe[1]);
    child.m_pid = pid;
    child.m_fdOutput = aPipe[0];
    return child;
}

// How a capped run ended.
struct TCappedRun {
    std::string m_sOutput;
    std::string m_sError;     // the child did not start: why
    bool m_bTermSent = false; // SIGTERM at the cap or on the bench's own interrupt
    bool m_bKillSent = false; // SIGKILL, the grace after SIGTERM passed
    bool m_bExited = false;
    int m_nExitCode = -1;
    int m_nSignal = 0;
    double m_fWall = 0.0;
    double m_fCpu = 0.0;      // the child's processor time, user and system, of all its threads
    long m_nPeakKiB = 0;      // the child's maximum resident set
};

// Runs sProgram to its end, stopped at fCap seconds of wall time or when bInterrupted is set
// (SIGTERM, SIGKILL fGrace seconds later).
inline TCappedRun RunCapped(const std::string& sProgram, const std::vector<std::string>& vArgs,
                            const std::string& sWorkDir, double fCap, const std::atomic<bool>& bInterrupted,
                            double fGrace = 10.0) {
    TCappedRun run;
    const auto tStart = std::chrono::steady_clock::now();
    const TChild child = StartChild(sProgram, vArgs, sWorkDir);
    if (child.m_pid < 0) {
        run.m_sError = child.m_sError;
        return run;
    }
    auto fnElapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count(); };
    double fTermAt = 0.0;
    char aBuffer[4096];
    for (;;) {
        const double fNow = fnElapsed();
        if (!run.m_bTermSent && (fNow >= fCap || bInterrupted.load())) {
            ::kill(child.m_pid, SIGTERM);
            run.m_bTermSent = true;
            fTermAt = fNow;
        }
        if (run.m_bTermSent && !run.m_bKillSent && fNow >= fTermAt + fGrace) {
            ::kill(child.m_pid, SIGKILL);
            run.m_bKillSent = true;
        }
        // Sleep until the next deadline, but look at the interrupt flag at least once a second.
        const double fNext = !run.m_bTermSent ? fCap : !run.m_bKillSent ? fTermAt + fGrace : fNow + 1.0;
        const int nWaitMs = int(std::clamp((fNext - fNow) * 1000.0 + 1.0, 1.0, 1000.0));
        pollfd p{child.m_fdOutput, POLLIN, 0};
        const int nReady = ::poll(&p, 1, nWaitMs);
        if (nReady < 0 && errno == EINTR) continue;
        if (nReady <= 0) continue;
        const ssize_t nRead = ::read(child.m_fdOutput, aBuffer, sizeof aBuffer);
        if (nRead < 0 && errno == EINTR) continue;
        if (nRead <= 0) break;
        run.m_sOutput.append(aBuffer, std::size_t(nRead));
    }
    ::close(child.m_fdOutput);
    int nStatus = 0;
    rusage usage{};
    while (::wait4(child.m_pid, &nStatus, 0, &usage) < 0 && errno == EINTR) {
    }
    run.m_fWall = fnElapsed();
    run.m_nPeakKiB = usage.ru_maxrss;
    run.m_fCpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.m_bExited = WIFEXITED(nStatus);
    if (run.m_bExited) run.m_nExitCode = WEXITSTATUS(nStatus);
    if (WIFSIGNALED(nStatus)) run.m_nSignal = WTERMSIG(nStatus);
    return run;
}

}  // namespace tarnwick::bench
