// The plain mate checks against the reference solver, and their use of the temporary register:
// plain results in the main store, results under heuristics only in their sub-register, the store
// gates, and look-ups that only trust the main store within the asked plies.
#include "engine/search/shortcuts/plain_mate_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

struct TPeer {
    std::string m_sFen;
    int m_nMoves;
};

// The peer problems of up to nMaxMoves; throws when the table cannot be read.
std::vector<TPeer> PeerRows(int nMaxMoves) {
    std::vector<TPeer> v;
    for (const test::TDirectmateRow& row : test::PeerTable())
        if (row.m_nMoves <= nMaxMoves) v.push_back({row.m_sFen, row.m_nMoves});
    return v;
}

// A problem set up from a FEN with search data and a sized register; the root has nPlies plies.
// Installs the engine before the problem is built, so that its root node gets search data.
struct TEngineInstalled {
    TEngineInstalled() { InstallSearchEngine(); }
};

struct TProblemFixture : TEngineInstalled {
    TChessProblem m_problem;
    TRootHistory m_history;
    TChessboard* m_pNode = nullptr;
    TAggregatedTemporaryChessboardRegister* m_pRegister = nullptr;

    TProblemFixture(const char* szFen, int nMoves) {
        InstallSearchEngine();
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(m_problem, m_history, szFen, nMoves, sError)) << sError;
        m_pNode = m_problem.GetPosition();
        m_pRegister = m_problem.EnsureTempRegister();
        if (m_pRegister) m_pRegister->SetHashSize(0x4000, false);
    }
    std::uint8_t Main(int nPlies) const { return m_pRegister->FindResult(std::uint16_t(nPlies), m_pNode->m_board, 0, 0); }
    std::uint8_t Sub(int nPlies) const {
        return m_pRegister->FindResult(std::uint16_t(nPlies), m_pNode->m_board, m_pNode->Heur, m_pNode->HeurParams);
    }
};

// With 1, 3 and 5 plies the answers are those of the reference solver's mate in 1, 2 and 3, on
// the peer problems of up to three moves and on the positions one White move and one Black reply
// below the two-movers.
TEST(PlainMateCheck, AgreesWithTheReferenceSolver) {
    InstallSearchEngine();
    int nCompared = 0;
    for (const TPeer& peer : PeerRows(3)) {
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, peer.m_sFen, 3, sError)) << sError;
        TChessboard& root = *problem.GetPosition();
        for (int nPlies : {1, 3, 5}) {
            root.m_nMoves = std::uint16_t(nPlies);
            const bool bRef = test::ReferenceWhiteMates(root, (nPlies + 1) / 2);
            EXPECT_EQ(PlainMateCheck(root), bRef) << peer.m_sFen << " plies " << nPlies;
            ++nCompared;
        }
        if (peer.m_nMoves != 2) continue;
        // Below the root: every White move, every Black reply, with 3 plies left.
        root.m_nMoves = 5;
        TMove aWhite[kMaxMovesPerNode], aBlack[kMaxMovesPerNode];
        int nWhite = 0;
        for (int s = 0; s < 64; ++s)
            if (IsWhiteMan(root.m_board[s])) nWhite += GenerateWhiteManMoves(root, s, aWhite + nWhite);
        for (int i = 0; i < nWhite && i < 12; ++i) {
            TChessboard child = root;
            child.m_pParent = &root;
            if (!MakeWhiteMove(child, aWhite[i])) continue;
            const int nBlack = GenerateLegalBlackMoves(child, aBlack);
            for (int j = 0; j < nBlack && j < 6; ++j) {
                TChessboard grandchild = child;
                grandchild.m_pParent = &child;
                ASSERT_EQ(MakeBlackMove(grandchild, aBlack[j], 0), MAKE_DONE);
                EXPECT_EQ(PlainMateCheck(grandchild), test::ReferenceWhiteMates(grandchild, 2))
                    << peer.m_sFen << " " << MoveToLongAlgebraic(aWhite[i]) << " " << MoveToLongAlgebraic(aBlack[j]);
                ++nCompared;
            }
        }
    }
    EXPECT_GT(nCompared, 300);
}

// Seven plies: the four-movers of the peer set are mates within seven plies; a position where
// the reference solver finds no mate in four gives false.
TEST(PlainMateCheck, DeepCheckFindsFourMovers) {
    InstallSearchEngine();
    int nCompared = 0;
    for (const TPeer& peer : PeerRows(4)) {
        if (peer.m_nMoves != 4) continue;
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, peer.m_sFen, 4, sError)) << sError;
        TChessboard& root = *problem.GetPosition();
        root.m_nMoves = 7;
        EXPECT_TRUE(PlainMateCheckDeep(root)) << peer.m_sFen;
        if (++nCompared == 4) break;
    }
    TProblemFixture none("8/8/8/3k4/8/8/8/R3K3 w - - 0 1", 4);
    none.m_pNode->m_nMoves = 7;
    EXPECT_FALSE(PlainMateCheckDeep(*none.m_pNode));
}

