// Files as other tools write them (line ends of every kind, lines of any length, problems in two
// encodings, UTF-16, a great many bad problems): read, saved under a new name, read again, every
// text the user wrote is still there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include <unistd.h>

#include "platform/text.h"
#include "problem/problem_file.h"

namespace tarnwick {
namespace {

const std::string kFen = "\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n";
const std::string kBadFen = "\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4X\n";
// "Zażółć gęślą jaźń" and "Łódź" in UTF-8, and "Łódź" in Windows-1250.
const std::string kPolishUtf8 = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84";
const std::string kLodzUtf8 = "\xC5\x81\xC3\xB3" "d\xC5\xBA";
const std::string kLodz1250 = "\xA3\xF3" "d\x9F";

std::string Problem(int n, const std::string& sDescription, const std::string& sFen = kFen) {
    std::string s = std::to_string(n) + " #2\n{\n";
    if (!sDescription.empty()) s += "\tDescription: " + sDescription + "\n";
    return s + sFen + "}\n";
}

std::string Utf16(const std::string& sUtf8, bool bLittle) {
    const std::wstring w = platform::Utf8ToWide(sUtf8);
    std::string s = bLittle ? "\xFF\xFE" : "\xFE\xFF";
    for (wchar_t c : w) {
        const char lo = char(c & 0xFF), hi = char((c >> 8) & 0xFF);
        s += bLittle ? std::string{lo, hi} : std::string{hi, lo};
    }
    return s;
}

class FileShapes : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                (std::string("tarnwick_shapes_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                 "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::wstring Name(const char* sz) const { return platform::Utf8ToWide((m_dir / sz).string()); }
    std::string Bytes(const char* sz) const {
        std::stringstream s;
        s << std::ifstream(m_dir / sz, std::ios::binary).rdbuf();
        return s.str();
    }
    void Write(const char* sz, const std::string& s) const { std::ofstream(m_dir / sz, std::ios::binary) << s; }

    struct TRead {
        TProblemMap m_map;
        TProblemReadReport m_report;
        std::string Description(std::int32_t n) const {
            return m_map.contains(n) ? platform::WideToUtf8(m_map.at(n)->m_sDescription) : "(not read)";
        }
    };
    // As the window opens a file: the problems it cannot read kept for the save.
    void Read(const char* sz, TRead& r) const {
        r.m_report.m_bKeepUnread = true;
        ReadProblemFile(Name(sz), r.m_map, false, false, &r.m_report);
    }
    std::filesystem::path m_dir;
};

// Each shape: what the first read gives, and that a save under another name and a read of it
// give the same problems with the same texts, and the unread ones written back as they were.
TEST_F(FileShapes, SaveAsKeepsEveryTextOfEveryShape) {
    const std::string sLongLine(std::size_t(2) << 20, 'x');
    std::string sManyBad = "UTF-8\n";
    for (int i = 1; i <= 300; ++i) sManyBad += Problem(i, "", kBadFen);
    sManyBad += Problem(301, "good");
    std::string sCrLines = "UTF-8\n" + Problem(1, kPolishUtf8) + Problem(2, sLongLine) + Problem(3, "three");
    for (char& c : sCrLines)
        if (c == '\n') c = '\r';
    struct TRow {
        const char* m_szName;
        std::string m_sFile;
        std::map<std::int32_t, std::string> m_mapDescriptions;  // the problems read, by number
        std::string m_sSaid;                                    // a line of the report
        std::string m_sKept;                                    // the save holds it as written
        bool m_bBytesKept = false;  // the save holds text that is not UTF-8, as the file had it
    };
    // Bytes of no problem file (what a program's binary holds), none of it UTF-8 as a whole.
    std::string sBinary;
    for (int i = 0; i < 3000; ++i) sBinary += char((i * 131 + i / 7) % 256);
    for (char& c : sBinary)
        if (c == '\0' || c == '\r' || c == '/' || (c >= '0' && c <= '9')) c = '\xF3';
    // What a disk image holds: every byte, carriage returns, digits that start problems and comment
    // marks too. Its unread texts are its bytes, and a save neither grows them nor makes more lines.
    std::string sRandom(std::size_t(256) << 10, '\0');
    std::mt19937 rng(20240101);
    for (char& c : sRandom) c = char(rng() & 0xFF);
    const TRow aRows[] = {
        {"lone carriage returns and a line over a mebibyte", sCrLines, {{1, kPolishUtf8}, {3, "three"}},
         "problem 2, line 9: a line is longer than 1048576 bytes", "Description: " + sLongLine + "\r"},
        {"a long line in the first problem blocks none after it", Problem(1, sLongLine) + Problem(2, "two"),
         {{2, "two"}}, "problem 1, line 3: a line is longer", sLongLine},
        {"a file without the mark mixing UTF-8 and Windows-1250", Problem(1, kPolishUtf8) + Problem(2, kLodz1250),
         {{1, kPolishUtf8}, {2, kLodzUtf8}}, "problem 2, line 6: read as Windows-1250", ""},
        {"a bad problem in Windows-1250 goes back in its own bytes, the save without the mark",
         Problem(1, kPolishUtf8) + Problem(2, kLodz1250, kBadFen), {{1, kPolishUtf8}}, "problem 2, line ",
         "2 #2\n{\n\tDescription: " + kLodz1250 + "\n", true},
        {"UTF-16, little-endian, CRLF",
         Utf16("UTF-8\r\n" + Problem(1, kPolishUtf8) + "\r\n" + Problem(2, kLodzUtf8), true),
         {{1, kPolishUtf8}, {2, kLodzUtf8}}, "", ""},
        {"UTF-16, big-endian", Utf16(Problem(1, kPolishUtf8), false), {{1, kPolishUtf8}}, "", ""},
        {"UTF-16 without its mark, little-endian, a bad problem kept as text",
         Utf16(Problem(1, kPolishUtf8) + "\r\n" + Problem(2, kLodzUtf8, kBadFen), true).substr(2), {{1, kPolishUtf8}},
         "the file has no mark, yet its text is UTF-16 (little-endian): read as UTF-16", "Description: " + kLodzUtf8},
        {"UTF-16 without its mark, big-endian", Utf16("UTF-8\n" + Problem(1, kPolishUtf8), false).substr(2),
         {{1, kPolishUtf8}}, "the file has no mark, yet its text is UTF-16 (big-endian)", ""},
        {"a variant renamed is named at its own line",
         "UTF-8\n1 #2\n//!VARIANTS\n//!{x} Bd1-h5\n//!{x} Bd1-f3\n//!ENDVARIANTS\n{\n" + kFen + "}\n", {{1, ""}},
         "problem 1, line 5: variant \"x\" is named twice", ""},
        {"bytes of no problem file go back as they were", sBinary, {}, "text outside any problem", sBinary, true},
        {"random bytes of every value go back as they were", sRandom, {}, "text outside any problem", "", true},
        {"three hundred bad problems", sManyBad, {{301, "good"}}, "problem 100, line 400:", Problem(300, "", kBadFen)},
    };
    for (const TRow& row : aRows) {
        SCOPED_TRACE(row.m_szName);
        Write("in.cp", row.m_sFile);
        TRead first;
        ASSERT_NO_THROW(Read("in.cp", first));
        ASSERT_EQ(first.m_map.size(), row.m_mapDescriptions.size());
        for (const auto& [n, sDescription] : row.m_mapDescriptions) EXPECT_EQ(first.Description(n), sDescription) << n;
        std::string sSaid;
        for (const std::string& s : first.m_report.m_vSkipped) sSaid += s + "\n";
        for (const std::string& s : first.m_report.m_vWarnings) sSaid += s + "\n";
        if (row.m_sSaid.empty()) {
            EXPECT_EQ(sSaid, "");
        } else {
            EXPECT_NE(sSaid.find(row.m_sSaid), std::string::npos) << platform::PrintableText(sSaid, 400);
        }

        WriteProblemFile(Name("out.cp"), first.m_map, first.m_report.m_vUnread);
        const std::string sSaved = Bytes("out.cp");
        if (!row.m_bBytesKept) {
            EXPECT_TRUE(platform::IsValidUtf8(sSaved)) << "a save writes one encoding";
        }
        if (!row.m_sKept.empty()) {
            EXPECT_NE(sSaved.find(row.m_sKept), std::string::npos);
        }
        // Each unread text is the file's bytes as they stood (a UTF-16 file's in their UTF-8 form),
        // and the save writes no more than they and the line breaks it puts around them.
        for (const TUnreadProblem& u : first.m_report.m_vUnread) {
            if (!first.m_report.m_bUtf16 && !u.m_bHeadClauses) {
                EXPECT_NE(row.m_sFile.find(u.m_sText), std::string::npos) << platform::PrintableText(u.m_sText, 200);
            }
        }
        if (first.m_map.empty()) {
            EXPECT_LE(sSaved.size(), row.m_sFile.size() + 2 * first.m_report.m_vUnread.size() + 8);
        }
        TRead second;
        ASSERT_NO_THROW(Read("out.cp", second));
        ASSERT_EQ(second.m_map.size(), first.m_map.size());
        for (const auto& [n, sDescription] : row.m_mapDescriptions) EXPECT_EQ(second.Description(n), sDescription) << n;
        EXPECT_EQ(second.m_report.m_nSkipped, first.m_report.m_nSkipped);
        ASSERT_EQ(second.m_report.m_vUnread.size(), first.m_report.m_vUnread.size());
        for (std::size_t i = 0; i < first.m_report.m_vUnread.size(); ++i)
            EXPECT_EQ(second.m_report.m_vUnread[i].m_sText, first.m_report.m_vUnread[i].m_sText) << i;
    }
}

// A report of a file of many bad problems names the first hundred and counts the rest; their
// texts are all kept.
TEST_F(FileShapes, ManyBadProblemsAreNamedUpToAHundredAndCounted) {
    std::string sText = "UTF-8\n";
    for (int i = 1; i <= 1000; ++i) sText += Problem(i, "", kBadFen);
    for (int i = 1; i <= 150; ++i) sText += "word " + std::to_string(i) + "\n";
    TProblemMap map;
    TProblemReadReport report;
    report.m_bKeepUnread = true;
    ReadProblemText(sText, map, false, &report);
    EXPECT_EQ(report.m_nSkipped, 1000u);
    ASSERT_EQ(report.m_vSkipped.size(), kNamedInReport);
    EXPECT_EQ(report.m_vSkipped.back().rfind("problem 100, line 400:", 0), 0u) << report.m_vSkipped.back();
    EXPECT_EQ(report.m_nWarnings, 150u);
    EXPECT_EQ(report.m_vWarnings.size(), kNamedInReport);
    EXPECT_EQ(report.m_vUnread.size(), 1150u);
}

// UTF-32 is refused by name, not read as nothing.
TEST_F(FileShapes, Utf32IsRefusedByName) {
    for (const std::string& sFile : {std::string("\xFF\xFE\0\0", 4) + std::string("1\0\0\0", 4),
                                     std::string("\0\0\xFE\xFF", 4) + std::string("\0\0\0" "1", 4)}) {
        Write("in.cp", sFile);
        TRead r;
        try {
            Read("in.cp", r);
            ADD_FAILURE() << "read";
        } catch (const std::string& s) {
            EXPECT_NE(s.find("UTF-32"), std::string::npos) << s;
            EXPECT_NE(s.find("when loading file"), std::string::npos) << s;
        }
    }
}

// A UTF-16 file is read as far as it goes, as one in UTF-8 is: cut at an odd byte, the problems
// before the cut are read (the last byte, half a character, is said and left out); half a
// character inside a problem keeps that problem unread and named, the others read. A save writes
// UTF-8 and the unread problem again as it was, and it reads back so.
TEST_F(FileShapes, AUtf16FileIsReadAsFarAsItGoes) {
    const std::string sThree = Problem(1, kPolishUtf8) + Problem(2, "two") + Problem(3, "three");
    // Problem 2's description with U+D800 alone: as UTF-16, "two" is "t", D800, "wo".
    auto withHalf = [](std::string s16, bool bLittle, std::size_t nAt) {
        return s16.insert(nAt, bLittle ? std::string("\x00\xD8", 2) : std::string("\xD8\x00", 2));
    };
    const std::string sLittle = Utf16(sThree, true), sBig = Utf16(sThree, false);
    const std::size_t nTwo = Utf16(Problem(1, kPolishUtf8) + "2 #2\n{\n\tDescription: t", true).size();
    const struct {
        const char* m_szName;
        std::string m_sFile;
        std::vector<std::int32_t> m_vRead;
        const char* m_szSaid;
    } aRows[] = {
        {"marked, cut at an odd byte in problem 3", sLittle.substr(0, sLittle.size() - 21), {1, 2},
         "the file is UTF-16 text cut in the middle of a character: its last byte is not read"},
        {"big-endian, cut at an odd byte after its last problem", sBig + std::string(1, '\0'), {1, 2, 3},
         "the file is UTF-16 text cut in the middle of a character"},
        {"without its mark, cut at an odd byte", sLittle.substr(2, sLittle.size() - 23), {1, 2},
         "the file has no mark, yet its text is UTF-16 (little-endian)"},
        {"half a character in problem 2", withHalf(sLittle, true, nTwo), {1, 3},
         "problem 2, line 8: U+D800 is half of a UTF-16 character, and its other half is missing."},
        {"half a character in problem 2, big-endian", withHalf(sBig, false, nTwo), {1, 3},
         "problem 2, line 8: U+D800 is half of a UTF-16 character"},
    };
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.m_szName);
        Write("in.cp", row.m_sFile);
        TRead first;
        ASSERT_NO_THROW(Read("in.cp", first));
        std::vector<std::int32_t> vRead;
        for (const auto& [n, p] : first.m_map) vRead.push_back(n);
        EXPECT_EQ(vRead, row.m_vRead);
        EXPECT_TRUE(first.m_report.m_bUtf16);
        if (first.m_map.contains(1)) {
            EXPECT_EQ(first.Description(1), kPolishUtf8);
        }
        std::string sSaid;
        for (const std::string& s : first.m_report.m_vSkipped) sSaid += s + "\n";
        for (const std::string& s : first.m_report.m_vWarnings) sSaid += s + "\n";
        EXPECT_NE(sSaid.find(row.m_szSaid), std::string::npos) << sSaid;
        EXPECT_EQ(first.m_report.m_nSkipped, 3 - row.m_vRead.size());

        WriteProblemFile(Name("out.cp"), first.m_map, first.m_report.m_vUnread);
        TRead second;
        ASSERT_NO_THROW(Read("out.cp", second));
        EXPECT_EQ(second.m_map.size(), first.m_map.size());
        EXPECT_EQ(second.m_report.m_vSkipped.size(), first.m_report.m_vSkipped.size());
        ASSERT_EQ(second.m_report.m_vUnread.size(), first.m_report.m_vUnread.size());
        for (std::size_t i = 0; i < first.m_report.m_vUnread.size(); ++i)
            EXPECT_EQ(second.m_report.m_vUnread[i].m_sText, first.m_report.m_vUnread[i].m_sText) << i;
        // The half character is said so again in the UTF-8 file.
        if (row.m_vRead.size() == 2 && row.m_vRead[1] == 3) {
            EXPECT_NE(second.m_report.m_vSkipped.at(0).find("U+D800 is half of a UTF-16 character"), std::string::npos)
                << second.m_report.m_vSkipped.at(0);
        }
    }
}

// A problem in UTF-16 without its mark, beside a comment (on a line of its own) long enough that
// the file is not taken for UTF-16: its zero bytes keep it unread, and the save, which writes no
// comment, must not read as UTF-16 either: the next read would find problem 1 in it, after the
// blank lines it stands behind. In a file that says UTF-8, and in one without the mark whose
// unread text is in the code page (the "\xF3" of "\xC3\xB3", a lone byte there); big- and
// little-endian.
TEST_F(FileShapes, ASaveOfUnreadZeroBytesIsNotTakenForUtf16) {
    const std::string sProblem = "\n\n" + Problem(1, "\xC3\xB3");
    const auto beside = [](const std::string& sUtf16) { return sUtf16 + "\n/* " + std::string(sUtf16.size(), '-') + " */\n"; };
    const auto unreadTexts = [](const TRead& r) {
        std::vector<std::string> v;
        for (const TUnreadProblem& u : r.m_report.m_vUnread) v.push_back(platform::PrintableText(u.m_sText, 200));
        return v;
    };
    const struct {
        const char* m_szName;
        std::string m_sFile;
        bool m_bCodePage;
    } aRows[] = {
        {"says UTF-8, big-endian", beside("UTF-8\n" + Utf16(sProblem, false).substr(2)), false},
        {"says UTF-8, little-endian", beside("UTF-8\n" + Utf16(sProblem, true).substr(2)), false},
        {"code page, big-endian", beside(Utf16(sProblem, false).substr(2)), true},
        {"code page, little-endian", beside(Utf16(sProblem, true).substr(2)), true},
    };
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.m_szName);
        Write("in.cp", row.m_sFile);
        TRead first;
        ASSERT_NO_THROW(Read("in.cp", first));
        ASSERT_FALSE(first.m_report.m_bUtf16);
        ASSERT_TRUE(first.m_map.empty());
        const auto& vUnread = first.m_report.m_vUnread;
        EXPECT_EQ(std::any_of(vUnread.begin(), vUnread.end(), [](const TUnreadProblem& u) { return u.m_bCodePage; }),
                  row.m_bCodePage);

