// The sweeping rook's analysis: which Black pawn White's first rook takes now (a negative square)
// or wins after one move onto its file (a positive square), and the small counts and tests its
// rook rules read.
#include <gtest/gtest.h>

#include "core/fen.h"
#include "engine/ordering/trial/candidate_sweeping_rook.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(SweepingRook, WhatTheRookGoesFor) {
    struct TRow { const char* m_szFen; int m_nResult; const char* m_szWhat; };
    const TRow aRows[] = {
        {"6k1/8/8/8/8/8/8/K6R w - - 0 1", 0, "no Black pawn"},
        {"6k1/8/8/8/8/8/2pp4/K6R w - - 0 1", 0, "two listed pawns on the second rank"},
        {"k7/8/8/7p/8/8/8/K6R w - - 0 1", -39, "the pawn on the rook's file is the first listed: taken in the second phase"},
        {"7k/8/8/4p3/8/8/8/R6K w - - 0 1", 36, "Ra1-e1 wins the undefended e5 pawn"},
        {"7k/8/r7/4p3/8/8/8/R6K w - - 0 1", 0, "the rook on a6 comes to defend e5 after Re1"},
        {"7k/8/3p4/4p3/8/8/8/R6K w - - 0 1", 43, "e5, defended by d6, is passed over; Rd1 wins d6"},
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 9);
        root.StartSearch(2);
        EXPECT_EQ(AnalyseSweepingRook(*root.m_pNode), r.m_nResult) << r.m_szWhat;
    }
}

TEST(SweepingRook, PawnMovesAndOfficers) {
    {
        TFenRoot root("7k/p7/8/8/8/8/1p6/7K w - - 0 1", 5);
        const TChessboard& b = *root.m_pNode;
        EXPECT_EQ(CountBlackPawnMovesFrom(b, 0, 6), 2) << "a7: one step and the double step";
        EXPECT_EQ(CountBlackPawnMovesFrom(b, 1, 1), 4) << "b2-b1 promotes: four moves";
        EXPECT_EQ(FindLastMovedBlackOfficer(b), -1) << "nothing has moved at the root";
    }
    struct TRow { const char* m_szFen; bool m_bEnPrise; };
    const TRow aRows[] = {
        {"7k/8/8/3n4/8/8/8/K2R4 w - - 0 1", true},    // undefended, attacked by the rook
        {"7k/8/4p3/3n4/8/8/8/K2R4 w - - 0 1", false}, // defended, no White pawn on it
        {"7k/8/4p3/3n4/2P5/8/8/K7 w - - 0 1", true},  // defended but a White pawn hits it
        {"7k/8/4p3/3q4/8/8/8/K2R4 w - - 0 1", true},  // a defended queen attacked by a rook
    };
    for (const TRow& r : aRows) {
        TFenRoot root(r.m_szFen, 5);
        EXPECT_EQ(IsBlackOfficerEnPrise(*root.m_pNode), r.m_bEnPrise) << r.m_szFen;
    }
}

}  // namespace
}  // namespace tarnwick
