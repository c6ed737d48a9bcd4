// The one-colour modes in the level searches of the forced-mate passes: a qualifying node is
// searched with Black's bishop lifted and handed back as it came, every lifted state gives Black
// the pass in the bishop's place, and a key proved only with the bishop lifted is never reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/heuristic_rules.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/levelmate/find_mate_level.h"
#include "engine/levelmate/level_steps.h"
#include "engine/nodecheck/one_colour_admission.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/modes/one_colour_mode.h"
#include "engine/state/search_thread_data.h"
#include "engine/threads/level_tuples.h"
#include "engine/workers/worker_loop.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

int Sq(const char* s) { return (s[0] - 'a') + 8 * (s[1] - '1'); }

TFindMateLevelFn Instance(const TLevelTuple& tuple) {
    const int nRow = LevelTupleIndex(tuple);
    EXPECT_GE(nRow, 0);
    return FindMateLevelInstance(std::size_t(nRow < 0 ? 0 : nRow));
}

void SetState(TChessboard& b, int nState) {
    b.m_ucLineState = std::uint8_t((b.m_ucLineState & ~LINE_STATE_ONE_COLOR_MASK) | nState);
}

// The make-move rules and admission tests of the modes as the programs install them; the core
// hook table is put back when the scope ends.
class TRulesInstalled {
public:
    TRulesInstalled() : m_saved(g_heuristicHooks) {
        InstallCoreHeuristicRules();
        InstallOneColourAdmission();
        g_heuristicHooks.fnSeparatedBishopSquares = &SeparatedBishopSquares;
    }
    ~TRulesInstalled() { g_heuristicHooks = m_saved; }
    TRulesInstalled(const TRulesInstalled&) = delete;
    TRulesInstalled& operator=(const TRulesInstalled&) = delete;

private:
    THeuristicHooks m_saved;
};

// White: king and bishop on light squares, Black's bishop on d4 far from its king. Searched by
// the node check's level instance (checks only, so the search stays small): only the pass under
// special heuristics lifts the bishop, at a node below the run's start or at the start of a later
// position, and every search gives the node back square for square.
TEST(LevelOneColour, QualifyingNodeIsSearchedLiftedAndGivenBack) {
    const TRulesInstalled rules;
    struct TCase {
        const char* m_szWhy;
        std::uint8_t m_ucSearchType;
        bool m_bLater;   // a later position of a game
        bool m_bPlayed;  // searched after Ka2 Kg8, two plies below the start
        bool m_bLifted;
    };
    const TCase aCases[] = {
        {"below the start, under heuristics", 1, false, true, true},
        {"the start of a later position", 1, true, false, true},
        {"the run's own start", 1, false, false, false},
        {"the pass without heuristics", 2, true, true, false},
        {"the quick pass", 0, true, true, false},
    };
    for (const TCase& c : aCases) {
        TFenRoot root("7k/8/8/8/3b4/8/4B3/1K6 w - - 0 1", 9);
        TChessboard& start = *root.m_pNode;
        root.StartSearch(c.m_ucSearchType);
        root.m_problem.m_bLaterPositionRun = c.m_bLater ? 1 : 0;
        start.Heur = SH_ONECOLORPLAYPOSSIBLE;
        start.HeurParams = ComputeHeurParams(start);
        TChessboard* pNode = &start;
        if (c.m_bPlayed) {
            for (const char* szMove : {"b1a2", "h8g8"}) {
                TChessboard& next = PrepareChild(*pNode);
                TMove m = MakeMove(Sq(szMove), Sq(szMove + 2));
                ASSERT_EQ(next.WhiteToMove() ? int(MakeWhiteMove(next, m)) : int(MakeBlackMove(next, m, 0)), 1) << szMove;
                pNode = &next;
            }
            // The level search's own children go into the slots below.
            ASSERT_EQ(pNode->m_nMoves, 15);
        }
        TChessboard& node = *pNode;
        const TChessboard before = node;
        const std::uint64_t nLifts = levelmate::LevelBishopLiftCount();
        EXPECT_EQ(Instance({0, 0, 0, 1, 1, 0})(node, 0x7FFF), RESULT_NO_MATE) << c.m_szWhy;
        EXPECT_EQ(levelmate::LevelBishopLiftCount() > nLifts, c.m_bLifted) << c.m_szWhy;
        EXPECT_EQ(std::memcmp(node.m_board, before.m_board, 64), 0) << c.m_szWhy;
        EXPECT_EQ(node.m_board[Sq("d4")], BLACK_BISHOP) << c.m_szWhy;
        EXPECT_EQ(node.m_nBlackBishops, 1) << c.m_szWhy;
        EXPECT_EQ(node.OneColorPlayState(), 0) << c.m_szWhy;
        EXPECT_EQ(node.HeurParams, before.HeurParams) << c.m_szWhy;
        EXPECT_EQ(node.Heur, before.Heur) << c.m_szWhy;
    }
}

