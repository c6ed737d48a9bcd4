// The forced-checking-mate test (sound against the reference solver: it never claims a mate that
// is not there) and the rook-placement count.
#include "engine/search/node/white_move_trial_tests.h"

#include <gtest/gtest.h>

#include <string>

#include "core/fen.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "tests/support/fen_root.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

struct TTrialRoot : TFenRoot {
    TTrialRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) {
        m_pNode->m_pSearchData->m_State.Reset(true);
    }
};

TEST(ForcedCheckingMate, NeverClaimsAMateTheReferenceDoesNotFind) {
    const auto rows = test::PeerTable();
    int nTrue = 0, nChecked = 0;
    for (const auto& row : rows) {
        if (row.m_nMoves > 3) continue;
        TTrialRoot root(row.m_sFen, row.m_nMoves);
        const bool bClaim = IsForcedCheckingMate(*root.m_pNode, 255);
        if (bClaim) {
            ++nTrue;
            EXPECT_TRUE(test::ReferenceWhiteMates(*root.m_pNode, row.m_nMoves)) << row.m_sId;
        }
        ++nChecked;
    }
    EXPECT_GT(nChecked, 50);
    EXPECT_GT(nTrue, 0);
}

TEST(ForcedCheckingMate, Cases) {
    struct TCase {
        const char* szFen;
        int nMoves;
        bool bExpected;
    };
    const TCase aCases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, false},  // one ply left: never
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 2, true},   // Ra8 mates at once
        {"6k1/5ppp/8/8/8/8/8/6K1 w - - 0 1", 2, false},   // no check at all
        {"6k1/5ppp/8/8/8/8/8/1R4K1 w - - 0 1", 2, true},  // Rb8 mates as well
        {"6k1/5ppp/8/8/8/8/8/5RK1 w - - 0 1", 3, false},  // no check: f7 closes the file
    };
    for (const TCase& c : aCases) {
        TTrialRoot root(c.szFen, c.nMoves);
        const bool bGot = IsForcedCheckingMate(*root.m_pNode, 255);
        EXPECT_EQ(bGot, c.bExpected) << c.szFen;
        if (bGot) {
            EXPECT_TRUE(test::ReferenceWhiteMates(*root.m_pNode, c.nMoves)) << c.szFen;
        }
    }
}

TEST(RookPlacement, Counts) {
    struct TCase {
        const char* szFen;
        int nExpected;
    };
    const TCase aCases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},        // no rook, no queen
        {"4k3/8/8/8/8/8/8/3RKR2 w - - 0 1", 2},      // rooks d1 and f1, files beside the king open
        {"4k3/8/8/8/3p4/8/8/3RKR2 w - - 0 1", 1},    // d4 blocks the d-file
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0},       // a-file: too far
        {"4k3/R7/8/8/8/8/8/4K3 w - - 0 1", 1},       // seventh rank toward the king, open
        {"4k3/Rp6/8/8/8/8/8/4K3 w - - 0 1", 1},      // b7 next to the rook is not tested
        {"4k3/R1p5/8/8/8/8/8/4K3 w - - 0 1", 0},     // c7 blocks
        {"4k3/8/8/8/Q7/8/8/4K3 w - - 0 1", 1},       // diagonal a4-d7 reaches the king's side
        {"4k3/8/2Q5/8/8/8/8/4K3 w - - 0 1", 1},      // within two squares
    };
    for (const TCase& c : aCases) {
        TChessboard node;
        bool bMismatch = false, bEp = false;
        ASSERT_TRUE(ParseFEN(node, c.szFen, bMismatch, bEp)) << c.szFen;
        EXPECT_EQ(CountWhiteRookPlacement(node), c.nExpected) << c.szFen;
        // The same without the cached squares.
        node.m_bWhitePieceSquaresValid = 0;
        EXPECT_EQ(CountWhiteRookPlacement(node), c.nExpected) << c.szFen << " (no cache)";
    }
}

}  // namespace
}  // namespace tarnwick
