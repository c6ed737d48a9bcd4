// The blocked-figure mate searches against the reference solver (no heuristics): a mate they
// claim is a mate, the full-width mate in two says "no mate" only when there is none, and a soft
// answer never hides a mate in one.
#include "engine/search/shortcuts/blocked_figure_mates.h"

#include <gtest/gtest.h>

#include <string>

#include "core/heuristic_flags.h"

#include "core/fen.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

struct TTally {
    int nNodes = 0, nMates = 0, nSoft = 0;
};

void Judge(const TChessboard& node, int nPlies, TTally& t) {
    TChessboard b = node;
    b.m_nMoves = std::uint16_t(nPlies);
    const std::string sWhere = GetFENString(b, true) + " plies " + std::to_string(nPlies);
    ++t.nNodes;
    TChessboard r = b;
    const bool bTwo = test::ReferenceWhiteMates(r, 2);
    const std::uint8_t uTwo = FindMateInTwoWithBlockedFigure(b, 0);
    const std::uint8_t uCheck = FindMateInTwoBySingleReplyCheckWithBlockedFigure(b, 0);
    const std::uint8_t uThree = FindMateInThreeWithBlockedFigure(b, 0);
    t.nMates += uTwo == 1 ? 1 : 0;
    t.nSoft += uTwo == 2 ? 1 : 0;
    ASSERT_EQ(uTwo == 1, bTwo && uTwo != 2) << sWhere;
    if (uTwo == 0) {
        ASSERT_FALSE(bTwo) << sWhere;
    }
    if (uCheck == 1) {
        ASSERT_TRUE(bTwo) << sWhere;
    }
    if (uThree == 1 && nPlies >= 5) {
        TChessboard q = b;
        ASSERT_TRUE(test::ReferenceWhiteMates(q, 3)) << sWhere;
    }
}

TEST(BlockedFigureMates, AgainstTheReferenceSolver) {
    TTally t;
    int nRoots = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 3 || test::IsUnreadableTableRow(row) || nRoots >= 16) continue;
        TChessboard root;
        bool bMismatch = false, bEp = false;
        if (!ParseFEN(root, row.m_sFen.c_str(), bMismatch, bEp)) continue;
        ++nRoots;
        root.m_nMoves = root.m_nRootMoves = 7;
        AttachSearchData(root);
        Judge(root, 3, t);
        Judge(root, 5, t);
        TMove aWhite[kMaxMovesPerNode], aBlack[kMaxMovesPerNode];
        const int nWhite = GenerateWhiteMoveList(root, aWhite);
        TChessboard black, white;
        int nSeen = 0;
        for (int i = 0; i < nWhite && !HasFatalFailure(); ++i) {
            CopyChild(black, root);
            TMove m = aWhite[i];
            if (!MakeWhiteMove(black, m)) continue;
            const int nBlack = GenerateBlackReplyList(black, aBlack);
            for (int j = 0; j < nBlack && !HasFatalFailure(); ++j) {
                CopyChild(white, black);
                TMove r = aBlack[j];
                if (MakeBlackMove(white, r, 0) == MAKE_REFUSED || ++nSeen % 4 != 0) continue;
                Judge(white, 3, t);
            }
        }
        FreeSearchData(root);
        ASSERT_FALSE(HasFatalFailure()) << row.m_sId;
    }
    EXPECT_GT(t.nNodes, 300);
    EXPECT_GT(t.nMates, 10);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The Black rook on a8 is shut in by its pawn and bishop; White has no mate in two, and every
// Black reply to a quiet White move is quiet: soft while the rook stays, refuting once the list
// says it has left its post where White cannot take it.
TEST(BlockedFigureMates, SoftEscapesAndTheFigureTheyKeep) {
    for (const bool bEscaped : {false, true}) {
        TChessboard b;
        bool bMismatch = false, bEp = false;
        ASSERT_TRUE(ParseFEN(b, "rb5k/pp4pp/8/8/8/8/8/K5R1 w - - 0 1", bMismatch, bEp));
        b.m_nMoves = 3;
        b.m_nRootMoves = 5;
        AttachSearchData(b);
        TSearchStatePlain& td = ThreadState(b);
        td.m_DLFU.m_ucCount = 1;
        td.m_DLFU.m_aucSquares[0] = bEscaped ? std::uint8_t(SquareOf(7, 0)) : std::uint8_t(SquareOf(0, 7));
        b.DLFUSquares[0] = std::uint8_t(SquareOf(0, 7));
        EXPECT_EQ(HasBlockedFigureEscaped(b, 0), bEscaped);
        EXPECT_EQ(FindMateInTwoWithBlockedFigure(b, 0), bEscaped ? 0 : 2);
        EXPECT_EQ(FindMateInThreeWithBlockedFigure(b, 0), bEscaped ? 0 : 2);
        FreeSearchData(b);
    }
}

