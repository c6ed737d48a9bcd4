// The single-instance lock: the first taker holds it, a later one (another open of the file, as
// a second process makes) finds it held; a folder that cannot hold the file counts as first.
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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

TEST(SingleInstance, UnusableFolderCountsAsFirstInstance) {
    test::TTempDir dir;
    EXPECT_TRUE(TakeSingleInstanceLock(dir.Path() / "no such folder", "TarnwickSingleInstance"));
    EXPECT_FALSE(SingleInstanceFolder().empty());
}

}  // namespace
}  // namespace tarnwick::platform
