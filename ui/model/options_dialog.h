// The options dialog without widgets: the fields as the dialog shows them, filled from the
// settings in memory, and the check of an edited set in the dialog's order with its messages.
// A check never changes the settings: it builds the new set, which the window applies only when
// every step passed (so a refused entry leaves all settings as they were).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "problem/options.h"

namespace tarnwick::ui {

struct TOptionsFields {
    std::wstring m_sThreads, m_sLevels, m_sTempRatio, m_sScheduler, m_sObserver, m_sPrecalcRatio, m_sOnlineLevels,
        m_sAutoSaveMinutes, m_sAutoSaveMB;
    bool m_bQuickMode = true;
    bool m_bCustomScheduler = false;
    bool m_bClearRegisterOnStart = false;
    bool m_bPromptHeuristics = false;
    bool m_bShowMainVariant = true;
    bool m_bLogMoves = false;
    bool m_bManualEngineControl = false;
    std::uint8_t m_nUseMainVariant = 0;      // 0 no, 1 yes, 2 also the other variants
    std::uint8_t m_nMinimizeToTray = 2;      // 0 no, 1 yes, 2 only with Ctrl
    std::uint8_t m_nWarnSecondInstance = 2;  // 0 no, 1 a note in the status bar, 2 a message box
    std::uint8_t m_nUsePredefined = 0;       // 0 no, 1 yes, 2 yes and mark
};

[[nodiscard]] TOptionsFields FieldsFromOptions(const TOptions& o, int nThreads);

struct TOptionsNotice {
    std::wstring m_sText;
    bool m_bWarning = false;   // caption "Warning" instead of "Information"
};

struct TOptionsCheck {
    bool m_bOk = false;
    std::vector<TOptionsNotice> m_vNotices;   // in the order shown; the last one says why when refused
    TOptions m_options;                       // the new settings (valid when m_bOk)
    int m_nThreads = 1;
    bool m_bThreadSettingsChanged = false;
};

// Checks the fields against the settings before; nPhysicalBytes derives the memory limits.
[[nodiscard]] TOptionsCheck CheckOptionsFields(const TOptionsFields& f, const TOptions& before, int nThreadsBefore,
                                               std::uint64_t nPhysicalBytes);

}  // namespace tarnwick::ui
