// Processes: the program file of a process, whether it lives, the one-instance lock, and starting
// a program with arguments that reach it whole.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/threads.h"
#include "temp_dir.h"

namespace tarnwick::platform {
namespace {

bool WaitUntil(const std::function<bool()>& fn) {
    for (int i = 0; i < 500; ++i) {
        if (fn()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Process, OwnProgramFileAndLife) {
    EXPECT_EQ(GetProcessModuleName(GetCurrentProcessId()), std::filesystem::read_symlink("/proc/self/exe"));
    EXPECT_TRUE(IsProcessAlive(GetCurrentProcessId()));
    EXPECT_FALSE(IsProcessAlive(0));
    const std::uint32_t nChild = StartProcess("/bin/true", {});
    ASSERT_NE(nChild, 0u);
    EXPECT_TRUE(WaitUntil([&] { return !IsProcessAlive(nChild); })) << "an ended child is reaped";
    EXPECT_TRUE(GetProcessModuleName(nChild).empty());
    EXPECT_EQ(StartProcess("/no/such/program", {}), 0u);
}

TEST(Process, ArgumentsWithBlanksArriveWhole) {
    test::TTempDir dir;
    const std::string sOut = (dir / "out.txt").string();
    const std::string sPath = (dir / "a folder with blanks" / "my problems.cp").string();
    const std::uint32_t nChild =
        StartProcess("/bin/sh", {"-c", "printf '%s|%s' \"$#\" \"$1\" > \"$0\"", sOut, sPath});
    ASSERT_NE(nChild, 0u);
    ASSERT_TRUE(WaitUntil([&] { return !IsProcessAlive(nChild); }));
    std::ifstream in(sOut);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "1|" + sPath);
}

TEST(Process, TheSecondLockHolderIsTheSecondInstance) {
    // The locks go into a runtime folder of the test's own, not the user's.
    test::TTempDir dir;
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
    const test::TScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().string());
    const std::string sName = "TarnwickLockTest";
    {
        TInstanceLock first(sName);
        EXPECT_FALSE(first.IsSecondInstance());
        TInstanceLock second(sName);
        EXPECT_TRUE(second.IsSecondInstance());
    }
    TInstanceLock again(sName);
    EXPECT_FALSE(again.IsSecondInstance()) << "the lock goes with the first holder";
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / (sName + "-" + std::to_string(::getuid()) + ".lock")));
}

}  // namespace
}  // namespace tarnwick::platform
