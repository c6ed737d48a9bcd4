// The threat, check and piece-kind terms of the scorer of White's lists, each row a position and a
// move whose coarse score the terms decide, and the position tests behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/ordering/white_scorer/white_scorer_analyses.h"
#include "engine/ordering/white_scorer/white_scorer_endings.h"
#include "engine/ordering/white_scorer/white_scorer_pawn_runs.h"
#include "engine/ordering/white_scorer/white_scorer_targets.h"
#include "engine/ordering/white_scorer/white_scorer_terms.h"
#include "engine/patterns/pawn_race.h"
#include "engine/search/shortcuts/material_gain_searches.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

struct TTermRoot : TFenRoot {
    explicit TTermRoot(const std::string& sFen) : TFenRoot(sFen, 3) { StartSearch(2); }
};

// The terms of one move of the root, with the frame prepared as the scorer does.
TWhiteMoveScore TermsOf(TChessboard& node, const std::string& sMove) {
    TMove aList[kMoveListCapacity + 8];
    const int n = GenerateAllWhiteMoves(node, aList);
    const TMove* pMove = std::find_if(aList, aList + n, [&](const TMove& m) { return MoveToLongAlgebraic(m) == sMove; });
    if (pMove == aList + n) throw std::runtime_error("no move " + sMove);
    TWhiteScorerFrame frame;
    PrepareWhiteScorerFrame(node, frame);
    TChessboard& child = PrepareChild(node);
    TMove made = *pMove;
    if (!MakeWhiteMove(child, made)) throw std::runtime_error("refused " + sMove);
    return ScoreWhiteMoveTerms(frame, node, child, *pMove);
}

TEST(WhiteScorerTerms, CoarseScoreOfTheMove) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szMove; int m_nCoarse; };
    const TRow aRows[] = {
        // The threatened queen: saved, or left where it hangs while another man moves.
        {"threatened queen steps to safety", "4k3/8/8/5n2/3Q4/8/8/4K3 w - - 0 1", "d4a1", -9},
        // Left en prise: the queen's loss is charged once as risk (+9); the en-prise charge and the
        // threatened piece's value cancel.
        // The king's step off the Black king's file adds one to the Manhattan distance: +1.
        {"threatened queen left en prise", "4k3/8/8/5n2/3Q4/8/8/4K3 w - - 0 1", "e1d1", 9 + 1},
        // A check gains the tempo to save the threatened queen (Black, in check, cannot take it).
        {"check while the queen hangs", "4k3/8/8/5n2/3Q4/8/8/R3K3 w - - 0 1", "a1a8", -9},
        {"quiet rook move while the queen hangs", "4k3/8/8/5n2/3Q4/8/8/R3K3 w - - 0 1", "a1a2", 9},
        // A check that wins a loose Black piece, unless the piece is defended or can interpose safely.
        {"check forks king and loose knight", "4k3/8/8/8/1n6/8/8/QR2K3 w - - 0 1", "a1a4", -3},
        // No piece won by the check, and no follow-up term either: after the replies White can take
        // on b4, but the pawn takes back more than the knight is worth.
        {"the knight defended by a pawn", "4k3/8/8/2p5/1n6/8/8/QR2K3 w - - 0 1", "a1a4", 0},
        {"the knight interposes beside its king", "1n2k3/8/8/8/8/8/8/QR2K3 w - - 0 1", "a1a4", 0},
        {"check by the man that already attacked it, king free to leave", "4k3/8/8/8/R3n3/8/8/4K3 w - - 0 1",
         "a4a8", 0},
        // Two knights: the Black king's inner neighbour must stay covered.
        {"two knights, inner square covered", "7k/8/5K2/8/8/8/8/N1N5 w - - 0 1", "a1b3", -2},
        {"two knights, inner square open", "7k/8/8/8/8/8/8/N1N1K3 w - - 0 1", "a1b3", 2},
        // A bishop on a diagonal of a Black king in the corner or on the edge.
        {"bishop leaves the corner king's diagonal", "7k/6p1/8/8/8/8/1B6/4K3 w - - 0 1", "b2a3", 5},
        {"bishop moves along the corner king's diagonal", "7k/6p1/8/8/8/8/1B6/4K3 w - - 0 1", "b2c3", 1},
        {"bishop leaves the edge king's diagonal", "4k3/3p4/8/8/B7/8/8/4K3 w - - 0 1", "a4b3", 3},
        {"bishop moves along the edge king's diagonal", "4k3/3p4/8/8/B7/8/8/4K3 w - - 0 1", "a4b5", 1},
        // A bishop set free from a rim square it could not leave inward.
        {"stuck bishop set free, safely", "7k/8/8/8/8/8/2P5/1B2K3 w - - 0 1", "b1a2", -1},
        {"free bishop gains nothing", "7k/8/8/8/8/8/8/1B2K3 w - - 0 1", "b1a2", 0},
        // The lone queen against a lone knight: taken unguarded (9 for the capture, 7 for the lone
        // queen's win); a check along its rank that Black cannot answer (5, and 1 for the hunted
        // piece already attacked); a quiet move elsewhere.
        {"lone queen takes the knight", "8/8/8/4k3/8/8/1n4Q1/K7 w - - 0 1", "g2b2", -16},
        {"lone queen checks and attacks the knight", "8/8/8/4k3/8/8/1n4Q1/K7 w - - 0 1", "g2e2", -6},
        {"lone queen elsewhere", "8/8/8/4k3/8/8/1n4Q1/K7 w - - 0 1", "g2h1", 0},
        // The lone queen against the b-pawn running down: a check from its file that Black cannot
        // answer wins it; a move onto the line of its stop square blocks it.
        {"lone queen checks on the runaway pawn's file", "1k6/8/8/8/7Q/1p6/8/7K w - - 0 1", "h4b4", -4},
        {"lone queen onto the stop square's rank", "1k6/8/8/8/7Q/1p6/8/7K w - - 0 1", "h4h2", -2},
        // Off every line the advanced pawn's push to b2 is free again: +2 for its way to promote.
        {"lone queen off every line", "1k6/8/8/8/7Q/1p6/8/7K w - - 0 1", "h4h5", 2},
        // A capture that leaves Black only its king while White keeps a queen decides.
        {"rook takes a defended knight", "3k4/8/8/4p3/3n4/8/8/K2R3Q w - - 0 1", "d1d4", 4},
        {"the capture leaves Black a bare king", "8/8/8/2k5/3n4/8/8/K2R3Q w - - 0 1", "d1d4", -1},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        EXPECT_EQ(TermsOf(*root.m_pNode, r.m_szMove).m_nCoarse, r.m_nCoarse);
    }
}

