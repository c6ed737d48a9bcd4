// The window's settings at start: options.ini read as the command line reads it, and the values
// handed to every part that keeps a copy of its own. The notices the reading gives (a value cut
// down, LogMoves on, ...) come before the window has boxes to show them in: they are held and
// shown once the window is up, in the user's language.
#pragma once

#include <string>
#include <vector>

#include "platform/prompt.h"

namespace tarnwick::ui {

struct THeldNotice {
    std::wstring m_sText;
    std::wstring m_sCaption;
    platform::TPromptButtons m_eButtons = platform::TPromptButtons::Ok;
    platform::TPromptIcon m_eIcon = platform::TPromptIcon::Information;
};

// Reads options.ini into the process-wide values, applies the big-machine rule of the thread
// counts, sets the language and publishes what the registers read (PublishOptionsToRegisters).
// The notices of the reading are returned instead of shown.
[[nodiscard]] std::vector<THeldNotice> ReadSettingsAtStart();

// Shows the held notices through the process-wide prompt, in their order.
void ShowHeldNotices(const std::vector<THeldNotice>& vNotices);

}  // namespace tarnwick::ui
