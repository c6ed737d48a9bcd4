// The one-colour mode in the searches: which nodes it takes, and the contract that a mate found
// with Black's bishop lifted is never reported unless the search with the bishop on the board
// proves it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_rules.h"
#include "core/make_move.h"
#include "core/perft.h"
#include "engine/nodecheck/one_colour_admission.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/state/heur_params.h"
#include "engine/search/modes/one_colour_mode.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "tests/engine/heuristics/solve_with_detection.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

// The admission tests as installed, or all answering yes (a hand-set admission for positions the
// tests would refuse); the table is put back when the scope ends.
class TScopedAdmission {
public:
    explicit TScopedAdmission(bool bPermissive) : m_saved(GetOneColourAdmissionHooks()) {
        InstallCoreHeuristicRules();  // the make-move rules of the modes
        InstallOneColourAdmission();
        if (!bPermissive) return;
        TOneColourAdmissionHooks h;
        h.fnAreBlackPawnsFixedOnColour = [](const TChessboard&, int) { return true; };
        h.fnTestSquareNearBlackKing = [](const TChessboard&, int) { return true; };
        h.fnCanWhiteKnightsApproachBlackKing = [](const TChessboard&) { return true; };
        h.fnAreWhiteKnightsNearBlackKing = [](const TChessboard&) { return true; };
        SetOneColourAdmissionHooks(h);
    }
    ~TScopedAdmission() { SetOneColourAdmissionHooks(m_saved); }
    TScopedAdmission(const TScopedAdmission&) = delete;
    TScopedAdmission& operator=(const TScopedAdmission&) = delete;

private:
    TOneColourAdmissionHooks m_saved;
};

TChessboard Node(const char* szFen, int nPlies, int nRootPlies, std::uint32_t uHeur) {
    TChessboard b;
    bool bMismatch = false, bEp = false;
    EXPECT_TRUE(ParseFEN(b, szFen, bMismatch, bEp)) << szFen;
    b.m_nMoves = std::uint16_t(nPlies);
    b.m_nRootMoves = std::uint16_t(nRootPlies);
    b.Heur = uHeur;
    return b;
}

TEST(OneColourMode, WhichNodesItTakes) {
    const TScopedAdmission admission(false);
    constexpr std::uint32_t H = SH_ONECOLORPLAYPOSSIBLE;
    struct TCase {
        const char* m_szWhy;
        const char* m_szFen;
        int m_nPlies, m_nRootPlies;
        std::uint32_t m_uHeur;
        int m_nMode;  // 0: refused
    };
    // White: king and bishop on light squares; Black's bishop on a dark one, far from its king.
    const TCase aCases[] = {
        {"light bishop, light king", "7k/8/8/8/3b4/8/4B3/1K6 w - - 0 1", 15, 17, H, 1},
        {"without the heuristic", "7k/8/8/8/3b4/8/4B3/1K6 w - - 0 1", 15, 17, 0, 0},
        {"twelve plies left", "7k/8/8/8/3b4/8/4B3/1K6 w - - 0 1", 12, 17, H, 0},
        {"at the run's start", "7k/8/8/8/3b4/8/4B3/1K6 w - - 0 1", 17, 17, H, 0},
        {"bishops of one colour", "7k/8/8/8/4b3/8/4B3/1K6 w - - 0 1", 15, 17, H, 0},
        {"White's king on the other colour", "7k/8/8/8/3b4/8/4B3/K7 w - - 0 1", 15, 17, H, 0},
        {"a White rook", "7k/8/8/8/3b4/8/4B3/1K5R w - - 0 1", 15, 17, H, 0},
        {"dark bishop, dark king", "7k/8/8/8/4b3/8/3B4/K7 w - - 0 1", 15, 17, H, 2},
    };
    for (const TCase& c : aCases) {
        TChessboard b = Node(c.m_szFen, c.m_nPlies, c.m_nRootPlies, c.m_uHeur);
        EXPECT_EQ(int(OneColourModeFor(b, false)), c.m_nMode) << c.m_szWhy;
    }
}

TEST(OneColourMode, SwitchLiftsTheBishopAndPutsItBack) {
    const TScopedAdmission admission(false);
    TChessboard b = Node("7k/8/8/8/3b4/8/4B3/1K6 w - - 0 1", 15, 17, SH_ONECOLORPLAYPOSSIBLE);
    const TChessboard before = b;
    const int s = SwitchOnOneColourMode(b, false);
    ASSERT_EQ(s, 3 + 8 * 3);  // d4
    EXPECT_EQ(b.m_board[s], EMPTY);
    EXPECT_EQ(b.m_nBlackBishops, 0);
    EXPECT_EQ(b.OneColorPlayState(), 1);
    // In the mode White moves only onto light squares: the king may go to a2, not to c1.
    TChessboard child = b;
    child.m_pParent = &b;
    TMove toDark = MakeMove(1, 2);
    EXPECT_EQ(MakeWhiteMove(child, toDark), 0);
    child = b;
    TMove toLight = MakeMove(1, 8);
    EXPECT_NE(MakeWhiteMove(child, toLight), 0);
    SwitchOffOneColourMode(b, s);
    EXPECT_EQ(b.m_board[s], BLACK_BISHOP);
    EXPECT_EQ(b.m_nBlackBishops, 1);
    EXPECT_EQ(b.OneColorPlayState(), 0);
    EXPECT_EQ(std::memcmp(b.m_board, before.m_board, 64), 0);
}