// The terms lift men and make replies on the node stack; the node comes back byte for byte.
TEST(WhiteScorerTerms, PositionTestsLeaveTheBoardAsItWas) {
    TTermRoot root("4k3/8/8/8/1n6/8/8/QR2K3 w - - 0 1");
    TChessboard& node = *root.m_pNode;
    const TChessboard before = node;
    (void)TermsOf(node, "a1a4");
    EXPECT_TRUE(CanBlackKingLeaveEdge(node));
    EXPECT_EQ(0, std::memcmp(&before, &node, sizeof(TChessboard)));
}

TEST(WhiteScorerTerms, LockedPawnPosition) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bLocked; };
    const TRow aRows[] = {
        {"one flight that leads nowhere", "k7/pp1K4/8/8/8/8/8/8 w - - 0 1", true},
        {"two flights", "k7/p2K4/8/8/8/8/8/8 w - - 0 1", false},
        {"the flight leads on", "k7/pp2K3/8/8/8/8/8/8 w - - 0 1", false},
        {"blocked White pawn", "k7/pp1K4/8/6p1/6P1/8/8/8 w - - 0 1", true},
        {"White pawn that can capture", "k7/pp1K4/8/6pp/6P1/8/8/8 w - - 0 1", false},
        {"knight below a Black pawn passes", "k7/pp1K4/8/N7/8/8/8/8 w - - 0 1", true},
        {"free knight", "k7/pp1K4/8/8/4N3/8/8/8 w - - 0 1", false},
        {"no Black pawns", "k7/1b1K4/8/8/8/8/8/8 w - - 0 1", false},
        {"a rook on the board", "k7/pp1K4/8/8/8/8/8/7R w - - 0 1", false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        EXPECT_EQ(IsLockedPawnPosition(*root.m_pNode), r.m_bLocked);
    }
}

// The file tests of a White pawn's way up: a Black pawn ahead on its file, and Black watching a
// square of the file above the pawn. Neither looks at the pawn's own rank or at the last rank.
TEST(WhiteScorerTerms, PawnFileTests) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        const char* m_szSquare;
        bool m_bPawnAbove;
        bool m_bWatched;
    };
    const TRow aRows[] = {
        {"a Black pawn far up the file, nothing watching", "k7/5p2/8/8/8/5P2/8/4K3 w - - 0 1", "f3", true, false},
        {"the Black pawn beside, not above", "k7/8/8/8/8/4pP2/8/K7 w - - 0 1", "f3", false, false},
        {"the Black pawn below", "k7/8/8/8/8/5P2/5p2/K7 w - - 0 1", "f3", false, false},
        {"a rook covers the seventh rank only", "8/r7/8/8/5P2/8/k7/4K3 w - - 0 1", "f4", false, true},
        {"the eighth rank is not the way", "r7/8/8/8/5P2/8/k7/4K3 w - - 0 1", "f4", false, false},
        {"the pawn's own square is not the way", "8/8/8/8/r4P2/8/k7/4K3 w - - 0 1", "f4", false, false},
        {"a knight covers the square right above", "8/6n1/8/8/5P2/8/k7/4K3 w - - 0 1", "f4", false, true},
        {"from the seventh rank nothing is left to watch", "8/r4P2/8/8/8/8/k7/4K3 w - - 0 1", "f7", false, false},
        {"the Black king beside the way", "8/8/6k1/8/5P2/8/8/4K3 w - - 0 1", "f4", false, true},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        const TChessboard& node = *root.m_pNode;
        const int nSq = String2Square(r.m_szSquare);
        EXPECT_EQ(HasBlackPawnAboveOnFile(node, nSq & 7, nSq >> 3), r.m_bPawnAbove);
        EXPECT_EQ(IsFilePathAttackedByBlack(node, nSq & 7, nSq >> 3), r.m_bWatched);
    }
}

TEST(WhiteScorerTerms, BishopTests) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nSq; bool m_bReach; bool m_bInnerStep; };
    const TRow aRows[] = {
        // Zone of h8: files e-h, ranks 5-8. From b5 only the up-right walk is tried.
        {"up-right walk open", "7k/8/8/1B6/8/8/8/4K3 w - - 0 1", 33, true, true},
        {"up-right walk blocked, down-right open", "7k/8/2p5/1B6/8/8/8/4K3 w - - 0 1", 33, false, true},
        {"inside the zone", "7k/8/8/5B2/8/8/8/4K3 w - - 0 1", 37, true, true},
        {"rim bishop whose inner step is its own pawn", "7k/8/8/8/8/8/2P5/1B2K3 w - - 0 1", 1, false, false},
        {"pinned along the step", "8/8/8/b7/8/8/3B4/4K2k w - - 0 1", 11, true, true},
        {"pinned along a file", "4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1", 12, true, false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        const TChessboard& node = *root.m_pNode;
        EXPECT_EQ(CanBishopReachBlackKingZone(node, r.m_nSq, node.BlackKingSquare()), r.m_bReach);
        EXPECT_EQ(HasInnerDiagonalStep(node, r.m_nSq), r.m_bInnerStep);
    }
}

