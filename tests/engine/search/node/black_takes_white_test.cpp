// Black's captures of White pieces: the capture rule agrees with Black's legal moves, the heavy
// piece test keeps to the queen while White has one, and the after-move test puts the board back.
#include "engine/search/node/black_takes_white.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/attackers.h"
#include "core/attacks.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

bool LegalBlackMoveTakes(TChessboard& b, int nSq) {
    for (const TLegal& l : LegalMoves(b))
        if (l.m_move.m_to == nSq) return true;
    return false;
}

bool SameBoardAndCounters(const TChessboard& a, const TChessboard& b) {
    return std::memcmp(a.m_board, b.m_board, 64) == 0 && a.m_nWhiteQueens == b.m_nWhiteQueens &&
           a.m_nWhiteRooks == b.m_nWhiteRooks && a.m_nWhiteBishops == b.m_nWhiteBishops &&
           a.m_nWhiteKnights == b.m_nWhiteKnights && a.m_nWhitePawns == b.m_nWhitePawns &&
           a.m_nBlackQueens == b.m_nBlackQueens && a.m_nBlackRooks == b.m_nBlackRooks &&
           a.m_nBlackBishops == b.m_nBlackBishops && a.m_nBlackKnights == b.m_nBlackKnights &&
           a.m_nBlackPawns == b.m_nBlackPawns && a.WhiteKingSquare() == b.WhiteKingSquare() &&
           a.BlackKingSquare() == b.BlackKingSquare();
}

// On every Black-to-move node one ply below the peer problems, the rule says "Black can take the
// piece" exactly when a legal Black move lands on its square, and the node is left as it was.
TEST(BlackPieceCaptures, RuleAgreesWithLegalMovesOnThePeerSet) {
    int nChecked = 0, nInCheck = 0;
    for (const std::string& sFen : PeerFens()) {
        TChessboard root = FromFen(sFen, 5);
        WalkTree(root, 1, [&](TChessboard& b) {
            if (b.WhiteToMove()) return;
            const TChessboard before = b;
            for (int s = 0; s < 64; ++s) {
                if ((b.m_board[s] & 0x5C) < 0x44) continue;  // White bishops, rooks, queens, knights
                ASSERT_EQ(CanBlackTakeWhiteManOn(b, s), LegalBlackMoveTakes(b, s)) << sFen << " square " << s;
                ++nChecked;
                nInCheck += b.IsBlackInCheck();
            }
            ASSERT_TRUE(SameBytes(before, b));
        });
    }
    EXPECT_GT(nChecked, 1000);
    EXPECT_GT(nInCheck, 50) << "the set holds checks, the case the king-lift rule is about";
}

TEST(BlackPieceCaptures, CheckFromElsewhereLetsOnlyTheKingTakeWithTheLineRunningThrough) {
    struct TCase {
        const char* m_pFen;
        const char* m_pSquare;
        bool m_bTakes;
        const char* m_pWhy;
    };
    const TCase aCases[] = {
        {"8/8/8/8/R2kN3/8/8/7K b - -", "e4", false, "rook a4 checks along the rank: on e4 the king would stand in it"},
        {"8/8/8/8/R2k4/4N3/8/7K b - -", "e3", true, "off the checking line the king may take"},
        {"8/8/8/8/R2k2b1/8/4N3/7K b - -", "e2", false, "the bishop may not take while its king is in check from another man"},
        {"8/8/8/1b6/R2k4/8/8/7K b - -", "a4", true, "any unpinned Black man takes the checker"},
    };
    for (const TCase& c : aCases) {
        TChessboard b = FromFen(c.m_pFen, 4);
        EXPECT_EQ(CanBlackTakeWhiteManOn(b, String2Square(c.m_pSquare)), c.m_bTakes) << c.m_pWhy;
    }
    // Double check from the rook a4 and the knight f5: only the king's capture of a man next to it.
    TChessboard dbl = FromFen("8/8/6n1/1b2BN2/R2k4/8/8/7K b - -", 4);
    ASSERT_EQ(dbl.m_cBlackKingCheck, 64);
    EXPECT_TRUE(CanBlackTakeWhiteManOn(dbl, String2Square("e5")));
    EXPECT_FALSE(CanBlackTakeWhiteManOn(dbl, String2Square("a4"))) << "the bishop b5 may not take the rook";
}

