/*
 * Runs the builders that append White's candidate moves on hand-made positions and on walked game
 * trees. Build feeds a builder an empty list and returns the appended moves as text, which the
 * table compares in append order. Separate tests cover quiet check evasions, a list that already
 * holds an entry, and the question of whether a White man can stop a Black promotion. The walk
 * then checks three of the builders against the legal moves of each White-to-move node. Board
 * copies are compared byte by byte, because builders take the node by non-const reference and must
 * leave it as it was.
 */
#include "engine/patterns/candidate_lists.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/evasions.h"
#include "core/make_move.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

constexpr int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

using TBuilder = std::uint8_t (*)(TChessboard&, std::uint8_t, TMove*);

// A changed node is reported with EXPECT, so the move text still comes back and the caller's own
// comparison runs too. Passing 0 as the count means the uninitialised array is only written from
// its start, and just the first n entries are read.
std::string Build(TBuilder fn, const char* szFen) {
    TChessboard b = FromFen(szFen, 5);
    const TChessboard before = b;
    TMove a[kMaxMovesPerNode];
    const int n = fn(b, 0, a);
    EXPECT_TRUE(SameBytes(before, b)) << "node changed: " << szFen;
    return MovesText(a, n);
}

// The expected text is order-sensitive: "a1a3 a1a2" and "a1a2 a1a3" are different results, so
// changing the order in which a builder appends breaks rows here.
struct TBuildCase {
    const char* m_szName;
    TBuilder m_fn;
    const char* m_szFen;
    const char* m_szExpected;
};

TEST(CandidateLists, BuilderTable) {
    // Many rows come in pairs that differ by one man, so a failing row points at one condition.
    // With the queen on c3 screened by her knight on e5 and attacked from c8, the expected moves
    // are d4, b2 and a1; a Black bishop on a1 covers b2 and occupies a1, which leaves only c3d4.
    const TBuildCase aCases[] = {
        {"double check: no promotions", &AddWhitePromotions, "4r2k/P7/8/8/1b6/8/8/4K3 w - -", ""},
        {"in check from the eighth rank, promotion between king and checker", &AddWhitePromotions,
         "k6r/4P3/8/8/8/8/8/7K w - -", "e7e8q"},
        {"in check from the eighth rank, Black king elsewhere", &AddWhitePromotions, "7r/4P3/8/k7/8/8/8/7K w - -", ""},
        {"promotion square guarded from a boxed-in queen", &AddWhitePromotions, "2rr3k/2pqP3/2ppp3/8/8/8/8/K7 w - -",
         ""},
        {"the queen has a third move", &AddWhitePromotions, "2rr3k/2pqP3/3pp3/8/8/8/8/K7 w - -",
         "e7e8q e7d8q"},
        {"screened rook attacked by a bishop", &AddWhiteRookLineMoves, "k7/8/8/8/N2b4/8/8/R6K w - -", "a1a3 a1a2"},
        {"screened rook not attacked", &AddWhiteRookLineMoves, "k7/8/8/8/N7/8/8/R6K w - -", ""},
        {"screened queen attacked by a rook", &AddWhiteRookLineMoves, "2r5/6k1/8/4N3/8/2Q5/8/7K w - -",
         "c3d4 c3b2 c3a1"},
        {"a bishop on a1 covers b2 and fills a1", &AddWhiteRookLineMoves, "2r5/6k1/8/4N3/8/2Q5/8/b6K w - -", "c3d4"},
        {"capture whose promotion checks down the file", &AddSixthRankPawnMoves, "8/6p1/5P2/8/8/6k1/8/K7 w - -",
         "f6g7"},
        {"the same with the file blocked", &AddSixthRankPawnMoves, "8/6p1/5P2/6r1/8/6k1/8/K7 w - -", ""},
        {"push square taken by a knight", &AddSixthRankPawnMoves, "8/8/4P3/5n2/8/8/4k3/K7 w - -", ""},
        {"push whose promotion checks down the file", &AddSixthRankPawnMoves, "8/8/4P3/8/8/8/4k3/K7 w - -", "e6e7"},
        {"evasion that checks", &AddWhiteCheckEvasions, "7k/8/8/8/3b4/8/8/K2Q4 w - -", "d1d4"},
    };
    for (const auto& c : aCases) EXPECT_EQ(Build(c.m_fn, c.m_szFen), c.m_szExpected) << c.m_szName;
}

