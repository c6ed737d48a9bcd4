// The forced-SafeMode detector's sea-snake question: with Black down to one mobile piece and the
// White king free, a plan of White's men for the shuttle switches SafeMode on, where none of the
// detector's other rules would. The probe leaves the node, its Heur and HeurParams as they were.
#include "engine/heuristics/seasnake/safe_mode_sea_snake_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "engine/state/heur_params.h"
#include "engine/search/modes/safe_mode_detection.h"
#include "engine/search/modes/safe_mode_mobility.h"
#include "tests/engine/heuristics/solve_with_detection.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// The probe put in for the scope, the detector's previous one back afterwards.
struct TScopedProbe {
    TSafeModeSeaSnakeProbe m_fnSaved = GetSafeModeSeaSnakeProbe();
    explicit TScopedProbe(TSafeModeSeaSnakeProbe fn) { SetSafeModeSeaSnakeProbe(fn); }
    ~TScopedProbe() { SetSafeModeSeaSnakeProbe(m_fnSaved); }
    TScopedProbe(const TScopedProbe&) = delete;
    TScopedProbe& operator=(const TScopedProbe&) = delete;
};

// Black's bishop b8 is its only man with a useful move, the White king c6 has moves, and White
// has three men with a useful move, so the detector's rules for a nearly frozen White (10 to 12)
// are passed over. The knights near the Black king need no job in the plan; a far knight does and
// has none.
TEST(SafeModeSeaSnakeProbe, ForcesOnlyWhereTheShuttlePlanHolds) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        std::uint32_t m_uHeur;
        bool m_bPlan;
    };
    const TRow aRows[] = {
        {"two knights near the king", "kbN5/p7/P1K5/1N6/8/8/8/8 w - - 0 1", 0, true},
        {"a knight beside the White king", "kbN5/p7/P1KN4/8/8/8/8/8 w - - 0 1", 0, true},
        {"the guard-list heuristic on: lifted for the probe", "kbN5/p7/P1K5/2N5/8/8/8/8 w - - 0 1",
         SH_DONTLETFIGUREUNBLOCK, true},
        {"a far knight without a job", "kbN5/p7/P1K5/8/8/8/8/7N w - - 0 1", 0, false},
        {"a bishop without a job", "kbN5/p7/P1K5/8/3B4/8/8/8 w - - 0 1", 0, false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TFenRoot root(r.m_szFen, 8);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        node.Heur = r.m_uHeur;
        node.HeurParams = ComputeHeurParams(node);
        TSquareList LB;
        TSquareList64 LW;
        ASSERT_EQ(CountBlackMenWithUsefulMove(node, &LB), 1);
        ASSERT_EQ(node.m_board[LB.m_squares[0]], BLACK_BISHOP);
        ASSERT_EQ(CountWhiteMenWithUsefulMove(node, &LW), 3);
        ASSERT_TRUE(LW.Contains(std::uint8_t(node.WhiteKingSquare())));
        const TChessboard before = node;
        EXPECT_EQ(ProbeSeaSnakePlanForSafeMode(node), r.m_bPlan);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << "Heur, HeurParams and the board back";
        {
            // Without the probe no rule of the detector forces here.
            const TScopedProbe none(nullptr);
            EXPECT_FALSE(DetectForcedSafeMode(node, 0));
            EXPECT_FALSE(IsSafeModeOn(node));
        }
        const TScopedProbe probe(&ProbeSeaSnakePlanForSafeMode);
        EXPECT_EQ(DetectForcedSafeMode(node, 0), r.m_bPlan);
        EXPECT_EQ(IsSafeModeOn(node), r.m_bPlan);
        EXPECT_EQ(node.Heur, r.m_uHeur);
    }
}

// The probe is asked only where its gate holds: a Black pawn as the one mobile man, or a White
// pawn among White's mobile men, keeps it out; so does a short problem.
TEST(SafeModeSeaSnakeProbe, AskedOnlyBehindItsGate) {
    int nAsked = 0;
    static int* s_pAsked = nullptr;
    s_pAsked = &nAsked;
    const TScopedProbe counting([](TChessboard&) {
        ++*s_pAsked;
        return true;
    });
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nMoves;
        bool m_bAsked;
    };
    const TRow aRows[] = {
        {"the bishop the one mobile man", "kbN5/p7/P1K5/1N6/8/8/8/8 w - - 0 1", 8, true},
        {"too short a problem", "kbN5/p7/P1K5/1N6/8/8/8/8 w - - 0 1", 6, false},
        {"a White pawn free to move", "kbN5/p7/P1K5/1N6/8/8/4P3/8 w - - 0 1", 8, false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TFenRoot root(r.m_szFen, r.m_nMoves);
        root.StartSearch(2);
        nAsked = 0;
        (void)DetectForcedSafeMode(*root.m_pNode, 0);
        EXPECT_EQ(nAsked > 0, r.m_bAsked);
    }
}

// Through a solve with the detection on: the detector asks the probe at the root and the run goes
// on in SafeMode; without the probe it does not. The key is the plain solve's either way.
TEST(SafeModeSeaSnakeProbe, SolveWithTheDetectionRunsInSafeMode) {
    const test_heuristics::TScopedDetection detection;
    const char* szFen = "kbN5/p7/P1K5/1N6/8/8/8/8 w - - 0 1";
    const std::string sPlain = test_heuristics::SolvedKeys(szFen, 8, 4, false, nullptr);
    EXPECT_NE(sPlain, "");
    for (const bool bProbe : {true, false}) {
        SCOPED_TRACE(bProbe ? "with the probe" : "without the probe");
        const TScopedProbe probe(bProbe ? &ProbeSeaSnakePlanForSafeMode : nullptr);
        SetSpecialHeuristicsDetection(true);
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, szFen, 8, sError)) << sError;
        TSolveRequest request;
        request.m_nThreads = 4;
        const TSolveOutcome outcome = SolveProblemWithThreads(problem, request);
        EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
        std::vector<std::string> keys;
        for (const TMove& m : outcome.m_vKeys) keys.push_back(MoveToLongAlgebraic(m));
        std::sort(keys.begin(), keys.end());
        std::string sKeys;
        for (const std::string& k : keys) sKeys += k + " ";
        EXPECT_EQ(sKeys, sPlain);
        EXPECT_EQ(problem.m_bSafeMode != 0, bProbe);
    }
}

}  // namespace
}  // namespace tarnwick
