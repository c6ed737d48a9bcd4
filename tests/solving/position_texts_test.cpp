// What the window says after a move: mate quality, the defences at the end of the line, a mate in
// one waiting for White.
#include "solving/position_texts.h"

#include <gtest/gtest.h>

#include "core/perft.h"
#include "problem/text_utils.h"

namespace tarnwick {
namespace {

TEST(MateQuality, PureEconomicalAndPlainMates) {
    SetLanguageIndex(kLanguageEnglish);
    const struct {
        const char* m_szName;
        const char* m_szFen;
        int m_nQuality;
    } aRows[] = {
        {"every man guards one square once", "k7/1Q6/2K5/8/8/8/8/8 b - - 0 1", 2},
        {"an idle pawn", "k7/1Q6/2K5/8/8/8/7P/8 b - - 0 1", 1},
        {"a square guarded twice", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 0},
        {"an idle rook", "k7/1Q6/2K5/8/8/8/8/7R b - - 0 1", 1},
        {"a needed pin", "7k/6Q1/5K1b/8/8/8/8/7R b - - 0 1", 2},
        // Without the bishop Ra7 would take the queen, yet a man that only screens takes no part.
        {"a screening bishop that pins nothing", "7k/rB4Q1/5K2/8/8/8/8/8 b - - 0 1", 1},
        {"not mated", "k7/8/1QK5/8/8/8/8/8 b - - 0 1", -1},
    };
    for (const auto& row : aRows) {
        TFenPosition position(row.m_szFen, 1);
        EXPECT_EQ(GetMateQuality(position.Node()), row.m_nQuality) << row.m_szName;
    }
    EXPECT_EQ(MateQualitySuffix(2), L" ideal mate");
    EXPECT_EQ(MateQualitySuffix(0), L"");
}

TEST(PositionTexts, DefencesAtTheEndOfTheLineAndMateInOne) {
    SetLanguageIndex(kLanguageEnglish);
    TFenPosition checked("k7/8/8/8/8/8/8/R6K b - - 0 1", 1);
    TChessboard end = checked.Node();
    EXPECT_EQ(DefencesText(end), L"") << "plies left: no text";
    end.m_nMoves = 0;
    EXPECT_EQ(DefencesText(end), L"Last move, no mate. Defences: Ka8-b7, Ka8-b8");
    TFenPosition single("k7/8/1K6/8/8/8/8/R7 b - - 0 1", 1);
    end = single.Node();
    end.m_nMoves = 0;
    EXPECT_EQ(DefencesText(end), L"Last move, no mate. Defence: Ka8-b8");
    TFenPosition quiet("k7/8/8/8/8/8/8/1R5K b - - 0 1", 1);
    end = quiet.Node();
    end.m_nMoves = 0;
    EXPECT_EQ(DefencesText(end), L"Last move, no mate. ");

    TFenPosition mateInOne("k7/8/1K6/8/8/8/8/7R w - - 0 1", 2);
    EXPECT_EQ(StatusAfterBlackMove(mateInOne.Node()), L"#1 in current position");
    TFenPosition noMateInOne("k7/8/8/8/8/8/8/K6R w - - 0 1", 2);
    EXPECT_EQ(StatusAfterBlackMove(noMateInOne.Node()), L"");
    TFenPosition stalemate("k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 1);
    EXPECT_EQ(StatusAfterWhiteMove(stalemate.Node()), L"Stalemate");
    TFenPosition ideal("k7/1Q6/2K5/8/8/8/8/8 b - - 0 1", 1);
    EXPECT_EQ(StatusAfterWhiteMove(ideal.Node()), L" ideal mate");
}

TEST(PositionTexts, ElapsedTimeKeepsFewerDecimalsAsItGrows) {
    const struct {
        std::uint64_t m_nMs;
        const char* m_szSuffix;
    } aRows[] = {
        {45, " (0.045 sec.)"},     {0, " (0 sec.)"},        {999, " (0.999 sec.)"}, {1005, " (1 sec.)"},  {1050, " (1.05 sec.)"},
        {59123, " (59.12 sec.)"},  {61250, " (61.2 sec.)"}, {600999, " (600 sec.)"}, {2000, " (2 sec.)"},
        {3600000, " (3600 sec.)"},
    };
    for (const auto& r : aRows) EXPECT_EQ(ElapsedTimeSuffix(r.m_nMs), r.m_szSuffix) << r.m_nMs;
}

}  // namespace
}  // namespace tarnwick
