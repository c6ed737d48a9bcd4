#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/platform/temp_dir.h"

namespace tarnwick::platform {
namespace {

std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Any byte string the system gives as a name comes back unchanged, and valid UTF-8 is plain text.
TEST(FileIo, NamesKeepEveryByte) {
    const std::string aNames[] = {"plain.cp", "\xC5\xBC\xC3\xB3\xC5\x82w.cp", "latin\xE9.cp", "\xFF\xFE", "cut\xC5",
                                  "\xED\xA0\x80surrogate", std::string("a\x80z")};
    for (const std::string& s : aNames) EXPECT_EQ(PathBytes(PathFromBytes(s)), s);
    EXPECT_EQ(PathFromBytes("\xC5\xBC.cp"), L"\u017c.cp");
    EXPECT_EQ(PathFromBytes("a\xE9").size(), 2u);

    test::TTempDir dir;
    const std::wstring sName = PathFromBytes((dir / "bad\xE9name.cp").string());
    test::WriteFile(PathOf(sName), "text");
    std::string sText, sError;
    EXPECT_TRUE(ReadWholeFile(PathOf(sName), sText, sError)) << sError;
    EXPECT_EQ(sText, "text");
}

TEST(FileIo, ReadingStopsAtTheLimits) {
    test::TTempDir dir;
    TReadLimits limits;
    limits.m_nMaxBytes = 100;
    limits.m_nMaxLineBytes = 10;
    struct TRow {
        const char* m_szName;
        std::string m_sText;
        bool m_bRead;
        std::string m_sError;
    };
    const TRow aRows[] = {
        {"short lines", "0123456789\n0123456789\n", true, ""},
        {"long line", "012345678\n0123456789A\n", false, "line 2 is longer than 10 bytes"},
        {"large file", std::string(120, '\n'), false, "the file is larger than 100 bytes"},
    };
    for (const TRow& row : aRows) {
        test::WriteFile(dir / "f", row.m_sText);
        std::string sText, sError;
        EXPECT_EQ(ReadWholeFile(dir / "f", sText, sError, limits), row.m_bRead) << row.m_szName;
        EXPECT_EQ(sError, row.m_sError) << row.m_szName;
    }
    std::string sText, sError;
    // An endless source ends at the first limit.
    EXPECT_FALSE(ReadWholeFile("/dev/zero", sText, sError, limits));
    EXPECT_EQ(sError, "line 1 is longer than 10 bytes");
    EXPECT_FALSE(ReadWholeFile(dir.Path(), sText, sError));
    EXPECT_EQ(sError, "it is a folder, not a file");
    EXPECT_FALSE(ReadWholeFile(dir / "missing", sText, sError));
    EXPECT_FALSE(sError.empty());
}

// The target is the old file or the whole new one, never a part: a failed write leaves it.
TEST(FileIo, ReplacingKeepsTheOldFileOnFailure) {
    test::TTempDir dir;
    const auto path = dir / "target";
    test::WriteFile(path, "old");
    std::string sError;
    EXPECT_FALSE(WriteFileReplacing(
        path,
        [](std::ostream& out) {
            out << "half";
            return false;
        },
        sError));
    EXPECT_EQ(Contents(path), "old");
    EXPECT_FALSE(WriteFileReplacing(
        path, [](std::ostream&) -> bool { throw std::runtime_error("disk gone"); }, sError));
    EXPECT_EQ(sError, "disk gone");
    EXPECT_EQ(Contents(path), "old");
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);

    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    EXPECT_TRUE(WriteFileReplacingWithBackup(path, "new", sError)) << sError;
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(Contents(dir / "target.BAK"), "old");
    EXPECT_FALSE(WriteFileReplacing(dir / "no-such-folder" / "x", "text", sError));
}

}  // namespace
}  // namespace tarnwick::platform
