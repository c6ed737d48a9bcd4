#include "problem/run_sort_indications.h"

#include "problem/options.h"
#include "problem/sort_indications.h"
#include "problem/text_utils.h"

namespace tarnwick {

std::optional<std::string> BuildRunSortIndications(TChessProblem& problem) {
    problem.m_SortIndications.Clear();
    try {
        const int nLanguage = GetLanguageIndex();
        if (problem.m_nUseMainVariantAsSortIndications == 1 || (problem.m_nOptions & OPT_USEMAINVARIANTASSORTINDICATIONS)) {
            if (const TVariant* pMain = problem.FindMainVariant(nLanguage)) problem.m_SortIndications.AddVariant(*pMain);
        } else if (problem.m_nUseMainVariantAsSortIndications >= 2) {
            for (const auto& [sName, variant] : problem.m_mapVariants) problem.m_SortIndications.AddVariant(variant);
        }
        for (const auto& [nNumber, vElements] : problem.m_FileSortIndications.GetElements())
            for (const SortIndication& e : vElements) AddSortIndication(problem.m_SortIndications, e);
        // The built-in indications of known problems (none until their tables are installed).
        if (Options().m_nUsePredefinedIndications != 0 || (problem.m_nOptions & OPT_USEPREDEFINEDSETTINGS))
            (void)problem.ApplyPredefinedSortIndications(nLanguage);
    } catch (const std::string& s) {
        problem.m_SortIndications.Clear();
        return s;
    }
    return std::nullopt;
}

}  // namespace tarnwick