// The bishop-square test: Bb7 mates wherever a dark-squared Black bishop stands; Nc7 mates
// unless the bishop stands on b8 or on the c7 diagonals, where it takes the knight.
TEST(OneColourMode, MateForEveryBishopSquare) {
    struct TCase {
        const char* m_szFen;
        bool m_bMates;
    };
    const TCase aCases[] = {
        {"k1K5/8/B1N5/8/8/8/8/8 w - - 0 1", true},
        {"k1K5/pp6/8/3N4/8/8/8/8 w - - 0 1", false},
    };
    for (const TCase& c : aCases) {
        TFenRoot root(c.m_szFen, 1);
        TChessboard& node = *root.m_pNode;
        root.StartSearch(1);
        node.m_ucLineState = std::uint8_t(node.m_ucLineState | 1);  // White on light squares, the bishop lifted
        const TChessboard before = node;
        EXPECT_EQ(MatesForEveryBishopSquare(node), c.m_bMates) << c.m_szFen;
        EXPECT_EQ(std::memcmp(&node, &before, sizeof node), 0) << "the node is left as it was: " << c.m_szFen;
    }
}

// Black to move: every reply is met by a mate in one (no reply: mate when in check).
bool BlackMatedNextMove(TChessboard& child) {
    const std::vector<TMove> replies = LegalMoves(child);
    if (replies.empty()) return child.IsBlackInCheck();
    for (TMove reply : replies) {
        TChessboard after = child;
        after.m_pParent = &child;
        MakeBlackMove(after, reply, 1);
        if (!test::ReferenceWhiteMates(after, 1)) return false;
    }
    return true;
}

// The first-move searches of the fixture: with the bishop lifted every move "mates" (what a
// search without the bishop may wrongly prove); with it on the board the answer is the exhaustive
// one of a mate in two.
TSearchResult LiftedMatesEverything(TChessboard& child) {
    if (child.OneColorPlayState() != 0) return RESULT_MATE;
    return BlackMatedNextMove(child) ? RESULT_MATE : RESULT_NO_MATE;
}

// A later position of a game, searched from a node that qualifies at once: Black's king on a8 is
// caught (Bb7 mates), Black's bishop on h2. Every light-square move mates with the bishop lifted;
// the keys reported are exactly the reference's, and the node is given back as it came.
TEST(OneColourMode, MateFoundWithTheBishopLiftedIsNotReported) {
    const TScopedAdmission admission(true);
    const char* szFen = "k1K5/8/B1N5/8/8/8/7b/8 w - - 0 1";
    TFenRoot root(szFen, 7);
    TChessboard& node = *root.m_pNode;
    TChessboard copy = node;
    const std::vector<std::string> vReference = SortedMoveTexts(test::ReferenceMatingKeys(copy, 2));
    ASSERT_FALSE(vReference.empty());

    root.m_problem.m_bLaterPositionRun = 1;
    root.m_problem.m_nEngineMode = ENGINE_ALL_SOLUTIONS;
    node.m_nRootMoves = 13;
    node.Heur = SH_ONECOLORPLAYPOSSIBLE;
    node.HeurParams = ComputeHeurParams(node);
    node.m_pSearchData->m_State.m_Plain.m_bSecondPass = 1;
    const TChessboard before = node;
    const std::uint64_t nSwitches = OneColourSwitchCount();
    const std::uint32_t nUnconfirmed = root.m_problem.Run().m_nUnconfirmedHeuristicKeys.load();

    FirstMoveReplySearchStandIn.store(&LiftedMatesEverything);
    TMoveList solutions;
    const TFindMateEntryResult result = FindMateEntry(&node, 13, &solutions, TFindMateEntryOptions{.m_bFreshRegister = true});
    FirstMoveReplySearchStandIn.store(nullptr);

    EXPECT_EQ(result.m_eCompletion, TSearchCompletion::Complete);
    EXPECT_GT(OneColourSwitchCount(), nSwitches) << "the node was searched with the bishop lifted";
    EXPECT_GT(root.m_problem.Run().m_nUnconfirmedHeuristicKeys.load(), nUnconfirmed) << "lifted mates were refused";
    EXPECT_EQ(SortedMoveTexts(solutions.m_moves), vReference);
    EXPECT_EQ(std::memcmp(node.m_board, before.m_board, 64), 0);
    EXPECT_EQ(node.OneColorPlayState(), 0);
    EXPECT_EQ(node.m_nBlackBishops, 1);
}

