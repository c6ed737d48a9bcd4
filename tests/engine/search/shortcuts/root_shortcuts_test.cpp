// Root shortcuts: the register-proven move and its Black-side test agree with the reference
// solver; the diagonal-rook shortcut's depth limit and pattern.
#include "engine/search/shortcuts/root_shortcuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/fen.h"
#include "core/make_move.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/state/move_lists.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/fen_root.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

struct TShortcutRoot : TFenRoot {
    TShortcutRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) {
        StartSearch(2);
    }
};

// After each first move of the three-movers: 1 exactly for the keys (every reply is mated in two,
// which the exact mate-in-two test proves); never 1 for a move the reference refutes.
TEST(RootShortcuts, AllRepliesProvenMatedAgreesWithTheReference) {
    const auto rows = test::PeerTable();
    int nKeys = 0, nChecked = 0;
    for (const auto& row : rows) {
        if (row.m_nMoves != 3) continue;
        TShortcutRoot root(row.m_sFen, 3);
        TMove aMoves[kMoveListCapacity + 8];
        const int nCount = GenerateAllWhiteMoves(*root.m_pNode, aMoves);
        for (int i = 0; i < nCount; ++i) {
            TChessboard& child = PrepareChild(*root.m_pNode);
            TMove m = aMoves[i];
            if (!MakeWhiteMove(child, m)) continue;
            const std::string s = MoveToLongAlgebraic(aMoves[i]);
            const bool bKey = std::find(row.m_keysUci.begin(), row.m_keysUci.end(), s) != row.m_keysUci.end();
            const std::int8_t r = AreAllRepliesProvenMated(child, 0);
            EXPECT_EQ(r == 1, bKey) << row.m_sId << " " << s << " " << int(r);
            nKeys += bKey ? 1 : 0;
            ++nChecked;
        }
    }
    EXPECT_GT(nKeys, 20);
    EXPECT_GT(nChecked, 500);
}

TEST(RootShortcuts, AllRepliesProvenMatedEdgeCases) {
    InstallSearchEngine();
    struct TCase {
        const char* szFen;  // White to move; the move a1... is made first
        int nFrom, nTo;
        std::int8_t nExpected;
    };
    // Black to move after White's move: stalemated 0, checkmated 1.
    const TCase aCases[] = {
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 2, 50, 0},   // Qc1-c7: stalemate
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 2, 58, 1},   // Qc1-c8: mate
    };
    for (const TCase& c : aCases) {
        TShortcutRoot root(c.szFen, 3);
        TChessboard& child = PrepareChild(*root.m_pNode);
        TMove m = MakeMove(c.nFrom, c.nTo);
        ASSERT_TRUE(MakeWhiteMove(child, m));
        EXPECT_EQ(AreAllRepliesProvenMated(child, 0), c.nExpected) << c.szFen << " " << MoveToLongAlgebraic(m);
    }
}

