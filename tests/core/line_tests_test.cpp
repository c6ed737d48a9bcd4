// Line geometry, piece reach, small board queries, attacker lists and the stalemate test: tables
// of the cases that decide behaviour, and every test with a naive definition compared with a scan
// over the nodes of perft trees and the peer problems.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/attackers.h"
#include "core/board_queries.h"
#include "core/legal_filters.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;
using testing::NaiveAttackedBy;
using testing::NaiveAttacks;
using testing::NaivePinnedForCapture;

int Sq(const char* sz) { return String2Square(sz); }

std::set<int> ListSquares(const TSquareList& list) { return {list.begin(), list.begin() + list.Size()}; }

TEST(LineTests, TablesOfDecidingCases) {
    const TChessboard b = FromFen("8/8/8/8/8/8/P7/K6k w - -", 5);
    EXPECT_TRUE(PieceAttacksSquare(b, Sq("b3"), Sq("a2"))) << "a White pawn on a2 attacks b3";
    EXPECT_FALSE(PieceAttacksSquare(b, Sq("a3"), Sq("a2"))) << "but not a3";
    EXPECT_FALSE(PieceAttacksSquare(b, Sq("b3"), Sq("c5"))) << "an empty square attacks nothing";

    EXPECT_FALSE(IsSquareBetween(Sq("e1"), Sq("a1"), Sq("d1"))) << "on the rank but outside the segment";
    EXPECT_TRUE(IsSquareBetween(Sq("c1"), Sq("a1"), Sq("d1")));
    EXPECT_FALSE(IsSquareBetween(Sq("e5"), Sq("b2"), Sq("d4"))) << "on the diagonal beyond b";
    EXPECT_FALSE(IsSquareBetween(Sq("c3"), Sq("c3"), Sq("c3")));

    const struct {
        const char *m_szA, *m_szB;
        std::set<int> m_expected;
    } aSteps[] = {
        {"a1", "c1", {Sq("b1"), Sq("b2")}},
        {"a1", "c3", {Sq("b2")}},
        {"a1", "a3", {Sq("a2"), Sq("b2")}},
        {"d4", "f5", {Sq("e4"), Sq("e5")}},
        {"d4", "d6", {Sq("c5"), Sq("d5"), Sq("e5")}},
    };
    for (const auto& c : aSteps) {
        TSquareList list;
        GetKingStepSquaresBetween(Sq(c.m_szA), Sq(c.m_szB), list);
        EXPECT_EQ(ListSquares(list), c.m_expected) << c.m_szA << "-" << c.m_szB;
    }

    TSquareList dirs;
    ListPieceDirections(WHITE_ROOK, dirs);
    EXPECT_EQ(std::vector<int>(dirs.begin(), dirs.begin() + dirs.Size()), (std::vector<int>{4, 12, 16}));
    ListPieceDirections(BLACK_KNIGHT, dirs);
    EXPECT_EQ(std::vector<int>(dirs.begin(), dirs.begin() + dirs.Size()), (std::vector<int>{4, 8, 12}));
    ListPieceDirections(WHITE_KING, dirs);
    EXPECT_EQ(dirs.Size(), 0u);

    // Two White rooks on the Black king's file count even with a Black man between them.
    const TChessboard battery = FromFen("4k3/8/4R3/4n3/8/4R3/8/K7 w - -", 5);
    EXPECT_TRUE(HasWhiteBatteryOnKingRay(battery, 0, -1));
    EXPECT_FALSE(HasWhiteBatteryOnKingRay(battery, 1, -1));

    // Beyond s the line leaves the board: false; a Black rook beyond: true.
    const TChessboard beyond = FromFen("k7/8/8/8/8/8/8/K3r3 w - -", 5);
    EXPECT_FALSE(IsLineToBlackSliderBeyond(beyond.m_board, MakeMove(Sq("b2"), Sq("c2")), Sq("h2")));
    EXPECT_TRUE(IsLineToBlackSliderBeyond(beyond.m_board, MakeMove(Sq("e4"), Sq("e3")), Sq("e2")));
    EXPECT_FALSE(IsLineToBlackSliderBeyond(beyond.m_board, MakeMove(Sq("e4"), Sq("e3")), Sq("e3")));

    // Rook battery: only rooks and queens between, at most one of the other colour.
    const TChessboard line = FromFen("k7/8/8/8/8/8/8/RrRq1R1K w - -", 5);
    EXPECT_TRUE(IsRookBatteryLine(line, 0, 0, 5, 0) == false) << "two Black men between";
    EXPECT_TRUE(IsRookBatteryLine(line, 0, 0, 3, 0)) << "one Black rook and a White rook between";
    EXPECT_TRUE(IsRookBatteryLine(line, 5, 0, 0, 0)) << "second square left of the first";
    EXPECT_FALSE(IsRookBatteryLine(line, 0, 0, 3, 3)) << "no common file or rank";

    // Knight squares: all occupied by Black men other than the king.
    const TChessboard knights = FromFen("k7/8/8/8/8/1p6/2p5/K7 w - -", 5);
    EXPECT_TRUE(AreKnightSquaresBlackOccupied(knights, 0, 0));
    EXPECT_FALSE(AreKnightSquaresBlackOccupied(knights, 1, 0));

    // Crossfire: Black rooks on the file and the rank of e4 note e3 and d4 (not on one line with e4).
    const TChessboard cross = FromFen("k3r3/8/8/8/7r/8/8/K7 w - -", 5);
    EXPECT_TRUE(IsSquareInSliderCrossfire(cross, MakeMove(Sq("a1"), Sq("e4"))));
    // Rooks on both ends of one file: the noted squares and e4 are on one file.
    const TChessboard file = FromFen("k3r3/8/8/8/8/8/8/K3r3 w - -", 5);
    EXPECT_FALSE(IsSquareInSliderCrossfire(file, MakeMove(Sq("a2"), Sq("e4"))));
}