        WriteProblemFile(Name("in.cp"), first.m_map, first.m_report.m_vUnread);
        const std::string sSaved = Bytes("in.cp");
        EXPECT_EQ(sSaved.starts_with("UTF-8\n"), !row.m_bCodePage);
        TRead second;
        ASSERT_NO_THROW(Read("in.cp", second));
        EXPECT_FALSE(second.m_report.m_bUtf16);
        EXPECT_TRUE(second.m_map.empty()) << platform::PrintableText(sSaved, 400);
        EXPECT_EQ(unreadTexts(second), unreadTexts(first));
        WriteProblemFile(Name("in.cp"), second.m_map, second.m_report.m_vUnread);
        EXPECT_EQ(platform::PrintableText(Bytes("in.cp"), 400), platform::PrintableText(sSaved, 400));
    }
}

// A file whose read problems stand as a save writes them, between problems it cannot read whose
// lines end in CRLF, CR alone or LF, the last one without a final line end: a save with no edit
// gives the file back byte for byte, and a save after an edit of a read problem changes that
// problem's line only. In UTF-8 under the mark, and in a file without it whose unread problems are
// Windows-1250.
TEST_F(FileShapes, UnreadProblemsGoBackByteForByteWithTheirLineEnds) {
    const auto written = [](int n, const std::string& sDescription) {
        return "\n" + std::to_string(n) + " #2\n{\n\tDescription: " + sDescription + "\n" + kFen + "}\n";
    };
    const auto unread = [](int n, const std::string& sDescription, const std::string& sEnd) {
        std::string s = std::to_string(n) + " #2\n{\n\tDescription: " + sDescription + "\n" + kBadFen + "}";
        std::string sOut;
        for (const char c : s) sOut += c == '\n' ? sEnd : std::string(1, c);
        return sOut;
    };
    const struct {
        const char* m_szName;
        std::string m_sMark;
        std::string m_sUnreadText;
    } aRows[] = {{"UTF-8", "UTF-8\n", kLodzUtf8}, {"Windows-1250", "", kLodz1250}};
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.m_szName);
        const std::string& sText = row.m_sUnreadText;
        // Problem 2 before every read one, 4 and 5 on lines of their own right after each other (a
        // lone CR followed by the blank line a save puts before a problem would be a CRLF), 7 at the
        // file's end.
        const std::string sFile = row.m_sMark + "\n" + "\n" + unread(2, sText, "\r\n") + "\r\n" +
                                  written(1, kPolishUtf8) + written(3, "three") + "\n" + unread(4, sText, "\r") + "\r" +
                                  unread(5, sText, "\n") + "\n" + written(6, "six") + "\n" + unread(7, sText, "\r\n");
        Write("in.cp", sFile);
        TRead first;
        ASSERT_NO_THROW(Read("in.cp", first));
        ASSERT_EQ(first.m_map.size(), 3u);
        ASSERT_EQ(first.m_report.m_vUnread.size(), 4u);
        WriteProblemFile(Name("in.cp"), first.m_map, first.m_report.m_vUnread);
        EXPECT_EQ(platform::PrintableText(Bytes("in.cp"), 2000), platform::PrintableText(sFile, 2000));

        TRead second;
        ASSERT_NO_THROW(Read("in.cp", second));
        second.m_map.at(3)->m_sDescription = L"edited";
        WriteProblemFile(Name("in.cp"), second.m_map, second.m_report.m_vUnread);
        std::string sEdited = sFile;
        sEdited.replace(sEdited.find("three"), 5, "edited");
        EXPECT_EQ(platform::PrintableText(Bytes("in.cp"), 2000), platform::PrintableText(sEdited, 2000));
    }
    // A file that ends in blank lines of any line end, or in blanks, after an unread problem keeps
    // them, at the first save and at the next.
    for (const std::string& sTail : {std::string("\r\n\r\n\n"), std::string(" \t"), std::string("\r\r\r"), std::string("\r\n\r"),
                                     std::string("\n\r\r"), std::string("\r \r\t")}) {
        SCOPED_TRACE("tail \"" + platform::PrintableText(sTail, 20) + "\"");
        const std::string sFile = "UTF-8\n\n" + written(1, "one") + "\n" + unread(2, kLodzUtf8, "\r\n") + sTail;
        Write("in.cp", sFile);
        for (int nSave = 1; nSave <= 2; ++nSave) {
            TRead r;
            ASSERT_NO_THROW(Read("in.cp", r));
            WriteProblemFile(Name("in.cp"), r.m_map, r.m_report.m_vUnread);
            EXPECT_EQ(platform::PrintableText(Bytes("in.cp"), 2000), platform::PrintableText(sFile, 2000)) << "save " << nSave;
        }
    }
    // An unread problem that ends the file, with or without a line end, before a read problem of
    // its number that the read renumbers, so that the save writes that problem after it: the rest of
    // the file stays behind the last text written, and a second save writes what the first did.
    for (const std::string& sTail : {std::string(), std::string("\r\n\r\n\n"), std::string(" \t"), std::string("\r\r\r"),
                                     std::string("\r"), std::string("\r\n\r"), std::string("\n\r\r")}) {
        SCOPED_TRACE("tail \"" + platform::PrintableText(sTail, 20) + "\"");
        const std::string sFile = "UTF-8\n\n" + written(2, "two") + "\n" + unread(2, kLodzUtf8, "\n") + sTail;
        Write("in.cp", sFile);
        TRead first;
        ASSERT_NO_THROW(Read("in.cp", first));
        ASSERT_EQ(first.m_map.size(), 1u);
        ASSERT_EQ(first.m_report.m_vUnread.size(), 1u);
        WriteProblemFile(Name("in.cp"), first.m_map, first.m_report.m_vUnread);
        const std::string sFirstSave = Bytes("in.cp");
        TRead second;
        ASSERT_NO_THROW(Read("in.cp", second));
        ASSERT_EQ(second.m_map.size(), 1u);
        EXPECT_EQ(second.m_map.begin()->second->m_sDescription, L"two");
        ASSERT_EQ(second.m_report.m_vUnread.size(), 1u);
        EXPECT_EQ(second.m_report.m_vUnread[0].m_sText, first.m_report.m_vUnread[0].m_sText);
        WriteProblemFile(Name("in.cp"), second.m_map, second.m_report.m_vUnread);
        EXPECT_EQ(platform::PrintableText(Bytes("in.cp"), 2000), platform::PrintableText(sFirstSave, 2000));
    }
}

