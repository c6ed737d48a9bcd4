#include "platform/path_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_io.h"
#include "platform/text.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::platform {
namespace {

// Names as a user's tools write them, and byte strings that are no UTF-8 as older tools and
// other systems leave them: a Latin-1 letter, bytes no UTF-8 holds, a sequence cut short, an
// overlong form, an encoded surrogate, a lone continuation byte.
const std::vector<std::string>& Names() {
    static const std::vector<std::string> v{
        "plain.cp", "zada\xC5\x84", "\xD0\xB7\xD0\xB0\xD0\xB4\xD0\xB0\xD1\x87\xD1\x96", "rejestr_\xC5\x9B.tmpReg",
        "\xF0\x9F\x98\x80.cp", "latin\xE9.cp", "\xFF\xFE", "cut\xC5", "\xC0\xAFoverlong", "\xED\xA0\x80surrogate",
        std::string("a\x80z")};
    return v;
}

// The locales of this machine to try: the C locale, and the UTF-8 ones it has.
std::vector<const char*> Locales() {
    std::vector<const char*> v;
    for (const char* sz : {"C", "C.UTF-8", "pl_PL.UTF-8", "uk_UA.UTF-8"})
        if (std::setlocale(LC_ALL, sz)) v.push_back(sz);
    std::setlocale(LC_ALL, "C");
    return v;
}

// Every name comes back as the same bytes by either road, whatever the process's locale, and a
// name that is UTF-8 reads as its letters.
TEST(PathText, EveryNameKeepsItsBytesInEveryLocale) {
    for (const char* szLocale : Locales()) {
        SCOPED_TRACE(szLocale);
        ASSERT_TRUE(std::setlocale(LC_ALL, szLocale));
        for (const std::string& s : Names()) {
            SCOPED_TRACE(PrintableText(s));
            EXPECT_EQ(PathBytes(PathFromBytes(s)), s);
            const std::filesystem::path path = PathOfUtf8(s);
            EXPECT_EQ(path.native(), s);
            EXPECT_EQ(PathUtf8(path), s);
            EXPECT_EQ(PathUtf8(PathOf(PathWide(path))), s);
            EXPECT_EQ(PathWide(path), PathFromBytes(s));
        }
        EXPECT_EQ(PathWide(PathOfUtf8("zada\xC5\x84/\xD0\xB7\xD0\xB0\xD0\xB4\xD0\xB0\xD1\x87\xD1\x96")), L"zadań/задачі");
        EXPECT_EQ(PathUtf8(PathOf(L"zadania_ś.cp")), "zadania_\xC5\x9B.cp");
        // A byte that is no UTF-8 is one character of its own, which no valid text holds.
        EXPECT_EQ(PathWide(PathOfUtf8("a\xE9")), std::wstring(L"a") + wchar_t(0xDCE9));
    }
    std::setlocale(LC_ALL, "C");
}

// Files made under each name in a folder named with Polish and Ukrainian letters: the folder's
// listing, turned into wide text and back, opens each of them again.
TEST(PathText, ListedNamesOpenAgain) {
    test::TTempDir dir;
    const std::filesystem::path folder = dir / PathOf(L"zadań") / PathOf(L"задачі");
    std::filesystem::create_directories(folder);
    for (const std::string& s : Names())
        if (s.find('/') == std::string::npos) test::WriteFile(folder / PathOfUtf8(s), s);
    std::set<std::string> setSeen;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(folder)) {
        const std::wstring sShown = PathWide(e.path());
        std::string sText, sError;
        ASSERT_TRUE(ReadWholeFile(PathOf(sShown), sText, sError)) << sError;
        EXPECT_EQ(sText, PathUtf8(e.path().filename()));
        setSeen.insert(sText);
    }
    EXPECT_EQ(setSeen, std::set<std::string>(Names().begin(), Names().end()));
}

// What a file-system error says: the files and the system's reason, or that a name could not be
// used; the bytes of a name that is no UTF-8 are shown escaped.
TEST(PathText, FileSystemErrorsAreSaidWithTheirFiles) {
    const auto code = std::make_error_code(std::errc::permission_denied);
    const auto bad = std::make_error_code(std::errc::illegal_byte_sequence);
    EXPECT_EQ(FileSystemErrorText(std::filesystem::filesystem_error("x", PathOf(L"zadań/a.cp"), code)),
              "\"zada\xC5\x84/a.cp\": " + code.message());
    EXPECT_EQ(FileSystemErrorText(std::filesystem::filesystem_error("x", "a\xE9", "b", code)),
              "\"a\\xE9\", \"b\": " + code.message());
    EXPECT_EQ(FileSystemErrorText(std::filesystem::filesystem_error("x", bad)),
              "a file name cannot be used (" + bad.message() + ")");
}

}  // namespace
}  // namespace tarnwick::platform
