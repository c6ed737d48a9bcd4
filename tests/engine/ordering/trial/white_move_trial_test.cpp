// The White move trial: its verdicts on candidates (refused, mating, stalemating, repeating, a
// pass), the retry of a shallow trial, the table refutation measured against the reply's own
// plies, the node check kept out of exact searches, the depth cap of a brute-force run, of the
// root's trial and of the pass without heuristics, the pressure the root's trial leaves out, the
// mates it remembers, and the survivor count checked against the reference solver.
#include "engine/ordering/trial/white_move_trial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/heuristic_hooks.h"
#include "core/heuristic_rules.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/nodecheck/node_check.h"
#include "engine/state/move_lists.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

struct TEngineInstalled {
    TEngineInstalled() {
        InstallSearchEngine();
        InstallMoveOrdering();
    }
};

struct TRoot : TEngineInstalled {
    TChessProblem m_problem;
    TRootHistory m_history;
    TChessboard* m_pNode = nullptr;
    TRoot(const std::string& sFen, int nMoves) {
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(m_problem, m_history, sFen, nMoves, sError)) << sError;
        m_pNode = m_problem.GetPosition();
    }
};

// The move of the side to move at node written as e2e4 / e7e8q / e1e1 (a White pass).
TMove FindMove(TChessboard& node, const std::string& sMove) {
    TMove aMoves[kMaxMovesPerNode];
    const int n = node.WhiteToMove() ? GenerateWhiteMoveList(node, aMoves) : GenerateBlackReplyList(node, aMoves);
    for (int i = 0; i < n; ++i)
        if (MoveToLongAlgebraic(aMoves[i]) == sMove) return aMoves[i];
    const int nSq = (sMove[0] - 'a') + 8 * (sMove[1] - '1');
    if (sMove.size() == 4 && sMove.substr(0, 2) == sMove.substr(2, 2)) return MakeMove(nSq, nSq);
    ADD_FAILURE() << "no move " << sMove;
    return TMove{};
}

// Plays the line from node into the node stack; returns the last node.
TChessboard& PlayLine(TChessboard& node, const std::vector<std::string>& line) {
    TChessboard* p = &node;
    for (const std::string& s : line) {
        const TMove m0 = FindMove(*p, s);
        TChessboard& child = PrepareChild(*p);
        TMove m = m0;
        const bool bMade = p->WhiteToMove() ? MakeWhiteMove(child, m) != 0 : MakeBlackMove(child, m, 0) != MAKE_REFUSED;
        EXPECT_TRUE(bMade) << s;
        p = &child;
    }
    return *p;
}

std::uint16_t Trial(TChessboard& node, TWhiteMoveTrialRecord& rec, bool bShallow = false) {
    return WhiteMoveTrial<TTrialKind::SinglePosition>(node, rec, bShallow, false, false, false);
}

TEST(WhiteMoveTrialRecord, FreshAndRetriedRecordsHoldOnlyTheirMove) {
    TWhiteMoveTrialRecord rec(MakeMove(12, 28));
    EXPECT_EQ(rec.m_sMinKingZonePressure, 32767);
    EXPECT_EQ(rec.m_sMinRecapturePressure, 32767);
    EXPECT_EQ(rec.m_ucCallerPawnSquare, 255);
    EXPECT_EQ(rec.m_pForcedLines, nullptr);
    rec.m_ucLegalReplies = 7;
    rec.m_bRefuted = 1;
    rec.m_sMinKingZonePressure = -3;
    rec.m_ucCallerPawnSquare = 52;
    rec.m_pForcedLines = std::make_unique<TForcedLineBoards>(2);
    rec.ResetForRetry();
    EXPECT_TRUE(IsSameMove(rec.m_Move, MakeMove(12, 28)));
    EXPECT_EQ(rec.m_ucLegalReplies, 0);
    EXPECT_EQ(rec.m_bRefuted, 0);
    EXPECT_EQ(rec.m_sMinKingZonePressure, 32767);
    EXPECT_EQ(rec.m_ucCallerPawnSquare, 52);  // the caller's own input stays
    EXPECT_EQ(rec.m_pForcedLines, nullptr);
}

