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

// What a process of its own, forked, takes the lock as: 1 a first instance, 0 a second, -1 when
// it could not be run.
int ForkedTakerIsFirst(const std::filesystem::path& folder) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) _exit(TakeSingleInstanceLock(folder, "TarnwickSingleInstance") ? 1 : 0);
    int nStatus = 0;
    if (::waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus)) return -1;
    return WEXITSTATUS(nStatus);
}

TEST(SingleInstance, FirstTakerHoldsTheLockAndLaterOnesAreSecond) {
    test::TTempDir dir;
    EXPECT_TRUE(TakeSingleInstanceLock(dir.Path(), "TarnwickSingleInstance"));
    EXPECT_FALSE(TakeSingleInstanceLock(dir.Path(), "TarnwickSingleInstance"));
    EXPECT_TRUE(TakeSingleInstanceLock(dir.Path(), "AnotherName"));

    // Another process, opening the file for itself, finds the lock held.
    EXPECT_EQ(ForkedTakerIsFirst(dir.Path()), 0) << "the child took a lock the parent holds";
}

// The lock lasts while any instance runs: a third started after the first has quit, beside the
// second, is a second instance too (it would write the online answers' cache as the first does).
// Each open stands for a process of its own; a real one, forked, sees the same.
TEST(SingleInstance, AThirdBesideTheSecondIsSecondOnceTheFirstHasQuit) {
    test::TTempDir dir;
    bool bSecond = true;
    const int fdFirst = OpenSingleInstanceLock(dir.Path(), "TarnwickSingleInstance", bSecond);
    ASSERT_GE(fdFirst, 0);
    EXPECT_FALSE(bSecond);
    const int fdSecond = OpenSingleInstanceLock(dir.Path(), "TarnwickSingleInstance", bSecond);
    ASSERT_GE(fdSecond, 0) << "the second instance holds nothing";
    EXPECT_TRUE(bSecond);
    ::close(fdFirst);   // the first quits

    const int fdThird = OpenSingleInstanceLock(dir.Path(), "TarnwickSingleInstance", bSecond);
    EXPECT_TRUE(bSecond) << "the third took the place of the first beside the second";
    EXPECT_EQ(ForkedTakerIsFirst(dir.Path()), 0) << "a process started beside the second and the third was first";

    // Once every instance has ended, the next is the first again.
    ::close(fdSecond);
    if (fdThird >= 0) ::close(fdThird);
    const int fdAgain = OpenSingleInstanceLock(dir.Path(), "TarnwickSingleInstance", bSecond);
    EXPECT_GE(fdAgain, 0);
    EXPECT_FALSE(bSecond);
    if (fdAgain >= 0) ::close(fdAgain);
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
