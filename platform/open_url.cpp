/*
 * Starts other programs without waiting for them to finish, and opens web addresses through
 * xdg-open. Both launch paths ask the hook first, and when one is set its answer stands and no
 * process is created. SpawnProgram reports only whether the start succeeded;
 * OpenWebAddressSayingWhy also watches the child for a while and returns an empty string or the
 * reason for the failure.
 */
#include "platform/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

extern char** environ;

namespace tarnwick::platform {

namespace {

// Held while the hook runs, not just while it is read: a hook must not call back into these
// functions, as the mutex is not recursive.
std::mutex g_csHook;
TSpawnFn& Hook() {
    static TSpawnFn s_fn;
    return s_fn;
}

}  // namespace

bool SpawnProgram(const std::string& sProgram, const std::vector<std::string>& vArgs) {
    {
        std::lock_guard lock(g_csHook);
        if (Hook()) return Hook()(sProgram, vArgs);
    }
    // The argument vector needs writable strings with the program name first. Pointers are taken
    // only once vCopy is complete, since its growth could move the strings.
    std::vector<std::string> vCopy;
    vCopy.reserve(vArgs.size() + 1);
    vCopy.push_back(sProgram);
    vCopy.insert(vCopy.end(), vArgs.begin(), vArgs.end());
    std::vector<char*> vArgv;
    for (std::string& s : vCopy) vArgv.push_back(s.data());
    vArgv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, sProgram.c_str(), nullptr, nullptr, vArgv.data(), environ) != 0) return false;
    // Reap the child whenever it ends, so it never lingers as a zombie.
    std::thread([pid] {
        int nStatus = 0;
        ::waitpid(pid, &nStatus, 0);
    }).detach();
    return true;
}

bool OpenWebAddress(const std::string& sUrl) { return SpawnProgram("xdg-open", {sUrl}); }

std::string OpenWebAddressSayingWhy(const std::string& sUrl, int nWaitMs) {
    {
        std::lock_guard lock(g_csHook);
        if (Hook()) return Hook()("xdg-open", {sUrl}) ? std::string() : std::string("xdg-open could not be started");
    }
    std::string sProgram = "xdg-open", sArg = sUrl;
    char* aArgv[] = {sProgram.data(), sArg.data(), nullptr};
    pid_t pid = 0;
    if (const int nError = ::posix_spawnp(&pid, sProgram.c_str(), nullptr, nullptr, aArgv, environ); nError != 0)
        return nError == ENOENT ? "xdg-open, which opens an address in the browser, is not installed (or not on PATH)"
                                : "xdg-open could not be started (" + std::string(std::strerror(nError)) + ")";
    int nStatus = 0;
    // With nWaitMs 50 the child is checked at about 0, 20 and 40 ms; with 0 or less it goes
    // unchecked to the reaping thread.
    for (int nWaited = 0; nWaited < nWaitMs; nWaited += 20) {
        const pid_t nDone = ::waitpid(pid, &nStatus, WNOHANG);
        if (nDone == pid) {
            if (WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) return {};
            if (!WIFEXITED(nStatus)) return "xdg-open ended on a signal before it opened the address";
            // xdg-open's own codes: 3 no tool or browser for the address, 4 the tool it ran failed.
            switch (WEXITSTATUS(nStatus)) {
            case 3: return "xdg-open found no browser to open it with (exit status 3)";
            case 4: return "the browser xdg-open started could not open it (exit status 4)";
            default: return "xdg-open failed (exit status " + std::to_string(WEXITSTATUS(nStatus)) + ")";
            }
        }
        // The child's status cannot be had, so there is no failure to tell.
        if (nDone < 0) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still running: the browser it started in its place, reaped whenever it ends.
    std::thread([pid] {
        int n = 0;
        ::waitpid(pid, &n, 0);
    }).detach();
    return {};
}

// An empty function removes the hook, and real processes are started again.
void SetSpawnHook(TSpawnFn fn) {
    std::lock_guard lock(g_csHook);
    Hook() = std::move(fn);
}

}  // namespace tarnwick::platform