// Verdicts on single candidates at the root.
TEST(WhiteMoveTrial, VerdictsOnCandidates) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        int nMoves;
        const char* szMove;
        int nScore;  // -1: refused; -2: any score but -1
        bool bMates;
        int nLegalReplies;
    };
    const TCase aCases[] = {
        {"pinned bishop", "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", 3, "e2d3", -1, false, 0},
        {"king into check", "4k3/8/8/8/8/8/3r4/K7 w - - 0 1", 3, "a1b2", -1, false, 0},
        {"mate", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, "a1a8", 0, true, 0},
        {"stalemate", "7k/8/6Q1/8/8/8/8/6K1 w - - 0 1", 3, "g6f7", 0, false, 0},
        {"pass in check", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 3, "pass", -1, false, 0},
        {"pass", "k7/8/1K6/8/8/8/8/7R w - - 0 1", 3, "pass", 0, false, 1},
        {"every reply mated", "k7/8/1K6/8/8/8/8/7R w - - 0 1", 3, "h1h2", 0, false, 1},
        {"two replies escape", "k7/8/1K6/8/8/8/8/7R w - - 0 1", 2, "b6c6", 2, false, 2},
    };
    for (const TCase& c : aCases) {
        TRoot root(c.szFen, c.nMoves);
        TChessboard& node = *root.m_pNode;
        const TMove m = std::string(c.szMove) == "pass" ? MakeMove(node.WhiteKingSquare(), node.WhiteKingSquare())
                                                         : FindMove(node, c.szMove);
        TWhiteMoveTrialRecord rec(m);
        const std::uint16_t uScore = Trial(node, rec);
        if (c.nScore == -1) {
            EXPECT_EQ(uScore, kTrialRefused) << c.szWhat;
        } else if (c.nScore == -2) {
            EXPECT_NE(uScore, kTrialRefused) << c.szWhat;
        } else {
            EXPECT_EQ(uScore, c.nScore) << c.szWhat;
        }
        EXPECT_EQ(rec.m_bMates, c.bMates) << c.szWhat;
        EXPECT_EQ(rec.m_ucLegalReplies, c.nLegalReplies) << c.szWhat;
        EXPECT_NE(rec.m_pChild, nullptr) << c.szWhat;
        if (c.nScore == -1) {
            EXPECT_EQ(rec.m_bGivesCheck + rec.m_ucSurvivorKingMoves + rec.m_usRejectCount, 0) << c.szWhat;
        }
    }
}

// A position after the candidate that repeats one four plies up: 127 in an exact search, unless
// the earlier node lies beyond the stipulation or Black's castling rights differ; White's may.
TEST(WhiteMoveTrial, RepetitionAfterTheCandidate) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        std::vector<std::string> line;
        const char* szMove;
        int nSearchPlies;  // 0: the problem's own
        bool bRepetition;
    };
    const TCase aCases[] = {
        {"king shuffle", "k7/8/8/8/8/8/1B6/K7 w - - 0 1", {"b2c3", "a8b8", "a1a2", "b8a8"}, "a2a1", 0, true},
        {"beyond the stipulation", "k7/8/8/8/8/8/1B6/K7 w - - 0 1", {"b2c3", "a8b8", "a1a2", "b8a8"}, "a2a1", 7, false},
        {"White lost castling", "k7/8/8/8/8/8/1B6/4K2R w K - 0 1", {"b2c3", "a8b8", "h1g1", "b8a8"}, "g1h1", 0, true},
        {"Black lost castling", "4k2r/8/8/8/8/8/8/K7 w k - 0 1", {"a1b1", "h8g8", "b1a1", "g8h8"}, "a1b1", 0, false},
    };
    for (const TCase& c : aCases) {
        TRoot root(c.szFen, 5);
        if (c.nSearchPlies) root.m_problem.m_nSearchPlies = std::int16_t(c.nSearchPlies);
        TChessboard& node = PlayLine(*root.m_pNode, c.line);
        node.m_ucSearchType = 2;
        TWhiteMoveTrialRecord rec(FindMove(node, c.szMove));
        const std::uint16_t uScore = Trial(node, rec);
        EXPECT_EQ(uScore == kTrialRepetition, c.bRepetition) << c.szWhat << " score " << uScore;
        EXPECT_EQ(rec.m_bRepetition != 0, c.bRepetition) << c.szWhat;
        // Outside the exact searches the test does not run.
        node.m_ucSearchType = 1;
        TWhiteMoveTrialRecord rec1(FindMove(node, c.szMove));
        EXPECT_NE(Trial(node, rec1), kTrialRepetition) << c.szWhat;
    }
}

