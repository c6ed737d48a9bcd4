// The Black man a White slider pins against the Black king, and the cases where there is none.
#include "engine/search/node/slider_pins.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(SliderPins, PinnedManOrNone) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szSlider; const char* m_szPinned; };
    const TRow aRows[] = {
        {"rook pins a knight on the file", "4k3/8/4n3/8/8/8/8/K3R3 w - - 0 1", "e1", "e6"},
        {"bishop pins a knight on the diagonal", "7k/8/5n2/8/8/8/1B6/K7 w - - 0 1", "b2", "f6"},
        {"queen pins a rook on the diagonal", "7k/8/5r2/8/8/8/1Q6/K7 w - - 0 1", "b2", "f6"},
        {"queen: a rook on the file pins back", "4k3/8/4r3/8/8/8/8/K3Q3 w - - 0 1", "e1", "-"},
        {"a Black pawn between", "4k3/4p3/8/8/8/8/8/K3R3 w - - 0 1", "e1", "-"},
        {"a White man between", "4k3/8/4N3/8/8/8/8/K3R3 w - - 0 1", "e1", "-"},
        {"two men between", "4k3/4n3/4n3/8/8/8/8/K3R3 w - - 0 1", "e1", "-"},
        {"a bishop on a file", "4k3/8/4n3/8/8/8/8/K3B3 w - - 0 1", "e1", "-"},
        {"no common line", "4k3/8/4n3/8/8/8/8/K2R4 w - - 0 1", "d1", "-"},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 3);
        const int nSlider = (r.m_szSlider[0] - 'a') + 8 * (r.m_szSlider[1] - '1');
        const std::uint8_t uc = FindBlackManPinnedBySlider(*root.m_pNode, nSlider);
        const std::string s = uc == 0 ? "-" : std::string{char('a' + (uc & 7)), char('1' + (uc >> 3))};
        EXPECT_EQ(s, r.m_szPinned) << r.m_szWhat;
        EXPECT_EQ(DoesSliderPinBlackMan(*root.m_pNode, nSlider), uc != 0) << r.m_szWhat;
    }
    // A slider that gives check pins nothing (the rook moved onto the king's file on the board).
    TFenRoot root("4k3/8/8/8/8/8/8/K2R4 w - - 0 1", 3);
    TChessboard b = *root.m_pNode;
    b.m_board[3] = EMPTY;
    b.m_board[4] = WHITE_ROOK;
    EXPECT_EQ(FindBlackManPinnedBySlider(b, 4), 0);
}

}  // namespace
}  // namespace tarnwick
