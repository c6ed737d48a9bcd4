// Loading a register file (.tmpReg) into the shown problem and the save dialog's check, without
// widgets: the result message with the load's statistics, and the size field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "registers/temporary/temporary_register.h"
// The load writes the register load log while its option is on.
#include "registers/temporary/tmpreg_load_log.h"

namespace tarnwick {
class TChessProblem;
}

namespace tarnwick::ui {

// The statistics lines of a load in the language of nLanguage (no line break after the last).
[[nodiscard]] std::wstring TmpRegStatsText(const TTmpRegLoadStats& s, int nLanguage);

// The outcome of a load as the user is told it.
struct TTmpRegLoadReport {
    bool m_bLoaded = false;     // the file was read (perhaps with invalid positions)
    bool m_bShow = false;       // a message is due (never for a clean silent load)
    bool m_bWarning = false;    // invalid positions: the warning icon
    std::wstring m_sText;
    std::uint64_t m_nItems = 0;  // the file's records read into the register
};
// Loads the file into the problem's register (its bucket count by the problem's plies and the
// register budget) and builds the message. Nothing is shown here.
[[nodiscard]] TTmpRegLoadReport LoadTempRegisterReport(TChessProblem& problem, const std::filesystem::path& path,
                                                       bool bSilent);

// The save dialog's size field, read as the command line reads "register save --mb"
// (ReadRegisterSaveMiB): nullopt when refused.
[[nodiscard]] std::optional<std::uint32_t> ReadSaveSizeMB(const std::wstring& sField);
// Why the field was refused, with what was typed and the range, in the words of every count refused
// (WholeNumberRefusal).
[[nodiscard]] std::wstring SaveSizeRefusedText(const std::wstring& sField, int nLanguage);

}  // namespace tarnwick::ui