// Keeps the global heuristic hooks of its scope's start and puts them back at its end.
struct TSavedHeuristicHooks {
    THeuristicHooks m_saved = g_heuristicHooks;
    TSavedHeuristicHooks() = default;
    TSavedHeuristicHooks(const TSavedHeuristicHooks&) = delete;
    TSavedHeuristicHooks& operator=(const TSavedHeuristicHooks&) = delete;
    ~TSavedHeuristicHooks() { g_heuristicHooks = m_saved; }
};

// A reply that the active heuristics refuse (here: Black takes White's last heavy piece and two
// knights cannot mate a free king) ends the trial at once with the survivors so far + 96; a reply
// back into the position four plies up takes the node-check exit, + 48. In plain chess the
// first candidate's replies are all played.
TEST(WhiteMoveTrial, RefusedOrRepeatingReplyEndsTheTrial) {
    // The rules installed below are global: the tests after this one get the table back as it was.
    const TSavedHeuristicHooks keepHooks;
    {
        TRoot root("8/8/8/4k3/3R4/8/8/KN4N1 w - - 0 1", 4);
        TChessboard& node = *root.m_pNode;
        TWhiteMoveTrialRecord plain(FindMove(node, "a1a2"));
        EXPECT_LT(Trial(node, plain), kTrialNodeCheckExit);
        const int nLegal = plain.m_ucLegalReplies;
        InstallCoreHeuristicRules();
        node.Heur = 0x1;
        TWhiteMoveTrialRecord rec(FindMove(node, "a1a2"));
        const std::uint16_t uScore = Trial(node, rec);
        EXPECT_EQ(rec.m_bRefuted, 1);
        EXPECT_EQ(rec.m_bPromotionHolds, 0);
        EXPECT_GE(uScore, kTrialRefutedExit);
        EXPECT_LT(uScore, kTrialRefutedExit + rec.m_ucLegalReplies);
        EXPECT_LE(rec.m_ucLegalReplies, nLegal);
    }
    {
        TRoot root("7k/8/8/8/8/8/8/KR6 w - - 0 1", 3);
        TChessboard& node = PlayLine(*root.m_pNode, {"a1a2", "h8g8"});
        TWhiteMoveTrialRecord rec(FindMove(node, "a2a1"));
        const std::uint16_t uScore = Trial(node, rec);
        EXPECT_EQ(rec.m_bRejectedByNodeCheck, 1);
        EXPECT_EQ(rec.m_usRejectCount, 1);
        EXPECT_EQ(rec.m_bSurvivorChecks, 1);
        EXPECT_GE(uScore, kTrialNodeCheckExit);
        EXPECT_LT(uScore, kTrialNodeCheckExit + rec.m_ucLegalReplies);
    }
}

int g_nTableAnswer = -1;
bool g_bTableRelative = false;
std::int16_t FakeTable(const TChessboard& reply) {
    return std::int16_t(g_bTableRelative ? reply.m_nMoves + g_nTableAnswer : g_nTableAnswer);
}

// The tables answer in plies; a mate longer than the reply's own plies refutes the reply, even
// when it fits in the plies of the node the trial started from.
TEST(WhiteMoveTrial, TableRefutesByTheReplysOwnPlies) {
    struct TCase {
        const char* szWhat;
        bool bRelative;
        int nAnswer;
        bool bRefuted;
    };
    const TCase aCases[] = {
        {"one ply too long", true, 1, true},
        {"just in time", true, 0, false},
        {"shorter", true, -2, false},
        {"no win", false, 0, true},
        {"no entry", false, -1, false},
    };
    for (const TCase& c : aCases) {
        TRoot root("7k/8/8/8/8/8/8/R5K1 w - - 0 1", 4);
        TChessboard& node = *root.m_pNode;
        node.m_shPositionTraits |= 0x800;
        g_bTableRelative = c.bRelative;
        g_nTableAnswer = c.nAnswer;
        SetTrialTableReader(&FakeTable);
        TWhiteMoveTrialRecord rec(FindMove(node, "a1a7"));
        const std::uint16_t uScore = Trial(node, rec);
        SetTrialTableReader(nullptr);
        EXPECT_EQ(rec.m_bRefuted != 0, c.bRefuted) << c.szWhat;
        if (c.bRefuted) {
            EXPECT_EQ(uScore, kTrialRefutedExit) << c.szWhat;  // the first reply ends the trial
            EXPECT_EQ(rec.m_ucLegalReplies, 1) << c.szWhat;
        } else if (c.nAnswer != -1 || c.bRelative) {
            EXPECT_EQ(uScore, 0) << c.szWhat;  // every reply mated by the table
        }
    }
    // Without the trait bit the table is not asked.
    TRoot root("7k/8/8/8/8/8/8/R5K1 w - - 0 1", 4);
    g_bTableRelative = true;
    g_nTableAnswer = 1;
    SetTrialTableReader(&FakeTable);
    TWhiteMoveTrialRecord rec(FindMove(*root.m_pNode, "a1a7"));
    (void)Trial(*root.m_pNode, rec);
    SetTrialTableReader(nullptr);
    EXPECT_EQ(rec.m_bRefuted, 0);
}

