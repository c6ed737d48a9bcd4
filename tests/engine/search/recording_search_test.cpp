// The mating-move recording search: on a result of 1 the thread's channel holds a first move of
// a real mate (checked against the reference solver's keys); it never takes a mate from the
// register; a stale move of an earlier search is never reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/make_move.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/fen_root.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

struct TRecordingRoot : TFenRoot {
    TRecordingRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) {
        StartSearch(2);
    }
    TSearchStatePlain& Td() { return ThreadState(*m_pNode); }
    TSearchResult Record() { return FindMate<false, 0, true>(*m_pNode, true); }
};

TEST(RecordingSearch, RecordsAKeyOfEveryPeerProblem) {
    const auto rows = test::PeerTable();
    int nChecked = 0;
    for (const auto& row : rows) {
        if (row.m_nMoves > 3) continue;
        TRecordingRoot root(row.m_sFen, row.m_nMoves);
        root.Td().m_RecordedMatingMove = MakeMove(1, 2);  // stale
        const TSearchResult r = root.Record();
        ASSERT_EQ(r == RESULT_MATE, !row.m_keysUci.empty()) << row.m_sId;
        const std::string sRecorded = MoveToLongAlgebraic(root.Td().m_RecordedMatingMove);
        if (r == RESULT_MATE) {
            EXPECT_NE(std::find(row.m_keysUci.begin(), row.m_keysUci.end(), sRecorded), row.m_keysUci.end())
                << row.m_sId << " recorded " << sRecorded;
        } else {
            EXPECT_EQ(root.Td().m_RecordedMatingMove.m_from, root.Td().m_RecordedMatingMove.m_to) << row.m_sId;
        }
        ++nChecked;
    }
    EXPECT_GT(nChecked, 50);
}

TEST(RecordingSearch, EdgeCases) {
    {  // One ply: the mate in one, castling as the king's move with promotion byte 0.
        TRecordingRoot root("8/8/8/8/8/8/5Q2/1k2K2R w K - 0 1", 1);
        ASSERT_EQ(root.Record(), RESULT_MATE);
        EXPECT_EQ(MoveToLongAlgebraic(root.Td().m_RecordedMatingMove), "e1g1");
        EXPECT_EQ(root.Td().m_RecordedMatingMove.m_promotion, 0);
    }
    {  // A quiet key: every reply answered by ordinary searches, the key recorded.
        TRecordingRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);
        ASSERT_EQ(root.Record(), RESULT_MATE);
        EXPECT_EQ(MoveToLongAlgebraic(root.Td().m_RecordedMatingMove), "a7f2");
    }
    {  // The register already says mate: the node still searches and records its key.
        TRecordingRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 5);
        root.m_pNode->m_nMoves = 3;
        RegisterStoreResult(*root.m_pNode, 3, true);
        ASSERT_EQ(RegisterFindResult(*root.m_pNode, 3), RESULT_MATE);
        root.Td().m_RecordedMatingMove = TMove{};
        ASSERT_EQ(root.Record(), RESULT_MATE);
        EXPECT_EQ(MoveToLongAlgebraic(root.Td().m_RecordedMatingMove), "a7f2");
    }
    {  // No mate: the stale move of an earlier search is gone.
        TRecordingRoot root("8/8/8/8/8/8/8/k1K5 w - - 0 1", 2);
        root.Td().m_RecordedMatingMove = MakeMove(2, 10);
        EXPECT_EQ(root.Record(), RESULT_NO_MATE);
        EXPECT_EQ(root.Td().m_RecordedMatingMove.m_from, 0);
        EXPECT_EQ(root.Td().m_RecordedMatingMove.m_to, 0);
    }
    {  // The only mate is an en-passant capture (Black has just played d7-d5; exd6 opens the
       // fifth rank for the rook): its fourth byte reads 1.
        TRecordingRoot root("5B1N/8/8/R2pP2k/8/5KP1/8/8 w - d6 0 1", 1);
        ASSERT_EQ(root.Record(), RESULT_MATE);
        EXPECT_EQ(MoveToLongAlgebraic(root.Td().m_RecordedMatingMove), "e5d6");
        EXPECT_EQ(root.Td().m_RecordedMatingMove.m_score, 1);
    }
}

}  // namespace
}  // namespace tarnwick
