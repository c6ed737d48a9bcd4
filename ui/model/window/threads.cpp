// TWindowModel: the thread the progress panel peeks at during a run of several first-move
// threads, and the requests for that one thread.
#include "ui/model/window_model.h"

#include <functional>

namespace tarnwick::ui {

bool TWindowModel::IsThreadPeekShown() const {
    return IsSolvingCurrentProblem() && ShownRun()->m_run.m_settings.m_nThreads > 1;
}

bool TWindowModel::StepPeekedThread(bool bUp) {
    if (!IsThreadPeekShown()) return false;
    const std::int32_t nNow = PeekedThread();
    const std::int32_t nNext = NextPeekedThread(nNow, HighestProgressThread(), bUp);
    SetPeekedThread(nNext);
    // The line shown so far may be another thread's: the next report of the peeked one replaces
    // it (a row picked in it goes with it), and the status line gives way to it.
    m_selectedRow.reset();
    SetStatus(L"");
    UpdateMenuState();
    return nNext != nNow;
}

bool TWindowModel::WriteRunRequest(std::int32_t nSelector, const std::function<bool(std::int32_t)>& fnWrite) {
    if (nSelector != kPeekedThreadSelector) return fnWrite(nSelector);
    if (PeekedThread() == kAllThreads) return fnWrite(kAllThreads);
    return WithPeekedEngineThread(fnWrite);
}

}  // namespace tarnwick::ui
