// Steering a running search by hand: the requests of the window's commands and the reading of
// the move typed in the enter-move dialog.
#include "ui/model/analysis_switch.h"

#include <gtest/gtest.h>

#include "core/perft.h"
#include <bit>
#include <string>

#include "ui/model/commands.h"

namespace tarnwick::ui {
namespace {

TEST(AnalysisSwitch, RequestsOfTheCommands) {
    const TMove typed = MakeMove(12, 28);
    const struct {
        const char* m_szName;
        int m_nDepth;
        std::int32_t m_nSelector;
        std::uint8_t m_nMode;
        std::int8_t m_nCount;
        TSwitchRequest m_expected;
    } aRows[] = {
        {"menu skip", kSwitchAtRoot, kAllThreads, 0, 1, {kAllThreads, 599, 0, 1, 0}},
        {"row skip", 3, 2, 0, 1, {2, 3, 0, 1, 0}},
        {"row swap", 3, 2, 1, 1, {2, 3, 1, 1, 0}},
        {"row to the end", 2, kAllThreads, 2, 1, {kAllThreads, 2, 2, 1, 0}},
        {"row skip five", 4, 0, 0, 5, {0, 4, 0, 5, 0}},
        // 255 is -1 as a signed byte: the typed move is the one to go to.
        {"row go to move", 4, 0, 0, std::int8_t(255), {0, 4, 0, 0, std::bit_cast<std::uint32_t>(typed)}},
    };
    for (const auto& row : aRows) {
        const TSwitchRequest req = MakeAnalysisSwitch(row.m_nDepth, row.m_nSelector, row.m_nMode, row.m_nCount, typed);
        EXPECT_EQ(req.m_nThread, row.m_expected.m_nThread) << row.m_szName;
        EXPECT_EQ(req.m_nPly, row.m_expected.m_nPly) << row.m_szName;
        EXPECT_EQ(req.m_nMode, row.m_expected.m_nMode) << row.m_szName;
        EXPECT_EQ(req.m_nArgument, row.m_expected.m_nArgument) << row.m_szName;
        EXPECT_EQ(req.m_nMove, row.m_expected.m_nMove) << row.m_szName;
    }
}

// The progress panel's menu acts at the row it was opened on: the White node that chose the row's
// move (a Black row: the White move before it) and the row's thread; the root's rows and no row
// name the root of the peeked thread.
TEST(AnalysisSwitch, ThePanelsMenuSteersAtItsRow) {
    const struct {
        const char* m_szName;
        bool m_bHasRow;
        std::uint16_t m_nPly, m_nPliesLeft;
        std::int16_t m_nThread;
        int m_nDepth;
        bool m_bPeeked;
    } aRows[] = {
        {"no row", false, 0, 0, 0, kSwitchAtRoot, true},
        {"the first move of a #6", true, 0, 10, 3, kSwitchAtRoot, true},
        {"Black's first reply", true, 1, 9, 3, kSwitchAtRoot, true},
        {"White's second move", true, 2, 8, 4, 9, false},
        {"Black's second reply", true, 3, 7, 4, 9, false},
        {"White's third move", true, 4, 6, 1, 7, false},
        {"a deeper row of no known thread", true, 2, 8, 0, 9, true},
    };
    for (const auto& row : aRows) {
        const TSteeringTarget t = SteeringTargetOfRow(row.m_nPliesLeft, row.m_nPly, row.m_nThread, row.m_bHasRow);
        EXPECT_EQ(t.m_nDepth, row.m_nDepth) << row.m_szName;
        EXPECT_EQ(t.m_bPeeked, row.m_bPeeked) << row.m_szName;
        if (!row.m_bPeeked) {
            EXPECT_EQ(t.m_nSelector, row.m_nThread) << row.m_szName;
        }
    }
}

TEST(AnalysisSwitch, TypedMoveIsReadForTheSideMovingAtTheRow) {
    // Both sides may castle both ways: the text alone does not tell whose castling it is.
    TFenPosition white("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 2);
    TFenPosition black("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 2);
    const std::string sTooLong(2000, 'a');
    const struct {
        const TChessboard& m_node;
        const char* m_szText;
        const char* m_szMove;   // "" for no move
    } aRows[] = {
        {white.Node(), "0-0", "e1g1"},
        {white.Node(), "  O-O-O \t", "e1c1"},
        {black.Node(), "0-0", "e8g8"},
        {black.Node(), " 0-0-0", "e8c8"},
        {black.Node(), "Ra8-a5", "a8a5"},
        {black.Node(), "Ra1-a5", ""},   // White's rook at a Black row
        {white.Node(), "", ""},
        {white.Node(), "   ", ""},
        {white.Node(), "Qd1-d4", ""},
        {white.Node(), sTooLong.c_str(), ""},
        {white.Node(), "0-0+", ""},
        {white.Node(), "Kd2", ""},       // short notation, though it names one legal move
        {white.Node(), "Ke1-d2", "e1d2"},
    };
    for (const auto& row : aRows) {
        const std::optional<TMove> m = ReadEnteredMove(&row.m_node, row.m_szText);
        EXPECT_EQ(m ? MoveCoordinates(*m) : std::string(), row.m_szMove) << row.m_szText;
    }
    // A refused text is told why.
    const struct {
        const char* m_szText;
        const char* m_szWhy;
    } aRefused[] = {
        {"  ", "Empty string"},
        {"Qd1-d4", "Improper move description"},
        {"Kxf3", "Short notation not supported."},
        {"Kd2", "Short notation not supported."},   // the only king move to d2, still refused
        {"Ke1-e3", "Illegal move"},
        {"0-0+", "Improper string length"},
    };
    for (const auto& row : aRefused) {
        std::string sWhy;
        EXPECT_FALSE(ReadEnteredMove(&white.Node(), row.m_szText, &sWhy).has_value()) << row.m_szText;
        EXPECT_EQ(sWhy, row.m_szWhy) << row.m_szText;
    }
    // Below the root the window holds no node: the text is read by its form alone, castling as
    // White's, so a king move legal only at the row's node is taken (no king stands on d3 at the
    // root), and a short or malformed text is still refused.
    const struct {
        const char* m_szText;
        const char* m_szMove;   // "" for refused
    } aByForm[] = {
        {"Kd3-d5", "d3d5"}, {" e7-e8Q ", "e7e8q"}, {"0-0", "e1g1"}, {"O-O-O", "e1c1"},
        {"Kd5", ""},        {"Zz9-z9", ""},       {"", ""},
    };
    for (const auto& row : aByForm) {
        const std::optional<TMove> m = ReadEnteredMove(nullptr, row.m_szText);
        EXPECT_EQ(m ? MoveCoordinates(*m) : std::string(), row.m_szMove) << row.m_szText;
    }
}

TEST(AnalysisSwitch, CommandsNeedARunAndTheManualControlOption) {
    TMenuContext idle;
    idle.m_bHasProblem = true;
    idle.m_bManualControl = true;
    TMenuContext busyOff = idle;
    busyOff.m_bBusy = true;
    busyOff.m_bManualControl = false;
    TMenuContext busyOn = idle;
    busyOn.m_bBusy = true;
    TMenuContext mateInOne = busyOn;
    mateInOne.m_bSingleMove = true;
    for (std::uint16_t nId : {kCmdSkipMove, kCmdSwitchSkip, kCmdSwitchSwap, kCmdSwitchToEnd, kCmdSwitchSkipFive,
                              kCmdSwitchGoTo}) {
        EXPECT_FALSE(IsCommandEnabled(nId, idle)) << nId;
        EXPECT_FALSE(IsCommandEnabled(nId, busyOff)) << nId;
        EXPECT_TRUE(IsCommandEnabled(nId, busyOn)) << nId;
        const bool bReorders = nId == kCmdSwitchSwap || nId == kCmdSwitchToEnd;
        EXPECT_EQ(IsCommandEnabled(nId, mateInOne), !bReorders) << nId;
    }
}

}  // namespace
}  // namespace tarnwick::ui
