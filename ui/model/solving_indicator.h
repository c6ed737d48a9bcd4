// The solving indicator: while a solver thread runs the window's small icon (and the tray icon)
// cycles through eight frames, while every running search is paused it shows a still frame, and
// with nothing running the idle icon.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace tarnwick::ui {

enum class TIndicatorState : std::uint8_t { Idle, Solving, Paused };

class TSolvingIndicator {
public:
    enum TChange : std::int8_t { End = 0, Start = 1, Resume = 2, Pause = -1 };
    // A solver thread starts, ends, pauses or resumes. Returns the state after the change.
    TIndicatorState Update(TChange eChange);
    [[nodiscard]] TIndicatorState State() const noexcept;
    // One animation step (every 100 ms while solving): the frame to show, 0..7. The counter is
    // never reset, so the animation goes on where it stopped.
    int NextFrame() noexcept { return int(m_nFrame.fetch_add(1) % 8); }
    // The still frame shown while paused.
    static constexpr int kPausedFrame = 1;
    [[nodiscard]] int Running() const noexcept { return m_nRunning.load(); }
    [[nodiscard]] int Paused() const noexcept { return m_nPaused.load(); }

private:
    mutable std::mutex m_mutex;
    std::atomic<int> m_nRunning{0};
    std::atomic<int> m_nPaused{0};
    std::atomic<unsigned> m_nFrame{0};
};

}  // namespace tarnwick::ui
