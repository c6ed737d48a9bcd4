// The shared node tests the White scorers and the special scorer call (safe checks, checking
// captures, Black spare moves, the king's flights, king parking and routes, pawn breakthroughs,
// bishop and knight walks, material-gain searches, cut-off lines, the queen's safety) lift men or
// make moves on the node for a moment. Called on every node of some perft trees and peer
// positions (with search data, as the scorers call them), each must leave the node byte-identical.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "engine/ordering/white_scorer/queen_manoeuvre_proof.h"
#include "engine/search/node/bishop_knight_walks.h"
#include "engine/search/node/black_king_zone_tests.h"
#include "engine/search/node/black_pawn_breakthrough.h"
#include "engine/search/node/black_pawn_spare_moves.h"
#include "engine/search/node/king_route_searches.h"
#include "engine/search/node/line_attack_probes.h"
#include "engine/search/shortcuts/material_gain_searches.h"
#include "engine/search/shortcuts/safe_check_sequences.h"
#include "engine/search/shortcuts/safe_checking_captures.h"
#include "engine/search/node/white_king_placement.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

std::vector<int> SquaresOf(const TChessboard& b, bool bBlack, int nKind) {
    std::vector<int> v;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (c == EMPTY || (bBlack ? !IsBlackMan(c) : IsBlackMan(c))) continue;
        if (nKind < 0 || PieceKind(c) == nKind) v.push_back(s);
    }
    return v;
}

// Calls every test on the node; returns how many calls were checked.
int CheckNode(TChessboard& b) {
    const TChessboard before = b;
    int nCalls = 0;
    auto check = [&](const std::string& sWhat) {
        ++nCalls;
        if (std::memcmp(&before, &b, sizeof(TChessboard)) != 0) {
            ADD_FAILURE() << sWhat << " changed " << GetFENString(before, false);
            b = before;
        }
    };
    const bool bWhite = b.WhiteToMove();
    const std::vector<int> blackMen = SquaresOf(b, true, -1);
    const std::vector<int> blackPawns = SquaresOf(b, true, FIG_PAWN);
    const int nBlackKing = b.BlackKingSquare();
    const int nWhiteKing = b.WhiteKingSquare();

    (void)BlackKingHasMoreFlightsThan(b, 0);
    check("BlackKingHasMoreFlightsThan");
    (void)FindWhiteKingParkingSquare(b);
    check("FindWhiteKingParkingSquare");
    (void)CountBlackKingStepsNear(b, nBlackKing, nWhiteKing, nullptr);
    check("CountBlackKingStepsNear");
    for (int s : blackPawns) {
        std::uint8_t ucFlag = 0;
        (void)TestBlackPawnBreakthrough(b, FileOf(s), RankOf(s), &ucFlag);
        check("TestBlackPawnBreakthrough");
    }
    for (int s : blackMen) {
        (void)CanBlackManReachSquare(b, FileOf(s), RankOf(s));
        check("CanBlackManReachSquare");
        (void)BlackManKeepsHarmlessMove(b, s);
        check("BlackManKeepsHarmlessMove");
        if (s == nBlackKing) continue;
        // The man moved one step each way for the test, where the square is free.
        for (const int d : {-9, -8, -7, -1, 1, 7, 8, 9}) {
            const int t = s + d;
            if (t < 0 || t > 63 || std::abs(FileOf(t) - FileOf(s)) > 1 || b.m_board[t] != EMPTY) continue;
            (void)WouldWhiteWinManOnSquare(b, FileOf(t), RankOf(t), s, t);
            check("WouldWhiteWinManOnSquare");
        }
    }
    for (int s : SquaresOf(b, true, FIG_BISHOP)) {
        for (const int nTarget : {nWhiteKing, 0, 63}) {
            TSquareDistances map;
            map.fill(-1);
            map[std::size_t(s)] = 0;
            TSquareList64 frontier;
            frontier.Add(std::uint8_t(s));
            FillBlackBishopDistances(b, map, frontier, nTarget);
            check("FillBlackBishopDistances");
            map.fill(-1);
            map[std::size_t(s)] = 0;
            frontier = TSquareList64{};
            frontier.Add(std::uint8_t(s));
            FillBlackBishopDistancesByWin(b, map, frontier, s);
            check("FillBlackBishopDistancesByWin");
        }
    }
    for (int k : SquaresOf(b, true, FIG_KNIGHT))
        for (int p : SquaresOf(b, false, FIG_PAWN)) {
            (void)BlackKnightCatchesPawn(b, k, FileOf(p), RankOf(p), 255);
            check("BlackKnightCatchesPawn");
        }
    if (bWhite) {
        (void)HasSafeCheckingCapture(b, 255);
        check("HasSafeCheckingCapture");
        for (int s : blackMen) {
            (void)HasSafeCheckingCapture(b, s);
            check("HasSafeCheckingCapture on a square");
        }
        (void)CanWhiteKeepChecking(b, 2);
        check("CanWhiteKeepChecking");
        TMove aOut[kMaxMovesPerNode];
        (void)ListSafeWhiteChecksNoRepetition(b, aOut);
        check("ListSafeWhiteChecksNoRepetition");
        for (int f = 0; f < 8; f += 3) {
            (void)ListWhiteCutOffMoves(b, f, aOut);
            check("ListWhiteCutOffMoves");
        }
        (void)CanWhiteWinMaterial(b, 3, 3, 0, 2);
        check("CanWhiteWinMaterial");
        (void)CanWhiteStripBlackPieces(b, 3, 3, 0);
        check("CanWhiteStripBlackPieces");
        (void)HasCleanWhiteCapture(b);
        check("HasCleanWhiteCapture");
        for (int q : SquaresOf(b, false, FIG_QUEEN)) {
            (void)IsWhiteQueenSafeOn(b, q);
            check("IsWhiteQueenSafeOn");
        }
    } else {
        for (int s : blackMen) {
            (void)BlackManHasHarmlessMove(b, s);
            check("BlackManHasHarmlessMove");
        }
        (void)HasBlackPawnSpareMoveNearKing(b);
        check("HasBlackPawnSpareMoveNearKing");
        (void)EveryBlackReplyDropsPiece(b);
        check("EveryBlackReplyDropsPiece");
        (void)DoesKingMoveSupportPromotion(b);
        check("DoesKingMoveSupportPromotion");
    }
    return nCalls;
}

TEST(SharedNodeTestsByteIdentity, EveryTestLeavesTheNodeAsItWas) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
        {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1", 2},
        // Black bishops and knights against White pawns, for the walks.
        {"4k3/2b5/1n6/8/2P1P3/8/1b3n2/4K1Q1 w - - 0 1", 2},
    };
    const std::vector<test::TDirectmateRow> peers = test::RequireDirectmates(TARNWICK_PEER_TABLE);
    for (std::size_t i = 0; i < peers.size(); i += 12) roots.emplace_back(peers[i].m_sFen, 1);
    int nNodes = 0, nCalls = 0, nBlackNodes = 0;
    for (const auto& [sFen, nDepth] : roots) {
        SCOPED_TRACE(sFen);
        TFenRoot root(sFen, 5);
        root.StartSearch(2);
        nCalls += CheckNode(*root.m_pNode);
        ForEachTreeNode(*root.m_pNode, nDepth, [&](TChessboard& b) {
            ++nNodes;
            nBlackNodes += !b.WhiteToMove();
            nCalls += CheckNode(b);
        });
    }
    EXPECT_GT(nNodes, 3000);
    EXPECT_GT(nBlackNodes, 100);
    EXPECT_GT(nCalls, 50000);
}

}  // namespace
}  // namespace tarnwick
