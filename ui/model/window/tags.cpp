// TWindowModel: the problems' tags as the window shows them.
#include "ui/model/window_model.h"

#include "engine/search/main/search_engine.h"
#include "platform/ini_file.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "problem/theme_tags.h"
#include "problem/variant.h"
#include "ui/model/board_geometry.h"
#include "ui/model/window/internal.h"

namespace tarnwick::ui {

platform::TRect TWindowModel::TagButtonRect() {
    return {kAddTagButton.m_nLeft, kAddTagButton.m_nTop, kAddTagButton.m_nLeft + kAddTagButton.m_nWidth - 1,
            kAddTagButton.m_nTop + kAddTagButton.m_nHeight - 1};
}

void TWindowModel::TranslateTagsToLanguage(int nLanguage) {
    ProblemCollection& coll = OpenCollection();
    const std::optional<std::int32_t> nCurrent = WindowState().m_nCurrentProblem;
    MainWindowState& state = WindowState();
    for (auto& [nId, pProblem] : coll.Problems())
        if (pProblem) TranslateProblemTags(*pProblem, nLanguage, nCurrent && *nCurrent == nId ? &state.m_setEditingTags : nullptr);
    // The saved state of the shown problem follows, so that the new names are no unsaved change.
    std::set<std::wstring>& setSaved = state.m_Snapshot.m_setTags;
    ApplyTagTranslation(setSaved, TranslateTags(setSaved, nLanguage));
    RebuildTagIndex();
    Repaint();
}

bool TWindowModel::SwitchLanguage(int nLanguage) {
    if (IsRegressionRunActive()) {
        Inform(Text(TText::LanguageDuringRegression));
        return false;
    }
    const bool bChanged = nLanguage != GetLanguageIndex();
    const std::wstring sMainBefore = MainVariantName(GetLanguageIndex());
    SetLanguageIndex(nLanguage);
    PublishLanguageToRegisters();
    Options().m_nLanguageId = nLanguage;
    if (!bChanged) return true;
    // The next start comes up in this language.
    platform::WriteIniInt(OptionsFilePath(), L"chess", L"LanguageId", nLanguage);
    // A main variant is found by its name in the window's language: every problem's is renamed,
    // the saved state's too, so that the renaming is no unsaved change.
    // A variant the user gave the new language's main name steps aside, so the main one stays main.
    for (auto& [nId, pProblem] : OpenCollection().Problems())
        if (pProblem) {
            (void)MoveMainVariantName(pProblem->m_mapVariants, sMainBefore, MainVariantName(nLanguage));
            RenameMainVariantForLanguage(pProblem->m_mapVariants, nLanguage);
        }
    (void)MoveMainVariantName(WindowState().m_Snapshot.m_mapVariants, sMainBefore, MainVariantName(nLanguage));
    RenameMainVariantForLanguage(WindowState().m_Snapshot.m_mapVariants, nLanguage);
    TranslateTagsToLanguage(nLanguage);
    m_runs.RemakeSolutionTexts();
    UpdateMenuState();
    return true;
}

}  // namespace tarnwick::ui
