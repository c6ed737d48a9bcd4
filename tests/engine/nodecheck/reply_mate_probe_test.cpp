// The reply-mate probe and its driver: a claim of a plain-chess defence (2) is never wrong, the
// heuristics' own defences stay conditional, the thread state and the node come back as they
// were; the gate's depth rule; the White-move admission; the make-move turning a marked king
// move into the grace bit that later rejects the line.
#include "engine/ordering/replies/reply_mate_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/nodecheck/node_check.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/state/heur_params.h"
#include "engine/search/shortcuts/reply_probe_driver.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/engine/nodecheck/node_fixtures.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using test_nodecheck::TLine;
using test_nodecheck::TNode;
using test_nodecheck::TSnapshot;

// Installs the probe for one test and puts the previous hook back.
class TProbeInstalled {
public:
    TProbeInstalled() : m_fnOld(ReplyMateProbeWhiteHook()) { InstallReplyMateProbe(); }
    ~TProbeInstalled() { SetReplyMateProbeWhite(m_fnOld); }
    TProbeInstalled(const TProbeInstalled&) = delete;
    TProbeInstalled& operator=(const TProbeInstalled&) = delete;

private:
    TReplyProbeWhiteFn m_fnOld;
};

TEST(ReplyMateProbe, NodesWithoutMovesOrReplies) {
    struct TRow {
        const char* szWhat;
        const char* szFen;
        TReplyProbeResult eWant;
    };
    const TRow kRows[] = {
        {"White stalemated", "7k/8/8/8/8/8/2q5/K7 w - - 0 1", PROBE_DEFENCE},
        {"White checkmated", "7k/8/8/8/8/3n4/1q6/K7 w - - 0 1", PROBE_DEFENCE},
        {"Black stalemated", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", PROBE_DEFENCE},
        {"Black checkmated", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", PROBE_NO_DEFENCE},
    };
    TProbeInstalled probe;
    for (const TRow& row : kRows) {
        const bool bBlack = std::string(row.szFen).find(" b ") != std::string::npos;
        TNode n(row.szFen, bBlack ? 4 : 5, 9, 0);
        TChessboard& node = n.m_node;
        const TSnapshot before(node);
        const TReplyProbeResult r = node.WhiteToMove() ? ReplyMateProbeWhite(node, 2) : ReplyMateProbeBlack(node, 1);
        EXPECT_EQ(int(r), int(row.eWant)) << row.szWhat;
        EXPECT_TRUE(before.Same(node)) << row.szWhat;
    }
}

// Under SH_FINDFORCEDMATE the passes look at fewer White moves than the probe's full list: a
// defence the probe finds there is the heuristics' only, never a plain-chess one.
TEST(ReplyMateProbe, HeuristicListsGiveAtMostConditional) {
    TProbeInstalled probe;
    TNode plain("7k/8/8/8/8/8/2q5/K7 w - - 0 1", 5, 9, 0);
    TNode restricted("7k/8/8/8/8/8/2q5/K7 w - - 0 1", 5, 9, SH_FINDFORCEDMATE);
    EXPECT_EQ(ReplyMateProbeWhite(plain.m_node, 2), PROBE_DEFENCE);
    EXPECT_EQ(ReplyMateProbeWhite(restricted.m_node, 2), PROBE_DEFENCE_CONDITIONAL);
}

// The probe proves no mate; the defence it finds is stored only as the heuristics' own: in the
// sub-register of their key, never in the main store, and without heuristics not at all.
TEST(ReplyMateProbe, DefencesStoredOnlyUnderTheHeuristicsKey) {
    TProbeInstalled probe;
    InstallSearchEngine();
    for (const std::uint32_t uHeur : {0u, std::uint32_t(SH_KEEPKINGONTHEEDGE)}) {
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, "8/8/8/4k3/8/8/8/K6R w - - 0 1", 6, sError)) << sError;
        TAggregatedTemporaryChessboardRegister* pReg = problem.EnsureTempRegister();
        ASSERT_NE(pReg, nullptr);
        pReg->SetHashSize(0x4000, false);
        TChessboard& root = *problem.GetPosition();
        // A pass under the heuristics (search type 1): the node check makes Black's replies
        // defences (a rook against a far lone king; the king off the edge).
        root.m_ucSearchType = 1;
        root.Heur = uHeur;
        root.HeurParams = uHeur != 0 ? 5 : 0;
        EXPECT_EQ(ReplyMateProbeWhite(root, 2), PROBE_DEFENCE_CONDITIONAL) << uHeur;
        EXPECT_EQ(pReg->FindResult(root.m_nMoves, root.m_board, 0, 0), kRegisterUnknown) << uHeur;
        EXPECT_EQ(pReg->FindResult(root.m_nMoves, root.m_board, root.Heur, root.HeurParams),
                  uHeur != 0 ? kRegisterDoubtful : kRegisterUnknown)
            << uHeur;
        root.Heur = 0;
        root.HeurParams = 0;
    }
}

