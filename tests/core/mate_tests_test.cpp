#include "core/mate_tests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/make_move.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/core/naive_reference.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

struct TMateCase {
    const char* m_szName;
    const char* m_szFen;
    int m_nMate;
};

TEST(MateInOne, EdgeCaseTable) {
    // Expected -1: whatever the reference solver says (rows that exercise one path of the test).
    const TMateCase aCases[] = {
        {"rook mate on the back rank", "k7/8/1K6/8/8/8/8/7R w - -", 1},
        {"the king on c8 keeps d7: no mate", "2k5/8/1K6/8/8/8/8/7R w - -", 0},
        {"queen mates far from her king", "6K1/7Q/8/8/8/8/5R2/2k5 w - -", 1},
        {"two queens: cached squares invalid, both examined", "8/6Q1/4k3/8/8/QK6/8/8 w - -", 0},
        {"in check: only evasions, the queen takes the checker with mate", "4q2k/6pp/8/8/Q7/8/8/4K3 w - -", 1},
        {"knight and pawns, king in the middle with free squares", "8/8/8/3k4/8/2P5/3N4/K7 w - -", 0},
        {"knight, king with three free squares on one rank", "8/8/4p3/3kp3/8/1P6/3NK3/8 w - -", -1},
        {"bishop with two free squares", "8/8/2p1p3/3k4/1P3P2/8/8/B3K3 w - -", -1},
        {"promotion to a knight mates", "5r2/4P1pk/7p/8/8/5N2/8/K7 w - -", -1},
        {"castling mates along the f-file", "4rkr1/4p1p1/8/8/8/8/8/4K2R w K -", 1},
        {"castling with the king in a corner", "5bk1/6p1/8/8/8/8/8/4K2R w K -", -1},
        {"smothered mate by a knight", "6rk/6pp/8/6N1/8/8/8/K7 w - -", 1},
        {"discovered mate: the bishop uncovers the rook", "k7/1p6/1K6/8/8/8/B7/R7 w - -", -1},
        {"double check mate", "3k4/3p4/8/8/8/8/3R4/K2B4 w - -", -1},
        {"quiet rook check with its king on the line", "6k1/5ppp/8/8/8/8/8/K2R4 w - -", 1},
        {"pinned rook cannot mate", "6k1/5ppp/8/8/8/8/8/K2R3r w - -", 0},
        {"pinned knight cannot mate", "4r1rk/6pp/8/4N3/8/8/8/4K3 w - -", 0},
        // Material pre-tests that would lose these mates are not used.
        {"rook takes next to the king: three flights covered at once", "8/8/3K4/8/Rpk4P/P2p2P1/1P1P2P1/8 w - -", 1},
        {"king step uncovers the lone bishop", "8/1B6/2K5/5b2/3bk3/3np1P1/5P2/8 w - -", 1},
        // The flight g8 is covered only through the square the checking knight leaves.
        {"knight check opens the rook's rank to the flight", "R2N3k/6pp/8/8/8/8/8/K7 w - -", 1},
        {"the same line shut further along: the flight stays open", "Rb1N3k/6pp/8/8/8/8/8/K7 w - -", 0},
        {"the rook's check covers the flight behind the king", "8/8/8/7R/8/3K4/pp6/1k6 w - -", 1},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.m_szName);
        TChessboard b = FromFen(c.m_szFen, 5);
        const TChessboard before = b;
        const bool bRef = test::ReferenceWhiteMates(b, 1);
        if (c.m_nMate >= 0) {
            ASSERT_EQ(bRef, c.m_nMate == 1) << "case table is wrong: " << c.m_szName;
        }
        EXPECT_EQ(IsWhiteMateInOne(b), bRef) << c.m_szName;
        EXPECT_TRUE(SameBytes(before, b)) << c.m_szName;
        TChessboard one = b;
        one.m_nMoves = 1;
        EXPECT_EQ(IsMateInTwoByCheck(one), bRef) << "one ply left: " << c.m_szName;
    }
}

