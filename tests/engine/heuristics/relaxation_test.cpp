// The relaxation of the special heuristics: the ladder's order as dry runs give it, the
// time-dependent stage on an injected clock, the step log against a golden text, and searches
// whose heuristic passes relax before the pass without heuristics.
#include "engine/heuristics/relaxation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "engine/heuristics/relaxation_log.h"
#include "engine/heuristics/relaxation_patterns.h"
#include "engine/heuristics/special_detection.h"
#include "engine/search/heur_params.h"
#include "engine/search/heuristic_texts.h"
#include "engine/search/search_thread_data.h"
#include "platform/log.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "tests/core/mate_test_oracle.h"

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
    {"PawnsOnly", "k7/ppp5/PPP5/2PP4/8/8/8/7K w - -", SH_KEEPKINGONTHEEDGE, &PlainEdge, "1:SH_ASSERTBLACKKINGSURROUNDED | 0:"},
    {"PawnsOnlyFour", "k7/ppp5/PPP5/2P5/8/8/8/7K w - -", SH_KEEPKINGONTHEEDGE, &PlainEdge, "0:"},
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

}  // namespace
}  // namespace tarnwick
