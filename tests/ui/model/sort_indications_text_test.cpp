// The sort-indications line: shown, parsed back, refused with the old indications kept.
#include "ui/model/sort_indications_text.h"

#include <gtest/gtest.h>

namespace tarnwick::ui::test {
namespace {

TEST(SortIndicationsLine, RoundTripRefusalBlanksAndEmpty) {
    TSortIndications ind;
    ASSERT_FALSE(ApplySortIndicationsLine(ind, L"  1. Qd1-h5, ~2. Nb1:c3  ", 1)) << "blanks around are dropped";
    const std::wstring sShown = SortIndicationsLine(ind);
    EXPECT_FALSE(sShown.empty());
    // OK without a change keeps the same indications.
    TSortIndications again;
    ASSERT_FALSE(ApplySortIndicationsLine(again, sShown, 1));
    EXPECT_TRUE(again.IsSameContent(ind));
    // One bad element: the parser's message, the old indications kept.
    const auto oError = ApplySortIndicationsLine(ind, L"1. Qd1-h5, zz9", 1);
    ASSERT_TRUE(oError.has_value());
    EXPECT_FALSE(oError->empty());
    EXPECT_EQ(SortIndicationsLine(ind), sShown);
    // An empty line clears them.
    ASSERT_FALSE(ApplySortIndicationsLine(ind, L"   ", 1));
    EXPECT_TRUE(ind.IsEmpty());
}

// The parser's refusals in the window's language (the Ukrainian had the English text, a piece
// letter's refusal was English in every language); the text refused stays as typed.
TEST(SortIndicationsLine, TheRefusalReadsInTheLanguage) {
    struct TCase {
        const wchar_t* m_szLine;
        int m_nLanguage;
        const wchar_t* m_szRefusal;
    };
    for (const TCase& c : {TCase{L"zz9-q", 2, L"Невідома літера фігури: z"},
                           TCase{L"zz9-q", 0, L"Nieznana litera bierki: z"},
                           TCase{L"d1-i9", 2, L"Неправильний опис SortIndication: d1-i9"},
                           TCase{L"d1-h5Qx", 0, L"Zbyt długi opis ruchu (ruchy należy oddzielać przecinkiem lub średnikiem)"},
                           TCase{L"d1-h5Qx", 1,
                                 L"Move description too long (note that moves should be separated with a comma or semicolon)"}}) {
        TSortIndications ind;
        EXPECT_EQ(ApplySortIndicationsLine(ind, c.m_szLine, c.m_nLanguage), std::optional<std::wstring>(c.m_szRefusal))
            << c.m_nLanguage;
    }
}

}  // namespace
}  // namespace tarnwick::ui::test
