#include "ui/model/window_runs.h"

#include <algorithm>

namespace tarnwick::ui {

TWindowRun* TWindowRuns::Of(std::int32_t nId) const noexcept {
    const auto it = m_runs.find(nId);
    return it == m_runs.end() ? nullptr : it->second.get();
}

bool TWindowRuns::AnyGoing() const noexcept {
    return std::ranges::any_of(m_runs, [](const auto& kv) { return kv.second->m_run.IsRunning(); });
}

std::size_t TWindowRuns::CountGoing() const noexcept {
    return std::size_t(std::ranges::count_if(m_runs, [](const auto& kv) { return kv.second->m_run.IsRunning(); }));
}

bool TWindowRuns::AllSolutionsSlotFree() const noexcept {
    const auto HoldsSlot = [](const auto& kv) { return kv.second->m_bAllSolutionsSlot && kv.second->m_run.IsRunning(); };
    return std::ranges::count_if(m_runs, HoldsSlot) < kAllSolutionsSlots;
}

TWindowRun& TWindowRuns::Add(std::int32_t nId) {
    auto pRun = std::make_unique<TWindowRun>();
    pRun->m_nSerial = ++m_nStarted;
    TWindowRun& run = *pRun;
    m_runs.insert_or_assign(nId, std::move(pRun));
    return run;
}

std::unique_ptr<TWindowRun> TWindowRuns::TakeEnded(std::int32_t nId) {
    const auto it = m_runs.find(nId);
    // Once per run, and not before it has run: a run being set up (its start pumps the window's
    // events) is no earlier run's end.
    if (it == m_runs.end() || it->second->m_run.IsRunning() || !it->second->m_run.HasRun()) return nullptr;
    std::unique_ptr<TWindowRun> pRun = std::move(it->second);
    m_runs.erase(it);
    pRun->m_run.Join();
    m_nLastEnded = nId;
    return pRun;
}

const TSolutionRecord* TWindowRuns::SolutionsOf(std::int32_t nId) const {
    const auto it = m_solutions.find(nId);
    return it == m_solutions.end() ? nullptr : &it->second;
}

TSolutionRecord& TWindowRuns::NewSolutions(std::int32_t nId) {
    TSolutionRecord& r = m_solutions[nId];
    r = TSolutionRecord{};
    return r;
}

void TWindowRuns::RemakeSolutionTexts() {
    for (auto& [nId, record] : m_solutions)
        if (record.m_fnTexts) record.m_vTexts = record.m_fnTexts();
}

}  // namespace tarnwick::ui
