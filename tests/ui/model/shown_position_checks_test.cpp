// The register size the window shows and the sanity test of a shown node's derived fields.
#include <gtest/gtest.h>

#include "core/fen.h"
#include "ui/model/shown_position_checks.h"

namespace tarnwick::ui {
namespace {

TEST(RegisterSizeText, CompactForms) {
    const struct {
        std::uint32_t m_n;
        const char* m_sz;
    } aCases[] = {{0, ""},          {1, "1"},          {949, "949"},       {950, "1.0k"},     {1000, "1.0k"},
                  {10239, "10.0k"}, {10240, "10k"},    {20000, "19k"},     {972799, "949k"},  {972800, "1.0M"},
                  {1500000, "1.5M"}, {10485760, "10M"}, {996147199, "949M"}, {996147200, "0.9G"}, {4294967295u, "4.0G"}};
    for (const auto& c : aCases) EXPECT_EQ(FormatRegisterElementCount(c.m_n), c.m_sz) << c.m_n;
}

TEST(DerivedFields, ASetUpPositionPassesAndBrokenFieldsFail) {
    TChessboard node;
    bool bCastling = false, bEnPassant = false;
    ASSERT_TRUE(ParseFEN(node, "k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", bCastling, bEnPassant));
    EXPECT_TRUE(HasValidDerivedFields(node));
    const struct {
        const char* m_szField;
        void (*m_fnBreak)(TChessboard&);
    } aBroken[] = {
        {"queens", [](TChessboard& n) { n.m_nWhiteQueens = 65; }},
        {"knights", [](TChessboard& n) { n.m_nBlackKnights = 200; }},
        {"king file", [](TChessboard& n) { n.m_cWhiteKingFile = 8; }},
        {"king rank", [](TChessboard& n) { n.m_cBlackKingRank = -1; }},
        {"check byte", [](TChessboard& n) { n.m_cBlackKingCheck = 65; }},
        {"piece squares flag", [](TChessboard& n) { n.m_bWhitePieceSquaresValid = 2; }},
    };
    for (const auto& row : aBroken) {
        TChessboard copy = node;
        row.m_fnBreak(copy);
        EXPECT_FALSE(HasValidDerivedFields(copy)) << row.m_szField;
    }
    TChessboard check = node;
    check.m_cBlackKingCheck = 64;   // a double check
    EXPECT_TRUE(HasValidDerivedFields(check));
}

}  // namespace
}  // namespace tarnwick::ui
