// Black pawn mobility: the one-pawn test agrees with Black's legal moves on the peer positions,
// en passant included; the capture test obeys pins; the freeing test reads the guard list.
#include "engine/search/node/black_pawn_mobility.h"

#include <gtest/gtest.h>

#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(BlackPawnMobility, OnePawnAgreesWithLegalMovesOnThePeerSet) {
    int nPawns = 0, nCaptureNodes = 0;
    for (const std::string& sFen : PeerFens()) {
        TChessboard root = FromFen(sFen, 5);
        WalkTree(root, 1, [&](TChessboard& b) {
            if (b.WhiteToMove()) return;
            const std::vector<TLegal> legal = testing_oracle::LegalMoves(b);
            bool bPawnCaptures = false;
            for (const TLegal& l : legal)
                bPawnCaptures |= b.m_board[l.m_move.m_from] == BLACK_PAWN && IsWhiteMan(b.m_board[l.m_move.m_to]);
            // Out of check the capture test is the legal pawn captures (no White king can stand
            // where a Black pawn takes while Black is to move).
            if (b.IsBlackInCheck()) return;  // neither test looks at the check
            ASSERT_EQ(CanSomeBlackPawnCapture(b), bPawnCaptures) << sFen;
            nCaptureNodes += bPawnCaptures;
            for (int s = 8; s < 64; ++s) {
                if (b.m_board[s] != BLACK_PAWN) continue;
                bool bMoves = false;
                for (const TLegal& l : legal) bMoves |= l.m_move.m_from == s;
                ASSERT_EQ(CanBlackPawnMove(b, s), bMoves) << sFen << " pawn " << s;
                ++nPawns;
            }
        });
    }
    EXPECT_GT(nPawns, 1000);
    EXPECT_GT(nCaptureNodes, 10);
}

TEST(BlackPawnMobility, PinsAndEnPassant) {
    // The pawn e6 is pinned along the e-file by the rook e1: it pushes, it does not take on d5.
    TChessboard file = FromFen("4k3/8/4p3/3N4/8/8/8/4R1K1 b - -", 4);
    EXPECT_TRUE(CanBlackPawnMove(file, String2Square("e6")));
    EXPECT_FALSE(CanSomeBlackPawnCapture(file));
    // The pawn d6 pinned on the diagonal b4-f8 may not take the knight e5 off it, while the pawn
    // e7 on the diagonal d6-f8 takes the pinning bishop itself.
    TChessboard diag = FromFen("5k2/8/3p4/4N3/1B6/8/8/6K1 b - -", 4);
    EXPECT_FALSE(CanSomeBlackPawnCapture(diag));
    TChessboard diag2 = FromFen("5k2/4p3/3B4/8/8/8/8/6K1 b - -", 4);
    EXPECT_TRUE(CanSomeBlackPawnCapture(diag2));
    EXPECT_TRUE(CanBlackPawnMove(diag2, String2Square("e7")));
    // En passant only right after the double step.
    test::TPlayedLine line("4k3/8/8/8/3p4/8/2P5/4K3 w - - 0 1", 3);
    line.Play("c2c4");
    TChessboard& afterDouble = line.Node();
    afterDouble.m_board[String2Square("d3")] = WHITE_KNIGHT;  // the push is blocked: only e.p. is left
    ++afterDouble.m_nWhiteKnights;
    afterDouble.m_bWhitePieceSquaresValid = 0;
    EXPECT_TRUE(CanBlackPawnMove(afterDouble, String2Square("d4")));
    afterDouble.m_lastMove.m_from = std::uint8_t(String2Square("c3"));
    EXPECT_FALSE(CanBlackPawnMove(afterDouble, String2Square("d4"))) << "a single step gives no en passant";
}

TEST(BlackPawnMobility, ListedPieceFreedOnlyBesideAMobilePawn) {
    // The rook h8 of the guard list stands behind the pawn h7, which can push; the bishop f8
    // behind the blocked pawn g7.
    TChessboard b = FromFen("5bkr/6pp/6P1/8/8/8/8/K7 b - -", 4);
    TSearchThreadData data(&b);
    b.m_pSearchData = &data;
    TSearchStatePlain& td = ThreadState(b);
    td.m_DLFU.m_ucCount = 1;
    td.m_nKingAreaMen = 1;
    td.m_DLFU.m_aucOrigins[0] = std::uint8_t(String2Square("h8"));
    EXPECT_TRUE(CanListedBlackPieceBeFreed(b)) << "h7 may push, on the rook's file";
    td.m_DLFU.m_aucOrigins[0] = std::uint8_t(String2Square("f8"));
    EXPECT_FALSE(CanListedBlackPieceBeFreed(b)) << "g7 is blocked and takes nothing";
    td.m_DLFU.m_aucOrigins[0] = std::uint8_t(String2Square("e8"));
    EXPECT_FALSE(CanListedBlackPieceBeFreed(b)) << "the recorded square no longer holds a Black piece";
    td.m_DLFU.m_ucCount = 0;
    td.m_DLFU.m_aucOrigins[0] = std::uint8_t(String2Square("h8"));
    EXPECT_FALSE(CanListedBlackPieceBeFreed(b)) << "no guard list";
}

}  // namespace
}  // namespace tarnwick
