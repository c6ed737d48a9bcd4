// Opening files for writing: what is at the name (a FIFO, a link, a folder) is refused without
// waiting or writing through, a full disk is said with the file and the reason, appends of two
// processes keep whole lines, temporaries are made only where nothing is, the umask holds, and
// the private folder of the lock is the user's own.
#include "platform/file_write.h"
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/file_size_limit.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::platform {
namespace {

namespace fs = std::filesystem;

constexpr TWriteMode kModes[] = {TWriteMode::AppendLog, TWriteMode::CreateTemporary, TWriteMode::Truncate};

// Every mode against every kind of thing planted at the name: each open fails at once, says the
// file and why, and leaves what it found as it was.
TEST(FileWrite, WhatIsAtTheNameIsRefusedInEveryMode) {
    struct TCase {
        const char* m_szName;
        void (*m_fnPlant)(const fs::path& at, const fs::path& outside);
        const char* m_szReason;   // part of the failure text (CreateTemporary: any refusal)
    };
    const TCase aCases[] = {
        {"fifo", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "FIFO"},
        {"link to a file outside",
         [](const fs::path& at, const fs::path& outside) { fs::create_symlink(outside, at); }, "symbolic link"},
        {"dangling link",
         [](const fs::path& at, const fs::path& outside) { fs::create_symlink(outside.string() + ".none", at); },
         "symbolic link"},
        {"folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, "folder"},
    };
    for (const TCase& c : aCases) {
        for (const TWriteMode eMode : kModes) {
            SCOPED_TRACE(std::string(c.m_szName) + ", mode " + std::to_string(int(eMode)));
            test::TTempDir dir;
            const fs::path outside = dir / "outside.txt";
            test::WriteFile(outside, "kept\n");
            const fs::path at = dir / "the.log";
            c.m_fnPlant(at, outside);
            TFileWriter file;
            EXPECT_FALSE(file.Open(at, eMode));
            EXPECT_NE(file.Error().find("Cannot write " + at.string() + ": "), std::string::npos) << file.Error();
            if (eMode != TWriteMode::CreateTemporary) {
                EXPECT_NE(file.Error().find(c.m_szReason), std::string::npos) << file.Error();
            }
            EXPECT_FALSE(file.Write("line\n"));
            EXPECT_EQ(test::ReadFile(outside), "kept\n");
            EXPECT_FALSE(fs::exists(outside.string() + ".none"));
        }
    }
}

// A FIFO with a reader waiting opens at once for writing; it must still be refused, so that
// nothing is written into another program's pipe.
TEST(FileWrite, AFifoWithAReaderIsRefusedToo) {
    test::TTempDir dir;
    const fs::path at = dir / "read.fifo";
    ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
    const int nReader = ::open(at.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(nReader, 0);
    TFileWriter file;
    EXPECT_FALSE(file.Open(at, TWriteMode::AppendLog));
    EXPECT_NE(file.Error().find("FIFO"), std::string::npos) << file.Error();
    char c = 0;
    EXPECT_LE(::read(nReader, &c, 1), 0);
    ::close(nReader);
}

TEST(FileWrite, ModesAppendCreateAndTruncate) {
    test::TTempDir dir;
    const fs::path log = dir / "a.log";
    std::string sError;
    ASSERT_TRUE(AppendToLog(log, "one\n", sError)) << sError;
    ASSERT_TRUE(AppendToLog(log, "two\n", sError)) << sError;
    EXPECT_EQ(test::ReadFile(log), "one\ntwo\n");

    TFileWriter temp;
    EXPECT_FALSE(temp.Open(log, TWriteMode::CreateTemporary)) << "a temporary is never made over a file";
    EXPECT_EQ(test::ReadFile(log), "one\ntwo\n");
    ASSERT_TRUE(temp.Open(dir / "a.tmp1", TWriteMode::CreateTemporary)) << temp.Error();
    EXPECT_TRUE(temp.Write("new"));
    EXPECT_TRUE(temp.Close());
    EXPECT_EQ(test::ReadFile(dir / "a.tmp1"), "new");

    TFileWriter trunc;
    ASSERT_TRUE(trunc.Open(log, TWriteMode::Truncate)) << trunc.Error();
    EXPECT_TRUE(trunc.Write("three\n"));
    EXPECT_TRUE(trunc.Close());
    EXPECT_EQ(test::ReadFile(log), "three\n");
}

TEST(FileWrite, NewFilesFollowTheUmask) {
    for (const mode_t nUmask : {mode_t(022), mode_t(077)}) {
        test::TTempDir dir;
        const mode_t nOld = ::umask(nUmask);
        std::string sError;
        const bool bOk = AppendToLog(dir / "u.log", "x\n", sError);
        ::umask(nOld);
        ASSERT_TRUE(bOk) << sError;
        struct stat st {};
        ASSERT_EQ(::stat((dir / "u.log").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~nUmask);
    }
}

// A file-size limit stands in for a full disk (SIGXFSZ ignored, as the program would see ENOSPC):
// the write fails, the text names the file and the reason, and the writer refuses further writes.
TEST(FileWrite, AFullDiskIsSaidWithTheFileAndTheReason) {
    test::TTempDir dir;
    const fs::path log = dir / "full.log";
    const std::optional<std::string> out = test::RunUnderFileSizeLimit(1024, [&] {
        TFileWriter file;
        if (!file.Open(log, TWriteMode::AppendLog)) return std::string("open failed");
        file.SetBuffer(256);
        bool bFailed = false;
        for (int i = 0; i < 100 && !bFailed; ++i) bFailed = !file.Write(std::string(63, 'x') + "\n");
        const bool bClosed = file.Close();
        return (bFailed || !bClosed ? "failed:" : "written:") + file.Error();
    });
    ASSERT_TRUE(out);
    const std::string& sOut = *out;
    EXPECT_EQ(sOut, "failed:Cannot write " + log.string() + ": " + SystemErrorText(EFBIG));
    // Buffered lines go out whole: the file ends on a line feed.
    const std::string sText = test::ReadFile(log);
    EXPECT_LE(sText.size(), 1024u);
    if (!sText.empty()) {
        EXPECT_EQ(sText.back(), '\n');
    }
}

// Two processes append to one log through buffered writers: every line comes out whole.
TEST(FileWrite, TwoWritersOfOneLogKeepWholeLines) {
    test::TTempDir dir;
    const fs::path log = dir / "shared.log";
    std::vector<pid_t> vChildren;
    for (const char cMark : {'a', 'b'}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            TFileWriter file;
            if (!file.Open(log, TWriteMode::AppendLog)) _exit(1);
            file.SetBuffer(4096);
            for (int i = 0; i < 3000; ++i) {
                // Lines of many lengths, so that a cut would show.
                if (!file.Write(std::string(std::size_t(1 + i % 97), cMark) + " " + std::to_string(i) + "\n")) _exit(1);
            }
            _exit(file.Close() ? 0 : 1);
        }
        vChildren.push_back(pid);
    }
    for (const pid_t pid : vChildren) {
        int nStatus = 0;
        ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    }
    std::istringstream in(test::ReadFile(log));
    int aNext[2] = {0, 0};
    for (std::string sLine; std::getline(in, sLine);) {
        const std::size_t nBlank = sLine.find(' ');
        ASSERT_NE(nBlank, std::string::npos) << sLine;
        const char cMark = sLine[0];
        ASSERT_TRUE(cMark == 'a' || cMark == 'b') << sLine;
        const int n = std::stoi(sLine.substr(nBlank + 1));
        ASSERT_EQ(sLine.substr(0, nBlank), std::string(std::size_t(1 + n % 97), cMark)) << "a line cut or mixed: " << sLine;
        ASSERT_EQ(n, aNext[cMark - 'a']++) << "lines of one writer out of order";
    }
    EXPECT_EQ(aNext[0], 3000);
    EXPECT_EQ(aNext[1], 3000);
}

TEST(FileWrite, EachFailureIsSaidOnce) {
    ForgetReportedWriteFailures();
    std::vector<std::string> vSaid;
    SetWriteFailureHook([&](const std::string& s) { vSaid.push_back(s); });
    ReportWriteFailure("Cannot write a: x");
    ReportWriteFailure("Cannot write a: x");
    ReportWriteFailure("Cannot write b: y");
    SetWriteFailureHook({});
    EXPECT_EQ(vSaid, (std::vector<std::string>{"Cannot write a: x", "Cannot write b: y"}));
    // Without a hook the texts wait for the window to take them.
    ReportWriteFailure("Cannot write c: z");
    ReportWriteFailure("Cannot write a: x");
    EXPECT_EQ(TakeWriteFailures(), std::vector<std::string>{"Cannot write c: z"});
    EXPECT_TRUE(TakeWriteFailures().empty());
    ForgetReportedWriteFailures();
}

TEST(FileWrite, RemoveLeftoverTemporaryRemovesALinkNotItsTarget) {
    test::TTempDir dir;
    test::WriteFile(dir / "target", "kept");
    fs::create_symlink(dir / "target", dir / "t.tmp1");
    EXPECT_TRUE(RemoveLeftoverTemporary(dir / "t.tmp1"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "t.tmp1")));
    EXPECT_EQ(test::ReadFile(dir / "target"), "kept");
    EXPECT_TRUE(RemoveLeftoverTemporary(dir / "t.tmp1"));
    fs::create_directory(dir / "d.tmp1");
    EXPECT_FALSE(RemoveLeftoverTemporary(dir / "d.tmp1"));
}

// The lock's folder: the runtime folder when it is private, else a folder of the user's own in
// the home folder, made with mode 0700; never a folder others may write to.
TEST(FileWrite, PrivateRuntimeFolderIsTheUsersOwn) {
    test::TTempDir dir;
    fs::create_directory(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    fs::create_directory(dir / "shared");
    fs::permissions(dir / "shared", fs::perms::all);
    fs::create_directory(dir / "home");
    const test::TScopedEnv home("HOME", (dir / "home").string());
    const test::TScopedEnv runtime("XDG_RUNTIME_DIR");

    std::string sError;
    runtime.Set((dir / "run").string());
    EXPECT_EQ(PrivateRuntimeFolder(sError), dir / "run");
    runtime.Set((dir / "shared").string());
    const fs::path fallback = PrivateRuntimeFolder(sError);
    EXPECT_EQ(fallback, dir / "home" / ".cache" / "tarnwick") << sError;
    struct stat st {};
    ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A link in the folder's place is not taken.
    fs::remove(fallback);
    fs::create_symlink(dir / "shared", fallback);
    EXPECT_TRUE(PrivateRuntimeFolder(sError).empty());
    EXPECT_NE(sError.find(fallback.string()), std::string::npos) << sError;
    // A home folder that is not there is said as missing, not as a folder of someone else's.
    home.Set((dir / "gone").string());
    EXPECT_TRUE(PrivateRuntimeFolder(sError).empty());
    EXPECT_EQ(sError, "cannot make " + (dir / "gone" / ".cache").string() + " (No such file or directory)");
}

}  // namespace
}  // namespace tarnwick::platform
