#include "problem/theme_tags.h"

#include <gtest/gtest.h>

#include <set>

#include "problem/chess_problem.h"
#include "problem/text_utils.h"

namespace tarnwick {
namespace {

using TTags = std::set<std::wstring>;

TTags Translated(TTags tags, int nLanguage) {
    ApplyTagTranslation(tags, TranslateTags(tags, nLanguage));
    return tags;
}

TEST(ThemeTagTable, HoldsAll52InThreeLanguages) {
    const auto& table = ThemeTagTable();
    ASSERT_EQ(table.size(), kThemeTagCount);
    for (const TThemeTag& t : table) {
        EXPECT_FALSE(t.m_aForms[0].empty());
        EXPECT_FALSE(t.m_aForms[1].empty());
        EXPECT_EQ(t.m_aForms[2], t.m_aForms[1]) << "Ukrainian names are the English ones";
    }
    EXPECT_EQ(table[0].m_aForms[0], L"roszada");
    EXPECT_EQ(table[1].m_aForms[0], L"d\u0142uga roszada");  // UTF-8 source read as wide text
    EXPECT_EQ(table[51].m_aForms[1], L"decastling");
    // Rows 5 and 6 are the same theme, rows 7 and 8 share the English name: 50 distinct
    // English names, 51 distinct Polish ones.
    EXPECT_EQ(ThemeTagNames()[1].size(), 50u);
    EXPECT_EQ(ThemeTagNames()[0].size(), 51u);
    EXPECT_EQ(ThemeTagNames()[2], ThemeTagNames()[1]);
}

TEST(TranslateTags, TableTagsFollowTheLanguageAndUserTagsStay) {
    const struct {
        const char* sName;
        TTags tags;
        int nLanguage;
        TTags expected;
    } aCases[] = {
        {"Polish file read in English", {L"roszada", L"Feniks", L"my own tag"}, kLanguageEnglish,
         {L"castling", L"Phoenix", L"my own tag"}},
        {"English file read in Polish", {L"castling", L"model mate"}, kLanguagePolish,
         {L"roszada", L"mat wzorowy"}},
        {"Ukrainian interface shows English", {L"wahad\u0142o"}, kLanguageUkrainian, {L"pendulum"}},
        {"already in the target language", {L"castling", L"Phoenix"}, kLanguageEnglish,
         {L"castling", L"Phoenix"}},
        {"row 8 goes to row 7 through English", {L"stalemate avoidance"}, kLanguagePolish,
         {L"unikanie pata"}},
        {"any other index is English", {L"klatka"}, 7, {L"skittles setup"}},
    };
    for (const auto& c : aCases) EXPECT_EQ(Translated(c.tags, c.nLanguage), c.expected) << c.sName;
}

TEST(TranslateTags, EveryTableTagRoundTripsBetweenLanguages) {
    // Each Polish form goes to English and back to itself, except row 8, whose English name is
    // row 7's (so it comes back as row 7's Polish form).
    const auto& table = ThemeTagTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TTags polish{table[i].m_aForms[0]};
        const TTags english = Translated(polish, kLanguageEnglish);
        EXPECT_EQ(english, TTags{table[i].m_aForms[1]}) << i;
        const TTags back = Translated(english, kLanguagePolish);
        const std::size_t nExpectedRow = i == 7 ? 6 : i;
        EXPECT_EQ(back, TTags{table[nExpectedRow].m_aForms[0]}) << i;
        EXPECT_EQ(Translated(english, kLanguageUkrainian), english) << i;
    }
}

TEST(TranslateProblemTags, UpdatesProblemIndexAndEditingCopy) {
    TagIndex().clear();
    TChessProblem problem;
    problem.m_setTags = {L"zagro\u017cenie patem", L"user"};
    TagIndex() = problem.m_setTags;
    TTags editing = problem.m_setTags;
    TranslateProblemTags(problem, kLanguageEnglish, &editing);
    const TTags english{L"stalemate avoidance", L"user"};
    EXPECT_EQ(problem.m_setTags, english);
    EXPECT_EQ(TagIndex(), english);
    EXPECT_EQ(editing, english);
    TranslateProblemTags(problem, kLanguagePolish);
    EXPECT_EQ(problem.m_setTags, (TTags{L"unikanie pata", L"user"}));
    TagIndex().clear();
}

TEST(ReadTagBlocks, DecodesByTheFirstLineAndReadsEveryBlock) {
    const std::string sUtf8 =
        "  UTF-8\n"
        "1 #2\n"
        "//#TAGS\n"
        "//#d\xc5\x82uga roszada\n"
        "//#mine\n"
        "{\n"
        "//#not a tag: the block has ended\n"
        "//#TAGS more\n"      // continues after the mark: starts no block
        "//#not a tag either\n"
        "//#TAGS\r\n"
        "//#second block\r\n";
    EXPECT_EQ(ReadTagBlocks(sUtf8),
              (std::vector<std::wstring>{L"d\u0142uga roszada", L"mine", L"second block"}));

    // Without the mark the tags are in the ANSI code page (Windows-1250: 0xB3 is "ł").
    const std::string sAnsi = "1 #2\n//#TAGS\n//#d\xb3uga roszada\n";
    EXPECT_EQ(ReadTagBlocks(sAnsi), (std::vector<std::wstring>{L"d\u0142uga roszada"}));
}

}  // namespace
}  // namespace tarnwick
