// The window's make-moves: the engine's bookkeeping of the node without its verdicts on the line.
// Under active heuristics the engine refuses a knight's capture that cannot mate, a bare Black
// king against bishops of one colour, and answers "hopeless" where White can no longer mate; the
// window's forms make every such move, and refuse what chess refuses.
#include <gtest/gtest.h>

#include "core/heuristic_flags.h"
#include "core/heuristic_rules.h"
#include "core/make_move.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

class GuiMakeMoves : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = g_heuristicHooks;
        g_heuristicHooks = THeuristicHooks{};
        InstallCoreHeuristicRules();
    }
    void TearDown() override { g_heuristicHooks = m_saved; }
    THeuristicHooks m_saved;
};

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

TEST_F(GuiMakeMoves, WhiteMovesTheEngineRefusesUnderHeuristics) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szFrom;
        const char* m_szTo;
        bool m_bBareKing;
    } aCases[] = {
        {"knights only against a queen", "1q5k/3r4/8/4N3/8/8/8/K7 w - -", "e5", "d7", false},
        {"bare Black king against one bishop", "7k/8/8/8/8/8/1n6/K1B5 w - -", "c1", "b2", true},
    };
    for (const auto& c : aCases) {
        TChessboard root = FromFen(c.m_szFen, 5);
        root.Heur = SH_KEEPKINGONTHEEDGE;
        TChessboard engine = root, gui = root;
        engine.m_pParent = gui.m_pParent = &root;
        TMove m1 = MakeMove(Sq(c.m_szFrom), Sq(c.m_szTo)), m2 = m1;
        EXPECT_EQ(MakeWhiteMove(engine, m1), 0) << c.m_szName;
        ASSERT_TRUE(MakeWhiteMoveForGui(gui, m2)) << c.m_szName;
        EXPECT_EQ(gui.m_board[Sq(c.m_szTo)], root.m_board[Sq(c.m_szFrom)]) << c.m_szName;
        EXPECT_EQ(gui.m_nMoves, root.m_nMoves - 1) << c.m_szName;
        EXPECT_EQ((gui.m_shPositionTraits & TRAIT_BLACK_ONLY_KING) != 0, c.m_bBareKing) << c.m_szName;
    }
    // What chess refuses stays refused: the king stepping into check.
    TChessboard root = FromFen("7k/8/8/8/8/8/1r6/K7 w - -", 5);
    TChessboard gui = root;
    gui.m_pParent = &root;
    TMove m = MakeMove(Sq("a1"), Sq("a2"));
    EXPECT_FALSE(MakeWhiteMoveForGui(gui, m));
}

TEST_F(GuiMakeMoves, BlackMovesAreNeverHopeless) {
    // White's last knight taken: under heuristics the engine calls the line hopeless.
    TChessboard root = FromFen("7k/8/8/8/8/8/1n6/K2N4 b - -", 6);
    root.Heur = SH_KEEPKINGONTHEEDGE;
    TChessboard engine = root;
    engine.m_pParent = &root;
    TMove take = MakeMove(Sq("b2"), Sq("d1"));
    EXPECT_EQ(MakeBlackMove(engine, take, 0), MAKE_HOPELESS);
    for (const bool bReplay : {false, true}) {
        TChessboard gui = root;
        gui.m_pParent = &root;
        TMove m = MakeMove(Sq("b2"), Sq("d1"));
        EXPECT_TRUE(bReplay ? MakeBlackMoveForReplay(gui, m, 0) : MakeBlackMoveForGui(gui, m, 0));
        EXPECT_EQ(gui.m_board[Sq("d1")], BLACK_KNIGHT);
        EXPECT_EQ(gui.m_nWhiteKnights, 0);
        EXPECT_EQ(gui.m_nMoves, root.m_nMoves - 1);
    }
    // The Black king may not step into check, whatever the flag says.
    TChessboard kings = FromFen("7k/8/8/8/8/8/8/K5R1 b - -", 6);
    TChessboard child = kings;
    child.m_pParent = &kings;
    TMove m = MakeMove(Sq("h8"), Sq("g8"));
    EXPECT_FALSE(MakeBlackMoveForGui(child, m, 1));
}

}  // namespace
}  // namespace tarnwick
