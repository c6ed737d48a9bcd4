#include "problem/variant.h"
#include "problem/text_utils.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(Variant, LineSyntax) {
    struct TRow {
        const wchar_t* m_szLine;
        bool m_bTranslate;
        int m_nLanguage;
        const wchar_t* m_szName;
        std::vector<std::string> m_vTexts;
        std::vector<std::wstring> m_vComments;
    };
    const TRow aRows[] = {
        {L"{Main variant} e2-e4 e7-e5", true, 0, L"Wariant g\u0142\u00f3wny", {"e2-e4", "e7-e5"}, {L"", L""}},
        {L"{Main variant} e2-e4 e7-e5", false, 0, L"Main variant", {"e2-e4", "e7-e5"}, {L"", L""}},
        {L"e2-e4", false, 1, L"", {"e2-e4"}, {L""}},
        {L"{x}", false, 1, L"x", {}, {}},
        {L"{v} Qa1-h8+ Kb2-c3 Qh8-b8x", false, 1, L"v", {"Qa1-h8", "Kb2-c3", "Qh8-b8"}, {L"", L"", L""}},
        {L"{v} e7-e8Q[promotion!] Kb2-c3[forced]", false, 1, L"v", {"e7-e8Q", "Kb2-c3"}, {L"promotion!", L"forced"}},
        {L"{v} e7-e8Q[open to the end", false, 1, L"v", {"e7-e8Q"}, {L"open to the end"}},
    };
    for (const TRow& row : aRows) {
        TVariant v;
        ParseVariantLine(v, row.m_szLine, row.m_bTranslate, row.m_nLanguage);
        EXPECT_EQ(v.GetName(), row.m_szName);
        ASSERT_EQ(v.GetMoves().size(), row.m_vTexts.size());
        for (std::size_t i = 0; i < row.m_vTexts.size(); ++i) {
            EXPECT_EQ(v.GetMoves()[i].m_sText, row.m_vTexts[i]);
            EXPECT_EQ(v.GetMoves()[i].m_sComment, row.m_vComments[i]);
        }
    }
    TVariant v;
    ParseVariantLine(v, L"{v} e7-e8Q", false);
    EXPECT_EQ(v.GetMoves()[0].m_Move.m_from, 52);
    EXPECT_EQ(v.GetMoves()[0].m_Move.PromotionKind(), FIG_QUEEN);
    // A comment after a blank is read as a move and fails; the variant stays as it was.
    EXPECT_ANY_THROW(ParseVariantLine(v, L"{w} e7-e8Q [promotion!]", false));
    EXPECT_EQ(v.GetName(), L"v");
    EXPECT_ANY_THROW(ParseVariantLine(v, L"{w} 1. e2-e4", false));
}

TEST(Variant, MirrorStopsBeforeCastling) {
    TVariant v;
    ParseVariantLine(v, L"{v} Qa1-h8 Kb2-c3", false);
    EXPECT_TRUE(v.MirrorFiles());
    EXPECT_EQ(v.GetMoves()[0].m_sText, "Qh1-a8");
    EXPECT_EQ(v.GetMoves()[1].m_sText, "Kg2-f3");
    EXPECT_EQ(v.GetMoves()[0].m_Move.m_from, 7);
    EXPECT_EQ(v.GetMoves()[0].m_Move.m_to, 56);
    ParseVariantLine(v, L"{v} Qa1-h8 Kb2-c3 0-0 Kc3-d3", false);
    EXPECT_FALSE(v.MirrorFiles());
    EXPECT_EQ(v.GetMoves().size(), 2u);
}

TEST(Variant, Comparisons) {
    TVariant a, b;
    ParseVariantLine(a, L"{v} e2-e4[x] e7-e5", false);
    ParseVariantLine(b, L"{v} e2-e4[y] e7-e5", false);
    EXPECT_FALSE(a.IsEqual(b));  // comments differ
    ParseVariantLine(b, L"{v} e2-e4[x] e7-e5", false);
    b.GetMoves()[1].m_Move.m_to = 0;
    EXPECT_TRUE(a.IsSameContent(b, true));  // texts and comments equal, bytes ignored
    EXPECT_FALSE(a.IsEqual(b));
}

TEST(Variant, MainVariantRenaming) {
    TVariantMap map;
    map[L"Wariant g\u0142\u00f3wny"] = TVariant(L"Wariant g\u0142\u00f3wny");
    map[L"Main variant"] = TVariant(L"Main variant");
    RenameMainVariantForLanguage(map, 1);  // the English name is present: nothing happens
    EXPECT_EQ(map.size(), 2u);
    EXPECT_TRUE(map.count(L"Wariant g\u0142\u00f3wny"));
    RenameMainVariantForLanguage(map, 2);  // the Polish one moves (index 0 first)
    EXPECT_FALSE(map.count(L"Wariant g\u0142\u00f3wny"));
    EXPECT_TRUE(map.count(L"Main variant"));
    ASSERT_TRUE(map.count(MainVariantName(2)));
    EXPECT_EQ(map.at(MainVariantName(2)).GetName(), MainVariantName(2));
}

TEST(Variant, TextForms) {
    TVariant v;
    ParseVariantLine(v, L"{Wariant g\u0142\u00f3wny} e2-e4[a] e7-e5 Ng1-f3", false);
    // The main variant of the window's language is written under the English name; in a window of
    // another language the same name is a variant the user named so, and keeps it.
    const int nLanguage = GetLanguageIndex();
    SetLanguageIndex(0);
    EXPECT_EQ(VariantToText(v, true, 1, false), L"{Main variant} e2-e4[a] e7-e5 Ng1-f3");
    SetLanguageIndex(1);
    EXPECT_EQ(VariantToText(v, true, 1, false), L"{Wariant g\u0142\u00f3wny} e2-e4[a] e7-e5 Ng1-f3");
    SetLanguageIndex(nLanguage);
    EXPECT_EQ(VariantToText(v, false, 0, false), L"{Wariant g\u0142\u00f3wny} e2-e4 e7-e5 Ng1-f3");
    EXPECT_EQ(VariantToText(v, true, VARIANT_NAME_OMIT, true), L"1.e2-e4(a) 1. ...e7-e5 2.Ng1-f3");
}

}  // namespace
}  // namespace tarnwick
