#include "ui/model/register_file_jobs.h"

#include <chrono>
#include <thread>

#include "platform/prompt.h"
#include "ui/model/file_reads.h"
#include "ui/model/window_model.h"

namespace tarnwick::ui {

bool TRegisterFileJobs::Run(IWindowView* pView, TFileReads& reads, const std::function<void()>& fnStateChanged,
                            TRegisterFileWork& work, const std::function<void(TRegisterFileWork& work)>& fnWork) {
    // The window takes no command meanwhile, as while a file is read: the problem and its
    // register stay the ones the work began with.
    const bool bWasReading = reads.Hold();
    m_bGoing = true;
    fnStateChanged();
    std::thread worker([&] {
        try {
            // Once a confirmed quit stopped the work, what it has to say goes to the log.
            const platform::TQuietNoticesWhile quiet(work.m_bQuiet);
            fnWork(work);
        } catch (...) {
            // The work reports its own failures; nothing may escape its thread.
        }
        work.m_bDone.store(true, std::memory_order_release);
    });
    if (pView) {
        pView->PumpRegisterFileWork(work);
    } else {
        while (!work.m_bDone.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    m_bGoing = false;
    reads.Release(bWasReading);
    fnStateChanged();
    return work.m_bStop.load();
}

}  // namespace tarnwick::ui
