// Threat and zugzwang tests: the threats (forcing_moves.h) equal brute-force answers after a Black
// pass, and the edge cases of the safe-move question.
#include "engine/search/node/node_threat.h"
#include "engine/search/node/forcing_moves.h"

#include <gtest/gtest.h>

#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/played_line.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

TEST(ThreatTests, AgreeWithBruteForceAfterAPass) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3},
    };
    const std::vector<std::string> peers = PeerFens();
    for (std::size_t i = 0; i < peers.size(); i += 4) roots.emplace_back(peers[i], 1);
    int nBlack = 0, nOne = 0, nTwo = 0, nNoSafe = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 7);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            if (b.WhiteToMove()) return;
            ++nBlack;
            const TChessboard before = b;
            const std::string s = GetFENString(b, false);
            bool bOne = false, bTwo = false;
            if (!b.IsBlackInCheck()) {
                TChessboard pass;
                MakeBlackPassChild(b, pass);
                bOne = BruteMateInOne(pass);
                bTwo = BruteMateInTwo(pass);
            }
            nOne += bOne;
            nTwo += bTwo;
            ASSERT_EQ(ThreatensMateInOne(b), bOne) << s;
            ASSERT_EQ(ThreatensMateInTwo(b), bTwo) << s;
            // A safe move is a legal move.
            TMove a[kMaxMovesPerNode];
            const bool bLegal = GenerateLegalBlackMoves(b, a) > 0;
            const bool bSafe = BlackHasLegalMove(b);
            if (bSafe) {
                ASSERT_TRUE(bLegal) << s;
            }
            nNoSafe += bLegal && !bSafe;
            ASSERT_TRUE(SameBytes(before, b)) << s;
        });
        if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(nBlack, 1000);
    EXPECT_GT(nOne, 50);
    EXPECT_GT(nTwo, nOne);
    EXPECT_GT(nNoSafe, 0);
}

TEST(ThreatTests, EdgeCases) {
    // Black in check: no threat, although White would mate after a pass.
    TChessboard check = FromFen("k7/8/1K6/8/8/8/8/R7 b - -", 4);
    ASSERT_TRUE(check.IsBlackInCheck());
    EXPECT_FALSE(ThreatensMateInOne(check));
    EXPECT_FALSE(ThreatensMateInTwo(check));
    // After a pass White mates in two but not in one: with two plies only the mate in one counts.
    TChessboard two = FromFen("k7/8/2K5/8/8/8/8/1R6 b - -", 2);
    TChessboard pass;
    MakeBlackPassChild(two, pass);
    ASSERT_FALSE(BruteMateInOne(pass));
    ASSERT_TRUE(BruteMateInTwo(pass));
    EXPECT_FALSE(ThreatensMateInTwo(two));
    two.m_nMoves = two.m_nRootMoves = 8;
    EXPECT_TRUE(ThreatensMateInTwo(two));
}

TEST(ThreatTests, SafeMovesNotMerelyLegal) {
    // The Black king's only moves walk into a mate in one; the knight's moves all hang it.
    TChessboard b = FromFen("k7/8/1K6/8/8/8/8/7R b - -", 4);
    TMove a[kMaxMovesPerNode];
    ASSERT_GT(GenerateLegalBlackMoves(b, a), 0);
    EXPECT_FALSE(BlackHasLegalMove(b));
    // A free pawn step that allows no mate is safe.
    TChessboard free = FromFen("k7/7p/8/8/8/8/8/K2R4 b - -", 4);
    EXPECT_TRUE(BlackHasLegalMove(free));
    EXPECT_TRUE(BlackManHasSafeMove(free, String2Square("h7"), false));
    EXPECT_FALSE(BlackManHasSafeMove(free, String2Square("h7"), true)) << "no capture";
}

TEST(ThreatTests, LenientSafeMoveForgivesAHangingCapturer) {
    // The rook's only move takes a7, where b6xa7 wins it back: unsafe, unless the hanging test is
    // left out.
    TChessboard b = FromFen("rnk5/P7/1P6/8/8/8/8/7K b - -", 4);
    EXPECT_FALSE(BlackManHasSafeMove(b, String2Square("a8"), false));
    EXPECT_TRUE(BlackManHasSafeMoveLenient(b, String2Square("a8"), false));
    EXPECT_TRUE(BlackManHasSafeMoveLenient(b, String2Square("a8"), true)) << "the capture counts as one";
}

