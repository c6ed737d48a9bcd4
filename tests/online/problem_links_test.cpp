// Links to outside problem databases: the references of a description, the position search, and
// what reaches the launcher: exactly `xdg-open` and one sanitized address, never a shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/lichess_file.h"
#include "online/problem_links.h"
#include "platform/open_url.h"

namespace tarnwick {
namespace {

struct TSeg {
    const wchar_t* m_szText;
    bool m_bLink;
};

struct TLinkCase {
    const char* m_szName;
    const wchar_t* m_szText;
    bool m_bReferences;
    std::vector<TSeg> m_vSegments;
};

TEST(ProblemLinks, DescriptionReferences) {
    const TLinkCase aCases[] = {
        {"two_references", L"See P1234 and Y99", true, {{L"See ", false}, {L"P1234", true}, {L" and ", false}, {L"Y99", true}}},
        {"yacpdb_any_case", L"yacpdb=7", true, {{L"yacpdb=7", true}}},
        {"lower_case_letter_is_no_reference", L"p7", false, {}},
        {"letter_after_a_letter_is_no_reference", L"AP7", false, {}},
        {"albrecht_then_text", L"A12b", true, {{L"A12", true}, {L"b", false}}},
        {"keyword_at_the_end", L"Problem P", false, {}},
        {"web_address", L"from https://example.org/p?id=5 ok", true,
         {{L"from ", false}, {L"https://example.org/p?id=5", true}, {L" ok", false}}},
        {"meson_gameknot_star", L"M1,G2;S3", true,
         {{L"M1", true}, {L",", false}, {L"G2", true}, {L";", false}, {L"S3", true}}},
    };
    for (const TLinkCase& c : aCases) {
        std::vector<LinkSegment> v;
        EXPECT_EQ(BuildProblemDatabaseLinks(c.m_szText, v), c.m_bReferences) << c.m_szName;
        if (!c.m_bReferences) continue;
        ASSERT_EQ(v.size(), c.m_vSegments.size()) << c.m_szName;
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_EQ(v[i].m_sText, c.m_vSegments[i].m_szText) << c.m_szName << " " << i;
            EXPECT_EQ(!v[i].m_sUrl.empty(), c.m_vSegments[i].m_bLink) << c.m_szName << " " << i;
            EXPECT_TRUE(v[i].m_sExtra.empty());
        }
    }
    std::vector<LinkSegment> v;
    ASSERT_TRUE(BuildProblemDatabaseLinks(L"See P1234 and Y99", v));
    EXPECT_EQ(v[1].m_sUrl, ProblemDatabaseSites().m_sPdb + "/search.jsp?expression=PROBID='P1234'");
    EXPECT_EQ(v[3].m_sUrl, ProblemDatabaseSites().m_sYacpdb + "/?id=99");
}

TEST(ProblemLinks, PlainWebAddressWhenNoReference) {
    // The address follows a letter directly: no reference, but a plain web address.
    std::vector<LinkSegment> v;
    const std::wstring s = L"seehttp://example.org/a b c";
    EXPECT_FALSE(BuildProblemDatabaseLinks(s, v));
    ASSERT_TRUE(FindTextWebLinks(s, v));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].m_sText, L"see");
    EXPECT_EQ(v[1].m_sText, L"http://example.org/a");
    EXPECT_EQ(v[1].m_sUrl, "http://example.org/a");
    EXPECT_EQ(v[2].m_sText, L" b c");
    EXPECT_FALSE(FindTextWebLinks(L"no address here", v));
}

TEST(ProblemLinks, PositionQuery) {
    std::string sQuery = "4k3/8/8/8/8/8/8/3QK3_w_-_-_0_1";
    TChessboard node{};
    ASSERT_TRUE(ReadQueryPosition(sQuery, node));
    const std::string sY = BuildPositionQueryAddress(node, 'Y');
    const std::string sP = BuildPositionQueryAddress(node, 'P');
    EXPECT_NE(sY.find("Matrix(%22wKe1%20wQd1%20bKe8%22)/1"), std::string::npos) << sY;
    EXPECT_NE(sP.find("POSITION%3D%27wKe1%20wDd1%20sKe8%27"), std::string::npos) << sP;
    EXPECT_EQ(SanitizeWebAddress(sY), sY);  // nothing in it needs escaping
}

TEST(ProblemLinks, SanitizedAddresses) {
    const std::pair<const char*, const char*> aCases[] = {
        {"https://example.org/a?b=c&d=e#f", "https://example.org/a?b=c&d=e#f"},
        {"HTTP://Example.org:8080/x", "http://Example.org:8080/x"},
        {"https://example.org/search.jsp?expression=PROBID='P1'", "https://example.org/search.jsp?expression=PROBID=%27P1%27"},
        {"https://example.org/;rm -rf ~", "https://example.org/%3Brm%20-rf%20~"},
        {"https://example.org/$(touch x)`id`", "https://example.org/%24(touch%20x)%60id%60"},
        {"https://example.org/\"\n\\", "https://example.org/%22%0A%5C"},
        {"https://example.org/100%", "https://example.org/100%25"},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"https://user@example.org/", ""},
        {"https://exa;mple.org/", ""},
        {"https://example.org:80x/", ""},
        {"https://-x.org/", ""},
        {"ftp://example.org/", ""},
    };
    for (const auto& [szIn, szOut] : aCases) EXPECT_EQ(SanitizeWebAddress(szIn), szOut) << szIn;
}

TEST(ProblemLinks, LauncherSeesXdgOpenAndOneAddress) {
    std::vector<std::pair<std::string, std::vector<std::string>>> vCalls;
    platform::SetSpawnHook([&](const std::string& sProgram, const std::vector<std::string>& vArgs) {
        vCalls.emplace_back(sProgram, vArgs);
        return true;
    });
    const char* aTexts[] = {"https://example.org/a;b", "https://example.org/$(reboot)", "https://example.org/`id`",
                            "https://example.org/'\"", "https://example.org/x\ny", "javascript:alert(1)",
                            "file:///etc/passwd"};
    for (const char* sz : aTexts) {
        vCalls.clear();
        const bool bOpened = OpenLink(sz);
        const std::string sSafe = SanitizeWebAddress(sz);
        EXPECT_EQ(bOpened, !sSafe.empty()) << sz;
        if (sSafe.empty()) {
            EXPECT_TRUE(vCalls.empty()) << sz;
            continue;
        }
        ASSERT_EQ(vCalls.size(), 1u) << sz;
        EXPECT_EQ(vCalls[0].first, "xdg-open");
        ASSERT_EQ(vCalls[0].second.size(), 1u);
        EXPECT_EQ(vCalls[0].second[0], sSafe);
        EXPECT_EQ(vCalls[0].second[0].find_first_of(" ;$`'\"\n\\"), std::string::npos) << sz;
    }
    platform::SetSpawnHook({});
}

}  // namespace
}  // namespace tarnwick