// Boards that differ only in the men on two squares, asked one after another in every order,
// must each get their own answer; with the two squares' men exchanged the material and the king
// squares stay the same (an answer kept by material or king squares would be handed on).
TEST(MateInOne, KeptAnswersTellTheMenOnTwoSquaresApart) {
    const TPieceCode aCodes[] = {EMPTY,        WHITE_KING,   WHITE_PAWN,  WHITE_BISHOP,     WHITE_ROOK,
                                 WHITE_QUEEN,  WHITE_KNIGHT, BLACK_KING,  BLACK_PAWN,       BLACK_BISHOP,
                                 BLACK_ROOK,   BLACK_QUEEN,  BLACK_KNIGHT, BLACK_PAWN_MARKED};
    struct TSquaresCase {
        const char* m_szName;
        const char* m_szFen;
        const char* m_szFirst;
        const char* m_szSecond;
    };
    const TSquaresCase aCases[] = {
        {"the checking man on h1 and a man on the rook's way", "k7/8/1K6/8/8/8/8/7R w - -", "h1", "h8"},
        {"the men next to the king", "k7/8/1K6/8/8/8/8/7R w - -", "b7", "a7"},
        {"the pawn that may block by advancing and the diagonal", "7k/5p1p/8/8/8/8/8/K1B3R1 w - -", "f7", "g7"},
        {"the smothering men", "6rk/6pp/8/6N1/8/8/8/K7 w - -", "g5", "g8"},
        {"the man behind the bishop that uncovers, and the bishop's square", "k7/1p6/1K6/8/8/8/B7/R7 w - -", "a1",
         "a2"},
    };
    auto fnSquare = [](const char* sz) { return SquareOf(sz[0] - 'a', sz[1] - '1'); };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.m_szName);
        const int nFirst = fnSquare(c.m_szFirst), nSecond = fnSquare(c.m_szSecond);
        std::vector<TChessboard> vBoards;
        std::vector<bool> vMates;
        for (const TPieceCode first : aCodes) {
            for (const TPieceCode second : aCodes) {
                TChessboard b = FromFen(c.m_szFen, 5);
                b.m_board[nFirst] = first;
                b.m_board[nSecond] = second;
                if (!b.UpdateFromBoard(false) || b.IsBlackInCheck()) continue;
                vBoards.push_back(b);
                vMates.push_back(BruteMateInOne(b));
            }
        }
        ASSERT_GE(vBoards.size(), 40u);
        ASSERT_NE(std::count(vMates.begin(), vMates.end(), true), 0) << "no board of the row mates";
        ASSERT_NE(std::count(vMates.begin(), vMates.end(), false), 0) << "every board of the row mates";
        int nWrong = 0;
        for (std::size_t i = 0; i < vBoards.size(); ++i) {
            for (std::size_t j = 0; j < vBoards.size(); ++j) {
                TChessboard first = vBoards[i], second = vBoards[j];
                nWrong += IsWhiteMateInOne(first) != vMates[i];
                if (IsWhiteMateInOne(second) != vMates[j] && ++nWrong < 5)
                    ADD_FAILURE() << "codes " << int(second.m_board[nFirst]) << ", " << int(second.m_board[nSecond])
                                  << " asked after " << int(first.m_board[nFirst]) << ", "
                                  << int(first.m_board[nSecond]);
            }
        }
        EXPECT_EQ(nWrong, 0);
    }
}

TEST(MateInOne, EnPassantUncoveringARookOnTheFifthRank) {
    // Black plays d7-d5; e5xd6 e.p. opens the fifth rank from the rook a5 to the king h5, whose
    // other squares are covered.
    TChessboard root = FromFen("8/3p2p1/6RP/R3P2k/7p/6P1/8/K7 b - -", 6);
    TChessboard child = root;
    child.m_pParent = &root;
    TMove m = MakeMove(SquareOf(3, 6), SquareOf(3, 4));
    ASSERT_EQ(MakeBlackMove(child, m, 0), MAKE_DONE);
    ASSERT_EQ(test::ReferenceWhiteMates(child, 1), IsWhiteMateInOne(child));
}