// Terms that only apply under position traits found at the root: the trait bits are set on the
// node before the frame is prepared.
TEST(WhiteScorerTerms, TermsUnderPositionTraits) {
    struct TRow { const char* m_szWhat; const char* m_szFen; std::uint16_t m_usTraits; const char* m_szMove; int m_nCoarse; };
    const TRow aRows[] = {
        // The Black bishop on c8 holds the light squares: the king goes to the other colour.
        {"king to the bishop's other colour", "2b4k/8/8/8/8/8/8/K7 w - - 0 1", 0x10, "a1b2", -2},
        {"king to the bishop's colour", "2b4k/8/8/8/8/8/8/K7 w - - 0 1", 0x10, "a1a2", 1},
        {"no trait, no term", "2b4k/8/8/8/8/8/8/K7 w - - 0 1", 0, "a1b2", 0},
        // The leading pawn on d5 loses its guard and the Black king takes it.
        {"leading pawn left to the king", "8/8/8/3Pk3/2P5/8/8/K7 w - - 0 1", 0x08, "c4c5", 2},
        // No leading-pawn term; the king's step brings it one nearer to the Black king (Manhattan): -1.
        {"leading pawn kept guarded", "8/8/8/3Pk3/2P5/8/8/K7 w - - 0 1", 0x08, "a1b1", -1},
        {"leading pawn, no trait", "8/8/8/3Pk3/2P5/8/8/K7 w - - 0 1", 0, "c4c5", 0},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        root.m_pNode->m_shPositionTraits |= r.m_usTraits;
        EXPECT_EQ(TermsOf(*root.m_pNode, r.m_szMove).m_nCoarse, r.m_nCoarse);
    }
}

// Captures of pawns by a piece, and the Black piece a lone minor piece hunts.
TEST(WhiteScorerTerms, PawnCapturesAndTargetPiece) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szMove; int m_nCoarse; };
    const TRow aRows[] = {
        // Support intact below c3 and no win of the lone rook instead: 1 + 1 + 1, and 2 more as
        // the knight is safe there and the rook would come to c3.
        {"knight takes a low pawn another man would defend", "r6k/8/8/8/4N3/2p5/6PP/6K1 w - - 0 1", "e4c3", -5},
        // Black's last pawn falls to the lone officer: -4 more for the officers-against-pawns ending.
        {"knight takes a low pawn nobody reaches", "7k/8/8/8/4N3/2p5/6PP/6K1 w - - 0 1", "e4c3", -3 - 4},
        // The check attacks the loose knight: the hunt's -7, the check's win of a piece, -3, and
        // the follow-up: every reply leaves a capture, -4.
        {"bishop check that attacks the hunted knight", "4k3/8/8/8/n7/3B4/8/7K w - - 0 1", "d3b5", -10 - 4},
        // The knight shields its king from the bishop behind it, which already attacks it.
        {"the hunted knight pinned", "4k3/8/8/1n6/B7/8/8/7K w - - 0 1", "h1g1", -1},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        EXPECT_EQ(TermsOf(*root.m_pNode, r.m_szMove).m_nCoarse, r.m_nCoarse);
    }
}

// The knight group: the distance to the Black king gained, eight-fold with a White rook while
// Black has no heavy piece, else by its sign only; against a running pawn the knight's stop.
TEST(WhiteScorerTerms, KnightMoves) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szMove; int m_nFine; int m_nCoarse; };
    const TRow aRows[] = {
        {"a step nearer, White keeps a rook", "7k/8/8/8/3N4/8/8/R5K1 w - - 0 1", "d4f5", -8, 0},
        {"two steps away, White keeps a rook", "7k/8/8/8/3N4/8/8/R5K1 w - - 0 1", "d4b3", 16, 0},
        {"a step nearer against a Black rook", "r6k/8/8/8/3N4/8/8/R5K1 w - - 0 1", "d4f5", -1, 0},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        const TWhiteMoveScore score = TermsOf(*root.m_pNode, r.m_szMove);
        EXPECT_EQ(score.m_nFine, r.m_nFine);
        EXPECT_EQ(score.m_nCoarse, r.m_nCoarse);
    }
    // The knight group alone: a threat on the board turns the distance into its sign (-1), and the
    // knight on c2, which stops the a3 pawn, gives that up on e3: 3 x (1 - 0).
    TTermRoot root("7k/8/8/8/8/p7/2N5/6K1 w - - 0 1");
    TChessboard& node = *root.m_pNode;
    TWhiteScorerFrame frame;
    PrepareWhiteScorerFrame(node, frame);
    EXPECT_EQ(int(frame.m_aucKnightStopRating[10]), 1);
    TChessboard& child = PrepareChild(node);
    TMove move = MakeMove(10, 20);
    ASSERT_TRUE(MakeWhiteMove(child, move));
    TWhiteMoveScore s;
    s.m_nFrom = 10;
    s.m_nTo = 20;
    AddKnightMoveTerms(frame, node, child, s);
    EXPECT_EQ(s.m_nFine, -1 + 3);
}

// The terms against the advanced pawn, with the frame's verdict on it set by hand: a knight check
// that also covers the promotion square, and a capture of the pawn, which ends the terms.
TEST(WhiteScorerTerms, AdvancedPawnTerms) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nFrom, m_nTo; int m_nFine, m_nCoarse; };
    const TRow aRows[] = {
        {"knight check covering b1, Black bare", "7K/8/8/8/4k3/8/1p6/5N2 w - - 0 1", 5, 11, -1, -4},
        {"the knight takes the pawn", "7K/8/5k2/8/8/3N4/1p6/8 w - - 0 1", 19, 9, 0, 0},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        TChessboard& node = *root.m_pNode;
        TWhiteScorerFrame frame;
        PrepareWhiteScorerFrame(node, frame);
        frame.m_ucAdvancedBlackPawn = 9;
        frame.m_bAdvancedPawnUncatchable = true;
        frame.m_bWhiteLocked = 0;
        frame.m_bOfficersVsPawns = false;
        TChessboard& child = PrepareChild(node);
        TMove move = MakeMove(r.m_nFrom, r.m_nTo);
        ASSERT_TRUE(MakeWhiteMove(child, move));
        TWhiteMoveScore s;
        s.m_nFrom = r.m_nFrom;
        s.m_nTo = r.m_nTo;
        AddAdvancedPawnTerms(frame, node, child, move, s);
        EXPECT_EQ(s.m_nFine, r.m_nFine);
        EXPECT_EQ(s.m_nCoarse, r.m_nCoarse);
    }
}

