#include "platform/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

extern char** environ;

namespace tarnwick::platform {

namespace {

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

void SetSpawnHook(TSpawnFn fn) {
    std::lock_guard lock(g_csHook);
    Hook() = std::move(fn);
}

}  // namespace tarnwick::platform
