// The single-instance lock: the first taker holds it, a later one (another open of the file, as
// a second process makes) finds it held; a folder that cannot hold the file counts as first.
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/platform/temp_dir.h"

namespace tarnwick::platform {
namespace {

TEST(SingleInstance, FirstTakerHoldsTheLockAndLaterOnesAreSecond) {
    test::TTempDir dir;
    EXPECT_TRUE(TakeSingleInstanceLock(dir.Path(), "TarnwickSingleInstance"));
    EXPECT_FALSE(TakeSingleInstanceLock(dir.Path(), "TarnwickSingleInstance"));
    EXPECT_TRUE(TakeSingleInstanceLock(dir.Path(), "AnotherName"));

    // Another process, opening the file for itself, finds the lock held.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(TakeSingleInstanceLock(dir.Path(), "TarnwickSingleInstance") ? 1 : 0);
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "the child took a lock the parent holds";
}

TEST(SingleInstance, UnusableLockFileCountsAsFirstInstance) {
    test::TTempDir dir;
    EXPECT_TRUE(TakeSingleInstanceLock(dir.Path() / "no such folder", "TarnwickSingleInstance"));
    // A symbolic link in the lock file's place is not followed.
    const std::string sFile = "Linked-" + std::to_string(::getuid()) + ".lock";
    std::filesystem::create_symlink(dir.Path() / "target", dir.Path() / sFile);
    EXPECT_TRUE(TakeSingleInstanceLock(dir.Path(), "Linked"));
    EXPECT_TRUE(TakeSingleInstanceLock(dir.Path(), "Linked"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "target"));
    EXPECT_FALSE(SingleInstanceFolder().empty());
}

}  // namespace
}  // namespace tarnwick::platform
