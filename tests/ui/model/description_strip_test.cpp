// Fitting the description into the strip: names cut to initials, texts cut with "...", link texts
// shortened when a cut would split a link, the full names given back when they fit again, and the
// link rectangles. Widths are measured at 7 pixels a character.
#include "ui/model/description_strip.h"

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

const TMeasureText kMeasure = [](const std::wstring& s) { return 7 * int(s.size()); };

std::wstring Joined(const std::vector<TStripSegment>& v) {
    std::wstring s;
    for (const TStripSegment& t : v) s += t.m_sText;
    return s;
}

TEST(DescriptionStrip, FittingTextsAndPlainCuts) {
    // Fits: unchanged.
    std::vector<TStripSegment> v = StripSegments(L"Jan Kowalski, P1234");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(FitDescriptionText(L"Jan Kowalski, P1234", kMeasure, 7 * 19, &v), L"Jan Kowalski, P1234");
    EXPECT_EQ(Joined(v), L"Jan Kowalski, P1234");
    // Without any reference the text is cut to the width with "...", names kept.
    const std::wstring sPlain = L"Jan Kowalski, Anna Nowak, Problemist 1990";
    ASSERT_TRUE(StripSegments(sPlain).empty());
    const std::wstring sCut = FitDescriptionText(sPlain, kMeasure, 7 * 20, nullptr);
    EXPECT_EQ(sCut, L"Jan Kowalski, Ann...");
    // At most six characters are never cut, even when they do not fit.
    EXPECT_EQ(FitDescriptionText(L"Kowals", kMeasure, 10, nullptr), L"Kowals");
}

TEST(DescriptionStrip, NamesThenLinkTextsThenFullNamesBack) {
    const std::wstring s = L"Jan Kowalski, Anna Nowak, Problemist 1990, P1234";
    const struct {
        int m_nChars;            // the width, in characters
        const wchar_t* m_szText;
        std::size_t m_nSegments;
    } aRows[] = {
        // Room for the unabbreviated authors and the shortened link: the full names come back.
        {47, L"Jan Kowalski, Anna Nowak, Problemist 1990, P...", 2},
        // Less room: initials and the shortened link.
        {44, L"J. Kowalski, A. Nowak, Problemist 1990, P...", 2},
        // Still less: the rebuilt text is cut and the link is dropped.
        {41, L"J. Kowalski, A. Nowak, Problemist 1990...", 1},
        {30, L"J. Kowalski, A. Nowak, Prob...", 1},
    };
    for (const auto& r : aRows) {
        std::vector<TStripSegment> v = StripSegments(s);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[1].m_sText, L"P1234");
        const std::wstring sFitted = FitDescriptionText(s, kMeasure, 7 * r.m_nChars, &v);
        EXPECT_EQ(sFitted, r.m_szText) << r.m_nChars;
        EXPECT_LE(kMeasure(sFitted), 7 * r.m_nChars);
        // The segments always draw the fitted text.
        EXPECT_EQ(Joined(v), sFitted) << r.m_nChars;
        EXPECT_EQ(v.size(), r.m_nSegments) << r.m_nChars;
    }
}

TEST(DescriptionStrip, TrimKeepsAgreeingSegmentsAndGuardsLinks) {
    const std::vector<TStripSegment> vBase{{L"Smith, ", "", L""}, {L"Y12", "http://y/12", L""}, {L" more", "", L""}};
    std::vector<TStripSegment> v = vBase;
    // The cut falls in the last segment: it takes the rest.
    EXPECT_TRUE(TrimTextSegments(v, L"Smith, Y12 mo...", false));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2].m_sText, L" mo...");
    // A cut inside the first segment would drop the link: refused, nothing changed ...
    v = vBase;
    EXPECT_FALSE(TrimTextSegments(v, L"Smi...", false));
    EXPECT_EQ(v, vBase);
    // ... unless links may go.
    EXPECT_TRUE(TrimTextSegments(v, L"Smi...", true));
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].m_sText, L"Smi...");
    // A text every segment agrees with changes nothing.
    v = vBase;
    EXPECT_TRUE(TrimTextSegments(v, L"Smith, Y12 more", false));
    EXPECT_EQ(v, vBase);
}

TEST(DescriptionStrip, AtMostFiveLinkSlotsCutAtTheRightEdge) {
    std::vector<TStripSegment> v = StripSegments(L"Y1 Y2 Y3 Y4 Y5 Y6");
    std::size_t nLinks = 0;
    for (const TStripSegment& t : v) nLinks += t.m_sUrl.empty() ? 0 : 1;
    ASSERT_EQ(nLinks, 6u);
    const std::vector<TLinkSlot> vSlots = LayOutDescriptionLinks(v, kMeasure, 100, 130, 6, 18);
    ASSERT_EQ(vSlots.size(), 5u);
    EXPECT_EQ(vSlots[0].m_rect, (TRect{100, 6, 14, 18}));
    EXPECT_EQ(vSlots[1].m_rect, (TRect{121, 6, 9, 18}));    // cut at the right edge
    EXPECT_EQ(vSlots[2].m_rect, (TRect{130, 6, 0, 18}));    // beyond it: empty
    EXPECT_NE(vSlots[0].m_sUrl, vSlots[1].m_sUrl);
}

}  // namespace
}  // namespace tarnwick::ui
