#include "ui/model/file_reads.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "problem/problem_file.h"
#include "ui/model/window_model.h"

namespace tarnwick::ui {

bool TFileReads::Run(IWindowView* pView, const std::function<void()>& fnStateChanged,
                     const std::function<void(const std::atomic<bool>& bStop)>& fnRead) {
    std::atomic<bool> bStop{false};
    if (m_bReading) return true;
    std::atomic<bool> bDone{false};
    TFileReadCount count;
    m_bReading = true;
    fnStateChanged();
    SetProblemReadObserver([&count](const TProblemReadProgress& progress) {
        count.m_nProblems.store(progress.m_nProblems, std::memory_order_relaxed);
        if (progress.m_nBytesTotal > 0)
            count.m_nPermille.store(int(std::min<std::uint64_t>(1000, std::uint64_t(progress.m_nBytesDone) * 1000 / progress.m_nBytesTotal)),
                                    std::memory_order_relaxed);
    });
    std::thread reader([&] {
        try {
            fnRead(bStop);
        } catch (...) {
            // The read reports its own failures; nothing may escape its thread.
        }
        bDone.store(true, std::memory_order_release);
    });
    if (pView) {
        pView->PumpFileRead(bDone, bStop, count);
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
