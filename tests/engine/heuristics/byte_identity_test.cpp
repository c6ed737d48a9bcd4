// The shared position tests that lift men or make moves leave the node byte-identical: each is
// called on every node of some perft trees and the node compared byte for byte afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/search/node/black_mobile_men.h"
#include "engine/heuristics/positions/black_escapes.h"
#include "engine/heuristics/positions/black_mobility.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "engine/heuristics/probes/frozen_man_probe.h"
#include "engine/heuristics/positions/king_net_patterns.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "core/black_king_ring.h"
#include "engine/patterns/black_line_escapes.h"
#include "engine/search/node/trapped_men.h"
#include "engine/heuristics/positions/black_pawn_stop.h"
#include "engine/heuristics/seasnake/white_king_route.h"
#include "core/black_moves_toward.h"
#include "core/safe_moves.h"
#include "engine/heuristics/probes/man_checks.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// The answers are thrown away on purpose: this test looks only at side effects, so a wrong answer
// from one of the called functions does not fail it.
TEST(HeuristicsByteIdentity, EveryTestLeavesTheNodeAsItWas) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3},
        {"k7/7r/8/8/8/1q6/5p2/KQ5R w - -", 2},
        {"4Q3/8/8/p1p5/1k6/1p5p/1P4p1/6K1 w - -", 2},
        {"2rn3k/3P4/4P3/8/8/8/r7/4K3 w - -", 2},
    };
    const std::vector<std::string> peers = PeerFens();
    // Every tenth peer position, one ply deep, adds variety without the cost of walking them all.
    for (std::size_t i = 0; i < peers.size(); i += 10) roots.emplace_back(peers[i], 1);
    int nNodes = 0;
    for (const auto& [sFen, nDepth] : roots) {
        // The second argument is the ply count. The deepest walk uses 3 of these 7 plies, so the
        // functions still have plies left at the leaves.
        TChessboard root = FromFen(sFen, 7);
        AttachSearchData(root);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            ++nNodes;
            // The pointer is part of the node's bytes, so it must be set before the snapshot; set
            // afterwards, it could make the comparison fail with no function at fault.
            b.m_pSearchData = root.m_pSearchData;
            // One snapshot serves the whole visit. Once a function has changed the node, the later
            // checks for that node fail too, so the first failure reported is the one to look
            // into.
            const TChessboard before = b;
            auto check = [&](const char* szWhat) {
                // A failed ASSERT returns only from this lambda, not from the visitor or the test,
                // so the walk goes on and the fatal failure is picked up after the tree.
                ASSERT_TRUE(SameBytes(before, b)) << szWhat << " " << GetFENString(b, false);
            };
            std::uint8_t nCount = 0;
            (void)IsWhiteQueenEnPrise(b, &nCount);
            check("IsWhiteQueenEnPrise");
            (void)CanBlackPieceMove(b);
            check("CanBlackPieceMove");
            (void)CanBlackAvoidMate(b, b.WhiteToMove() ? 3 : 2);
            check("CanBlackAvoidMate");
            (void)HasBlackEscapeByCheck(b);
            (void)CountBlackEscapesByCheck(b);
            check("escapes by check");
            // This leaves out just one situation, Black to move while in check; with White to move
            // the function is called either way.
            if (!b.IsBlackInCheck() || b.WhiteToMove()) {
                (void)HasUnattackedWhiteCheck(b);
                check("HasUnattackedWhiteCheck");
            }
            (void)CountBlackPiecesEscapingMateInOne(b);
            (void)CountBlackMenEscapingMateInOne(b);
            (void)CountBlackPiecesWithSafeMove(b);
            (void)CountBlackMenWithSafeMove(b);
            (void)HasBlackPieceSafeSpareMove(b);
            (void)ListBlackMenEscapingMateInOne(b, nullptr);
            (void)HasBlackManSafeMove(b);
            // One comparison covers the whole group above, so a failure names the group and not
            // the function. To find the culprit, put a check after each call.
            check("Black escapes");
            (void)IsMoveMateInTwoThreat(b);
            (void)HasWhiteQuietMateThreat(b);
            check("White threats");
            // Skipped only when White is to move and in check. With Black to move the probe runs
            // whatever White's king faces.
            if (!b.WhiteToMove() || !b.IsWhiteInCheck())
                for (int s = 0; s < 64; ++s)
                    if (IsBlackMan(b.m_board[s]) && b.m_board[s] != BLACK_KING && PieceKind(b.m_board[s]) != FIG_PAWN) {
                        // The lists are built anew for each man, so one probe's entries cannot
                        // reach the next.
                        TFrozenManLists lists;
                        (void)IsBlackManFrozen(b, s, lists);
                        check("IsBlackManFrozen");
                    }
            // There is no condition on the side to move, so this is also asked at nodes where
            // Black is to move.
            for (int s = 0; s < 64; ++s)
                if (IsWhiteMan(b.m_board[s])) {
                    (void)CanWhiteManGiveCheck(b, s);
                    check("CanWhiteManGiveCheck");
                }
            // Steps of 5 visit 13 squares, from 0 to 60, as a sample. The square is passed
            // whatever stands on it, empty ones included.
            if (b.WhiteToMove())
                for (int s = 0; s < 64; s += 5) {
                    (void)HasStalematingMove(b, s);
                    check("HasStalematingMove");
                }
            (void)MakeBlackPassAndCountMoves(b);
            TSquareList mobile;
            (void)ListMobileBlackMen(b, &mobile);
            (void)BlackHasMoveAfterWhitePass(b);
            (void)CountMobileWhiteMen(b);
            check("mobility counts");
            // These tests are asked only with White to move; a new call that needs White's turn
            // belongs inside this block.
            if (b.WhiteToMove()) {
                (void)HasWhiteMoveThreateningMateInOne(b);
                check("HasWhiteMoveThreateningMateInOne");
                (void)HasWhitePromotionInSight(b, false);
                (void)HasWhitePromotionInSight(b, true);
                check("HasWhitePromotionInSight");
                (void)FindWhiteKingApproachStep(b);
                check("FindWhiteKingApproachStep");
            }
            (void)IsBlackKingFlightNetTight(b);
            (void)MatchesQueenAgainstPawnWallPattern(b);
            (void)HasBlackKingTwoStepEscape(b);
            (void)WhiteQueenHasSafeMove(b);
            (void)ShouldKeepKingWithinExtEdge(b);
            check("king net patterns");
            for (int s = 0; s < 64; ++s) {
                // The man is read once, before any call for this square. That is sound only while
                // the calls restore the board, which the checks in between confirm.
                const std::uint8_t c = b.m_board[s];
                if (c == BLACK_QUEEN) {
                    TSquareList squares, watchers;
                    (void)IsBlackQueenImmobile(b, FileOf(s), RankOf(s), squares, watchers);
                    check("IsBlackQueenImmobile");
                }
                // Unlike the frozen-man loop above, this one takes in Black's king and pawns.
                if (IsBlackMan(c)) {
                    (void)IsBlackPieceWalledIn(b, s, true, true);
                    check("IsBlackPieceWalledIn");
                }
                if (IsBlackMan(c)) {
                    TMove aToward[kMaxMovesPerNode];
                    // Steps of 9 run along the diagonal from a1 to h8, 0, 9, 18 up to 63, so each
                    // man gets eight targets. Every call writes to the start of the same list,
                    // since the moves themselves are not looked at.
                    for (int t = 0; t < 64; t += 9) (void)GenerateBlackMovesTowardSquare(b, s, t, aToward);
                    check("GenerateBlackMovesTowardSquare");
                }
                // Here the pawn is given by file and rank, and the results go into the local lists
                // and ucRook, so the node has no need to change.
                if (c == BLACK_PAWN) {
                    TSquareList guards, stop;
                    std::uint8_t ucRook = 0;
                    (void)IsBlackPawnStopped(b, FileOf(s), RankOf(s), guards, stop, &ucRook, 255, false);
                    check("IsBlackPawnStopped");
                }
                if (c == WHITE_BISHOP) {
                    (void)IsWhiteBishopTrapped(b, s);
                    check("IsWhiteBishopTrapped");
                }
                // Nodes with White in check are left out for this one test, whichever side is to
                // move.
                if (IsWhiteMan(c) && !b.IsWhiteInCheck()) {
                    (void)CanWhiteManGetAway(b, FileOf(s), RankOf(s));
                    check("CanWhiteManGetAway");
                }
            }
        });
        // The tree nodes only borrowed the root's pointer, so the data is freed once, through the
        // root, and only after the walk is over.
        FreeSearchData(root);
        // Ends the test after the first tree with a fatal failure instead of repeating similar
        // messages for the remaining roots.
        if (testing::Test::HasFatalFailure()) return;
    }
    // Guards against a walk that visits almost nothing, in which case the checks above would pass
    // without proving much.
    EXPECT_GT(nNodes, 500);
}

}  // namespace
}  // namespace tarnwick