TEST(ThreatTests, CheckerCountsAfterAWhitePassInCheck) {
    // White is in check from the rook a1; after a White pass the rook may take the king.
    TChessboard root = FromFen("7k/8/8/8/8/8/8/r3K3 w - -", 5);
    ASSERT_TRUE(root.IsWhiteInCheck());
    TChessboard pass = root;
    pass.m_pParent = &root;
    MakeWhitePass(pass);
    EXPECT_TRUE(BlackHasLegalMove(pass));
}

TEST(ThreatTests, EnPriseAndUncoveredQueen) {
    // Black's knight steps to c6, where the pawn b5 takes it.
    test::TPlayedLine line("k7/8/8/1P6/3n4/8/8/4K3 b - - 0 1", 3);
    TChessboard& hanging = line.Play("d4c6");
    EXPECT_TRUE(IsQuietMoveEnPrise(hanging));
    // The bishop d5 leaves the diagonal of the queen c6 and the White bishop f3, which takes her.
    test::TPlayedLine line2("k7/8/2q5/3b4/8/5B2/8/4K3 b - - 0 1", 3);
    TChessboard& uncovered = line2.Play("d5e6");
    EXPECT_TRUE(CanWhiteTakeUncoveredBlackQueen(uncovered));
    // The same with the queen guarded by the pawn b7: the bishop would be taken back at once.
    test::TPlayedLine guarded("k7/1p6/2q5/3b4/8/5B2/8/4K3 b - - 0 1", 3);
    EXPECT_FALSE(CanWhiteTakeUncoveredBlackQueen(guarded.Play("d5e6")));
    // Two Black queens: false.
    test::TPlayedLine two("k6q/8/2q5/3b4/8/5B2/8/4K3 b - - 0 1", 3);
    EXPECT_FALSE(CanWhiteTakeUncoveredBlackQueen(two.Play("d5e6")));
}

TEST(ThreatTests, BlackKeepsAResourceAfterEveryWhiteMove) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bExpected; };
    const TRow aRows[] = {
        {"White has no legal move", "8/8/8/8/8/1q6/8/K1k5 w - -", true},
        {"the king in the open keeps flights that escape mate", "8/8/8/3k4/8/8/8/K7 w - -", true},
        {"Rh8 mates and Black wins nothing back", "k7/8/1K6/8/8/8/8/7R w - -", false},
        {"after Rh8+ the queen takes the rook", "k7/8/1K6/8/8/8/8/q6R w - -", true},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, 5);
        const TChessboard before = b;
        EXPECT_EQ(BlackKeepsResourceAfterEveryWhiteMove(b), r.m_bExpected) << r.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << r.m_szWhat;
    }
}

TEST(ThreatTests, SafeMoveOrCounterplay) {
    // The counterplay form forgives a move that loses the man when Black keeps a resource against
    // every White move; a mate in one and a push into two White attackers stay unsafe.
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szMan; bool m_bCapturesOnly; bool m_bPlain; bool m_bCounterplay; };
    const TRow aRows[] = {
        {"the rook takes a7 and b6xa7 wins it back", "rnk5/P7/1P6/8/8/8/8/7K b - -", "a8", false, false, true},
        {"the king's one move allows Rh8 mate", "k7/8/1K6/8/8/8/8/7R b - -", "a8", false, false, false},
        {"a push covered by a White pawn and a knight, no Black defender", "7k/8/4p3/8/3P4/5N2/8/K7 b - -", "e6", false, false, false},
        {"the same push defended by the pawn f6", "7k/8/4pp2/8/3P4/5N2/8/K7 b - -", "e6", false, false, true},
        {"a pawn counts only by captures", "7k/8/4pp2/8/3P4/5N2/8/K7 b - -", "e6", true, false, false},
    };
    for (const TRow& r : aRows) {
        TChessboard b = FromFen(r.m_szFen, 6);
        const TChessboard before = b;
        const int s = String2Square(r.m_szMan);
        EXPECT_EQ(BlackManHasSafeMove(b, s, r.m_bCapturesOnly), r.m_bPlain) << r.m_szWhat;
        EXPECT_EQ(BlackManHasSafeMoveOrCounterplay(b, s, r.m_bCapturesOnly), r.m_bCounterplay) << r.m_szWhat;
        EXPECT_TRUE(SameBytes(before, b)) << r.m_szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
