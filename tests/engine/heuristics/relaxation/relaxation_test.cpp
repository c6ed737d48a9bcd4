// The relaxation of the special heuristics: the ladder's order as dry runs give it, the
// time-dependent stage on an injected clock, the step log against a golden text, and searches
// whose heuristic passes relax before the pass without heuristics.
#include "engine/heuristics/relaxation/relaxation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/heuristics/probes/forced_mate_params.h"
#include "engine/heuristics/relaxation/relaxation_log.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/state/heur_params.h"
#include "engine/state/heuristic_texts.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/node_predicates.h"
#include "platform/log.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/support/directmates.h"

namespace tarnwick {
namespace {

using testing_oracle::FromFen;

struct TRoot {
    TChessProblem m_problem;
    TChessboard m_node;
    TRoot(const char* szFen, int nPlies) : m_node(FromFen(szFen, nPlies)) {
        AttachSearchData(m_node);
        m_node.m_pProblem = &m_problem;
    }
    ~TRoot() { FreeSearchData(m_node); }
    TSearchStatePlain& Td() { return ThreadState(m_node); }
    void SetHeur(std::uint32_t uHeur) {
        m_node.Heur = uHeur;
        m_node.HeurParams = ComputeHeurParams(m_node);
    }
};

// The set's text without the pass-mode suffix.
std::string Text(const TChessboard& node) {
    std::string s = FormatSpecialHeuristics(node, true);
    for (const char* sz : {",  QuickMode", " QuickMode"})
        if (const auto n = s.find(sz); n != std::string::npos) s.erase(n, std::strlen(sz));
    return s;
}

// Steps until 0 (at most 40): the texts after each step, each with its result.
std::vector<std::string> Ladder(TChessboard& node) {
    std::vector<std::string> v;
    for (int i = 0; i < 40; ++i) {
        const std::uint8_t r = TryRelaxSpecialHeuristics(node);
        v.push_back(std::to_string(r) + ":" + Text(node));
        if (r == 0) break;
    }
    return v;
}

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : " | ") + x;
    return s;
}

struct TLadderCase {
    const char* m_szName;
    const char* m_szFen;
    std::uint32_t m_uHeur;
    void (*m_fnSetUp)(TSearchStatePlain&);
    const char* m_szExpected;
};

void NoSetUp(TSearchStatePlain&) {}
void StrictEdge(TSearchStatePlain& td) {
    td.m_bStrictKingOnEdge = 1;
    td.m_bAlmostStrictKingOnEdge = 0;
    td.m_nRootBlackPieceMoves = 0;
}
void StrictEdgeWithExceptions(TSearchStatePlain& td) {
    td.m_bStrictKingOnEdge = 1;
    td.m_bAlmostStrictKingOnEdge = 1;
}
void PlainEdge(TSearchStatePlain& td) { td.m_bStrictKingOnEdge = 0; }
void ForcedMateFrom2By3(TSearchStatePlain& td) {
    td.FFMPassLevel = 2;
    td.m_ucFFMStartPassLevel = 2;
    td.m_ucFFMDepth = 3;
    td.m_nRootBlackOfficers = 0;
}

const TLadderCase kLadderCases[] = {
    {"KeyFigureOnly", "k7/8/2K5/8/8/8/8/1Q6 w - -", SH_KEYWHITEFIGURE, &NoSetUp, "1: | 0:"},
    {"KeyLineAndDiagonal", "k7/8/2K5/8/8/8/8/1Q6 w - -", SH_KEYLINE | SH_KEYDIAGONAL, &NoSetUp, "0:"},
    // The king's own men fill all but one square beside it: the strict form gets exceptions,
    // then (few Black piece moves at the root) the plain form, then the edge goes.
    {"StrictEdge", "kr6/p7/2K5/8/8/8/8/1Q5R w - -", SH_KEEPKINGONTHEEDGE, &StrictEdge, "1:SH_DONTLETKINGMOVE(excptns) | 1:SH_KEEPKINGONTHEEDGE | 1:SH_KEEPKINGWITHINEXTEDGE | "
     "1:SH_ASSERTBLACKKINGSURROUNDED | 0:"},
    // Queen and knight only: the surround is to replace the edge, incl.corner with a man on a1.
    {"QueenKnightManInCorner", "8/8/8/8/8/2K5/3N4/nk2Q3 w - -", SH_KEEPKINGONTHEEDGE, &StrictEdgeWithExceptions, "1:SH_KEEPKINGONTHEEDGE(incl.corner) | 1:SH_ASSERTBLACKKINGSURROUNDED | 0:"},
    {"QueenKnightCornerEmpty", "8/8/8/8/8/2K5/3N4/1k2Q3 w - -", SH_KEEPKINGONTHEEDGE, &StrictEdgeWithExceptions, "1:SH_KEEPKINGONTHEEDGE | 1:SH_ASSERTBLACKKINGSURROUNDED | 0:"},
    // Pawns only, no promotion in sight, five pawns near a king with one flight.
    {"PawnsOnly", "k7/pp6/PP6/1PPP4/8/8/8/7K w - -", SH_KEEPKINGONTHEEDGE, &PlainEdge, "1:SH_ASSERTBLACKKINGSURROUNDED | 0:"},
    {"PawnsOnlyFour", "k7/pp6/PP6/1PP5/8/8/8/7K w - -", SH_KEEPKINGONTHEEDGE, &PlainEdge, "0:"},
    // With c7 open b6xc7 is followed by c8=Q out of Black's reach: a promotion in sight, so the
    // extended edge comes first.
    {"PawnsPromotionInSight", "k7/ppp5/PPP5/2PP4/8/8/8/7K w - -", SH_KEEPKINGONTHEEDGE, &PlainEdge,
     "1:SH_KEEPKINGWITHINEXTEDGE | 1:SH_ASSERTBLACKKINGSURROUNDED | 0:"},
    // Forced-mate stages from 2 with three raises: the lone queen skips "#1+".
    {"ForcedMateLoneQueen", "k7/8/2K5/8/8/8/8/1Q6 w - -", SH_FINDFORCEDMATE, &ForcedMateFrom2By3,
     "1:SH_FINDFORCEDMATE(#1) | 1:SH_FINDFORCEDMATE(#2) | 0:"},
    {"ForcedMateTwoRooks", "k7/8/2K5/8/8/8/8/1R5R w - -", SH_FINDFORCEDMATE, &ForcedMateFrom2By3, "1:SH_FINDFORCEDMATE(#1) | 1:SH_FINDFORCEDMATE(#1+) | 1:SH_FINDFORCEDMATE(#2) | "
     "1:SH_FINDFORCEDMATE(#2+) | 0:"},
    {"MixedLadder", "k7/8/2K5/8/8/8/8/1Q5R w - -",
     SH_SWEEPINGWHITEROOK | SH_ZUGZWANG | SH_KEEPKINGNEARCORNER | SH_SINGLEQUEENMATE | SH_AREKINGSNEAR | SH_CAPTUREKNIGHT,
     &NoSetUp,
     "1:SH_AREKINGSNEAR, SH_SINGLEQUEENMATE, SH_CAPTUREKNIGHT, SH_KEEPKINGNEARCORNER(0M), SH_ZUGZWANG | "
     "1:SH_AREKINGSNEAR, SH_SINGLEQUEENMATE, SH_CAPTUREKNIGHT, SH_KEEPKINGNEARCORNER(0M) | "
     "1:SH_AREKINGSNEAR, SH_SINGLEQUEENMATE, SH_CAPTUREKNIGHT | 1:SH_AREKINGSNEAR, SH_CAPTUREKNIGHT | "
     "1:SH_CAPTUREKNIGHT | 0:"},
};

