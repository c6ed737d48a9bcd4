#include "problem/problem_file_data.h"

namespace tarnwick {

TProblemFileData TProblemFileData::Of(const TChessProblem& problem) {
    TProblemFileData d;
    d.m_vAnswer = problem.m_vAnswer;
    d.m_vAnswerTexts = problem.m_vAnswerTexts;
    d.m_vExpectedSortWhiteMoves = problem.m_vExpectedSortWhiteMoves;
    d.m_nOptions = problem.m_nOptions;
    d.m_nThreadsOption = problem.m_nThreadsOption;
    d.m_nLevelsOption = problem.m_nLevelsOption;
    d.m_nSchedulerLevelsOption = problem.m_nSchedulerLevelsOption;
    d.m_nLichessLevelsOption = problem.m_nLichessLevelsOption;
    d.m_nGlobalRegisterMB = problem.m_nGlobalRegisterMB;
    d.m_bStopRelaxOnFirstSolution = problem.m_bStopRelaxOnFirstSolution;
    d.m_nGuiCheckCount = problem.m_nGuiCheckCount;
    d.m_bGuiCheckAux = problem.m_bGuiCheckAux;
    d.m_nUseMainVariantAsSortIndications = problem.m_nUseMainVariantAsSortIndications;
    d.m_setRequires = problem.m_setRequires;
    d.m_setAllSolutionsRequires = problem.m_setAllSolutionsRequires;
    d.m_mapHeuristicOptions = problem.m_mapHeuristicOptions;
    d.m_FileSortIndications = problem.m_FileSortIndications;
    return d;
}

void TProblemFileData::ApplyTo(TChessProblem& problem) const {
    problem.m_vAnswer = m_vAnswer;
    problem.m_vAnswerTexts = m_vAnswerTexts;
    problem.m_vExpectedSortWhiteMoves = m_vExpectedSortWhiteMoves;
    problem.m_nOptions = m_nOptions;
    problem.m_nThreadsOption = m_nThreadsOption;
    problem.m_nLevelsOption = m_nLevelsOption;
    problem.m_nSchedulerLevelsOption = m_nSchedulerLevelsOption;
    problem.m_nLichessLevelsOption = m_nLichessLevelsOption;
    problem.m_nGlobalRegisterMB = m_nGlobalRegisterMB;
    problem.m_bStopRelaxOnFirstSolution = m_bStopRelaxOnFirstSolution;
    problem.m_nGuiCheckCount = m_nGuiCheckCount;
    problem.m_bGuiCheckAux = m_bGuiCheckAux;
    problem.m_nUseMainVariantAsSortIndications = m_nUseMainVariantAsSortIndications;
    problem.m_setRequires = m_setRequires;
    problem.m_setAllSolutionsRequires = m_setAllSolutionsRequires;
    problem.m_mapHeuristicOptions = m_mapHeuristicOptions;
    problem.m_FileSortIndications = m_FileSortIndications;
}

void TakeHeaderOptions(TChessProblem& problem, const TProblemFileData& from) {
    TProblemFileData d = from;
    const TProblemFileData kept = TProblemFileData::Of(problem);
    constexpr std::uint32_t kLists = OPT_ANSWER | OPT_EXPECTEDSORTWHITEMOVES | OPT_EXPECTEDSORTWHITEMOVESONLY;
    d.m_nOptions = (from.m_nOptions & ~kLists) | (kept.m_nOptions & kLists);
    d.m_vAnswer = kept.m_vAnswer;
    d.m_vAnswerTexts = kept.m_vAnswerTexts;
    d.m_vExpectedSortWhiteMoves = kept.m_vExpectedSortWhiteMoves;
    d.m_FileSortIndications = kept.m_FileSortIndications;
    d.ApplyTo(problem);
}

void ForgetFileData(TChessProblem& problem) { TProblemFileData{}.ApplyTo(problem); }

}  // namespace tarnwick
