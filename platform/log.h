#pragma once
// The program log "zevudUDA.log": one line per notable event, for every instance of the
// program that runs in the same folder.
//
// Each line is "<date and time>, <process id>: <text>\n", the time local and formatted
// "%Y-%m-%d %H:%M:%S". Each call opens the file for appending, writes the whole line in
// one write and closes it again, so nothing is lost when the process is killed and lines
// of several threads and processes do not mix. A link, FIFO or folder at the name is refused,
// never followed or waited on. A file that cannot be opened or written loses the line and the
// failure is said once (ReportWriteFailure): logging never stops the program.

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick::platform {

inline constexpr std::string_view kProgramLogName = "zevudUDA.log";

// Appends one line; the text is written as it stands ('%' has no meaning).
void WriteLog(std::string_view sText);
// Appends the format with its first "%s" replaced by the argument (the format as it
// stands when it has none).
void WriteLog(std::string_view sFormat, std::string_view sArgument);
// Wide text is written as UTF-8.
void WriteLog(std::wstring_view sText);

// The file that WriteLog appends to: kProgramLogName in the working directory of the
// moment unless set. An empty path turns logging off. Thread-safe.
void SetLogPath(std::filesystem::path path);
[[nodiscard]] std::filesystem::path GetLogPath();

// The line prefix as WriteLog writes it now: "2026-01-31 23:59:59, 4242: ".
[[nodiscard]] std::string FormatLogPrefix();

// Sends the log elsewhere for its lifetime (tests), then restores the previous path.
class TScopedLogPath {
public:
    explicit TScopedLogPath(std::filesystem::path path) : m_previous(GetLogPath()) { SetLogPath(std::move(path)); }
    ~TScopedLogPath() { SetLogPath(m_previous); }
    TScopedLogPath(const TScopedLogPath&) = delete;
    TScopedLogPath& operator=(const TScopedLogPath&) = delete;

private:
    std::filesystem::path m_previous;
};

}  // namespace tarnwick::platform
