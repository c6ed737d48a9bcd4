#include "problem/lexer.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

std::vector<std::string> Tokens(const char* sz, bool bSpecial) {
    std::vector<std::string> v;
    const char* p = sz;
    for (std::string s = ReadToken(p, false, bSpecial); !s.empty(); s = ReadToken(p, false, bSpecial)) v.push_back(s);
    return v;
}

TEST(Lexer, Tokens) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Tokens("a^b_c e2-e4 Ng1", false), (V{"a^b_c", "e2", "-", "e4", "Ng1"}));
    EXPECT_EQ(Tokens("/* c */ x // line\n y", false), (V{"x", "y"}));
    EXPECT_EQ(Tokens("//#TAGS\r\n//#tag\n//@other\n//@sortindications: 1.Qh8\nx", true),
              (V{"//#TAGS", "//#tag", "//@sortindications: 1.Qh8", "x"}));
    EXPECT_EQ(Tokens("//!VARIANTS", true), (V{"//!VARIANTS"}));  // at the very end, no line feed
    EXPECT_EQ(Tokens("//#TAGS\nx", false), (V{"x"}));             // without special lines: a comment
    // The no-break space is a blank as U+00A0 (C2 A0); a lone A0 ends many a UTF-8 character
    // and is part of the word it ends ("à" is C3 A0).
    EXPECT_EQ(Tokens("x \xc2\xa0\t", false), (V{"x"}));
    EXPECT_EQ(Tokens("Requires \xc3\xa0" "b\xc2\xa0y", false), (V{"Requires", "\xc3\xa0" "b", "y"}));
    const char* p = "  \n ";
    EXPECT_EQ(ReadToken(p, false), "");
    p = "  \n ";
    EXPECT_THROW(ReadToken(p, true), std::string);
}

TEST(Lexer, Failures) {
    struct TRow {
        const char* m_szText;
        bool m_bRequired;
        const char* m_szError;
    };
    const TRow aRows[] = {
        {"", true, "Unexpected end of file."},
        {"/* x", true, "Unexpected end of file before comment closed."},
        {"// x", true, "Unexpected end of file before comment closed."},
        {"/a", false, "Unexpected lexem (slash)."},
    };
    for (const TRow& row : aRows) {
        const char* p = row.m_szText;
        try {
            (void)ReadToken(p, row.m_bRequired);
            ADD_FAILURE() << row.m_szText;
        } catch (const std::string& s) {
            EXPECT_EQ(s, row.m_szError) << row.m_szText;
        }
    }
    const char* p = "/* x";
    EXPECT_EQ(ReadToken(p, false), "");
    p = ":";
    EXPECT_THROW(
        {
            try {
                ReadIdentifier(p);
            } catch (const std::string& s) {
                EXPECT_EQ(s, "Alphanumeric identifier expected. Found: :");
                throw;
            }
        },
        std::string);
}

TEST(Lexer, GameMoves) {
    TMove m;
    const char* p = "} e2";
    EXPECT_FALSE(ParseGameMove(p, m, true));
    EXPECT_EQ(std::string(p), "} e2");
    p = "0-0 x";
    ASSERT_TRUE(ParseGameMove(p, m, true));
    EXPECT_EQ(m.m_from, 4);
    EXPECT_EQ(m.m_to, 6);
    EXPECT_EQ(std::string(p), " x");
    p = "0-0-0";
    ASSERT_TRUE(ParseGameMove(p, m, false));
    EXPECT_EQ(m.m_from, 60);
    EXPECT_EQ(m.m_to, 58);
    p = "e7:e8Q";
    ASSERT_TRUE(ParseGameMove(p, m, true));
    EXPECT_EQ(m.PromotionKind(), FIG_QUEEN);
    p = "Ng1-f3";
    ASSERT_TRUE(ParseGameMove(p, m, true));
    EXPECT_EQ(m.m_from, 6);
    EXPECT_EQ(m.m_to, 21);
    const std::pair<const char*, const char*> aErrors[] = {
        {"0 0", "Hyphen expected."},
        {"0-1", "Incorrect castling symbol: 1"},
        {"0-0-1", "Incorrect castling symbol: 1"},
        {"i2-e4", "Invalid 'from' position: I2"},
        {"e2 e4", "Invalid lexem encountered: e4"},
        {"e2-e", "Invalid 'to' position: e"},
        {"e2-e9", "Invalid 'to' position: E9"},
    };
    for (const auto& [szText, szError] : aErrors) {
        p = szText;
        try {
            ParseGameMove(p, m, true);
            ADD_FAILURE() << szText;
        } catch (const std::string& s) {
            EXPECT_EQ(s, szError) << szText;
        }
    }
}

TEST(Lexer, DefaultClausesAndSplitting) {
    TDefaultOptionsMap map;
    const char* p = "//!default #3 AllSolutions\n1";
    ASSERT_TRUE(ParseDefaultClause(p, map));
    EXPECT_EQ(map.at(3).count("AllSolutions"), 1u);
    p = "1 #2";
    EXPECT_FALSE(ParseDefaultClause(p, map));
    EXPECT_EQ(std::string(p), "1 #2");
    std::vector<std::string> v;
    SplitAtSpaces(" a  b ", v);
    EXPECT_EQ(v, (std::vector<std::string>{"", "a", "", "b"}));
}

TEST(Lexer, SquareSets) {
    TSquareList list;
    ParseSetOfSquares(list, "c3 f6,c3\tf6a1");
    ASSERT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.m_squares[0], 18);
    EXPECT_EQ(list.m_squares[1], 45);
    EXPECT_EQ(list.m_squares[2], 0);
    ParseSetOfSquares(list, "");
    EXPECT_EQ(list.Size(), 0u);
    EXPECT_THROW(ParseSetOfSquares(list, "a1,"), std::string);
    EXPECT_THROW(ParseSetOfSquares(list, "a"), std::string);
    EXPECT_THROW(ParseSetOfSquares(list, "a9"), std::string);
    // 24 distinct squares do not fit the list: refused, not written past its end.
    std::string s;
    for (int i = 0; i < 24; ++i) s += std::string(1, char('a' + i % 8)) + char('1' + i / 8) + " ";
    EXPECT_THROW(ParseSetOfSquares(list, s), std::string);
}

}  // namespace
}  // namespace tarnwick