// Black's replies at a level node: the pass follows the men's moves in every lifted state (by
// colour or shut in), never in check and never where only evasions are searched.
TEST(LevelOneColour, EveryLiftedStateGivesBlackThePass) {
    struct TCase {
        const char* m_szFen;  // Black to move
        int m_nState;
        bool m_bEvasionsOnly;
        bool m_bPass;
    };
    const TCase aCases[] = {
        {"k7/p1K5/P7/8/8/8/8/5B2 b - - 0 1", 0, false, false},
        {"k7/p1K5/P7/8/8/8/8/5B2 b - - 0 1", 1, false, true},
        {"k7/p1K5/P7/8/8/8/8/5B2 b - - 0 1", 2, false, true},
        {"k7/p1K5/P7/8/8/8/8/5B2 b - - 0 1", 3, false, true},
        {"k7/p1K5/P7/8/8/8/8/5B2 b - - 0 1", 3, true, false},
        {"k7/p1K5/P7/8/8/8/6B1/8 b - - 0 1", 3, false, false},  // Bg2 checks along the long diagonal
    };
    for (const TCase& c : aCases) {
        TChessboard b;
        bool bMismatch = false, bEp = false;
        ASSERT_TRUE(ParseFEN(b, c.m_szFen, bMismatch, bEp)) << c.m_szFen;
        SetState(b, c.m_nState);
        TMove aList[kMoveListCapacity + 8];
        const int n = levelmate::GenerateLevelReplies(b, c.m_bEvasionsOnly, aList, kMoveListCapacity + 8);
        const int nK = b.BlackKingSquare();
        const bool bPass = std::any_of(aList, aList + std::max(n, 0), [&](const TMove& m) { return m.m_from == nK && m.m_to == nK; });
        EXPECT_EQ(bPass, c.m_bPass) << c.m_szFen << " state " << c.m_nState;
        if (bPass) {
            EXPECT_TRUE(aList[n - 1].m_from == nK && aList[n - 1].m_to == nK) << "the pass comes last";
        }
    }
}

// Black's king on h8 and its pawn are frozen (the knight holds g8, the pawn g7); the bishop is
// shut away (state 3, lifted: no Black bishop on the board). White's rook is hemmed in by its own
// king and pawn: Kc2, Rb1 and Rb8 mate only because Black must answer each quiet move. With the
// pass in the level nodes' replies the search proves it; without one the quiet move stalemates,
// and the plain board has no mate in four.
TEST(LevelOneColour, TheSeparatedBishopsPassIsSearched) {
    const TRulesInstalled rules;
    const char* szFen = "7k/4N2p/7P/8/8/8/P7/RK6 w - - 0 1";
    {
        TFenRoot root(szFen, 4);
        TChessboard copy = *root.m_pNode;
        ASSERT_FALSE(test::ReferenceWhiteMates(copy, 4)) << "no mate in four on the plain board";
    }
    for (const int nState : {0, 3}) {
        TFenRoot root(szFen, 4);
        TChessboard& node = *root.m_pNode;
        root.StartSearch(1);
        ASSERT_EQ(node.m_nMoves, 7);
        // The region the root's move keeps White out of: a corner away from the play.
        TSearchStatePlain& td = ThreadState(node);
        td.m_separatedBishopWall = TSquareList{};
        td.m_separatedBishopRegion = TSquareList64{};
        (void)td.m_separatedBishopRegion.Add(std::uint8_t(Sq("a8")));
        node.Heur = SH_ONECOLORPLAYPOSSIBLE;
        node.HeurParams = ComputeHeurParams(node);
        SetState(node, nState);
        // A quicker-mate depth of 0 turns the ladder off: the move loops alone search.
        root.m_problem.m_nLFQMDepth = 0;
        const TSearchResult r = Instance({9, -1, 0, 0, 0, 32767})(node, 4);
        EXPECT_EQ(r, nState == 3 ? RESULT_MATE : RESULT_NO_MATE) << "state " << nState;
    }
}

// The forced-mate pass with a hand-set separated bishop whose region is only its own square: with
// the bishop lifted Ra8 mates at once, on the board Bxa8 refutes it. The worker loop and its level
// searches run lifted and prove Ra8; the proof with the bishop on the board refuses it, and the
// keys reported are the reference's (none: the pass without heuristics answers alone).
TEST(LevelOneColour, MateOnlyWithTheBishopLiftedIsNotReported) {
    const TRulesInstalled rules;
    InstallWorkerLoops();
    const char* szFen = "7k/6pp/8/8/4b3/8/8/R1K5 w - - 0 1";
    TFenRoot root(szFen, 3);
    TChessboard& node = *root.m_pNode;
    ASSERT_EQ(node.m_nMoves, 5);
    TChessboard copy = node;
    const std::vector<std::string> vReference = SortedMoveTexts(test::ReferenceMatingKeys(copy, 3));
    ASSERT_EQ(std::count(vReference.begin(), vReference.end(), "a1a8"), 0);

    root.m_problem.m_bLaterPositionRun = 1;
    root.m_problem.m_nEngineMode = ENGINE_ALL_SOLUTIONS;
    TSearchStatePlain& td = ThreadState(node);
    td.m_bSecondPass = 1;
    td.m_separatedBishopWall.Clear();
    td.m_separatedBishopRegion = TSquareList64{};
    (void)td.m_separatedBishopRegion.Add(std::uint8_t(Sq("e4")));
    td.FFMPassLevel = 9;
    SetState(node, 3);
    node.Heur = SH_ONECOLORPLAYPOSSIBLE | SH_FINDFORCEDMATE;
    node.HeurParams = ComputeHeurParams(node);
    const std::uint32_t nUnconfirmed = root.m_problem.Run().m_nUnconfirmedHeuristicKeys.load();

    TMoveList solutions;
    const TFindMateEntryResult result = FindMateEntry(&node, 5, &solutions, TFindMateEntryOptions{.m_bFreshRegister = true});
    EXPECT_EQ(result.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_GT(root.m_problem.Run().m_nUnconfirmedHeuristicKeys.load(), nUnconfirmed) << "Ra8 was proved lifted, then refused";
    EXPECT_EQ(SortedMoveTexts(solutions.m_moves), vReference);
    EXPECT_EQ(node.m_board[Sq("e4")], BLACK_BISHOP);
    EXPECT_EQ(node.m_nBlackBishops, 1);
}


}  // namespace
}  // namespace tarnwick
