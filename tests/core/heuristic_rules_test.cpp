/*
 * Plays moves through MakeWhiteMove and MakeBlackMove with the core heuristic rules installed, and
 * calls some of the rules directly. Several tests try the same move twice, with Heur at 0 and with
 * SH_KEEPKINGONTHEEDGE, to show that the verdict belongs to the heuristics and not to chess. The
 * rules hang in a global hook table, which the fixture saves, refills for each test and puts back.
 * The play helpers build the child as a linked copy of the parent, so settings made on the parent
 * beforehand reach the move.
 */
#include "core/heuristic_rules.h"

#include <gtest/gtest.h>

#include "core/make_move.h"
#include "core/mate_tests.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// The rules live in the global hook table: install them for a test and put the table back.
class HeuristicRules : public ::testing::Test {
protected:
    // The table is emptied before the install because InstallCoreHeuristicRules leaves entries
    // that are already set, so a hook left by other code would otherwise stay in place.
    void SetUp() override {
        m_saved = g_heuristicHooks;
        g_heuristicHooks = THeuristicHooks{};
        InstallCoreHeuristicRules();
    }
    // GoogleTest runs this even after a failed ASSERT, so the hooks do not leak into later tests.
    void TearDown() override { g_heuristicHooks = m_saved; }

    // Makes the Black move on a child of node; returns the make-move result.
    static std::int8_t PlayBlack(TChessboard& node, TChessboard& child, int nFrom, int nTo) {
        // The full copy resets a child used before, so one child can serve several plays. The node
        // must outlive it, because the child keeps a pointer to its parent.
        child = node;
        child.m_pParent = &node;
        TMove m = MakeMove(nFrom, nTo);
        return MakeBlackMove(child, m, 0);
    }
    // White's result is 1 for a move made and 0 for a refused one. The separate "hopeless" answer
    // is seen only on the Black side.
    static std::uint8_t PlayWhite(TChessboard& node, TChessboard& child, int nFrom, int nTo) {
        child = node;
        child.m_pParent = &node;
        TMove m = MakeMove(nFrom, nTo);
        return MakeWhiteMove(child, m);
    }

    THeuristicHooks m_saved;
};

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

// The fault mended: K+N against K+B is "hopeless" only as a heuristic verdict. Plain solving
// (Heur 0) keeps the move and finds Nf7 mate.
TEST_F(HeuristicRules, KnightAgainstBishopVerdictOnlyUnderHeuristics) {
    // After Bxh7 White has only a knight left, but Nf7 mates: the king on f8 covers g7 and g8, and
    // Black's own bishop blocks h7.
    TChessboard root = FromFen("5Kbk/7P/8/6N1/8/8/8/8 b - -", 6);
    TChessboard child;
    ASSERT_EQ(PlayBlack(root, child, Sq("g8"), Sq("h7")), MAKE_DONE);
    EXPECT_TRUE(IsWhiteMateInOne(child));
    EXPECT_TRUE(test::ReferenceWhiteMates(child, 1));
    EXPECT_EQ(BlackMaterialStep(child, child.m_lastMove, WHITE_PAWN), THookVerdict::Go);

    // Heur is set on the parent only after the plain checks, and the next play overwrites child,
    // so the mate tests on it have to come first.
    root.Heur = SH_KEEPKINGONTHEEDGE;
    EXPECT_EQ(PlayBlack(root, child, Sq("g8"), Sq("h7")), MAKE_HOPELESS);
}

// Knights only against a queen: under heuristics a capture that does not (nearly) mate is refused;
// in plain chess it is an ordinary move.
TEST_F(HeuristicRules, KnightsOnlyRuleOnlyUnderHeuristics) {
    // The knight takes the rook on d7 without giving check, and Black keeps the queen on b8.
    TChessboard root = FromFen("1q5k/3r4/8/4N3/8/8/8/K7 w - -", 5);
    TChessboard child;
    EXPECT_EQ(PlayWhite(root, child, Sq("e5"), Sq("d7")), 1);
    root.Heur = SH_KEEPKINGONTHEEDGE;
    EXPECT_EQ(PlayWhite(root, child, Sq("e5"), Sq("d7")), 0);
}