// A White move after which the rook's step in front of the pawn would stalemate Black asks the
// scorer to score every move again, once: a second hit in the same call asks nothing.
TEST(WhiteScorerTerms, StalemateRestartIsAskedOnce) {
    // Kf7-f8 keeps the Black king without flights; Rb1-a1 would then leave only the pawn, blocked.
    struct TRow { const char* m_szWhat; bool m_bRestarted; bool m_bRequested; };
    const TRow aRows[] = {
        {"the first hit asks for the restart", false, true},
        {"a second hit within the call is ignored", true, false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root("7k/5K2/6P1/8/8/8/p7/1R6 w - - 0 1");
        TChessboard& node = *root.m_pNode;
        TWhiteScorerFrame frame;
        PrepareWhiteScorerFrame(node, frame);
        frame.m_ucAdvancedBlackPawn = 8;
        frame.m_bWhiteLocked = 0;
        frame.m_bOfficersVsPawns = false;
        frame.m_bLoopRestarted = r.m_bRestarted;
        frame.m_bRestartRequested = false;
        TChessboard& child = PrepareChild(node);
        TMove move = MakeMove(53, 61);
        ASSERT_TRUE(MakeWhiteMove(child, move));
        TWhiteMoveScore s;
        s.m_nFrom = 53;
        s.m_nTo = 61;
        AddAdvancedPawnTerms(frame, node, child, move, s);
        EXPECT_EQ(frame.m_bRestartRequested, r.m_bRequested);
    }
}

// A locked position: the loose g5 pawn is blocked by g4; the White king's first step of its route
// there sorts first (-4), a step away costs twice the distance lost.
TEST(WhiteScorerTerms, KingRouteToLoosePawnWhenLocked) {
    TTermRoot root("k7/pp1K4/8/6p1/6P1/8/8/8 w - - 0 1");
    TChessboard& node = *root.m_pNode;
    TWhiteScorerFrame frame;
    PrepareWhiteScorerFrame(node, frame);
    ASSERT_EQ(frame.m_bWhiteLocked, 1);
    const int g5 = 38, d7 = 51;
    EXPECT_TRUE(frame.m_BlockedLoosePawns.Contains(g5));
    EXPECT_EQ(frame.m_FreeLoosePawns.Size(), 0u);
    const int F = frame.m_aucKingStepToPawn[g5];
    ASSERT_NE(F, 255);
    EXPECT_EQ(KingDistance(F, g5), 2);
    struct TRow { int m_nTo; int m_nCoarse; };
    for (const TRow& r : {TRow{F, -4}, TRow{50, 2}}) {
        TChessboard& child = PrepareChild(node);
        TMove move = MakeMove(d7, r.m_nTo);
        ASSERT_TRUE(MakeWhiteMove(child, move));
        TWhiteMoveScore s;
        s.m_nFrom = d7;
        s.m_nTo = r.m_nTo;
        AddPawnRaceTerms(frame, node, child, move, s);
        EXPECT_EQ(s.m_nCoarse, r.m_nCoarse) << r.m_nTo;
    }
}

// Officers against pawns: a rook move that the Black king can take costs +5; the same rook one
// square lower costs nothing; taking Black's last pawn gives -4.
TEST(WhiteScorerTerms, OfficersAgainstPawnsTerms) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nFrom, m_nTo; int m_nCoarse; };
    const TRow aRows[] = {
        {"the rook steps beside the Black king", "6k1/8/8/1p6/8/8/8/K6R w - - 0 1", 7, 55, 5},
        {"the rook stays out of reach", "6k1/8/8/1p6/8/8/8/K6R w - - 0 1", 7, 15, 0},
        {"the rook takes the last pawn", "6k1/8/8/1p6/8/8/8/KR6 w - - 0 1", 1, 33, -4},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        TChessboard& node = *root.m_pNode;
        TWhiteScorerFrame frame;
        PrepareWhiteScorerFrame(node, frame);
        frame.m_bOfficersVsPawns = true;
        TChessboard& child = PrepareChild(node);
        TMove move = MakeMove(r.m_nFrom, r.m_nTo);
        ASSERT_TRUE(MakeWhiteMove(child, move));
        TWhiteMoveScore s;
        s.m_nFrom = r.m_nFrom;
        s.m_nTo = r.m_nTo;
        AddOfficersVsPawnsTerms(frame, node, child, s);
        EXPECT_EQ(s.m_nCoarse, r.m_nCoarse);
    }
}

// The king-distance term with queen and rook against the bare king (the third form): twice the
// king distance gained plus the Manhattan distance gained.
TEST(WhiteScorerTerms, KingDistanceTerm) {
    struct TRow { const char* m_szWhat; int m_nTo; int m_nCoarse; };
    const TRow aRows[] = {
        {"a diagonal step towards the king", 13, -4},  // e1-f2
        {"a straight step towards the king", 12, -3},  // e1-e2
        {"a step away along the rank", 3, 1},          // e1-d1: king distance unchanged, Manhattan +1
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root("7k/8/8/8/8/8/8/R3K1Q1 w - - 0 1");
        TChessboard& node = *root.m_pNode;
        TWhiteScorerFrame frame;
        PrepareWhiteScorerFrame(node, frame);
        TChessboard& child = PrepareChild(node);
        TMove move = MakeMove(4, r.m_nTo);
        ASSERT_TRUE(MakeWhiteMove(child, move));
        TWhiteMoveScore s;
        s.m_nFrom = 4;
        s.m_nTo = r.m_nTo;
        AddKingMoveTerms(frame, node, child, s);
        EXPECT_EQ(s.m_nCoarse, r.m_nCoarse);
    }
}