// The node check runs only in the searches that use heuristics (search type 0 or 1); the passes
// without heuristics (type 2) never ask it.
TEST(WhiteMoveTrial, NodeCheckOnlyOutsideExactSearches) {
    for (const int nType : {0, 1, 2}) {
        TRoot root("r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 3);
        TChessboard& node = *root.m_pNode;
        node.m_ucSearchType = std::uint8_t(nType);
        const std::uint64_t nBefore = NodeChecksOnThisThread();
        TWhiteMoveTrialRecord rec(FindMove(node, "a1a7"));
        (void)Trial(node, rec);
        const std::uint64_t nChecks = NodeChecksOnThisThread() - nBefore;
        if (nType == 2)
            EXPECT_EQ(nChecks, 0u);
        else
            EXPECT_EQ(nChecks, rec.m_ucLegalReplies) << "type " << nType;
    }
}

// A capture deep in a long problem raises the probe to five plies; a brute-force run keeps every
// probe at a mate in two.
TEST(WhiteMoveTrial, BruteForceCapsTheProbeAtMateInTwo) {
    for (const bool bBrute : {false, true}) {
        TRoot root("7k/8/8/8/8/8/p7/R5K1 w - - 0 1", 7);
        root.m_problem.Run().m_bBruteForcePass = bBrute ? 1 : 0;
        TChessboard& node = *root.m_pNode;
        TWhiteMoveTrialRecord rec(FindMove(node, "a1a2"));
        (void)Trial(node, rec);
        EXPECT_EQ(ThreadState(node).m_nQuickerMateCap, bBrute ? 3 : 5);
    }
}

// A pawn reaching the seventh rank with the way ahead free raises the probe to seven plies. The
// root's trial, which only orders the first moves, stops two plies short of the reply's own
// depth, so that it never runs the whole search of the move; so does the scorer's trial in the
// pass without heuristics (search type 2), while the passes under heuristics keep the rule.
TEST(WhiteMoveTrial, RootAndPlainPassTrialsStopShortOfTheWholeSearch) {
    struct TCase { int m_nMoves; int m_nRootCap; int m_nScorerCap; };
    const TCase aCases[] = {{4, 3, 5}, {5, 5, 7}, {6, 7, 7}, {7, 7, 7}};
    for (const TCase& c : aCases) {
        SCOPED_TRACE("#" + std::to_string(c.m_nMoves));
        TRoot root("7k/8/P7/8/8/8/8/K7 w - - 0 1", c.m_nMoves);
        TChessboard& node = *root.m_pNode;
        TWhiteMoveTrialRecord single(FindMove(node, "a6a7"));
        (void)Trial(node, single);
        EXPECT_EQ(ThreadState(node).m_nQuickerMateCap, c.m_nRootCap);
        for (const std::uint8_t ucType : {std::uint8_t(1), std::uint8_t(2)}) {
            node.m_ucSearchType = ucType;
            TWhiteMoveTrialRecord plain(FindMove(node, "a6a7")), entry(FindMove(node, "a6a7"));
            (void)WhiteMoveTrial<TTrialKind::Plain>(node, plain, false, false, false, false);
            EXPECT_EQ(ThreadState(node).m_nQuickerMateCap, ucType == 2 ? c.m_nRootCap : c.m_nScorerCap) << "type " << int(ucType);
            (void)WhiteMoveTrial<TTrialKind::PlainEntry>(node, entry, false, false, false, false);
            EXPECT_EQ(ThreadState(node).m_nQuickerMateCap, ucType == 2 ? c.m_nRootCap : c.m_nScorerCap) << "type " << int(ucType);
        }
    }
}

// The king-zone pressure after a survivor that took the moved man is what the scorer weighs a
// lost man by; the root's trial, whose caller reads no pressure, leaves both minima unset.
TEST(WhiteMoveTrial, RecapturePressureOnlyForTheScorer) {
    TRoot root("7k/8/8/8/8/8/1r6/R5K1 w - - 0 1", 3);
    TChessboard& node = *root.m_pNode;
    TWhiteMoveTrialRecord single(FindMove(node, "a1a2")), plain(FindMove(node, "a1a2"));
    (void)Trial(node, single);
    (void)WhiteMoveTrial<TTrialKind::Plain>(node, plain, false, false, false, false);
    EXPECT_EQ(single.m_sMinRecapturePressure, 32767);
    EXPECT_EQ(single.m_sMinKingZonePressure, 32767);
    EXPECT_NE(plain.m_sMinRecapturePressure, 32767);
    EXPECT_EQ(plain.m_sMinKingZonePressure, 32767);
    EXPECT_EQ(single.m_ucSurvivorRecaptures, plain.m_ucSurvivorRecaptures);
    EXPECT_GT(plain.m_ucSurvivorRecaptures, 0);
}

// Mates proved under the two-survivor rule go to the register's main store as proven, so they
// are remembered only at nodes where nothing narrows Black's play.
TEST(WhiteMoveTrial, OnlyPlainChessNodesMayRememberMates) {
    struct TCase {
        const char* szWhat;
        std::uint32_t uHeur;
        std::uint8_t ucOneColor;
        bool bMarkedPawn;
        bool bPlain;
    };
    const TCase aCases[] = {
        {"plain", 0, 0, false, true},
        {"blocked Black pawns", SH_USEBLOCKBLACKPAWNSLEVEL, 0, false, false},
        {"one-colour heuristic", SH_ONECOLORPLAYPOSSIBLE, 0, false, false},
        {"one-colour play", 0, 1, false, false},
        {"marked pawn", 0, 0, true, false},
    };
    for (const TCase& c : aCases) {
        TRoot root("4k3/4p3/8/8/8/8/8/4K2R w - - 0 1", 3);
        TChessboard& node = *root.m_pNode;
        node.Heur = c.uHeur;
        node.m_ucLineState = std::uint8_t(node.m_ucLineState | c.ucOneColor);
        if (c.bMarkedPawn) node.m_board[52] = BLACK_PAWN_MARKED;
        EXPECT_EQ(IsPlainChessNode(node), c.bPlain) << c.szWhat;
    }
}

// Two survivors, one of them taking a White officer and mated in three: the trial remembers that
// mate for the register's main store. Every remembered mate is a mate in plain chess; under
// heuristics that narrow Black's play nothing is remembered, so the main store never hears of it.
TEST(WhiteMoveTrial, RememberedMatesOnlyFromPlainChess) {
    const char* aFens[] = {
        "7k/6pp/6Q1/p1p5/P1P5/8/3n4/1n4KR w - - 0 1",
        "b6k/5Rpp/4b2p/p1p5/P1P5/2p5/6Q1/6K1 w - - 0 1",
        "7k/Q5pp/3R4/p1p5/P1P5/2b1p3/6p1/6K1 w - - 0 1",
    };
    for (const char* szFen : aFens) {
        for (const std::uint32_t uHeur : {0u, SH_USEBLOCKBLACKPAWNSLEVEL, SH_ONECOLORPLAYPOSSIBLE}) {
            TRoot root(szFen, 4);
            TChessboard& node = *root.m_pNode;
            node.Heur = uHeur;
            TMove aCands[kMaxMovesPerNode];
            const int nCands = GenerateWhiteMoveList(node, aCands);
            for (int c = 0; c < nCands; ++c) {
                TWhiteMoveTrialRecord rec(aCands[c]);
                (void)Trial(node, rec, false);
            }
            const auto& mates = root.m_problem.m_setRememberedMates;
            if (uHeur != 0) {
                EXPECT_TRUE(mates.empty()) << szFen << " heuristics " << uHeur;
                EXPECT_EQ(root.m_problem.RegisterRememberedMates(node), 0u) << szFen;
                continue;
            }
            EXPECT_FALSE(mates.empty()) << szFen;
            for (const TRememberedMate& mate : mates) {
                TChessboard b = node;
                std::memcpy(b.m_board, mate.m_aBoard.data(), 64);
                b.m_pParent = nullptr;
                b.m_pSearchData = nullptr;
                ASSERT_TRUE(b.UpdateFromBoard(true));
                b.m_nMoves = b.m_nRootMoves = mate.m_nMoves;
                EXPECT_TRUE(test::ReferenceWhiteMates(b, (mate.m_nMoves + 1) / 2)) << szFen;
            }
        }
    }
}

// Number of Black's legal replies to the candidate, and how many of them White mates within
// nPlies (capped at the reply's own plies), by the reference solver.
struct TReplyCounts {
    int m_nLegal = 0;
    int m_nMated = 0;
};
TReplyCounts CountMatedReplies(TChessboard& node, const TMove& cand, int nPlies) {
    TReplyCounts counts;
    TChessboard child;
    CopyChild(child, node);
    TMove m = cand;
    if (!MakeWhiteMove(child, m)) return counts;
    TMove aReplies[kMaxMovesPerNode];
    const int n = GenerateBlackReplyList(child, aReplies);
    for (int k = 0; k < n; ++k) {
        TChessboard reply;
        CopyChild(reply, child);
        TMove z = aReplies[k];
        if (MakeBlackMove(reply, z, 0) == MAKE_REFUSED) continue;
        ++counts.m_nLegal;
        const int nDepth = std::min<int>(nPlies, reply.m_nMoves);
        if (nDepth >= 1 && test::ReferenceWhiteMates(reply, (nDepth + 1) / 2)) ++counts.m_nMated;
    }
    return counts;
}

// Below the root the exact trial probes each reply with a mate in two: its survivors are the
// replies the reference cannot mate within three plies. The shallow trial counts as mated only
// replies the reference mates within three plies. Every trial leaves its node byte-identical.
TEST(WhiteMoveTrial, SurvivorsAgreeWithTheReferenceSolver) {
    const auto rows = test::ReadDirectmates(std::string(TARNWICK_PEER_TABLE));
    ASSERT_FALSE(rows.empty());
    int nExact = 0, nShallow = 0;
    for (std::size_t i = 0; i < rows.size(); i += 6) {
        const auto& row = rows[i];
        if (row.m_nMoves < 3 || row.m_nMoves > 4) continue;
        TRoot root(row.m_sFen, row.m_nMoves);
        TChessboard& rootNode = *root.m_pNode;
        TMove aFirst[kMaxMovesPerNode];
        const int nFirst = GenerateWhiteMoveList(rootNode, aFirst);
        int nNodes = 0;
        for (int f = 0; f < nFirst && nNodes < 2; ++f) {
            TChessboard& afterW = PrepareChild(rootNode);
            TMove w = aFirst[f];
            if (!MakeWhiteMove(afterW, w)) continue;
            TMove aReplies[kMaxMovesPerNode];
            const int nReplies = GenerateBlackReplyList(afterW, aReplies);
            for (int b = 0; b < nReplies && nNodes < 2; ++b) {
                TChessboard& node = PrepareChild(afterW);
                TMove z = aReplies[b];
                if (MakeBlackMove(node, z, 0) == MAKE_REFUSED) continue;
                ++nNodes;
                node.m_ucSearchType = 2;
                TMove aCands[kMaxMovesPerNode];
                const int nCands = GenerateWhiteMoveList(node, aCands);
                for (int c = 0; c < nCands; c += 3) {
                    TChessboard before;
                    std::memcpy(static_cast<void*>(&before), &node, sizeof node);
                    TWhiteMoveTrialRecord rec(aCands[c]);
                    const std::uint16_t uScore = Trial(node, rec);
                    EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0) << row.m_sId;
                    if (uScore == kTrialRefused) continue;
                    const TReplyCounts counts = CountMatedReplies(node, aCands[c], 3);
                    if (ThreadState(node).m_nQuickerMateCap == 3 && uScore < kTrialNodeCheckExit) {
                        EXPECT_EQ(rec.m_ucLegalReplies, counts.m_nLegal) << row.m_sId;
                        EXPECT_EQ(int(uScore), counts.m_nLegal - counts.m_nMated)
                            << row.m_sId << " " << MoveToLongAlgebraic(aCands[c]);
                        ++nExact;
                    }
                    TWhiteMoveTrialRecord shallow(aCands[c]);
                    const std::uint16_t uShallow = Trial(node, shallow, true);
                    if (uShallow < kTrialNodeCheckExit) {
                        EXPECT_LE(counts.m_nLegal - int(uShallow), counts.m_nMated) << row.m_sId;
                        ++nShallow;
                    }
                }
            }
        }
    }
    EXPECT_GT(nExact, 100);
    EXPECT_GT(nShallow, 100);
}

