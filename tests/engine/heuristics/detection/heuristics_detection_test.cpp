// The choice of special heuristics at the root, and the searches under it: keys found under
// heuristics are real, no key is lost, and "no key" is only reported after the plain pass.
#include "engine/heuristics/detection/heuristics_detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/movegen.h"
#include <filesystem>
#include <fstream>
#include "engine/heuristics/detection/detection_confinement.h"
#include "engine/heuristics/relaxation/relaxation.h"
#include "engine/heuristics/relaxation/relaxation_log.h"
#include "engine/state/heur_params.h"
#include "engine/state/heuristic_texts.h"
#include "problem/options.h"
#include "core/heuristic_hooks.h"
#include "engine/heuristics/seasnake/sea_snake_candidates.h"
#include "engine/heuristics/probes/single_queen_mate_probe.h"
#include "engine/state/move_lists.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using testing_oracle::FromFen;

struct TRoot {
    TChessboard m_node;
    TRoot(const char* szFen, int nPlies) : m_node(FromFen(szFen, nPlies)) {
        AttachSearchData(m_node);
        m_node.m_ucSearchType = 1;
    }
    ~TRoot() { FreeSearchData(m_node); }
};

struct TDetectionCase {
    const char* m_szName;
    const char* m_szFen;
    int m_nPlies;
    std::uint32_t m_uSet;       // bits that must be set
    std::uint32_t m_uClear;     // bits that must be clear
    std::uint16_t m_usTraits;   // traits bits that must be set
    int m_nStrict;              // strict edge flag, -1: not looked at
    int m_nSmallStart;          // small-start-material flag, -1: not looked at
    int m_nC, m_nD;             // C and D parameters, -1: not looked at
};

constexpr std::uint32_t kEdgeBits = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE;

