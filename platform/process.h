#pragma once
// Processes as the program's shell sees them: the program file of a process, whether a process
// still runs, the one-instance lock, and starting a program with an argument vector.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::platform {

// The full path of the program file of a process (/proc/PID/exe); empty when it cannot be read
// (no such process, or one of another user).
[[nodiscard]] std::filesystem::path GetProcessModuleName(std::uint32_t nProcessId);
// The process exists (it may belong to another user).
[[nodiscard]] bool IsProcessAlive(std::uint32_t nProcessId) noexcept;

// Held by the first running instance of the program for the whole run: an exclusive lock on a
// file of the user's private runtime folder (SingleInstanceFolder). A second instance finds it taken.
class TInstanceLock {
public:
    // sName: the lock's name (a file name; the folder is the user's private runtime folder).
    explicit TInstanceLock(const std::string& sName);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;
    // True when another process held the lock when this one was made.
    [[nodiscard]] bool IsSecondInstance() const noexcept { return m_bSecond; }

private:
    int m_fd = -1;
    bool m_bSecond = false;
};

// Starts a program with its arguments, each handed over whole (no shell, no quoting: a path with
// blanks stays one argument). Does not wait. The child's process id, 0 when it could not start.
std::uint32_t StartProcess(const std::filesystem::path& program, const std::vector<std::string>& vArguments);

}  // namespace tarnwick::platform