// The whole ladder of each set, step by step; the dry run counts the same steps and leaves node,
// thread state and problem record as they were.
TEST(RelaxationLadder, StepsInOrder) {
    for (const auto& c : kLadderCases) {
        TRoot root(c.m_szFen, 5);
        c.m_fnSetUp(root.Td());
        root.SetHeur(c.m_uHeur);
        const TChessboard nodeBefore = root.m_node;
        const TSearchStatePlain tdBefore = root.Td();
        const auto counted = CountRelaxationSteps(root.m_node, false);
        EXPECT_EQ(std::memcmp(&nodeBefore, &root.m_node, sizeof nodeBefore), 0) << c.m_szName;
        EXPECT_EQ(std::memcmp(&tdBefore, &root.Td(), sizeof tdBefore), 0) << c.m_szName;
        EXPECT_EQ(root.m_problem.m_bSafeMode, 0) << c.m_szName;
        const auto v = Ladder(root.m_node);
        EXPECT_EQ(Join(v), c.m_szExpected) << c.m_szName;
        EXPECT_EQ(counted.first, v.size() - 1) << c.m_szName;
        EXPECT_EQ(counted.second, 0u) << c.m_szName;
    }
}


TEST(RelaxationLadder, SwitchedOffEndsAtOnce) {
    TRoot root("k7/8/2K5/8/8/8/8/1Q5R w - -", 5);
    root.SetHeur(SH_KEEPKINGONTHEEDGE | SH_SWEEPINGWHITEROOK);
    root.Td().m_bRelaxHeuristics = 0;
    EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 0);
    EXPECT_EQ(root.m_node.Heur, 0u);
    EXPECT_EQ(root.m_node.HeurParams, 0u);
    EXPECT_EQ(root.Td().m_ucRelaxStep, 0) << "no step was made";
}

// At a Black-to-move node the parent makes the step; the node takes the parent's set and keeps
// its own board.
TEST(RelaxationLadder, BlackNodeTakesItsParentsStep) {
    TRoot root("k7/8/2K5/8/8/8/8/1Q5R w - -", 5);
    root.SetHeur(SH_SWEEPINGWHITEROOK | SH_AREKINGSNEAR);
    TChessboard& child = PrepareChild(root.m_node);
    TMove move = MakeMove(SquareOf(7, 0), SquareOf(7, 6));  // Rh1-h7
    ASSERT_TRUE(MakeWhiteMove(child, move));
    const TChessboard before = child;
    EXPECT_EQ(TryRelaxSpecialHeuristics(child), 1);
    EXPECT_EQ(root.m_node.Heur, SH_AREKINGSNEAR);
    EXPECT_EQ(child.Heur, SH_AREKINGSNEAR);
    EXPECT_EQ(child.HeurParams, ComputeHeurParams(child));
    EXPECT_EQ(std::memcmp(child.m_board, before.m_board, sizeof before.m_board), 0);
    EXPECT_EQ(child.m_nMoves, before.m_nMoves);
    EXPECT_EQ(child.m_lastMove.m_to, before.m_lastMove.m_to);
    // The parent has nothing left after the next step: the node's set goes with it.
    EXPECT_EQ(TryRelaxSpecialHeuristics(child), 0);
    EXPECT_EQ(child.Heur, 0u);
    // Without a parent a Black node has no step.
    TRoot black("k7/8/2K5/8/8/8/8/1Q5R b - -", 4);
    black.SetHeur(SH_AREKINGSNEAR);
    EXPECT_EQ(TryRelaxSpecialHeuristics(black.m_node), 0);
}

// The sea-snake step switches safe mode on for the problem; its dry run only in its own copy.
TEST(RelaxationLadder, SafeModeIsWrittenByTheStepNotByTheDryRun) {
    TRoot root("k7/8/2K5/8/8/8/8/1Q5R w - -", 5);
    root.SetHeur(SH_SEASNAKE | SH_AREKINGSNEAR);
    EXPECT_EQ(CountRelaxationSteps(root.m_node, false).first, 1u);
    EXPECT_EQ(root.m_problem.m_bSafeMode, 0);
    EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 1);
    EXPECT_EQ(root.m_problem.m_bSafeMode, 1);
}

// ---------------------------------------------------------------------------------------------
// The time-dependent extra stage, on an injected clock.

std::uint64_t g_nNow = 0;
std::uint64_t FakeNow() { return g_nNow; }

