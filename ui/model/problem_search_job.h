// The Find dialog's search through the open collection as the window runs it: on a worker thread
// while the window stays live, its Stop read before each problem. The class holds the criteria
// the dialog shows, whether a search runs and how far it is, and the problems the last one found,
// which the navigation steps through.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "ui/model/problem_search.h"

namespace tarnwick::ui {

class TProblemSearchJob {
public:
    // The criteria the find dialog shows (those of its last accepted search).
    [[nodiscard]] TFindCriteria& Criteria() noexcept { return m_criteria; }
    [[nodiscard]] const TFoundProblems& Found() const noexcept { return m_found; }
    [[nodiscard]] const TFindProgress& Progress() const noexcept { return m_progress; }
    [[nodiscard]] bool IsRunning() const noexcept { return m_bRunning.load(); }
    // The search ends at the next problem.
    void Stop() noexcept { m_bRunning = false; }

    // Searches problems with hooks (the running flag and the progress are this job's) through
    // fnRunInBackground, which returns once the work has ended; fnStateChanged is called as the
    // search begins and again as it ends. What it found replaces what the last search found.
    void Run(TSearchHooks hooks, const TProblemMap& problems, const TFindCriteria& criteria, int nLanguage,
             const std::function<void()>& fnStateChanged,
             const std::function<void(const std::function<void()>& fnWork)>& fnRunInBackground);
    // The step from problem nCurrent through what the last search found.
    [[nodiscard]] TFindJump Step(std::int32_t nCurrent, TFindStep eStep, bool bQuietSimilar, int nLanguage) {
        return StepFoundProblems(m_found, nCurrent, eStep, bQuietSimilar, nLanguage);
    }

private:
    TFindCriteria m_criteria;
    TFoundProblems m_found;
    TFindProgress m_progress;
    std::atomic<bool> m_bRunning{false};
};

}  // namespace tarnwick::ui
