#include "problem/heuristic_options.h"

#include <gtest/gtest.h>

#include "problem/chess_problem.h"

namespace tarnwick {
namespace {

TEST(HeuristicOptions, NamesAndBits) {
    EXPECT_EQ(FindSpecialHeuristicBit("sh_keysquare"), 0x40000u);
    EXPECT_EQ(FindSpecialHeuristicBit("SH_ZUGZWANG"), 0x80000000u);
    EXPECT_EQ(FindSpecialHeuristicBit("..."), 0x100u);
    EXPECT_FALSE(FindSpecialHeuristicBit("SH_KEYSQUAREX").has_value());
    EXPECT_FALSE(FindSpecialHeuristicBit("").has_value());
    EXPECT_EQ(GetSpecialHeuristicName(0x4000), "SH_SAVEQUEEN/ROOK");
    EXPECT_EQ(GetSpecialHeuristicName(0x3), "...");
}

struct TApplied {
    int m_nRecomputed = 0;
    TSquareList m_Guarded;
    int m_nGuardedCalls = 0;
};

TEST(HeuristicOptions, ApplyInBitOrder) {
    TChessProblem p;
    TChessboard node;
    TApplied a;
    THeuristicOptionServices sv;
    sv.fnComputeHeurParams = [&](TChessboard& n) {
        ++a.m_nRecomputed;
        return n.Heur ^ 0xFFFF;
    };
    sv.fnApplyDontLetFigureUnblock = [&](TChessboard&, const TSquareList& list) {
        a.m_Guarded = list;
        ++a.m_nGuardedCalls;
    };
    // An empty map leaves the node untouched.
    node.Heur = 0x40;
    ApplyHeuristicOptions(p, node, sv);
    EXPECT_EQ(a.m_nRecomputed, 0);
    // 0x4 and 0x80000 on: the higher bit wins, the other two are off.
    p.m_mapHeuristicOptions = {{0x4, ""}, {0x80000, ""}};
    ApplyHeuristicOptions(p, node, sv);
    EXPECT_EQ(node.Heur & (0x4 | 0x40 | 0x80000), 0x80000u);
    EXPECT_EQ(node.HeurParams, node.Heur ^ 0xFFFF);
    // "off" in any case clears only its own bit.
    node.Heur = 0x40 | 0x80000 | 0x4;
    p.m_mapHeuristicOptions = {{0x4, "off"}};
    ApplyHeuristicOptions(p, node, sv);
    EXPECT_EQ(node.Heur, 0x40u | 0x80000u);
    // Guarded squares, mirrored for a mirrored problem.
    p.m_mapHeuristicOptions = {{0x80, "c3 f6"}};
    p.m_bMirrored = 1;
    node.m_ucSearchType = 1;
    ApplyHeuristicOptions(p, node, sv);
    ASSERT_EQ(a.m_Guarded.Size(), 2u);
    EXPECT_EQ(a.m_Guarded.m_squares[0], 21);  // f3
    EXPECT_EQ(a.m_Guarded.m_squares[1], 42);  // c6
    EXPECT_TRUE(node.Heur & 0x80);
    // At a node of search type 2 the bit is set but the squares stay.
    node.m_ucSearchType = 2;
    node.Heur = 0;
    ApplyHeuristicOptions(p, node, sv);
    EXPECT_EQ(a.m_nGuardedCalls, 1);
    EXPECT_TRUE(node.Heur & 0x80);
    // More squares than the thread's list holds, or a malformed set: refused with the message.
    p.m_mapHeuristicOptions = {{0x80, "a1 b1 c1 d1 e1 f1 g1 h1 a2"}};
    EXPECT_THROW(ApplyHeuristicOptions(p, node, sv), std::string);
    p.m_mapHeuristicOptions = {{0x80, "a1,"}};
    try {
        ApplyHeuristicOptions(p, node, sv);
        FAIL();
    } catch (const std::string& s) {
        EXPECT_EQ(s, "Error in ParseSetOfSquares: a1,");
    }
}

TEST(HeuristicOptions, NextToken) {
    auto all = [](const std::string& s) {
        std::vector<std::string> v;
        const char* p = nullptr;
        for (std::string t = GetNextToken(s, p); !t.empty(); t = GetNextToken(s, p)) v.push_back(t);
        return v;
    };
    const std::vector<std::string> want = {"e2e4", "e7e5"};
    EXPECT_EQ(all("e2e4 e7e5"), want);
    EXPECT_EQ(all("  e2e4 e7e5"), want);
    EXPECT_EQ(all("e2e4   e7e5  "), want);
    EXPECT_TRUE(all("").empty());
}

}  // namespace
}  // namespace tarnwick
