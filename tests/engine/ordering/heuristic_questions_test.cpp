// The ordering's questions to the heuristics' position tests: with nothing set they answer as the
// heuristics do (no start-up has to hand anything in, so none can be forgotten), and a test's
// stand-ins hold for their scope only, nested scopes giving back the ones before them.
#include "engine/ordering/heuristic_questions.h"

#include <gtest/gtest.h>

#include "engine/heuristics/positions/black_mobility.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

bool Never(TChessboard&) noexcept { return false; }
bool Always(TChessboard&) noexcept { return true; }

TEST(OrderingQuestions, AskTheHeuristicsOwnTestsWithNothingInstalled) {
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        const char* m_szMove;
        bool m_bEscape;  // Black has an escape by check after the move
    } kRows[] = {
        {"the rook checks from a1 and nothing takes it", "r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d3", true},
        {"a knight far off gives no check", "n3k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d3", false},
        {"a lone king has no check", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d3", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szWhat);
        TFenRoot root(row.m_szFen, 9);
        TChessboard& node = root.BlackToMoveAfter(row.m_szMove);
        EXPECT_EQ(HasBlackEscapeByCheck(node), row.m_bEscape);
        EXPECT_EQ(ReplyHasBlackEscapeByCheck(node), row.m_bEscape);
        EXPECT_EQ(OrderingCanBlackPieceMove(node), CanBlackPieceMove(node));
    }
}

TEST(OrderingQuestions, StandInsHoldForTheirScopeOnly) {
    TFenRoot root("r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", 9);
    TChessboard& node = root.BlackToMoveAfter("d1d3");
    ASSERT_TRUE(ReplyHasBlackEscapeByCheck(node));
    {
        TOrderingQuestionStandIns never;
        never.fnHasBlackEscapeByCheck = &Never;
        const TOrderingStandInScope outer(never);
        EXPECT_FALSE(ReplyHasBlackEscapeByCheck(node));
        {
            TOrderingQuestionStandIns always;
            always.fnHasBlackEscapeByCheck = &Always;
            const TOrderingStandInScope inner(always);
            EXPECT_TRUE(ReplyHasBlackEscapeByCheck(node));
        }
        EXPECT_FALSE(ReplyHasBlackEscapeByCheck(node));
        // An entry left empty is the real test, inside a scope too.
        EXPECT_EQ(OrderingCanBlackPieceMove(node), CanBlackPieceMove(node));
    }
    EXPECT_TRUE(ReplyHasBlackEscapeByCheck(node));
}

}  // namespace
}  // namespace tarnwick