// The first-move threads' root of the same later position: its one-colour probe searches the
// root with the bishop lifted before the workers start. A first move it finds is reported only
// when proved with the bishop on the board: the keys are the reference's, with every solution
// asked for and with the first, at one thread and at four, and the root comes back as it came.
TEST(OneColourMode, ThreadsRootProbeReportsOnlyKeysProvedWithTheBishop) {
    const TScopedAdmission admission(true);
    const char* szFen = "k1K5/8/B1N5/8/8/8/7b/8 w - - 0 1";
    std::vector<std::string> vReference;
    {
        TFenRoot root(szFen, 7);
        TChessboard copy = *root.m_pNode;
        vReference = SortedMoveTexts(test::ReferenceMatingKeys(copy, 2));
    }
    ASSERT_GT(vReference.size(), 0u);
    for (const bool bAll : {true, false}) {
        for (const int nThreads : {1, 4}) {
            TFenRoot root(szFen, 7);
            TChessboard& node = *root.m_pNode;
            root.m_problem.m_bLaterPositionRun = 1;
            root.m_problem.m_bSnapshotApplied = 1;   // the run brought the heuristics set below along
            root.m_problem.m_nEngineMode =
                std::uint8_t((bAll ? ENGINE_ALL_SOLUTIONS : ENGINE_ONE_SOLUTION) | ENGINE_MULTITHREADED);
            node.m_nRootMoves = 13;
            node.Heur = SH_ONECOLORPLAYPOSSIBLE;
            node.HeurParams = ComputeHeurParams(node);
            node.m_pSearchData->m_State.m_Plain.m_bSecondPass = 1;
            const TChessboard before = node;
            const std::uint64_t nSwitches = OneColourSwitchCount();
            const std::uint32_t nUnconfirmed = root.m_problem.Run().m_nUnconfirmedHeuristicKeys.load();

            FirstMoveReplySearchStandIn.store(&LiftedMatesEverything);
            TSearchRoot driver(node);
            driver.m_nThreadCount = std::int16_t(nThreads);
            TMoveList solutions;
            solutions.m_bUnique = true;
            const TFirstMoveThreadsOutcome o = SolveWithFirstMoveThreads(driver, 13, solutions, false, nullptr);
            FirstMoveReplySearchStandIn.store(nullptr);

            const std::string sCase = std::string(bAll ? "all keys, " : "first key, ") + std::to_string(nThreads) + " threads";
            EXPECT_EQ(o.m_eCompletion, TSearchCompletion::Complete) << sCase;
            EXPECT_GT(OneColourSwitchCount(), nSwitches) << "the root was searched with the bishop lifted, " << sCase;
            if (bAll) {
                EXPECT_GT(root.m_problem.Run().m_nUnconfirmedHeuristicKeys.load(), nUnconfirmed) << "lifted mates refused, " << sCase;
                EXPECT_EQ(SortedMoveTexts(solutions.m_moves), vReference) << sCase;
            } else {
                ASSERT_EQ(solutions.m_moves.size(), 1u) << sCase;
                const std::string sKey = MoveToLongAlgebraic(solutions.m_moves[0]);
                EXPECT_TRUE(std::find(vReference.begin(), vReference.end(), sKey) != vReference.end()) << sKey << ", " << sCase;
            }
            EXPECT_EQ(std::memcmp(node.m_board, before.m_board, 64), 0) << sCase;
            EXPECT_EQ(node.OneColorPlayState(), 0) << sCase;
            EXPECT_EQ(node.m_nBlackBishops, 1) << sCase;
            EXPECT_EQ(node.Heur, before.Heur) << sCase;
        }
    }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// A real search that opens the mode below the root: Black's king caught on a8, Black's bishop
// far off on h2, White's king, bishop and knight on light squares. With the detection on, lines
// from thirteen plies left go on with the bishop lifted; the keys of the plain search stand, with
// one thread and with three.
TEST(OneColourMode, RepliesOpenTheModeAndTheKeysStand) {
    const test_heuristics::TScopedDetection detection;
    const TScopedAdmission admission(false);
    const char* szFen = "k1K5/8/B1N5/8/8/8/7b/8 w - - 0 1";
    for (const int nThreads : {1, 3}) {
        const std::string sPlain = test_heuristics::SolvedKeys(szFen, 8, nThreads, false, nullptr);
        EXPECT_NE(sPlain, "");
        const std::uint64_t nSwitches = OneColourSwitchCount();
        std::uint32_t uHeur = 0;
        EXPECT_EQ(test_heuristics::SolvedKeys(szFen, 8, nThreads, true, &uHeur), sPlain) << nThreads << " threads";
        EXPECT_NE(uHeur & SH_ONECOLORPLAYPOSSIBLE, 0u);
        // An all-keys run leaves the passes under heuristics once a key is proved; with three
        // threads the key may come before any reply opened the mode, with one it comes after.
        if (nThreads == 1) {
            EXPECT_GT(OneColourSwitchCount(), nSwitches) << nThreads << " threads";
        }
    }
}

}  // namespace
}  // namespace tarnwick
