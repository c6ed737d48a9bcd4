// The register pass of a later-position run: after a solve has filled the problem's register, the
// White moves it proves to mate are real keys (the reference solver agrees) with a true bound,
// and with an empty register nothing is claimed.
#include "solving/register_mates.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/perft.h"
#include "engine/search/main/solve.h"
#include "solving/user_moves.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

TEST(RegisterPass, ProvedMovesAreRealKeysWithinTheirBound) {
    int nChecked = 0, nFound = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves < 2 || row.m_nMoves > 3 || row.m_fReferenceSeconds > 0.5 || nChecked >= 25) continue;
        TFenRoot root(row.m_sFen, row.m_nMoves);
        TAggregatedTemporaryChessboardRegister* pRegister = root.m_problem.GetTempRegister();
        ASSERT_NE(pRegister, nullptr) << row.m_sId;
        TChessboard start = PlainCopy(*root.m_pNode);
        start.m_pParent = nullptr;
        // Nothing solved yet: only a mate at once is proved (it needs no register).
        const TRegisterKeys before = MatingMovesFromRegister(start, *pRegister);
        for (std::size_t i = 0; i < before.m_vKeys.size(); ++i) {
            TChessboard after;
            ASSERT_TRUE(MakeGuiMove(start, before.m_vKeys[i], after));
            EXPECT_TRUE(IsCheckmated(after)) << row.m_sId;
            EXPECT_EQ(before.m_vMoves[i], 1) << row.m_sId;
        }
        const TSolveOutcome outcome = SolveProblem(root.m_problem, TSolveRequest{true, 1});
        ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << row.m_sId;
        const TRegisterKeys keys = MatingMovesFromRegister(start, *pRegister);
        ASSERT_EQ(keys.m_vKeys.size(), keys.m_vMoves.size());
        for (std::size_t i = 0; i < keys.m_vKeys.size(); ++i) {
            const std::string sUci = MoveToUci(keys.m_vKeys[i]);
            EXPECT_TRUE(std::find(row.m_keysUci.begin(), row.m_keysUci.end(), sUci) != row.m_keysUci.end())
                << row.m_sId << " " << sUci;
            // The bound holds: White mates within that many moves with this first move.
            TChessboard node = PlainCopy(*root.m_pNode);
            node.m_pParent = nullptr;
            const std::vector<TMove> vWithin = test::ReferenceMatingKeys(node, keys.m_vMoves[i]);
            EXPECT_TRUE(std::any_of(vWithin.begin(), vWithin.end(), [&](const TMove& m) { return IsSameMove(m, keys.m_vKeys[i]); }))
                << row.m_sId << " " << sUci << " within " << keys.m_vMoves[i];
            if (i > 0) {
                EXPECT_LE(keys.m_vMoves[i - 1], keys.m_vMoves[i]);
            }
        }
        nFound += keys.m_vKeys.empty() ? 0 : 1;
        ++nChecked;
    }
    EXPECT_GT(nChecked, 5);
    EXPECT_GT(nFound, 0) << "the register pass never found a key after a solve";
}

}  // namespace
}  // namespace tarnwick