TEST_F(HeuristicRules, BareBlackKingNeedsBishopsOfBothColours) {
    TChessboard one = FromFen("7k/8/8/8/8/8/1n6/K1B5 w - -", 5);
    one.Heur = SH_KEEPKINGONTHEEDGE;
    TChessboard child;
    EXPECT_EQ(PlayWhite(one, child, Sq("c1"), Sq("b2")), 0);
    one.Heur = 0;
    EXPECT_EQ(PlayWhite(one, child, Sq("c1"), Sq("b2")), 1);

    // The bishops on c1 and d1 stand on squares of different colours, so the same capture is now
    // accepted and the child is marked as having a bare Black king.
    TChessboard two = FromFen("7k/8/8/8/8/8/1n6/K1BB4 w - -", 5);
    two.Heur = SH_KEEPKINGONTHEEDGE;
    ASSERT_EQ(PlayWhite(two, child, Sq("c1"), Sq("b2")), 1);
    EXPECT_TRUE(child.m_shPositionTraits & TRAIT_BLACK_ONLY_KING);
}

TEST_F(HeuristicRules, OneColourModes) {
    TChessboard b = FromFen("7k/8/8/8/8/6N1/4P3/K7 w - -", 5);
    // The mode bits are cleared before the new mode is set; otherwise going from 1 to 2 would
    // leave both bits on. Mode 1 accepts light squares and mode 2 dark ones. A square is light
    // when file plus rank, counted from 0, is odd: h1 gives 7 + 0.
    b.m_ucLineState = std::uint8_t((b.m_ucLineState & ~LINE_STATE_ONE_COLOR_MASK) | 1);
    EXPECT_EQ(WhiteOneColorStep(b, MakeMove(Sq("g3"), Sq("h1"))), THookVerdict::Go);      // light
    EXPECT_EQ(WhiteOneColorStep(b, MakeMove(Sq("g3"), Sq("e4"))), THookVerdict::Go);      // light
    EXPECT_EQ(WhiteOneColorStep(b, MakeMove(Sq("a1"), Sq("b2"))), THookVerdict::Refuse);  // dark
    // The knight was allowed onto e4 just above, so the target square alone does not decide: the
    // pawn's double step is refused in this mode too.
    EXPECT_EQ(WhiteOneColorStep(b, MakeMove(Sq("e2"), Sq("e4"))), THookVerdict::Refuse);  // double step
    EXPECT_EQ(WhiteOneColorStep(b, MakeMove(Sq("e2"), Sq("e3"))), THookVerdict::Refuse);  // e3 is dark
    b.m_ucLineState = std::uint8_t((b.m_ucLineState & ~LINE_STATE_ONE_COLOR_MASK) | 2);
    EXPECT_EQ(WhiteOneColorStep(b, MakeMove(Sq("e2"), Sq("e3"))), THookVerdict::Go);
    EXPECT_EQ(WhiteOneColorStep(b, MakeMove(Sq("e2"), Sq("e4"))), THookVerdict::Refuse);
    EXPECT_EQ(WhiteOneColorStep(b, MakeMove(Sq("g3"), Sq("h1"))), THookVerdict::Refuse);
}

// Verdict A after a Black king move, with the material watched (Black has only the king).
TEST_F(HeuristicRules, KingAndPawnVerdicts) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szFrom;
        const char* m_szTo;
        bool m_bHopeless;
    };
    // The last two cases differ in the colour of the bishop. h8 is dark, so the bishop on c1 can
    // control it and the one on f1 cannot.
    const TCase aCases[] = {
        {"king in front of a b-pawn", "8/8/2k5/8/1P6/8/8/4K3 b - -", "c6", "b5", true},
        {"king beside an advanced pawn, White king supporting", "8/8/2k5/8/1P6/2K5/8/8 b - -", "c6", "d6", false},
        {"h-pawn, bishop not controlling h8, king reaches g8", "8/6k1/8/7P/8/8/8/3K1B2 b - -", "g7", "g8", true},
        {"h-pawn, bishop controlling h8", "8/6k1/8/7P/8/8/8/2BK4 b - -", "g7", "g8", false},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.m_szName);
        TChessboard root = FromFen(c.m_szFen, 6);
        // Nothing is captured in these moves, so the bare-king trait is set by hand on the root
        // and reaches the child with the copy.
        root.m_shPositionTraits |= TRAIT_BLACK_ONLY_KING;
        TChessboard child;
        EXPECT_EQ(PlayBlack(root, child, Sq(c.m_szFrom), Sq(c.m_szTo)), MAKE_DONE);  // plain: no verdict
        root.Heur = SH_KEEPKINGONTHEEDGE;
        EXPECT_EQ(PlayBlack(root, child, Sq(c.m_szFrom), Sq(c.m_szTo)), c.m_bHopeless ? MAKE_HOPELESS : MAKE_DONE);
    }
}