TEST(BoardQueries, TablesOfDecidingCases) {
    // The White king and pawns come first but are skipped.
    EXPECT_EQ(FindFirstWhitePiece(FromFen("k7/8/8/8/8/8/P7/K3N3 w - -", 5)), Sq("e1"));
    EXPECT_EQ(FindFirstWhitePiece(FromFen("k7/8/8/8/8/8/P7/K7 w - -", 5)), 255);
    EXPECT_EQ(FindMostAdvancedWhitePawn(FromFen("k7/8/1P4P1/8/8/8/8/K7 w - -", 5)), Sq("g6"));
    EXPECT_EQ(FindMostAdvancedWhitePawn(FromFen("k7/8/8/8/8/8/8/K7 w - -", 5)), 255);
    // King a8: files a to d, ranks 5 to 7.
    EXPECT_EQ(CountWhitePawnsInWideBlackKingBox(FromFen("k7/P2P4/4P3/P7/P7/8/8/K7 w - -", 5)), 3);
    // A rook attacking two squares next to the king is listed once; pawns and the king are not.
    TSquareList list;
    EXPECT_EQ(CollectBlackKingNeighbourInfo(FromFen("4k3/8/5P2/8/8/8/8/K2R4 w - -", 5), list), 1);
    EXPECT_EQ(ListSquares(list), (std::set<int>{Sq("d1")}));
    EXPECT_TRUE(HasFreeSeventhRankPawnNearBlackKingFile(FromFen("4k3/3P4/8/8/8/8/8/K7 w - -", 5)));
    EXPECT_FALSE(HasFreeSeventhRankPawnNearBlackKingFile(FromFen("3nk3/3P4/8/8/8/8/8/K7 w - -", 5)));
    EXPECT_FALSE(HasFreeSeventhRankPawnNearBlackKingFile(FromFen("7k/3P4/8/8/8/8/8/K7 w - -", 5)));

    // No Black pawn attacks a square of the 7th or 8th rank; a pinned knight is marked.
    const TChessboard pin = FromFen("k7/1n6/8/8/8/8/8/K6Q b - -", 4);
    std::uint8_t aList[kAttackerListCapacity];
    ASSERT_EQ(FindBlackAttackersMarkPinned(pin, 2, 4, aList), 1);  // c5
    EXPECT_EQ(aList[0], Sq("b7") + 64);

    // Hanging pieces: an undefended rook attacked by the queen only (flag 0) and by a knight (1);
    // a defended queen attacked by a rook (1); by the White king alone, not listed.
    const struct {
        const char* m_szFen;
        std::vector<std::pair<int, int>> m_expected;
    } aHanging[] = {
        {"k7/8/8/3r4/8/8/8/K2Q4 w - -", {{Sq("d5"), 0}}},
        {"k7/8/8/3r4/8/4N3/8/K7 w - -", {{Sq("d5"), 1}}},
        {"k7/8/3p4/4q3/8/8/8/K3R3 w - -", {{Sq("e5"), 1}}},
        {"7k/8/8/8/8/2p5/1q6/K7 w - -", {}},
    };
    for (const auto& c : aHanging) {
        const TChessboard b = FromFen(c.m_szFen, 5);
        std::uint8_t aSquares[16], aFlags[16];
        const int n = FindHangingBlackPieces(b, aSquares, aFlags);
        std::vector<std::pair<int, int>> got;
        for (int i = 0; i < n; ++i) got.emplace_back(aSquares[i], aFlags[i]);
        EXPECT_EQ(got, c.m_expected) << c.m_szFen;
    }

    // Officers taking: a knight can, a pawn alone cannot; in check by another man, nothing can.
    EXPECT_TRUE(CanWhiteOfficerTakeOn(FromFen("k7/8/8/3r4/8/4N3/8/K7 w - -", 5), 3, 4));
    EXPECT_FALSE(CanWhiteOfficerTakeOn(FromFen("k7/8/8/3r4/2P5/8/8/K7 w - -", 5), 3, 4));
    EXPECT_FALSE(CanWhiteOfficerTakeOn(FromFen("k7/8/8/3r4/8/4N3/8/K6q w - -", 5), 3, 4));
    EXPECT_TRUE(CanWhiteOfficerTakeOn(FromFen("k7/8/8/8/8/4N3/8/K7 w - -", 5), 3, 4)) << "empty: reached";

    // The first White capturer: a pinned bishop is marked; the king alone is no capturer.
    std::uint8_t ucSquare = 0;
    EXPECT_TRUE(FindWhiteCapturer(FromFen("k6q/8/8/8/8/8/1B6/K7 w - -", 5), 2, 0, &ucSquare));
    EXPECT_EQ(ucSquare, Sq("b2") + 64);
    EXPECT_TRUE(FindWhiteCapturer(FromFen("k7/8/8/8/8/2B5/8/K7 w - -", 5), 3, 3, &ucSquare));
    EXPECT_EQ(ucSquare, Sq("c3"));
    ucSquare = 99;
    EXPECT_FALSE(FindWhiteCapturer(FromFen("k7/8/8/8/8/8/1n6/K7 w - -", 5), 1, 1, &ucSquare)) << "only the king";
    EXPECT_EQ(ucSquare, 99);
    // Pawn captures: never on the 1st or 2nd rank; en passant after e7-e5 with the pawn d5.
    TChessboard low = FromFen("k7/8/8/8/8/8/3n4/K7 w - -", 5);
    EXPECT_FALSE(CanWhitePawnCaptureOn(low, Sq("d2")));
    TChessboard epRoot = FromFen("k7/4p3/8/3P4/8/8/8/K7 b - -", 6);
    TChessboard ep = epRoot;
    ep.m_pParent = &epRoot;
    TMove m = MakeMove(Sq("e7"), Sq("e5"));
    ASSERT_EQ(MakeBlackMove(ep, m, 0), MAKE_DONE);
    EXPECT_TRUE(CanWhitePawnCaptureOn(ep, Sq("e5")));
    EXPECT_TRUE(IsNextToBlackBishopDiagonally(FromFen("k7/8/8/8/8/8/1b6/K7 w - -", 5), 0, 0));
    EXPECT_FALSE(IsNextToBlackBishopDiagonally(FromFen("k7/8/8/8/8/8/1q6/K7 w - -", 5), 0, 0)) << "queens do not count";

    // The pawn h5 is Black's last mobile man: when the bishop g3 blocks it on h4 the king h8 has no
    // flight (f7 and f6 hold g7, g8 and h7); without the knight f6 it keeps h7.
    const std::uint8_t aG3[1] = {std::uint8_t(Sq("g3"))};
    EXPECT_TRUE(IsPawnPushStalemate(FromFen("7k/5K2/5N2/7p/8/6B1/8/8 w - -", 5), 7, 4, aG3, 1));
    EXPECT_FALSE(IsPawnPushStalemate(FromFen("7k/5K2/8/7p/8/6B1/8/8 w - -", 5), 7, 4, aG3, 1));
    EXPECT_FALSE(IsPawnPushStalemate(FromFen("7k/5K2/5N2/7p/8/6B1/8/r7 w - -", 5), 7, 4, aG3, 1)) << "a Black rook";
    EXPECT_FALSE(IsPawnPushStalemate(FromFen("7k/5K2/5N2/p6p/8/6B1/8/8 w - -", 5), 7, 4, aG3, 1)) << "a free second pawn";
    EXPECT_TRUE(IsPawnPushStalemate(FromFen("7k/5K2/5N2/7p/8/6B1/8/8 w - -", 5), 7, 4, aG3, 0)) << "no listed square";

    // The only empty neighbours a1 and c1 of the king b1: the rook h1 reaches a1 through the king's
    // square once the king is lifted.
    TChessboard lifted = FromFen("k7/8/8/8/8/8/PPP5/1K5r w - -", 5);
    EXPECT_FALSE(WhiteKingHasFreeSquare(lifted));
    EXPECT_TRUE(WhiteKingHasFlightSquare(lifted)) << "with the king in place a1 counts";
    // A bishop pinned on the long diagonal defends c1 only pin-marked; its king square on the pin
    // line is listed plainly.
    std::uint8_t aReach[64];
    const int nReach = ListWhiteMenInReach(FromFen("k6q/8/8/8/8/8/1B6/K1N5 w - -", 5), Sq("b2"), aReach);
    EXPECT_EQ(std::set<int>(aReach, aReach + nReach), (std::set<int>{Sq("a1"), Sq("c1") + 64}));

    // A promotion square that one Black man guards and no other White man covers is weakly held.
    EXPECT_TRUE(IsPromotionSquareWeaklyHeld(FromFen("2r4k/1P6/8/8/8/8/8/K7 w - -", 5), Sq("b8")));
    EXPECT_FALSE(IsPromotionSquareWeaklyHeld(FromFen("2r4k/1P6/8/8/8/8/8/KR6 w - -", 5), Sq("b8"))) << "the rook b1 covers";
    EXPECT_FALSE(IsPromotionSquareWeaklyHeld(FromFen("2r4k/1P6/n7/8/8/8/8/K7 w - -", 5), Sq("b8"))) << "two guards";
    EXPECT_FALSE(IsPromotionSquareWeaklyHeld(FromFen("2r4k/1P6/8/8/8/8/8/K7 w - -", 5), Sq("b7")));
    TMove aMoves[4] = {MakeMove(Sq("e5"), Sq("e6")), MakeMove(Sq("d2"), Sq("d3")), MakeMove(Sq("e5"), Sq("d4")),
                       MakeMove(Sq("e5"), Sq("f6"))};
    ASSERT_EQ(RemoveBlackKingStepsNear(aMoves, 4, Sq("e5"), Sq("c3")), 3);
    EXPECT_EQ(aMoves[1].m_from, Sq("d2")) << "order kept";
    EXPECT_EQ(aMoves[2].m_to, Sq("f6"));

    // The rook a8's blocker a7 can step away; blocked by the pawn a6 it cannot.
    TChessboard blocker = FromFen("r6k/p7/8/8/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(HasMobileBlackBlocker(blocker, Sq("a8")));
    TChessboard stuck = FromFen("r6k/p7/P7/8/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(HasMobileBlackBlocker(stuck, Sq("a8")));

    // Stalemate is false as soon as Black is in check.
    TChessboard stalemate = FromFen("k7/2Q5/1K6/8/8/8/8/8 b - -", 4);
    EXPECT_TRUE(IsBlackStalemated(stalemate));
    TChessboard mate = FromFen("k7/1Q6/1K6/8/8/8/8/8 b - -", 4);
    EXPECT_FALSE(IsBlackStalemated(mate));
    TChessboard pawnBlocked = FromFen("k7/p1Q5/P1K5/8/8/8/8/8 b - -", 4);
    EXPECT_TRUE(IsBlackStalemated(pawnBlocked));
    TChessboard pawnFree = FromFen("k7/p1Q5/2K5/8/8/8/8/8 b - -", 4);
    EXPECT_FALSE(IsBlackStalemated(pawnFree));
}

// Every node of the perft trees and of the peer problems' first plies: the fast tests equal the
// naive definitions, and none changes the node.
TEST(LineTestsDifferential, PerftTreesAndPeerProblems) {
    // Board-free geometry once, over every triple of squares.
    for (int a = 0; a < 64; ++a)
        for (int c = 0; c < 64; ++c) {
            for (int s = 0; s < 64; ++s) {
                const bool bNaive = testing::Aligned(a, c) && testing::Aligned(a, s) && testing::Collinear(a, c, s) &&
                                    s != a && s != c && KingDistance(a, s) < KingDistance(a, c) &&
                                    KingDistance(c, s) < KingDistance(a, c);
                ASSERT_EQ(IsSquareBetween(s, a, c), bNaive) << s << " " << a << " " << c;
            }
            if (KingDistance(a, c) != 2) continue;
            std::set<int> naive;
            for (int s = 0; s < 64; ++s)
                if (KingDistance(s, a) == 1 && KingDistance(s, c) == 1) naive.insert(s);
            TSquareList list;
            GetKingStepSquaresBetween(a, c, list);
            ASSERT_EQ(ListSquares(list), naive) << a << " " << c;
        }

    std::vector<std::pair<std::string, int>> roots = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 3},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 2},
        {"k7/p1Q5/P1K5/8/8/8/8/8 w - -", 3},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 2);
    int nNodes = 0, nStalemates = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            ++nNodes;
            const TChessboard before = b;
            const std::uint8_t* p = b.m_board;
            const std::string sWhere = GetFENString(b, false);
            for (int m = 0; m < 64; m += (nNodes % 3) + 1)
                for (int t = 0; t < 64; ++t) ASSERT_EQ(PieceAttacksSquare(b, t, m), NaiveAttacks(p, m, t)) << sWhere << " " << m << ">" << t;

            // Black attacker lists with pins marked, the neighbour guards, the White king's flights.
            for (int t = 0; t < 64; ++t) {
                std::uint8_t aList[kAttackerListCapacity];
                const int n = FindBlackAttackersMarkPinned(b, FileOf(t), RankOf(t), aList);
                std::set<int> got, naive;
                for (int i = 0; i < n; ++i) got.insert(aList[i]);
                for (int m = 0; m < 64; ++m)
                    if (IsBlackMan(p[m]) && p[m] != BLACK_KING && NaiveAttacks(p, m, t))
                        naive.insert(m + (NaivePinnedForCapture(p, m, t) ? 64 : 0));
                ASSERT_EQ(got, naive) << sWhere << " square " << t;
            }
            TSquareList guards;
            CollectBlackKingNeighbourInfo(b, guards);
            std::set<int> naiveGuards;
            const int bk = SquareOf(b.m_cBlackKingFile, b.m_cBlackKingRank);
            const int wk = SquareOf(b.m_cWhiteKingFile, b.m_cWhiteKingRank);
            bool bNaiveFlight = false;
            for (int s = 0; s < 64; ++s) {
                if (KingDistance(s, bk) == 1)
                    for (int m = 0; m < 64; ++m)
                        if (IsWhiteMan(p[m]) && p[m] != WHITE_KING && p[m] != WHITE_PAWN && NaiveAttacks(p, m, s) &&
                            !NaivePinnedForCapture(p, m, s))
                            naiveGuards.insert(m);
                if (KingDistance(s, wk) == 1 && !IsWhiteMan(p[s]) && !NaiveAttackedBy(p, s, false)) bNaiveFlight = true;
            }
            ASSERT_EQ(ListSquares(guards), naiveGuards) << sWhere;
            ASSERT_EQ(WhiteKingHasFlightSquare(b), bNaiveFlight) << sWhere;

            auto legal = LegalMoves(b);
            if (b.WhiteToMove()) {
                // Pawn captures equal the legal pawn captures (en passant by its victim's square);
                // a capturer exists exactly when a White man other than the king attacks.
                for (int t = 0; t < 64; ++t) {
                    if (!IsBlackMan(p[t]) || p[t] == BLACK_KING) continue;
                    bool bNaive = false;
                    for (const auto& l : legal) {
                        const int from = l.m_move.m_from & 63, to = l.m_move.m_to & 63;
                        if (p[from] != WHITE_PAWN || FileOf(from) == FileOf(to)) continue;
                        bNaive = bNaive || to == t || (p[to] == EMPTY && to == t + 8);
                    }
                    ASSERT_EQ(CanWhitePawnCaptureOn(b, t), bNaive) << sWhere << " on " << t;
                    bool bAttacked = false;
                    for (int m2 = 0; m2 < 64; ++m2) bAttacked = bAttacked || (IsWhiteMan(p[m2]) && p[m2] != WHITE_KING && NaiveAttacks(p, m2, t));
                    std::uint8_t ucFound = 0;
                    const bool bFound = FindWhiteCapturer(b, FileOf(t), RankOf(t), &ucFound);
                    ASSERT_EQ(bFound, bAttacked) << sWhere << " on " << t;
                    if (bFound) {
                        ASSERT_EQ((ucFound & 64) != 0, NaivePinnedForCapture(p, ucFound & 63, t)) << sWhere << " on " << t;
                    }
                }
            }
            if (b.WhiteToMove() && !b.IsWhiteInCheck()) {
                // A White officer can move exactly where a legal move takes it.
                std::set<std::pair<int, int>> naive;
                for (const auto& l : legal) {
                    const std::uint8_t k = PieceKind(p[l.m_move.m_from & 63]);
                    if (k != FIG_KING && k != FIG_PAWN) naive.emplace(l.m_move.m_from & 63, l.m_move.m_to & 63);
                }
                for (int m = 0; m < 64; ++m) {
                    if (!IsWhiteMan(p[m])) continue;
                    for (int t = 0; t < 64; ++t)
                        ASSERT_EQ(CanWhitePieceMoveTo(b, m, t), naive.count({m, t}) == 1) << sWhere << " " << m << ">" << t;
                }
            }
            if (!b.WhiteToMove() && !b.IsBlackInCheck()) {
                // A man steps when one of its legal one-step moves exists (the knight: any jump; the
                // pawn: any move but en passant; castling aside).
                for (int m2 = 0; m2 < 64; ++m2) {
                    if (!IsBlackMan(p[m2])) continue;
                    bool bStep = false;
                    for (const auto& l : legal) {
                        const int from = l.m_move.m_from & 63, to = l.m_move.m_to & 63;
                        if (from != m2) continue;
                        const std::uint8_t k = PieceKind(p[m2]);
                        if (k == FIG_KNIGHT) bStep = true;
                        else if (k == FIG_PAWN) bStep = bStep || FileOf(from) == FileOf(to) || p[to] != EMPTY;
                        else bStep = bStep || KingDistance(from, to) == 1;
                    }
                    ASSERT_EQ(CanBlackManStep(b, m2), bStep) << sWhere << " man " << m2;
                }
            }
            if (!b.WhiteToMove()) {
                const bool bStalemated = IsBlackStalemated(b);
                ASSERT_EQ(bStalemated, !b.IsBlackInCheck() && legal.empty()) << sWhere;
                nStalemates += bStalemated;
            }
            ASSERT_TRUE(SameBytes(before, b)) << sWhere;
        });
    }
    EXPECT_GT(nNodes, 10000);
    EXPECT_GT(nStalemates, 0) << "the walk should meet a stalemate";
}

}  // namespace
}  // namespace tarnwick
