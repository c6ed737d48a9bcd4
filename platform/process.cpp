#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/single_instance.h"

extern char** environ;

namespace tarnwick::platform {

std::filesystem::path GetProcessModuleName(std::uint32_t nProcessId) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/" + std::to_string(nProcessId) + "/exe", ec);
    if (ec) return {};
    return exe;
}

bool IsProcessAlive(std::uint32_t nProcessId) noexcept {
    if (nProcessId == 0) return false;
    return ::kill(static_cast<pid_t>(nProcessId), 0) == 0 || errno == EPERM;
}

TInstanceLock::TInstanceLock(const std::string& sName) {
    // No lock to be had: behave as the first instance.
    m_fd = OpenSingleInstanceLock(SingleInstanceFolder(), sName, m_bSecond);
}

TInstanceLock::~TInstanceLock() {
    if (m_fd >= 0) ::close(m_fd);   // closing releases the lock
}

std::uint32_t StartProcess(const std::filesystem::path& program, const std::vector<std::string>& vArguments) {
    std::vector<std::string> vAll;
    vAll.push_back(program.string());
    vAll.insert(vAll.end(), vArguments.begin(), vArguments.end());
    std::vector<char*> vArgv;
    for (std::string& s : vAll) vArgv.push_back(s.data());
    vArgv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, vAll.front().c_str(), nullptr, nullptr, vArgv.data(), environ) != 0) return 0;
    // The child is reaped when it ends, so that no finished child lingers as a zombie.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return static_cast<std::uint32_t>(pid);
}

}  // namespace tarnwick::platform
