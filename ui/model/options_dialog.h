// The options dialog without widgets: the fields as the dialog shows them, filled from the
// settings in memory, and the check of an edited set in the dialog's order with its messages.
// A check never changes the settings: it builds the new set, which the window applies only when
// every step passed (so a refused entry leaves all settings as they were).
#pragma once

#include <cstdint>
#include <optional>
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
    bool m_bThreadSettingsChanged = false;   // the thread count or the levels
    bool m_bThreadCountChanged = false;      // the count alone, which the options file does not keep
};

// The dialog's texts in one language (Polish, English, Ukrainian by the language index; any
// other index reads English). sOnlineAddress is the online tablebase's web address, which the
// online-levels label names.
struct TOptionsLabels {
    std::wstring m_sCaption, m_sThreads, m_sRepeated, m_sQuickMode, m_sSafeMode, m_sTempRatio, m_sScheduler,
        m_sCustomScheduler, m_sUseMainVariant, m_sObserver, m_sPrecalcRatio, m_sOnlineLevels, m_sClearRegister,
        m_sPromptHeuristics, m_sShowMainVariant, m_sMinimizeToTray, m_sLogMoves, m_sWarnSecondInstance,
        m_sManualControl, m_sUsePredefined, m_sAutoSave, m_sAutoSaveEvery, m_sAutoSaveSize, m_sSave, m_sOk,
        m_sCancel;
    std::wstring m_aUseMainVariant[3], m_aMinimizeToTray[3], m_aWarnSecondInstance[3], m_aManualControl[2],
        m_aUsePredefined[3];   // the choices in the order the dialog lists them
};
[[nodiscard]] TOptionsLabels OptionsLabels(int nLanguage, const std::wstring& sOnlineAddress);
// The online tablebase's web address as the dialog names it: the configured one, or the default.
[[nodiscard]] std::wstring OnlineTablebaseAddress(const TOptions& o);
// The refusal of an online-levels entry out of -1 to 255, naming the address.
[[nodiscard]] std::wstring OnlineLevelsRefusedText(int nLanguage, const std::wstring& sOnlineAddress);

// The help balloon of a control in the language. The controls that have one.
enum class TOptionsHelp {
    Threads, Levels, QuickMode, SafeMode, Scheduler, CustomScheduler, TempRatio, PrecalcRatio, AutoSaveMB,
    AutoSaveMinutes, UseMainVariantNo, UseMainVariantYes, UseMainVariantOthers, UsePredefinedNo, UsePredefinedYes,
    UsePredefinedMark, OnlineLevels, ClearRegister, PromptHeuristics, ShowMainVariant, LogMoves, MinimizeNo,
    MinimizeYes, MinimizeCtrl, WarnNo, WarnYes, WarnStatus, ManualNo, ManualYes, Count
};
[[nodiscard]] std::wstring OptionsHelpText(TOptionsHelp eControl, int nLanguage);

// The memory amount shown beside a percentage field: nPercent of nPhysicalBytes, or with
// nPercent -1 the current limit nCurrentBytes; "1.0 GB" from 1000 MiB on, else "N MB".
[[nodiscard]] std::wstring FormatMemoryAmount(long long nPercent, std::uint64_t nPhysicalBytes,
                                              std::uint64_t nCurrentBytes);
// The amount beside a percentage field while the user types: what OK will do with the text, the
// amount of the percentage it keeps (the register's share cut to its cap, as options.ini's is)
// or, for a text OK refuses, that it refuses it and what it takes, in the language.
enum class TRatioField : std::uint8_t { TempRegister, PrecalculatedData };
[[nodiscard]] std::wstring TypedMemoryAmount(const std::wstring& sTyped, TRatioField eField, std::uint64_t nPhysicalBytes,
                                             int nLanguage);

// The note on a thread count field that does not read as a count from 0 (one per physical core)
// to 64, in the words of every count refused: the text given and the count used instead.
[[nodiscard]] std::wstring ThreadCountAdjustedText(int nLanguage, const std::wstring& sGiven, int nUsed);

// Checks the fields against the settings before; nPhysicalBytes derives the memory limits, and a
// thread count of 0 (one per physical core) is nPhysicalCores.
[[nodiscard]] TOptionsCheck CheckOptionsFields(const TOptionsFields& f, const TOptions& before, int nThreadsBefore,
                                               std::uint64_t nPhysicalBytes, int nPhysicalCores);

// The note of Save settings on levels that were saved yet will not be what the next start takes:
// on a machine whose many cores the start spreads over two levels (bMachineSetsLevels), any
// other saved value. None when the saved levels stand.
[[nodiscard]] std::optional<std::wstring> SavedLevelsNote(int nLevelsBefore, int nLevelsSaved, bool bMachineSetsLevels,
                                                          int nLanguage);

}  // namespace tarnwick::ui