// A file just under 256 MiB whose problems stand without blank lines between them (another tool
// wrote it): the save after an edit adds a blank line to each, and still fits the one limit the
// reader and the writer share, so it is written and reads back. A text over that limit is not
// written, and the file stays as it was.
TEST_F(FileShapes, AFileNearTheLimitSavesWhatASaveAddsAndReadsBack) {
    constexpr std::size_t kFileBytes = 268'415'456;   // 20,000 bytes under 256 MiB
    constexpr int kProblems = 100'000;
    {
        std::string sText = "UTF-8\n";
        for (int i = 1; i <= kProblems; ++i) sText += Problem(i, "");
        const std::string sLine = "note " + std::string(994, 'x') + "\n";
        while (sText.size() + sLine.size() <= kFileBytes) sText += sLine;
        sText += std::string(kFileBytes - sText.size() - 1, 'y') + "\n";
        ASSERT_EQ(sText.size(), kFileBytes);
        Write("in.cp", sText);
    }
    // What the save wrote, by its size and a hash (the test holds no more copies than it must).
    const auto saved = [this] {
        const std::string s = Bytes("in.cp");
        return std::pair(s.size(), std::hash<std::string>{}(s));
    };
    std::pair<std::size_t, std::size_t> written;
    {
        TRead r;
        Read("in.cp", r);
        ASSERT_EQ(r.m_map.size(), std::size_t(kProblems));
        r.m_map.at(7)->m_sDescription = L"edited";
        WriteProblemFile(Name("in.cp"), r.m_map, r.m_report.m_vUnread);
    }
    written = saved();
    EXPECT_GT(written.first, std::size_t(256) << 20) << "the save added less than the test means to show";
    EXPECT_LE(written.first, kMaxProblemFileBytes);
    {
        TRead back;
        Read("in.cp", back);
        EXPECT_EQ(back.m_map.size(), std::size_t(kProblems));
        EXPECT_EQ(back.Description(7), "edited");
        // Over the limit: refused, the file as it was.
        back.m_report.m_vUnread.back().m_sText += std::string(kMaxProblemFileBytes - written.first + 1, 'z');
        EXPECT_THROW(WriteProblemFile(Name("in.cp"), back.m_map, back.m_report.m_vUnread), std::wstring);
    }
    EXPECT_EQ(saved(), written);
}

}  // namespace
}  // namespace tarnwick
