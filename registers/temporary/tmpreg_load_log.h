// The load log of register files, written while the option LogToFileTmpRegLoad is on, by the
// window's loads and the command line's alike: "TmpRegLoad.log" with a line per position read,
// and beside it what a packed file unpacked to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "registers/temporary/temporary_register.h"

namespace tarnwick {

// The load log ("TmpRegLoad.log"): its header once per program run, then one line per position
// read: "%d,%d,%d,%d,%s" with the record's two counts, the sub-register's heuristics and
// parameter words and the position's piece placement. The folder is the working one unless set
// (tests).
void WriteTmpRegLoadLog(const TTmpRegLoadItem& item);
void SetTmpRegLoadLogFolder(std::filesystem::path folder);
// Beside the load log: what a packed register file unpacked to ("UncompressedTmpRegLoadData.tmpReg").
void WriteTmpRegLoadUnpacked(std::span<const std::uint8_t> spRecords);

}  // namespace tarnwick