class TScopedClock {
public:
    explicit TScopedClock(std::uint64_t nNow) {
        g_nNow = nNow;
        SetRelaxationTickSource(&FakeNow);
    }
    ~TScopedClock() { SetRelaxationTickSource(nullptr); }
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Two White rooks (no queen), forced-mate stage at its end: only the time-dependent stage or the
// end of the cycle is left. The solve and the pass started at tick 10000.
struct TTimedRoot : TRoot {
    explicit TTimedRoot(const char* szFen = "k7/8/2K5/8/8/8/8/1R5R w - -", std::uint8_t ucLevel = 4) : TRoot(szFen, 5) {
        Td().FFMPassLevel = ucLevel;
        Td().m_ucFFMStartPassLevel = ucLevel;
        Td().m_ucFFMDepth = 0;
        SetHeur(SH_FINDFORCEDMATE | SH_AREKINGSNEAR);
        m_problem.Run().m_nRunStartTick.store(10000);
        m_problem.Run().m_nPassStartTick.store(10000);
    }
};

TEST(RelaxationTimeDependent, LimitAndLogLine) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tarnwick_relax_timed";
    std::filesystem::create_directories(dir);
    const struct {
        std::uint64_t m_nElapsed;
        std::uint8_t m_ucResult;
        int m_nLevel;
        const char* m_szLine;  // nullptr: no line
    } kCases[] = {
        {0, 255, 6, nullptr},
        {799, 255, 6, nullptr},
        {800, 255, 6, "calcTime=800 msec.; limit=1000 msec. (additional relaxation accepted)"},
        {999, 255, 6, "calcTime=999 msec.; limit=1000 msec. (additional relaxation accepted)"},
        {1000, 1, 4, "calcTime=1000 msec.; limit=1000 msec. (additional relaxation refused)"},
        {1200, 1, 4, "calcTime=1200 msec.; limit=1000 msec. (additional relaxation refused)"},
        {1201, 1, 4, nullptr},
    };
    for (const auto& c : kCases) {
        const std::filesystem::path log = dir / "program.log";
        std::filesystem::remove(log);
        const platform::TScopedLogPath scopedLog(log);
        const TScopedClock clock(10000 + c.m_nElapsed);
        TTimedRoot root;
        EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), c.m_ucResult) << c.m_nElapsed;
        EXPECT_EQ(root.Td().FFMPassLevel, c.m_nLevel) << c.m_nElapsed;
        // Refused: the cycle ends and the forced-mate heuristic goes.
        EXPECT_EQ((root.m_node.Heur & SH_FINDFORCEDMATE) != 0, c.m_ucResult == 255) << c.m_nElapsed;
        const std::string sLog = ReadFile(log);
        if (c.m_szLine) {
            EXPECT_NE(sLog.find(std::string("Time dependent relaxation near the limit: ") + c.m_szLine), std::string::npos)
                << sLog;
        } else {
            EXPECT_EQ(sLog.find("Time dependent"), std::string::npos) << c.m_nElapsed;
        }
        EXPECT_EQ(root.m_problem.Run().m_PassEndTicks[1].load(), 10000 + c.m_nElapsed);
    }
    std::filesystem::remove_all(dir);
}

TEST(RelaxationTimeDependent, RefusedCases) {
    const TScopedClock clock(10000);
    {   // Stage 2 with a White queen is not raised in time.
        TTimedRoot root("k7/8/2K5/8/8/8/8/QR5R w - -", 2);
        EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 1);
        EXPECT_EQ(root.Td().FFMPassLevel, 2);
        EXPECT_EQ(root.m_node.Heur & SH_FINDFORCEDMATE, 0u);
    }
    {   // A queen with two rooks that has a safe check while White threatens mate in one: the
        // attack needs no wider stage.
        TTimedRoot root("k7/8/2K5/8/8/8/8/1Q4RR w - -", 4);
        EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 1);
        EXPECT_EQ(root.Td().FFMPassLevel, 4);
        TTimedRoot rooks("k7/8/2K5/8/8/8/8/1R4RR w - -", 4);
        EXPECT_EQ(TryRelaxSpecialHeuristics(rooks.m_node), 255);
    }
    {   // The same without the queen: 2 becomes 4.
        TTimedRoot root("k7/8/2K5/8/8/8/8/1R5R w - -", 2);
        EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 255);
        EXPECT_EQ(root.Td().FFMPassLevel, 4);
    }
    {   // A stamp of this solve but older than the pass: the elapsed time wraps, nothing changes.
        TTimedRoot root;
        root.m_problem.Run().m_nPassStartTick.store(20000);
        root.m_problem.Run().m_PassEndTicks[1].store(15000);
        EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 1);
        EXPECT_EQ(root.Td().FFMPassLevel, 4);
        EXPECT_EQ(root.m_problem.Run().m_PassEndTicks[1].load(), 15000u);
    }
    {   // Beyond the stamp table no stamp is read or written; the counter saturates at the cap.
        TTimedRoot root;
        root.Td().m_ucRelaxStep = 69;
        EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 1);
        EXPECT_EQ(root.Td().m_ucRelaxStep, 70);
        EXPECT_EQ(root.Td().FFMPassLevel, 4);
        for (const auto& stamp : root.m_problem.Run().m_PassEndTicks) EXPECT_EQ(stamp.load(), 0u);
        root.SetHeur(SH_AREKINGSNEAR);
        root.Td().m_ucRelaxStep = 255;
        EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 0) << "the cap ends the ladder";
        EXPECT_EQ(root.m_node.Heur, 0u);
        EXPECT_EQ(root.Td().m_ucRelaxStep, 255);
    }
}

// The first thread to reach a step stamps it; a later one decides on that stamp, not its own time.
TEST(RelaxationTimeDependent, FirstStampWins) {
    TTimedRoot first, second;
    second.m_node.m_pProblem = &first.m_problem;
    {
        const TScopedClock clock(10500);
        EXPECT_EQ(TryRelaxSpecialHeuristics(first.m_node), 255);
    }
    {
        const TScopedClock clock(13000);  // too late on its own clock
        EXPECT_EQ(TryRelaxSpecialHeuristics(second.m_node), 255);
    }
    EXPECT_EQ(first.m_problem.Run().m_PassEndTicks[1].load(), 10500u);
    // A dry run reads an unset stamp as possible and writes none.
    TTimedRoot dry;
    dry.m_problem.Run().m_nPassStartTick.store(12000);
    const TScopedClock clock(99999);
    const auto counted = CountRelaxationSteps(dry.m_node, false);
    EXPECT_EQ(counted.first, 2u);
    EXPECT_EQ(counted.second, 1u);
    EXPECT_EQ(dry.m_problem.Run().m_PassEndTicks[1].load(), 0u);
}

// ---------------------------------------------------------------------------------------------
// The step log.

std::tm FixedWallClock() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    return t;
}

