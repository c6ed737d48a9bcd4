// The separated Black bishop (one-colour state 3): a lone Black bishop fenced in by blocked Black
// pawns is lifted off the board in the lines searched under heuristics, Black passes in its place,
// and White keeps out of its region and off its fence. Keys found so are reported only when the
// search with the bishop on the board proves them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/heuristic_rules.h"
#include "core/make_move.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/state/heur_params.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/modes/one_colour_mode.h"
#include "engine/state/search_thread_data.h"
#include "tests/engine/heuristics/solve_with_detection.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

int Sq(const char* sz) { return String2Square(sz); }

TSquareList WallOf(std::initializer_list<const char*> squares) {
    TSquareList l;
    for (const char* sz : squares) (void)l.Add(std::uint8_t(Sq(sz)));
    return l;
}

TSquareList64 RegionOf(std::initializer_list<const char*> squares) {
    TSquareList64 l;
    for (const char* sz : squares) (void)l.Add(std::uint8_t(Sq(sz)));
    return l;
}

// The make-move rules as the programs install them; put back when the scope ends.
class TScopedMakeMoveRules {
public:
    TScopedMakeMoveRules() : m_saved(g_heuristicHooks) {
        InstallCoreHeuristicRules();
        g_heuristicHooks.fnSeparatedBishopSquares = &SeparatedBishopSquares;
    }
    ~TScopedMakeMoveRules() { g_heuristicHooks = m_saved; }
    TScopedMakeMoveRules(const TScopedMakeMoveRules&) = delete;
    TScopedMakeMoveRules& operator=(const TScopedMakeMoveRules&) = delete;

private:
    THeuristicHooks m_saved;
};

// Black's bishop on e4 with d3 counted in its region; the Black pawns d5 and f5 (each on a White
// pawn) are its fence.
constexpr const char* kRefusalBoard = "7k/4N2B/Q7/3p1p2/3PbP2/2K2N2/6P1/4R3 w - - 0 1";

TEST(SeparatedBishop, WhatWhitesMakeMoveRefuses) {
    const TSquareList wall = WallOf({"d5", "f5"});
    const TSquareList64 region = RegionOf({"e4", "d3"});
    TChessboard parent;
    bool bMismatch = false, bEp = false;
    ASSERT_TRUE(ParseFEN(parent, kRefusalBoard, bMismatch, bEp));
    struct TCase {
        const char* m_szWhy;
        const char* m_szFrom;
        const char* m_szTo;
        bool m_bRefused;
    };
    const TCase aCases[] = {
        {"a rook along its file across the region, target beyond it", "e1", "e8", true},
        {"a rook short of the region", "e1", "e3", false},
        {"a rook onto the bishop's square", "e1", "e4", true},
        {"a queen's diagonal across the region", "a6", "f1", true},
        {"a queen's diagonal short of it", "a6", "c4", false},
        {"a knight jumping past the region", "f3", "e5", false},
        {"a knight onto the fence", "e7", "d5", true},
        {"a knight off the fence's squares", "e7", "g6", false},
        {"a king onto a region square", "c3", "d3", true},
        {"a king beside the region", "c3", "b3", false},
        {"a bishop taking a fence pawn", "h7", "f5", true},
        {"a bishop elsewhere", "h7", "g6", false},
        {"a pawn's double step (allowed here, unlike the square-colour modes)", "g2", "g4", false},
    };
    for (const TCase& c : aCases) {
        TChessboard child = parent;
        child.m_pParent = &parent;
        const TMove move = MakeMove(Sq(c.m_szFrom), Sq(c.m_szTo));
        EXPECT_EQ(SeparatedBishopStep(child, move, wall, region) == THookVerdict::Refuse, c.m_bRefused) << c.m_szWhy;
    }

    // After a Black move that started on the fence every White move is refused, unless the node
    // before it tops its chain (its last move is no move of this line).
    TChessboard root = parent, below = parent;
    below.m_pParent = &root;
    for (const bool bDeep : {true, false}) {
        TChessboard child = below;
        child.m_pParent = bDeep ? &below : &root;
        child.m_lastMove = MakeMove(Sq("d5"), Sq("c4"));
        EXPECT_EQ(SeparatedBishopStep(child, MakeMove(Sq("e1"), Sq("e2")), wall, region) == THookVerdict::Refuse, bDeep);
        child.m_lastMove = MakeMove(Sq("h8"), Sq("g8"));
        EXPECT_EQ(SeparatedBishopStep(child, MakeMove(Sq("e1"), Sq("e2")), wall, region), THookVerdict::Go);
    }
}

