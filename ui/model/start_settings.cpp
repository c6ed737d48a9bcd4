#include "ui/model/start_settings.h"

#include <memory>

#include "engine/search/main/search_engine.h"
#include "engine/threads/processor_counts.h"
#include "problem/options.h"
#include "problem/text_utils.h"

namespace tarnwick::ui {

std::vector<THeldNotice> ReadSettingsAtStart() {
    // Answered Ok as a box of one button is; kept to be shown later, never written to the log.
    auto pHolder = std::make_shared<platform::THeadlessPrompt>();
    pHolder->SetSink(nullptr);
    const std::shared_ptr<platform::IPrompt> pBefore = platform::GetPrompt();
    platform::SetPrompt(pHolder);
    ReadOptions();
    platform::SetPrompt(pBefore);
    // On a machine of many cores the forced-mate passes split their first level over threads.
    (void)ApplyStartupCoreRule();
    SetLanguageIndex(Options().m_nLanguageId);
    PublishOptionsToRegisters();

    std::vector<THeldNotice> vHeld;
    for (const platform::THeadlessPrompt::TRecord& r : pHolder->History())
        vHeld.push_back({r.m_sText, r.m_sCaption, r.m_eButtons, r.m_eIcon});
    return vHeld;
}

void ShowHeldNotices(const std::vector<THeldNotice>& vNotices) {
    for (const THeldNotice& n : vNotices) (void)platform::AskUser(n.m_sText, n.m_sCaption, n.m_eButtons, n.m_eIcon);
}

}  // namespace tarnwick::ui