TEST(BlackPieceCaptures, HeavyPieceIsTheQueenWhileWhiteHasOne) {
    // The rook h5 hangs to the Black rook, the queen a1 is safe: with the queen on the board the
    // test asks only about the queen.
    TChessboard withQueen = FromFen("7r/8/8/7R/2k5/8/8/Q6K b - -", 4);
    EXPECT_FALSE(CanBlackCaptureWhiteHeavyPiece(withQueen, 255));
    EXPECT_TRUE(CanBlackCaptureWhitePiece(withQueen));
    TChessboard rookOnly = FromFen("7r/8/8/7R/2k5/8/8/7K b - -", 4);
    EXPECT_TRUE(CanBlackCaptureWhiteHeavyPiece(rookOnly, 255));
    EXPECT_FALSE(CanBlackCaptureWhiteHeavyPiece(rookOnly, String2Square("h5"))) << "the skipped square";
    EXPECT_FALSE(CanBlackCaptureWhitePieceExcept(rookOnly, String2Square("h5")));
}

// The form the make-move's relaxation and the four-flight rule used before: the same answers
// wherever Black is not in check from a man other than the one judged.
bool OldHeavyPieceForm(TChessboard& node, int nSkip) {
    const std::uint8_t ucTarget = node.m_nWhiteQueens > 0 ? WHITE_QUEEN : WHITE_ROOK;
    for (int sq = 0; sq < 64; ++sq) {
        if (sq == nSkip || node.m_board[sq] != ucTarget) continue;
        const int f = sq & 7, r = sq >> 3;
        if (KingDistance(sq, node.BlackKingSquare()) == 1 && !IsAttackedByWhite(node, f, r)) return true;
        if (node.IsBlackInCheck() && node.m_cBlackKingCheck != sq) continue;
        std::uint8_t ucEntry = 0;
        if (FindBlackAttackerNoKing(node, f, r, &ucEntry)) return true;
    }
    return false;
}

TEST(BlackPieceCaptures, HeavyPieceMatchesTheOldFormOutsideChecksFromElsewhere) {
    int nCompared = 0;
    for (const std::string& sFen : PeerFens()) {
        TChessboard root = FromFen(sFen, 5);
        WalkTree(root, 1, [&](TChessboard& b) {
            if (b.WhiteToMove() || (b.IsBlackInCheck() && b.m_board[b.m_cBlackKingCheck & 63] != WHITE_QUEEN &&
                                    b.m_board[b.m_cBlackKingCheck & 63] != WHITE_ROOK))
                return;
            ASSERT_EQ(CanBlackCaptureWhiteHeavyPiece(b, 255), OldHeavyPieceForm(b, 255)) << sFen;
            ++nCompared;
        });
    }
    EXPECT_GT(nCompared, 1000);
}

TEST(BlackPieceCaptures, AfterMoveJudgesTheNewPlaceAndPutsTheBoardBack) {
    // Knight e4 to c5 walks into the pawn b6; on g5 nothing takes it.
    TChessboard b = FromFen("4k3/8/1p6/8/4N3/8/8/3R2K1 w - -", 5);
    const TChessboard before = b;
    EXPECT_TRUE(CanBlackCaptureWhitePieceAfterMove(b, String2Square("e4"), String2Square("c5")));
    EXPECT_FALSE(CanBlackCaptureWhitePieceAfterMove(b, String2Square("e4"), String2Square("g5")));
    EXPECT_TRUE(SameBoardAndCounters(before, b));
    // A capture: the rook takes the pawn d6, next to the king e7 and undefended.
    TChessboard cap = FromFen("8/4k3/3p4/8/8/8/8/3R2K1 w - -", 5);
    const TChessboard capBefore = cap;
    EXPECT_TRUE(CanBlackCaptureWhitePieceAfterMove(cap, String2Square("d1"), String2Square("d6")));
    EXPECT_TRUE(SameBoardAndCounters(capBefore, cap));
    // A promotion on b8 next to the king: the new queen is not counted, the rook h1 is safe.
    TChessboard promo = FromFen("2k5/1P6/8/8/8/8/8/6KR w - -", 5);
    const TChessboard promoBefore = promo;
    EXPECT_FALSE(CanBlackCaptureWhitePieceAfterMove(promo, String2Square("b7"), String2Square("b8")));
    EXPECT_TRUE(SameBoardAndCounters(promoBefore, promo));
    EXPECT_EQ(promo.m_nWhiteQueens, 0);
}

}  // namespace
}  // namespace tarnwick