// Through MakeWhiteMove: the bishop leaves the board only in a move made from the run's root, and
// only while the root's Heur holds the heuristic; a root without it makes plain children.
TEST(SeparatedBishop, TheRootsMoveLiftsTheBishop) {
    const TScopedMakeMoveRules rules;
    TFenRoot root(kRefusalBoard, 2);
    TChessboard& node = *root.m_pNode;
    root.StartSearch(1);
    TSearchStatePlain& td = ThreadState(node);
    td.m_separatedBishopWall = WallOf({"d5", "f5"});
    td.m_separatedBishopRegion = RegionOf({"e4", "d3"});
    node.m_ucLineState = std::uint8_t((node.m_ucLineState & ~LINE_STATE_ONE_COLOR_MASK) | 3);
    node.m_nRootMoves = node.m_nMoves;

    node.Heur = SH_ONECOLORPLAYPOSSIBLE;
    node.HeurParams = ComputeHeurParams(node);
    TChessboard child = node;
    child.m_pParent = &node;
    TMove quiet = MakeMove(Sq("e1"), Sq("e2"));
    ASSERT_NE(MakeWhiteMove(child, quiet), 0);
    EXPECT_EQ(child.m_board[Sq("e4")], EMPTY);
    EXPECT_EQ(child.m_nBlackBishops, 0);
    EXPECT_EQ(child.OneColorPlayState(), 3);
    EXPECT_EQ(node.m_board[Sq("e4")], BLACK_BISHOP) << "the root keeps its bishop";
    TChessboard across = node;
    across.m_pParent = &node;
    TMove crossing = MakeMove(Sq("e1"), Sq("e8"));
    EXPECT_EQ(MakeWhiteMove(across, crossing), 0);

    // Below the root nothing more is lifted: a Black bishop standing in the region stays.
    TChessboard deeper = child;
    deeper.m_pParent = &child;
    deeper.m_nMoves = std::uint16_t(node.m_nMoves - 2);
    deeper.m_board[Sq("e4")] = BLACK_BISHOP;
    deeper.m_nBlackBishops = 1;
    TMove again = MakeMove(Sq("e2"), Sq("e3"));
    ASSERT_NE(MakeWhiteMove(deeper, again), 0);
    EXPECT_EQ(deeper.m_board[Sq("e4")], BLACK_BISHOP);

    node.Heur = 0;
    node.HeurParams = 0;
    TChessboard plain = node;
    plain.m_pParent = &node;
    TMove plainMove = MakeMove(Sq("e1"), Sq("e2"));
    ASSERT_NE(MakeWhiteMove(plain, plainMove), 0);
    EXPECT_EQ(plain.m_board[Sq("e4")], BLACK_BISHOP);
    EXPECT_EQ(plain.OneColorPlayState(), 0) << "no pass for Black, no refusals below";
}

