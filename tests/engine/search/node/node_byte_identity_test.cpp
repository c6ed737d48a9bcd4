// Every node test that lifts men, kings or check bytes for a moment leaves the node byte-identical:
// each public test of the node-test files is called on every node of some perft trees (and on
// every square where it takes one) and the node compared byte for byte afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/board_queries.h"
#include "engine/patterns/detection_patterns.h"
#include "engine/patterns/hemmed_in.h"
#include "core/material_gain.h"
#include "core/position_tests.h"
#include "core/safe_squares.h"
#include "core/predicates.h"
#include "core/safe_moves.h"
#include "engine/search/node/node_black_men.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/node/node_captures.h"
#include "engine/search/node/node_checks.h"
#include "engine/search/node/node_detection_tests.h"
#include "engine/search/node/node_flights.h"
#include "engine/search/node/node_make_moves.h"
#include "engine/search/node/node_mobility.h"
#include "engine/search/shortcuts/node_rook_win.h"
#include "engine/search/node/node_safe_moves.h"
#include "engine/search/node/node_scoring.h"
#include "engine/search/node/node_threat.h"
#include "engine/search/node/node_white_men.h"
#include "engine/search/modes/safe_mode_detection.h"
#include "engine/search/modes/safe_mode_mobility.h"
#include "engine/search/shortcuts/single_queen_mate.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// Results are thrown away through the void casts, so a wrong answer from one of these functions
// passes here; the one thing tested is that the node keeps its bytes. To cover another function,
// call it inside the walk and follow it with a check that carries its name.
TEST(NodeByteIdentity, EveryTestLeavesTheNodeAsItWas) {
    // The second value of each pair is the depth handed to WalkTree for that position.
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 2},
        {"k7/7r/8/8/8/1q6/5p2/KQ5R w - -", 2},
    };
    const std::vector<std::string> peers = PeerFens();
    // Takes peers 0, 10, 20 and so on, each walked to depth 1 only; 25 peers, for example, would
    // add three roots.
    for (std::size_t i = 0; i < peers.size(); i += 10) roots.emplace_back(peers[i], 1);
    // Declared outside the loop over the roots, so the count, and with it the sampling by
    // remainder further down, runs on from one tree to the next.
    int nNodes = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 7);
        // The node arrives by non-const reference, so the functions work on the walked node itself
        // and not on a copy that would hide their changes.
        WalkTree(root, nDepth, [&](TChessboard& b) {
            ++nNodes;
            // One snapshot serves the whole visit. A change that one call leaves behind therefore
            // also shows in the checks after it, and the first failure reported for a node is the
            // one that points to the culprit.
            const TChessboard before = b;
            // ASSERT_TRUE returns from this small lambda only. The visit and the walk go on after
            // a failure, which is why the loop over the roots asks for fatal failures itself.
            auto check = [&](const char* szWhat) {
                ASSERT_TRUE(SameBytes(before, b)) << szWhat << " " << GetFENString(b, false);
            };
            // Tests that lift a king or a queen, or make moves on copies.
            (void)CountBlackKingRing2FreeSquares(b, true);
            check("CountBlackKingRing2FreeSquares");
            (void)IsNoMovePosition(b, 0);
            (void)IsNoMovePosition(b, 1);
            check("IsNoMovePosition");
            (void)MatchesKingPawnWedgePattern(b);
            (void)IsBlackKingBoxedOnSecondRing(b);
            (void)IsWhiteActivityDominant(b);
            (void)ScoreBlackActivity(b);
            (void)HasWhiteRookNearBlackKing(b);
            (void)GetWhiteImmediateGain(b);
            (void)CountTrappedWhitePieces(b);
            (void)CountBlockedInWhitePieces(b);
            for (int s = 0; s < 64; ++s)
                if (b.m_board[s] == BLACK_QUEEN || b.m_board[s] == BLACK_ROOK) {
                    (void)CountSafeSquaresOfBlackMan(b, s);
                    (void)CountSafeSquaresOfBlackRook(b, s);
                }
            // One check for the whole group: a failure here says that one of the calls since the
            // previous check changed the node, not which one.
            check("detection patterns");
            (void)HasSafeWhiteCheck(b);
            (void)HasSafeWhiteCheckNoRepetition(b, 7);
            check("HasSafeWhiteCheck");
            // The functions in each branch are called only with that side to move; those outside
            // the branches run for both sides.
            if (b.WhiteToMove()) {
                (void)IsMateInThreeNoLookup(b);
                check("IsMateInThreeNoLookup");
                (void)CanWhiteMeetCheck(b);
                check("CanWhiteMeetCheck");
                (void)CountWhiteKingFlightSquares(b);
                check("CountWhiteKingFlightSquares");
                (void)MinMovesToCoverBlackKingFlights(b, 1, 254);
                (void)MinMovesToCoverBlackKingFlightsEdgeWeighted(b, 1, 1);
                (void)BlackKingHasMoreFlightsEdgeOnce(b, 2);
                (void)HasBlackKingCentralFlight(b);
                (void)WhiteMajorFencesBlackKing(b);
                check("flights");
                (void)CanWhiteWinRookInMoves(b, 2);
                check("CanWhiteWinRookInMoves");
                (void)CollectRepetitionMoves(b, nullptr);
                check("CollectRepetitionMoves");
                // Checked after every call and not once per loop, so the failure text names the
                // function; the square has to be found from the FEN.
                for (int s = 0; s < 64; ++s) {
                    if (!IsWhiteMan(b.m_board[s])) continue;
                    (void)WhitePieceHasSafeMove(b, s);
                    check("WhitePieceHasSafeMove");
                    (void)CanWhiteManMove(b, s);
                    check("CanWhiteManMove");
                    (void)GenerateWhiteCheckingMovesOfPiece(b, s);
                    check("GenerateWhiteCheckingMovesOfPiece");
                }
            } else {
                (void)IsBlackStalemated(b);
                check("IsBlackStalemated");
                (void)BestBlackCaptureValue(b);
                check("BestBlackCaptureValue");
                (void)BestBlackPromotionCaptureValue(b);
                (void)GetBlackPromotionThreat(b);
                check("promotion values");
                (void)BlackHasLegalMove(b);
                check("BlackHasLegalMove");
                (void)IsWinningQueenPosition(b);
                (void)IsKeySquareMoveDecisive(b);
                check("queen positions");
                for (int s = 0; s < 64; ++s) {
                    if (!IsWhiteMan(b.m_board[s])) continue;
                    (void)CanBlackTakeOnSquare(b, s);
                    check("CanBlackTakeOnSquare");
                }
            }
            // The small tests of the forced SafeMode family.
            (void)CountBlackMenWithLegalCapture(b, nullptr);
            check("CountBlackMenWithLegalCapture");
            for (int s = 0; s < 64; ++s)
                if (b.m_board[s] == BLACK_BISHOP) (void)IsBlackBishopPenned(b, s, nullptr);
            check("IsBlackBishopPenned");
            // Sampled: nNodes is raised before this point, so nodes 5, 10, 15 and so on qualify,
            // and of these only the ones with White to move.
            if (b.WhiteToMove() && nNodes % 5 == 0) {
                (void)HasWhiteMateThreatIgnoringChecks(b);
                check("HasWhiteMateThreatIgnoringChecks");
            }
            // The mobility counters (passes and moves on copies) and the single-queen pattern.
            if (nNodes % 3 == 0) {
                // The lists are locals outside the node, so what the counters write into them
                // never enters the byte comparison.
                TSquareList lb;
                TSquareList64 lw;
                (void)CountBlackMenWithUsefulMove(b, &lb);
                (void)CountBlackMenWithUsefulMoveB(b, &lb);
                (void)CountWhiteMenWithUsefulMove(b, &lw);
                (void)CountWhiteMenWithSafeMove(b, &lw);
                (void)CountWhiteControllersOfBlackKingZone(b);
                check("mobility counters");
                (void)CanPromoteIntoNoMovePosition(b, 0);
                (void)CanPromoteIntoNoMovePosition(b, 1);
                check("CanPromoteIntoNoMovePosition");
            }
            // Since 15 is a multiple of both 3 and 5, a node that gets here has also run the two
            // sampled blocks above.
            if (b.WhiteToMove() && nNodes % 15 == 0) {
                (void)MinBlackMobilityAfterQuietWhiteMove(b);
                check("MinBlackMobilityAfterQuietWhiteMove");
            }
        });
        // Stops after the first root whose tree had a failure, so the remaining roots don't add
        // more messages.
        if (testing::Test::HasFatalFailure()) return;
    }
    // Guards against an empty pass: if the walks visited few or no nodes, the checks above would
    // succeed without testing much. With 1001 nodes the block for every third node has run 333
    // times.
    EXPECT_GT(nNodes, 1000);
}

}  // namespace
}  // namespace tarnwick