class TScopedRelaxLog {
public:
    TScopedRelaxLog(const std::filesystem::path& path, bool bOn) : m_bSaved(Options().m_bTryRelaxSpecialHeuristicsLog) {
        std::filesystem::remove(path);
        SetRelaxationLogPath(path.string());
        SetRelaxationLogClock(&FixedWallClock);
        Options().m_bTryRelaxSpecialHeuristicsLog = bOn;
    }
    ~TScopedRelaxLog() {
        Options().m_bTryRelaxSpecialHeuristicsLog = m_bSaved;
        SetRelaxationLogPath("");
        SetRelaxationLogClock(nullptr);
    }

private:
    bool m_bSaved;
};

TEST(RelaxationLog, GoldenLines) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tarnwick_relax_golden.log";
    {
        const TScopedRelaxLog scoped(path, true);
        TRoot root("k7/8/2K5/8/8/8/8/1Q5R w - -", 5);
        root.Td().m_nThreadNumber = 70000;  // thread ids are 32-bit
        root.SetHeur(SH_SWEEPINGWHITEROOK | SH_KEYWHITEFIGURE);
        EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 1);
        EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 1);
        // Switched off: both lines all the same.
        root.SetHeur(SH_AREKINGSNEAR);
        root.Td().m_bRelaxHeuristics = 0;
        EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 0);
        // A dry run writes no line.
        root.Td().m_bRelaxHeuristics = 1;
        root.SetHeur(SH_AREKINGSNEAR);
        (void)CountRelaxationSteps(root.m_node, false);
    }
    EXPECT_EQ(ReadFile(path),
              "2026-01-05 07:08:09 BEFORE th=70000 SH_SWEEPINGWHITEROOK, SH_KEYWHITEFIGURE,  QuickMode\n"
              "2026-01-05 07:08:09 AFTER  th=70000 SH_KEYWHITEFIGURE,  QuickMode\n"
              "2026-01-05 07:08:09 BEFORE th=70000 SH_KEYWHITEFIGURE,  QuickMode\n"
              "2026-01-05 07:08:09 AFTER  th=70000  QuickMode\n"
              "2026-01-05 07:08:09 BEFORE th=70000 SH_AREKINGSNEAR,  QuickMode\n"
              "2026-01-05 07:08:09 AFTER  th=70000  QuickMode\n");
    std::filesystem::remove(path);
    {
        const TScopedRelaxLog scoped(path, false);
        TRoot root("k7/8/2K5/8/8/8/8/1Q5R w - -", 5);
        root.SetHeur(SH_SWEEPINGWHITEROOK);
        EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "the option off writes no file";
    // A file that cannot be opened loses the line; the step goes on.
    {
        const TScopedRelaxLog scoped(std::filesystem::path("/nonexistent-dir/x.log"), true);
        TRoot root("k7/8/2K5/8/8/8/8/1Q5R w - -", 5);
        root.SetHeur(SH_SWEEPINGWHITEROOK | SH_AREKINGSNEAR);
        EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 1);
        EXPECT_EQ(root.m_node.Heur, SH_AREKINGSNEAR);
    }
}



std::uint64_t ThrowingNow() { throw std::runtime_error("clock failed"); }

// A step left by an exception still writes its "AFTER " line.
TEST(RelaxationLog, AfterLineOnException) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tarnwick_relax_throw.log";
    {
        const TScopedRelaxLog scoped(path, true);
        SetRelaxationTickSource(&ThrowingNow);
        TTimedRoot root;
        EXPECT_THROW((void)TryRelaxSpecialHeuristics(root.m_node), std::runtime_error);
        SetRelaxationTickSource(nullptr);
    }
    const std::string sLog = ReadFile(path);
    EXPECT_NE(sLog.find(" BEFORE th=0 "), std::string::npos) << sLog;
    EXPECT_NE(sLog.find(" AFTER  th=0 "), std::string::npos) << sLog;
    std::filesystem::remove(path);
}


// ---------------------------------------------------------------------------------------------
// The pattern tests the ladder decides on.

TEST(RelaxationPatterns, InclCornerNeedsAClosedQuadrant) {
    const struct {
        const char* m_szFen;
        bool m_bClosed;
    } kCases[] = {
        // King on g7: e6, f5 and e5 held by White pawns (d5, e4, f4, d4).
        {"8/6k1/8/3P4/3PPP2/8/8/K7 w - -", true},
        {"8/6k1/8/3P4/4P3/8/8/K7 w - -", false},    // e5 open
        {"8/8/8/3k4/8/8/8/K7 w - -", false},         // d-file: never
        {"8/8/8/8/6k1/8/8/K7 w - -", false},         // fourth rank: never
        // King on g5 (fifth rank): its squares lie on the sixth and fifth ranks.
        {"8/8/8/6k1/8/3P4/3PPP2/K7 w - -", false},
        {"8/8/8/3P2k1/3PP3/8/8/K7 w - -", true},
        // A Black pawn on e6 blocked by a White pawn on e5 closes that square.
        {"8/6k1/4p3/4P3/4PP2/8/8/K7 w - -", true},
        {"8/6k1/4pp2/4P3/4PP2/8/8/K7 w - -", false},  // a Black man beside it opens it
    };
    for (const auto& c : kCases) {
        TRoot root(c.m_szFen, 5);
        root.Td().m_bEdgeCorner = 0;
        EXPECT_EQ(SetInclCornerIfQuadrantClosed(root.m_node), c.m_bClosed) << c.m_szFen;
        EXPECT_EQ(root.Td().m_bEdgeCorner, c.m_bClosed ? 1 : 0) << c.m_szFen;
    }
}