// A hand-set state 3 whose region is only the bishop's square: with the bishop lifted Ra8 mates
// at once, on the board Bxa8 refutes it. The search under the heuristic proves Ra8; the proof
// with the bishop on the board refuses it, and the keys reported are the reference's.
TEST(SeparatedBishop, MateOnlyWithTheBishopLiftedIsNotReported) {
    const TScopedMakeMoveRules rules;
    const char* szFen = "7k/6pp/8/8/4b3/8/8/R1K5 w - - 0 1";
    TFenRoot root(szFen, 2);
    ASSERT_EQ(root.m_pNode->m_nMoves, 3);
    TChessboard& node = *root.m_pNode;
    TChessboard copy = node;
    const std::vector<std::string> vReference = SortedMoveTexts(test::ReferenceMatingKeys(copy, 2));
    ASSERT_EQ(std::count(vReference.begin(), vReference.end(), "a1a8"), 0);

    // A later position of a game: the entry keeps the thread's state as it was set here.
    root.m_problem.m_bLaterPositionRun = 1;
    root.m_problem.m_nEngineMode = ENGINE_ALL_SOLUTIONS;
    TSearchStatePlain& td = ThreadState(node);
    td.m_bSecondPass = 1;
    td.m_separatedBishopWall.Clear();
    td.m_separatedBishopRegion = RegionOf({"e4"});
    node.m_ucLineState = std::uint8_t((node.m_ucLineState & ~LINE_STATE_ONE_COLOR_MASK) | 3);
    node.Heur = SH_ONECOLORPLAYPOSSIBLE;
    node.HeurParams = ComputeHeurParams(node);
    const std::uint32_t nUnconfirmed = root.m_problem.Run().m_nUnconfirmedHeuristicKeys.load();

    TMoveList solutions;
    const TFindMateEntryResult result = FindMateEntry(&node, 3, &solutions, TFindMateEntryOptions{.m_bFreshRegister = true});
    EXPECT_EQ(result.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_GT(root.m_problem.Run().m_nUnconfirmedHeuristicKeys.load(), nUnconfirmed) << "Ra8 was proved lifted, then refused";
    EXPECT_EQ(SortedMoveTexts(solutions.m_moves), vReference);
    EXPECT_EQ(node.m_board[Sq("e4")], BLACK_BISHOP);
    EXPECT_EQ(node.m_nBlackBishops, 1);
}

// First-move searches that count the lines searched with the separated bishop lifted.
std::atomic<int> g_nLiftedLines{0};
TSearchResult CountLiftedLines(TChessboard& child) {
    if (child.OneColorPlayState() == 3 && child.m_nBlackBishops == 0) g_nLiftedLines.fetch_add(1);
    return FindMateBlackReplies(child);
}

// Black pawns a5 c5 e5 g5 stand on White pawns: the dark squares of ranks 6 to 8 are the bishop's
// region, all empty around. Below it, Black's king on h1 is mated by the rook (Rh3).
constexpr const char* kWalledBishop = "8/8/3b4/p1p1p1p1/P1P1P1P1/R7/5K2/7k w - - 0 1";

TEST(SeparatedBishop, TheDetectionChoosesItAndTheKeysStand) {
    const test_heuristics::TScopedDetection detection;
    const TScopedMakeMoveRules rules;
    SetSpecialHeuristicsDetection(true);
    {
        TFenRoot root(kWalledBishop, 3);
        TChessboard& node = *root.m_pNode;
        root.StartSearch(1);
        node.m_nRootMoves = node.m_nMoves;
        EXPECT_NE(DetectRootSpecialHeuristics(node) & SH_ONECOLORPLAYPOSSIBLE, 0u);
        EXPECT_EQ(node.OneColorPlayState(), 3);
        const TSearchStatePlain& td = ThreadState(node);
        std::vector<int> vWall(td.m_separatedBishopWall.m_squares.begin(),
                               td.m_separatedBishopWall.m_squares.begin() + td.m_separatedBishopWall.m_count);
        std::sort(vWall.begin(), vWall.end());
        EXPECT_EQ(vWall, (std::vector<int>{Sq("a5"), Sq("c5"), Sq("e5"), Sq("g5")}));
        EXPECT_EQ(int(td.m_separatedBishopRegion.m_count), 12);
        for (const char* sz : {"d6", "b6", "h6", "a7", "g7", "b8", "h8"})
            EXPECT_TRUE(td.m_separatedBishopRegion.Contains(std::uint8_t(Sq(sz)))) << sz;
        // Detected again without the heuristics, the state goes with them.
        SetSpecialHeuristicsDetection(false);
        (void)DetectRootSpecialHeuristics(node);
        EXPECT_EQ(node.OneColorPlayState(), 0);
        SetSpecialHeuristicsDetection(true);
    }
    // Three moves: the root's detection alone; four: the preparation of the first moves runs it.
    for (const int nMoves : {3, 4})
        for (const int nThreads : {1, 3}) {
            const std::string sPlain = test_heuristics::SolvedKeys(kWalledBishop, nMoves, nThreads, false, nullptr);
            EXPECT_NE(sPlain.find("a3h3"), std::string::npos);
            g_nLiftedLines.store(0);
            FirstMoveReplySearchStandIn.store(&CountLiftedLines);
            std::uint32_t uHeur = 0;
            const std::string sHeur = test_heuristics::SolvedKeys(kWalledBishop, nMoves, nThreads, true, &uHeur);
            FirstMoveReplySearchStandIn.store(nullptr);
            EXPECT_EQ(sHeur, sPlain) << "#" << nMoves << ", " << nThreads << " threads";
            EXPECT_NE(uHeur & SH_ONECOLORPLAYPOSSIBLE, 0u);
            // With more threads the key can be proved by a worker without heuristics before the
            // worker under them has searched a line, which then ends its search: only one thread
            // is sure to search with the bishop lifted.
            if (nThreads == 1) {
                EXPECT_GT(g_nLiftedLines.load(), 0) << "#" << nMoves << ": lines searched lifted";
            }
        }
}

}  // namespace
}  // namespace tarnwick
