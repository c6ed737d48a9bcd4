// Reading the service's JSON page: the value readings of one table, then pages that must give no
// answer at all, and the plausibility test the worker and the loader apply.
#include <gtest/gtest.h>

#include <string>

#include "online/tablebase_answer.h"
#include "tests/online/reading_cases.h"

namespace tarnwick {
namespace {

using test::TReadingCase;
using test::kReadings;

TEST(TablebaseAnswer, ValueReadingsAtTheTopAndInAMove) {
    for (const TReadingCase& c : kReadings) {
        const std::string sMove = std::string(R"({"uci":"e2e4",)") + c.m_szTop + "}";
        const std::string sPage = std::string("{") + c.m_szTop + R"(,"moves":[)" + sMove + "]}";
        const auto a = ParseTablebaseAnswer(sPage);
        ASSERT_TRUE(a) << c.m_szName;
        EXPECT_EQ(a->m_result, c.m_nResult) << c.m_szName;
        EXPECT_EQ(a->m_dtm, c.m_nDtm) << c.m_szName;
        EXPECT_EQ(a->m_dtz, c.m_nDtz) << c.m_szName;
        ASSERT_EQ(a->m_vMoves.size(), 1u) << c.m_szName;
        const TablebaseMove& m = a->m_vMoves[0];
        EXPECT_EQ(m.m_from, 12) << c.m_szName;
        EXPECT_EQ(m.m_to, 28) << c.m_szName;
        EXPECT_EQ(m.m_result, c.m_nResult) << c.m_szName;
        EXPECT_EQ(m.m_dtm, c.m_nDtm) << c.m_szName;
        EXPECT_EQ(m.m_dtz, c.m_nDtz) << c.m_szName;
    }
}

TEST(TablebaseAnswer, MovesPromotionsAndAnEmptyList) {
    const auto a = ParseTablebaseAnswer(
        R"({"category":"win","dtm":3,"moves":[{"uci":"e7e8q","category":"loss","dtm":-2},)"
        R"({"uci":"g1f3","category":"draw","dtm":null},{"uci":"a2a1n","category":"loss","dtm":-4}]})");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->m_vMoves.size(), 3u);
    EXPECT_EQ(a->m_vMoves[0], (TablebaseMove{52, 60, kPromotionQueen, -1, -2, 255}));
    EXPECT_EQ(a->m_vMoves[1], (TablebaseMove{6, 21, 0, 0, -32768, 255}));
    EXPECT_EQ(a->m_vMoves[2].m_promotion, kPromotionKnight);

    const auto empty = ParseTablebaseAnswer(R"({"category":"draw","dtm":null,"moves":[]})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->m_vMoves.empty());
}

TEST(TablebaseAnswer, PagesThatGiveNoAnswer) {
    std::string s300 = R"({"category":"win","dtm":3,"moves":[)";
    for (int i = 0; i < 300; ++i) s300 += std::string(i ? "," : "") + R"({"uci":"a2a3","category":"loss","dtm":-2})";
    s300 += "]}";
    const char* aPages[] = {
        "",                                                             // empty page
        "No internet connection",                                       // not JSON
        R"({"category":"win","dtm":3,"moves":[)",                       // cut short
        R"([{"category":"win"}])",                                      // not an object
        R"({"dtm":3,"moves":[]})",                                      // no result at all
        R"({"category":"win","moves":[]})",                             // no dtm
        R"({"category":"win","dtm":3})",                                // no moves
        R"({"category":"win","dtm":"3","moves":[]})",                   // dtm not a number
        // A dtm no position has: cut to 16 bits it would read as another one.
        R"({"category":"win","dtm":70000,"moves":[]})",
        R"({"category":"loss","dtm":-32769,"moves":[]})",
        R"({"category":"loss","dtm":-32768,"moves":[]})",             // would read as unknown
        R"({"category":"win","dtm":18446744073709551615,"moves":[]})",
        R"({"category":"win","dtm":3,"moves":[{"uci":"e2e4","category":"loss","dtm":65538}]})",
        // A move's dtm never stands in for a missing top-level one.
        R"({"category":"win","moves":[{"uci":"e2e4","category":"loss","dtm":-2}]})",
        R"({"category":"win","dtm":3,"moves":[{"uci":"i9e4","category":"loss","dtm":-2}]})",
        R"({"category":"win","dtm":3,"moves":[{"uci":"e2e","category":"loss","dtm":-2}]})",
        R"({"category":"win","dtm":3,"moves":[{"uci":"e7e8k","category":"loss","dtm":-2}]})",
        R"({"category":"win","dtm":3,"moves":[{"uci":"e2e4","category":"loss"}]})",
        R"({"category":"win","dtm":3,"moves":[{"uci":"e2e4","dtm":-2}]})",
        R"({"category":"win","dtm":3,"moves":[{"dtm":-2,"category":"loss"}]})",
    };
    for (const char* sz : aPages) EXPECT_FALSE(ParseTablebaseAnswer(sz)) << sz;
    EXPECT_FALSE(ParseTablebaseAnswer(s300)) << "300 moves";
}

TEST(TablebaseAnswer, Plausibility) {
    TablebaseAnswer a;
    a.m_result = 1;
    a.m_dtm = 5;
    a.m_vMoves.push_back({12, 28, 0, -1, -4, 255});
    EXPECT_TRUE(IsPlausibleTablebaseAnswer(a, true));
    TablebaseAnswer unknown = a;
    unknown.m_result = -2;
    unknown.m_dtm = kTablebaseDtmUnknown;
    EXPECT_FALSE(IsPlausibleTablebaseAnswer(unknown, true));  // says nothing: not stored
    EXPECT_TRUE(IsPlausibleTablebaseAnswer(unknown, false));  // a loaded record may say nothing
    TablebaseAnswer same = a;
    same.m_vMoves[0].m_to = 12;
    EXPECT_FALSE(IsPlausibleTablebaseAnswer(same, true));
    TablebaseAnswer off = a;
    off.m_vMoves[0].m_from = 64;
    EXPECT_FALSE(IsPlausibleTablebaseAnswer(off, true));
    TablebaseAnswer badResult = a;
    badResult.m_vMoves[0].m_result = 2;
    EXPECT_FALSE(IsPlausibleTablebaseAnswer(badResult, true));
    TablebaseAnswer badPromotion = a;
    badPromotion.m_vMoves[0].m_promotion = 1;
    EXPECT_FALSE(IsPlausibleTablebaseAnswer(badPromotion, true));
}

}  // namespace
}  // namespace tarnwick