// Over the trees below a few positions, with and without heuristics: every 2 the probe gives is
// a position where the reference solver finds no mate within the plies; the node, the probe
// nesting and the scorer nesting come back as they were.
TEST(ReplyMateProbe, PlainDefencesConfirmedByTheReference) {
    const char* const kFens[] = {
        "6k1/5ppp/8/8/8/2b5/3Q4/R6K b - - 0 1",
        "r6k/6p1/7p/1P6/8/8/8/R3K3 b - - 0 1",
        "k7/8/2K5/8/8/8/p7/6RB b - - 0 1",
        "k7/pp6/8/8/8/1p6/p7/6RK b - - 0 1",
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
        "5k2/5P2/4K3/8/8/8/8/8 b - - 0 1",
        "7k/8/8/8/8/1q6/8/K7 b - - 0 1",
        "7k/8/8/8/8/8/1q5P/K7 b - - 0 1",
    };
    TProbeInstalled probe;
    int nProbes = 0, nDefences = 0, nConditional = 0;
    for (const std::uint32_t uHeur : {0u, std::uint32_t(SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK),
                                      std::uint32_t(SH_ASSERTBLACKKINGSURROUNDED | SH_SWEEPINGWHITEROOK)}) {
        for (const char* szFen : kFens) {
            TLine line(szFen, 6, uHeur);
            TChessboard& root = line.m_aNodes[0];
            root.HeurParams = ComputeHeurParams(root);
            TSearchStatePlain& td = ThreadState(root);
            td.m_pRootNode = &root;
            test_nodecheck::WalkBlackReplies(root, 2, [&](TChessboard& white, const TMove&) {
                const TSnapshot before(white);
                const TReplyProbeResult r = ReplyMateProbeDeepening(white, 2, std::uint16_t(white.m_nMoves - 1), false);
                ++nProbes;
                ASSERT_TRUE(before.Same(white)) << szFen;
                ASSERT_EQ(td.m_nReplyProbeNesting, 0);
                ASSERT_EQ(td.m_nReplyScoringNesting, 0);
                if (r == PROBE_DEFENCE) {
                    ++nDefences;
                    ASSERT_FALSE(test::ReferenceWhiteMates(white, (white.m_nMoves + 1) / 2)) << szFen;
                }
                nConditional += r == PROBE_DEFENCE_CONDITIONAL;
            });
        }
    }
    EXPECT_GT(nProbes, 500);
    EXPECT_GT(nDefences, 0);
    std::printf("probes %d, plain defences %d, conditional %d\n", nProbes, nDefences, nConditional);
}

