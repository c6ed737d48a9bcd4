// The register pass of a later-position run: the White moves the solved problem's register proves
// to mate, each at the first depth of the ladder it is proved at, and nothing where the register
// is not asked (searches of 9 plies or fewer, or a position it does not know as a mate).
#include "solving/register_mates.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/perft.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "core/mate_tests.h"
#include "solving/user_moves.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// A hand-filled register for K+R against the cornered king: the root stored as a mate of a given
// length. The keys are the moves that mate at once or after which every reply is mated at once.
TEST(RegisterPass, KeysAtTheFirstDepthTheRootIsKnownAt) {
    const struct {
        const char* m_szName;
        int m_nMoves;         // the position's moves left (plies 2n - 1)
        int m_nStoredPlies;   // the root's mate stored in the register (0 none)
        int m_nBound;         // the keys' bound (moves); 0 no keys
    } aRows[] = {
        {"an empty register", 7, 0, 0},
        {"known within 11 plies: found at depth 11", 7, 11, 6},
        {"known within 13 plies only: found at depth 13", 7, 13, 7},
        {"a search of 9 plies never asks the register", 5, 9, 0},
    };
    for (const auto& r : aRows) {
        TFenRoot root("k7/8/1K6/8/8/8/8/7R w - - 0 1", r.m_nMoves);
        TAggregatedTemporaryChessboardRegister* pRegister = root.m_problem.EnsureTempRegister();
        ASSERT_NE(pRegister, nullptr);
        pRegister->SetHashSize(0x4000, false);
        TChessboard start = PlainCopy(*root.m_pNode);
        start.m_pParent = nullptr;
        if (r.m_nStoredPlies > 0) pRegister->StoreResult(std::uint16_t(r.m_nStoredPlies), start.m_board, true, 0, 0, 1);
        const TRegisterKeys keys = MatingMovesFromRegister(start, root.m_problem);
        ASSERT_EQ(keys.m_vKeys.size(), keys.m_vMoves.size()) << r.m_szName;
        if (r.m_nBound == 0) {
            EXPECT_TRUE(keys.m_vKeys.empty()) << r.m_szName;
            continue;
        }
        ASSERT_GT(keys.m_vKeys.size(), 1u) << r.m_szName;
        EXPECT_EQ(MoveToUci(keys.m_vKeys.front()), "h1h2") << r.m_szName << ": generation order";
        for (std::size_t i = 0; i < keys.m_vKeys.size(); ++i) {
            const std::string sKey = MoveToUci(keys.m_vKeys[i]);
            EXPECT_EQ(keys.m_vMoves[i], r.m_nBound) << r.m_szName << " " << sKey;
            for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(IsSameMove(keys.m_vKeys[j], keys.m_vKeys[i])) << sKey << " twice";
            // Every key forces a mate in at most two moves here (the register proves nothing more).
            TChessboard after;
            ASSERT_TRUE(MakeGuiMove(start, keys.m_vKeys[i], after)) << sKey;
            const std::vector<TMove> vReplies = GuiLegalMoves(after);
            if (vReplies.empty()) {
                EXPECT_TRUE(IsCheckmated(after)) << sKey;
                continue;
            }
            for (const TMove& reply : vReplies) {
                TChessboard next;
                ASSERT_TRUE(MakeGuiMove(after, reply, next));
                TChessboard probe = next;
                probe.m_pProblem = nullptr;
                EXPECT_TRUE(IsWhiteMateInOne(probe)) << r.m_szName << " " << sKey << " " << MoveToUci(reply);
            }
        }
    }
}

// After the engine's own solve of six-move peer problems (and the root's verdict, which the search
// does not store), whatever the pass claims from what the search stored is a key of the problem.
TEST(RegisterPass, ProvedMovesAreRealKeysAfterASolve) {
    int nChecked = 0, nFound = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves != 6 || row.m_fReferenceSeconds > 0.6 || nChecked >= 3) continue;
        TFenRoot root(row.m_sFen, row.m_nMoves);
        ASSERT_NE(root.m_problem.GetTempRegister(), nullptr) << row.m_sId;
        const TSolveOutcome outcome = SolveProblem(root.m_problem, TSolveRequest{true, 1});
        ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << row.m_sId;
        TChessboard start = PlainCopy(*root.m_pNode);
        start.m_pParent = nullptr;
        // The search stores no verdict for its own root: the pass asks for it first.
        root.m_problem.GetTempRegister()->StoreResult(11, start.m_board, true, 0, 0, 1);
        const TRegisterKeys keys = MatingMovesFromRegister(start, root.m_problem);
        ASSERT_EQ(keys.m_vKeys.size(), keys.m_vMoves.size());
        for (std::size_t i = 0; i < keys.m_vKeys.size(); ++i) {
            const std::string sUci = MoveToUci(keys.m_vKeys[i]);
            EXPECT_TRUE(std::find(row.m_keysUci.begin(), row.m_keysUci.end(), sUci) != row.m_keysUci.end())
                << row.m_sId << " " << sUci;
            EXPECT_LE(keys.m_vMoves[i], row.m_nMoves) << row.m_sId << " " << sUci;
            if (i > 0) {
                EXPECT_LE(keys.m_vMoves[i - 1], keys.m_vMoves[i]);
            }
        }
        nFound += keys.m_vKeys.empty() ? 0 : 1;
        ++nChecked;
    }
    EXPECT_GT(nChecked, 1);
    EXPECT_GT(nFound, 0) << "the register pass never found a key after a solve";
}

}  // namespace
}  // namespace tarnwick
