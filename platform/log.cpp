/*
 * Builds each log line from prefix, text and newline and hands it to AppendToLog in one piece. The
 * WriteLog overloads only prepare the text and end in AppendLine, which asks for the path anew on
 * each call, so a SetLogPath takes effect from the next line on. The mutex guards the path alone,
 * not the writing.
 */
#include "platform/log.h"

#include <ctime>
#include <mutex>

#include "platform/file_write.h"
#include "platform/text.h"
#include "platform/threads.h"

namespace tarnwick::platform {

namespace {

// Built on first use and never destroyed: static initialisers and threads still running
// at exit may log.
struct TLogTarget {
    std::mutex m_mutex;
    std::filesystem::path m_path{std::string(kProgramLogName)};
};
TLogTarget& LogTarget() {
    static TLogTarget* const s_pTarget = new TLogTarget;
    return *s_pTarget;
}

void AppendLine(std::string_view sText) {
    // GetLogPath returns a copy, so the mutex is free again before the file is touched and a slow
    // write holds up no SetLogPath.
    const std::filesystem::path path = GetLogPath();
    if (path.empty()) return;
    std::string sLine = FormatLogPrefix();
    sLine += sText;
    sLine += '\n';
    // One write keeps the line whole among other appenders.
    std::string sError;
    if (!AppendToLog(path, sLine, sError)) ReportWriteFailure(sError);
}

}  // namespace

std::string FormatLogPrefix() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char szTime[128];
    const std::size_t nLen = std::strftime(szTime, sizeof szTime, "%Y-%m-%d %H:%M:%S", &local);
    std::string sPrefix(szTime, nLen);
    sPrefix += ", ";
    sPrefix += std::to_string(GetCurrentProcessId());
    sPrefix += ": ";
    return sPrefix;
}

void WriteLog(std::string_view sText) { AppendLine(sText); }

void WriteLog(std::string_view sFormat, std::string_view sArgument) {
    const std::size_t nPos = sFormat.find("%s");
    if (nPos == std::string_view::npos) {
        AppendLine(sFormat);
        return;
    }
    // The argument is not searched for further marks: "a %s b %s" with "x" gives "a x b %s".
    std::string sText(sFormat.substr(0, nPos));
    sText += sArgument;
    sText += sFormat.substr(nPos + 2);
    AppendLine(sText);
}

void WriteLog(std::wstring_view sText) { AppendLine(WideToUtf8(sText)); }

void SetLogPath(std::filesystem::path path) {
    TLogTarget& target = LogTarget();
    std::lock_guard lock(target.m_mutex);
    target.m_path = std::move(path);
}

std::filesystem::path GetLogPath() {
    TLogTarget& target = LogTarget();
    std::lock_guard lock(target.m_mutex);
    return target.m_path;
}

}  // namespace tarnwick::platform
