#pragma once
// A full disk, as a write sees it: fn runs in a child process under a file-size limit (RLIMIT_FSIZE,
// with SIGXFSZ ignored, so that a write past it fails with EFBIG), and what it returns comes back
// to the test. nullopt when the child could not be started or waited for.
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace tarnwick::platform::test {

inline std::optional<std::string> RunUnderFileSizeLimit(rlim_t nBytes, const std::function<std::string()>& fn) {
    int aPipe[2];
    if (::pipe(aPipe) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(aPipe[0]);
        ::close(aPipe[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(aPipe[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{nBytes, nBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string sOut = fn();
        (void)!::write(aPipe[1], sOut.data(), sOut.size());
        ::_exit(0);
    }
    ::close(aPipe[1]);
    std::string sOut;
    char aBuf[1024];
    for (ssize_t n; (n = ::read(aPipe[0], aBuf, sizeof aBuf)) > 0;) sOut.append(aBuf, std::size_t(n));
    ::close(aPipe[0]);
    int nStatus = 0;
    if (::waitpid(pid, &nStatus, 0) != pid) return std::nullopt;
    return sOut;
}

}  // namespace tarnwick::platform::test
