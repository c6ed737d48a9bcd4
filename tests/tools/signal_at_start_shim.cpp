// Preloaded into tarnwick-cli by signal_at_start.sh: a stop signal at a known moment of the
// program's start, before main. The program counts its processors as its static objects are
// built; the first call of sched_getaffinity made by the program itself (not by a library it
// loads) raises the signal TARNWICK_START_SIGNAL names, and writes TARNWICK_START_MARK so the test
// knows it came.
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace {

[[nodiscard]] bool CalledFromProgram(void* pCaller) {
    Dl_info caller{}, program{};
    return dladdr(pCaller, &caller) != 0 && dladdr(reinterpret_cast<void*>(getauxval(AT_ENTRY)), &program) != 0 &&
           caller.dli_fbase == program.dli_fbase;
}

}  // namespace

extern "C" int sched_getaffinity(pid_t pid, std::size_t nBytes, cpu_set_t* pSet) {
    using TReal = int (*)(pid_t, std::size_t, cpu_set_t*);
    static const auto fnReal = reinterpret_cast<TReal>(dlsym(RTLD_NEXT, "sched_getaffinity"));
    static bool bRaised = false;
    const int nResult = fnReal(pid, nBytes, pSet);
    if (!bRaised && CalledFromProgram(__builtin_return_address(0))) {
        bRaised = true;
        if (const char* szMark = std::getenv("TARNWICK_START_MARK")) {
            const int fd = ::open(szMark, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) ::close(fd);
        }
        if (const char* szSignal = std::getenv("TARNWICK_START_SIGNAL")) std::raise(std::atoi(szSignal));
    }
    return nResult;
}
