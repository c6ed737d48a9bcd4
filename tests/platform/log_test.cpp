/*
 * Points the log at a file in a temporary folder, writes through WriteLog, then reads the file
 * back and matches each line against a pattern. TScopedLogPath sets the target for its block only,
 * so every write and the reading of its file happen inside the scope. Threads that log must be
 * joined before the file is read.
 */
#include "platform/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/threads.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::platform {
namespace {

using test::ReadFile;
using test::TTempDir;

// A last line without a break still counts and empty text gives no lines: "a\nb\n" and "a\nb" both
// give two.
std::vector<std::string> Lines(const std::string& sText) {
    std::vector<std::string> aLines;
    std::istringstream in(sText);
    for (std::string sLine; std::getline(in, sLine);) aLines.push_back(sLine);
    return aLines;
}

// The text goes into the pattern unescaped, so callers escape characters such as parentheses. The
// time is checked for its shape only, the process id for its value.
std::string Prefixed(const std::string& sText) {
    return "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}, " + std::to_string(::getpid()) + ": " + sText;
}

TEST(Log, LinesCarryTimeAndProcessId) {
    TTempDir dir;
    TScopedLogPath scoped(dir / "zevudUDA.log");
    WriteLog("Program opened (%s)", "/opt/tarnwick/tarnwick-cli");
    WriteLog("100% done, %d moves");  // no argument: written as it stands
    WriteLog("only the first %s is replaced, %s stays", "one");
    WriteLog(std::wstring_view(L"Zażółć"));
    WriteLog("no placeholder", "ignored");
    const auto aLines = Lines(ReadFile(dir / "zevudUDA.log"));
    const std::vector<std::string> aExpected = {
        "Program opened \\(/opt/tarnwick/tarnwick-cli\\)", "100% done, %d moves",
        "only the first one is replaced, %s stays", "Zażółć", "no placeholder"};
    // Must stop the test on a mismatch, since the loop indexes aExpected by the size of aLines.
    ASSERT_EQ(aLines.size(), aExpected.size());
    for (std::size_t i = 0; i < aLines.size(); ++i)
        EXPECT_TRUE(std::regex_match(aLines[i], std::regex(Prefixed(aExpected[i])))) << aLines[i];
}

TEST(Log, UnwritableTargetsLoseLinesSilently) {
    TTempDir dir;
    {
        TScopedLogPath scoped(dir / "missing" / "zevudUDA.log");
        WriteLog("lost");
        EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    }
    {
        TScopedLogPath scoped(std::filesystem::path{});
        WriteLog("off");
    }
    if (::geteuid() != 0) {  // root writes through any mode
        const auto path = dir / "readonly.log";
        // Made while still writable; the mode is taken away afterwards.
        test::WriteFile(path, "");
        ::chmod(path.c_str(), 0444);
        TScopedLogPath scoped(path);
        WriteLog("refused");
        EXPECT_EQ(ReadFile(path), "");
    }
    EXPECT_EQ(GetLogPath(), std::filesystem::path("zevudUDA.log")) << "the scopes restore the default";
}

TEST(Log, ConcurrentLinesStayWhole) {
    TTempDir dir;
    TScopedLogPath scoped(dir / "zevudUDA.log");
    constexpr int kThreads = 8, kLines = 200;
    std::vector<TThread> aThreads;
    for (int t = 0; t < kThreads; ++t)
        aThreads.emplace_back([t] {
            const std::string sText = "thread " + std::to_string(t) + " " + std::string(100, char('a' + t));
            for (int i = 0; i < kLines; ++i) WriteLog(sText);
        });
    for (TThread& thread : aThreads) ASSERT_TRUE(thread.Join(30'000));
    const auto aLines = Lines(ReadFile(dir / "zevudUDA.log"));
    // 8 * 200 = 1600; a lost line or a stray break changes the count.
    ASSERT_EQ(aLines.size(), std::size_t{kThreads * kLines});
    // Spelled out letter by letter because [a-h]{100} would also accept a line mixed from two
    // threads.
    const std::regex whole(Prefixed("thread ([0-7]) (a{100}|b{100}|c{100}|d{100}|e{100}|f{100}|g{100}|h{100})"));
    for (const std::string& sLine : aLines) EXPECT_TRUE(std::regex_match(sLine, whole)) << sLine;
}

}  // namespace
}  // namespace tarnwick::platform
