// Register analyses of the user interface.
#include "engine/search/stores/node_register_analyses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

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
    [[nodiscard]] TChessboard& Root() { return *m_problem.GetPosition(); }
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

// The register keys boards alone: a position whose castling state the board misstates is never
// looked up, and in the one-colour states 1 and 2 the board is looked up with the marker bishop on
// the first empty square of its colour (none in state 3).
TEST_F(RegisterAnalyses, LookupsOnlyForBoardsThatIdentifyThePosition) {
    SetUpFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1", 6);
    TChessboard& root = Root();
    // 1.Rh2 Kd8 2.Rh1 Ke8: the board of the start with the castling right gone.
    std::array<TChessboard, 4> line{};
    const char* aMoves[] = {"h1h2", "e8d8", "h2h1", "d8e8"};
    TChessboard* pParent = &root;
    for (int i = 0; i < 4; ++i) {
        line[i] = *pParent;
        line[i].m_pParent = pParent;
        TMove m = MakeMove(String2Square(std::string(aMoves[i], 2).c_str()), String2Square(aMoves[i] + 2));
        ASSERT_TRUE(i % 2 == 0 ? MakeWhiteMove(line[i], m) : MakeBlackMove(line[i], m, 0) == MAKE_DONE) << aMoves[i];
        pParent = &line[i];
    }
    TChessboard& back = line[3];
    m_pRegister->StoreResult(back.m_nMoves, back.m_board, true, 0, 0, 1);
    EXPECT_TRUE(std::equal(std::begin(back.m_board), std::end(back.m_board), std::begin(root.m_board)));
    EXPECT_FALSE(IsMateKnownToTemporaryRegister(back)) << "the rook left h1: not the stored position";
    root.m_nMoves = back.m_nMoves;
    EXPECT_TRUE(IsMateKnownToTemporaryRegister(root)) << "the start keeps its right: the board tells it";

    // The one-colour states: the marker bishop for the lookup, none in state 3.
    const struct {
        std::uint8_t m_ucState;
        int m_nMarker;   // the square of the marker bishop stored with the board, -1 none
    } aStates[] = {{1, 1}, {2, 0}, {3, -1}};
    for (const auto& st : aStates) {
        SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 6);
        TChessboard& node = Root();
        node.m_ucLineState = std::uint8_t((node.m_ucLineState & ~LINE_STATE_ONE_COLOR_MASK) | st.m_ucState);
        TChessboard stored = node;
        if (st.m_nMarker >= 0) stored.m_board[st.m_nMarker] = BLACK_BISHOP;
        m_pRegister->StoreResult(node.m_nMoves, stored.m_board, true, 0, 0, 1);
        EXPECT_TRUE(IsMateKnownToTemporaryRegister(node)) << int(st.m_ucState);
        EXPECT_EQ(node.m_board[1], EMPTY) << "the marker is taken away again";
        EXPECT_EQ(node.m_board[0], EMPTY);
    }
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
