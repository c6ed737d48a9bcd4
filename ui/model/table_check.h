// Verification and repair of one table of precalculated data: every stored value is compared
// with the one recomputed from the values a move later, each disagreement is a line of
// "PrecalcFailures<type>.txt" ("index,placement,stored,computed", values in plies: 2n-1 for a
// mate in n, 0 no mate, -1 no value), and the faults that can be repaired are written back when
// the user allows it. A second pass re-checks only the indexes an earlier pass listed.
//
// The values checked are those of the plain data file whenever there is one (a ".lz4" copy
// beside it is what a search loads, but repairs can only go into the plain file). The plain
// file is never patched in place: repaired values go into a copy that replaces the file by a
// rename, the table is dropped from the register map afterwards, and a manifest is written only
// when the table then passes the verification of the tables themselves. The random-access
// copies hold the values from before the repair: they are removed with the repair and made
// again from the repaired file once it verifies.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompt.h"
#include "tables/generator.h"
#include "tables/global_register.h"
#include "ui/model/texts.h"

namespace tarnwick::ui {

// The failure file of a pass: "PrecalcFailures<type>.txt", or "..._pass2.txt" for a second pass.
[[nodiscard]] std::string FailureFileName(std::string_view sPosType, bool bSecondPass);
// One fault line, ended by a line feed.
[[nodiscard]] std::string FailureLine(std::uint64_t nIndex, std::string_view sPlacement, int nStored, int nComputed);
// The indexes of a failure file (the number before the first comma of each line; lines without
// a comma are skipped). Empty when the file cannot be read.
[[nodiscard]] std::optional<std::vector<std::uint64_t>> ReadFailureIndexes(const std::filesystem::path& file);

// How the check's tables use memory: the options "UseDataPackedForRandomAccess" and
// "GlobalRegisterForceDiskAccess" as the run takes them.
struct TTableCheckMemory {
    std::uint8_t m_nUseDataPacked = 0;
    bool m_bForceDisk = false;
};
// Asks about each of the two options that is on, as they slow the check down: Yes keeps it, Cancel
// turns it off for this run, No gives the run up (nullopt). An automatic run asks nothing and
// turns both off.
[[nodiscard]] std::optional<TTableCheckMemory> AskTableCheckMemory(std::uint8_t nUseDataPacked, bool bForceDisk,
                                                                   bool bAutomatic);

// Stored and recomputed bytes (n, 0, 255) as plies (2n-1, 0, -1).
[[nodiscard]] constexpr int ValuePlies(std::uint8_t n) noexcept { return n == 255 ? -1 : n == 0 ? 0 : 2 * n - 1; }

// Whether a fault can be repaired: a stored no mate or a stored mate that is longer than the
// recomputed one, and the recomputed mate fits a byte of the file.
[[nodiscard]] bool IsFixableFault(int nStored, int nComputed) noexcept;
// Whether a stored value agrees with the recomputed one; with a partial table (limit the plies
// of its longest mate, else 0) a stored no mate stands for any mate at least that long.
[[nodiscard]] bool IsSoundValue(int nStored, int nComputed, int nLimit) noexcept;

// What is told the user during a run, before its loop: the second pass that has no memory for
// its set of indexes and runs as a full pass, the data file that cannot be repaired (named),
// the workers capped at the run's work slots.
enum class TTableCheckNotice : std::uint8_t { NoMemoryForSecondPass, CannotUpdate, TooManyThreads };

struct TTableCheckSettings {
    std::string m_sPosType;
    bool m_bPartial = false;            // partially generated data
    bool m_bSecondPass = false;         // only the indexes the first-pass file lists (and stored no mates)
    std::filesystem::path m_failureFolder;   // where the failure files go
    std::uint32_t m_nThreads = 1;
    const std::atomic<bool>* m_pbStop = nullptr;
    // While set (the window's Pause), the workers hold before their next indexes.
    const std::atomic<bool>* m_pbPause = nullptr;
    // Repair: 1 yes, 0 no, -1 ask at the first fault whose stored value is no mate.
    int m_nRepair = -1;
    // The question "Error encountered. Try fix?"; asked at most once per run. Null: no.
    std::function<bool()> m_fnAskRepair;
    // Partial data: told the longest mate the file holds (in moves) once the table is read, before
    // the loop. Null: nothing is told.
    std::function<void(int)> m_fnLongestMate;
    // Progress now and then: indexes entered, faults, fixable, fixed.
    std::function<void(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t)> m_fnProgress;
    // The notices above, with the data file for CannotUpdate. Null: nothing is told.
    std::function<void(TTableCheckNotice, const std::filesystem::path&)> m_fnNotice;
    // The workers a run may have at most (0: four a logical processor, and four more).
    std::uint32_t m_nWorkSlots = 0;
    // The room the second pass's set of indexes may take (none: as much as can be had).
    std::optional<std::uint64_t> m_nSecondPassRoomBytes;
};

// How a run ended: its loop ran through, a stop ended it, or it ended before the loop (no table
// of the type, no readable first-pass file, a second-pass file already there), or a failure
// ended it (a repair that could not be written among them).
enum class TTableCheckEnd : std::uint8_t { Completed, Stopped, NoTable, NoFirstPassFile, SecondPassExists, Failed };

struct TTableCheckResult {
    TTableCheckEnd m_eEnd = TTableCheckEnd::Failed;
    bool m_bRan = false;                // the loop ran to its end
    bool m_bStopped = false;
    std::string m_sError;               // why the run did not start or did not end
    std::string m_sNote;                // why a repaired table did not verify afterwards
    std::filesystem::path m_dataFile, m_failureFile;
    std::uint64_t m_nIndexes = 0, m_nProcessed = 0, m_nFaults = 0, m_nFixable = 0, m_nFixed = 0;
    int m_nLimit = 0;                   // partial data: plies of the longest mate stored
    bool m_bManifestWritten = false;    // the table passed the tables' own verification afterwards
    // What the run found per file a solve may read: the plain file left with faults (its manifest
    // kept aside), or every file the confirmation after a clean pass or a repair checked.
    std::vector<tables::TVerifiedFile> m_aFiles;
    // The random-access copies a repair removed (they held the values it proved wrong), and the
    // copies made again from the data file once it verified: those removed, and with the user's
    // leave those the check of every file found wrong.
    std::vector<std::filesystem::path> m_aRemovedCopies, m_aRemadeCopies;
};

// What a run's status line and log count: the faults of the values checked, and each other file
// a solve may read that the run found wrong (one fault a file; fixable when it is a copy of the
// checked data file and that file verified, fixed once the copy was made again from it).
struct TTableCheckCounts {
    std::uint64_t m_nFaults = 0, m_nFixable = 0, m_nFixed = 0;
};
[[nodiscard]] TTableCheckCounts CountsOf(const TTableCheckResult& result);

// A message box of the check: its text, caption and icon.
struct TTableCheckMessage {
    std::wstring m_sText;
    TText m_eCaption = TText::Information;
    platform::TPromptIcon m_eIcon = platform::TPromptIcon::Information;
};
// The verdict per file of a run that went through and found a file wrong or repaired one
// ("Files checked:" and a line a file, the copies a repair removed or made again among them);
// none when every file agreed and nothing was repaired.
[[nodiscard]] std::optional<std::wstring> TableCheckFilesText(const TTableCheckResult& result);
// What the tables say of their files, a check or a generation (English) in the language of the
// index: their words translated, the names, numbers and the system's error text as they are.
[[nodiscard]] std::wstring TableTextInLanguage(std::string_view sEnglish, int nLanguage);
// What the window tells the user once a run has ended (none after a run that went through).
[[nodiscard]] std::optional<TTableCheckMessage> TableCheckEndMessage(const TTableCheckResult& result);
// The status line after a run: the counts after a run that went through, "Cancelled" after a
// stop or a failure; none after a run that ended before its loop.
[[nodiscard]] std::optional<std::wstring> TableCheckEndStatus(const TTableCheckResult& result);
// The program log's line of a run that repaired values: how many, into which file, and what
// became of its manifest and copies. None when nothing was repaired.
[[nodiscard]] std::optional<std::string> TableRepairLogLine(const TTableCheckResult& result);
// The message of a notice.
[[nodiscard]] TTableCheckMessage TableCheckNoticeMessage(TTableCheckNotice eNotice, const std::filesystem::path& dataFile);

// Runs a pass over the type's table. The successors' tables must be verified (their manifests).
[[nodiscard]] TTableCheckResult CheckAndRepairTable(tables::TGlobalRegisterMap& map, const TTableCheckSettings& settings);

// The status line while a check of the type's table runs: the share of its indexes entered so
// far and the counts, "12.5% (3 fault(s) found, 1 fixable, 0 fixed)".
[[nodiscard]] std::wstring TableCheckProgressText(std::string_view sPosType, std::uint64_t nDone, std::uint64_t nFaults,
                                                  std::uint64_t nFixable, std::uint64_t nFixed);

}  // namespace tarnwick::ui
