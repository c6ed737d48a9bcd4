// The zugzwang-return test: White's move must be a key of the map (promotion marks ignored) and
// Black's answer must start on a listed square.
#include "engine/search/shortcuts/reply_ordering.h"

#include <gtest/gtest.h>

#include "core/fen.h"
#include "core/make_move.h"

namespace tarnwick {
namespace {

TEST(ZugzwangReturn, MatchesTheListedAnswers) {
    // White: Kc1, pawn b2; Black: Ka8, pawn h7. 1.b3 h6 / 1.b3 h5.
    TChessboard root;
    bool bMismatch = false, bEp = false;
    ASSERT_TRUE(ParseFEN(root, "k7/7p/8/8/8/8/1P6/2K5 w - - 0 1", bMismatch, bEp));
    root.m_nMoves = root.m_nRootMoves = 5;
    TChessboard white = root;
    white.m_pParent = &root;
    TMove w = MakeMove(9, 17);
    ASSERT_TRUE(MakeWhiteMove(white, w));
    TChessboard black = white;
    black.m_pParent = &white;
    TMove b = MakeMove(55, 47);
    ASSERT_NE(MakeBlackMove(black, b, 0), 0);

    TZugzwangReturnMap map;
    EXPECT_FALSE(MatchesZugzwangReturnMove(black, map));  // empty map

    TZugzwangReturnEntry entry;
    entry.m_squares.Add(54);  // g7: not the h-pawn
    map[MakeMove(9, 17)] = entry;
    EXPECT_FALSE(MatchesZugzwangReturnMove(black, map));

    map[MakeMove(9, 17)].m_squares.Add(55);  // h7
    EXPECT_TRUE(MatchesZugzwangReturnMove(black, map));

    TZugzwangReturnEntry empty;
    empty.m_squares.m_squares[0] = 55;  // listed but not counted
    map[MakeMove(9, 17)] = empty;
    EXPECT_FALSE(MatchesZugzwangReturnMove(black, map));

    // A key whose promotion byte carries marks in its upper bits is the same move.
    map.clear();
    map[MakeMove(9, 17, 0xC0)] = entry;
    map[MakeMove(9, 17, 0xC0)].m_squares.Add(55);
    EXPECT_TRUE(MatchesZugzwangReturnMove(black, map));

    // Another White move: no match.
    map.clear();
    map[MakeMove(9, 25)] = entry;
    map[MakeMove(9, 25)].m_squares.Add(55);
    EXPECT_FALSE(MatchesZugzwangReturnMove(black, map));
}

}  // namespace
}  // namespace tarnwick