// Deep in a long problem a capture raises the probe to five plies: on White nodes of two perft
// trees the survivors are exactly the replies the reference solver cannot mate within the plies
// the probe searched, whichever depth the trial chose.
TEST(WhiteMoveTrial, SurvivorsAgreeWithTheReferenceAtEveryProbeDepth) {
    const char* aRoots[] = {
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "k7/7r/8/8/8/1q6/5p2/KQ5R w - - 0 1",
    };
    int nByDepth[8] = {};
    for (const char* szFen : aRoots) {
        TRoot root(szFen, 8);
        TChessboard& rootNode = *root.m_pNode;
        TMove aFirst[kMaxMovesPerNode];
        const int nFirst = GenerateWhiteMoveList(rootNode, aFirst);
        int nNodes = 0;
        for (int f = 0; f < nFirst && nNodes < 6; f += 2) {
            TChessboard& afterW = PrepareChild(rootNode);
            TMove w = aFirst[f];
            if (!MakeWhiteMove(afterW, w)) continue;
            TMove aReplies[kMaxMovesPerNode];
            const int nReplies = GenerateBlackReplyList(afterW, aReplies);
            for (int b = 0; b < nReplies && nNodes < 6; b += 3) {
                TChessboard& node = PrepareChild(afterW);
                TMove z = aReplies[b];
                if (MakeBlackMove(node, z, 0) == MAKE_REFUSED) continue;
                ++nNodes;
                node.m_ucSearchType = 2;
                TMove aCands[kMaxMovesPerNode];
                const int nCands = GenerateWhiteMoveList(node, aCands);
                for (int c = 0; c < nCands; ++c) {
                    const bool bCapture = node.m_board[aCands[c].m_to] != EMPTY;
                    if (!bCapture && c % 4 != 0) continue;  // every capture, a quarter of the rest
                    TWhiteMoveTrialRecord rec(aCands[c]);
                    const std::uint16_t uScore = Trial(node, rec);
                    if (uScore == kTrialRefused || uScore >= kTrialNodeCheckExit) continue;
                    const int nDepth = ThreadState(node).m_nQuickerMateCap;
                    const TReplyCounts counts = CountMatedReplies(node, aCands[c], nDepth);
                    EXPECT_EQ(int(uScore), counts.m_nLegal - counts.m_nMated)
                        << szFen << " " << MoveToLongAlgebraic(aCands[c]) << " depth " << nDepth;
                    ++nByDepth[std::min(nDepth, 7)];
                }
            }
        }
    }
    EXPECT_GT(nByDepth[3], 10);
    EXPECT_GT(nByDepth[5], 3);
}