TEST(RootShortcuts, MoveProvenByRegisters) {
    // A three-mover searched inside a six-mover's tree (10 or more plies at the root).
    const auto rows = test::PeerTable();
    int nFound = 0;
    for (const auto& row : rows) {
        if (row.m_nMoves != 3) continue;
        TShortcutRoot root(row.m_sFen, 6);
        root.m_pNode->m_nMoves = 5;
        const TMove m = FindMoveProvenByRegisters(*root.m_pNode);
        if (m.m_from == m.m_to) continue;
        ++nFound;
        const std::string s = MoveToLongAlgebraic(m);
        EXPECT_NE(std::find(row.m_keysUci.begin(), row.m_keysUci.end(), s), row.m_keysUci.end()) << row.m_sId << " " << s;
    }
    EXPECT_GT(nFound, 10);

    // Too few plies at the root, or an open en-passant capture: no move.
    TShortcutRoot shallow("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);
    EXPECT_EQ(FindMoveProvenByRegisters(*shallow.m_pNode).m_to, 0);
    TShortcutRoot ep("5B1N/8/8/R2pP2k/8/5KP1/8/8 w - d6 0 1", 6);
    ep.m_pNode->m_nMoves = 3;
    EXPECT_EQ(FindMoveProvenByRegisters(*ep.m_pNode).m_to, 0);
}

// The quick pass at the start of a search proves a first move by the register-proven move once
// the register holds mates: three-movers set as six-movers (11 plies at the root) end their
// one-key search in that pass, with a real mate in at most four, before the main search counts a
// node. On a register without mates (a problem's first run, or one holding only no-mates, as a
// register read from a file does) the pass leaves them to the main search.
TEST(RootShortcuts, QuickPassProvesAFirstMoveByTheRegisterProvenMove) {
    InstallSearchEngine();
    const auto rows = test::PeerTable();
    int nRows = 0, nSearchedWhenEmpty = 0, nSearchedWithNoMates = 0;
    for (const auto& row : rows) {
        if (row.m_nMoves != 3 || nRows == 6) continue;
        ++nRows;
        for (const int nRegister : {0, 1, 2}) {   // empty, one no-mate, one mate
            const bool bFilled = nRegister == 2;
            TChessProblem problem;
            TRootHistory history;
            std::string sError;
            ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, 6, sError)) << sError;
            problem.m_nEngineMode = ENGINE_ONE_SOLUTION;
            TChessboard& root = *problem.GetPosition();
            if (nRegister > 0) {
                // One result of another position, as an earlier run leaves behind: Qc8 mates,
                // and with the queen gone nothing mates.
                TChessProblem other;
                TRootHistory otherHistory;
                ASSERT_TRUE(SetUpProblemFromFen(other, otherHistory,
                                                bFilled ? "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1" : "k7/8/1K6/8/8/8/8/8 w - - 0 1", 1,
                                                sError));
                problem.EnsureTempRegister()->SetHashSize(0x4000, true);
                problem.EnsureTempRegister()->StoreResult(5, *other.GetPosition(), bFilled);
                ASSERT_GT(problem.EnsureTempRegister()->MainElementsIn(), 0u);
            }
            TMoveList solutions;
            const TFindMateEntryResult r = FindMateEntry(&root, 11, &solutions);
            ASSERT_EQ(r.m_ucResult, kEntryKeyFound) << row.m_sId;
            ASSERT_EQ(solutions.m_moves.size(), 1u) << row.m_sId;
            if (!bFilled) {
                if (problem.Run().m_nNodeCounter.load() > 0) ++(nRegister == 0 ? nSearchedWhenEmpty : nSearchedWithNoMates);
                continue;
            }
            EXPECT_EQ(problem.Run().m_nNodeCounter.load(), 0u) << row.m_sId;
            TChessboard& child = PrepareChild(root);
            TMove key = solutions.m_moves[0];
            ASSERT_TRUE(MakeWhiteMove(child, key));
            // Every reply mated within three more White moves: a mate in four from the root.
            TMove aReplies[kMoveListCapacity + 8];
            const int nReplies = GenerateAllBlackReplies(child, aReplies);
            for (int k = 0; k < nReplies; ++k) {
                TChessboard& reply = PrepareChild(child);
                TMove m = aReplies[k];
                if (MakeBlackMove(reply, m, 0) == 0) continue;
                EXPECT_TRUE(test::ReferenceWhiteMates(reply, 3)) << row.m_sId << " " << MoveToLongAlgebraic(key);
            }
        }
    }
    EXPECT_EQ(nRows, 6);
    EXPECT_GE(nSearchedWhenEmpty, 2);
    EXPECT_EQ(nSearchedWithNoMates, nSearchedWhenEmpty);
}

TEST(RootShortcuts, DiagonalRookDepthLimitAndPattern) {
    EXPECT_EQ(DiagonalRookDepthLimit(21), 8);
    EXPECT_EQ(DiagonalRookDepthLimit(45), 14);
    EXPECT_EQ(DiagonalRookDepthLimit(27), 10);
    EXPECT_EQ(DiagonalRookDepthLimit(5), 2);

    struct TCase {
        const char* szFen;
        bool bPattern;
    };
    const TCase aCases[] = {
        {"8/8/8/8/4k3/3r4/8/1Q4K1 w - - 0 1", true},    // Qb1, rook d3 next to Ke4
        {"8/8/8/8/4k3/8/2r5/1Q4K1 w - - 0 1", false},   // the rook two squares from the king
        {"8/8/8/8/4k3/3r4/2P5/1Q4K1 w - - 0 1", false}, // a White man between
        {"8/8/8/8/4k3/3b4/8/1Q4K1 w - - 0 1", false},   // a Black man other than a rook
        {"8/8/8/8/4k3/3r4/2r5/1Q4K1 w - - 0 1", true},  // two rooks, the nearest next to the king
        {"8/8/8/8/4k3/8/8/1Q4K1 w - - 0 1", false},     // no rook at all
    };
    for (const TCase& c : aCases) {
        TChessboard node;
        bool bMismatch = false, bEp = false;
        ASSERT_TRUE(ParseFEN(node, c.szFen, bMismatch, bEp)) << c.szFen;
        EXPECT_EQ(MatchesDiagonalRookPattern(node), c.bPattern) << c.szFen;
    }
}

}  // namespace
}  // namespace tarnwick
