// Register analyses of the user interface.
#include "engine/search/stores/node_register_analyses.h"

#include <gtest/gtest.h>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

struct TEngineFirst {
    TEngineFirst() { InstallSearchEngine(); }
};

class RegisterAnalyses : public testing::Test, protected TEngineFirst {
protected:
    void SetUpFen(const char* szFen, int nMoves) {
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(m_problem, m_history, szFen, nMoves, sError)) << sError;
        m_pRegister = m_problem.EnsureTempRegister();
        m_pRegister->SetHashSize(0x4000, false);
    }
    TChessProblem m_problem;
    TRootHistory m_history;
    TAggregatedTemporaryChessboardRegister* m_pRegister = nullptr;
};

TEST_F(RegisterAnalyses, MatingMovesAndAdmission) {
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 6);
    TChessboard& root = *m_problem.GetPosition();
    // The first move in generation order that mates or leaves only replies mated at once.
    auto forcesMate = [&](const TMove& move) {
        TChessboard c = root;
        c.m_pParent = &root;
        TMove mm = move;
        return MakeWhiteMove(c, mm) && BruteAllRepliesAllowMateInOne(c);
    };
    TMove m{};
    FindWhiteMoveMatingByRegisters(root, &m, 0);
    EXPECT_EQ(MoveText(m), "h1h2");
    EXPECT_TRUE(forcesMate(m));
    // Not known to the register yet: the collecting form gives nothing.
    TMove aList[8];
    std::uint8_t nCount = 9;
    CollectWhiteMovesMatingByRegisters(root, &m, aList, &nCount);
    EXPECT_EQ(nCount, 0);
    m_pRegister->StoreResult(root.m_nMoves, root, true);
    EXPECT_TRUE(IsMateKnownToTemporaryRegister(root));
    TMove aAll[kMaxMovesPerNode];
    CollectWhiteMovesMatingByRegisters(root, &m, aAll, &nCount);
    ASSERT_GT(nCount, 1);
    for (std::uint8_t i = 0; i < nCount; ++i) EXPECT_TRUE(forcesMate(aAll[i])) << MoveText(aAll[i]);
    EXPECT_TRUE(IsSameMove(m, aAll[0]));
    // Nine plies at the root: never a move.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5);
    const TMove none = FindWhiteMoveMatingByRegisters(*m_problem.GetPosition(), nullptr, 0);
    EXPECT_EQ(none.m_from, none.m_to);
}

TEST(RegisterAnalysesPins, BlackManPinnedBy) {
    const TChessboard rook = FromFen("4k3/8/4r3/8/8/8/8/K3R3 w - -", 5);
    EXPECT_EQ(FindBlackManPinnedBy(rook, String2Square("e1")), 0);
    const TChessboard bishop = FromFen("7k/8/5r2/8/8/8/8/K1B5 w - -", 5);
    EXPECT_EQ(FindBlackManPinnedBy(bishop, String2Square("c1")), 0) << "f6 is off the c1-h6 diagonal";
    const TChessboard pinned = FromFen("8/8/7k/8/5r2/8/8/K1B5 w - -", 5);
    EXPECT_EQ(FindBlackManPinnedBy(pinned, String2Square("c1")), String2Square("f4"));
}

}  // namespace
}  // namespace tarnwick