TEST(RelaxationPatterns, GuardListThinning) {
    // A queen and two knights listed: only the queen's square stays.
    TRoot root("k7/1nq5/1n6/8/8/8/8/K6R w - -", 5);
    TDLFUList& list = root.Td().m_DLFU;
    const std::uint8_t aSquares[] = {SquareOf(1, 6), SquareOf(2, 6), SquareOf(1, 5)};
    for (std::size_t i = 0; i < 3; ++i) {
        list.m_aucSquares[i] = aSquares[i];
        root.m_node.DLFUSquares[i] = aSquares[i];
    }
    list.m_ucCount = 3;
    root.SetHeur(SH_DONTLETFIGUREUNBLOCK);
    EXPECT_TRUE(DropMinorPiecesFromDLFU(root.m_node));
    EXPECT_EQ(list.m_ucCount, 1);
    EXPECT_EQ(list.m_ucHeldCount, 3);
    EXPECT_EQ(list.m_aucSquares[0], SquareOf(2, 6));
    EXPECT_EQ(root.m_node.DLFUSquares[0], SquareOf(2, 6));
    EXPECT_EQ(root.m_node.DLFUSquares[1], 255);
    // Without a listed queen nothing changes.
    TRoot knights("k7/1n6/1n6/8/8/8/8/K6R w - -", 5);
    TDLFUList& two = knights.Td().m_DLFU;
    two.m_aucSquares[0] = SquareOf(1, 6);
    two.m_aucSquares[1] = SquareOf(1, 5);
    two.m_ucCount = 2;
    EXPECT_FALSE(DropMinorPiecesFromDLFU(knights.m_node));
    EXPECT_EQ(two.m_ucCount, 2);
    // The squares set aside around the king leave the list; the list must keep one.
    TRoot area("k7/1nq5/1n6/8/8/8/8/K6R w - -", 5);
    TSearchStatePlain& td = area.Td();
    for (std::size_t i = 0; i < 3; ++i) td.m_DLFU.m_aucSquares[i] = aSquares[i];
    td.m_DLFU.m_ucCount = 3;
    td.m_nKingAreaRemovals = 2;
    td.m_aucKingAreaRemovals[0] = SquareOf(1, 6);
    td.m_aucKingAreaRemovals[1] = SquareOf(5, 5);  // not listed
    EXPECT_TRUE(RemoveKingAreaMenFromDLFU(area.m_node));
    EXPECT_EQ(td.m_DLFU.m_ucCount, 2);
    EXPECT_EQ(td.m_nKingAreaRemovals, 0);
    EXPECT_FALSE(RemoveKingAreaMenFromDLFU(area.m_node)) << "nothing left to remove";
}

// Steps that rest on the position's patterns: each case's whole ladder, and the dry run counting
// the same steps. The pairs differ in the one feature the step looks at.
void GuardPawnA7(TSearchStatePlain& td) {
    td.m_DLFU.m_ucCount = 1;
    td.m_DLFU.m_aucSquares[0] = std::uint8_t(SquareOf(0, 6));
    td.m_DLFU.m_bEff = 1;
}

const TLadderCase kPatternCases[] = {
    // The key figure goes at once (empty set: 0) when a cornered king is walled in by its own men
    // and White has two officers; otherwise by the plain step that always answers 1.
    {"KeyFigureWalledInCorner", "6rk/6pp/8/8/8/8/8/K1Q1R3 w - -", SH_KEYWHITEFIGURE, &NoSetUp, "0:"},
    {"KeyFigureCornerOpen", "6rk/6p1/8/8/8/8/8/K1Q1R3 w - -", SH_KEYWHITEFIGURE, &NoSetUp, "1: | 0:"},
    {"KeyFigureOneOfficer", "6rk/6pp/8/8/8/8/8/K1Q5 w - -", SH_KEYWHITEFIGURE, &NoSetUp, "1: | 0:"},
    // A lone queen against two rooks, the kings two apart, the king's one flight leading nowhere:
    // the strict edge gets exceptions; with a7's second step open it drops to the plain form.
    {"StrictEdgeLoneQueen", "k7/2K5/8/8/8/8/4Q3/6rr w - -", SH_KEEPKINGONTHEEDGE, &StrictEdge,
     "1:SH_DONTLETKINGMOVE(excptns) | 1:SH_KEEPKINGONTHEEDGE | 1:SH_KEEPKINGWITHINEXTEDGE | "
     "1:SH_ASSERTBLACKKINGSURROUNDED | 0:"},
    {"StrictEdgeLoneQueenEscape", "k7/2K5/8/8/8/8/8/4Q1rr w - -", SH_KEEPKINGONTHEEDGE, &StrictEdge,
     "1:SH_KEEPKINGONTHEEDGE | 1:SH_KEEPKINGWITHINEXTEDGE | 1:SH_ASSERTBLACKKINGSURROUNDED | 0:"},
    // Rook, knight and bishop: a tight net puts the surround in the edge's place, a loose one keeps
    // the plain edge.
    {"EdgeTightNet", "k7/8/8/8/8/8/1R6/K1NB4 w - -", SH_KEEPKINGONTHEEDGE, &StrictEdgeWithExceptions,
     "1:SH_ASSERTBLACKKINGSURROUNDED | 0:"},
    {"EdgeLooseNet", "4k3/8/8/8/8/8/8/KRNB4 w - -", SH_KEEPKINGONTHEEDGE, &StrictEdgeWithExceptions,
     "1:SH_KEEPKINGONTHEEDGE | 1:SH_KEEPKINGWITHINEXTEDGE | 0:"},
    // Under the extended edge a guard list stays while Black's pieces cannot move; a mobile knight
    // lets it go first.
    {"GuardListKeptUnderExtendedEdge", "k7/p7/P7/8/8/8/8/K6R w - -", SH_DONTLETFIGUREUNBLOCK | SH_KEEPKINGWITHINEXTEDGE,
     &GuardPawnA7,
     "1:SH_DONTLETFIGUREUNBLOCK(EFF,A7), SH_ASSERTBLACKKINGSURROUNDED | 1:SH_DONTLETFIGUREUNBLOCK(EFF,A7) | "
     "0: (CannotApplyDLFUDynamically)"},
    {"GuardListDroppedUnderExtendedEdge", "k6n/p7/P7/8/8/8/8/K6R w - -", SH_DONTLETFIGUREUNBLOCK | SH_KEEPKINGWITHINEXTEDGE,
     &GuardPawnA7,
     "1:SH_KEEPKINGWITHINEXTEDGE (CannotApplyDLFUDynamically) | 1:SH_ASSERTBLACKKINGSURROUNDED "
     "(CannotApplyDLFUDynamically) | 0: (CannotApplyDLFUDynamically)"},
    // The extended edge gives way to the surround in front of the pawn wall even with three flights.
    {"ExtendedEdgePawnWall", "7Q/8/8/p1p5/1k6/1p5p/1P4p1/6K1 w - -", SH_KEEPKINGWITHINEXTEDGE, &NoSetUp,
     "1:SH_ASSERTBLACKKINGSURROUNDED | 0:"},
    {"ExtendedEdgeNoWall", "7Q/8/8/p1p5/1k6/1p5p/1P4p1/n5K1 w - -", SH_KEEPKINGWITHINEXTEDGE, &NoSetUp, "0:"},
};

