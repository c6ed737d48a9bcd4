// The sea snake one move deep: the root shows no shuttling piece, a White first move brings it
// about, and the moves that do are kept to lead the root's list.
#include "engine/heuristics/seasnake/sea_snake_key_move.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/heuristics/seasnake/sea_snake_candidates.h"
#include "engine/heuristics/seasnake/sea_snake_detection.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"
#include "tests/engine/heuristics/search_root.h"
#include "tests/engine/heuristics/solve_with_detection.h"

namespace tarnwick {
namespace {

using test_heuristics::SolvedKeys;
using test_heuristics::TScopedDetection;

using test_heuristics::TSearchRoot;

std::string KeptMoves(TSearchRoot& r) {
    std::string s;
    for (int i = 0; i < r.Td().m_nSeaSnakeKeyMoves; ++i)
        s += MoveToLongAlgebraic(r.Td().m_aSeaSnakeKeyMoves[std::size_t(i)]) + " ";
    return s;
}

bool SearchKeyMoves(TChessboard& node) {
    TMove aMoves[kMaxMovesPerNode];
    const int n = GenerateWhiteMoveList(node, aMoves);
    return FindSeaSnakeKeyMove(node, n, aMoves);
}

// Roots without a pattern where one White pawn move blocks Black's last free pawn or closes the
// shuttling bishop's other diagonal: that move, and only that one, is kept.
struct TKeyCase {
    const char* m_szFen;
    const char* m_szKept;
};
const TKeyCase kKeyCases[] = {
    {"6k1/b7/4KP1P/2Pp4/8/3P4/8/8 w - -", "d3d4 "},
    {"6k1/b7/4KP1P/2Pp4/8/8/3P4/8 w - -", "d2d4 "},
    {"6k1/b7/4KP2/2Pp3P/3P4/8/8/8 w - -", "h5h6 "},
    {"1b2k3/8/5P2/2PP4/2K5/8/8/8 w - -", "d5d6 "},
    {"1b2k3/8/3P1P2/8/2PK4/8/8/8 w - -", "c4c5 "},
};

TEST(SeaSnakeKeyMove, KeepsTheMoveAfterWhichThePatternAppears) {
    for (const TKeyCase& c : kKeyCases) {
        TSearchRoot r(c.m_szFen, 17);
        ASSERT_TRUE(DetectSeaSnake(r.m_node).m_record.IsVoid()) << c.m_szFen << ": the root itself shows no pattern";
        r.m_node.Heur = SH_DONTLETFIGUREUNBLOCK | SH_3MOVESTOMATE;
        const TChessboard before = r.m_node;
        ASSERT_TRUE(SearchKeyMoves(r.m_node)) << c.m_szFen;
        EXPECT_EQ(std::memcmp(&before, &r.m_node, sizeof before), 0) << c.m_szFen << ": Heur and board as they came";
        EXPECT_EQ(KeptMoves(r), c.m_szKept) << c.m_szFen;
        EXPECT_FALSE(r.Td().m_SeaSnake.IsVoid()) << "the kept pattern is in the thread data";
        EXPECT_EQ(r.Td().m_SeaSnake.m_ManCode, BLACK_BISHOP);
    }
}

TEST(SeaSnakeKeyMove, GatesThatCloseBeforeAnyMoveIsTried) {
    {
        // Too few plies for the walk.
        TSearchRoot r(kKeyCases[0].m_szFen, 14);
        EXPECT_FALSE(SearchKeyMoves(r.m_node));
        EXPECT_EQ(r.Td().m_nSeaSnakeKeyMoves, 0);
    }
    {
        // Queens and rooks only beside the kings: never a pattern, however they move.
        TSearchRoot r("6k1/r7/4K3/8/8/8/1Q6/8 w - -", 19);
        EXPECT_FALSE(SearchKeyMoves(r.m_node));
        EXPECT_FALSE(SelectSeaSnakeFirstMove(r.m_node));
    }
}

TEST(SeaSnakeKeyMove, TakingBackWhitesQuietMoveIsNeverAKey) {
    // With the pattern on the board every king step that keeps it is kept; after Kd6-e6 Bb8-a7
    // the step back to d6 only undoes White's move and is passed over.
    TSearchRoot r("1b4k1/8/3K1P1P/2Pp4/3P4/8/8/8 w - -", 21);
    TChessboard child, grand;
    CopyChild(child, r.m_node);
    TMove w = MakeMove(String2Square("d6"), String2Square("e6"));
    ASSERT_TRUE(MakeWhiteMove(child, w));
    CopyChild(grand, child);
    TMove b = MakeMove(String2Square("b8"), String2Square("a7"));
    ASSERT_EQ(MakeBlackMove(grand, b, 0), MAKE_DONE);
    const bool bFound = SearchKeyMoves(grand);
    ASSERT_TRUE(bFound);
    const std::string sKept = KeptMoves(r);
    EXPECT_EQ(sKept.find("e6d6"), std::string::npos) << sKept;
    EXPECT_NE(sKept.find("e6"), std::string::npos) << "other king steps stay: " << sKept;
    // The same position as a root of its own has no move to take back: d6 is kept there.
    TSearchRoot fresh("6k1/b7/4KP1P/2Pp4/3P4/8/8/8 w - -", 19);
    ASSERT_TRUE(SearchKeyMoves(fresh.m_node));
    EXPECT_NE(KeptMoves(fresh).find("e6d6"), std::string::npos) << KeptMoves(fresh);
}

TEST(SeaSnakeKeyMove, TheRootRuleSetsTheHeuristicAndPutsTheKeyFirst) {
    TSearchRoot r("6k1/b7/4KP1P/2Pp4/8/8/3P4/8 w - -", 17);
    ApplySeaSnakeDetection(r.m_node);
    ASSERT_NE(r.m_node.Heur & SH_SEASNAKE, 0u);
    TMove aMoves[kMaxMovesPerNode];
    const int n = GenerateWhiteMoveList(r.m_node, aMoves);
    std::vector<TMove> vAll(aMoves, aMoves + n);
    ASSERT_EQ(PutSeaSnakeKeyMovesFirst(r.m_node, aMoves, n), 1);
    EXPECT_EQ(MoveToLongAlgebraic(aMoves[0]), "d2d4");
    // Order only: the same moves, none lost.
    auto Less = [](const TMove& a, const TMove& b) { return std::tie(a.m_from, a.m_to, a.m_promotion) < std::tie(b.m_from, b.m_to, b.m_promotion); };
    std::vector<TMove> vAfter(aMoves, aMoves + n);
    std::sort(vAll.begin(), vAll.end(), Less);
    std::sort(vAfter.begin(), vAfter.end(), Less);
    EXPECT_TRUE(std::equal(vAll.begin(), vAll.end(), vAfter.begin(), [](const TMove& a, const TMove& b) {
        return a.m_from == b.m_from && a.m_to == b.m_to && a.m_promotion == b.m_promotion;
    }));
}

// The solve as the command line runs it, plain and with --heuristics on.
TEST(SeaSnakeKeyMoveSolve, TheKeyFoundOneMoveDeepKeepsTheKeys) {
    const TScopedDetection scoped;
    const char* szFen = "6k1/b7/4KP2/2Pp3P/3P4/8/8/8 w - - 0 1";
    const std::string sPlain = SolvedKeys(szFen, 9, 3, false, nullptr);
    ASSERT_NE(sPlain.find("h5h6"), std::string::npos) << sPlain;
    std::uint32_t uHeur = 0;
    EXPECT_EQ(SolvedKeys(szFen, 9, 3, true, &uHeur), sPlain);
    EXPECT_NE(uHeur & SH_SEASNAKE, 0u) << "the key-move search must find the pattern after h5-h6";
}

// A trial move that gives check (Bf1-g2+ here) is asked whether White threatens mate with Black
// still in check. That question walked the checking bishop off the board and wrote into the node
// past its squares, and the run then died; the root stays whole and the key is the plain one.
TEST(SeaSnakeKeyMoveSolve, ACheckingTrialMoveLeavesTheRootWhole) {
    const char* szFen = "k7/p1K5/p7/4B1r1/8/8/8/5B2 w - - 0 1";
    {
        TSearchRoot r(szFen, 17);
        const TChessboard before = r.m_node;
        (void)SearchKeyMoves(r.m_node);
        EXPECT_EQ(std::memcmp(before.m_board, r.m_node.m_board, sizeof before.m_board), 0);
        EXPECT_EQ(r.m_node.m_pProblem, before.m_pProblem);
    }
    const TScopedDetection scoped;
    for (const int nThreads : {1, 2}) EXPECT_EQ(SolvedKeys(szFen, 9, nThreads, true, nullptr), "f1h3 ") << nThreads;
}

// A king walk: the bishop shuttles a7-b8 while the White king steps to e6 and leaves Black to
// move (the only key); the detection sees the pattern at the root and the keys stay.
TEST(SeaSnakeKingWalkSolve, DetectedAtTheRootAndTheKeyKept) {
    const TScopedDetection scoped;
    const char* szFen = "6k1/b7/3K1P1P/2Pp4/3P4/8/8/8 w - - 0 1";
    const std::string sPlain = SolvedKeys(szFen, 8, 1, false, nullptr);
    EXPECT_EQ(sPlain, "d6e6 ");
    for (const int nThreads : {1, 4}) {
        std::uint32_t uHeur = 0;
        EXPECT_EQ(SolvedKeys(szFen, 8, nThreads, true, &uHeur), sPlain) << "threads " << nThreads;
        EXPECT_NE(uHeur & SH_SEASNAKE, 0u);
    }
}

}  // namespace
}  // namespace tarnwick
