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

}  // namespace
}  // namespace tarnwick::ui::test