// Pawn ending: the king heads for the loose e5 pawn (coarse -1 by king distance, fine -1 by
// Manhattan distance) and stays near its own loose h2 pawn (fine -1 more).
TEST(WhiteScorerTerms, KingInPawnEnding) {
    TTermRoot root("k7/8/8/4p3/8/8/7P/4K3 w - - 0 1");
    TChessboard& node = *root.m_pNode;
    TWhiteScorerFrame frame;
    PrepareWhiteScorerFrame(node, frame);
    ASSERT_TRUE(frame.m_bPawnEnding);
    EXPECT_EQ(frame.m_nNearestLooseBlackPawnCode, 0x44);
    TChessboard& child = PrepareChild(node);
    TMove move = MakeMove(4, 12);
    ASSERT_TRUE(MakeWhiteMove(child, move));
    TWhiteMoveScore s;
    s.m_nFrom = 4;
    s.m_nTo = 12;
    AddKingMoveTerms(frame, node, child, s);
    EXPECT_EQ(s.m_nCoarse, -1);
    EXPECT_EQ(s.m_nFine, -2);
}

TEST(WhiteScorerEndings, EndingTests) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nRunaway; bool m_bSeventh; int m_nWidth; };
    const TRow aRows[] = {
        // Width -1: not looked at.
        {"a Black pawn runs against the far White king", "7k/8/8/8/8/1p6/8/7K w - - 0 1", 17, false, 8},
        {"a White queen blocks the pawn", "7k/8/8/8/8/3p4/3Q4/7K w - - 0 1", 255, false, -1},
        {"the king is near the pawn", "7k/8/8/8/8/1p6/K7/8 w - - 0 1", 255, false, -1},
        {"seventh-rank pawn far from the Black king", "8/P7/8/8/3k4/8/8/K7 w - - 0 1", 255, true, -1},
        {"seventh-rank pawn beside the Black king, unguarded", "8/P7/1k6/8/8/8/8/7K w - - 0 1", 255, false, -1},
        {"king held on the h-file by a defended rook", "8/8/8/8/7k/8/5K2/6R1 w - - 0 1", 255, false, 1},
        // An undefended rook is no wall: the king may take it and walk on.
        {"the rook undefended", "8/8/8/8/7k/8/8/K5R1 w - - 0 1", 255, false, 8},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        TChessboard& node = *root.m_pNode;
        EXPECT_EQ(int(FindRunawayBlackPawn(node)), r.m_nRunaway);
        EXPECT_EQ(HasUnstoppableSeventhRankPawn(node), r.m_bSeventh);
        if (r.m_nWidth >= 0) {
            EXPECT_EQ(MeasureBlackKingRegionWidth(node), r.m_nWidth);
        }
    }
}

// The hunt for the Black knight: the rook's square two steps beyond it, away from its king, and the
// terms of rook moves that take or attack the knight while the heuristic is on.
TEST(WhiteScorerTerms, CaptureKnightTerms) {
    EXPECT_EQ(FindRookTargetSquare(18, 36, 48), 0);   // knight c3, king e5, rook a7: a1
    EXPECT_EQ(FindRookTargetSquare(24, 41, 58), 10);  // knight a4, king b6, rook c8: c2
    EXPECT_EQ(FindRookTargetSquare(24, 41, 63), 15);  // the same with the rook on h8: h2

    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szMove; int m_nCoarse; };
    const TRow aRows[] = {
        {"rook attacks the knight along its rank", "8/8/8/4k3/8/2n5/8/R3K3 w - - 0 1", "a1a3", -1},
        {"rook attacks the knight along its file", "8/8/8/4k3/8/2n5/8/R3K3 w - - 0 1", "a1c1", -1},
        {"rook elsewhere", "8/8/8/4k3/8/2n5/8/R3K3 w - - 0 1", "a1a8", 0},
        {"the knight defended", "8/8/8/4k3/3p4/2n5/8/R3K3 w - - 0 1", "a1a3", 0},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        root.m_pNode->Heur |= SH_CAPTUREKNIGHT;
        EXPECT_EQ(TermsOf(*root.m_pNode, r.m_szMove).m_nCoarse, r.m_nCoarse);
        root.m_pNode->Heur &= ~SH_CAPTUREKNIGHT;
    }
}

// A lone White pawn attacked and undefended while the Black king has next to no guards.
TEST(WhiteScorerTerms, LoneAttackedPawn) {
    struct TRow { const char* m_szWhat; const char* m_szMove; int m_nCoarse; };
    const TRow aRows[] = {
        {"the pawn steps out of the attack", "d4d5", -4},
        {"a knight defends it", "h4f3", -3},
        {"the king looks on", "a1a2", 0},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root("7k/8/1b6/8/3P3N/8/8/K7 w - - 0 1");
        const TWhiteMoveScore sc = TermsOf(*root.m_pNode, r.m_szMove);
        EXPECT_EQ(sc.m_nCoarse, r.m_nCoarse) << sc.m_nMaterialAtRisk << " " << sc.m_nMaterialBalance;
    }
}

TEST(WhiteScorerTerms, KingAgainstALoneRooksCheck) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szMove; int m_nFine; };
    const TRow aRows[] = {
        // The king's distance terms add -1 to each row: an ideal approach by capture (-2) leaving the
        // rook's square (+1), and a step one nearer to the Black king (-1).
        {"the king takes the rook (and Black's last officer: 2 more)", "7k/8/8/8/8/8/8/3rK3 w - - 0 1", "e1d1", -3 - 1},
        // Both corners of the rook's next check are covered (the White rook blocks one line).
        {"no safe re-check", "7k/8/8/8/8/8/1R6/r3K3 w - - 0 1", "e1e2", -3 - 1},
        // The rook checks again from a2 safely.
        {"one safe re-check", "7k/8/8/8/8/8/8/r3K3 w - - 0 1", "e1e2", 0 - 1},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        EXPECT_EQ(TermsOf(*root.m_pNode, r.m_szMove).m_nFine, r.m_nFine);
    }
}

