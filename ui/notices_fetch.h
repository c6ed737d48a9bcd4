// The window's fetch of the remote notices: once per start, after the window shows, on a thread
// of its own so that a slow or silent server never holds the window; the notice is shown on the
// window's thread as a plain-text box.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

namespace tarnwick::ui {

class TRemoteNoticesFetch {
public:
    TRemoteNoticesFetch() = default;
    // Returns at once: a fetch under way ends on its own thread and shows nothing any more.
    ~TRemoteNoticesFetch();
    TRemoteNoticesFetch(const TRemoteNoticesFetch&) = delete;
    TRemoteNoticesFetch& operator=(const TRemoteNoticesFetch&) = delete;

    // Starts the fetch when the options file names a notices server; the notice goes through the
    // platform prompt on pContext's thread. False (and nothing is sent) when notices are off or a
    // fetch was started already.
    bool Start(QObject* pContext, const std::filesystem::path& optionsFile);
    // The page was fetched (or the fetch failed) and handed to the window's thread.
    [[nodiscard]] bool IsFetched() const noexcept;
    // The same, readable after this object is gone (null before a fetch was started).
    [[nodiscard]] std::shared_ptr<const std::atomic<bool>> FetchedFlag() const;

private:
    // What the fetch's thread shares with the window: the receiver of the notice (cleared when
    // the window goes), and whether the fetch has ended. It outlives this object when a quit
    // leaves a fetch under way.
    struct TShared {
        std::mutex m_mutex;
        QObject* m_pContext = nullptr;
        std::atomic<bool> m_bFetched{false};
    };
    std::shared_ptr<TShared> m_pShared;
    std::thread m_thread;
};

}  // namespace tarnwick::ui