TEST(ReplyMateProbeDriver, DeepeningKeepsTheThreadState) {
    static int s_nCalls = 0;
    static std::uint16_t s_aDepths[8];
    const TReplyProbeWhiteFn fnOld = ReplyMateProbeWhiteHook();
    SetReplyMateProbeWhite([](TChessboard& n, std::uint16_t d) {
        s_aDepths[s_nCalls++ & 7] = d;
        EXPECT_EQ(ThreadState(n).m_nReplyProbeNesting, 1);
        EXPECT_EQ(ThreadState(n).m_pReplyProbeRoot, &n);
        return d == 4 ? PROBE_DEFENCE_CONDITIONAL : PROBE_NO_DEFENCE;
    });
    TNode n("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 11, 15, 0);
    TSearchStatePlain& td = ThreadState(n.m_node);
    s_nCalls = 0;
    EXPECT_EQ(ReplyMateProbeDeepening(n.m_node, 2, 8, false), PROBE_DEFENCE_CONDITIONAL);
    EXPECT_EQ(s_nCalls, 2);
    EXPECT_EQ(s_aDepths[0], 2);
    EXPECT_EQ(s_aDepths[1], 4);
    EXPECT_EQ(td.m_nReplyProbeNesting, 0);
    // Inside a quicker-mate probe, and with a mate in one asked first, nothing runs.
    s_nCalls = 0;
    td.m_nQuickerMateNesting = 1;
    EXPECT_EQ(ReplyMateProbeDeepening(n.m_node, 2, 8, false), PROBE_NO_DEFENCE);
    td.m_nQuickerMateNesting = 0;
    EXPECT_EQ(ReplyMateProbeDeepening(n.m_node, 2, 8, true), PROBE_NO_DEFENCE);  // Ra8 mates
    EXPECT_EQ(s_nCalls, 0);
    // At depth 6 a mate in two ends the deepening before the probe runs.
    TNode two("7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 11, 15, 0);
    s_nCalls = 0;
    EXPECT_EQ(ReplyMateProbeDeepening(two.m_node, 6, 8, false), PROBE_NO_DEFENCE);
    EXPECT_EQ(s_nCalls, 0);
    // The gate: a root below 12 plies, or a node below 10, is never probed.
    TNode shallow("6k1/8/8/8/8/8/8/1R4K1 w - - 0 1", 9, 11, 0);
    EXPECT_EQ(TryReplyMateProbe(shallow.m_node), PROBE_NO_DEFENCE);
    TNode deep("6k1/8/8/8/8/8/8/1R4K1 w - - 0 1", 11, 13, 0);
    EXPECT_EQ(TryReplyMateProbe(deep.m_node), PROBE_NO_DEFENCE);  // the stub answers 0 at depth 2
    EXPECT_EQ(s_nCalls, 1);
    EXPECT_EQ(ThreadState(deep.m_node).m_shReplyProbeDepth, 2);
    SetReplyMateProbeWhite(fnOld);
}

TEST(ReplyMateProbeDriver, LastDepthRule) {
    struct TRow {
        const char* szWhat;
        const char* szFen;
        int nRoot, nPlies;
        bool bBestDefence;
        int nWant;
    };
    const char* kMany = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - - 0 1";
    const char* kRace = "7k/P7/8/8/8/8/p7/K7 w - - 0 1";
    const TRow kRows[] = {
        {"root 13, ten plies left", kMany, 13, 11, false, 2},
        {"root 21, 19 left: c 2, b 3", kMany, 21, 19, false, 4},
        {"root 21, 13 left: one probe move", kMany, 21, 13, false, 2},
        {"root 41, 39 left: the first move after the root's reply", kMany, 41, 39, false, 8},
        {"root 41, 39 left, few men racing to promote", kRace, 41, 39, false, 6},
        {"root 41, 39 left, best defence", kMany, 41, 39, true, 4},
        {"root 41, 35 left", kMany, 41, 35, false, 6},
    };
    for (const TRow& row : kRows) {
        TNode n(row.szFen, row.nPlies, row.nRoot, 0);
        EXPECT_EQ(ReplyProbeLastDepth(n.m_node, row.bBestDefence), row.nWant) << row.szWhat;
    }
}

TEST(WhiteMoveAdmission, BishopOnTheKingDiagonalAndMarkedReplies) {
    struct TRow {
        const char* szWhat;
        const char* szMove;
        std::uint8_t ucStrictEdge;
        bool bWant;
    };
    // Bishop b1 on the diagonal b1-h7 through the Black king on h7 (behind a Black pawn on g6).
    const TRow kRows[] = {
        {"along the diagonal", "b1d3", 1, true},
        {"one step along it", "b1c2", 1, true},
        {"off every diagonal of the king", "b1a2", 1, false},
        {"without the strict edge form", "b1a2", 0, true},
        {"another man", "g1f1", 1, true},
    };
    for (const TRow& row : kRows) {
        TLine line("8/p6k/6p1/8/8/8/8/1B4K1 b - - 0 1", 10, SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL);
        ThreadState(line.m_aNodes[0]).m_bStrictKingOnEdge = row.ucStrictEdge;
        line.Play("a7a6");
        TChessboard& c = line.Play(row.szMove);
        EXPECT_EQ(IsWhiteMoveAdmittedByHeuristics(c), row.bWant) << row.szWhat;
    }
}

TEST(WhiteMoveAdmission, SweepingRookAndSurroundedKing) {
    struct TRow {
        const char* szWhat;
        const char* szFen;  // Black to move
        const char* szBlack;
        const char* szWhite;
        std::uint32_t uHeur;
        bool bWant;
    };
    const TRow kRows[] = {
        {"rook to the eighth behind a seventh-rank pawn, en prise", "4r2k/p7/n7/8/8/8/8/1R4K1 b - - 0 1", "h8g8",
         "b1b8", SH_SWEEPINGWHITEROOK, false},
        {"rook to a safe square, no Black pawn at all", "6k1/8/8/7n/8/8/8/1R4K1 b - - 0 1", "g8h8", "b1b6",
         SH_SWEEPINGWHITEROOK, true},
        {"a king move: nothing to judge", "4r2k/p7/n7/8/8/8/8/1R4K1 b - - 0 1", "h8g8", "g1f2",
         SH_SWEEPINGWHITEROOK, true},
        {"a quiet move leaving the king in the open", "8/8/8/4k3/8/8/8/R5K1 b - - 0 1", "e5e4", "g1h1",
         SH_ASSERTBLACKKINGSURROUNDED, false},
        {"double check: the surround rule lets it pass", "6k1/8/8/4N3/8/8/8/B5K1 b - - 0 1", "g8h8", "e5g6",
         SH_ASSERTBLACKKINGSURROUNDED, true},
        // A single heavy piece counts double beside a pawn that promotes safely; the knight on a6
        // guards the promotion square.
        {"a lone queen beside a pawn that promotes safely", "8/1P6/5Q2/8/8/7k/8/n6K b - - 0 1", "h3g4", "h1g1",
         SH_ASSERTBLACKKINGSURROUNDED, true},
        {"the same with the promotion square guarded", "8/1P6/n4Q2/8/8/7k/8/7K b - - 0 1", "h3g4", "h1g1",
         SH_ASSERTBLACKKINGSURROUNDED, false},
    };
    for (const TRow& row : kRows) {
        TLine line(row.szFen, 10, row.uHeur);
        ThreadState(line.m_aNodes[0]).m_pRootNode = &line.m_aNodes[0];
        line.Play(row.szBlack);
        TChessboard& c = line.Play(row.szWhite);
        const std::uint32_t uHeur = c.Heur;
        EXPECT_EQ(IsWhiteMoveAdmittedByHeuristics(c), row.bWant) << row.szWhat;
        EXPECT_EQ(c.Heur, uHeur) << row.szWhat;
    }
    // A rook capture that Black cannot take back while its king has a flight ends the sweep.
    TLine line("6k1/8/8/1b5n/8/8/8/1R4K1 b - - 0 1", 10, SH_SWEEPINGWHITEROOK);
    ThreadState(line.m_aNodes[0]).m_pRootNode = &line.m_aNodes[0];
    line.Play("g8h8");
    TChessboard& c = line.Play("b1b5");
    EXPECT_TRUE(IsWhiteMoveAdmittedByHeuristics(c));
    EXPECT_EQ(c.Heur & SH_SWEEPINGWHITEROOK, 0u);
}

// A Black king move the node check marked sets the grace bit in the make-move; the lines below
// it are rejected by the edge block once the grace has run out.
TEST(GraceFlag, MarkedKingMoveThenRejected) {
    const auto fnOld = g_heuristicHooks.fnBlackMarkedKingMoveStep;
    g_heuristicHooks.fnBlackMarkedKingMoveStep = nullptr;
    InstallNodeCheckMakeMoveSteps();
    struct TRow {
        const char* szWhat;
        const char* szKingMove;
        std::uint8_t ucStrict;
        bool bMarked, bWantGrace;
    };
    const TRow kRows[] = {
        {"normal form, marked step off the edge", "g8g7", 0, true, true},
        {"normal form, unmarked step off the edge", "g8g7", 0, false, false},
        {"normal form, marked step along the edge", "g8f8", 0, true, false},
        {"strict form, marked step along the edge", "g8f8", 1, true, true},
        {"strict form, marked step into the corner", "g8h8", 1, true, false},
    };
    for (const TRow& row : kRows) {
        TLine line("6k1/8/8/8/8/8/8/R5K1 b - - 0 1", 12, SH_KEEPKINGONTHEEDGE);
        TChessboard& root = line.m_aNodes[0];
        TSearchStatePlain& td = ThreadState(root);
        td.m_pRootNode = &root;
        td.m_bStrictKingOnEdge = row.ucStrict;
        td.m_ucExtEdgeC = 3;
        td.m_shDeferCheckMoves = 2;
        td.m_shDeferCheckPly = 0;
        root.HeurParams = ComputeHeurParams(root);
        TChessboard& child = line.m_aNodes[line.m_nCount++];
        CopyChild(child, root);
        const std::string s = row.szKingMove;
        TMove m = MakeMove((s[0] - 'a') + 8 * (s[1] - '1'), (s[2] - 'a') + 8 * (s[3] - '1'));
        if (row.bMarked) m.m_promotion |= MOVE_MARK_BLACK;
        ASSERT_EQ(MakeBlackMove(child, m, 0), MAKE_DONE) << row.szWhat;
        EXPECT_EQ((child.m_usNodeFlags & NODE_FLAG_BLACK_MARK_8) != 0, row.bWantGrace) << row.szWhat;
        EXPECT_EQ(child.HeurParams, ComputeHeurParams(child)) << row.szWhat;
        EXPECT_EQ(td.m_shDeferCheckPly, row.bWantGrace ? 8 : 0) << row.szWhat;  // 12 plies, two moves
    }
    // The line goes on below the marked reply: tolerated while the grace lasts, then rejected.
    TLine line("6k1/8/8/8/8/8/8/R5K1 b - - 0 1", 12, SH_KEEPKINGONTHEEDGE);
    TChessboard& root = line.m_aNodes[0];
    TSearchStatePlain& td = ThreadState(root);
    td.m_pRootNode = &root;
    td.m_bStrictKingOnEdge = 0;
    td.m_ucExtEdgeC = 3;
    td.m_shDeferCheckMoves = 2;
    root.HeurParams = ComputeHeurParams(root);
    TChessboard& marked = line.m_aNodes[line.m_nCount++];
    CopyChild(marked, root);
    TMove m = MakeMove(62, 54);
    m.m_promotion |= MOVE_MARK_BLACK;
    ASSERT_EQ(MakeBlackMove(marked, m, 0), MAKE_DONE);
    line.Play("a1a2");
    TChessboard& inGrace = line.Play("g7f6");  // 9 plies left, the grace ends at 8
    TMove r1 = inGrace.m_lastMove;
    EXPECT_EQ(CheckKingOnEdgeBlock(inGrace, &r1), TBlockOutcome::Go);
    line.Play("a2a3");
    TChessboard& after = line.Play("f6e5");  // 7 plies left
    TMove r2 = after.m_lastMove;
    EXPECT_EQ(CheckKingOnEdgeBlock(after, &r2), TBlockOutcome::Reject);
    EXPECT_EQ(CheckSpecialHeuristics(after, &r2), SHV_REJECT);
    g_heuristicHooks.fnBlackMarkedKingMoveStep = fnOld;
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The scorer's probe series: the kept replies after the first are probed through the gate, and a
// verdict ends the scoring with its negative; shallow roots, the exhaustive pass and a running
// probe never start it.
TEST(ReplyProbeSeries, VerdictsEndTheScoring) {
    static TReplyProbeResult s_eAnswer = PROBE_NO_DEFENCE;
    static int s_nCalls = 0;
    const TReplyProbeWhiteFn fnOld = ReplyMateProbeWhiteHook();
    SetReplyMateProbeWhite([](TChessboard& n, std::uint16_t) {
        ++s_nCalls;
        if (s_eAnswer == PROBE_REPETITION_OR_STOP) ThreadState(n).m_ashRepetitionPly[n.m_nMoves + 1] = 99;
        return s_eAnswer;
    });
    struct TRow {
        const char* szWhat;
        int nRootPlies, nKept;
        std::uint8_t ucSearchType;
        TReplyProbeResult eAnswer;
        int nWant;
        bool bProbed;
    };
    const TRow kRows[] = {
        {"a conditional defence", 14, 3, 1, PROBE_DEFENCE_CONDITIONAL, -1, true},
        {"a plain defence", 14, 3, 1, PROBE_DEFENCE, -2, true},
        {"a repetition above the node", 14, 3, 1, PROBE_REPETITION_OR_STOP, -3, true},
        {"nothing proved", 14, 3, 1, PROBE_NO_DEFENCE, 0, true},
        {"only one reply kept", 14, 1, 1, PROBE_DEFENCE, 0, false},
        {"root of eleven plies", 11, 3, 1, PROBE_DEFENCE, 0, false},
        {"the exhaustive pass", 14, 3, 2, PROBE_DEFENCE, 0, false},
    };
    for (const TRow& row : kRows) {
        TLine line("7k/8/8/4p3/8/8/8/R5K1 b - - 0 1", 12);
        TChessboard& root = line.m_aNodes[0];
        root.m_nRootMoves = std::uint16_t(row.nRootPlies);
        root.m_ucSearchType = row.ucSearchType;
        TSearchStatePlain& td = ThreadState(root);
        td.m_pRootNode = &root;
        TMove aMoves[kMaxMovesPerNode];
        const int n = GenerateBlackReplyList(root, aMoves);
        ASSERT_GE(n, row.nKept);
        s_eAnswer = row.eAnswer;
        s_nCalls = 0;
        td.m_ashRepetitionPly[12] = 0;
        td.m_ashRepetitionPly[13] = 0;
        EXPECT_EQ(RunReplyProbeSeries(root, row.nKept, aMoves), row.nWant) << row.szWhat;
        EXPECT_EQ(s_nCalls > 0, row.bProbed) << row.szWhat;
        EXPECT_EQ(td.m_nReplyProbeNesting, 0) << row.szWhat;
        if (row.eAnswer == PROBE_REPETITION_OR_STOP && row.bProbed) {
            EXPECT_EQ(td.m_ashRepetitionPly[13], td.m_ashRepetitionPly[12]) << row.szWhat;
        }
    }
    // The model scorer runs the series after its cut.
    TLine line("7k/8/8/4p3/8/8/8/R5K1 b - - 0 1", 12);
    TChessboard& root = line.m_aNodes[0];
    root.m_nRootMoves = 14;
    ThreadState(root).m_pRootNode = &root;
    TMove aMoves[kMaxMovesPerNode];
    const int n = GenerateBlackReplyList(root, aMoves);
    s_eAnswer = PROBE_DEFENCE_CONDITIONAL;
    EXPECT_EQ((ScoreBlackReplies<false, true, false>(root, n, aMoves)), -1);
    s_eAnswer = PROBE_NO_DEFENCE;
    EXPECT_GT((ScoreBlackReplies<false, true, false>(root, n, aMoves)), 0);
    SetReplyMateProbeWhite(fnOld);
}

// The deeper second series: which lines count as forcing (then every kept reply is probed) and
// which replies are probed otherwise.
TEST(ReplyProbeSeries, SecondSeriesForcingLines) {
    struct TRow {
        const char* szWhat;
        const char* szFen;
        std::vector<const char*> vMoves;
        std::uint32_t uHeur;
        bool bEarly;
        bool bWant;
    };
    const TRow kRows[] = {
        {"early, only minor men", "7k/8/8/8/8/8/5B2/K5N1 b - - 0 1", {"h8g8", "f2e3"}, 0, true, true},
        {"early, but a White rook", "7k/8/8/8/8/8/8/R5K1 b - - 0 1", {"h8g8", "a1a2"}, 0, true, false},
        {"Black took a rook", "7k/8/8/8/8/8/1q6/1R4K1 b - - 0 1", {"b2b1", "g1f2"}, 0, false, true},
        {"Black took a pawn", "7k/8/8/8/8/8/1q4P1/R5K1 b - - 0 1", {"b2g2", "g1g2"}, 0, false, false},
        {"Black promoted", "7k/8/8/8/8/8/p7/6RK b - - 0 1", {"a2a1q", "h1h2"}, 0, false, true},
        {"minor mode: a pawn below the king", "8/8/8/3k4/2p5/3P4/8/K1B5 b - - 0 1", {"c4d3", "a1b2"},
         SH_ASSERTBLACKKINGSURROUNDED, false, true},
        {"minor mode: the king too far up", "8/8/3k4/8/2p5/3P4/8/K1B5 b - - 0 1", {"c4d3", "a1b2"},
         SH_ASSERTBLACKKINGSURROUNDED, false, false},
        {"a pawn below the king outside minor mode", "8/8/8/3k4/2p5/3P4/8/K1B5 b - - 0 1", {"c4d3", "a1b2"}, 0,
         false, false},
        {"a capture two moves back, then check", "6k1/8/8/8/8/7K/1q6/1R3R2 b - - 0 1",
         {"b2b1", "f1f8", "g8h7", "h3g3"}, 0, false, true},
        {"a capture two moves back, no check", "6k1/8/8/8/8/7K/1q6/1R3R2 b - - 0 1",
         {"b2b1", "f1e1", "g8h7", "h3g3"}, 0, false, false},
    };
    for (const TRow& row : kRows) {
        TLine line(row.szFen, 20, row.uHeur);
        TChessboard* pNode = &line.m_aNodes[0];
        for (const char* szMove : row.vMoves) pNode = &line.Play(szMove);
        ASSERT_FALSE(pNode->WhiteToMove()) << row.szWhat;
        pNode->m_nRootMoves = std::uint16_t(pNode->m_nMoves + (row.bEarly ? 2 : 10));
        EXPECT_EQ(SecondProbeSeriesForcing(*pNode), row.bWant) << row.szWhat;
    }
}

TEST(ReplyProbeSeries, SecondSeriesProbedReplies) {
    struct TRow {
        const char* szWhat;
        const char* szFen;
        const char* szReply;
        bool bForcing;
        bool bWant;
    };
    const TRow kRows[] = {
        {"takes a rook", "7k/8/8/8/8/8/1q6/1R4K1 b - - 0 1", "b2b1", false, true},
        {"quiet", "7k/8/8/8/8/8/1q6/1R4K1 b - - 0 1", "b2b3", false, false},
        {"quiet in a forcing line", "7k/8/8/8/8/8/1q6/1R4K1 b - - 0 1", "b2b3", true, true},
        {"takes a pawn", "7k/8/8/8/8/8/1q4P1/R5K1 b - - 0 1", "b2g2", false, false},
        {"promotes", "7k/8/8/8/8/8/p7/6RK b - - 0 1", "a2a1q", false, true},
    };
    for (const TRow& row : kRows) {
        TLine line(row.szFen, 20);
        const TChessboard& child = line.Play(row.szReply);
        EXPECT_EQ(SecondProbeSeriesProbesReply(line.m_aNodes[0], child, row.bForcing), row.bWant) << row.szWhat;
    }
}

// The whole series on a scorer's node: the second series probes only above the gate's depths,
// returns its verdict, and stays off in shallow nodes, under the heuristics that bend White's
// play and in a forced-mate pass that does not verify.
TEST(ReplyProbeSeries, SecondSeriesVerdicts) {
    static TReplyProbeResult s_eAnswer = PROBE_NO_DEFENCE;
    static int s_nDeepCalls = 0;
    const TReplyProbeWhiteFn fnOld = ReplyMateProbeWhiteHook();
    // Only the second series goes beyond the gate's last depth.
    SetReplyMateProbeWhite([](TChessboard& n, std::uint16_t d) {
        if (d <= ThreadState(n).m_shReplyProbeDepth) return PROBE_NO_DEFENCE;
        ++s_nDeepCalls;
        return s_eAnswer;
    });
    struct TRow {
        const char* szWhat;
        const char* szFen;
        int nPlies;
        std::uint32_t uHeur;
        std::int8_t nVerify;
        TReplyProbeResult eAnswer;
        int nWant;
        bool bDeep;
    };
    // Few heavy men early in the line: every kept reply is probed.
    const char* const szMinor = "7k/8/8/8/8/8/5B2/K5N1 b - - 0 1";
    const TRow kRows[] = {
        {"a plain defence", szMinor, 16, 0, -1, PROBE_DEFENCE, -2, true},
        {"a conditional defence", szMinor, 16, 0, -1, PROBE_DEFENCE_CONDITIONAL, -1, true},
        {"nothing proved", szMinor, 16, 0, -1, PROBE_NO_DEFENCE, 0, true},
        {"twelve plies", szMinor, 12, 0, -1, PROBE_DEFENCE, 0, false},
        {"a sea-snake search", szMinor, 16, SH_SEASNAKE, -1, PROBE_DEFENCE, 0, false},
        {"forced-mate pass", szMinor, 16, SH_FINDFORCEDMATE, -1, PROBE_DEFENCE, 0, false},
        {"verifying forced-mate pass", szMinor, 16, SH_FINDFORCEDMATE, 1, PROBE_DEFENCE, -2, true},
        {"quiet replies, a White rook", "7k/8/8/8/8/8/8/R5K1 b - - 0 1", 16, 0, -1, PROBE_DEFENCE, 0, false},
    };
    for (const TRow& row : kRows) {
        TLine line(row.szFen, row.nPlies, row.uHeur);
        TChessboard& root = line.m_aNodes[0];
        TSearchStatePlain& td = ThreadState(root);
        td.m_pRootNode = &root;
        td.VerifyHeuristics = row.nVerify;
        TMove aMoves[kMaxMovesPerNode];
        const int n = GenerateBlackReplyList(root, aMoves);
        ASSERT_GE(n, 2) << row.szWhat;
        s_eAnswer = row.eAnswer;
        s_nDeepCalls = 0;
        const TSnapshot before(root);
        EXPECT_EQ(RunReplyProbeSeries(root, n, aMoves), row.nWant) << row.szWhat;
        EXPECT_EQ(s_nDeepCalls > 0, row.bDeep) << row.szWhat;
        EXPECT_EQ(td.m_nReplyProbeNesting, 0) << row.szWhat;
        EXPECT_TRUE(before.Same(root)) << row.szWhat;
    }
    SetReplyMateProbeWhite(fnOld);
}

}  // namespace
}  // namespace tarnwick