// Quiet evasions count only when a seventh-rank pawn could then promote with a safe check.
TEST(CandidateLists, QuietEvasionsNeedAPromotion) {
    // The bishop d4 checks a1 along the diagonal and nothing can take it, so the legal replies
    // a1a2, a1b1 and c5c3 are all quiet. After them the c7 pawn could promote on c8 with check
    // along the eighth rank. Sets are compared because order does not matter here.
    TChessboard b = FromFen("7k/2P5/8/2R5/3b4/8/8/K7 w - -", 5);
    TMove a[kMaxMovesPerNode];
    const int n = AddWhiteCheckEvasions(b, 0, a);
    std::set<std::string> got;
    for (int i = 0; i < n; ++i) got.insert(MoveText(a[i]));
    std::set<std::string> legal;
    for (auto& l : LegalMoves(b)) legal.insert(MoveText(l.m_move));
    EXPECT_EQ(got, legal);
    // The same position without the c7 pawn: the same quiet replies exist, but none may be
    // appended.
    EXPECT_EQ(Build(&AddWhiteCheckEvasions, "7k/8/8/2R5/3b4/8/8/K7 w - -"), "");
}

// Entries already in the caller's list are not appended twice.
TEST(CandidateLists, KeepsTheCallersEntries) {
    TChessboard b = FromFen("k7/8/8/8/N2b4/8/8/R6K w - -", 5);
    TMove a[kMaxMovesPerNode];
    a[0] = MakeMove(Sq("a1"), Sq("a2"));
    // The count passed in and the count returned both include the caller's entry. From an empty
    // list this position gives a1a3 first; here a1a2 keeps slot 0 and just a1a3 is added behind
    // it.
    const int n = AddWhiteRookLineMoves(b, 1, a);
    EXPECT_EQ(MovesText(a, n), "a1a2 a1a3");
}

TEST(CandidateLists, CanStopBlackPromotion) {
    struct TCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szSquare;
        bool m_bExpected;
    };
    const TCase aCases[] = {
        {"the rook alone guards d1", "7k/8/8/8/8/8/3p4/K6R w - -", "h1", true},
        {"a knight on e3 guards d1 too", "7k/8/8/8/8/4N3/3p4/K6R w - -", "h1", false},
        {"a queen the pawn could take does not guard its own square", "7k/8/8/8/8/8/3p4/K1Q4R w - -", "c1", false},
    };
    for (const auto& c : aCases) {
        TChessboard b = FromFen(c.m_szFen, 5);
        const TChessboard before = b;
        EXPECT_EQ(CanStopBlackPromotion(b, Sq(c.m_szSquare)), c.m_bExpected) << c.m_szName;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szName;
    }
}

// Over perft trees: the appended moves are moves White can make, and no builder changes the node.
TEST(CandidateLists, AppendedMovesAreMakeable) {
    // The number is the depth passed to WalkTree for that root.
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 2);
    int nAppended = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            // The builders append White moves, so Black's nodes are passed through without checks.
            if (!b.WhiteToMove()) return;
            std::set<std::string> legal;
            for (auto& l : LegalMoves(b)) legal.insert(MoveText(l.m_move));
            for (TBuilder fn : {&AddWhitePromotions, &AddWhiteRookLineMoves, &AddSixthRankPawnMoves}) {
                const TChessboard before = b;
                TMove a[kMaxMovesPerNode];
                const int n = fn(b, 0, a);
                ASSERT_TRUE(SameBytes(before, b));
                for (int i = 0; i < n; ++i) {
                    // Pseudo-legal: a pinned man's move may still be refused by the make-move.
                    TChessboard c = b;
                    // The copied board still carries b's own parent link, so it is pointed at b,
                    // the node the move is made from.
                    c.m_pParent = &b;
                    TMove m = a[i];
                    // A refused move passes; an accepted one must be in the legal set. An ASSERT
                    // here leaves only the lambda, not the test body.
                    ASSERT_TRUE(!MakeWhiteMove(c, m) || legal.count(MoveText(a[i])));
                    ++nAppended;
                }
            }
            // The answer is discarded: this loop checks only that asking about any White man, king
            // and pawns included, leaves the node unchanged.
            for (int s = 0; s < 64; ++s)
                if (IsWhiteMan(b.m_board[s])) {
                    const TChessboard before = b;
                    (void)CanStopBlackPromotion(b, s);
                    ASSERT_TRUE(SameBytes(before, b));
                }
        });
    }
    // Without this floor the walk would also pass if the builders appended nothing. Moves that the
    // make-move refuses are counted as well.
    EXPECT_GT(nAppended, 50);
}

}  // namespace
}  // namespace tarnwick