const TDetectionCase kDetectionCases[] = {
    // K+Q against the bare king in a corner, between 11 and 23 plies: kings near, king kept on the
    // (strict) edge, the queen kept; the few-men traits.
    {"queen_cornered_king", "k7/8/2K5/8/8/8/8/1Q6 w - -", 13,
     SH_AREKINGSNEAR | SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK | SH_3MOVESTOMATE, SH_KEEPKINGWITHINEXTEDGE,
     TRAITS_FEW_UNITS | TRAITS_KING_OFF_CENTRE | TRAITS_FEW_MATING_PIECES | TRAITS_BARE_BLACK_KING, 1, 1, -1, -1},
    {"queen_edge_not_corner", "3k4/8/2K5/8/8/8/8/1Q6 w - -", 15, SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK, 0,
     TRAITS_FEW_UNITS | TRAITS_BARE_BLACK_KING, -1, 1, -1, -1},
    // A lone White pawn against a rook: White started with two units, so the start material
    // counts as small.
    {"lone_pawn_against_rook", "k7/8/8/8/8/8/P7/K6r w - -", 13, 0, 0, TRAITS_FEW_UNITS, -1, 1, -1, -1},
    // Ten plies or fewer: none of the longer-problem rules.
    {"queen_short_problem", "k7/8/2K5/8/8/8/8/1Q6 w - -", 9, SH_SAVEQUEENROOK, kEdgeBits | SH_AREKINGSNEAR,
     TRAITS_FEW_UNITS, -1, -1, -1, -1},
    // Beyond 23 root plies the edge heuristic must pass a probe; without the reply probe
    // installed (as in this table) it fails, so the bit is given up.
    {"queen_long_problem_probe_fails", "k7/8/2K5/8/8/8/8/1Q6 w - -", 25, SH_AREKINGSNEAR | SH_SAVEQUEENROOK, kEdgeBits,
     TRAITS_FEW_UNITS, 0, -1, -1, -1},
    // K+R against K+N, the Black king with a flight: capture the knight, C 1, D 3.
    {"rook_against_knight_with_flight", "8/8/3k4/8/4n3/8/8/R3K3 w - -", 13, SH_CAPTUREKNIGHT, 0, TRAITS_FEW_UNITS, -1,
     -1, 1, 3},
    // On the edge the lone rook keeps the king within the extended edge instead.
    {"rook_against_knight_king_on_edge", "3k4/8/8/8/4n3/8/8/R3K3 w - -", 13,
     SH_CAPTUREKNIGHT | SH_KEEPKINGWITHINEXTEDGE, SH_KEEPKINGONTHEEDGE, TRAITS_FEW_UNITS, -1, -1, 1, 3},
    // A lone rook against a lone rook: C 1, D 1 and no knight to capture.
    {"rook_against_rook", "3k4/8/8/8/4r3/8/8/R3K3 w - -", 13, 0, SH_CAPTUREKNIGHT, TRAITS_FEW_UNITS, -1, -1, 1, 1},
    // Two lone knights: no edge heuristic, every Black piece kept blocked.
    {"two_lone_knights", "7k/8/8/8/8/2b5/p7/2NNK3 w - -", 13, SH_DONTLETFIGUREUNBLOCK, kEdgeBits, TRAITS_FEW_UNITS, -1, -1,
     -1, -1},
    // Main branch, a lone queen: kept when the Black king has few flights without it. The
    // promoted-man rule needs a probe to stand; without the reply probe installed it goes.
    {"lone_queen_kept", "7k/5ppp/8/8/8/8/PP6/K1Q5 w - -", 9, SH_SAVEQUEENROOK,
     SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE, 0, -1, -1, -1, -1},
    // ... but not against a cornered king White can mate with a minor piece ...
    {"lone_queen_knight_corner", "7k/5ppp/8/8/8/8/PP6/KNQ5 w - -", 9, 0, SH_SAVEQUEENROOK, 0, -1, -1, -1, -1},
    // ... nor when a pawn promotes at once; a pawn three steps from promotion does not count.
    {"lone_queen_pawn_promotes", "k7/pp4P1/2pp4/8/8/8/8/K1Q5 w - -", 9, 0, SH_SAVEQUEENROOK, 0, -1, -1, -1, -1},
    {"lone_queen_pawn_far", "k7/pp6/2pp4/6P1/8/8/8/K1Q5 w - -", 9, SH_SAVEQUEENROOK, 0, 0, -1, -1, -1, -1},
    // Queen and knight against a loose king in the middle: the king may not recede.
    {"queen_knight_loose_king", "8/ppp4p/8/3k4/8/8/3N4/K2Q4 w - -", 9, SH_DONTRECEDEBLACKKING, 0, 0, -1, -1, -1, -1},
    {"queen_knight_king_near_edge", "8/ppp4p/6k1/8/8/8/3N4/K2Q4 w - -", 9, 0, SH_DONTRECEDEBLACKKING, 0, -1, -1, -1, -1},
    // No Black man can move against rook and bishop: the frozen-Black trait.
    {"black_frozen", "k7/P7/KP6/7p/7P/8/8/2R1B3 w - -", 9, 0, 0, TRAITS_BLACK_FROZEN, -1, -1, -1, -1},
    // A lone rook racing a seventh-rank pawn against more Black material, kings near: lose
    // nothing, and none of the confinements or the keeping of the rook.
    {"lone_rook_racing_pawn", "1rb5/ppP5/3k4/8/3K4/8/P7/7R w - -", 9, SH_DONTLOSEANYFIGURES,
     kEdgeBits | SH_ASSERTBLACKKINGSURROUNDED | SH_SAVEQUEENROOK | SH_DONTLETBLACKQUEENCHECKTWICE, 0, -1, -1, -1, -1},
    // Two queens against a king walled in by its pawns in the middle: the confinement commits to
    // the strict edge (see ConfinementCommitsToTheStrictEdge), but the strict edge stands only on
    // its probe, and with the king off the edge it goes.
    {"two_queens_walled_king", "8/3ppp2/3pkp2/3ppp2/8/8/8/K1Q4Q w - -", 9, 0,
     SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED, 0, 0, -1, -1, -1},
    // On the edge with a minor-piece force the unconfirmed edge becomes the extended edge.
    {"edge_unconfirmed_becomes_ext_edge", "3k4/8/2ppp3/8/8/8/8/KBBN4 w - -", 13, SH_KEEPKINGWITHINEXTEDGE, SH_KEEPKINGONTHEEDGE,
     0, -1, -1, -1, -1},
    // The king on the edge, Black level in material, a lone queen two squares away: surrounded.
    {"queen_near_edge_king", "r3k2r/3p1p2/p1Q4p/8/8/6K1/1N6/1B6 w - -", 9, SH_ASSERTBLACKKINGSURROUNDED, SH_KEEPKINGONTHEEDGE, 0,
     -1, -1, -1, -1},
    // A lone queen against rook, bishop and pawns of a king on the edge: the reduction to a
    // precalculated position; with the king in the middle, none.
    {"queen_against_rook_bishop_edge", "4k2r/1b6/p7/1p6/3Q4/8/K7/8 w - -", 9, SH_REDUCTIONTOGLOBREGPOS, 0, 0, -1, -1, -1, -1},
    {"queen_against_rook_bishop_middle", "8/1b6/p3k3/1p5r/3Q4/8/K7/8 w - -", 9, 0, SH_REDUCTIONTOGLOBREGPOS, 0, -1, -1, -1,
     -1},
    // A rook behind a Black knight on the king's file: the root's key figure, once the problem
    // is long enough for the confinement rules to look for one.
    {"key_rook_behind_knight", "4k3/pp6/8/8/4n3/8/P6P/K3R3 w - -", 9, SH_KEYWHITEFIGURE, 0, 0, -1, -1, -1, -1},
    {"key_rook_short_problem", "4k3/pp6/8/8/4n3/8/P6P/K3R3 w - -", 7, 0, SH_KEYWHITEFIGURE, 0, -1, -1, -1, -1},
    // A lone Black bishop shut in its corner by blocked pawns: one-colour play is possible; with
    // one of the pawns free to move the region is open and the bit stays clear.
    {"sealed_black_bishop", "k7/2p3b1/2Pp3p/3Pp1pP/4P1P1/8/8/K7 w - -", 13, SH_ONECOLORPLAYPOSSIBLE, 0, 0, -1, -1, -1, -1},
    {"open_black_bishop", "k7/2p3b1/2Pp3p/3Pp1pP/6P1/8/8/K7 w - -", 13, 0, SH_ONECOLORPLAYPOSSIBLE, 0, -1, -1, -1, -1},
    // Many men: the main branch; every root gets the three-moves rule, a full board the
    // many-pieces trait and no few-men trait.
    {"full_board", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", 13, SH_3MOVESTOMATE,
     SH_AREKINGSNEAR | kEdgeBits, TRAITS_MANY_PIECES, -1, -1, -1, -1},
};

class SpecialDetectionTable : public testing::TestWithParam<TDetectionCase> {};