// With two survivors a shallow trial gives the result and the record of the trial without the
// flag. The shallow survivors are pinned down from outside: exactly two replies escape a mate in
// two, and the same two escape a mate in one.
TEST(WhiteMoveTrial, ShallowTrialWithTwoSurvivorsIsRetried) {
    const auto rows = test::ReadDirectmates(std::string(TARNWICK_PEER_TABLE));
    int nRetried = 0;
    for (const auto& row : rows) {
        if (row.m_nMoves != 3) continue;
        TRoot root(row.m_sFen, row.m_nMoves);
        TChessboard& node = *root.m_pNode;
        TMove aCands[kMaxMovesPerNode];
        const int nCands = GenerateWhiteMoveList(node, aCands);
        for (int c = 0; c < nCands; ++c) {
            const TReplyCounts in2 = CountMatedReplies(node, aCands[c], 3);
            if (in2.m_nLegal - in2.m_nMated != 2) continue;
            const TReplyCounts in1 = CountMatedReplies(node, aCands[c], 1);
            if (in1.m_nLegal - in1.m_nMated != 2) continue;
            TWhiteMoveTrialRecord shallow(aCands[c]), exact(aCands[c]);
            const std::uint16_t uShallow = Trial(node, shallow, true);
            const std::uint16_t uExact = Trial(node, exact, false);
            EXPECT_EQ(uShallow, uExact) << row.m_sId;
            EXPECT_EQ(shallow.m_ucLegalReplies, exact.m_ucLegalReplies);
            EXPECT_EQ(shallow.m_ucSurvivorKingMoves, exact.m_ucSurvivorKingMoves);
            EXPECT_EQ(shallow.m_ucSurvivorPawnMoves, exact.m_ucSurvivorPawnMoves);
            EXPECT_TRUE(IsSameMove(shallow.m_LastSurvivor, exact.m_LastSurvivor));
            ++nRetried;
        }
    }
    EXPECT_GT(nRetried, 0);
}