// Verdict B on nodes after a Black move (called directly, White to move, five plies left).
TEST_F(HeuristicRules, MaterialVerdicts) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        TPieceCode m_ucCaptured;
        bool m_bHopeless;
        bool m_bWatched;
    };
    // The verdict and the watch flag are independent: the first case is hopeless but not watched,
    // the second watched but not hopeless, and the third both.
    const TCase aCases[] = {
        {"two knights against a bare king in the middle", "8/8/3k4/8/8/2NN4/8/K7 w - -", BLACK_ROOK, true, false},
        {"two knights, king on the edge right after a capture", "3k4/8/8/8/8/2NN4/8/K7 w - -", BLACK_ROOK, false, true},
        {"lone knight against king and a pawn off the rook files", "8/8/3k4/3p4/8/2N5/8/K7 w - -", BLACK_ROOK, true, true},
        {"lone knight against king and an h-pawn, king on the h-file", "7k/7p/8/8/8/2N5/8/K7 w - -", BLACK_ROOK, false,
         true},
        {"no pieces, pawns too slow", "8/8/3k4/8/8/8/P7/K7 w - -", BLACK_ROOK, false, false},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.m_szName);
        TChessboard b = FromFen(c.m_szFen, 5);
        b.Heur = SH_KEEPKINGONTHEEDGE;
        // No move is made on the board. The captured man is passed in by hand, and the material
        // that counts is what the FEN already shows.
        const THookVerdict v = BlackMaterialStep(b, MakeMove(0, 0), c.m_ucCaptured);
        EXPECT_EQ(v == THookVerdict::Hopeless, c.m_bHopeless);
        // The flag is read before Heur is cleared, because the rule then runs a second time on the
        // same node.
        EXPECT_EQ((b.m_usNodeFlags & NODE_MATERIAL_WATCHED) != 0, c.m_bWatched);
        b.Heur = 0;
        EXPECT_EQ(BlackMaterialStep(b, MakeMove(0, 0), c.m_ucCaptured), THookVerdict::Go);
    }
}

TEST_F(HeuristicRules, InstallKeepsEntriesAlreadySet) {
    g_heuristicHooks = THeuristicHooks{};
    auto fnOther = [](TChessboard&, const TMove&, TPieceCode) { return THookVerdict::Go; };
    // SetUp has already filled the table, so it is emptied first. One foreign entry is then set,
    // and the install must keep it and still fill the others, such as the White capture step.
    g_heuristicHooks.fnBlackMaterialStep = fnOther;
    InstallCoreHeuristicRules();
    // The plus turns the captureless lambda into a plain function pointer, which can be compared
    // with the table entry.
    EXPECT_EQ(g_heuristicHooks.fnBlackMaterialStep, +fnOther);
    EXPECT_EQ(g_heuristicHooks.fnWhiteCaptureStep, &WhiteCaptureStep);
}

TEST_F(HeuristicRules, PrecalculatedDataFlagIsClearedWithoutTables) {
    TChessboard b = FromFen("7k/8/8/8/8/8/1n6/K1BB4 w - -", 5);
    b.m_shPositionTraits |= TRAIT_PRECALCULATED_DATA;
    TChessboard child;
    ASSERT_EQ(PlayWhite(b, child, Sq("c1"), Sq("b2")), 1);
    // The child starts as a copy of b with the trait set, so its absence here is the work of
    // MakeWhiteMove.
    EXPECT_FALSE(child.m_shPositionTraits & TRAIT_PRECALCULATED_DATA);
}

}  // namespace
}  // namespace tarnwick