TEST(WhiteScorerTerms, LeadingPawnAndForcedCapture) {
    // The c-pawn's way is watched by the bishop, the f-pawn's is free.
    TTermRoot watched("1b5k/8/2P2P2/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(FindLeadingWhitePawn(*watched.m_pNode), 45);
    // Equal ways: the higher file.
    TTermRoot equal("k7/8/8/8/2P2P2/8/8/K7 w - - 0 1");
    EXPECT_EQ(FindLeadingWhitePawn(*equal.m_pNode), 29);
    TTermRoot none("k7/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(FindLeadingWhitePawn(*none.m_pNode), 255);

    // After White's move the Black king walks to the lone pawn and takes it, unless White's king
    // stands guard.
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szMove; int m_nPawn; bool m_bWins; };
    const TRow aRows[] = {
        {"far White king", "8/4k3/8/3P4/8/8/8/K7 w - - 0 1", "a1b1", 35, true},
        {"White king guards the pawn", "8/4k3/8/3P4/2K5/8/8/8 w - - 0 1", "c4d4", 35, false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        TChessboard& node = *root.m_pNode;
        TMove aList[kMoveListCapacity + 8];
        const int n = GenerateAllWhiteMoves(node, aList);
        const TMove* pMove = std::find_if(aList, aList + n, [&](const TMove& m) { return MoveToLongAlgebraic(m) == r.m_szMove; });
        ASSERT_NE(pMove, aList + n);
        TChessboard& child = PrepareChild(node);
        TMove made = *pMove;
        ASSERT_TRUE(MakeWhiteMove(child, made));
        EXPECT_FALSE(CanBlackForceCaptureOn(child, r.m_nPawn, 1));
        EXPECT_EQ(CanBlackForceCaptureOn(child, r.m_nPawn, 3), r.m_bWins);
    }
}

TEST(WhiteScorerTerms, FineScoreOfTheMove) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szMove; int m_nFine; };
    const TRow aRows[] = {
        // Manhattan distance 9 to 6: a rook's gain of 3 is doubled while no Black pawn advances.
        {"rook approaches the king", "4k3/8/8/8/8/R7/8/4K3 w - - 0 1", "a3d3", -6},
        // The queen gains 3 and one more for stepping towards the centre.
        {"queen approaches the king", "4k3/8/8/8/8/Q7/8/4K3 w - - 0 1", "a3d3", -4},
        // While White's officers face Black's pawns alone the approach does not count.
        {"rook approach against pawns only", "4k3/8/8/8/8/R6p/8/4K3 w - - 0 1", "a3d3", 0},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        EXPECT_EQ(TermsOf(*root.m_pNode, r.m_szMove).m_nFine, r.m_nFine);
    }
}

// The White pawn on the given square against the Black king and a lone Black bishop.
TEST(WhiteScorerPawnRuns, PawnOutrunsTheDefence) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nPawn; bool m_bRuns; };
    const TRow aRows[] = {
        {"bishop cannot reach the promotion square", "8/8/2P5/7k/8/8/8/K6b w - - 0 1", 42, true},
        {"bishop on the promotion square's diagonal", "8/8/2P5/7k/6b1/8/8/K7 w - - 0 1", 42, false},
        {"Black pawn beside the path", "8/8/1p6/P7/8/8/8/K6k w - - 0 1", 32, false},
        {"king inside the square, next file", "8/8/1k6/8/P7/8/8/7K w - - 0 1", 24, false},
        {"king inside the square, far file, region reaches the file", "8/8/3k4/8/P7/8/8/7K w - - 0 1", 24, false},
        {"king outside the square", "8/8/8/P7/8/8/7k/K7 w - - 0 1", 32, true},
        {"a Black knight", "8/8/8/P7/8/8/7k/K5n1 w - - 0 1", 32, false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        EXPECT_EQ(CanWhitePawnOutrunDefence(*root.m_pNode, r.m_nPawn & 7, r.m_nPawn >> 3), r.m_bRuns);
    }
    // The pawn below a square: the first man down the file decides.
    TTermRoot root("8/8/8/P7/8/8/7k/K7 w - - 0 1");
    EXPECT_TRUE(IsPawnBelowUnstoppable(*root.m_pNode, 0, 6));
    EXPECT_FALSE(IsPawnBelowUnstoppable(*root.m_pNode, 1, 6));
    EXPECT_TRUE(CanWhitePawnPromoteInTime(*root.m_pNode));
    // A pawn on the seventh rank whose promotion square the Black king guards is stopped.
    TTermRoot seventh("8/Pk6/8/8/8/8/8/K6b w - - 0 1");
    EXPECT_TRUE(CanBlackBishopStopPawn(*seventh.m_pNode, 7, 0, 6));
}

// A move that takes White's support from below a Black pawn lets it run: no White officer stops
// its push.
TEST(WhiteScorerTerms, NewlyRunningBlackPawn) {
    struct TRow { const char* m_szWhat; const char* m_szMove; int m_nCoarse; };
    const TRow aRows[] = {
        {"the White king leaves the files below the pawn", "c1b1", 2},
        {"the White king stays below it", "c1d1", 0},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root("7k/8/8/8/3p4/8/8/2K5 w - - 0 1");
        EXPECT_EQ(TermsOf(*root.m_pNode, r.m_szMove).m_nCoarse, r.m_nCoarse);
    }
}

TEST(WhiteScorerTerms, PromotionTerms) {
    struct TRow { const char* m_szWhat; const char* m_szMove; int m_nCoarse; };
    const TRow aRows[] = {
        {"a knight promotion", "b7b8n", -3},
        {"a queen promotion (with check)", "b7b8q", -8},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root("7k/1P6/8/8/8/8/8/K7 w - - 0 1");
        EXPECT_EQ(TermsOf(*root.m_pNode, r.m_szMove).m_nCoarse, r.m_nCoarse);
    }
}

