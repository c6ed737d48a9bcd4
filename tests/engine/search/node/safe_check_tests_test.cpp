// Chains of safe checks and safe checking captures on small boards.
#include "engine/search/shortcuts/safe_check_sequences.h"
#include "engine/search/shortcuts/safe_checking_captures.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/checking_moves.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Sq(const char* sz) { return SquareOf(sz[0] - 'a', sz[1] - '1'); }

TEST(SafeCheckChains, KeepChecking) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nMoves; bool m_bExpected; };
    const TRow aRows[] = {
        {"no moves left to check with", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 0, false},
        {"a mate in one answers two moves at once", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 2, true},
        {"a mating check ends a chain of three", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, true},
        {"one move: one safe check is enough", "8/8/8/4k3/8/8/8/R5K1 w - - 0 1", 1, true},
        {"bare kings: no check at all", "8/8/8/4k3/8/8/8/6K1 w - - 0 1", 3, false},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 7);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        const TChessboard before = node;
        EXPECT_EQ(CanWhiteKeepChecking(node, std::uint16_t(r.m_nMoves)), r.m_bExpected) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << r.m_szWhat;
    }
}

TEST(SafeCheckChains, ListOfSafeChecks) {
    // The rook checks from a5 and e1 (along the rank and the file), far from the king: every
    // listed check gives check and stands out of the king's reach.
    TFenRoot root("8/8/8/4k3/8/8/8/R5K1 w - - 0 1", 7);
    root.StartSearch(2);
    TChessboard& node = *root.m_pNode;
    TMove aMoves[kCheckingMovesCapacity];
    const std::uint8_t n = ListSafeWhiteChecksNoRepetition(node, aMoves);
    ASSERT_GE(n, 2);
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard child;
        CopyChild(child, node);
        TMove m = aMoves[i];
        ASSERT_TRUE(MakeWhiteMove(child, m));
        EXPECT_TRUE(child.IsBlackInCheck());
        EXPECT_GE(KingDistance(child.BlackKingSquare(), m.m_to), 2) << "a check next to the free king is not safe";
    }
}

TEST(SafeCheckChains, AfterTheRecordedReply) {
    // White has played Kg1-g2; Black answers Ka8-a7.
    TFenRoot root("k7/8/8/8/8/8/8/1R4K1 w - - 0 1", 7);
    root.StartSearch(2);
    TChessboard child;
    CopyChild(child, *root.m_pNode);
    TMove m = MakeMove(Sq("g1"), Sq("g2"));
    ASSERT_TRUE(MakeWhiteMove(child, m));
    const TMove reply = MakeMove(Sq("a8"), Sq("a7"));
    EXPECT_TRUE(CanCheckAgainAfterReply(child, Sq("b1"), reply)) << "Ra1+ is safe";
    EXPECT_FALSE(CanCheckAgainAfterReply(child, Sq("g2"), reply)) << "the king gives no check";
    EXPECT_FALSE(CanCheckAgainAfterReply(child, Sq("c3"), reply)) << "an empty square";
    // Back-rank mate: after ...Kh8 the rook mates on a8 at once.
    TFenRoot mate("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 7);
    mate.StartSearch(2);
    TChessboard quiet;
    CopyChild(quiet, *mate.m_pNode);
    TMove k = MakeMove(Sq("g1"), Sq("f1"));
    ASSERT_TRUE(MakeWhiteMove(quiet, k));
    EXPECT_TRUE(CanKeepCheckingAfterReply(quiet, MakeMove(Sq("g8"), Sq("h8"))));
}

TEST(SafeCheckingCaptures, Table) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szSquare; bool m_bExpected; };
    const TRow aRows[] = {
        {"Qxe5+ with the knight on d7 taking back", "4k3/3n4/8/4r3/8/8/8/4Q2K w - - 0 1", nullptr, false},
        {"Qxe5+ next to the king, guarded by the a5 rook", "8/8/4k3/R3r3/8/8/8/4Q2K w - - 0 1", nullptr, true},
        {"the same capture unguarded: the king takes back", "8/8/4k3/4r3/8/8/8/4Q2K w - - 0 1", nullptr, false},
        {"tied to its own destination", "8/8/4k3/R3r3/8/8/8/4Q2K w - - 0 1", "e5", true},
        {"tied to a square White does not reach", "8/8/4k3/R3r3/8/8/8/4Q2K w - - 0 1", "g4", false},
        {"a mating capture holds a square it attacks", "r5k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "b8", true},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 7);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        const TChessboard before = node;
        EXPECT_EQ(HasSafeCheckingCapture(node, r.m_szSquare ? Sq(r.m_szSquare) : 255), r.m_bExpected) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
