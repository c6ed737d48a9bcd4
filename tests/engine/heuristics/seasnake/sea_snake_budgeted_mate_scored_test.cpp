// The budgeted mate search with a Black reply scorer and a node check: the scorer only orders, so
// a scorer that cuts all but one reply changes no answer; a negative score or a rejecting check
// only takes mates away; with the real light scorer and node check every mate is still a
// reference mate. The node comes back byte for byte in every setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "core/heuristic_flags.h"
#include "engine/heuristics/seasnake/sea_snake_budgeted_mate.h"
#include "engine/nodecheck/node_check.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"
#include "tests/engine/heuristics/sea_snake_proof_checks.h"
#include "tests/support/played_line.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using namespace test_heuristics;

std::atomic<int> g_nScorerCalls{0};
std::atomic<int> g_nCuts{0};
std::atomic<int> g_nChecks{0};

int RealScorer(TChessboard& node, int nCount, TMove* pMoves) {
    ++g_nScorerCalls;
    return ScoreBlackRepliesLight<false, true>(node, nCount, pMoves);
}
// Keeps only the reply it rates first: a scorer that drops legal defences.
int KeepsOneScorer(TChessboard& node, int nCount, TMove* pMoves) {
    ++g_nScorerCalls;
    const int n = ScoreBlackRepliesLight<false, true>(node, nCount, pMoves);
    if (n > 1) ++g_nCuts;
    return std::min(n, 1);
}
int DoubtfulScorer(TChessboard&, int, TMove*) {
    ++g_nScorerCalls;
    return -1;
}
std::uint8_t RealCheck(TChessboard& node, TMove* pReply) {
    ++g_nChecks;
    return CheckSpecialHeuristics(node, pReply);
}
std::uint8_t RejectingCheck(TChessboard&, TMove*) {
    ++g_nChecks;
    return SHV_REJECT;
}

// A line from a Black-to-move FEN through Black's move, with search data attached.
struct TAfterBlackMove {
    test::TPlayedLine m_line;
    TChessboard* m_pNode = nullptr;
    TAfterBlackMove(const char* szFen, int nBlackMoves, const char* szMove) : m_line(szFen, nBlackMoves) {
        AttachSearchData(m_line.Node());
        m_pNode = &m_line.Play(szMove);
    }
    ~TAfterBlackMove() { FreeSearchData(*m_line.Node().m_pParent); }
    TAfterBlackMove(const TAfterBlackMove&) = delete;
    TAfterBlackMove& operator=(const TAfterBlackMove&) = delete;
    TChessboard& Node() { return *m_pNode; }
};

struct TPosition {
    const char* szFen;  // Black to move
    int nBlackMoves;
    const char* szMove;
};

const TPosition kPositions[] = {
    {"k7/8/1K6/8/8/8/p7/6R1 b - -", 4, "a2a1q"},      // mate in one
    {"k7/8/2K5/8/8/8/1p6/7R b - -", 5, "b2b1q"},      // the rook takes the new queen, then mates
    {"1R6/8/8/8/8/3k4/1p6/4K3 b - -", 4, "b2b1q"},    // too long for the plies left
    {"k7/r7/1K6/8/8/8/2p5/7R b - -", 4, "c2c1q"},     // the new queen blocks for a move only
    {"6rk/6pp/8/8/8/8/4p3/K2R4 b - -", 4, "e2e1q"},   // the rook guards the back rank from home
    {"6rk/6pp/8/8/8/8/4p3/K2R4 b - -", 4, "g8f8"},
    {"7k/5K2/6p1/7r/8/8/8/R7 b - -", 4, "h5b5"},      // the rook's only defence is to go home
};

enum class EScorer { None, Real, KeepsOne, Doubtful };
enum class ECheck { None, Real, Rejecting };

TBlackReplyScorer ScorerOf(EScorer e) {
    switch (e) {
    case EScorer::Real: return &RealScorer;
    case EScorer::KeepsOne: return &KeepsOneScorer;
    case EScorer::Doubtful: return &DoubtfulScorer;
    default: return nullptr;
    }
}
TNodeCheckFn CheckOf(ECheck e) {
    switch (e) {
    case ECheck::Real: return &RealCheck;
    case ECheck::Rejecting: return &RejectingCheck;
    default: return nullptr;
    }
}

struct TJudgeResult {
    bool bMate = false;
    TMove mate{};
};

