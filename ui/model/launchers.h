// Reaching outside the program: a second instance of the program on a position of this one (its
// one-problem file in <base>/tmp), and the questions asked before the program quits.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tarnwick::ui {

// Writes <base>/tmp/<prefix><n>.cp (".cpx" with bExtraX), n the first number from 1 without a
// file (nor a link, even one naming nothing): the line "UTF-8", an empty line, then the text,
// in a file created for it alone. The folder is made when missing. The file's path, or an empty
// path when it could not be written (the failure said, platform::ReportWriteFailure).
std::filesystem::path WriteTempProblemFile(const std::filesystem::path& baseFolder, const std::string& sPrefix,
                                           const std::wstring& sText, bool bExtraX);

// Starts the program with the problem file as its one argument, handed over whole (no shell, no
// quoting): a path with blanks arrives as it is. True when the process was started.
bool StartNewInstance(const std::filesystem::path& program, const std::filesystem::path& problemFile);

// Tells the user that no browser opened the address (the opener is missing or refused it), so
// that a link or a database search never fails without a word.
void ReportNoBrowser(const std::string& sAddress);

// The second half of the quit question: with searches running or a regression run active, asks
// whether to quit anyway (the count is that of the searches, 0 between two problems of a run).
[[nodiscard]] bool ConfirmQuitWhileSearching(std::size_t nRunningSearches, bool bRegressionRunActive = false);

}  // namespace tarnwick::ui
