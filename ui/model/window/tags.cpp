// TWindowModel: the problems' tags as the window shows them.
#include "ui/model/window_model.h"

#include "problem/theme_tags.h"
#include "ui/model/board_geometry.h"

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

}  // namespace tarnwick::ui
