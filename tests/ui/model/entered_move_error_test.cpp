// The enter-move dialog keeps open on a text that names no move, and says why: the move parser's
// message for a text that is no move description or names a man that is not there, else that the
// move is illegal.
#include <gtest/gtest.h>

#include "core/perft.h"
#include "problem/text_utils.h"
#include "ui/model/analysis_switch.h"

namespace tarnwick::ui {
namespace {

TEST(EnteredMoveError, TheParsersMessageForTheText) {
    SetLanguageIndex(kLanguageEnglish);
    TFenPosition white("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 2);
    const struct {
        const char* m_szText;
        const wchar_t* m_szError;
    } aRows[] = {
        {"", L"Empty string"},
        {"   ", L"Empty string"},
        {"e2", L"Short notation not supported."},
        {"e9-e4", L"Improper full description of move"},
        {"Ra1-a9", L"Improper full description of move"},
        {"Qd1-d4", L"Improper move description"},   // no queen on d1
        {" a1-b2 ", L"Improper move description"},  // a pawn's move, but a1 holds a rook
        {"Ra1-b2", L"Illegal move"},                // the rook's, but a rook does not move so
    };
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.m_szText);
        EXPECT_FALSE(ReadEnteredMove(&white.Node(), row.m_szText).has_value());
        EXPECT_EQ(EnteredMoveError(&white.Node(), row.m_szText), row.m_szError);
    }
}

}  // namespace
}  // namespace tarnwick::ui
