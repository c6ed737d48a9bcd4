// The search text of the find dialog: a FEN with blanks around it loses them before the search;
// any other text is searched as typed.
#include <gtest/gtest.h>

#include <string>

#include "ui/model/problem_search.h"

namespace tarnwick::ui {
namespace {

TEST(ProblemSearchSteps, AFenLosesTheBlanksAroundIt) {
    const std::wstring sFen = L"3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8 w - - 0 1";
    const struct {
        std::wstring m_sText;
        std::wstring m_sAfter;
    } aRows[] = {
        {L" " + sFen, sFen},
        {sFen + L"  ", sFen},
        {L"  " + sFen + L" ", sFen},
        {sFen, sFen},
        {L" prize winner ", L" prize winner "},   // not a FEN: kept for the substring search
        {L" 8/8/8/8 ", L" 8/8/8/8 "},             // no position either
        {L"   ", L"   "},
        {L"", L""},
    };
    for (const auto& r : aRows) {
        TFindCriteria c;
        c.m_sText = r.m_sText;
        TrimSearchTextIfFEN(c);
        EXPECT_EQ(c.m_sText, r.m_sAfter) << std::string(r.m_sText.begin(), r.m_sText.end());
    }
}

}  // namespace
}  // namespace tarnwick::ui
