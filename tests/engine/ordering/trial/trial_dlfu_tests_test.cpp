// The trial's tests on a surviving reply: a Black minor piece come into play, the step squares,
// a guarded figure's attack on a square, and the record's guarded-figure counters after a trial.
#include "engine/ordering/trial/trial_dlfu_tests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/ordering/trial/white_move_trial.h"
#include "engine/state/move_lists.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "engine/search/modes/node_dlfu.h"
#include "problem/chess_problem.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Sq(const char* s) { return (s[0] - 'a') + 8 * (s[1] - '1'); }

struct TRoot : TFenRoot {
    TRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) {
        InstallMoveOrdering();
        StartSearch(1);
    }
};

TMove FindMove(TChessboard& node, const std::string& sMove) {
    TMove aMoves[kMaxMovesPerNode];
    const int n = node.WhiteToMove() ? GenerateWhiteMoveList(node, aMoves) : GenerateBlackReplyList(node, aMoves);
    for (int i = 0; i < n; ++i)
        if (MoveToLongAlgebraic(aMoves[i]) == sMove) return aMoves[i];
    ADD_FAILURE() << "no move " << sMove;
    return TMove{};
}

TChessboard& Play(TChessboard& node, const std::string& sMove) {
    TChessboard& child = PrepareChild(node);
    TMove m = FindMove(node, sMove);
    const bool bMade = node.WhiteToMove() ? MakeWhiteMove(child, m) != 0 : MakeBlackMove(child, m, 0) != MAKE_REFUSED;
    EXPECT_TRUE(bMade) << sMove;
    return child;
}

// White's king steps aside, Black's reply is played and the test asked after it.
TEST(TrialDLFUTests, MinorPieceComesIntoPlay) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szReply;
        bool m_bExpected;
    };
    const TCase aCases[] = {
        {"knight from the corner to a defended square", "7k/8/8/8/8/3p4/8/n5K1 w - - 0 1", "a1c2", true},
        {"knight to an undefended square", "7k/8/8/8/8/8/8/n5K1 w - - 0 1", "a1c2", false},
        {"knight that was defended on the edge", "7k/8/8/8/8/3p4/1p6/n5K1 w - - 0 1", "a1c2", false},
        {"bishop takes on an undefended square", "7k/8/8/8/8/8/1P1p4/b5K1 w - - 0 1", "a1b2", false},
        {"bishop from the edge to a defended inner square", "7k/8/8/8/3p4/8/8/b5K1 w - - 0 1", "a1c3", true},
        {"rook: never", "7k/8/8/8/8/3p4/8/r5K1 w - - 0 1", "a1c1", false},
        {"from an inner square: never", "7k/8/8/8/8/3p4/4n3/6K1 w - - 0 1", "e2c3", false},
    };
    for (const TCase& c : aCases) {
        TRoot root(c.m_szFen, 3);
        TChessboard& after = Play(Play(*root.m_pNode, "g1h2"), c.m_szReply);
        EXPECT_EQ(DidReplyActivateMinorPiece(after), c.m_bExpected) << c.m_szName;
    }
}

TEST(TrialDLFUTests, StepSquaresLeaveOutTheMansOwnColour) {
    TRoot root("7k/8/8/8/8/1p6/pbP5/6K1 w - - 0 1", 3);
    const TChessboard& b = *root.m_pNode;
    EXPECT_EQ(CountDiagonalStepSquares(b, Sq("b2")), 4);    // a1, a3, c1, c3: all empty
    EXPECT_EQ(CountOrthogonalStepSquares(b, Sq("b2")), 2);  // b1 empty, c2 White; a2 and b3 Black
    EXPECT_EQ(CountOrthogonalStepSquares(b, Sq("c2")), 4);  // b2 holds a Black man: it counts for White
    EXPECT_EQ(CountDiagonalStepSquares(b, Sq("h8")), 1);    // the corner has one diagonal neighbour
}

// With the bishop on c8 guarded, its pawn on d7 holds it in: the pawn's square is one the figure
// attacks, the square behind the pawn is not.
TEST(TrialDLFUTests, GuardedFigureAttacksOnlyOverOpenLines) {
    TRoot root("2b1k3/3p4/8/8/8/8/8/R5K1 w - - 0 1", 5);
    TChessboard& node = *root.m_pNode;
    const std::uint8_t aSquares[] = {std::uint8_t(Sq("c8"))};
    SetDLFUSquares(node, 1, aSquares);
    EXPECT_TRUE(DoesDLFUFigureAttackSquare(node, Sq("d7")));
    EXPECT_TRUE(DoesDLFUFigureAttackSquare(node, Sq("b7")));
    EXPECT_FALSE(DoesDLFUFigureAttackSquare(node, Sq("e6")));
    EXPECT_FALSE(DoesDLFUFigureAttackSquare(node, Sq("c8")));
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The trial's guarded-figure counters: the pawn in front of the guarded bishop steps off the
// bishop's diagonal (two survivors that unblock it), and only while the heuristic is on.
TEST(TrialDLFUTests, TrialCountsPawnUnblocksOfGuardedFigures) {
    for (const bool bGuarded : {true, false}) {
        TRoot root("2b1k3/3p4/8/8/8/8/8/R5K1 w - - 0 1", 5);
        TChessboard& node = *root.m_pNode;
        if (bGuarded) {
            const std::uint8_t aSquares[] = {std::uint8_t(Sq("c8"))};
            SetDLFUSquares(node, 1, aSquares);
            ASSERT_NE(node.Heur & SH_DONTLETFIGUREUNBLOCK, 0u);
        }
        node.m_ucSearchType = 2;  // no node check: every reply is probed
        TWhiteMoveTrialRecord rec(FindMove(node, "g1g2"));
        const std::uint16_t uScore = WhiteMoveTrial<TTrialKind::Plain>(node, rec, false, false, false, false);
        EXPECT_LT(uScore, kTrialNodeCheckExit) << bGuarded;
        EXPECT_EQ(rec.m_ucSurvivorPawnMoves, 2) << bGuarded;
        EXPECT_EQ(rec.m_ucSurvivorPawnUnblocks, bGuarded ? 2 : 0) << bGuarded;
    }
}

}  // namespace
}  // namespace tarnwick
