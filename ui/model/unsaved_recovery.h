// The unsaved problems of a window that a stop signal (a logout, a service stop) ended: such a
// quit cannot ask, so what a save would have written is kept in a set of its own, and the next
// start offers to open it as unsaved changes of the file it belongs to.
//
// Files in <base folder>/SavedTmpRegisterData/, one pair per process that kept a set (two windows
// ended by one logout keep two):
//   Unsaved-<pid>.cp    the problems, as a save of the window would have written them
//   Unsaved-<pid>.ini   section "Unsaved": File (the problem file they belong to, empty for none),
//                       Problems (how many problems the set holds), Changed (how many of them
//                       have changes; -1 or absent: not known), Current (the number of the
//                       problem shown), Whole (1: the set stands for the whole file, not only the
//                       shown problem), ProcessId
// The problems are written first, then the ini: a set without its ini is no set. Both are
// written beside their names and renamed into place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick::ui {

struct TUnsavedSet {
    std::filesystem::path m_problems;
    std::filesystem::path m_ini;
    std::wstring m_sFile;           // the problem file the problems belong to ("" for none)
    int m_nProblems = 0;            // problems the set holds
    int m_nChanged = -1;            // problems with changes (-1: not known)
    std::int32_t m_nCurrent = -1;   // the problem that was shown
    bool m_bWhole = false;          // every problem of the set replaces the file's
};

// Keeps the problem-file text sText as this process's set. False with the reason in sError.
bool WriteUnsavedSet(const std::filesystem::path& folder, const std::wstring& sFile, const std::string& sText,
                     int nProblems, int nChanged, std::int32_t nCurrent, bool bWhole, std::string& sError);

// Where WriteUnsavedSet keeps this process's problems.
[[nodiscard]] std::filesystem::path UnsavedSetProblemsOfThisProcess(const std::filesystem::path& folder);

// The oldest complete set in the folder, if any.
[[nodiscard]] std::optional<TUnsavedSet> FindUnsavedSet(const std::filesystem::path& folder);

void RemoveUnsavedSet(const TUnsavedSet& set);

// The question of the start: Yes opens the problems as unsaved changes of their file, No
// deletes the set.
[[nodiscard]] std::wstring UnsavedSetQuestion(const TUnsavedSet& set);
// The status line once a set was opened.
[[nodiscard]] std::wstring UnsavedSetOpenedText(const TUnsavedSet& set);

}  // namespace tarnwick::ui
