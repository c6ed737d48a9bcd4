// The blocked-figure mate searches against the reference solver (no heuristics): a mate they
// claim is a mate, the full-width mate in two says "no mate" only when there is none, and a soft
// answer never hides a mate in one.
#include "engine/search/blocked_figure_mates.h"

#include <gtest/gtest.h>

#include <string>

#include "core/fen.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/search_engine.h"
#include "engine/search/search_thread_data.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

struct TTally {
    int nNodes = 0, nMates = 0, nSoft = 0;
};

void Judge(const TChessboard& node, int nPlies, TTally& t) {
    TChessboard b = node;
    b.m_nMoves = std::uint16_t(nPlies);
    const std::string sWhere = GetFENString(b, true) + " plies " + std::to_string(nPlies);
    ++t.nNodes;
    TChessboard r = b;
    const bool bTwo = test::ReferenceWhiteMates(r, 2);
    const std::uint8_t uTwo = FindMateInTwoWithBlockedFigure(b, 0);
    const std::uint8_t uCheck = FindMateInTwoBySingleReplyCheckWithBlockedFigure(b, 0);
    const std::uint8_t uThree = FindMateInThreeWithBlockedFigure(b, 0);
    t.nMates += uTwo == 1 ? 1 : 0;
    t.nSoft += uTwo == 2 ? 1 : 0;
    ASSERT_EQ(uTwo == 1, bTwo && uTwo != 2) << sWhere;
    if (uTwo == 0) {
        ASSERT_FALSE(bTwo) << sWhere;
    }
    if (uCheck == 1) {
        ASSERT_TRUE(bTwo) << sWhere;
    }
    if (uThree == 1 && nPlies >= 5) {
        TChessboard q = b;
        ASSERT_TRUE(test::ReferenceWhiteMates(q, 3)) << sWhere;
    }
}

TEST(BlockedFigureMates, AgainstTheReferenceSolver) {
    TTally t;
    int nRoots = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 3 || test::IsUnreadableTableRow(row) || nRoots >= 16) continue;
        TChessboard root;
        bool bMismatch = false, bEp = false;
        if (!ParseFEN(root, row.m_sFen.c_str(), bMismatch, bEp)) continue;
        ++nRoots;
        root.m_nMoves = root.m_nRootMoves = 7;
        AttachSearchData(root);
        Judge(root, 3, t);
        Judge(root, 5, t);
        TMove aWhite[kMaxMovesPerNode], aBlack[kMaxMovesPerNode];
        const int nWhite = GenerateWhiteMoveList(root, aWhite);
        TChessboard black, white;
        int nSeen = 0;
        for (int i = 0; i < nWhite && !HasFatalFailure(); ++i) {
            CopyChild(black, root);
            TMove m = aWhite[i];
            if (!MakeWhiteMove(black, m)) continue;
            const int nBlack = GenerateBlackReplyList(black, aBlack);
            for (int j = 0; j < nBlack && !HasFatalFailure(); ++j) {
                CopyChild(white, black);
                TMove r = aBlack[j];
                if (MakeBlackMove(white, r, 0) == MAKE_REFUSED || ++nSeen % 4 != 0) continue;
                Judge(white, 3, t);
            }
        }
        FreeSearchData(root);
        ASSERT_FALSE(HasFatalFailure()) << row.m_sId;
    }
    EXPECT_GT(t.nNodes, 300);
    EXPECT_GT(t.nMates, 10);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The Black rook on a8 is shut in by its pawn and bishop; White has no mate in two, and every
// Black reply to a quiet White move is quiet: soft while the rook stays, refuting once the list
// says it has left its post where White cannot take it.
TEST(BlockedFigureMates, SoftEscapesAndTheFigureTheyKeep) {
    for (const bool bEscaped : {false, true}) {
        TChessboard b;
        bool bMismatch = false, bEp = false;
        ASSERT_TRUE(ParseFEN(b, "rb5k/pp4pp/8/8/8/8/8/K5R1 w - - 0 1", bMismatch, bEp));
        b.m_nMoves = 3;
        b.m_nRootMoves = 5;
        AttachSearchData(b);
        TSearchStatePlain& td = ThreadState(b);
        td.m_DLFU.m_ucCount = 1;
        td.m_DLFU.m_aucSquares[0] = bEscaped ? std::uint8_t(SquareOf(7, 0)) : std::uint8_t(SquareOf(0, 7));
        b.DLFUSquares[0] = std::uint8_t(SquareOf(0, 7));
        EXPECT_EQ(HasBlockedFigureEscaped(b, 0), bEscaped);
        EXPECT_EQ(FindMateInTwoWithBlockedFigure(b, 0), bEscaped ? 0 : 2);
        EXPECT_EQ(FindMateInThreeWithBlockedFigure(b, 0), bEscaped ? 0 : 2);
        FreeSearchData(b);
    }
}

}  // namespace
}  // namespace tarnwick