// How many bishop moves Black's bishop needs to come back beside its king (the queen lifted): a
// square of its colour next to the king and free of Black men, reached resting only where White
// cannot take it. With no such square it never comes back (255), and then the lone queen's plan
// applies; a bishop that comes back in two moves keeps the plan off.
TEST(WhiteScorerTargets, BlackBishopBackBesideItsKing) {
    struct TRow {
        const char* m_szWhat; const char* m_szFen; int m_nBishop; int m_nDistance;
    };
    const TRow aRows[] = {
        {"on the long diagonal, the queen on it lifted", "6k1/8/8/4Q3/8/2b5/8/1K6 w - - 0 1", 18, 1},
        {"two moves over f8", "7k/8/6p1/2b5/8/8/8/K2Q4 w - - 0 1", 34, 2},
        {"the one square of its colour beside the king is Black's", "7k/6p1/8/2b5/8/8/8/K2Q4 w - - 0 1", 34, 255},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TFenRoot root(r.m_szFen, 9);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        const TChessboard before = node;
        EXPECT_EQ(int(MeasureBlackKingBishopDistance(node, r.m_nBishop, node.m_whiteQueenSquare)), r.m_nDistance);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
        TWhiteScorerFrame frame;
        PrepareWhiteScorerFrame(node, frame);
        ASSERT_NE(frame.m_nLoneQueen, 0);
        EXPECT_EQ(int(frame.m_ucBishopDistance), r.m_nDistance);
        EXPECT_EQ(frame.m_bQuietQueenPlan || frame.m_bQueenNeedsTarget, r.m_nDistance == 255);
    }
}

// The lone queen's region term in long searches: a quiet move that narrows (widens) the Black
// king's region by d lines adds d to the fine score while the queen's plan needs a target, to the
// coarse score while a Black bishop keeps the plan off; a capture of a piece or a pawn push far
// from the Black king leaves it out. Shown against the same frame with the region already as wide
// as after the move (d = 0).
TEST(WhiteScorerTerms, LoneQueenRegionWidth) {
    struct TRow {
        const char* m_szWhat; const char* m_szFen; const char* m_szMove;
        int m_nWidthChange;  // the region's change by the move
        int m_nD;            // what the term adds (0: left out)
        bool m_bFine;        // which score takes it
    };
    const TRow aRows[] = {
        {"the queen cuts the king off: fine", "8/8/8/3k4/8/8/8/K5Q1 w - - 0 1", "g1g4", -2, -2, true},
        {"the queen lets the king out: fine", "8/8/8/3k4/6Q1/8/8/K7 w - - 0 1", "g4g1", 2, 2, true},
        {"against a bishop that can come back: coarse", "7b/8/8/3k4/8/8/8/1K4Q1 w - - 0 1", "g1g4", -2, -2, false},
        {"taking a knight: left out", "8/8/8/3k4/6n1/8/8/K5Q1 w - - 0 1", "g1g4", -3, 0, true},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TFenRoot root(r.m_szFen, 9);
        root.StartSearch(2);
        TChessboard& node = *root.m_pNode;
        TMove aList[kMoveListCapacity + 8];
        const int n = GenerateAllWhiteMoves(node, aList);
        const TMove* pMove = std::find_if(aList, aList + n, [&](const TMove& m) { return MoveToLongAlgebraic(m) == r.m_szMove; });
        ASSERT_NE(pMove, aList + n);
        TWhiteScorerFrame frame;
        PrepareWhiteScorerFrame(node, frame);
        ASSERT_NE(frame.m_nLoneQueen, 0);
        TChessboard& child = PrepareChild(node);
        TMove made = *pMove;
        ASSERT_TRUE(MakeWhiteMove(child, made));
        const int nChildWidth = MeasureBlackKingRegionWidth(child);
        const TWhiteMoveScore s = ScoreWhiteMoveTerms(frame, node, child, *pMove);
        TWhiteScorerFrame same = frame;
        same.m_nRegionWidth = nChildWidth;
        const TWhiteMoveScore s0 = ScoreWhiteMoveTerms(same, node, child, *pMove);
        EXPECT_EQ(nChildWidth - frame.m_nRegionWidth, r.m_nWidthChange);
        EXPECT_EQ(s.m_nFine - s0.m_nFine, r.m_bFine ? r.m_nD : 0);
        EXPECT_EQ(s.m_nCoarse - s0.m_nCoarse, r.m_bFine ? 0 : r.m_nD);
    }
}

// A check that drives the king: after each king move that does not go nearer the edge White must
// keep a forcing attack (a further check that leads nowhere is not enough).
TEST(WhiteScorerEndings, CheckDrivingTheKingToTheEdge) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szMove; bool m_bDrives; };
    const TRow aRows[] = {
        {"the king's only step lets the queen mate at once", "7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", "b1a1", true},
        {"the queen checks again, but without its king the checks lead nowhere", "7k/8/8/8/8/8/8/1Q4K1 w - - 0 1",
         "b1a1", false},
        {"a Black knight takes the checking queen", "7k/8/6K1/8/8/1n6/8/1Q6 w - - 0 1", "b1a1", false},
        // After either step of the king White mates in four, but by quiet moves: no forcing attack.
        {"a mate in four that is no forcing attack", "k7/8/8/2K3B1/8/8/6R1/8 w - - 0 1", "g2a2", false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TFenRoot root(r.m_szFen, 8);
        root.StartSearch(2);
        TChessboard& child = PrepareChild(*root.m_pNode);
        TMove m = MakeMove((r.m_szMove[0] - 'a') + 8 * (r.m_szMove[1] - '1'), (r.m_szMove[2] - 'a') + 8 * (r.m_szMove[3] - '1'), 0);
        ASSERT_TRUE(MakeWhiteMove(child, m));
        const TChessboard before = child;
        EXPECT_EQ(DoesCheckDriveKingToEdge(child), r.m_bDrives);
        EXPECT_EQ(std::memcmp(&before, &child, sizeof child), 0);
    }
}

// The follow-up after every Black reply asks the shared material-gain search: a capture that wins
// more than a pawn, net of what Black takes back at once.
TEST(WhiteScorerPawnRuns, MaterialGain) {
    TTermRoot root("k7/8/8/8/8/8/1n6/KR6 w - - 0 1");
    TChessboard& node = *root.m_pNode;
    EXPECT_TRUE(CanWhiteWinMaterial(node, 1, 3, 0, 0));
    EXPECT_FALSE(CanWhiteWinMaterial(node, 1, 4, 0, 0));
    EXPECT_TRUE(CanWhiteWinMaterial(node, 1, 4, 1, 0));
    // Defended by a pawn: the rook wins the knight but is taken back at once.
    TTermRoot defended("k7/8/8/8/8/p7/1n6/KR6 w - - 0 1");
    EXPECT_FALSE(CanWhiteWinMaterial(*defended.m_pNode, 1, 3, 0, 0));
    EXPECT_FALSE(CanWhiteWinMaterial(*defended.m_pNode, 3, 3, 0, 0));
}