// The root search on the node as the sea snake asks it (SH_SEASNAKE in force), tracking the man
// Black just moved with its square before as home.
TJudgeResult SearchWith(TChessboard& node, EScorer eScorer, ECheck eCheck) {
    TScopedReplyJudges judges(ScorerOf(eScorer), CheckOf(eCheck));
    TChessboard probe = SeaSnakeCopy(node);
    const TChessboard before = probe;
    TJudgeResult r;
    r.bMate = BudgetedMateSearchRoot(probe, std::uint8_t(node.m_lastMove.m_to & 63),
                                     std::uint8_t(node.m_lastMove.m_from & 63), &r.mate);
    EXPECT_EQ(std::memcmp(&before, &probe, sizeof before), 0) << "the node must come back as it was";
    return r;
}

TEST(SeaSnakeBudgetedMateJudged, ScorerOnlyOrdersAndJudgesOnlyTakeMatesAway) {
    struct TSetting {
        EScorer eScorer;
        ECheck eCheck;
        bool bSameAsPlain;  // only orders: the answer must be the plain search's
        bool bOnlyAtOnce;   // every White move with a reply to judge given up: only mates in one
    };
    const TSetting kSettings[] = {
        {EScorer::Real, ECheck::None, true, false},
        {EScorer::KeepsOne, ECheck::None, true, false},
        {EScorer::Real, ECheck::Real, false, false},
        {EScorer::KeepsOne, ECheck::Real, false, false},
        {EScorer::Doubtful, ECheck::None, false, true},
        {EScorer::None, ECheck::Rejecting, false, false},
    };
    g_nScorerCalls = 0;
    g_nCuts = 0;
    g_nChecks = 0;
    int nPlainMates = 0;
    for (const TPosition& p : kPositions) {
        TAfterBlackMove pos(p.szFen, p.nBlackMoves, p.szMove);
        TChessboard& node = pos.Node();
        const int nMoves = MovesLeft(node);
        const TJudgeResult plain = SearchWith(node, EScorer::None, ECheck::None);
        nPlainMates += plain.bMate ? 1 : 0;
        for (const TSetting& s : kSettings) {
            const TJudgeResult r = SearchWith(node, s.eScorer, s.eCheck);
            const std::string sWhere = std::string(p.szFen) + " " + p.szMove + " scorer " +
                                       std::to_string(int(s.eScorer)) + " check " + std::to_string(int(s.eCheck));
            if (r.bMate) {
                EXPECT_TRUE(IsReferenceMatingMove(node, r.mate, nMoves)) << MoveCoordinates(r.mate) << " " << sWhere;
                EXPECT_TRUE(plain.bMate) << "a judge lent a mate: " << sWhere;
            }
            if (s.bSameAsPlain) {
                EXPECT_EQ(r.bMate, plain.bMate) << sWhere;
            }
            if (s.bOnlyAtOnce && r.bMate) {
                EXPECT_TRUE(IsReferenceMatingMove(node, r.mate, 1)) << MoveCoordinates(r.mate) << " " << sWhere;
            }
        }
    }
    EXPECT_GE(nPlainMates, 3);
    EXPECT_GT(g_nScorerCalls.load(), 0);
    EXPECT_GT(g_nCuts.load(), 0) << "the cutting scorer must have dropped replies somewhere";
    EXPECT_GT(g_nChecks.load(), 0);
}

// A rejecting node check at the root: with a child budget of 7 (nothing left en prise) every
// White move whose replies the check judges is given up; a White move after which Black has no
// reply at all (mate at once) is never judged and still mates.
TEST(SeaSnakeBudgetedMateJudged, RejectingCheckLeavesOnlyMatesWithoutReplies) {
    TAfterBlackMove mateInOne("k7/8/1K6/8/8/8/p7/6R1 b - -", 4, "a2a1q");
    EXPECT_TRUE(SearchWith(mateInOne.Node(), EScorer::None, ECheck::Rejecting).bMate);
    TAfterBlackMove longer("k7/8/2K5/8/8/8/1p6/7R b - -", 5, "b2b1q");
    EXPECT_TRUE(SearchWith(longer.Node(), EScorer::None, ECheck::None).bMate);
    EXPECT_FALSE(SearchWith(longer.Node(), EScorer::None, ECheck::Rejecting).bMate);
}

}  // namespace
}  // namespace tarnwick
