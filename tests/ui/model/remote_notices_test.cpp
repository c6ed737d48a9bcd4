// Remote notices: which lines are shown, once each, and what the options file remembers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "ui/model/remote_notices.h"

namespace tarnwick::ui {
namespace {

class RemoteNotices : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("tarnwick_notices_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_ini = m_dir / "options.ini";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Runs one start over the page; the texts shown are collected.
    std::uint32_t Start(const std::string& sPage) {
        return ProcessRemoteNotices(sPage, m_ini, L"cap", [this](const std::wstring& sText, const std::wstring& sCaption) {
            m_vShown.push_back(sText);
            EXPECT_EQ(sCaption, L"cap");
        });
    }

    std::filesystem::path m_dir, m_ini;
    std::vector<std::wstring> m_vShown;
};

TEST_F(RemoteNotices, OneNewNoticePerStartAndTheIdIsRemembered) {
    ASSERT_TRUE(platform::WriteIniInt(m_ini, L"chess", L"LastProcessedMsgId", 4));
    const std::string sPage = "// notices\n4;*;;Old\n5;*;;First\n6;*;;Second\n";
    EXPECT_EQ(Start(sPage), 5u);
    EXPECT_EQ(platform::ReadIniInt(m_ini, L"chess", L"LastProcessedMsgId", -1), 5);
    EXPECT_EQ(Start(sPage), 6u);
    EXPECT_EQ(Start(sPage), 0u);
    EXPECT_EQ(m_vShown, (std::vector<std::wstring>{L"First", L"Second"}));
    EXPECT_EQ(platform::ReadIniInt(m_ini, L"chess", L"LastProcessedMsgId", -1), 6);
}

TEST_F(RemoteNotices, NothingShownLeavesTheFileAlone) {
    // No file at all, an empty page, a failed fetch's text, only comments and lines of other forms.
    for (const char* sz : {"", "Exception occurred in GetHTMLPage()", "  // 9;*;;x\n\n   \n", "9;*;x\n9;*;;a;b\n9;*;;\n"}) {
        EXPECT_EQ(Start(sz), 0u) << sz;
    }
    EXPECT_FALSE(std::filesystem::exists(m_ini));
    EXPECT_TRUE(m_vShown.empty());
}

TEST_F(RemoteNotices, LinesAndSelectors) {
    const struct {
        const char* m_szLine;
        std::uint32_t m_nLast;
        std::uint32_t m_nShown;
        const wchar_t* m_szText;
    } aRows[] = {
        {"7;7.7.1;;t", 0, 0, nullptr},        // not above the threshold
        {"7;7.7.2;;t", 0, 7, L"t"},
        {"7;7.8;;t", 0, 7, L"t"},
        {"7;8.0;;t", 0, 7, L"t"},
        {"7;7.8.1.2;;t", 0, 0, nullptr},      // four parts
        {"7;7;;t", 0, 0, nullptr},            // one part
        {"7;any;flags;t", 0, 7, L"t"},        // compared upper-cased
        {"7; ALL ; x ;  padded text  ", 0, 7, L"padded text"},
        {"7;*;;t", 7, 0, nullptr},            // not above the last shown id
        {"x7;*;;t", 0, 0, nullptr},           // no leading digits: id 0
        {"8;*;;a;b", 0, 0, nullptr},          // a semicolon in the text: five fields
        {"8;*;;t;", 0, 8, L"t"},              // a separator at the end opens no field
        {"8;*;;t\r", 0, 8, L"t\r"},           // a carriage return stays in the text
        {"8;*;;<b>bold</b>", 0, 8, L"<b>bold</b>"},   // text as it stands: the box shows it plain
        {"8;*;;Za\xbf\xf3\xb3\xe6", 0, 8, L"Za\u017c\u00f3\u0142\u0107"},   // the ANSI code page
        {"8;*;;\xc5\xbc", 0, 8, L"\u017c"},   // UTF-8
    };
    for (const auto& r : aRows) {
        std::wstring sShown;
        bool bCalled = false;
        const std::uint32_t n = ShowRemoteNoticeLine(r.m_szLine, r.m_nLast, L"c", [&](const std::wstring& s, const std::wstring&) {
            sShown = s;
            bCalled = true;
        });
        EXPECT_EQ(n, r.m_nShown) << r.m_szLine;
        EXPECT_EQ(bCalled, r.m_szText != nullptr) << r.m_szLine;
        if (r.m_szText) {
            EXPECT_EQ(sShown, r.m_szText) << r.m_szLine;
        }
    }
    // Comments are recognised after trimming, also with blanks before them.
    EXPECT_EQ(Start("   // 9;*;;hidden\n"), 0u);
}

TEST_F(RemoteNotices, OffUnlessTheServerIsNamedAndOnlySafeAddressesAreFetched) {
    EXPECT_FALSE(RemoteNoticesServer(m_ini).has_value());
    ASSERT_TRUE(platform::WriteIniString(m_ini, L"chess", L"RemoteNoticesUrl", L"  "));
    EXPECT_FALSE(RemoteNoticesServer(m_ini).has_value());
    ASSERT_TRUE(platform::WriteIniString(m_ini, L"chess", L"RemoteNoticesUrl", L"https://notices.example/"));
    EXPECT_EQ(RemoteNoticesServer(m_ini), "https://notices.example/");
    // Plain http to another host, credentials in the address, other schemes: nothing is fetched.
    for (const char* sz : {"http://notices.example/", "https://user:pw@notices.example/", "ftp://notices.example/",
                           "file:///etc/passwd"})
        EXPECT_FALSE(FetchRemoteNotices(sz).has_value()) << sz;
    EXPECT_EQ(RemoteNoticeCaption("https://notices.example:8443/a/"), L"Message received from notices.example");
    EXPECT_EQ(RemoteNoticeCaption("http://127.0.0.1:5000/"), L"Message received from 127.0.0.1");
}

}  // namespace
}  // namespace tarnwick::ui