// The first-move preparation with the trial keeps every key of the peer problems in its list.
TEST(WhiteMoveTrial, PreparationWithTheTrialKeepsEveryKey) {
    const TEngineInstalled installed;
    SetFirstMoveTrialEnabled(true);
    ASSERT_TRUE(IsFirstMoveTrialInUse());
    const auto rows = test::ReadDirectmates(std::string(TARNWICK_PEER_TABLE));
    int nChecked = 0;
    for (const auto& row : rows) {
        if (row.m_nMoves < 4 || row.m_nMoves > 4) continue;
        TRoot root(row.m_sFen, row.m_nMoves);
        TMove aMoves[kMoveListCapacity + 8];
        const int nCount = GenerateAllWhiteMoves(*root.m_pNode, aMoves);
        int nProven = 0;
        const int nOut = PrepareFirstMoves(*root.m_pNode, nCount, aMoves, &nProven);
        std::vector<std::string> kept;
        for (int i = 0; i < nOut; ++i) kept.push_back(MoveToLongAlgebraic(aMoves[i]));
        for (const std::string& sKey : row.m_keysUci)
            EXPECT_NE(std::find(kept.begin(), kept.end(), sKey), kept.end()) << row.m_sId << " lost " << sKey;
        ++nChecked;
    }
    SetFirstMoveTrialEnabled(false);
    EXPECT_GT(nChecked, 10);
}

}  // namespace
}  // namespace tarnwick