TEST(MateInOne, BlackSideWrappers) {
    // Black stalemated: no reply allows a mate, the answer is false; mated: true.
    TChessboard stalemate = FromFen("k7/2Q5/1K6/8/8/8/8/8 b - -", 4);
    EXPECT_FALSE(AllBlackRepliesAllowMateInOne(stalemate));
    TChessboard mated = FromFen("k7/1Q6/1K6/8/8/8/8/8 b - -", 4);
    EXPECT_TRUE(AllBlackRepliesAllowMateInOne(mated));
    // A pass in front of a mate threat: the node is unchanged.
    TChessboard threat = FromFen("k7/8/1K6/8/8/8/8/7R b - -", 4);
    const TChessboard before = threat;
    EXPECT_TRUE(PassAndTestMateInOne(threat));
    EXPECT_TRUE(SameBytes(before, threat));
}

TEST(MateInTwoByCheck, RecordsTheFirstMove) {
    // A mate in one is also found (and recorded) by the two-move probe.
    TChessboard b = FromFen("k7/8/1K6/8/8/8/8/7R w - -", 5);
    TMove mate{};
    ASSERT_TRUE(FindMateInTwoByCheck(b, mate));
    EXPECT_EQ(MoveText(mate), "h1h8");
}

// ListSafeChecks with Black to move lists the safe checks after a Black pass.
TEST(MateInTwoByCheck, ListSafeChecksAfterAPass) {
    TChessboard black = FromFen("4k3/8/8/8/8/8/8/R3K3 b - -", 4);
    TMove aBlack[248], aWhite[248];
    const int nBlack = ListSafeChecks(black, aBlack);
    TChessboard white = FromFen("4k3/8/8/8/8/8/8/R3K3 w - -", 3);
    const int nWhite = ListSafeChecks(white, aWhite);
    EXPECT_EQ(MovesText(aBlack, nBlack), MovesText(aWhite, nWhite));
    EXPECT_EQ(MovesText(aWhite, nWhite), "a1a8");
}

// The differential contract over perft trees and the peer problems: IsWhiteMateInOne equals the
// reference solver's mate in 1; a true mate-in-two-by-check is a mate in 2; the Black-side
// wrappers equal the brute-force answers; no test changes the node.
TEST(MateTestsDifferential, PerftTreesAndPeerProblems) {
    std::vector<std::pair<std::string, int>> roots = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 3},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 2},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 2);
    int nWhite = 0, nMates = 0, nTwo = 0, nBlack = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            const TChessboard before = b;
            if (b.WhiteToMove()) {
                ++nWhite;
                const bool bMate = IsWhiteMateInOne(b);
                ASSERT_EQ(bMate, test::ReferenceWhiteMates(b, 1)) << GetFENString(b, false);
                nMates += bMate;
                TMove m{};
                if (FindMateInTwoByCheck(b, m)) {
                    ++nTwo;
                    TChessboard c = b;
                    c.m_pParent = &b;
                    TMove mm = m;
                    ASSERT_TRUE(MakeWhiteMove(c, mm)) << GetFENString(b, false);
                    ASSERT_TRUE(c.IsBlackInCheck());
                    ASSERT_TRUE(BruteAllRepliesAllowMateInOne(c)) << MoveText(m) << " " << GetFENString(b, false);
                }
            } else {
                ++nBlack;
                ASSERT_EQ(AllBlackRepliesAllowMateInOne(b), BruteAllRepliesAllowMateInOne(b)) << GetFENString(b, false);
                if (!b.IsBlackInCheck()) {
                    TChessboard pass;
                    MakeBlackPassChild(b, pass);
                    ASSERT_EQ(PassAndTestMateInOne(b), BruteMateInOne(pass)) << GetFENString(b, false);
                } else {
                    // In check no pass is made and the position itself is walked: whatever it
                    // answers, it leaves the node (and what lies past its board) as it was.
                    (void)PassAndTestMateInOne(b);
                }
            }
            ASSERT_TRUE(SameBytes(before, b));
        });
    }
    EXPECT_GT(nWhite, 3000);
    EXPECT_GT(nMates, 100);
    EXPECT_GT(nTwo, 100);
    EXPECT_GT(nBlack, 1000);
}

