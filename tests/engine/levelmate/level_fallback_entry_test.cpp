// Tuple-free steps of the level node: the fallback's entry test on Black's officers and the
// queen-capture test of the wide pass levels, on lines played from a root.
#include "engine/levelmate/level_steps.h"
#include "engine/forcedmate/level_predicates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/make_move.h"
#include "core/heuristic_flags.h"
#include "engine/state/heur_params.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Sq(const char* s) { return (s[0] - 'a') + 8 * (s[1] - '1'); }

// Plays from-to pairs (White first) into the root's node stack and returns the last node.
TChessboard& Play(TChessboard& root, const std::vector<const char*>& line) {
    TChessboard* p = &root;
    for (std::size_t k = 0; k < line.size(); ++k) {
        TChessboard& child = PrepareChild(*p);
        TMove m = MakeMove(Sq(line[k]), Sq(line[k] + 2));
        const int r = k % 2 == 0 ? int(MakeWhiteMove(child, m)) : int(MakeBlackMove(child, m, 0));
        EXPECT_EQ(r, 1) << line[k];
        p = &child;
    }
    return *p;
}

TEST(LevelSteps, BlackOfficersGoneOrHemmedIn) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szCapture;  // White's capture that makes the child
        bool m_bExpected;
    };
    const TCase aCases[] = {
        {"the last officer taken", "k7/8/8/8/8/2n5/8/K1R5 w - - 0 1", "c1c3", true},
        {"a pawn taken: never", "k7/8/8/8/8/2p5/8/K1R5 w - - 0 1", "c1c3", false},
        {"a free rook remains", "k6r/8/8/8/8/2n5/8/K1R5 w - - 0 1", "c1c3", false},
        {"a bishop hemmed in by a pawn that cannot move", "k6b/6p1/6P1/8/8/2n5/8/K1R5 w - - 0 1", "c1c3", true},
        {"a bishop hemmed in by a pawn that can move", "k6b/6p1/8/8/8/2n5/8/K1R5 w - - 0 1", "c1c3", false},
        {"a knight whose jumps all hold Black pawns", "kn6/3p4/p1p5/8/8/2r5/8/K1R5 w - - 0 1", "c1c3", true},
        {"a knight with a free jump", "kn6/3p4/p7/8/8/2r5/8/K1R5 w - - 0 1", "c1c3", false},
    };
    for (const TCase& c : aCases) {
        TFenRoot root(c.m_szFen, 3);
        root.StartSearch(1);
        TChessboard& child = Play(*root.m_pNode, {c.m_szCapture});
        EXPECT_EQ(levelmate::AreBlackPiecesGoneOrBlocked(child), c.m_bExpected) << c.m_szName;
    }
}

TEST(LevelSteps, QueenCaptureOfTheLastWhiteMove) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        std::vector<const char*> m_vLine;  // White's move, Black's reply
        bool m_bExpected;
    };
    const TCase aCases[] = {
        {"the queen taken", "k7/8/8/8/2q5/8/8/K1R5 w - - 0 1", {"c1c4", "a8b8"}, true},
        {"a rook taken", "k7/8/8/8/2r5/8/8/K1R5 w - - 0 1", {"c1c4", "a8b8"}, false},
        {"a quiet move", "k7/8/8/8/2q5/8/8/K1R5 w - - 0 1", {"c1d1", "a8b8"}, false},
    };
    for (const TCase& c : aCases) {
        TFenRoot root(c.m_szFen, 3);
        root.StartSearch(1);
        const TChessboard& node = Play(*root.m_pNode, c.m_vLine);
        EXPECT_EQ(IsQueenCaptureProbeDue(node), c.m_bExpected) << c.m_szName;
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The bound-9 ladder judges a checking Black queen with the reduced heuristics: under the rook
// sweep only rook captors count, but a pass that drops every heuristic counts the pawn again and
// takes the deeper rung. gxh3 and Rb8 mate here, so either rung finds the mate and its length
// tells which one ran. At 13 plies the deeper rung would search the whole node: it stops four
// plies short of it.
TEST(LevelSteps, LadderJudgesTheQueenCheckWithTheReducedHeuristics) {
    struct TCase {
        const char* m_szName;
        int m_nMoves;
        std::int8_t m_cVerify;
        int m_nLength;
    };
    const TCase aCases[] = {
        {"every heuristic dropped: the pawn captor counts", 9, 0, 13},
        {"rook sweep kept: no rook captor, the check rung", 9, 1, 11},
        {"the deeper rung at 13 plies: kept four plies short", 7, 0, 9},
        {"the check rung at 13 plies: kept short as well", 7, 1, 9},
    };
    for (const TCase& c : aCases) {
        TFenRoot root("7k/R7/8/8/8/7q/6P1/1R5K w - - 0 1", c.m_nMoves);
        root.StartSearch(1);
        TChessboard& node = *root.m_pNode;
        node.Heur = SH_SWEEPINGWHITEROOK;
        node.HeurParams = ComputeHeurParams(node);
        const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
        EXPECT_EQ(levelmate::RunQuickerMateLadder(node, 9, c.m_cVerify, 17, levelmate::TLevelRepetition{}), c.m_nLength)
            << c.m_szName;
        EXPECT_EQ(node.Heur, uHeur) << c.m_szName;
        EXPECT_EQ(node.HeurParams, uParams) << c.m_szName;
    }
}

}  // namespace
}  // namespace tarnwick