namespace tarnwick {
namespace {

// The five forms agree on the score; the entry forms count every safe survivor where the others
// mark one; the sweeping-rook form with forced lines owns a vector of boards (each with both
// kings) after a single survivor, which the record releases.
TEST(WhiteMoveTrial, FormsAgreeAndForcedLinesAreOwnedByTheRecord) {
    const auto rows = test::ReadDirectmates(std::string(TARNWICK_PEER_TABLE));
    int nCompared = 0, nLines = 0;
    for (std::size_t i = 0; i < rows.size(); i += 3) {
        const auto& row = rows[i];
        if (row.m_nMoves < 2 || row.m_nMoves > 3) continue;
        TRoot root(row.m_sFen, row.m_nMoves);
        TChessboard& node = *root.m_pNode;
        TMove aCands[kMaxMovesPerNode];
        const int nCands = GenerateWhiteMoveList(node, aCands);
        for (int c = 0; c < nCands; ++c) {
            TWhiteMoveTrialRecord plain(aCands[c]), entry(aCands[c]), single(aCands[c]), rook(aCands[c]),
                rookEntry(aCands[c]);
            const std::uint16_t u = WhiteMoveTrial<TTrialKind::Plain>(node, plain, false, true, false, true);
            EXPECT_EQ(WhiteMoveTrial<TTrialKind::PlainEntry>(node, entry, false, true, false, true), u);
            EXPECT_EQ(WhiteMoveTrial<TTrialKind::SinglePosition>(node, single, false, true, false, true), u);
            EXPECT_EQ(WhiteMoveTrial<TTrialKind::SweepingRook>(node, rook, false, true, true, true), u);
            EXPECT_EQ(WhiteMoveTrial<TTrialKind::SweepingRookEntry>(node, rookEntry, false, true, true, true), u);
            EXPECT_LE(plain.m_ucSafeSurvivorMoves, 1);
            EXPECT_GE(entry.m_ucSafeSurvivorMoves, plain.m_ucSafeSurvivorMoves);
            EXPECT_EQ(entry.m_ucSafeSurvivorMoves > 0, plain.m_ucSafeSurvivorMoves > 0);
            EXPECT_EQ(single.m_bCheckerSafe, 0);  // the preparation's form does not watch checks
            EXPECT_EQ(rookEntry.m_pForcedLines, nullptr);
            EXPECT_EQ(plain.m_pForcedLines, nullptr);
            if (u == 1) {
                ASSERT_NE(rook.m_pForcedLines, nullptr) << row.m_sId;
                for (const auto& aBoard : *rook.m_pForcedLines) {
                    EXPECT_EQ(std::count(aBoard.begin(), aBoard.end(), WHITE_KING), 1);
                    EXPECT_EQ(std::count(aBoard.begin(), aBoard.end(), BLACK_KING), 1);
                    ++nLines;
                }
            } else {
                EXPECT_EQ(rook.m_pForcedLines, nullptr);
            }
            ++nCompared;
        }
    }
    EXPECT_GT(nCompared, 100);
    EXPECT_GT(nLines, 0);
}

}  // namespace
}  // namespace tarnwick
