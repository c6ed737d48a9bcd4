// The window's reads of problem files: each runs on a thread of its own while the window goes on
// painting with its progress and its Stop. The class holds whether a read is going (the window
// takes no command meanwhile) and whether the user stopped the last one.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

namespace tarnwick::ui {

class IWindowView;

class TFileReads {
public:
    [[nodiscard]] bool IsReading() const noexcept { return m_bReading; }
    // The last read was stopped by the user.
    [[nodiscard]] bool WasStopped() const noexcept { return m_bStopped; }
    void ForgetStop() noexcept { m_bStopped = false; }

    // Runs fnRead on another thread while pView (none: a wait without events) pumps the window's
    // events; fnStateChanged is called as the read begins and again as it ends (the menus follow).
    // True when the user stopped it. An open asked for while one reads reads nothing (true).
    bool Run(IWindowView* pView, const std::function<void()>& fnStateChanged,
             const std::function<void(const std::atomic<bool>& bStop)>& fnRead);

    // Other long work holds the window as a read does (no command meanwhile): Hold says what was
    // so before, for the Release after it.
    [[nodiscard]] bool Hold() noexcept { return std::exchange(m_bReading, true); }
    void Release(bool bWasReading) noexcept { m_bReading = bWasReading; }

private:
    bool m_bReading = false;
    bool m_bStopped = false;
};

}  // namespace tarnwick::ui
