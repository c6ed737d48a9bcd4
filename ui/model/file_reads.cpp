#include "ui/model/file_reads.h"

#include <chrono>
#include <cstddef>
#include <thread>

#include "problem/problem_file.h"
#include "ui/model/window_model.h"

namespace tarnwick::ui {

bool TFileReads::Run(IWindowView* pView, const std::function<void()>& fnStateChanged,
                     const std::function<void(const std::atomic<bool>& bStop)>& fnRead) {
    std::atomic<bool> bStop{false};
    if (m_bReading) return true;
    std::atomic<bool> bDone{false};
    std::atomic<std::size_t> nRead{0};
    m_bReading = true;
    fnStateChanged();
    SetProblemReadObserver([&nRead](std::size_t n) { nRead.store(n, std::memory_order_relaxed); });
    std::thread reader([&] {
        try {
            fnRead(bStop);
        } catch (...) {
            // The read reports its own failures; nothing may escape its thread.
        }
        bDone.store(true, std::memory_order_release);
    });
    if (pView) {
        pView->PumpFileRead(bDone, bStop, nRead);
    } else {
        while (!bDone.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    SetProblemReadObserver({});
    m_bReading = false;
    m_bStopped = bStop.load();
    fnStateChanged();
    return m_bStopped;
}

}  // namespace tarnwick::ui
