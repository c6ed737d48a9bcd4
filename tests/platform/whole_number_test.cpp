// The one reading of a count, narrow and wide alike, over the forms a user types.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "platform/whole_number.h"
#include "tests/support/count_forms.h"

namespace tarnwick::platform {
namespace {

TEST(WholeNumberText, EveryFormReadsAsTheTableSaysNarrowAndWide) {
    static_assert(kCountFormHuge == kBeyondEveryRange);
    for (const TCountForm& form : kCountForms) {
        EXPECT_EQ(ReadWholeNumberText(form.m_sText), form.m_onNumber) << '"' << form.m_sText << '"';
        EXPECT_EQ(ReadWholeNumberText(Utf8ToWide(form.m_sText)), form.m_onNumber) << '"' << form.m_sText << '"';
    }
    // A huge number keeps its sign; a no-break space is no blank around a number.
    EXPECT_EQ(ReadWholeNumberText("-99999999999999999999"), -kBeyondEveryRange);
    EXPECT_EQ(ReadWholeNumberText(L"\u00a03"), std::nullopt);
}

}  // namespace
}  // namespace tarnwick::platform