TEST(RelaxationLadder, PatternSteps) {
    for (const auto& c : kPatternCases) {
        TRoot root(c.m_szFen, 9);
        c.m_fnSetUp(root.Td());
        if (c.m_uHeur & SH_DONTLETFIGUREUNBLOCK) root.m_node.DLFUSquares[0] = root.Td().m_DLFU.m_aucSquares[0];
        root.SetHeur(c.m_uHeur);
        const TChessboard nodeBefore = root.m_node;
        const TSearchStatePlain tdBefore = root.Td();
        const auto counted = CountRelaxationSteps(root.m_node, false);
        EXPECT_EQ(std::memcmp(&nodeBefore, &root.m_node, sizeof nodeBefore), 0) << c.m_szName;
        EXPECT_EQ(std::memcmp(&tdBefore, &root.Td(), sizeof tdBefore), 0) << c.m_szName;
        const auto v = Ladder(root.m_node);
        EXPECT_EQ(Join(v), c.m_szExpected) << c.m_szName;
        EXPECT_EQ(counted.first, v.size() - 1) << c.m_szName;
    }
}

// The walled-in corner step hands the key figure's place to the guard list for the next step when
// the strict edge and the guard list are on.
TEST(RelaxationLadder, WalledInCornerSwapsGuardListForKeyFigure) {
    TRoot root("6rk/6pp/8/8/8/8/8/K1Q1R3 w - -", 9);
    root.Td().m_bStrictKingOnEdge = 1;
    root.SetHeur(SH_KEYWHITEFIGURE | SH_KEEPKINGONTHEEDGE | SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 1);
    EXPECT_EQ(root.m_node.Heur & SH_KEYWHITEFIGURE, 0u);
    EXPECT_EQ(root.Td().m_bSwapDLFUForKeyFigure, 1);
    EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), 1);
    EXPECT_EQ(root.m_node.Heur & (SH_KEYWHITEFIGURE | SH_DONTLETFIGUREUNBLOCK), SH_KEYWHITEFIGURE);
}

// While the forced-mate choice is verified, a step asks the choice again and a non-zero code starts
// a new cycle; without a code, or without verification, the ladder goes on.
struct TChooserCall {
    int m_nCalls = 0;
    int m_nWhite = -1, m_nBlack = -1, m_nFlights = -1;
    std::uint16_t m_usCode = 0;
} g_chooser;

std::uint16_t FakeChooser(TChessboard&, std::int16_t nWhite, std::int16_t nBlack, std::uint8_t ucFlights) {
    ++g_chooser.m_nCalls;
    g_chooser.m_nWhite = nWhite;
    g_chooser.m_nBlack = nBlack;
    g_chooser.m_nFlights = ucFlights;
    return g_chooser.m_usCode;
}

TEST(RelaxationForcedMate, VerifiedChoiceAskedAgain) {
    struct TScopedChooser {
        TScopedChooser() { SetForcedMateCodeChooser(&FakeChooser); }
        ~TScopedChooser() { SetForcedMateCodeChooser(nullptr); }
    } scoped;
    auto Root = [](std::int8_t cVerify) {
        auto p = std::make_unique<TRoot>("k7/8/2K5/8/8/8/8/1Q6 w - -", 9);
        p->Td().FFMPassLevel = 2;
        p->Td().m_ucFFMStartPassLevel = 2;
        p->Td().m_ucFFMDepth = 0;
        p->Td().VerifyHeuristics = cVerify;
        p->SetHeur(SH_FINDFORCEDMATE);
        return p;
    };
    g_chooser = {};
    g_chooser.m_usCode = 3;
    {
        auto root = Root(1);
        EXPECT_EQ(TryRelaxSpecialHeuristics(root->m_node), 1);
        EXPECT_EQ(g_chooser.m_nCalls, 1);
        EXPECT_EQ(g_chooser.m_nWhite, 9);
        EXPECT_EQ(g_chooser.m_nBlack, 0);
        EXPECT_EQ(g_chooser.m_nFlights, 1);  // a7 only
        // Code 3 against an exposed king: stage 3 with three raises, the choice now taken.
        EXPECT_EQ(root->Td().FFMPassLevel, 3);
        EXPECT_EQ(root->Td().m_ucFFMDepth, 3);
        EXPECT_EQ(root->Td().VerifyHeuristics, -1);
        EXPECT_EQ(Text(root->m_node), "SH_FINDFORCEDMATE(#1)");
    }
    g_chooser.m_usCode = 0;
    {
        auto root = Root(1);
        EXPECT_EQ(TryRelaxSpecialHeuristics(root->m_node), 0);
        EXPECT_EQ(g_chooser.m_nCalls, 2);
    }
    g_chooser.m_usCode = 3;
    {
        auto root = Root(-1);
        EXPECT_EQ(TryRelaxSpecialHeuristics(root->m_node), 0);
        EXPECT_EQ(g_chooser.m_nCalls, 2) << "not asked outside verification";
    }
}

