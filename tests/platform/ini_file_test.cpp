#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>

#include "platform/utf16_text.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::platform {
namespace {

using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

TEST(IniInt, ParsesLikeThePrivateProfileCall) {
    struct TCase {
        const wchar_t* m_pszValue;
        int m_nExpected;
    };
    constexpr int kDefault = -77;
    const TCase aCases[] = {
        {L" 12abc", 12},        {L"-3", -3},
        {L"x", kDefault},       {L"", kDefault},
        {L"+7", 7},             {L"\t 5", 5},
        {L"-", kDefault},       {L"- 4", kDefault},
        {L"12 34", 12},         {L"0x10", 0},
        {L"007", 7},            {L"2147483647", INT_MAX},
        {L"99999999999", INT_MAX}, {L"-99999999999", INT_MIN},
        {L"-2147483648", INT_MIN},
    };
    for (const TCase& c : aCases) EXPECT_EQ(ParseIniInt(c.m_pszValue, kDefault), c.m_nExpected) << c.m_pszValue;
}

TEST(IniRead, FindsKeysAsTheWindowsCallsDo) {
    TTempDir dir;
    const auto path = dir / "options.ini";
    WriteFile(path,
              "\xEF\xBB\xBF; settings\r\n"
              "[Chess]\r\n"
              "  QuickMode =  0  \r\n"
              "Name = \"  quoted  \"\r\n"
              "Empty=\r\n"
              "Count= 12abc\r\n"
              ";Hidden=5\r\n"
              "quickmode=9\r\n"
              "[other]\r\n"
              "Only=1\r\n"
              "[chess]\r\n"
              "Later=3\r\n");
    EXPECT_EQ(ReadIniInt(path, L"chess", L"quickmode", 1), 0);  // case of names ignored; first key wins
    EXPECT_EQ(ReadIniInt(path, L"CHESS", L"Count", 1), 12);
    EXPECT_EQ(ReadIniInt(path, L"chess", L"Hidden", 4), 4);  // a comment is no key
    EXPECT_EQ(ReadIniInt(path, L"chess", L"Only", 4), 4);    // other section
    EXPECT_EQ(ReadIniInt(path, L"chess", L"Later", 4), 4);   // the first section of a name counts
    EXPECT_EQ(ReadIniInt(path, L"chess", L"Empty", 6), 6);
    EXPECT_EQ(ReadIniInt(path, L"nosection", L"QuickMode", 8), 8);
    EXPECT_EQ(ReadIniInt(dir / "missing.ini", L"chess", L"QuickMode", 5), 5);

    EXPECT_EQ(ReadIniString(path, L"chess", L"Name"), L"  quoted  ");
    EXPECT_EQ(ReadIniString(path, L"chess", L"Empty", L"dflt"), L"");
    EXPECT_EQ(ReadIniString(path, L"chess", L"Absent", L"dflt"), L"dflt");
    EXPECT_EQ(ReadIniString(path, L"chess", L"Name", L"", 4), L"  qu");
    EXPECT_FALSE(FindIniValue(path, L"chess", L"Absent"));
}

// A settings file an editor saved as "Unicode" (UTF-16 with its mark, either byte order) is read as
// a UTF-8 one is, and a write keeps it UTF-16 with its mark, every other line as it was; a text that
// holds a zero byte without a mark is no settings file: it reads as absent, is said as such, and
// no write goes into it.
TEST(IniUtf16, ReadInItsUtf8FormAndWrittenBackInUtf16) {
    const std::string sUtf8 = "; zada\xC5\x84 \xD0\xB7\xD0\xB0\xD0\xB4\xD0\xB0\xD1\x87\xD1\x96\r\n[chess]\r\nTHREADS=3\r\n"
                              "PrecalcPath=/dane/zada\xC5\x84\r\n";
    for (const bool bLittle : {true, false}) {
        SCOPED_TRACE(bLittle ? "little-endian" : "big-endian");
        TTempDir dir;
        const auto path = dir / "options.ini";
        const std::string sMark = bLittle ? "\xFF\xFE" : "\xFE\xFF";
        WriteFile(path, sMark + *Utf8ToUtf16(sUtf8, bLittle));
        EXPECT_EQ(FindIniFileFault(path), TIniFileFault::None);
        EXPECT_EQ(FindIniValueAt(path, L"chess", L"THREADS")->m_sValue, L"3");
        EXPECT_EQ(FindIniValueAt(path, L"chess", L"THREADS")->m_nLine, 3);
        EXPECT_EQ(ReadIniString(path, L"chess", L"PrecalcPath"), L"/dane/zada\u0144");
        EXPECT_TRUE(IniKeyLinesNotRead(path, L"chess").empty());
        ASSERT_TRUE(WriteIniInt(path, L"chess", L"THREADS", 4));
        ASSERT_TRUE(WriteIniInt(path, L"chess", L"AutoSaveMB", 17));
        std::string sExpected = sUtf8;
        sExpected.replace(sExpected.find("THREADS=3"), 9, "THREADS=4");
        sExpected += "AutoSaveMB=17\r\n";   // after the section's last line
        EXPECT_EQ(ReadFile(path), sMark + *Utf8ToUtf16(sExpected, bLittle));
    }
    TTempDir dir;
    const auto path = dir / "options.ini";
    WriteFile(path, std::string("[chess]\nTHREADS=3\n\0", 19));
    std::string sWhy;
    EXPECT_EQ(FindIniFileFault(path, &sWhy), TIniFileFault::ZeroByte);
    EXPECT_EQ(sWhy, kIniZeroByteReason);
    EXPECT_FALSE(FindIniValue(path, L"chess", L"THREADS"));
    EXPECT_FALSE(WriteIniInt(path, L"chess", L"THREADS", 4));
    EXPECT_EQ(ReadFile(path), std::string("[chess]\nTHREADS=3\n\0", 19));
}

// A reader of many keys takes them from one reading of the file: a file changed or removed
// meanwhile gives the keys of the version first read, a write of the scope's own is read back,
// and once the scope ends every read takes the file as it is.
TEST(IniReadOnce, EveryKeyComesFromTheFirstReading) {
    TTempDir dir;
    const auto path = dir / "options.ini";
    const auto other = dir / "other.ini";
    WriteFile(path, "[chess]\nA=1\nB=2\nA=7\n");
    WriteFile(other, "[chess]\nA=5\n");
    {
        const TIniReadOnce once(path);
        EXPECT_EQ(ReadIniInt(path, L"chess", L"A", 0), 1);
        WriteFile(path, "[chess]\nA=3\nB=4\nC=5\nA=8\n");
        EXPECT_EQ(ReadIniInt(path, L"chess", L"B", 0), 2);
        EXPECT_EQ(ReadIniInt(path, L"chess", L"C", 0), 0);
        const std::optional<TIniValueAt> oAt = FindIniValueAt(path, L"chess", L"A");
        ASSERT_TRUE(oAt);
        EXPECT_EQ(oAt->m_sValue, L"1");
        EXPECT_EQ(oAt->m_nLine, 2);
        const std::vector<TIniLineNotRead> aNotRead = IniKeyLinesNotRead(path, L"chess");
        EXPECT_TRUE(aNotRead.empty());
        // Another file is read as it is; an inner scope keeps the outer one's file.
        WriteFile(other, "[chess]\nA=6\n");
        EXPECT_EQ(ReadIniInt(other, L"chess", L"A", 0), 6);
        {
            const TIniReadOnce inner(other);
            EXPECT_EQ(ReadIniInt(path, L"chess", L"A", 0), 1);
        }
        EXPECT_EQ(ReadIniInt(path, L"chess", L"B", 0), 2);
        std::filesystem::remove(path);
        EXPECT_EQ(ReadIniInt(path, L"chess", L"A", 0), 1);
        ASSERT_TRUE(WriteIniInt(path, L"chess", L"D", 9));
        EXPECT_EQ(ReadIniInt(path, L"chess", L"D", 0), 9);
        EXPECT_EQ(ReadIniInt(path, L"chess", L"A", 0), 0);
    }
    WriteFile(path, "[chess]\nA=3\n");
    EXPECT_EQ(ReadIniInt(path, L"chess", L"A", 0), 3);
    // A file that could not be read at the scope's first read stays unread within it.
    std::filesystem::remove(path);
    {
        const TIniReadOnce once(path);
        EXPECT_EQ(ReadIniInt(path, L"chess", L"A", 4), 4);
        WriteFile(path, "[chess]\nA=3\n");
        EXPECT_EQ(ReadIniInt(path, L"chess", L"A", 4), 4);
    }
    EXPECT_EQ(ReadIniInt(path, L"chess", L"A", 4), 3);
}

TEST(IniWrite, ChangesOnlyTheKeyItWrites) {
    struct TCase {
        const char* m_pszName;
        const char* m_pszBefore;  // null: no file
        const wchar_t* m_pszSection;
        const wchar_t* m_pszKey;
        const wchar_t* m_pszValue;
        const char* m_pszAfter;
    };
    const TCase aCases[] = {
        {"replace keeps spacing and neighbours", "; top\n[chess]\nA = 1\nB=2\n\n[other]\nA=9\n", L"CHESS", L"a", L"15",
         "; top\n[chess]\nA = 15\nB=2\n\n[other]\nA=9\n"},
        {"new key goes after the section's last line", "[chess]\nA=1\n; note\n\n[other]\nX=1\n", L"chess", L"B", L"2",
         "[chess]\nA=1\n; note\nB=2\n\n[other]\nX=1\n"},
        {"new key in the last section", "[a]\nX=1\n[chess]\nA=1\n", L"chess", L"B", L"2",
         "[a]\nX=1\n[chess]\nA=1\nB=2\n"},
        {"new section at the end", "[chess]\nA=1\n", L"AutoSave", L"ProcessId", L"4242",
         "[chess]\nA=1\n\n[AutoSave]\nProcessId=4242\n"},
        {"new section after a trailing blank line", "[chess]\nA=1\n\n", L"x", L"k", L"v", "[chess]\nA=1\n\n[x]\nk=v\n"},
        {"no file yet", nullptr, L"chess", L"A", L"1", "[chess]\nA=1\n"},
        {"empty file", "", L"chess", L"A", L"1", "[chess]\nA=1\n"},
        {"CRLF kept", "[chess]\r\nA=1\r\n", L"chess", L"B", L"2", "[chess]\r\nA=1\r\nB=2\r\n"},
        {"CRLF replace", "[chess]\r\nA=1\r\nB=2\r\n", L"chess", L"A", L"3", "[chess]\r\nA=3\r\nB=2\r\n"},
        {"last line without a break", "[chess]\nA=1", L"chess", L"B", L"2", "[chess]\nA=1\nB=2\n"},
        {"last line without a break, new section", "[chess]\nA=1", L"s", L"k", L"v", "[chess]\nA=1\n\n[s]\nk=v\n"},
        {"key without '='", "[chess]\nA\nB=1\n", L"chess", L"A", L"3", "[chess]\nA=3\nB=1\n"},
        {"empty value", "[chess]\nA=\n", L"chess", L"A", L"4", "[chess]\nA=4\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[chess]\nA=1\n", L"chess", L"A", L"2", "\xEF\xBB\xBF[chess]\nA=2\n"},
        {"UTF-8 value", "[chess]\n", L"chess", L"PrecalcPath", L"/d/Zażółć", "[chess]\nPrecalcPath=/d/Zażółć\n"},
        {"ANSI file stays ANSI", "[chess]\nName=Za\xBF\n", L"chess", L"Other", L"\u0142", "[chess]\nName=Za\xBF\nOther=\xB3\n"},
        // Lone carriage returns end lines as line feeds do, and the file keeps them.
        {"CR replace", "[chess]\rA=1\rB=2\r", L"chess", L"A", L"3", "[chess]\rA=3\rB=2\r"},
        {"CR new key", "[chess]\rA=1\r", L"chess", L"B", L"2", "[chess]\rA=1\rB=2\r"},
        {"CR new section", "[chess]\rA=1", L"x", L"k", L"v", "[chess]\rA=1\r\r[x]\rk=v\r"},
        // A value the reader would trim or unquote is written in quotes.
        {"value with blanks at its ends", "[chess]\n", L"chess", L"D", L" a b ", "[chess]\nD=\" a b \"\n"},
        {"value in quotes", "[chess]\n", L"chess", L"D", L"'q'", "[chess]\nD=\"'q'\"\n"},
    };
    for (const TCase& c : aCases) {
        SCOPED_TRACE(c.m_pszName);
        TTempDir dir;
        const auto path = dir / "options.ini";
        if (c.m_pszBefore != nullptr) WriteFile(path, c.m_pszBefore);
        ASSERT_TRUE(WriteIniString(path, c.m_pszSection, c.m_pszKey, c.m_pszValue));
        EXPECT_EQ(ReadFile(path), c.m_pszAfter);
        EXPECT_EQ(ReadIniString(path, c.m_pszSection, c.m_pszKey, L"<none>"), c.m_pszValue);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "temporary file left";
    }
}

TEST(IniWrite, RefusesWhatWouldBreakTheFile) {
    struct TCase {
        const wchar_t* m_pszSection;
        const wchar_t* m_pszKey;
        const wchar_t* m_pszValue;
    };
    const TCase aCases[] = {
        {L"", L"A", L"1"},       {L"chess", L"", L"1"},      {L"ch]ess", L"A", L"1"},
        {L"chess", L"A=B", L"1"}, {L"chess", L"A", L"1\n2"},  {L"chess", L"A\r", L"1"},
        {L"chess", L";A", L"1"},
    };
    TTempDir dir;
    const auto path = dir / "options.ini";
    const std::string sBefore = "[chess]\nA=1\n";
    WriteFile(path, sBefore);
    for (const TCase& c : aCases) {
        EXPECT_FALSE(WriteIniString(path, c.m_pszSection, c.m_pszKey, c.m_pszValue)) << c.m_pszKey;
        EXPECT_EQ(ReadFile(path), sBefore);
    }
    // An ANSI file cannot take a character its code page lacks.
    WriteFile(path, "[chess]\nName=Za\xBF\n");
    EXPECT_FALSE(WriteIniString(path, L"chess", L"Name", L"\u65E5"));
    EXPECT_EQ(ReadFile(path), "[chess]\nName=Za\xBF\n");
    // A folder that does not exist.
    EXPECT_FALSE(WriteIniString(dir / "no" / "such.ini", L"chess", L"A", L"1"));
    // A write that would not read back as written fails and leaves the file: here the file is
    // read in the code page only for the value replaced, and would read as UTF-8 afterwards.
    const std::string sMixed = "[chess]\nA=\xC3\xA9\nB=\xFF\n";
    WriteFile(path, sMixed);
    EXPECT_FALSE(WriteIniString(path, L"chess", L"B", L"1"));
    EXPECT_EQ(ReadFile(path), sMixed);
}

TEST(IniWrite, KeepsPermissionsAndLinks) {
    TTempDir dir;
    const auto target = dir / "real.ini";
    const auto link = dir / "options.ini";
    WriteFile(target, "[chess]\nA=1\n");
    ::chmod(target.c_str(), 0640);
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(WriteIniInt(link, L"chess", L"A", -5));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), "[chess]\nA=-5\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadIniInt(link, L"chess", L"A", 0), -5);
}

}  // namespace
}  // namespace tarnwick::platform