// What the searches leave in the problem's register: only the answer 0 of the two full-width
// searches, as "no mate within 3 plies"; in the main store only without heuristics, under
// heuristics only in the sub-register of their key (a doubtful "no mate"); never a mate, never the
// soft answer, nothing from the single-reply search, nothing below a root of 10 plies.
TEST(BlockedFigureMates, RegisterStoresKeepTheContract) {
    InstallSearchEngine();
    struct TCase {
        const char* szWhat;
        const char* szFen;
        int nMoves;             // the problem's length in moves
        std::uint32_t uHeur;
        bool bEscaped;          // the guarded figure has left its post (no soft escapes)
        int nSearch;            // 0 mate in two, 1 single-reply check, 2 mate in three
        std::uint8_t ucAnswer;
        std::uint8_t ucMain;    // the main store's answer for 3 plies afterwards
        std::uint8_t ucSub;     // the answer under the node's own heuristics key
    };
    constexpr const char* kShut = "rb5k/pp4pp/8/8/8/8/8/K5R1 w - - 0 1";
    constexpr std::uint32_t H = SH_DONTLETFIGUREUNBLOCK;
    const TCase aCases[] = {
        {"no mate, plain", kShut, 6, 0, true, 0, 0, kRegisterNoMate, kRegisterNoMate},
        {"no mate, three, plain", kShut, 6, 0, true, 2, 0, kRegisterNoMate, kRegisterNoMate},
        {"no mate under heuristics", kShut, 6, H, true, 0, 0, kRegisterUnknown, kRegisterDoubtful},
        {"no mate, three, under heuristics", kShut, 6, H, true, 2, 0, kRegisterUnknown, kRegisterDoubtful},
        {"soft escapes", kShut, 6, 0, false, 0, 2, kRegisterUnknown, kRegisterUnknown},
        {"soft escapes under heuristics", kShut, 6, H, false, 2, 2, kRegisterUnknown, kRegisterUnknown},
        {"single-reply check finds nothing", kShut, 6, 0, true, 1, 0, kRegisterUnknown, kRegisterUnknown},
        {"root of nine plies", kShut, 5, 0, true, 0, 0, kRegisterUnknown, kRegisterUnknown},
        {"a mate is not stored", "7k/8/6K1/8/8/8/8/R7 w - - 0 1", 6, 0, true, 0, 1, kRegisterUnknown,
         kRegisterUnknown},
        {"a single-reply mate is not stored", "7k/8/6K1/8/8/8/8/R7 w - - 0 1", 6, 0, true, 1, 1, kRegisterUnknown,
         kRegisterUnknown},
    };
    for (const TCase& c : aCases) {
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, c.szFen, c.nMoves, sError)) << sError;
        TAggregatedTemporaryChessboardRegister* pReg = problem.EnsureTempRegister();
        ASSERT_NE(pReg, nullptr);
        pReg->SetHashSize(0x4000, false);
        TChessboard& root = *problem.GetPosition();
        root.Heur = c.uHeur;
        root.HeurParams = c.uHeur != 0 ? 5 : 0;
        TSearchStatePlain& td = ThreadState(root);
        td.m_DLFU.m_ucCount = 1;
        td.m_DLFU.m_aucSquares[0] = c.bEscaped ? std::uint8_t(SquareOf(7, 0)) : std::uint8_t(SquareOf(0, 7));
        root.DLFUSquares[0] = std::uint8_t(SquareOf(0, 7));
        const std::uint8_t ucAnswer = c.nSearch == 0   ? FindMateInTwoWithBlockedFigure(root, 0)
                                      : c.nSearch == 1 ? FindMateInTwoBySingleReplyCheckWithBlockedFigure(root, 0)
                                                       : FindMateInThreeWithBlockedFigure(root, 0);
        EXPECT_EQ(ucAnswer, c.ucAnswer) << c.szWhat;
        EXPECT_EQ(pReg->FindResult(3, root.m_board, 0, 0), c.ucMain) << c.szWhat;
        EXPECT_EQ(pReg->FindResult(3, root.m_board, root.Heur, root.HeurParams), c.ucSub) << c.szWhat;
        root.Heur = 0;
        root.HeurParams = 0;
    }
}

}  // namespace
}  // namespace tarnwick
