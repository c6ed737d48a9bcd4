// The details list from an online answer: the value of each move for either side to move, the
// texts and colours, the order and the columns.
#include "ui/model/position_details.h"

#include <gtest/gtest.h>

#include "solving/user_moves.h"
#include "tests/support/fen_root.h"
#include "tests/ui/model/position_fixture.h"

namespace tarnwick::ui {
namespace {

using test::Position;

TablebaseMove Move(int nFrom, int nTo, std::int8_t cResult, std::int16_t nDtm) {
    TablebaseMove m;
    m.m_from = std::uint8_t(nFrom);
    m.m_to = std::uint8_t(nTo);
    m.m_result = cResult;
    m.m_dtm = nDtm;
    m.m_dtz = 7;
    return m;
}

TEST(PositionDetails, MoveValuesForEitherSideToMove) {
    const struct {
        bool m_bWhite;
        std::int8_t m_cResult;
        std::int16_t m_nDtm;
        std::int16_t m_nValue;
    } aRows[] = {
        // White to move: the answer speaks for Black after the move.
        {true, -1, -1, 1},                      // Black is mated at once: odd plies kept
        {true, -1, -4, 5},                      // even plies made odd
        {true, 1, 6, -6},                       // Black mates
        {true, -1, 0, kDetailsWon},             // no depth, lost for Black: a win
        {true, 1, 0, kDetailsLost},
        {true, 0, 0, 0},
        {true, -2, 0, 0},                       // unknown result with a zero depth: a draw
        {true, -2, kTablebaseDtmUnknown, kDetailsNotAvailable},
        {true, 0, kTablebaseDtmUnknown, 0},
        {true, 1, kTablebaseDtmUnknown, kDetailsLost},
        {true, -1, kTablebaseDtmUnknown, kDetailsWon},
        // Black to move: the answer speaks for White after the move.
        {false, 1, 3, 3},
        {false, -1, -8, -8},
        {false, 1, 0, kDetailsWon},
        {false, -1, kTablebaseDtmUnknown, kDetailsLost},
        {false, -2, kTablebaseDtmUnknown, kDetailsNotAvailable},
        {false, -2, 0, 0},                      // a zero depth keeps 0
        {false, 0, 0, 0},
    };
    const TChessboard white = Position("k7/8/1K6/8/8/8/8/6Q1 w - -", 3);
    const TChessboard black = Position("k7/8/1K6/8/8/8/8/6Q1 w - -", 4);
    for (const auto& r : aRows) {
        TablebaseAnswer answer;
        answer.m_vMoves.push_back(r.m_bWhite ? Move(6, 62, r.m_cResult, r.m_nDtm) : Move(56, 57, r.m_cResult, r.m_nDtm));
        TDetailsMap map;
        ASSERT_TRUE(TablebaseAnswerToMoveMap(&answer, map, r.m_bWhite ? white : black));
        ASSERT_EQ(map.size(), 1u);
        EXPECT_EQ(map.begin()->first, r.m_nValue) << (r.m_bWhite ? "white " : "black ") << int(r.m_cResult) << " " << r.m_nDtm;
        EXPECT_EQ(map.begin()->second.front().m_ucDtz, 7);
    }
    TDetailsMap map;
    EXPECT_FALSE(TablebaseAnswerToMoveMap(nullptr, map, white));
    EXPECT_TRUE(map.empty());
}

TEST(PositionDetails, TextsColoursOrderAndColumns) {
    // White to move with 3 plies left: Qg8 mates at once, Qg7 mates in 2 (3 plies, within the
    // plies left), Qa1 mates in 3 (beyond them), Qg2 stalemates nothing but draws here.
    const TChessboard node = Position("k7/8/1K6/8/8/8/8/6Q1 w - -", 3);
    TablebaseAnswer answer;
    answer.m_vMoves = {Move(6, 62, -1, -1), Move(6, 54, -1, -2), Move(6, 0, -1, -5), Move(6, 14, 0, 0),
                       Move(6, 38, -2, kTablebaseDtmUnknown)};
    TDetailsMap map;
    ASSERT_TRUE(TablebaseAnswerToMoveMap(&answer, map, node));
    const std::vector<TDetailsCell> v = LayOutOnlineDetails(map, node);
    ASSERT_EQ(v.size(), 5u);
    const struct {
        const char* m_szText;
        std::uint32_t m_nColour;
    } aExpected[] = {{"Qg1-g5 n.a.", 0x000000}, {"Qg1-g2 Draw", 0xFCAD03}, {"Qg1-g8 #1", 0x2AAB0A},
                     {"Qg1-g7 #2", 0x2AAB0A}, {"Qg1-a1 #3", 0x333F8A}};
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].m_sText, aExpected[i].m_szText) << i;
        EXPECT_EQ(v[i].m_nColour, aExpected[i].m_nColour) << i;
        EXPECT_EQ(v[i].m_rect, (TRect{440, 130 + 16 * int(i), 95, 15}));
    }
    EXPECT_EQ(v[2].m_entry.m_move.m_to, 62);
    // Black to move: the values walked from the top; a capture is written as one.
    const TChessboard black = Position("k7/8/1K6/8/8/8/8/1Q6 w - -", 2);
    answer.m_vMoves = {Move(56, 57, 1, 3), Move(56, 48, 1, 1)};
    map.clear();
    ASSERT_TRUE(TablebaseAnswerToMoveMap(&answer, map, black));
    const std::vector<TDetailsCell> vb = LayOutOnlineDetails(map, black);
    ASSERT_EQ(vb.size(), 2u);
    EXPECT_EQ(vb[0].m_sText, "Ka8-b8 #2");
    EXPECT_EQ(vb[0].m_nColour, 0x333F8A);   // 3 plies exceed the 2 left
    EXPECT_EQ(vb[1].m_sText, "Ka8-a7 #1");
    // Thirty entries: the 22nd opens the second column at (536, 130).
    map.clear();
    for (int i = 0; i < 30; ++i) map[std::int16_t(i + 1)].push_back({MakeMove(6, 14), "m", 0});
    const std::vector<TDetailsCell> vMany = LayOutOnlineDetails(map, node);
    EXPECT_EQ(vMany[20].m_rect.m_nLeft, 440);
    EXPECT_EQ(vMany[21].m_rect, (TRect{536, 130, 95, 15}));
}

}  // namespace
}  // namespace tarnwick::ui
