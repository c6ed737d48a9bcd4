// Loading a register file (.tmpReg) into the shown problem and the save dialog's check, without
// widgets: the result message with the load's statistics, and the size field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "registers/temporary/temporary_register.h"

namespace tarnwick {
class TChessProblem;
}

namespace tarnwick::ui {

// The statistics lines of a load (no line break after the last).
[[nodiscard]] std::wstring TmpRegStatsText(const TTmpRegLoadStats& s);

// The outcome of a load as the user is told it.
struct TTmpRegLoadReport {
    bool m_bLoaded = false;     // the file was read (perhaps with invalid positions)
    bool m_bShow = false;       // a message is due (never for a clean silent load)
    bool m_bWarning = false;    // invalid positions: the warning icon
    std::wstring m_sText;
};
// Loads the file into the problem's register (its bucket count by the problem's plies and the
// register budget) and builds the message. Nothing is shown here.
[[nodiscard]] TTmpRegLoadReport LoadTempRegisterReport(TChessProblem& problem, const std::filesystem::path& path,
                                                       bool bSilent);

// The load log ("TmpRegLoad.log", written while LogToFileTmpRegLoad is on): its header once per
// program run, then one line per position read: "%d,%d,%d,%d,%s" with the record's two counts,
// the sub-register's heuristics and parameter words and the position's piece placement. The
// folder is the working one unless set (tests).
void WriteTmpRegLoadLog(const TTmpRegLoadItem& item);
void SetTmpRegLoadLogFolder(std::filesystem::path folder);
// Beside the load log: what a packed register file unpacked to ("UncompressedTmpRegLoadData.tmpReg").
void WriteTmpRegLoadUnpacked(std::span<const std::uint8_t> spRecords);

// The save dialog's size field: the leading number after blanks, accepted when above 0.
[[nodiscard]] std::optional<int> ReadSaveSizeMB(const std::wstring& sField);

}  // namespace tarnwick::ui
