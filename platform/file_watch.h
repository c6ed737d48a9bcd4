#pragma once
// Change notification on a folder (inotify): the window polls it between messages to notice that
// another program changed the open problem file. Like a Windows change notification, a watch
// that has fired stays fired until it is re-armed.
#include <chrono>
#include <cstdint>
#include <filesystem>

namespace tarnwick::platform {

// The last-write time of a file as a 64-bit FILETIME value (100 ns units since 1601-01-01),
// 0 when the file cannot be opened for reading.
[[nodiscard]] std::uint64_t GetFileWriteTime(const std::filesystem::path& path) noexcept;

class TFolderWatch {
public:
    TFolderWatch() = default;
    ~TFolderWatch();
    TFolderWatch(TFolderWatch&& other) noexcept;
    TFolderWatch& operator=(TFolderWatch&& other) noexcept;
    TFolderWatch(const TFolderWatch&) = delete;
    TFolderWatch& operator=(const TFolderWatch&) = delete;

    // Watches the folder (not its subfolders) for created, deleted, renamed, written and changed
    // entries. A running watch is stopped first. False (and no watch) when the folder cannot be
    // watched.
    bool Start(const std::filesystem::path& folder);
    void Stop() noexcept;
    [[nodiscard]] bool IsActive() const noexcept { return m_nFd >= 0; }

    // Non-blocking: true when a change was seen since the last Rearm.
    [[nodiscard]] bool HasFired();
    // Waits up to the time-out for a change; true when the watch has fired.
    bool WaitFired(std::chrono::milliseconds timeout);
    // Clears the fired state; later changes fire it again.
    void Rearm() noexcept { m_bFired = false; }

private:
    void Drain();

    int m_nFd = -1;
    int m_nWatch = -1;
    bool m_bFired = false;
};

}  // namespace tarnwick::platform
