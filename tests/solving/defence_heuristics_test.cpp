// The best defence under the heuristics of the problem's preliminary analysis: positions after
// White's first moves of the peer four- and five-movers, each analysed with the heuristics the
// analysis of the whole problem finds (relaxed pass by pass, then without them) and with none.
// The refutations and the verdict are the same; the heuristic passes are reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "core/fen.h"
#include "core/make_move.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/state/move_lists.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "engine/search/main/best_defence.h"
#include "problem/chess_problem.h"
#include "solving/engine_setup.h"
#include "tests/support/directmates.h"

namespace tarnwick {
namespace {

// A set drops the order, so two searches that find the same refutations in a different order
// compare equal.
std::set<std::string> AsText(const std::vector<TMove>& v) {
    std::set<std::string> out;
    for (const TMove& m : v) out.insert(MoveToLongAlgebraic(m));
    return out;
}

// Sets the detection for one scope. m_bWas is initialised before the constructor's body changes
// the setting, and the destructor puts it back even when a failed ASSERT returns from the test.
struct TDetectionSwitch {
    explicit TDetectionSwitch(bool bOn) : m_bWas(IsSpecialHeuristicsDetectionOn()) { SetSpecialHeuristicsDetection(bOn); }
    ~TDetectionSwitch() { SetSpecialHeuristicsDetection(m_bWas); }
    bool m_bWas;
};

TEST(DefenceHeuristics, RefutationsAndVerdictAsWithoutHeuristics) {
    InstallEngineFamilies();
    const auto rows = test::PeerTable();
    int nCompared = 0, nUnderHeuristics = 0, nRelaxed = 0, nDecidedUnderHeuristics = 0;
    double fWith = 0, fWithout = 0;
    for (const auto& row : rows) {
        if (row.m_nMoves < 4 || row.m_nMoves > 5 || row.m_fReferenceSeconds > 2.0) continue;
        TChessProblem source;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(source, history, row.m_sFen, row.m_nMoves, sError)) << sError;
        TChessboard root = *source.GetPosition();
        TMove aMoves[kMoveListCapacity + 8];
        const int nCount = GenerateAllWhiteMoves(root, aMoves);
        int nTried = 0;
        for (int i = 0; i < nCount && nTried < 2; ++i) {
            const std::string sMove = MoveToLongAlgebraic(aMoves[i]);
            const bool bKey = std::find(row.m_keysUci.begin(), row.m_keysUci.end(), sMove) != row.m_keysUci.end();
            // Until one position has been tried, other moves are passed over, except the last in
            // the list. With 30 moves and the key at index 12, indices 0 to 11 are skipped, 12 is
            // tried, and the next usable move after it is the second and last.
            if (!bKey && nTried == 0 && i + 1 < nCount) continue;  // the key's position first
            TChessboard& black = PrepareChild(*source.GetPosition());
            TMove m = aMoves[i];
            if (!MakeWhiteMove(black, m)) continue;
            const std::string sFen = GetFENString(black, false);
            // Keeps positions with Black to move, an empty en passant field and a move clock
            // starting with 0: a FEN ending "b - - 0 1" passes, "b - e3 0 1" does not. Skipped
            // positions do not count towards the two per problem.
            if (sFen.find(" b ") == std::string::npos || sFen.find(" - 0") == std::string::npos) continue;
            ++nTried;
            TBestDefenceOutcome with, without;
            {
                TChessProblem problem;
                // White's first move is already made, so one move fewer is left for the mate.
                ASSERT_TRUE(SetUpDefenceFromFen(problem, sFen, row.m_nMoves - 1, sError)) << sError;
                with = SolveBestDefence(problem, &source);
            }
            {
                // Lives to the end of this block, so the next position's first search has
                // detection as before. Both searches get the same source and a fresh problem; the
                // switch is what sets them apart.
                const TDetectionSwitch off(false);
                TChessProblem problem;
                ASSERT_TRUE(SetUpDefenceFromFen(problem, sFen, row.m_nMoves - 1, sError)) << sError;
                without = SolveBestDefence(problem, &source);
                EXPECT_EQ(without.m_uHeur, 0u);
                EXPECT_EQ(without.m_nHeuristicPasses, 0);
            }
            ASSERT_EQ(with.m_eCompletion, TSearchCompletion::Complete) << with.m_sError;
            ASSERT_EQ(without.m_eCompletion, TSearchCompletion::Complete) << without.m_sError;
            EXPECT_EQ(AsText(with.m_vRefutations), AsText(without.m_vRefutations)) << row.m_sId << " after " << sMove;
            EXPECT_EQ(with.m_ucResult, without.m_ucResult) << row.m_sId << " after " << sMove;
            // After a key no Black reply may refute; the equality above carries this over to the
            // search without heuristics.
            if (bKey) {
                EXPECT_TRUE(with.m_vRefutations.empty()) << row.m_sId << " key " << sMove;
            }
            ++nCompared;
            fWith += with.m_fSeconds;
            fWithout += without.m_fSeconds;
            if (with.m_uHeur != 0) ++nUnderHeuristics;
            if (with.m_nHeuristicPasses > 1) ++nRelaxed;
            // Counts searches settled by heuristic passes alone, with no exhaustive pass needed.
            if (with.m_nHeuristicPasses > 0 && !with.m_bExhaustivePass) ++nDecidedUnderHeuristics;
        }
    }
    std::printf("compared %d, under heuristics %d, relaxed %d, decided before the exhaustive pass %d; %.2f s against %.2f s\n",
                nCompared, nUnderHeuristics, nRelaxed, nDecidedUnderHeuristics, fWith, fWithout);
    // Guards against an empty comparison: the filters above could skip nearly everything, or no
    // search might use heuristics, and the equalities would then prove little.
    EXPECT_GT(nCompared, 20);
    EXPECT_GT(nUnderHeuristics, 0);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The preliminary analysis works on a copy: the problem's heuristics dialog and solutions report
// are not called, and its board stays. No heuristics: a position with Black in check (no White-
// to-move view of it), or the detection switched off.
TEST(DefenceHeuristics, ThePreliminaryAnalysisWorksOnACopy) {
    InstallEngineFamilies();
    TChessProblem source;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(source, history, "8/8/8/8/8/k7/8/4K2R w - - 0 1", 4, sError)) << sError;
    int nDialogs = 0, nReports = 0;
    // Both callbacks are set on the source itself and count into locals, so a call made through a
    // copy of them would show up as well.
    source.Run().m_fnHeuristicsDialog = [&](TChessProblem&, TChessboard&) {
        ++nDialogs;
        return true;
    };
    source.Run().m_fnSolutions = [&](std::uint32_t, const char*, std::uint32_t, const wchar_t*) { ++nReports; };
    const TChessboard before = *source.GetPosition();
    EXPECT_NE(CopyProblemForDefence(source, nullptr), 0u) << "a lone rook's mate gets heuristics";
    EXPECT_EQ(nDialogs, 0);
    EXPECT_EQ(nReports, 0);
    EXPECT_EQ(std::memcmp(before.m_board, source.GetPosition()->m_board, 64), 0);
    {
        // Ends with its block, so the zero expected for the checked position below comes from that
        // position and not from the switch.
        const TDetectionSwitch off(false);
        EXPECT_EQ(CopyProblemForDefence(source, nullptr), 0u);
    }
    TChessProblem checked;
    // The queen on a1 checks the king on a8 along the open a-file.
    ASSERT_TRUE(SetUpDefenceFromFen(checked, "k7/8/1K6/8/8/8/8/Q7 b - - 0 1", 2, sError)) << sError;
    EXPECT_EQ(CopyProblemForDefence(checked, nullptr), 0u) << "Black in check has no White-to-move view";
    const TBestDefenceOutcome outcome = SolveBestDefence(checked);
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_EQ(outcome.m_uHeur, 0u);
    // With no heuristics to try, the exhaustive pass has to give the verdict.
    EXPECT_TRUE(outcome.m_bExhaustivePass);
}

}  // namespace
}  // namespace tarnwick