TEST_P(SpecialDetectionTable, ChoosesTheHeuristicsOfThePosition) {
    const TDetectionCase& c = GetParam();
    TRoot root(c.m_szFen, c.m_nPlies);
    TChessboard& node = root.m_node;
    const TChessboard before = node;
    const std::uint16_t usTraits = DetectSpecialHeuristics(node);
    const TSearchStatePlain& td = ThreadState(node);
    EXPECT_EQ(node.Heur & c.m_uSet, c.m_uSet) << std::hex << node.Heur;
    EXPECT_EQ(node.Heur & c.m_uClear, 0u) << std::hex << node.Heur;
    EXPECT_EQ(usTraits & c.m_usTraits, c.m_usTraits) << std::hex << usTraits;
    if (c.m_nStrict >= 0) {
        EXPECT_EQ(int(td.m_bStrictKingOnEdge), c.m_nStrict);
    }
    if (c.m_nSmallStart >= 0) {
        EXPECT_EQ(int(td.m_bSmallStartMaterial), c.m_nSmallStart);
    }
    if (c.m_nC >= 0) {
        EXPECT_EQ(int(td.m_ucEdgeC), c.m_nC);
    }
    if (c.m_nD >= 0) {
        EXPECT_EQ(int(td.m_usEdgeD), c.m_nD);
    }
    EXPECT_TRUE(std::equal(before.m_board, before.m_board + 64, node.m_board)) << "the board is left as it came";
    EXPECT_EQ(node.m_nWhiteQueens, before.m_nWhiteQueens);
    if (node.Heur & SH_DONTLETFIGUREUNBLOCK) {
        // Every Black piece of the position is in the guard list.
        for (int sq = 0; sq < 64; ++sq) {
            const std::uint8_t m = node.m_board[sq];
            if (m != BLACK_BISHOP && m != BLACK_KNIGHT && m != BLACK_ROOK && m != BLACK_QUEEN) continue;
            const auto* p = std::find(td.m_DLFU.m_aucSquares.begin(), td.m_DLFU.m_aucSquares.begin() + td.m_DLFU.m_ucCount,
                                      std::uint8_t(sq));
            EXPECT_NE(p, td.m_DLFU.m_aucSquares.begin() + td.m_DLFU.m_ucCount) << sq;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, SpecialDetectionTable, testing::ValuesIn(kDetectionCases),
                         [](const testing::TestParamInfo<TDetectionCase>& i) { return std::string(i.param.m_szName); });

TEST(SpecialDetection, ConfinementCommitsToTheStrictEdge) {
    TRoot root("8/3ppp2/3pkp2/3ppp2/8/8/8/K1Q4Q w - -", 9);
    TChessboard& node = root.m_node;
    node.Heur = 0;
    const TDetectionMaterial m = SummariseDetectionMaterial(node);
    EXPECT_FALSE(ApplyConfinementRules(node, m, TConfinementInput{}));
    EXPECT_TRUE(node.Heur & SH_KEEPKINGONTHEEDGE);
    EXPECT_FALSE(node.Heur & SH_ASSERTBLACKKINGSURROUNDED);
    EXPECT_EQ(int(ThreadState(node).m_bStrictKingOnEdge), 1);
}

// The closing figure rules keep the result of the bishop pattern for the move ordering below the
// root: set where every Black push runs onto a bishop's square, cleared where a pawn can take.
TEST(SpecialDetection, BishopCoveredPawnPushesAreKeptForTheOrdering) {
    struct TRow { const char* m_szWhat; const char* m_szFen; bool m_bCovered; };
    const TRow aRows[] = {
        {"b5, d5 and f5 push onto squares the bishops hold", "k7/8/1K1N4/1p1p1p2/8/2B3B1/8/8 w - -", true},
        {"b5 can take on c4", "k7/8/1K1N4/1p1p1p2/2P5/2B3B1/8/8 w - -", false},
    };
    for (const TRow& r : aRows) {
        TRoot root(r.m_szFen, 17);
        TChessboard& node = root.m_node;
        node.Heur = 0;
        ThreadState(node).m_bBlackPawnPushesCovered = r.m_bCovered ? 0 : 1;
        ApplyClosingFigureAdjustments(node, SummariseDetectionMaterial(node));
        EXPECT_EQ(ThreadState(node).m_bBlackPawnPushesCovered != 0, r.m_bCovered) << r.m_szWhat;
    }
}

TEST(SpecialDetection, ProblemOptionsHaveTheLastWord) {
    // The problem's own options apply after the rules: one switched off, one switched on (the
    // extended edge excludes the plain edge).
    TChessProblem problem;
    problem.m_mapHeuristicOptions[SH_SAVEQUEENROOK] = "OFF";
    problem.m_mapHeuristicOptions[SH_KEEPKINGWITHINEXTEDGE] = "";
    TRoot root("k7/8/2K5/8/8/8/8/1Q6 w - -", 13);
    root.m_node.m_pProblem = &problem;
    (void)DetectSpecialHeuristics(root.m_node);
    EXPECT_EQ(root.m_node.Heur & (SH_SAVEQUEENROOK | SH_KEEPKINGONTHEEDGE), 0u);
    EXPECT_NE(root.m_node.Heur & SH_KEEPKINGWITHINEXTEDGE, 0u);
    EXPECT_NE(root.m_node.HeurParams, 0u) << "the parameters follow the final set";
}

// A sea snake that the search over White's first moves found takes over White's planning: the key
// figure and the forced-mate passes go, even when the problem's options ask for them. The root's
// own pattern leaves the options as they are.
TEST(SpecialDetection, AFoundSeaSnakeDropsKeyFigureAndForcedMate) {
    const struct {
        const char* m_szFen;
        int m_nPlies;
        bool m_bFoundBySearch;
    } kRows[] = {
        {"6k1/b7/4KP1P/2Pp4/8/8/3P4/8 w - -", 17, true},
        {"6k1/b7/4KP1P/2Pp4/3P4/8/8/8 w - -", 17, false},
    };
    for (const auto& row : kRows) {
        TChessProblem problem;
        problem.m_mapHeuristicOptions[SH_KEYWHITEFIGURE] = "";
        problem.m_mapHeuristicOptions[SH_FINDFORCEDMATE] = "";
        TRoot root(row.m_szFen, row.m_nPlies);
        root.m_node.m_pProblem = &problem;
        (void)DetectSpecialHeuristics(root.m_node);
        const TSearchStatePlain& td = ThreadState(root.m_node);
        ASSERT_NE(root.m_node.Heur & SH_SEASNAKE, 0u) << row.m_szFen;
        EXPECT_EQ(td.m_nSeaSnakeKeyMoves > 0, row.m_bFoundBySearch) << row.m_szFen;
        const std::uint32_t uDropped = SH_KEYWHITEFIGURE | SH_FINDFORCEDMATE;
        EXPECT_EQ(root.m_node.Heur & uDropped, row.m_bFoundBySearch ? 0u : uDropped) << row.m_szFen;
        EXPECT_EQ(td.m_uHeldBackHeur & SH_FINDFORCEDMATE, 0u) << row.m_szFen;
        EXPECT_EQ(root.m_node.HeurParams, ComputeHeurParams(root.m_node)) << row.m_szFen;
    }
}

// ---------------------------------------------------------------------------------------------
// Searches under heuristics, checked against the reference solver.

std::string SortedKeys(const std::vector<TMove>& aMoves) {
    std::vector<std::string> a;
    for (const TMove& m : aMoves) a.push_back(MoveToLongAlgebraic(m));
    std::sort(a.begin(), a.end());
    std::string s;
    for (const std::string& k : a) s += (s.empty() ? "" : " ") + k;
    return s.empty() ? "-" : s;
}

std::string ReferenceKeys(const char* szFen, int nMoves) {
    TChessboard plain;
    TRootHistory history;
    std::string sError;
    if (!SetUpRootFromFen(plain, history, szFen, nMoves, sError)) return "error: " + sError;
    return SortedKeys(test::ReferenceMatingKeys(plain, nMoves));
}

// Installs a detection and the core hooks for one test and puts the previous ones back.
class TScopedHeuristics {
public:
    explicit TScopedHeuristics(std::uint16_t (*fnDetect)(TChessboard&)) {
        InstallSearchEngine();
        m_savedDetect = SpecialHeuristicsHooks().fnDetect;
        m_savedCore = g_heuristicHooks;
        m_bSavedOn = IsSpecialHeuristicsDetectionOn();
        InstallRelaxation();
        SpecialHeuristicsHooks().fnDetect = fnDetect;
        SetSpecialHeuristicsDetection(true);
    }
    ~TScopedHeuristics() {
        SpecialHeuristicsHooks().fnDetect = m_savedDetect;
        g_heuristicHooks = m_savedCore;
        SetSpecialHeuristicsDetection(m_bSavedOn);
    }
    TScopedHeuristics(const TScopedHeuristics&) = delete;
    TScopedHeuristics& operator=(const TScopedHeuristics&) = delete;

private:
    std::uint16_t (*m_savedDetect)(TChessboard&) = nullptr;
    THeuristicHooks m_savedCore{};
    bool m_bSavedOn = false;
};

TSolveOutcome Solve(TChessProblem& problem, const char* szFen, int nMoves, int nThreads) {
    TRootHistory history;
    std::string sError;
    EXPECT_TRUE(SetUpProblemFromFen(problem, history, szFen, nMoves, sError)) << sError;
    TSolveRequest request;
    request.m_nThreads = nThreads;
    return SolveProblemWithThreads(problem, request);
}

struct TSearchCase {
    const char* m_szFen;
    int m_nMoves;
};

// Problems from three to five moves with Black pawns (whose moves the blocking rule refuses), a
// few with castling, promotions and no solution.
const TSearchCase kSearchCases[] = {
    {"8/2Pp4/8/N1P5/4p3/P1k5/8/R3K3 w Q - 0 1", 3},
    {"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3},
    {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3},
    {"k7/2K5/4P3/8/2B5/8/8/8 w - - 0 1", 3},
    {"8/8/8/8/8/8/8/k1K5 w - - 0 1", 3},
    {"2n1k2r/R2R2p1/2P1K2p/8/8/8/8/8 w k - 0 1", 4},
    {"r3k3/2Qp3R/1p6/1b2K3/4p3/8/5p2/8 w q - 0 1", 4},
    {"5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1", 4},
    {"k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1", 5},
    // The mate follows a Black capture that leaves king and knight against king and bishop.
    {"5Kbk/R7/8/6N1/8/8/8/8 w - - 0 1", 2},
    {"5Kbk/R7/8/6N1/8/8/8/8 w - - 0 1", 3},
};

// A heuristic that refuses every Black pawn move: the heuristic pass then sees mates that are
// none in chess. Only keys the plain search confirms may be reported.
std::uint16_t DetectBlockedBlackPawns(TChessboard& node) {
    node.Heur = SH_USEBLOCKBLACKPAWNSLEVEL | SH_3MOVESTOMATE;
    return 0;
}
THookVerdict RefuseBlackPawnMove(TChessboard&) { return THookVerdict::Refuse; }

TEST(SearchUnderHeuristics, KeysFoundWhileBlackWasCutAreProvedAgain) {
    const TScopedHeuristics scoped(&DetectBlockedBlackPawns);
    g_heuristicHooks.fnBlackPawnBlockStep = &RefuseBlackPawnMove;
    std::uint32_t nUnconfirmed = 0;
    for (const int nThreads : {1, 3}) {
        for (const TSearchCase& c : kSearchCases) {
            TChessProblem problem;
            const TSolveOutcome outcome = Solve(problem, c.m_szFen, c.m_nMoves, nThreads);
            ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << c.m_szFen << " " << outcome.m_sError;
            EXPECT_EQ(SortedKeys(outcome.m_vKeys), ReferenceKeys(c.m_szFen, c.m_nMoves)) << c.m_szFen << " threads " << nThreads;
            if (c.m_nMoves >= 3) {
                EXPECT_NE(outcome.m_uRootHeur & SH_USEBLOCKBLACKPAWNSLEVEL, 0u);
            }
            nUnconfirmed += problem.Run().m_nUnconfirmedHeuristicKeys.load();
        }
    }
    EXPECT_GT(nUnconfirmed, 0u) << "the fixture must make the heuristic pass see a false key";
}

TEST(SearchUnderHeuristics, EveryRowKeepsItsKeysWithTheRealDetection) {
    const TScopedHeuristics scoped(&DetectSpecialHeuristics);
    for (const int nThreads : {1, 3})
        for (const TSearchCase& c : kSearchCases) {
            TChessProblem problem;
            const TSolveOutcome outcome = Solve(problem, c.m_szFen, c.m_nMoves, nThreads);
            ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << c.m_szFen;
            EXPECT_EQ(SortedKeys(outcome.m_vKeys), ReferenceKeys(c.m_szFen, c.m_nMoves)) << c.m_szFen;
            if (c.m_nMoves >= 3) {
                EXPECT_NE(outcome.m_uRootHeur, 0u) << "a root of three moves or more always gets a set";
            }
        }
}

// One Black bishop that White's play can leave aside: shut in behind blocked pawn chains (the
// separated-bishop state 3: the root keeps its bishop, the lines below it search without it), or
// against a White bishop of the other colour (no state at the root of a run's start). Every key
// the reference solver finds is reported, with one thread and with three.
TEST(SearchUnderHeuristics, OneColourBishopKeepsEveryKey) {
    const TScopedHeuristics scoped(&DetectSpecialHeuristics);
    struct TStateCase {
        TSearchCase m_case;
        int m_nState;
    };
    const TStateCase aStateCases[] = {
        {{"k7/2p3b1/K1Pp3p/3Pp1pP/4P1P1/8/8/1Q6 w - - 0 1", 3}, 3},
        {{"k7/3N4/1K6/8/8/8/7b/5B2 w - - 0 1", 3}, 0},
    };
    for (const TStateCase& sc : aStateCases) {
        const TSearchCase& c = sc.m_case;
        TRoot root(c.m_szFen, 2 * c.m_nMoves - 1);
        (void)DetectSpecialHeuristics(root.m_node);
        EXPECT_NE(root.m_node.Heur & SH_ONECOLORPLAYPOSSIBLE, 0u) << c.m_szFen;
        EXPECT_EQ(root.m_node.OneColorPlayState(), sc.m_nState) << c.m_szFen;
        EXPECT_EQ(root.m_node.m_nBlackBishops, 1) << "the bishop stays on the board: " << c.m_szFen;
        const std::string sReference = ReferenceKeys(c.m_szFen, c.m_nMoves);
        EXPECT_NE(sReference, "-") << c.m_szFen;
        for (const int nThreads : {1, 3}) {
            TChessProblem problem;
            const TSolveOutcome outcome = Solve(problem, c.m_szFen, c.m_nMoves, nThreads);
            ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << c.m_szFen;
            EXPECT_NE(outcome.m_uRootHeur & SH_ONECOLORPLAYPOSSIBLE, 0u) << c.m_szFen;
            EXPECT_EQ(SortedKeys(outcome.m_vKeys), sReference) << c.m_szFen << " threads " << nThreads;
        }
    }
}

// Only White's queen can move: the detection switches the single-queen mate on, whose rule
// refuses the White king's steps off its frozen square and whose search moves only the queen
// (its root search reports the queen's keys it proves before the passes). The king's own key
// (e4-f5 in six) must still be found, by the pass without heuristics.
TEST(SearchUnderHeuristics, SingleQueenMateKeepsEveryKey) {
    const TScopedHeuristics scoped(&DetectSpecialHeuristics);
    const auto savedProbe = SpecialHeuristicsHooks().fnSingleQueenMateWhiteNode;
    const auto savedRoot = SpecialHeuristicsHooks().fnQueenMateSquaresRoot;
    SpecialHeuristicsHooks().fnSingleQueenMateWhiteNode = &ProbeSingleQueenMate;
    SpecialHeuristicsHooks().fnQueenMateSquaresRoot = &FindMateWithQueenMateSquares;
    const char* szFen = "3b3k/2prp3/2PpP3/3Pp3/4K3/8/Q7/8 w - - 0 1";
    const int nMoves = 6;
    const std::string sReference = ReferenceKeys(szFen, nMoves);
    EXPECT_EQ(sReference, "a2e2 a2f2 a2g2 a2h2 e4f5");
    for (const int nThreads : {1, 3}) {
        TChessProblem problem;
        const TSolveOutcome outcome = Solve(problem, szFen, nMoves, nThreads);
        ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
        EXPECT_EQ(SortedKeys(outcome.m_vKeys), sReference) << "threads " << nThreads;
        EXPECT_NE(outcome.m_uRootHeur & SH_SINGLEQUEENMATE, 0u);
    }
    SpecialHeuristicsHooks().fnSingleQueenMateWhiteNode = savedProbe;
    SpecialHeuristicsHooks().fnQueenMateSquaresRoot = savedRoot;
}

// A heuristic that gives White's attack up after every Black king move: the heuristic pass then
// refutes real keys. Such a "no mate" is no verdict; the plain pass finds the keys.
std::uint16_t DetectKingMovesHopeless(TChessboard& node) {
    node.Heur = SH_KEEPKINGONTHEEDGE | SH_3MOVESTOMATE;
    return 0;
}
THookVerdict KingMoveHopeless(TChessboard&, const TMove&) { return THookVerdict::Hopeless; }

TEST(SearchUnderHeuristics, KeysRefutedUnderHeuristicsAreFoundByThePlainPass) {
    const TScopedHeuristics scoped(&DetectKingMovesHopeless);
    g_heuristicHooks.fnBlackKingMoveStep = &KingMoveHopeless;
    for (const int nThreads : {1, 3})
        for (const TSearchCase& c : kSearchCases) {
            TChessProblem problem;
            const TSolveOutcome outcome = Solve(problem, c.m_szFen, c.m_nMoves, nThreads);
            ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << c.m_szFen;
            EXPECT_EQ(SortedKeys(outcome.m_vKeys), ReferenceKeys(c.m_szFen, c.m_nMoves)) << c.m_szFen << " threads " << nThreads;
        }
}

// A set under which no plain pass follows: without a key nothing is exhaustive.
std::uint16_t DetectWithoutSecondPass(TChessboard& node) {
    node.Heur = SH_3MOVESTOMATE;
    ThreadState(node).m_bSecondPass = 0;
    return 0;
}

TEST(SearchUnderHeuristics, NoKeyWithoutThePlainPassIsStoppedNotComplete) {
    const TScopedHeuristics scoped(&DetectWithoutSecondPass);
    for (const int nThreads : {1, 3}) {
        TChessProblem problem;
        const TSolveOutcome outcome = Solve(problem, "8/8/8/8/8/8/8/k1K5 w - - 0 1", 3, nThreads);
        EXPECT_TRUE(outcome.m_vKeys.empty());
        EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Stopped) << "threads " << nThreads;
    }
}

TEST(SearchUnderHeuristics, SwitchedOffMeansNoSet) {
    const TScopedHeuristics scoped(&DetectSpecialHeuristics);
    SetSpecialHeuristicsDetection(false);
    TChessProblem problem;
    const TSolveOutcome outcome = Solve(problem, "k7/8/2K5/8/8/8/8/1Q6 w - - 0 1", 3, 1);
    EXPECT_EQ(outcome.m_uRootHeur, 0u);
    EXPECT_EQ(SortedKeys(outcome.m_vKeys), ReferenceKeys("k7/8/2K5/8/8/8/8/1Q6 w - - 0 1", 3));
}

// Traits bit 0x1 comes with the candidates of the root (eight men or more): here Black, with
// queen and two rooks against a queen, is much the stronger side. Without the detection the bit
// stays clear.
TEST(SearchUnderHeuristics, TraitsBitFromTheRootCandidates) {
    const TScopedHeuristics scoped(&DetectSpecialHeuristics);
    const struct {
        const char* m_szFen;
        bool m_bOn;
        bool m_bExpected;
    } kCases[] = {
        {"r3k2r/ppp5/8/8/8/8/8/q3K2Q w - -", true, true},
        {"r3k2r/ppp5/8/8/8/8/8/q3K2Q w - -", false, false},
        {"4k3/8/8/8/8/8/8/4K2Q w - -", true, false},  // few men: the small-material branch sets no 0x1
    };
    for (const auto& c : kCases) {
        SetSpecialHeuristicsDetection(c.m_bOn);
        TChessProblem problem;
        TRoot root(c.m_szFen, 5);
        root.m_node.m_pProblem = &problem;
        root.m_node.m_shPositionTraits = 0;
        TMove aMoves[kMaxMovesPerNode];
        const std::uint8_t n = FilterLegalWhiteMoves(root.m_node, aMoves, GenerateWhiteMoveList(root.m_node, aMoves));
        (void)PrepareFirstMoves(root.m_node, n, aMoves, nullptr);
        EXPECT_EQ((root.m_node.m_shPositionTraits & 0x1) != 0, c.m_bExpected) << c.m_szFen << " detection " << c.m_bOn;
        root.m_node.m_pProblem = nullptr;
    }
}

// A set with a ladder to climb under a rule that refutes real keys: every relaxed pass and the
// pass without heuristics run; the keys are the reference's, with relaxation on or off, at any
// thread count.
std::uint16_t DetectRelaxableSet(TChessboard& node) {
    node.Heur = SH_KEEPKINGONTHEEDGE | SH_SWEEPINGWHITEROOK | SH_AREKINGSNEAR | SH_3MOVESTOMATE;
    node.HeurParams = ComputeHeurParams(node);
    return 0;
}
std::uint16_t DetectRelaxableSetRelaxOff(TChessboard& node) {
    (void)DetectRelaxableSet(node);
    ThreadState(node).m_bRelaxHeuristics = 0;
    return 0;
}

TEST(SearchUnderHeuristics, RelaxedPassesKeepTheReferenceKeys) {
    for (const bool bOff : {false, true}) {
        const TScopedHeuristics scoped(bOff ? &DetectRelaxableSetRelaxOff : &DetectRelaxableSet);
        g_heuristicHooks.fnBlackKingMoveStep = &KingMoveHopeless;
        for (const int nThreads : {1, 3, 8})
            for (const TSearchCase& c : kSearchCases) {
                TChessProblem problem;
                problem.m_nEngineMode |= ENGINE_ALL_SOLUTIONS;
                const TSolveOutcome outcome = Solve(problem, c.m_szFen, c.m_nMoves, nThreads);
                ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << c.m_szFen;
                EXPECT_EQ(SortedKeys(outcome.m_vKeys), ReferenceKeys(c.m_szFen, c.m_nMoves))
                    << c.m_szFen << " threads " << nThreads << (bOff ? " relaxation off" : "");
            }
    }
}

// The step log of a solve shows the sets of the dry run, in its order.
TEST(SearchUnderHeuristics, TheLogFollowsTheDryRun) {
    const TScopedHeuristics scoped(&DetectRelaxableSet);
    g_heuristicHooks.fnBlackKingMoveStep = &KingMoveHopeless;
    const char* szFen = "8/8/8/8/8/8/8/k1K5 w - - 0 1";  // no mate: every pass runs
    // The dry run's sets.
    TRoot root(szFen, 5);
    TChessProblem dryProblem;
    root.m_node.m_pProblem = &dryProblem;
    (void)DetectRootSpecialHeuristics(root.m_node);
    std::vector<std::string> vExpected{FormatSpecialHeuristics(root.m_node, false)};
    while (TryRelaxSpecialHeuristics(root.m_node) != 0) vExpected.push_back(FormatSpecialHeuristics(root.m_node, false));
    ASSERT_GE(vExpected.size(), 3u) << "the fixture must climb a ladder";

    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tarnwick_relax_search.log";
    std::filesystem::remove(path);
    const bool bSaved = Options().m_bTryRelaxSpecialHeuristicsLog;
    Options().m_bTryRelaxSpecialHeuristicsLog = true;
    SetRelaxationLogPath(path.string());
    TChessProblem problem;
    const TSolveOutcome outcome = Solve(problem, szFen, 3, 1);
    Options().m_bTryRelaxSpecialHeuristicsLog = bSaved;
    SetRelaxationLogPath("");
    EXPECT_EQ(SortedKeys(outcome.m_vKeys), ReferenceKeys(szFen, 3));
    std::ifstream in(path);
    std::vector<std::string> vLogged;
    for (std::string sLine; std::getline(in, sLine);) {
        if (sLine.find(" BEFORE th=") == std::string::npos) continue;
        const std::size_t n = sLine.find(' ', sLine.find(" th=") + 4);
        std::string sSet = sLine.substr(n + 1);
        // The pass-mode suffix depends on the pass type of the node that logs, not on the set.
        if (const std::size_t q = sSet.find(",  QuickMode"); q != std::string::npos) sSet.erase(q);
        vLogged.push_back(sSet);
    }
    std::filesystem::remove(path);
    ASSERT_FALSE(vLogged.empty());
    for (std::size_t i = 0; i < vLogged.size() && i < vExpected.size(); ++i) EXPECT_EQ(vLogged[i], vExpected[i]) << i;
    EXPECT_EQ(vLogged.size(), vExpected.size());
}

// The sea snake forced on every root with a shuttling bishop on g8/h8 (gone in most rows): its
// candidate lists narrow White's choices at some nodes (the queen's promotion on g8 alone) and
// clear the heuristic at others. The keys stay the reference's either way.
std::atomic<int> g_nSeaSnakeLists{0};
std::uint16_t DetectSeaSnakeEverywhere(TChessboard& node) {
    node.Heur = SH_SEASNAKE | SH_3MOVESTOMATE;
    TSeaSnakeState& record = ThreadState(node).m_SeaSnake;
    record = TSeaSnakeState{};
    record.m_FirstSquare = std::uint8_t(String2Square("g8"));
    record.m_SecondSquare = std::uint8_t(String2Square("h8"));
    record.m_ManCode = BLACK_BISHOP;
    return 0;
}

TEST(SearchUnderHeuristics, SeaSnakeCandidatesKeepTheKeys) {
    const TScopedHeuristics scoped(&DetectSeaSnakeEverywhere);
    const auto savedGenerator = SpecialHeuristicsHooks().fnGenerateWhiteCandidates;
    SpecialHeuristicsHooks().fnGenerateWhiteCandidates = [](TChessboard& node, TMove* pMoves, std::uint8_t& bMate) {
        ++g_nSeaSnakeLists;
        const TSeaSnakeCandidates r = GenerateWhiteCandidateMoves(node, pMoves);
        bMate = r.m_bMate;
        return int(r.m_nCount);
    };
    std::vector<TSearchCase> cases(std::begin(kSearchCases), std::end(kSearchCases));
    // A pawn one step from queening on g8, the bishop away from its squares: the promotion leads.
    cases.push_back({"8/6P1/8/8/8/k7/8/2K4b w - - 0 1", 3});
    cases.push_back({"8/6P1/8/8/8/1k6/8/1K5b w - - 0 1", 4});
    cases.push_back({"6k1/8/5K1P/8/8/8/8/7b w - - 0 1", 4});
    // Long enough for White nodes below the root to leave the horizon.
    cases.push_back({"8/6P1/8/8/8/1k6/8/1K5b w - - 0 1", 5});
    for (const int nThreads : {1, 3})
        for (const TSearchCase& c : cases) {
            TChessProblem problem;
            const TSolveOutcome outcome = Solve(problem, c.m_szFen, c.m_nMoves, nThreads);
            ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << c.m_szFen;
            EXPECT_EQ(SortedKeys(outcome.m_vKeys), ReferenceKeys(c.m_szFen, c.m_nMoves))
                << c.m_szFen << " threads " << nThreads;
            if (c.m_nMoves >= 3) {
                EXPECT_NE(outcome.m_uRootHeur & SH_SEASNAKE, 0u) << c.m_szFen;
            }
        }
    SpecialHeuristicsHooks().fnGenerateWhiteCandidates = savedGenerator;
    EXPECT_GT(g_nSeaSnakeLists.load(), 0) << "the heuristic pass must ask the sea snake for White's lists";
}


// The key figure and the forced-mate passes set at the root beside the sea snake (a problem's
// options may add them) are dropped in every first move's subtree, by the one-thread entry and by
// the first-move threads alike: below the root the sea snake's candidates plan White's moves.
std::uint16_t DetectSeaSnakeWithKeyFigure(TChessboard& node) {
    (void)DetectSeaSnakeEverywhere(node);
    node.Heur |= SH_KEYWHITEFIGURE;
    return 0;
}
std::atomic<int> g_nKeyFigureBelowRoot{0};
std::atomic<int> g_nListsBelowRoot{0};

TEST(SearchUnderHeuristics, SeaSnakeDropsTheKeyFigureBelowTheRoot) {
    const TScopedHeuristics scoped(&DetectSeaSnakeWithKeyFigure);
    const auto savedGenerator = SpecialHeuristicsHooks().fnGenerateWhiteCandidates;
    SpecialHeuristicsHooks().fnGenerateWhiteCandidates = [](TChessboard& node, TMove* pMoves, std::uint8_t& bMate) {
        if (node.m_pParent) {
            ++g_nListsBelowRoot;
            if (node.Heur & SH_KEYWHITEFIGURE) ++g_nKeyFigureBelowRoot;
        }
        const TSeaSnakeCandidates r = GenerateWhiteCandidateMoves(node, pMoves);
        bMate = r.m_bMate;
        return int(r.m_nCount);
    };
    const char* szFen = "8/6P1/8/8/8/1k6/8/1K5b w - - 0 1";
    for (const int nThreads : {1, 3}) {
        g_nKeyFigureBelowRoot = 0;
        g_nListsBelowRoot = 0;
        TChessProblem problem;
        const TSolveOutcome outcome = Solve(problem, szFen, 4, nThreads);
        ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << nThreads;
        EXPECT_EQ(SortedKeys(outcome.m_vKeys), ReferenceKeys(szFen, 4)) << nThreads;
        // With more threads a worker without heuristics can prove the key before the one under
        // them reaches a node below the root: only the one-thread solve is sure to get there.
        if (nThreads == 1) {
            EXPECT_GT(g_nListsBelowRoot.load(), 0) << "threads " << nThreads;
        }
        EXPECT_EQ(g_nKeyFigureBelowRoot.load(), 0) << "threads " << nThreads;
    }
    SpecialHeuristicsHooks().fnGenerateWhiteCandidates = savedGenerator;
}


TEST(SearchUnderHeuristics, SeaSnakeCandidatesLeadTheFirstMoves) {
    // The pawn queens on g8 ahead of the queen's moves that leave Black few answers; the list keeps
    // every move.
    const char* szFen = "8/6P1/8/8/8/1k6/8/QK5b w - - 0 1";
    auto Prepare = [&]() {
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(problem, history, szFen, 4, sError)) << sError;
        TChessboard& root = *problem.GetPosition();
        TMove aMoves[kMoveListCapacity + 8];
        const int nCount = GenerateAllWhiteMoves(root, aMoves);
        int nProven = 0;
        const int nOut = PrepareFirstMoves(root, nCount, aMoves, &nProven);
        std::vector<std::string> v;
        for (int i = 0; i < nOut; ++i) v.push_back(MoveToLongAlgebraic(aMoves[i]));
        return v;
    };
    std::vector<std::string> vPlain;
    {
        const TScopedHeuristics scoped(&DetectSeaSnakeEverywhere);
        SetSpecialHeuristicsDetection(false);
        vPlain = Prepare();
    }
    const TScopedHeuristics scoped(&DetectSeaSnakeEverywhere);
    const auto savedGenerator = SpecialHeuristicsHooks().fnGenerateWhiteCandidates;
    InstallSeaSnakeHooks();
    std::vector<std::string> vSeaSnake = Prepare();
    SpecialHeuristicsHooks().fnGenerateWhiteCandidates = savedGenerator;
    ASSERT_FALSE(vSeaSnake.empty());
    EXPECT_EQ(vSeaSnake.front(), "g7g8q");
    EXPECT_NE(vPlain.front(), "g7g8q") << "the fixture must show the reordering";
    std::sort(vPlain.begin(), vPlain.end());
    std::sort(vSeaSnake.begin(), vSeaSnake.end());
    EXPECT_EQ(vSeaSnake, vPlain);
}

}  // namespace
}  // namespace tarnwick
