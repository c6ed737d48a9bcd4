// White's saved checks after a Black reply: narrowed to the safe ones in place, and the best
// capture among them.
#include <gtest/gtest.h>

#include <cstring>

#include "core/fen.h"
#include "engine/ordering/replies/reply_saved_checks.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {
// Runs the probes of White's moves after a Black reply on small boards whose answers can be worked
// out by hand: filtering checks, weighing a capture, judging an attacked man. Moves are spelled as
// two squares, and each table row builds its own board. Each test also compares the node byte for
// byte with a copy taken earlier, so a probe must leave no trace on it.
TMove Move(const char* sz) { return MakeMove(Square(sz), Square(sz + 2)); }

TChessboard Board(const char* szFen) { return FenNode(szFen, 9); }

TEST(ReplySavedChecks, SafeChecksNarrowTheListInPlace) {
    TChessboard b = Board("4k3/8/8/8/8/8/8/R2Q1BK1 w - - 0 1");
    TMove aList[4] = {Move("a1a8"), Move("d1d7"), Move("f1b5"), Move("a1a2")};
    EXPECT_EQ(ProbeSavedWhiteMoves(b, aList, 0, aList), 0);
    // The queen beside the king unguarded is taken; a1-a2 gives no check.
    const TChessboard before = b;
    // Input and output are the same array, so survivors move down: a1-a8 stays in slot 0 and f1-b5
    // lands in slot 1 over the queen's check. Only the first 2 entries count afterwards.
    ASSERT_EQ(ProbeSavedWhiteMoves(b, aList, 4, aList), 2);
    EXPECT_EQ(aList[0].m_to, Square("a8"));
    EXPECT_EQ(aList[1].m_from, Square("f1"));
    EXPECT_EQ(aList[2].m_from, Square("f1"));  // left as it was
    EXPECT_EQ(aList[3].m_to, Square("a2"));
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
}

TEST(ReplySavedChecks, BestCaptureWeightTable) {
    // The capture a1-d4 weighs 3, but 2 with the extra byte set or a Black rook on the board. A
    // capture that exposes the king weighs 0: the bishop leaving e2 opens the e-file, while the
    // rook taking on e5 still shields e1.
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szMove;
        int m_nExtra;
        int m_nWeight;
    } kRows[] = {
        {"the king takes a guarded rook", "4k3/8/8/8/8/7b/6r1/6K1 w - - 0 1", "g1g2", 0, 0},
        {"the king takes an unguarded rook", "4k3/8/8/8/8/8/6r1/6K1 w - - 0 1", "g1g2", 0, 3},
        {"a knight taken, no queen or rook", "4k3/8/8/8/3n4/8/8/B3K3 w - - 0 1", "a1d4", 0, 3},
        {"the same with the extra byte", "4k3/8/8/8/3n4/8/8/B3K3 w - - 0 1", "a1d4", 1, 2},
        {"the same with a Black rook", "r3k3/8/8/8/3n4/8/8/B3K3 w - - 0 1", "a1d4", 0, 2},
        {"a pinned bishop leaves its line", "k3r3/8/8/8/8/3n4/4B3/4K3 w - - 0 1", "e2d3", 0, 0},
        {"a pinned rook takes along its line", "k3r3/8/8/4n3/8/8/4R3/4K3 w - - 0 1", "e2e5", 0, 2},
        {"no Black man on the target", "k7/8/8/8/8/8/8/B3K3 w - - 0 1", "a1d4", 0, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(row.m_szFen);
        const TChessboard before = b;
        const TMove m = Move(row.m_szMove);
        EXPECT_EQ(BestSavedCaptureWeight(b, &m, 1, std::uint8_t(row.m_nExtra)), row.m_nWeight);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
    TChessboard b = Board("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // A null list is accepted with a count of 0.
    EXPECT_EQ(BestSavedCaptureWeight(b, nullptr, 0, 0), 0);
}

// A White man Black attacks is lost unless it checks safely or takes a Black officer.
TEST(ReplySavedChecks, WhiteManLostTable) {
    const struct {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szSquare;  // null: 255
        // A safe check excludes a loss, yet both can be false. From a1 the knight checks d4 on b3
        // or c2: the a8 rook reaches neither, but rooks on b8 and c8 cover both.
        bool m_bSafeCheck, m_bLost;
    } kRows[] = {
        {"a knight the rook attacks, no check, nothing to take", "r6k/6pp/8/8/8/8/8/N6K w - - 0 1", "a1", false, true},
        {"the same knight can take a bishop", "r6k/6pp/8/8/8/1b6/8/N6K w - - 0 1", "a1", false, false},
        {"the same knight has a safe check", "r7/8/8/8/3k4/8/8/N6K w - - 0 1", "a1", true, false},
        {"its checks land where Black rooks take the knight", "rrr5/8/8/8/3k4/8/8/N6K w - - 0 1", "a1", false, true},
        {"Black cannot take the knight", "7k/6pp/8/8/8/8/8/N6K w - - 0 1", "a1", false, false},
        {"no square", "r6k/6pp/8/8/8/8/8/N6K w - - 0 1", nullptr, false, false},
        {"an empty square", "r6k/6pp/8/8/8/8/8/N6K w - - 0 1", "b1", false, false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TChessboard b = Board(row.m_szFen);
        const TChessboard before = b;
        // 255 lies beyond the 64 squares, and both probes must answer false for it.
        const int nSq = row.m_szSquare ? Square(row.m_szSquare) : 255;
        EXPECT_EQ(WhiteManHasSafeCheck(b, nSq), row.m_bSafeCheck);
        EXPECT_EQ(IsWhiteManLost(b, nSq), row.m_bLost);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

}  // namespace
}  // namespace tarnwick