// Results found without heuristics go to the main store and are read back from it.
TEST(PlainMateCheck, PlainResultsGoToTheMainStore) {
    TProblemFixture mate("k7/8/1K6/8/8/8/8/7R w - - 0 1", 6);
    ASSERT_NE(mate.m_pRegister, nullptr);
    ASSERT_GE(mate.m_pNode->m_nRootMoves, 10);
    EXPECT_TRUE(PlainMateCheck(*mate.m_pNode));
    EXPECT_EQ(mate.Main(5), kRegisterMate);

    TProblemFixture none("8/8/8/8/8/8/8/k1K5 w - - 0 1", 6);
    EXPECT_FALSE(PlainMateCheck(*none.m_pNode));
    EXPECT_EQ(none.Main(5), kRegisterNoMate);
    EXPECT_FALSE(PlainMateCheckDeep(*none.m_pNode));
    EXPECT_EQ(none.Main(7), kRegisterNoMate);
}

// The fault mended: a result computed while special heuristics were active (here a heuristic bit
// whose rules are not installed) is kept only under that heuristic key; the main store, which a
// later pass without heuristics trusts, does not receive it.
TEST(PlainMateCheck, ResultsUnderHeuristicsStayInTheirSubRegister) {
    TProblemFixture none("8/8/8/8/8/8/8/k1K5 w - - 0 1", 6);
    none.m_pNode->Heur = SH_KEEPKINGONTHEEDGE;
    none.m_pNode->HeurParams = 7;
    EXPECT_FALSE(PlainMateCheck(*none.m_pNode));
    EXPECT_EQ(none.Sub(5), kRegisterDoubtful);
    EXPECT_EQ(none.Main(5), kRegisterUnknown);

    TProblemFixture mate("k7/8/1K6/8/8/8/8/7R w - - 0 1", 6);
    mate.m_pNode->Heur = SH_KEEPKINGONTHEEDGE;
    EXPECT_TRUE(PlainMateCheck(*mate.m_pNode));
    EXPECT_EQ(mate.Main(5), kRegisterUnknown);
}

// Look-ups: a main-store answer within 5 plies decides; a mate known only for 7 plies, a no-mate
// for 3 plies, or a sub-register entry decide nothing.
TEST(PlainMateCheck, LookUpTrustsOnlyTheMainStoreWithinThePlies) {
    TProblemFixture f("k7/8/1K6/8/8/8/8/7R w - - 0 1", 6);
    // A stored (false) no-mate for 5 plies is believed: it proves the look-up ran first.
    f.m_pRegister->StoreLoadedResult(5, f.m_pNode->m_board, false);
    EXPECT_FALSE(PlainMateCheck(*f.m_pNode));

    TProblemFixture g("8/8/8/8/8/8/8/k1K5 w - - 0 1", 6);
    g.m_pRegister->StoreLoadedResult(7, g.m_pNode->m_board, true);  // mate known only within 7
    EXPECT_FALSE(PlainMateCheck(*g.m_pNode));
    TProblemFixture h("k7/8/1K6/8/8/8/8/7R w - - 0 1", 6);
    h.m_pRegister->StoreLoadedResult(3, h.m_pNode->m_board, false);  // no mate within 3 decides nothing
    EXPECT_TRUE(PlainMateCheck(*h.m_pNode));
}

// The store gates: short stipulations, a stop for all threads, the store-suppression flag and a
// board that does not identify the position keep results out.
TEST(PlainMateCheck, StoreGates) {
    {
        TProblemFixture f("8/8/8/8/8/8/8/k1K5 w - - 0 1", 6);
        f.m_pNode->m_nRootMoves = 9;
        EXPECT_FALSE(PlainMateCheck(*f.m_pNode));
        EXPECT_EQ(f.Main(5), kRegisterUnknown);
    }
    {
        TProblemFixture f("8/8/8/8/8/8/8/k1K5 w - - 0 1", 6);
        f.m_problem.RequestStop();
        EXPECT_FALSE(PlainMateCheck(*f.m_pNode));
        EXPECT_EQ(f.Main(5), kRegisterUnknown);
    }
    {
        TProblemFixture f("8/8/8/8/8/8/8/k1K5 w - - 0 1", 6);
        ThreadState(*f.m_pNode).m_bNoRegisterStore = 1;
        EXPECT_FALSE(PlainMateCheck(*f.m_pNode));
        EXPECT_EQ(f.Main(5), kRegisterUnknown);
    }
    {
        // White king e1 and rook a1 whose castling right the line has lost: not stored.
        TProblemFixture f("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 6);
        EXPECT_FALSE(PlainMateCheck(*f.m_pNode));
        EXPECT_EQ(f.Main(5), kRegisterUnknown);
    }
}

}  // namespace
}  // namespace tarnwick
