// The window's fetch of the remote notices: once per start, after the window shows, on a thread
// of its own so that a slow or silent server never holds the window; the notice is shown on the
// window's thread as a plain-text box.
#pragma once

#include <atomic>
#include <filesystem>
#include <thread>

class QObject;

namespace tarnwick::ui {

class TRemoteNoticesFetch {
public:
    TRemoteNoticesFetch() = default;
    // Waits for a fetch under way (bounded by the client's time-outs).
    ~TRemoteNoticesFetch();
    TRemoteNoticesFetch(const TRemoteNoticesFetch&) = delete;
    TRemoteNoticesFetch& operator=(const TRemoteNoticesFetch&) = delete;

    // Starts the fetch when the options file names a notices server; the notice goes through the
    // platform prompt on pContext's thread. False (and nothing is sent) when notices are off or a
    // fetch was started already.
    bool Start(QObject* pContext, const std::filesystem::path& optionsFile);
    // The page was fetched (or the fetch failed) and handed to the window's thread.
    [[nodiscard]] bool IsFetched() const noexcept { return m_bFetched.load(); }

private:
    std::thread m_thread;
    std::atomic<bool> m_bFetched{false};
};

}  // namespace tarnwick::ui
