// The check chains and the quiet-threat chain: every mate they claim (no heuristics) is a mate the
// reference solver confirms within the plies asked, over peer positions and the nodes two plies
// below them; and the screening rules on small positions.
#include "engine/search/shortcuts/check_chain_mates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/fen.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

TChessboard Board(const char* szFen, int nPlies) { return FenNode(szFen, nPlies); }

struct TTally {
    int nNodes = 0, nClaims = 0;
};

void JudgeChains(const TChessboard& node, int nPlies, TTally& t) {
    TChessboard b = node;
    b.m_nMoves = std::uint16_t(nPlies);
    const std::string sWhere = GetFENString(b, true) + " plies " + std::to_string(nPlies);
    const bool aClaims[] = {FindMateByChecksWithSingleEscape(b, 7), FindMateByChecksAllowingCapture(b, 7),
                            FindMateByAnyChecks(b, 7), StartMateByChecksAllowingCapture(b), FindMateByQuietThreats(b)};
    ++t.nNodes;
    bool bAny = false;
    for (bool bClaim : aClaims) bAny = bAny || bClaim;
    if (!bAny) return;
    ++t.nClaims;
    const int nMoves = (std::min(nPlies, 7) + 1) / 2;
    const bool bMate = nPlies == 1 ? test::ReferenceWhiteMates(b, 1) : test::ReferenceWhiteMates(b, nMoves);
    ASSERT_TRUE(bMate) << sWhere << " claims " << aClaims[0] << aClaims[1] << aClaims[2] << aClaims[3] << aClaims[4];
}

TEST(CheckChainMates, EveryClaimIsAMate) {
    TTally t;
    int nRoots = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 3 || test::IsUnreadableTableRow(row) || nRoots >= 20) continue;
        TChessboard root;
        bool bMismatch = false, bEp = false;
        if (!ParseFEN(root, row.m_sFen.c_str(), bMismatch, bEp)) continue;
        ++nRoots;
        root.m_nMoves = root.m_nRootMoves = 7;
        JudgeChains(root, 5, t);
        ASSERT_FALSE(HasFatalFailure()) << row.m_sId;
        TMove aWhite[kMaxMovesPerNode], aBlack[kMaxMovesPerNode];
        const int nWhite = GenerateWhiteMoveList(root, aWhite);
        TChessboard black, white;
        int nSeen = 0;
        for (int i = 0; i < nWhite; ++i) {
            CopyChild(black, root);
            TMove m = aWhite[i];
            if (!MakeWhiteMove(black, m)) continue;
            const int nBlack = GenerateBlackReplyList(black, aBlack);
            for (int j = 0; j < nBlack; ++j) {
                CopyChild(white, black);
                TMove r = aBlack[j];
                if (MakeBlackMove(white, r, 0) == MAKE_REFUSED || ++nSeen % 5 != 0) continue;
                JudgeChains(white, 3, t);
                JudgeChains(white, 5, t);
                ASSERT_FALSE(HasFatalFailure()) << row.m_sId;
            }
        }
    }
    EXPECT_GE(nRoots, 20);
    EXPECT_GT(t.nNodes, 500);
    EXPECT_GT(t.nClaims, 20);
}

TEST(CheckChainMates, OnePlyAsksOnlyForMateInOne) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        bool bMate;
    } const kCases[] = {
        {"Ra8 mates at once", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", true},
        {"Rh1+ lets the king out to g8", "7k/8/5K2/8/8/8/8/6R1 w - - 0 1", false},
    };
    for (const TCase& c : kCases) {
        TChessboard b = Board(c.szFen, 1);
        const TChessboard before = b;
        EXPECT_EQ(FindMateByChecksWithSingleEscape(b, 7), c.bMate) << c.szWhat;
        EXPECT_EQ(FindMateByChecksAllowingCapture(b, 7), c.bMate) << c.szWhat;
        EXPECT_EQ(FindMateByAnyChecks(b, 7), c.bMate) << c.szWhat;
        EXPECT_FALSE(StartMateByChecksAllowingCapture(b)) << c.szWhat;
        EXPECT_FALSE(FindMateByQuietThreats(b)) << c.szWhat;
        EXPECT_EQ(0, std::memcmp(&before, &b, sizeof b)) << c.szWhat;
    }
}

TEST(CheckChainMates, SquareAttackedAfterCastlingAndEnPassant) {
    // The Black rook on a1 sweeps the first rank: after O-O the White rook on f1 shields g1, after
    // a plain king step g1 stays open.
    TChessboard b = Board("6k1/8/8/8/8/8/8/r3K2R w K - 0 1", 3);
    const TChessboard before = b;
    EXPECT_FALSE(IsSquareAttackedAfterMove(b, 6, 0, MakeMove(SquareOf(4, 0), SquareOf(6, 0))));
    EXPECT_TRUE(IsSquareAttackedAfterMove(b, 6, 0, MakeMove(SquareOf(4, 0), SquareOf(4, 1))));
    EXPECT_EQ(0, std::memcmp(&before, &b, sizeof b));
    // exf6 takes the pawn on f5 off the fifth rank: the rook on a5 then reaches g5; e6 does not.
    TChessboard e = Board("7k/8/8/r3Pp1K/8/8/8/8 w - f6 0 1", 3);
    EXPECT_TRUE(IsSquareAttackedAfterMove(e, 6, 4, MakeMove(SquareOf(4, 4), SquareOf(5, 5))));
    EXPECT_FALSE(IsSquareAttackedAfterMove(e, 6, 4, MakeMove(SquareOf(4, 4), SquareOf(4, 5))));
}

}  // namespace
}  // namespace tarnwick