// Can a White officer stop the Black pawn on the given square in time?
TEST(WhiteScorerPawnRuns, WhiteStopsTheBlackPawn) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nPawn; bool m_bStops; };
    const TRow aRows[] = {
        {"king and pawns only", "7k/8/8/8/8/p7/6P1/4K3 w - - 0 1", 16, false},
        {"rook along a free rank to the promotion square", "6k1/8/8/8/8/8/p3K3/7R w - - 0 1", 8, true},
        {"rook behind its own king on the rank", "6k1/8/8/8/8/8/p7/4K2R w - - 0 1", 8, true},
        {"rook behind its king and a Black knight", "6k1/8/8/8/8/8/p7/2n1K2R w - - 0 1", 8, false},
        {"bishop on the promotion square's diagonal", "7k/8/8/8/8/8/p7/5B1K w - - 0 1", 8, false},
        {"bishop in two moves over a safe square", "7k/8/8/8/8/8/p7/2B4K w - - 0 1", 8, true},
        {"queen on the pawn's file", "7k/8/8/8/Q7/8/p7/7K w - - 0 1", 8, true},
        {"knight a jump from the path", "7k/8/8/8/8/p7/8/3N3K w - - 0 1", 16, true},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        EXPECT_EQ(CanWhiteStopBlackPawn(*root.m_pNode, r.m_nPawn), r.m_bStops);
    }
}

// Black's replies after White's move: all lose, or one holds.
TEST(WhiteScorerPawnRuns, AllBlackRepliesLose) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szMove; bool m_bLose; };
    const TRow aRows[] = {
        {"stalemate", "k7/8/8/1Q6/8/8/8/K7 w - - 0 1", "b5b6", false},
        {"mate", "k7/8/1K6/8/8/8/7Q/8 w - - 0 1", "h2h8", true},
        {"a reply takes a White knight", "k7/8/8/8/8/2n5/8/K2N3R w - - 0 1", "h1h2", false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        TMove aList[kMoveListCapacity + 8];
        TChessboard& node = *root.m_pNode;
        const int n = GenerateAllWhiteMoves(node, aList);
        const TMove* pMove = std::find_if(aList, aList + n, [&](const TMove& m) { return MoveToLongAlgebraic(m) == r.m_szMove; });
        ASSERT_NE(pMove, aList + n);
        TChessboard& child = PrepareChild(node);
        TMove made = *pMove;
        ASSERT_TRUE(MakeWhiteMove(child, made));
        EXPECT_EQ(DoAllBlackRepliesLose(child), r.m_bLose);
    }
}

TEST(WhiteScorerAnalyses, MaterialAnalyses) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        int m_nLoneQueen;
        int m_nOfficersVsPawns;
        int m_nAdvancedPawn;
        bool m_bNoMoveShape;
    };
    const TRow aRows[] = {
        {"lone queen, king off the edge with two men beside it", "8/8/8/3nk3/4p3/8/8/K6Q w - - 0 1", 1, 0, 28, false},
        {"lone queen against a rook, nothing counted at the root", "8/8/8/3rk3/8/8/8/K6Q w - - 0 1", 0, 0, 255, false},
        {"queen and rook: no lone queen", "8/8/8/3nk3/8/8/8/KR5Q w - - 0 1", 0, 0, 255, false},
        {"Black pawn with no White man below", "8/8/8/8/8/3p4/8/K6k w - - 0 1", 0, 1, 19, false},
        {"the White king below breaks the support", "8/8/8/8/8/3p4/8/3K3k w - - 0 1", 0, 0, 255, false},
        {"pawns above the fourth rank are not looked at", "8/8/3p4/8/8/8/8/K6k w - - 0 1", 0, 0, 255, false},
        {"knight against pawns, king with room", "8/8/8/4k3/8/3p4/8/K5N1 w - - 0 1", 0, 1, 19, false},
        {"the same with a Black bishop", "8/8/8/4k3/8/3p4/8/K5Nb w - - 0 1", 0, 0, 19, false},
        {"a running White pawn, rook and pawn against two low pawns", "K7/8/8/6P1/8/7k/p1p5/4R3 w - - 0 1", 0, -1, 8, true},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TTermRoot root(r.m_szFen);
        TChessboard& node = *root.m_pNode;
        EXPECT_EQ(ComputeLoneQueen(node), r.m_nLoneQueen);
        EXPECT_EQ(TestOfficersVsPawns(node), r.m_nOfficersVsPawns);
        EXPECT_EQ(int(FindAdvancedBlackPawn(node)), r.m_nAdvancedPawn);
        EXPECT_EQ(IsNoMoveProbeShape(node), r.m_bNoMoveShape);
    }
    // The rook-and-pawn shape: two low Black pawns on files apart, the rook on its first rank.
    TTermRoot shape("K7/8/8/6P1/8/7k/p1p5/4R3 w - - 0 1");
    EXPECT_TRUE(IsNoMoveProbeShape(*shape.m_pNode));
    TTermRoot neighbours("K7/8/8/6P1/8/7k/pp6/4R3 w - - 0 1");
    EXPECT_FALSE(IsNoMoveProbeShape(*neighbours.m_pNode));
    // The first rank next to the White king is never supported.
    TTermRoot first("8/8/8/8/8/8/8/K6k w - - 0 1");
    EXPECT_FALSE(IsWhiteSupportBelowSquareIntact(*first.m_pNode, 1, 0));
    EXPECT_TRUE(IsWhiteSupportBelowSquareIntact(*first.m_pNode, 3, 0));
}

}  // namespace
}  // namespace tarnwick
