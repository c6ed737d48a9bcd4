/*
 * Exercises a folder watch and the file write-time query against real files in a temporary folder.
 * Each test gets a fresh folder holding one file and one subfolder, starts a watch on it, changes
 * something on disk and waits a bounded time for the watch to fire. The write-time test needs no
 * watch and compares timestamps directly.
 */
#include "platform/file_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tarnwick::platform::GetFileWriteTime;
using tarnwick::platform::TFolderWatch;

namespace {

class FolderWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes running at the same time out of
        // each other's folders.
        m_dir = fs::temp_directory_path() /
                ("tarnwick_watch_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "sub");
        m_file = m_dir / "problems.cp";
        std::ofstream(m_file) << "UTF-8\n";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
    fs::path m_file;
};

TEST_F(FolderWatchTest, OutsideChangesFireUntilRearmed) {
    TFolderWatch watch;
    ASSERT_TRUE(watch.Start(m_dir));
    EXPECT_FALSE(watch.HasFired());

    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the wait begins.
    std::ofstream(m_file, std::ios::app) << "1 #2\n";
    EXPECT_TRUE(watch.WaitFired(2s));
    EXPECT_TRUE(watch.HasFired()) << "stays fired until re-armed";
    watch.Rearm();
    EXPECT_FALSE(watch.HasFired());

    // A rename into place (how editors save) fires as well.
    std::ofstream(m_dir / "tmp.cp") << "x";
    fs::rename(m_dir / "tmp.cp", m_file);
    EXPECT_TRUE(watch.WaitFired(2s));
}

TEST_F(FolderWatchTest, SubfoldersAreNotWatched) {
    TFolderWatch watch;
    ASSERT_TRUE(watch.Start(m_dir));
    std::ofstream(m_dir / "sub" / "other.cp") << "x";
    // A passing run waits the full 200 ms, since no event may end it early.
    EXPECT_FALSE(watch.WaitFired(200ms));
}

TEST_F(FolderWatchTest, MovedWatchKeepsWorkingAndSourceIsEmpty) {
    TFolderWatch a;
    ASSERT_TRUE(a.Start(m_dir));
    TFolderWatch b = std::move(a);
    EXPECT_FALSE(a.IsActive());
    EXPECT_TRUE(b.IsActive());
    std::ofstream(m_file, std::ios::app) << "more\n";
    EXPECT_TRUE(b.WaitFired(2s));
    b.Stop();
    EXPECT_FALSE(b.IsActive());
    // The watch had fired just before, so this shows that Stop also clears the fired state.
    EXPECT_FALSE(b.HasFired());
}

TEST_F(FolderWatchTest, MissingFolderGivesNoWatch) {
    TFolderWatch watch;
    EXPECT_FALSE(watch.Start(m_dir / "no_such_folder"));
    EXPECT_FALSE(watch.IsActive());
    EXPECT_FALSE(watch.HasFired());
}

TEST_F(FolderWatchTest, WriteTimeFollowsTheFileAndIsZeroWhenMissing) {
    const std::uint64_t nBefore = GetFileWriteTime(m_file);
    ASSERT_NE(nBefore, 0u);
    // FILETIME counts 100 ns from 1601: any file written now lies after 2020-01-01.
    EXPECT_GT(nBefore, 132223104000000000ULL);
    // Moving the time stamp avoids sleeping: 5 s is 50,000,000 steps of 100 ns.
    fs::last_write_time(m_file, fs::last_write_time(m_file) + 5s);
    EXPECT_EQ(GetFileWriteTime(m_file), nBefore + 50'000'000ULL);
    EXPECT_EQ(GetFileWriteTime(m_dir / "missing.cp"), 0u);
}

}  // namespace
