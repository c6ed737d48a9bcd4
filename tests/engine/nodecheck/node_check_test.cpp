// The node check: White mated by the reply is the one definite verdict; the material and
// king-distance rules only make a line doubtful and keep their code for the moves log; both
// forms of the check agree; the passes without heuristics never ask it.
#include "engine/nodecheck/node_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/heuristic_rules.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/heuristics/positions/listed_men_tests.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"
#include "tests/engine/nodecheck/node_fixtures.h"

namespace tarnwick {
namespace {

using test_nodecheck::TLine;
using test_nodecheck::TNode;

constexpr std::int32_t kUntouched = 12345;

struct TCase {
    const char* szWhat;
    const char* szFen;
    int nPlies, nRootPlies;
    std::uint32_t uHeur;
    std::uint8_t ucVerdict;
    std::int32_t nReason;  // stored by the recording form; kUntouched: nothing stored
};

// The rules that used to claim "no mate" are bounds, not proofs: each rejects with verdict 1.
const TCase kCases[] = {
    {"rook against a lone king in the centre", "8/8/8/4k3/8/8/8/K6R w - - 0 1", 3, 7, 0, SHV_REJECT, -2},
    {"the same below a short root, no heuristic: the rules do not run", "8/8/8/4k3/8/8/8/K6R w - - 0 1", 3, 5, 0,
     SHV_PASS, kUntouched},
    {"the same below a short root under a heuristic", "8/8/8/4k3/8/8/8/K6R w - - 0 1", 3, 5, SH_FINDFORCEDMATE,
     SHV_REJECT, -2},
    {"a pawn about to promote keeps the rook's line", "8/8/1P6/4k3/8/8/8/K6R w - - 0 1", 3, 7, 0, SHV_PASS,
     kUntouched},
    {"a slow pawn beside the rook does not", "8/8/8/4k3/8/8/P7/K6R w - - 0 1", 3, 7, 0, SHV_REJECT, -2},
    {"back rank: the king's own pawns stand by it (Rd8 mates)", "6k1/5ppp/8/8/8/8/3R4/2K5 w - - 0 1", 3, 7, 0,
     SHV_PASS, kUntouched},
    {"a lone knight against a bare king", "8/8/8/4k3/8/8/8/KN6 w - - 0 1", 5, 7, 0, SHV_REJECT, -3},
    {"bishop and knight, king on the edge", "4k3/8/8/8/8/8/8/KBN5 w - - 0 1", 7, 9, 0, SHV_PASS, kUntouched},
    {"bishop and knight, king in the centre and far", "8/8/8/3k4/8/8/8/KBN5 w - - 0 1", 7, 9, 0, SHV_REJECT, -10},
    {"bishop and knight, king in the centre, few moves", "8/8/8/3k4/8/8/8/KBN5 w - - 0 1", 5, 9, 0, SHV_REJECT, -6},
    {"two bishops, king in the centre beside its pawn", "8/8/4p3/4k3/8/8/8/KBB5 w - - 0 1", 5, 7, 0, SHV_REJECT,
     -11},
    {"a lone knight, the king roomy beside its pawn", "8/8/3p4/4k3/8/8/8/KN6 w - - 0 1", 5, 9, 0, SHV_REJECT, -4},
    {"a lone knight, an edge king with a free rook beside it", "3rk3/8/8/8/8/8/8/KN6 w - - 0 1", 5, 9, 0, SHV_REJECT,
     -5},
    {"two knights against a far lone king", "8/8/8/4k3/8/8/8/KNN5 w - - 0 1", 3, 9, 0, SHV_REJECT, -9},
    {"two bishops against a centre king with a checking rook", "6r1/8/8/4k3/8/8/8/KBB5 w - - 0 1", 7, 9, 0,
     SHV_REJECT, -12},
    {"queen against a free queen, kings far apart", "8/8/4k3/8/1q6/8/8/K6Q w - - 0 1", 5, 7, 0, SHV_REJECT, -13},
    {"the free queen on its king's diagonal", "8/8/4k3/8/2q5/8/8/K6Q w - - 0 1", 5, 7, 0, SHV_PASS, kUntouched},
    {"White mated, no heuristic, short root", "6k1/8/8/8/8/8/6PP/r6K w - - 0 1", 3, 3, 0, SHV_IMPOSSIBLE,
     kUntouched},
    {"White mated under a heuristic", "6k1/8/8/8/8/8/6PP/r6K w - - 0 1", 3, 7, SH_FINDFORCEDMATE, SHV_IMPOSSIBLE,
     kUntouched},
    {"White in check with an interposition", "6k1/8/8/8/8/8/3R2PP/r6K w - - 0 1", 3, 3, 0, SHV_PASS, kUntouched},

    // Three moves to mate: few moves left and a king with too much room for the White force.
    {"knight against a free centre king, three moves", "8/8/8/4k3/8/8/8/KN6 w - - 0 1", 5, 9, SH_3MOVESTOMATE,
     SHV_REJECT, std::int32_t(SH_3MOVESTOMATE)},
    {"knight against a king on the edge, no pawn", "4k3/8/8/8/8/8/8/KN6 w - - 0 1", 5, 9, SH_3MOVESTOMATE,
     SHV_REJECT, std::int32_t(SH_3MOVESTOMATE)},
    {"a slow pawn does not help", "4k3/8/8/8/8/8/P7/KN6 w - - 0 1", 5, 9, SH_3MOVESTOMATE, SHV_REJECT,
     std::int32_t(SH_3MOVESTOMATE)},
    {"a pawn two moves from promotion keeps the line", "4k3/8/P7/8/8/8/8/KN6 w - - 0 1", 5, 9, SH_3MOVESTOMATE,
     SHV_PASS, kUntouched},
    {"two rooks: never", "8/8/8/4k3/8/8/8/KRR5 w - - 0 1", 5, 9, SH_3MOVESTOMATE, SHV_PASS, kUntouched},
    {"fifteen plies: the block rests, the lone-knight rule does not", "8/8/8/4k3/8/8/8/KN6 w - - 0 1", 15, 17,
     SH_3MOVESTOMATE, SHV_REJECT, -3},
    {"rook and knight, two moves, king far in the centre", "8/8/8/4k3/8/8/8/KRN5 w - - 0 1", 3, 9,
     SH_3MOVESTOMATE, SHV_REJECT, std::int32_t(SH_3MOVESTOMATE)},
    {"rook and knight, three moves, eight flights both sides", "8/8/8/4k3/8/8/8/KRN5 w - - 0 1", 5, 9,
     SH_3MOVESTOMATE, SHV_REJECT, std::int32_t(SH_3MOVESTOMATE)},
    {"rook and knight, four moves: room to drive the king", "8/8/8/4k3/8/8/8/KRN5 w - - 0 1", 7, 9,
     SH_3MOVESTOMATE, SHV_PASS, kUntouched},
    {"the block runs before the gate (White mated, yet only doubtful)", "6k1/8/8/8/8/8/6PP/r6K w - - 0 1", 5, 9,
     SH_3MOVESTOMATE, SHV_REJECT, std::int32_t(SH_3MOVESTOMATE)},
};

TEST(NodeCheck, VerdictsAndReasonsOfBothForms) {
    for (const TCase& c : kCases) {
        for (const bool bRecord : {false, true}) {
            TNode n(c.szFen, c.nPlies, c.nRootPlies, c.uHeur);
            TSearchStatePlain& td = ThreadState(n.m_node);
            td.m_nDoubtfulReason = kUntouched;
            td.m_nSpecialHeuristicsCheckNesting = 3;
            std::uint8_t aBoard[64];
            std::memcpy(aBoard, n.m_node.m_board, 64);
            TMove reply = MakeMove(12, 20, 0x03);
            const std::uint64_t nBefore = NodeChecksOnThisThread();
            const std::uint8_t v = bRecord ? CheckSpecialHeuristicsWithReason(n.m_node, &reply)
                                           : CheckSpecialHeuristics(n.m_node, &reply);
            EXPECT_EQ(v, c.ucVerdict) << c.szWhat << (bRecord ? " (recording)" : "");
            EXPECT_EQ(td.m_nDoubtfulReason, bRecord ? c.nReason : kUntouched) << c.szWhat;
            EXPECT_EQ(td.m_nSpecialHeuristicsCheckNesting, 3) << c.szWhat;
            EXPECT_EQ(std::memcmp(aBoard, n.m_node.m_board, 64), 0) << c.szWhat;
            EXPECT_EQ(reply.m_promotion & 0x5F, 0x03) << c.szWhat;  // only the marks 0x20 and 0x80 may change
            EXPECT_EQ(NodeChecksOnThisThread(), nBefore + 1);
        }
    }
}

// The back-rank node below a seven-ply root is no dead end: White does mate from it, and the
// check may at most make it doubtful.
TEST(NodeCheck, BackRankNodeIsNeverLost) {
    for (const std::uint32_t uHeur : {0u, SH_FINDFORCEDMATE}) {
        TNode n("6k1/5ppp/8/8/8/8/3R4/2K5 w - - 0 1", 3, 7, uHeur);
        EXPECT_LE(CheckSpecialHeuristics(n.m_node), SHV_REJECT);
        EXPECT_TRUE(test::ReferenceWhiteMates(n.m_node, 2));
    }
}

// The gate answers "White is in check and has no legal move", whatever the heuristics refuse.
TEST(NodeCheck, WhiteMatedGateIsCheckmate) {
    struct TGate {
        const char* szFen;
        bool bMated;
    } const kGates[] = {
        {"6k1/8/8/8/8/8/6PP/r6K w - - 0 1", true},    // back rank
        {"6k1/8/8/8/8/8/3R2PP/r6K w - - 0 1", false}, // Rd1 interposes
        {"6k1/R7/8/8/8/8/6PP/r6K w - - 0 1", false},  // Rxa1 takes the checker
        {"6k1/8/8/8/8/8/7P/r6K w - - 0 1", false},    // g2 is free
        {"b5k1/8/8/8/8/8/6BP/r6K w - - 0 1", true},   // Bf1 would interpose, but the bishop is pinned
        {"6k1/8/8/8/8/8/6BP/r6K w - - 0 1", false},   // the same bishop free: Bf1
        {"6k1/8/8/8/8/8/6PP/r5BK w - - 0 1", false},  // no check
    };
    for (const TGate& g : kGates) {
        TNode n(g.szFen, 3, 7, SH_SINGLEQUEENMATE | SH_KEEPKINGONTHEEDGE);
        EXPECT_EQ(IsWhiteCheckmated(n.m_node), g.bMated) << g.szFen;
    }
}

TEST(NodeCheck, RuleHelpers) {
    struct TBlocked {
        const char* szFen;
        bool bBlocked;
    } const kBlocked[] = {
        {"rrb4k/pppp4/8/8/8/8/8/K7 w - - 0 1", true},  // every officer shut in by its own men
        {"rk6/p7/8/8/8/8/8/K7 w - - 0 1", false},      // the king is no wall
        {"7k/8/8/8/8/8/p1p5/1b5K w - - 0 1", true},    // an edge bishop needs its two on-board neighbours
        {"7k/8/8/8/2p1p3/3b4/8/K7 w - - 0 1", false},  // the bishop's lower diagonals are open
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", true},         // no officer at all
    };
    for (const TBlocked& c : kBlocked) {
        TNode n(c.szFen, 3, 7, 0);
        EXPECT_EQ(AreBlackOfficersBlockedByOwnMen(n.m_node), c.bBlocked) << c.szFen;
    }

    // Officers next to the king: pawns are not counted.
    TNode next("8/8/3np3/4k3/8/8/8/K7 w - - 0 1", 3, 7, 0);
    EXPECT_EQ(CountBlackOfficersNextToBlackKing(next.m_node), 1);

    struct TTrapped {
        const char* szFen;
        bool bTrapped;
    } const kTrapped[] = {
        {"qn5k/Pp6/1P6/8/8/8/8/K7 w - - 0 1", true},  // a7 is a White pawn that a White pawn guards
        {"qn5k/Pp6/8/8/8/8/8/K7 w - - 0 1", false},   // the same pawn unguarded: Qxa7
        {"qn5k/1p6/8/8/8/8/8/K7 w - - 0 1", false},   // a7 free and unwatched
    };
    for (const TTrapped& c : kTrapped) {
        TNode n(c.szFen, 3, 7, 0);
        EXPECT_EQ(IsBlackQueenTrapped(n.m_node, SquareOf(0, 7)), c.bTrapped) << c.szFen;
    }

    // Promotion reach: the moves left decide how far below the eighth rank a pawn may stand.
    TNode pawn("4k3/8/8/8/P7/8/8/4K3 w - - 0 1", 3, 7, 0);  // a4: rank index 3
    EXPECT_FALSE(HasWhitePawnWithinPromotionReach(pawn.m_node, 3));
    EXPECT_TRUE(HasWhitePawnWithinPromotionReach(pawn.m_node, 4));
    EXPECT_TRUE(HasWhitePawnWithinPromotionReach(pawn.m_node, 9));
    // From its second rank the double step makes it five moves, not six.
    TNode home("4k3/8/8/8/8/8/P7/4K3 w - - 0 1", 3, 7, 0);
    EXPECT_FALSE(HasWhitePawnWithinPromotionReach(home.m_node, 4));
    EXPECT_TRUE(HasWhitePawnWithinPromotionReach(home.m_node, 5));
}

// The passes without heuristics (search type 2) never ask the node check, neither in a plain
// solve nor inside a solve under the heuristics; a pass under the heuristics does.
TEST(NodeCheck, NeverAskedWithoutHeuristics) {
    InstallCoreHeuristicRules();
    InstallSearchEngine();
    InstallReplyScorers();
    InstallHeuristics();
    // The node check is reached through the reply scorers, which are off by default.
    struct TScorersOn {
        TScorersOn() { SetBlackReplyScorersEnabled(true); }
        ~TScorersOn() { SetBlackReplyScorersEnabled(kBlackReplyScorersDefault); }
    } scorersOn;
    std::vector<test::TDirectmateRow> aRows = test::PeerTable();
    int nRun = 0;
    const std::uint64_t nType2Before = NodeChecksCountedInSearchType2();
    SetNodeCheckCounting(true);
    for (const bool bHeuristics : {false, true}) {
        SetSpecialHeuristicsDetection(bHeuristics);
        std::uint64_t nChecks = 0;
        for (const test::TDirectmateRow& row : aRows) {
            if (row.m_nMoves > 4 || test::IsUnreadableTableRow(row)) continue;
            TChessProblem problem;
            TRootHistory history;
            std::string sError;
            ASSERT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
            const std::uint64_t nBefore = NodeChecksCounted();
            const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
            ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
            if (outcome.m_uRootHeur == 0) {
                EXPECT_EQ(NodeChecksCounted(), nBefore) << row.m_sId;
            }
            nChecks += NodeChecksCounted() - nBefore;
            ++nRun;
        }
        if (!bHeuristics) {
            EXPECT_EQ(nChecks, 0u);
        } else {
            EXPECT_GT(nChecks, 0u) << "the passes under heuristics ask the check";
        }
    }
    SetSpecialHeuristicsDetection(false);
    SetNodeCheckCounting(false);
    // Not even the passes of search type 2 inside a solve under the heuristics ask it.
    EXPECT_EQ(NodeChecksCountedInSearchType2(), nType2Before);
    EXPECT_GT(nRun, 20);
}

// The key line and key diagonal: only a line piece travelling along them breaks the heuristic.
TEST(NodeCheck, KeyLineAndKeyDiagonal) {
    struct TKeyLine {
        const char* szWhat;
        const char* szFen;  // the board after the reply
        const char* szMove;
        std::uint32_t uHeur;
        bool bReject;
    } const kLines[] = {
        {"rook down the key file", "6k1/8/8/8/7P/8/3r4/KQ6 w - - 0 1", "d8d2", SH_KEYLINE, true},
        {"queen down the key file", "6k1/8/8/8/7P/8/3q4/KQ6 w - - 0 1", "d8d2", SH_KEYLINE, true},
        {"rook off the key file", "r5k1/8/8/8/7P/8/8/KQ6 w - - 0 1", "d8a8", SH_KEYLINE, false},
        {"king along the key file", "8/8/8/8/7P/3k4/8/KQ6 w - - 0 1", "d4d3", SH_KEYLINE, false},
        {"queen along the key diagonal", "6k1/8/5q2/8/7P/8/8/KQ6 w - - 0 1", "c3f6", SH_KEYDIAGONAL, true},
        {"bishop along the key diagonal", "6k1/6b1/8/8/7P/8/8/KQ6 w - - 0 1", "b2g7", SH_KEYDIAGONAL, true},
        {"queen leaving the key diagonal", "6k1/8/8/8/7P/8/8/KQ2q3 w - - 0 1", "c3e1", SH_KEYDIAGONAL, false},
        {"rook crossing the key diagonal", "6k1/8/8/8/7P/2r5/8/KQ6 w - - 0 1", "c8c3", SH_KEYDIAGONAL, false},
        {"the key file with only the diagonal heuristic", "6k1/8/8/8/7P/8/3r4/KQ6 w - - 0 1", "d8d2", SH_KEYDIAGONAL,
         false},
    };
    // White's queen and pawn keep the material rules quiet.
    for (const TKeyLine& c : kLines) {
        TChessProblem problem;
        problem.m_nKeyLineFile = 3;                   // the d-file
        problem.m_nKeyDiagonal = std::int16_t(0 | (63 << 8));  // a1-h8
        TNode n(c.szFen, 5, 9, c.uHeur);
        n.m_node.m_pProblem = &problem;
        const std::string s = c.szMove;
        n.m_node.m_lastMove = MakeMove((s[0] - 'a') + 8 * (s[1] - '1'), (s[2] - 'a') + 8 * (s[3] - '1'));
        for (const bool bRecord : {false, true}) {
            ThreadState(n.m_node).m_nDoubtfulReason = kUntouched;
            const std::uint8_t v =
                bRecord ? CheckSpecialHeuristicsWithReason(n.m_node) : CheckSpecialHeuristics(n.m_node);
            EXPECT_EQ(v, c.bReject ? SHV_REJECT : SHV_PASS) << c.szWhat;
            EXPECT_EQ(ThreadState(n.m_node).m_nDoubtfulReason,
                      bRecord && c.bReject ? std::int32_t(c.uHeur) : kUntouched)
                << c.szWhat;
        }
        // Without the key the blocks have nothing to guard.
        problem.m_nKeyLineFile = 255;
        problem.m_nKeyDiagonal = -1;
        EXPECT_EQ(CheckSpecialHeuristics(n.m_node), SHV_PASS) << c.szWhat;
    }
}

// The scorers of the moves log ask the recording form: a Black node whose every reply leaves a
// rook against a far king comes back doubtful, and only the logging scorer leaves the rule's code
// for the log; in the pass without heuristics the scorer does not ask at all.
TEST(NodeCheck, LoggingScorerRecordsTheReason) {
    InstallSearchEngine();
    InstallReplyScorers();
    // The node check is reached through the reply scorers, which are off by default.
    struct TScorersOn {
        TScorersOn() { SetBlackReplyScorersEnabled(true); }
        ~TScorersOn() { SetBlackReplyScorersEnabled(kBlackReplyScorersDefault); }
    } scorersOn;
    for (const bool bLog : {false, true}) {
        for (const std::uint8_t ucType : {std::uint8_t(1), std::uint8_t(2)}) {
            TChessProblem problem;
            TRootHistory history;
            std::string sError;
            ASSERT_TRUE(SetUpProblemFromFen(problem, history, "8/8/8/4k3/8/8/8/K6R w - - 0 1", 3, sError)) << sError;
            TChessboard& root = *problem.GetPosition();
            root.m_pSearchData->m_State.Reset(true);
            TChessboard& black = PrepareChild(root);
            TMove m = MakeMove(7, 15);  // Rh1-h2
            ASSERT_TRUE(MakeWhiteMove(black, m));
            black.m_ucSearchType = ucType;
            black.Heur = SH_FINDFORCEDMATE;
            black.HeurParams = ComputeHeurParams(black);
            ThreadState(black).m_nDoubtfulReason = kUntouched;
            TMove aList[kMoveListCapacity + 8];
            const int nCount = GenerateAllBlackReplies(black, aList);
            const TBlackReplyScorer fnScorer = BlackReplyScorerFor(false, bLog);
            ASSERT_NE(fnScorer, nullptr);
            const std::uint64_t nBefore = NodeChecksOnThisThread();
            const int nScored = fnScorer(black, nCount, aList);
            if (ucType == 2) {
                EXPECT_EQ(NodeChecksOnThisThread(), nBefore);
                EXPECT_GE(nScored, 1);
                EXPECT_EQ(ThreadState(black).m_nDoubtfulReason, kUntouched);
            } else {
                EXPECT_EQ(nScored, -1) << "doubtful, never no mate";
                EXPECT_EQ(ThreadState(black).m_nDoubtfulReason, bLog ? -2 : kUntouched);
            }
        }
    }
}

// Over the trees below a few positions the gate equals "White in check with no legal move", the
// legal moves counted from every man's moves rather than from the evasions.
int WhiteLegalMoves(TChessboard& node) {
    TChessboard plain = node;
    plain.Heur = 0;
    TMove aMoves[kMaxMovesPerNode];
    int n = 0;
    for (int s = 0; s < 64; ++s)
        if (IsWhiteMan(plain.m_board[s])) n += GenerateWhiteManMoves(plain, s, aMoves + n);
    int nLegal = 0;
    TChessboard child;
    for (int i = 0; i < n; ++i) {
        CopyChild(child, plain);
        TMove m = aMoves[i];
        nLegal += MakeWhiteMove(child, m) ? 1 : 0;
    }
    return nLegal;
}

void WalkBlackNode(TChessboard& black, int nDepth, int& nNodes, int& nMated) {
    TMove aReplies[kMaxMovesPerNode];
    const int n = GenerateBlackReplyList(black, aReplies);
    TChessboard white;
    for (int i = 0; i < n; ++i) {
        CopyChild(white, black);
        TMove r = aReplies[i];
        if (MakeBlackMove(white, r, 0) == MAKE_REFUSED) continue;
        const bool bMated = white.IsWhiteInCheck() && WhiteLegalMoves(white) == 0;
        ASSERT_EQ(IsWhiteCheckmated(white), bMated) << MoveToLongAlgebraic(r);
        ++nNodes;
        nMated += bMated ? 1 : 0;
        if (nDepth <= 1 || bMated) continue;
        TMove aMoves[kMaxMovesPerNode];
        const int nWhite = GenerateWhiteMoveList(white, aMoves);
        TChessboard next;
        for (int k = 0; k < nWhite; ++k) {
            CopyChild(next, white);
            TMove m = aMoves[k];
            if (MakeWhiteMove(next, m)) WalkBlackNode(next, nDepth - 1, nNodes, nMated);
        }
    }
}

TEST(NodeCheck, WhiteMatedGateOverTrees) {
    const char* const kFens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1",
        "6k1/8/8/8/1q6/8/3BPP2/3QKR2 b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 1",
        "4k3/8/8/8/8/8/3r4/4K2q b - - 0 1",
    };
    int nNodes = 0, nMated = 0;
    for (const char* szFen : kFens) {
        TChessboard root;
        bool bMismatch = false, bEp = false;
        ASSERT_TRUE(ParseFEN(root, szFen, bMismatch, bEp)) << szFen;
        root.m_nMoves = root.m_nRootMoves = 6;
        WalkBlackNode(root, 2, nNodes, nMated);
    }
    EXPECT_GT(nNodes, 10000);
    EXPECT_GT(nMated, 5);
}

// Two plies into the peer problems, with each heuristic of the check forced on alone: both forms
// give the same verdict and only the recording one stores a reason; the node, its parent's
// heuristics and the nesting counter come back as they were; the reply record changes only in its
// mark bits; and the definite verdict comes with White checkmated and with nothing else.
TEST(NodeCheck, PeerNodesWithEachHeuristicForcedOn) {
    constexpr std::uint32_t kFlags[] = {
        SH_3MOVESTOMATE, SH_SAVEQUEENROOK, SH_DONTLETFIGUREUNBLOCK, SH_DONTLETPROMOTEDQUEENMOVE,
        SH_DONTLETPROMOTEDFIGUREMOVE, SH_KEYLINE, SH_KEYDIAGONAL, SH_DONTLETBLACKQUEENCHECKTWICE,
        SH_DONTLOSEANYFIGURES, SH_AREKINGSNEAR, SH_KEEPKINGNEARCORNER, SH_KEEPKINGONTHEEDGE,
        SH_KEEPKINGWITHINEXTEDGE, SH_ASSERTBLACKKINGSURROUNDED, SH_CAPTUREKNIGHT, SH_KEYWHITEFIGURE,
        SH_REDUCTIONTOGLOBREGPOS, SH_DONTLEAVEMAINDIAGONAL, SH_SEASNAKE, SH_SWEEPINGWHITEROOK,
        SH_ONECOLORPLAYPOSSIBLE,
    };
    const std::vector<test::TDirectmateRow> aRows = test::PeerTable();
    int nRows = 0, nNodes = 0, nRejects = 0, nMated = 0;
    for (const test::TDirectmateRow& row : aRows) {
        if (row.m_nMoves < 2 || row.m_nMoves > 4 || test::IsUnreadableTableRow(row)) continue;
        ++nRows;
        for (const std::uint32_t uFlag : kFlags) {
            TLine line(row.m_sFen.c_str(), 2 * row.m_nMoves - 1, uFlag);
            TChessboard& root = line.m_aNodes[0];
            ASSERT_TRUE(root.WhiteToMove()) << row.m_sId;
            root.m_ucSearchType = 1;
            root.HeurParams = ComputeHeurParams(root);
            const auto Judge = [&](TChessboard& node, const TMove& reply) {
                TSearchStatePlain& td = ThreadState(node);
                const std::uint8_t ucNesting = td.m_nSpecialHeuristicsCheckNesting;
                const test_nodecheck::TSnapshot before(node);
                const std::uint32_t uParentHeur = node.m_pParent->Heur;
                TMove a = reply, b = reply;
                td.m_nDoubtfulReason = kUntouched;
                const std::uint8_t v = CheckSpecialHeuristics(node, &a);
                ASSERT_EQ(td.m_nDoubtfulReason, kUntouched) << row.m_sId << " " << MoveToLongAlgebraic(reply);
                const std::uint8_t w = CheckSpecialHeuristicsWithReason(node, &b);
                ASSERT_EQ(v, w) << row.m_sId << " " << MoveToLongAlgebraic(reply) << " heuristic " << uFlag;
                if (w == SHV_REJECT) {
                    ASSERT_NE(td.m_nDoubtfulReason, kUntouched) << row.m_sId;
                }
                ASSERT_EQ(a.m_promotion, b.m_promotion) << row.m_sId;
                ASSERT_EQ(a.m_promotion & ~(MOVE_MARK_BLACK | MOVE_MARK_WHITE), reply.m_promotion) << row.m_sId;
                ASSERT_TRUE(before.Same(node)) << row.m_sId << " " << MoveToLongAlgebraic(reply) << " heuristic " << uFlag;
                ASSERT_EQ(td.m_nSpecialHeuristicsCheckNesting, ucNesting) << row.m_sId;
                ASSERT_EQ(node.m_pParent->Heur, uParentHeur) << row.m_sId;
                const bool bMated = node.IsWhiteInCheck() && WhiteLegalMoves(node) == 0;
                ASSERT_EQ(v == SHV_IMPOSSIBLE, bMated && !(uFlag == SH_3MOVESTOMATE && v == SHV_REJECT))
                    << row.m_sId << " " << MoveToLongAlgebraic(reply) << " heuristic " << uFlag;
                ++nNodes;
                nRejects += v == SHV_REJECT ? 1 : 0;
                nMated += bMated ? 1 : 0;
            };
            TMove aMoves[kMaxMovesPerNode];
            const int nWhite = GenerateWhiteMoveList(root, aMoves);
            TChessboard& black = root.m_pSearchData->StackNode(root.m_nMoves);
            for (int k = 0; k < nWhite; ++k) {
                CopyChild(black, root);
                TMove m = aMoves[k];
                if (!MakeWhiteMove(black, m)) continue;
                test_nodecheck::WalkBlackReplies(black, 1, Judge);
                ASSERT_FALSE(HasFatalFailure()) << row.m_sId;
            }
        }
    }
    EXPECT_GT(nRows, 100);
    EXPECT_GT(nNodes, 100000);
    EXPECT_GT(nRejects, 1000);
    EXPECT_GT(nMated, 0);
}

// The knight-capture block: a lone Black knight far from both kings in the middle of the board,
// with White's king away from it, is a line White does not aim for.
TEST(NodeCheck, KnightLeftAlone) {
    struct TKnight {
        const char* szWhat;
        const char* szFen;
        bool bReject;
    } const kKnights[] = {
        {"knight in the middle, both kings far", "1k6/8/8/4n3/8/8/8/2Q4K w - - 0 1", true},
        {"White king beside the knight", "1k6/8/8/4n3/5K2/8/8/2Q5 w - - 0 1", false},
        {"knight near the edge", "1k6/8/8/8/8/8/6n1/2Q4K w - - 0 1", false},
        {"knight near its king", "8/8/2k5/4n3/8/8/8/2Q4K w - - 0 1", false},
        {"Black has a pawn", "1k6/p7/8/4n3/8/8/8/2Q4K w - - 0 1", false},
        {"White has two pieces", "1k6/8/8/4n3/8/8/8/2QB3K w - - 0 1", false},
        {"the White rook on the knight's file", "1k6/8/8/4n3/8/8/8/4R2K w - - 0 1", false},
        {"the White rook off its lines", "1k6/8/8/4n3/8/8/8/3R3K w - - 0 1", true},
        {"Black king in a corner", "7k/8/8/4n3/8/8/8/2Q4K w - - 0 1", false},
    };
    for (const TKnight& c : kKnights) {
        TNode n(c.szFen, 5, 9, SH_CAPTUREKNIGHT);
        EXPECT_EQ(LeavesBlackKnightAlone(n.m_node), c.bReject) << c.szWhat;
        ThreadState(n.m_node).m_nDoubtfulReason = kUntouched;
        const std::uint8_t v = CheckSpecialHeuristicsWithReason(n.m_node);
        if (c.bReject) {
            EXPECT_EQ(v, SHV_REJECT) << c.szWhat;
            EXPECT_EQ(ThreadState(n.m_node).m_nDoubtfulReason, std::int32_t(SH_CAPTUREKNIGHT)) << c.szWhat;
        }
    }
}

// The queen-check block: a second queen check from far away is given up unless White wins the
// queen; a short step in the middle of the board is no such check.
TEST(NodeCheck, RepeatedQueenChecks) {
    struct TQueenCase {
        const char* szWhat;
        const char* szFen;
        const char* aszLine[3];
        bool bReject;
    } const kQueenCases[] = {
        {"check from d1, then from far on d6", "7k/8/8/8/3q4/8/Q7/7K b - - 0 1", {"d4d1", "h1h2", "d1d6"}, true},
        {"the second check a step in the middle", "7k/8/8/8/3q4/8/Q7/7K b - - 0 1", {"d4d1", "h1h2", "d1d2"}, false},
        {"White's queen wins the checking queen", "7k/8/8/8/3q4/Q7/8/7K b - - 0 1", {"d4d1", "h1h2", "d1d6"}, false},
        {"no check two plies up", "7k/8/8/8/3q4/8/Q7/7K b - - 0 1", {"d4c4", "h1g1", "c4c1"}, false},
    };
    for (const TQueenCase& c : kQueenCases) {
        TLine line(c.szFen);
        TChessboard* pNode = nullptr;
        for (const char* szMove : c.aszLine) pNode = &line.Play(szMove);
        ASSERT_TRUE(pNode->IsWhiteInCheck()) << c.szWhat;
        EXPECT_EQ(BreaksQueenCheckLimit(*pNode), c.bReject) << c.szWhat;
        pNode->Heur = SH_DONTLETBLACKQUEENCHECKTWICE;
        ThreadState(*pNode).m_nDoubtfulReason = kUntouched;
        const std::uint8_t v = CheckSpecialHeuristicsWithReason(*pNode);
        EXPECT_EQ(v, c.bReject ? SHV_REJECT : SHV_PASS) << c.szWhat;
        EXPECT_EQ(ThreadState(*pNode).m_nDoubtfulReason,
                  c.bReject ? std::int32_t(SH_DONTLETBLACKQUEENCHECKTWICE) : kUntouched)
            << c.szWhat;
        EXPECT_FALSE(IsBlackQueenCheckingRepeatedly(*pNode)) << c.szWhat;
    }
}

TEST(NodeCheck, WinningTheLastMovedMan) {
    struct TWin {
        const char* szWhat;
        const char* szFen;
        const char* szMove;  // Black's last move
        bool bWins;
    } const kWins[] = {
        {"a pawn takes", "7k/8/8/8/3q4/4P3/K7/8 w - - 0 1", "d8d4", true},
        {"a rook takes", "7k/8/8/8/3q2R1/8/K7/8 w - - 0 1", "d8d4", true},
        {"the queen takes an undefended queen", "7k/8/8/8/3q4/8/K7/3Q4 w - - 0 1", "d8d4", true},
        {"the queen against a knight-defended queen", "7k/8/4n3/8/3q4/8/K7/3Q4 w - - 0 1", "d8d4", false},
        {"nobody takes", "7k/8/8/8/3q4/8/K7/8 w - - 0 1", "d8d4", false},
        {"defended by its king alone, two queens attack", "8/8/8/4k3/3q4/8/K7/3Q2Q1 w - - 0 1", "d8d4", true},
        {"defended by its king alone, one queen attacks", "8/8/8/4k3/3q4/8/K7/3Q4 w - - 0 1", "d8d4", false},
    };
    for (const TWin& c : kWins) {
        TNode n(c.szFen, 5, 9, 0);
        const std::string s = c.szMove;
        n.m_node.m_lastMove = MakeMove((s[0] - 'a') + 8 * (s[1] - '1'), (s[2] - 'a') + 8 * (s[3] - '1'));
        EXPECT_EQ(CanWhiteWinLastMovedMan(n.m_node), c.bWins) << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