// Every White move of White-to-move nodes (not in check) of the peer problems' trees and of random
// positions, judged as the mate-in-one walk judges its checks, against the copy test: captures,
// pins, discovered and double checks, king moves, pawn steps and the moves left to the copy test
// (castling, en passant, double steps, promotions) all meet it. The node stays as it was.
TEST(MateInOne, EachMoveOnTheNodeAgreesWithTheCopyTest) {
    int nMoves = 0, nMates = 0;
    auto compareMoves = [&](TChessboard& b) {
        if (!b.WhiteToMove() || b.IsWhiteInCheck()) return;
        const TChessboard before = b;
        TMove aMoves[kMaxMovesPerNode];
        const int n = GenerateWhiteMoveList(b, aMoves);
        for (int i = 0; i < n; ++i) {
            const bool bMates = WhitePromotionMates(b, aMoves[i].m_from, aMoves[i].m_to, aMoves[i].PromotionKind());
            ASSERT_EQ(WhiteMoveMatesAsTheWalkTests(b, aMoves[i]), bMates)
                << MoveText(aMoves[i]) << " " << GetFENString(b, false);
            ASSERT_TRUE(SameBytes(before, b)) << MoveText(aMoves[i]) << " " << GetFENString(b, false);
            ++nMoves;
            nMates += bMates;
        }
    };
    for (const auto& sFen : PeerFens()) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, 2, compareMoves);
    }
    for (TChessboard& b : testing::RandomPositions(6000, 42u)) compareMoves(b);
    EXPECT_GT(nMoves, 500000);
    EXPECT_GT(nMates, 300);
}

// Random endings of the materials the pre-tests judge (no queen, at most one rook, bishop or
// knight, pawns) and of richer ones, with Black's men and White's pieces crowded round the Black
// king so that mates are common: IsWhiteMateInOne must equal the brute-force answer, and a true
// mate-in-two-by-check must be a mate in two.
TEST(MateTestsDifferential, RandomEndingsAgainstBruteForce) {
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto near = [&](int nSq, int nSpread) {
        return SquareOf(std::clamp(FileOf(nSq) + pick(2 * nSpread + 1) - nSpread, 0, 7),
                        std::clamp(RankOf(nSq) + pick(2 * nSpread + 1) - nSpread, 0, 7));
    };
    int nTried = 0, nMates = 0;
    for (int nIter = 0; nIter < 150000; ++nIter) {
        TChessboard b;
        auto place = [&](std::uint8_t c, int nCentre, int nSpread) {
            for (int k = 0; k < 20; ++k) {
                const int s = near(nCentre, nSpread);
                if (b.m_board[s] || ((c & 0x3F) == FIG_PAWN && (RankOf(s) == 0 || RankOf(s) == 7))) continue;
                b.m_board[s] = c;
                return;
            }
        };
        const bool bRich = pick(3) == 0;
        const int bk = bRich ? SquareOf(pick(8), pick(8)) : SquareOf(1 + pick(6), 1 + pick(6));
        b.m_board[bk] = BLACK_KING;
        for (int k = 0; k < 20; ++k) {
            const int wk = near(bk, 2);
            if (KingDistance(wk, bk) >= 2 && !b.m_board[wk]) {
                b.m_board[wk] = WHITE_KING;
                break;
            }
        }
        const std::uint8_t aPieces[] = {WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_QUEEN};
        for (int i = bRich ? pick(3) : (pick(4) ? 1 : 0); i > 0; --i) place(aPieces[pick(bRich ? 4 : 3)], bk, 3);
        for (int i = pick(4); i > 0; --i) place(WHITE_PAWN, bk, 2);
        const std::uint8_t aBlack[] = {BLACK_PAWN, BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN};
        for (int i = pick(7); i > 0; --i) place(aBlack[pick(6)], bk, 1);
        b.m_nMoves = b.m_nRootMoves = 3;
        if (!b.UpdateFromBoard(true) || b.IsBlackInCheck()) continue;
        ++nTried;
        const TChessboard before = b;
        const bool bMate = IsWhiteMateInOne(b);
        ASSERT_EQ(bMate, BruteMateInOne(b)) << GetFENString(b, false);
        ASSERT_TRUE(SameBytes(before, b));
        nMates += bMate;
        if (IsMateInTwoByCheck(b)) {
            ASSERT_TRUE(BruteMateInTwo(b)) << GetFENString(b, false);
        }
    }
    EXPECT_GT(nTried, 100000);
    EXPECT_GT(nMates, 2000);
}

}  // namespace
}  // namespace tarnwick