// The preliminary pass of a long forced-mate problem: the switch widens the edge heuristic and
// the first relaxation step gives back the set it saved; a flag the switch never acted on leaves
// the set as it stands (it once ended in an empty set, the pass without heuristics at once).
TEST(RelaxationForcedMate, PreliminaryPassEndsWithTheSavedSet) {
    const std::uint32_t uSet = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    auto Root = [&] {
        auto p = std::make_unique<TRoot>("k7/8/2K5/8/8/8/8/1Q6 w - -", 61);
        p->Td().FFMPassLevel = 2;
        p->Td().m_ucFFMStartPassLevel = 2;
        p->Td().m_ucFFMDepth = 0;
        p->Td().VerifyHeuristics = -1;
        p->Td().m_bFFMPreliminary = 1;
        p->SetHeur(uSet);
        return p;
    };
    {
        auto root = Root();
        ASSERT_TRUE(SwitchToKeepKingWithinExtEdge(root->m_node));
        EXPECT_EQ(root->m_node.Heur, SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE);
        const std::uint32_t uWidenedParams = root->m_node.HeurParams;
        // The dry run counts the same ladder from the widened set and leaves it in place.
        (void)CountRelaxationSteps(root->m_node, false);
        EXPECT_EQ(root->m_node.Heur, SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE);
        EXPECT_EQ(root->Td().m_uFFMSavedHeur, uSet);
        EXPECT_EQ(TryRelaxSpecialHeuristics(root->m_node), 1);
        EXPECT_EQ(root->m_node.Heur, uSet);
        EXPECT_EQ(root->Td().m_bFFMPreliminary, 0);
        EXPECT_EQ(root->Td().FFMPassLevel, 2) << "the end of the preliminary pass raises no stage";
        EXPECT_EQ(root->m_node.HeurParams, ComputeHeurParams(root->m_node));
        EXPECT_NE(root->m_node.HeurParams, uWidenedParams);
    }
    {
        auto root = Root();
        root->Td().m_uFFMSavedHeur = 0;
        EXPECT_EQ(TryRelaxSpecialHeuristics(root->m_node), 1);
        EXPECT_EQ(root->m_node.Heur, uSet);
        EXPECT_EQ(root->Td().m_bFFMPreliminary, 0);
    }
}

// Every step that switches the guard list off marks it for the Black nodes' retry with the list
// on, in a thread whose king-on-edge retry is on: the drop of the ladder, the exchange for the key
// figure and the one pass of the strict edge form without it. The dry run leaves the mark as it was.
TEST(RelaxationLadder, DroppedGuardListIsMarkedForTheRetry) {
    struct TRow {
        const char* m_szWhat;
        const char* m_szFen;
        TSpecialHeuristicFlags m_uHeur;
        bool m_bSwap;    // the exchange for the key figure is pending
        bool m_bStrict;  // the strict edge form
        std::uint8_t m_ucResult;
    };
    const TRow aRows[] = {
        {"the ladder drops the list", "k7/r7/8/8/8/8/8/1Q4K1 w - -", SH_DONTLETFIGUREUNBLOCK, false, false, 0},
        {"the list is exchanged for the key figure", "k7/r7/8/8/8/8/8/1Q4K1 w - -", SH_DONTLETFIGUREUNBLOCK, true,
         false, 1},
        {"the strict edge form lifts the list for a pass", "kn6/rb6/8/8/8/8/8/1Q4K1 w - -",
         SH_DONTLETFIGUREUNBLOCK | SH_KEEPKINGONTHEEDGE, false, true, 1},
    };
    for (const TRow& r : aRows)
        for (const std::uint8_t ucRetry : {std::uint8_t(1), std::uint8_t(0)}) {
            SCOPED_TRACE(std::string(r.m_szWhat) + ", retry " + std::to_string(ucRetry));
            TRoot root(r.m_szFen, 21);
            root.Td().m_bKingOnEdgeRetry = ucRetry;
            root.Td().m_bSwapDLFUForKeyFigure = r.m_bSwap ? 1 : 0;
            root.Td().m_bStrictKingOnEdge = r.m_bStrict ? 1 : 0;
            const int aGuarded[] = {48, 57, 49};  // a7, b8, b7
            const int nGuarded = r.m_bStrict ? 3 : 1;
            root.Td().m_DLFU.m_ucCount = std::uint8_t(nGuarded);
            for (int i = 0; i < nGuarded; ++i) {
                root.Td().m_DLFU.m_aucSquares[std::size_t(i)] = std::uint8_t(aGuarded[i]);
                root.Td().m_DLFU.m_aucOrigins[std::size_t(i)] = std::uint8_t(aGuarded[i]);
                root.m_node.DLFUSquares[std::size_t(i)] = std::uint8_t(aGuarded[i]);
            }
            root.SetHeur(r.m_uHeur);
            (void)CountRelaxationSteps(root.m_node, false);
            EXPECT_EQ(root.Td().m_bDLFURelaxed, 0);
            EXPECT_EQ(TryRelaxSpecialHeuristics(root.m_node), r.m_ucResult);
            ASSERT_EQ(root.m_node.Heur & SH_DONTLETFIGUREUNBLOCK, 0u);
            EXPECT_EQ(root.Td().m_bDLFURelaxed, ucRetry);
        }
}

TEST(RelaxationPatterns, CountsAroundTheBlackKing) {
    // The queen on c6 guards several squares next to the king on a8 and counts once.
    TRoot root("k7/8/2Q5/8/8/8/8/K6R w - -", 5);
    EXPECT_EQ(CountWhiteGuardsOfBlackKingZone(root.m_node), 1);
    TRoot near("k7/8/1KQ5/8/8/8/8/7R w - -", 5);
    EXPECT_EQ(CountWhiteGuardsOfBlackKingZone(near.m_node), 2) << "the king within two squares counts";
    EXPECT_EQ(CountWhitePiecesWithin4OfBlackKing(near.m_node), 2);
    EXPECT_EQ(CountWhitePiecesWithin4OfBlackKing(root.m_node), 1);
    // A rook on the file next to the king with a free run past the king's rank cuts it off.
    TRoot cut("k7/8/8/8/8/8/8/KR6 w - -", 5);
    EXPECT_TRUE(IsBlackKingCutOffByWhiteRook(cut.m_node));
    TRoot blocked("k7/1p6/8/8/8/8/8/KR6 w - -", 5);
    EXPECT_FALSE(IsBlackKingCutOffByWhiteRook(blocked.m_node));
}

// ---------------------------------------------------------------------------------------------
// Dry runs over real positions after the real detection: below the cap, nothing changed, and the
// same number of steps as the ladder then takes.

