// TWindowModel: what the problems of the open file keep of their solves. A problem is read
// without the engine's data (its register, its root's search data, its table of mate hints); a
// solve makes them. What solves leave behind is held within one budget, the limit of a temporary
// register: a starting run may fill it, so every other problem gives its data back then, and at a
// run's end or when another problem is shown those solved longest ago give theirs back until the
// rest fits. A solve makes them again (its register starts empty unless a loaded one is resumed,
// and that one belongs to the shown problem): a dropped register costs time, never an answer.
#include "ui/model/window_model.h"

#include <algorithm>

#include "engine/state/search_thread_data.h"
#include "registers/temporary/item_pools.h"
#include "registers/temporary/register_budget.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick::ui {

namespace {

// What a problem's engine data takes: its register's storage, the root's search data (the
// record and its stack of nodes) and the table of mate hints.
std::uint64_t EngineDataBytes(const TChessProblem& problem) noexcept {
    std::uint64_t n = 0;
    if (const TAggregatedTemporaryChessboardRegister* pRegister = problem.GetTempRegister())
        n += sizeof(TAggregatedTemporaryChessboardRegister) + pRegister->StorageBytes();
    if (const TChessboard* pRoot = problem.GetPosition(); pRoot && pRoot->m_pSearchData)
        n += sizeof(TSearchThreadData) + std::uint64_t(kSearchStackSize) * sizeof(TChessboard);
    if (problem.m_mateHints.HoldsSlots()) n += TMoveHintTable::kSlots * sizeof(std::uint64_t);
    return n;
}

bool HoldsEngineData(const TChessProblem& problem) noexcept {
    return problem.GetTempRegister() || (problem.GetPosition() && problem.GetPosition()->m_pSearchData) ||
           problem.m_mateHints.HoldsSlots();
}

constexpr std::uint64_t kReleasedBytesBetweenTrims = std::uint64_t(32) << 20;

}  // namespace

std::uint64_t TWindowModel::EngineDataBudget() const noexcept {
    if (m_engineData.m_nBudget) return *m_engineData.m_nBudget;
    return std::uint64_t(RegisterSettings().m_nTempRegMemoryLimitMB.load()) << 20;
}

void TWindowModel::NoteEngineDataUse(const TChessProblem& problem) {
    std::erase(m_engineData.m_vProblems, problem.m_nId);
    m_engineData.m_vProblems.push_back(problem.m_nId);
}

std::uint64_t TWindowModel::HeldEngineDataBytes() const {
    std::uint64_t nTotal = 0;
    for (const std::int32_t nId : m_engineData.m_vProblems)
        if (const TChessProblem* p = OpenCollection().Find(nId)) nTotal += EngineDataBytes(*p);
    return nTotal;
}

void TWindowModel::KeepEngineDataWithinBudget(bool bRunStarting) {
    // A Find by heuristics prepares problems on its own thread meanwhile.
    if (m_search.IsRunning()) return;
    // Ids of problems that are gone, or hold nothing any more (a Find gave it back), are dropped.
    ProblemCollection& coll = OpenCollection();
    std::erase_if(m_engineData.m_vProblems, [&coll](std::int32_t nId) {
        const TChessProblem* p = coll.Find(nId);
        return !p || !HoldsEngineData(*p);
    });
    if (const TChessProblem* pShown = CurrentProblem(); pShown && HoldsEngineData(*pShown) &&
                                                       std::ranges::find(m_engineData.m_vProblems, pShown->m_nId) ==
                                                           m_engineData.m_vProblems.end())
        m_engineData.m_vProblems.push_back(pShown->m_nId);
    // A run starting may fill the whole budget: the others give theirs back first.
    std::uint64_t nTotal = bRunStarting ? UINT64_MAX : HeldEngineDataBytes();
    const std::uint64_t nBudget = EngineDataBudget();
    // The shown problem (the one a starting run solves) keeps its data, and so does the one the
    // last run solved while it is not starting another (its end may still wait to be reported).
    const TChessProblem* const pShown = CurrentProblem();
    const TChessProblem* const pRun = bRunStarting ? nullptr : coll.Find(m_runs.LastEndedProblem());
    for (auto it = m_engineData.m_vProblems.begin(); it != m_engineData.m_vProblems.end() && nTotal > nBudget;) {
        TChessProblem* p = coll.Find(*it);
        if (p == pShown || p == pRun || p->Run().m_bSolving.load() || m_runs.Of(p->m_nId)) {
            ++it;
            continue;
        }
        const std::uint64_t nBytes = EngineDataBytes(*p);
        if (!bRunStarting) nTotal -= std::min(nTotal, nBytes);
        m_engineData.m_nReleasedSinceTrim += nBytes;
        p->ReleaseEngineData();
        it = m_engineData.m_vProblems.erase(it);
    }
    // The heap keeps what was freed (spread over the arenas of the search threads) unless told
    // to give it back; once in a while is enough, and cheap beside the solves that freed it.
    if (m_engineData.m_nReleasedSinceTrim >= kReleasedBytesBetweenTrims) {
        m_engineData.m_nReleasedSinceTrim = 0;
        TRegisterItemPools::TrimHeap();
    }
}

}  // namespace tarnwick::ui
