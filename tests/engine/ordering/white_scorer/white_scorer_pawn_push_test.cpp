// The pawn group's push tests: the pushed pawn runs through, a Black knight gets in front of it.
#include <gtest/gtest.h>

#include <string>

#include "core/make_move.h"
#include "engine/ordering/white_scorer/white_scorer_pawn_push.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// Square index with a1 as 0 and h8 as 63: "a5" gives 0 + 8 * 4 = 32. The text is not checked, so
// it must be a lower-case file letter followed by a rank digit.
int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST(WhiteScorerPawnPush, PushedPawnRunsThrough) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szFrom; const char* m_szTo; bool m_bRuns; };
    // Every row pushes a5 to a6, so only Black's men change. The pawn on b7 attacks a6 itself, and
    // the knight on c7 reaches both a6 and a8, while the one on h2 is too distant to matter.
    const TRow aRows[] = {
        {"the Black king far outside the square", "7k/8/8/P7/8/8/8/K7 w - - 0 1", "a5", "a6", true},
        {"a Black rook anywhere", "r6k/8/8/P7/8/8/8/K7 w - - 0 1", "a5", "a6", false},
        {"the king inside the square, White without a queen", "8/2k5/8/P7/8/8/8/K7 w - - 0 1", "a5", "a6", false},
        {"a Black pawn beside the way", "7k/1p6/8/P7/8/8/8/K7 w - - 0 1", "a5", "a6", false},
        {"a Black knight gets in front", "7k/2n5/8/P7/8/8/8/K7 w - - 0 1", "a5", "a6", false},
        {"a Black knight too far away", "7k/8/8/P7/8/8/7n/K7 w - - 0 1", "a5", "a6", true},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        root.StartSearch(1);
        TChessboard& child = PrepareChild(*root.m_pNode);
        TMove move = MakeMove(Sq(r.m_szFrom), Sq(r.m_szTo));
        // The question is put to the position after the push, with Black to move, so the move has
        // to be made on the child first.
        ASSERT_TRUE(MakeWhiteMove(child, move)) << r.m_szWhat;
        const int f = Sq(r.m_szFrom), t = Sq(r.m_szTo);
        // File and rank are passed separately and count from zero: a5 to a6 is 32 to 40, handed
        // over as 0, 4, 0, 5.
        EXPECT_EQ(IsPushedPawnUnstoppable(child, f & 7, f >> 3, t & 7, t >> 3), r.m_bRuns) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