const char* const kPresetPlacements[] = {
    "8/4p2k/3pB2p/3p1K1p/2pB3P/2P5/8/7n", "8/p2p1p1p/p7/8/p3R3/5p2/1n5p/b4K1k",
    "8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn", "1R1nN3/K1pP1nr1/B1k2Np1/3b4/P4P2/ppPpp1P1/2R5/6r1",
    "6Q1/8/8/5r2/2p5/4K3/7p/7k", "2b2b2/2B2p1r/1n1r3p/8/1P1P1P2/2n1P1k1/1N3N2/4K2Q",
    "3n4/K1B2P1q/2p1N1pp/6p1/1p1p2B1/1p1rkP2/R1PbN1R1/3r4", "n7/3p1p1b/3R1p1r/BN2P3/p5Bq/3pN3/2p1P2n/K1k5",
    "1K1R4/Bp1Np2B/4p3/2pkN2p/1q1p4/1r1p3n/2P2Pn1/b2R4", "6n1/p2r2P1/3N3p/1P1KR2n/3p1k1N/3r2pP/1p2p3/1R1Bb3",
    "8/8/8/8/6R1/2B2p1K/5b2/7k", "7k/4KR2/5Pq1/8/3B4/5B2/8/8", "n7/brp1K3/2R3p1/4Q2P/pkPpN2P/pp3p2/qr6/3b4",
    "4n3/4K3/3BpNp1/1R1bP3/pPPk1pr1/2R3pQ/2PPr2n/q4Bb1", "r5k1/1p1p2p1/N7/1p4N1/1p4p1/8/7Q/bK4n1",
    "8/p5p1/4K2p/2p2Pb1/P1NkN1p1/1P1B4/p1P3P1/8", "8/3p4/1KBpk3/3p4/P4P2/5P2/1NPPNP2/8",
};

std::uint64_t CheckDryRun(const std::string& sFen, int nPlies) {
    TRoot root(sFen.c_str(), nPlies);
    root.m_node.m_ucSearchType = 1;
    (void)DetectSpecialHeuristics(root.m_node);
    // The detection may force SafeMode itself; the dry run must leave it as the detection did.
    const std::uint8_t ucSafeModeBefore = root.m_problem.m_bSafeMode;
    const TChessboard nodeBefore = root.m_node;
    const TSearchStatePlain tdBefore = root.Td();
    const auto counted = CountRelaxationSteps(root.m_node, false);
    EXPECT_EQ(std::memcmp(&nodeBefore, &root.m_node, sizeof nodeBefore), 0) << sFen;
    EXPECT_EQ(std::memcmp(&tdBefore, &root.Td(), sizeof tdBefore), 0) << sFen;
    EXPECT_EQ(root.m_problem.m_bSafeMode, ucSafeModeBefore) << sFen;
    for (const auto& stamp : root.m_problem.Run().m_PassEndTicks) EXPECT_EQ(stamp.load(), 0u) << sFen;
    EXPECT_LT(counted.first, 64u) << sFen;
    std::uint64_t nSteps = 0;
    while (TryRelaxSpecialHeuristics(root.m_node) != 0 && nSteps < 300) ++nSteps;
    EXPECT_EQ(nSteps, counted.first) << sFen;
    EXPECT_EQ(root.m_node.Heur, 0u) << sFen;
    return nSteps;
}

// From mate in seven on, a set of nothing but the three-moves rule and the promoted queen that
// stays gets no pass of its own: the detection's choice and a relaxation step that leaves it go
// to the pass without heuristics (and the dry run counts no pass for it). Shorter searches, and
// runs with relaxation or the pass without heuristics switched off, keep the set.
TEST(RelaxationLightSet, GoesToThePassWithoutHeuristics) {
    InstallHeuristics();
    constexpr std::uint32_t uLight = SH_3MOVESTOMATE | SH_DONTLETPROMOTEDQUEENMOVE;
    struct TCase {
        int m_nPlies;
        void (*m_fnSetUp)(TSearchStatePlain&);
        std::uint8_t m_ucStep;     // TryRelaxRootHeuristics after one step of SH_SWEEPINGWHITEROOK
        std::uint64_t m_nCounted;  // the dry run's steps
    };
    const TCase kCases[] = {
        {13, &NoSetUp, 0, 0},
        {15, &NoSetUp, 0, 0},
        {11, &NoSetUp, 1, 1},
        {13, [](TSearchStatePlain& td) { td.m_bSecondPass = 0; }, 1, 1},
    };
    for (const TCase& c : kCases) {
        TRoot root("k7/8/2K5/8/8/8/8/1Q5R w - -", c.m_nPlies);
        c.m_fnSetUp(root.Td());
        root.SetHeur(SH_SWEEPINGWHITEROOK | uLight);
        EXPECT_EQ(CountRelaxationSteps(root.m_node, false).first, c.m_nCounted) << c.m_nPlies;
        EXPECT_EQ(TryRelaxRootHeuristics(root.m_node), c.m_ucStep) << c.m_nPlies;
        if (c.m_ucStep == 0) {
            EXPECT_EQ(root.m_node.Heur, 0u);
            EXPECT_EQ(root.m_node.HeurParams, 0u);
        } else {
            EXPECT_NE(root.m_node.Heur & uLight, 0u) << c.m_nPlies;
        }
    }
    // A set with a heuristic that narrows White's tree keeps its pass.
    TRoot edge("k7/8/2K5/8/8/8/8/1Q5R w - -", 15);
    edge.SetHeur(SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE | uLight);
    EXPECT_EQ(TryRelaxRootHeuristics(edge.m_node), 1);
    EXPECT_EQ(edge.m_node.Heur, SH_KEEPKINGONTHEEDGE | uLight);

    // The detection's choice for a pawn position whose only heuristics are these two.
    for (const int nPlies : {15, 11}) {
        TRoot root("8/3p4/1KBpk3/3p4/P4P2/5P2/1NPPNP2/8 w - - 0 1", nPlies);
        const std::uint32_t uHeur = DetectRootSpecialHeuristics(root.m_node);
        EXPECT_EQ(uHeur, root.m_node.Heur);
        if (nPlies >= 13) {
            EXPECT_EQ(uHeur, 0u);
        } else {
            EXPECT_NE(uHeur, 0u);
            EXPECT_EQ(uHeur & SH_NAMED_BITS & ~uLight, 0u);
        }
    }
}

TEST(RelaxationDryRun, PresetAndPeerPositions) {
    InstallHeuristics();
    std::uint64_t nSteps = 0;
    for (const char* sz : kPresetPlacements) nSteps += CheckDryRun(std::string(sz) + " w - - 0 1", 7);
    int nRows = 0;
    for (const auto& row : test::ReadDirectmates(TARNWICK_PEER_TABLE)) {
        nSteps += CheckDryRun(row.m_sFen, 2 * row.m_nMoves - 1);
        ++nRows;
    }
    EXPECT_GT(nRows, 100);
    EXPECT_GT(nSteps, 0u) << "some of the detection's sets must give ladders to climb";
}

}  // namespace
}  // namespace tarnwick
