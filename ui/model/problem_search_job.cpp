#include "ui/model/problem_search_job.h"

#include <utility>

namespace tarnwick::ui {

void TProblemSearchJob::Run(TSearchHooks hooks, const TProblemMap& problems, const TFindCriteria& criteria,
                            int nLanguage, const std::function<void()>& fnStateChanged,
                            const std::function<void(const std::function<void()>& fnWork)>& fnRunInBackground) {
    hooks.m_pbRunning = &m_bRunning;
    hooks.m_pProgress = &m_progress;
    m_bRunning = true;
    fnStateChanged();
    TFoundProblems found;
    fnRunInBackground([&] { found = SearchProblems(problems, criteria, hooks, nLanguage); });
    m_bRunning = false;
    m_found = std::move(found);
    fnStateChanged();
}

}  // namespace tarnwick::ui
