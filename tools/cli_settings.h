#pragma once
// The settings a user writes, as the driver honours them.
//
// Program settings: "options.ini" in the working folder (section "chess"), read once at start
// before any problem is built; `--options FILE` names another file. A named file that is missing,
// unreadable or malformed (a line that is no key=value, [section] or comment) ends the run with a
// message naming the file and the line; a malformed line of the working folder's file is
// reported, and that file is read as the window reads it: a line without a key counts for
// nothing. In either file a value that is no whole number in its key's range is said and acts as
// the key's default (a THREADS that is no count of 0 to 255 is left out): both files go through
// one reader. Beside the program's keys the driver reads "THREADS": its default thread count
// (0 = one per physical core).
//
// Problem settings: a problem's own THREADS (with its levels after "^"), SCHEDULERLEVELS and
// SAFEMODE reach the search through TChessProblem::PrepareForSolving before each run; the
// thread count of the command line wins over both files.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/main/find_mate_entry.h"

namespace tarnwick {
class TChessProblem;
}

namespace tarnwick::cli {

// A settings file the run cannot go on with; main() prints it and exits with kExitFailed.
struct TSettingsError {
    std::string m_sText;
};

// One finding of the options-file check: the line (from 1) and what is wrong with it.
struct TOptionsFileFinding {
    int m_nLine = 0;
    std::string m_sText;
    bool m_bError = true;  // false: a note (an unknown key), the file is still usable
    bool m_bValue = false;  // a value refused: it acts as its key's default, in a named file too
};
// Checks the text of an options file: every line is blank, a comment (";"), a "[section]" or a
// "key=value"; in section "chess" THREADS is 0 to 255 (the program's keys' values are judged by
// ReadOptions, which both programs read them with).
[[nodiscard]] std::vector<TOptionsFileFinding> CheckOptionsText(std::string_view sText);

// Takes "--options FILE" out of the arguments (wherever it stands before an end of
// the options, "--") and returns FILE. Throws
// TUsageError when the value is missing or the flag is given twice.
[[nodiscard]] std::optional<std::string> TakeOptionsArgument(std::vector<std::string_view>& aArgs);

struct TDriverSettings {
    std::filesystem::path m_path;       // the options file in use (it may not exist)
    bool m_bFileRead = false;           // the file existed and was read
    std::optional<int> m_onThreads;     // THREADS of the file
};

// Reads the settings (osNamed: the file of --options) into the program's option values and hands
// the register settings on. Call once, before any problem is built. Notes go to standard error.
// Throws TSettingsError for a named file that is missing, unreadable or malformed.
const TDriverSettings& LoadDriverSettings(const std::optional<std::string>& osNamed);
// The settings as loaded (empty before LoadDriverSettings).
[[nodiscard]] const TDriverSettings& DriverSettings() noexcept;

// What a run of one problem is prepared with.
struct TRunPlan {
    int m_nThreads = 1;
    // Settings of the problem that no built part of the search reads yet, as one text ("" none).
    std::string m_sNotInEffect;
    std::vector<std::string> m_vNotes;  // e.g. a sort indication that could not be used
};
// Prepares the problem for a run: thread count (command line, else the problem's THREADS, else
// the options file's, else 1), levels, scheduler levels, safe mode, the run's sort indications.
TRunPlan PrepareProblemForRun(TChessProblem& problem, std::optional<long long> onCommandLineThreads);

// The outcome of the expected-order check of a run (EXPECTEDSORTWHITEMOVES): "ExpectedSortWhiteMoves
// failed: move k", or a line saying the order was as expected or was not checked; nullopt when
// the problem expects no order.
[[nodiscard]] std::optional<std::string> OrderCheckText(TChessProblem& problem, TSearchCompletion eCompletion);

// The problem's own settings as the reader kept them ("" when it has none): threads and
// levels, scheduler levels, heuristic options, sort indications, the expected order.
[[nodiscard]] std::string ProblemSettingsText(const TChessProblem& problem);

}  // namespace tarnwick::cli
