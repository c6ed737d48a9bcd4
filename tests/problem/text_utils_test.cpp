#include "problem/text_utils.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

class LanguageGuard {
public:
    LanguageGuard() : m_nSaved(GetLanguageIndex()) {}
    ~LanguageGuard() { SetLanguageIndex(m_nSaved); }

private:
    int m_nSaved;
};

TEST(SelectLangText, PicksByLanguageIndexWithEnglishForAnyOtherValue) {
    LanguageGuard guard;
    const struct {
        int nLanguage;
        const wchar_t* sExpected;
    } aCases[] = {{0, L"pl"}, {1, L"en"}, {2, L"uk"}, {3, L"en"}, {-1, L"en"}, {255, L"en"}};
    for (const auto& c : aCases) {
        SetLanguageIndex(c.nLanguage);
        EXPECT_EQ(SelectLangText(L"pl", L"en", L"uk"), c.sExpected) << c.nLanguage;
        EXPECT_EQ(SelectLangText(c.nLanguage, L"pl", L"en", L"uk"), c.sExpected) << c.nLanguage;
    }
}

TEST(SplitString, KeepsInnerEmptyPiecesAndDropsAnEmptyTail) {
    const struct {
        const char* sText;
        const char* sSeparators;
        std::vector<std::string> vExpected;
    } aCases[] = {
        {"a;;b;", ";", {"a", "", "b"}},
        {"", ";", {}},
        {";", ";", {""}},
        {"abc", ";", {"abc"}},
        {"a,b;c", ",;", {"a", "b", "c"}},
        {";a", ";", {"", "a"}},
    };
    for (const auto& c : aCases) {
        std::vector<std::string> v{"stale"};
        SplitString(c.sText, v, c.sSeparators);
        EXPECT_EQ(v, c.vExpected) << '"' << c.sText << '"';
    }
}

TEST(TextUtils, TrimAndNumbers) {
    EXPECT_EQ(TrimW(L">>> a > b >>", L'>'), L" a > b ");
    EXPECT_EQ(TrimW(L"\r\r", L'\r'), L"");
    EXPECT_EQ(TrimW(L"", L' '), L"");
    EXPECT_EQ(Trim("  a b \t "), "a b \t");
    EXPECT_EQ(Int2String(7), "7");
    EXPECT_EQ(Int2String(-7), "-7");
    EXPECT_EQ(Int2String(7, 3), "007");
    EXPECT_EQ(IntToString(4000000000u), "4000000000");
}

}  // namespace
}  // namespace tarnwick
