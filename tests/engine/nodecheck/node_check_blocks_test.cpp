// The heuristic blocks of the node check, each with a table of replies that break the heuristic
// and replies that keep it; the node is left byte for byte as it was, and the reply record changes
// at most in its mark bits.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/nodecheck/node_check.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "core/attackers.h"
#include "core/fen.h"
#include "core/predicates.h"
#include "core/safe_moves.h"
#include "engine/state/heur_params.h"
#include "engine/search/hooks/level_search_hooks.h"
#include "engine/search/modes/node_dlfu.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "tests/engine/nodecheck/node_fixtures.h"
#include "tests/support/reference_solver.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

using test_nodecheck::TSnapshot;

using test_nodecheck::TLine;
using test_nodecheck::TNode;

constexpr std::int32_t kUntouched = 12345;

// The node bytes before a block, to compare after it.
// Runs both forms of the whole check on the node after the reply; returns the verdict of the plain
// form after checking that the recording form agrees and stores its reason only.
std::uint8_t CheckBothForms(TChessboard& node, TMove& reply, std::int32_t& nReason, const std::string& sWhat) {
    TSearchStatePlain& td = ThreadState(node);
    td.m_nDoubtfulReason = kUntouched;
    const std::uint8_t ucNesting = td.m_nSpecialHeuristicsCheckNesting;
    TMove plainReply = reply;
    const TSnapshot before(node);
    const std::uint8_t v = CheckSpecialHeuristics(node, &plainReply);
    EXPECT_EQ(td.m_nDoubtfulReason, kUntouched) << sWhat;
    EXPECT_TRUE(before.Same(node)) << sWhat << ": the plain form changed the node";
    const std::uint8_t w = CheckSpecialHeuristicsWithReason(node, &reply);
    EXPECT_TRUE(before.Same(node)) << sWhat << ": the recording form changed the node";
    EXPECT_EQ(v, w) << sWhat;
    EXPECT_EQ(plainReply.m_promotion, reply.m_promotion) << sWhat;
    EXPECT_EQ(td.m_nSpecialHeuristicsCheckNesting, ucNesting) << sWhat;
    nReason = td.m_nDoubtfulReason;
    return v;
}

struct TReplyCase {
    const char* szWhat;
    const char* szFen;  // Black to move
    const char* szReply;
    std::uint8_t ucVerdict;
    std::int32_t nReason;
};

TMove ReplyOf(const char* sz) { return MakeMove(Square(sz), Square(sz + 2)); }

// Plays the reply under the heuristic and returns the node after it.
TChessboard& PlayReply(TLine& line, const char* szReply) { return line.Play(szReply); }

TEST(NodeCheckBlocks, SaveQueenOrRook) {
    const TReplyCase kCases[] = {
        {"the queen is taken and nothing mates", "k7/8/8/3r4/8/8/7K/3Q4 b - - 0 1", "d5d1", SHV_REJECT,
         std::int32_t(SH_SAVEQUEENROOK)},
        {"a knight is taken", "k7/8/8/3r4/8/8/7K/3N2Q1 b - - 0 1", "d5d1", SHV_PASS, kUntouched},
        {"the queen is taken, Ra8 mates on the back rank", "6k1/5ppp/8/8/8/2b5/3Q4/R6K b - - 0 1", "c3d2", SHV_PASS,
         kUntouched},
        {"a rook is taken while White keeps its queen", "k7/8/8/3r4/8/8/7K/3R2Q1 b - - 0 1", "d5d1", SHV_PASS,
         kUntouched},
        {"the rook is taken, White has no queen", "k7/8/8/3r4/8/8/7K/3R2B1 b - - 0 1", "d5d1", SHV_REJECT,
         std::int32_t(SH_SAVEQUEENROOK)},
    };
    for (const TReplyCase& c : kCases) {
        TLine line(c.szFen, 8, SH_SAVEQUEENROOK);
        TChessboard& node = PlayReply(line, c.szReply);
        TMove reply = ReplyOf(c.szReply);
        std::int32_t nReason = 0;
        EXPECT_EQ(CheckBothForms(node, reply, nReason, c.szWhat), c.ucVerdict) << c.szWhat;
        EXPECT_EQ(nReason, c.nReason) << c.szWhat;
        EXPECT_EQ(reply.m_promotion, 0) << c.szWhat;
        if (std::string(c.szWhat).find("Ra8") != std::string::npos) {
            EXPECT_TRUE(test::ReferenceWhiteMates(node, 1)) << "a pass rests on a real mate";
        }
    }
    // With the guard's ply limit the loss is still refused when no quick mate, no recapture and
    // no promoting pawn makes up for it (the king has three flights, so the mate probes do not
    // even run).
    TLine line("k7/8/8/3r4/8/8/7K/3Q4 b - - 0 1", 8, SH_SAVEQUEENROOK);
    TChessboard& node = PlayReply(line, "d5d1");
    ThreadState(node).m_bSaveQueenRookOption = 1;
    const TSnapshot before(node);
    EXPECT_EQ(CheckSaveQueenRookBlock(node), TBlockOutcome::Reject);
    EXPECT_TRUE(before.Same(node));
    EXPECT_EQ(node.m_pParent->Heur & SH_SAVEQUEENROOK, SH_SAVEQUEENROOK);
}

// The grace of the save-queen/rook guard: a loss White answers at once is marked on the reply and
// turns into the "accepted for good" bit below it; a running grace is judged against the ply
// limit of the thread.
TEST(NodeCheckBlocks, SaveQueenOrRookGrace) {
    const auto fnOldKing = g_heuristicHooks.fnBlackMarkedKingMoveStep;
    const auto fnOldCapture = g_heuristicHooks.fnBlackMarkedCaptureStep;
    g_heuristicHooks.fnBlackMarkedKingMoveStep = nullptr;
    g_heuristicHooks.fnBlackMarkedCaptureStep = nullptr;
    InstallNodeCheckMakeMoveSteps();

    struct TAnswer {
        const char* szWhat;
        const char* szFen;  // Black to move; d5d1 takes the White queen
        bool bAnswered;
    } const kAnswers[] = {
        {"the rook on a1 takes back", "8/8/8/3r4/4k3/8/7K/R2Q4 b - - 0 1", true},
        {"the king takes back on an unguarded square", "8/8/8/3r4/4k3/8/8/3QK3 b - - 0 1", true},
        {"the king may not take back a guarded rook", "8/8/8/3r4/3rk3/8/8/3QK3 b - - 0 1", false},
        {"nothing takes back", "8/8/8/3r4/4k3/8/7K/3Q4 b - - 0 1", false},
    };
    for (const TAnswer& c : kAnswers) {
        TLine line(c.szFen, 8, SH_SAVEQUEENROOK);
        TChessboard& node = PlayReply(line, "d5d1");
        TSearchStatePlain& td = ThreadState(node);
        td.m_bSaveQueenRookOption = 1;
        td.m_shSaveQueenRookGracePly = 77;
        TMove reply = ReplyOf("d5d1");
        EXPECT_EQ(IsPieceLossAnswered(node), c.bAnswered) << c.szWhat;
        EXPECT_EQ(CheckSaveQueenRookBlock(node, &reply), c.bAnswered ? TBlockOutcome::Go : TBlockOutcome::Reject)
            << c.szWhat;
        EXPECT_EQ((reply.m_promotion & MOVE_MARK_BLACK) != 0, c.bAnswered) << c.szWhat;
        EXPECT_EQ(td.m_shSaveQueenRookGracePly, c.bAnswered ? 0 : 77) << c.szWhat;
        if (!c.bAnswered) continue;
        // The make-move turns the mark into the bit of a loss accepted for good, and the
        // heuristic's parameters see it.
        TChessboard& parent = *node.m_pParent;
        TChessboard child;
        CopyChild(child, parent);
        ASSERT_NE(MakeBlackMove(child, reply, 0), MAKE_REFUSED) << c.szWhat;
        EXPECT_EQ(child.m_usNodeFlags & (NODE_FLAG_BLACK_MARK_5 | NODE_FLAG_BLACK_MARK_6), NODE_FLAG_BLACK_MARK_6)
            << c.szWhat;
        // With a limit still set the same mark opens a running grace instead.
        td.m_shSaveQueenRookGracePly = 5;
        TChessboard running;
        CopyChild(running, parent);
        ASSERT_NE(MakeBlackMove(running, reply, 0), MAKE_REFUSED) << c.szWhat;
        EXPECT_EQ(running.m_usNodeFlags & (NODE_FLAG_BLACK_MARK_5 | NODE_FLAG_BLACK_MARK_6), NODE_FLAG_BLACK_MARK_5)
            << c.szWhat;
        EXPECT_NE(running.HeurParams, node.HeurParams) << c.szWhat;
    }
    // Without the heuristic, or without the mark, the make-move leaves the flag word alone.
    {
        TLine line("8/8/8/3r4/4k3/8/7K/R2Q4 b - - 0 1", 8, 0);
        TChessboard child;
        CopyChild(child, line.m_aNodes[0]);
        TMove m = ReplyOf("d5d1");
        m.m_promotion |= MOVE_MARK_BLACK;
        ASSERT_NE(MakeBlackMove(child, m, 0), MAKE_REFUSED);
        EXPECT_EQ(child.m_usNodeFlags & (NODE_FLAG_BLACK_MARK_5 | NODE_FLAG_BLACK_MARK_6), 0);
    }

    // A running grace after a quiet reply (7 plies left): the limit G decides.
    struct TRunning {
        const char* szWhat;
        const char* szFen;
        int nLimit;
        bool bLostRook;
        TBlockOutcome eOutcome;
        bool bWithdrawn;
    } const kRunning[] = {
        {"still within the grace", "k7/8/8/8/8/8/7K/6B1 b - - 0 1", 7, false, TBlockOutcome::Go, false},
        {"ran out one ply ago", "k7/8/8/8/8/8/7K/6B1 b - - 0 1", 8, false, TBlockOutcome::Reject, false},
        {"ran out two plies ago", "k7/8/8/8/8/8/7K/6B1 b - - 0 1", 9, false, TBlockOutcome::Reject, false},
        {"three plies past: withdrawn", "k7/8/8/8/8/8/7K/6B1 b - - 0 1", 10, false, TBlockOutcome::Go, true},
        {"a lost rook replaced by a rook", "k7/8/8/8/8/8/7K/6R1 b - - 0 1", 8, true, TBlockOutcome::Go, false},
        {"a lost queen is not replaced by a rook", "k7/8/8/8/8/8/7K/6R1 b - - 0 1", 8, false, TBlockOutcome::Reject,
         false},
        {"a lost queen replaced by a queen", "k7/8/8/8/8/8/7K/6Q1 b - - 0 1", 8, false, TBlockOutcome::Go, false},
    };
    for (const TRunning& c : kRunning) {
        TLine line(c.szFen, 8, SH_SAVEQUEENROOK);
        line.m_aNodes[0].m_usNodeFlags |= NODE_FLAG_BLACK_MARK_5;
        TChessboard& node = PlayReply(line, "a8b8");
        TSearchStatePlain& td = ThreadState(node);
        td.m_bSaveQueenRookOption = 1;
        td.m_shSaveQueenRookGracePly = std::uint16_t(c.nLimit);
        td.m_bSaveQueenRookLostRook = c.bLostRook ? 1 : 0;
        ASSERT_EQ(node.m_nMoves, 7);
        ASSERT_NE(node.m_usNodeFlags & NODE_FLAG_BLACK_MARK_5, 0) << "the flag word is inherited";
        EXPECT_EQ(CheckSaveQueenRookBlock(node), c.eOutcome) << c.szWhat;
        EXPECT_EQ((node.m_usNodeFlags & NODE_FLAG_BLACK_MARK_5) == 0, c.bWithdrawn) << c.szWhat;
        EXPECT_EQ((node.m_pParent->m_usNodeFlags & NODE_FLAG_BLACK_MARK_5) == 0, c.bWithdrawn) << c.szWhat;
        if (c.bWithdrawn) {
            EXPECT_EQ(node.HeurParams, ComputeHeurParams(node)) << c.szWhat;
        }
    }
    g_heuristicHooks.fnBlackMarkedKingMoveStep = fnOldKing;
    g_heuristicHooks.fnBlackMarkedCaptureStep = fnOldCapture;
}

TEST(NodeCheckBlocks, SafePromotionAndPawnRace) {
    struct TPromotion {
        const char* szWhat;
        const char* szFen;
        bool bSafe;
    } const kPromotions[] = {
        {"a free push", "7k/P5p1/7p/8/8/8/8/K2Q4 w - - 0 1", true},
        {"the promotion square held by a rook", "3r3k/P5p1/7p/8/8/8/8/K2Q4 w - - 0 1", false},
        {"held by a rook, guarded by a second pawn", "3r3k/PP4p1/7p/8/8/8/8/K2Q4 w - - 0 1", true},
        {"a capture onto the eighth rank", "1r5k/P5p1/7p/8/8/8/8/K2Q4 w - - 0 1", true},
        {"the Black king next to the square", "k7/1P6/8/8/8/8/8/K7 w - - 0 1", false},
        {"the White king guards the square", "k7/1PK5/8/8/8/8/8/8 w - - 0 1", true},
        {"no pawn on the seventh rank", "7k/8/P7/8/8/8/8/K2Q4 w - - 0 1", false},
        {"the pawn pinned along its rank", "4k3/r1P4K/8/8/8/8/8/8 w - - 0 1", false},
    };
    // The plain form asks only whether some Black man other than the king sees the square with
    // the pawn lifted: no second guard excuses it, no pin of either side counts.
    const TPromotion kPlain[] = {
        {"a free push", "7k/P5p1/7p/8/8/8/8/K2Q4 w - - 0 1", true},
        {"held by a rook, guarded by a second pawn", "3r3k/PP4p1/7p/8/8/8/8/K2Q4 w - - 0 1", false},
        {"the White king guards the square next to the Black king", "k7/1PK5/8/8/8/8/8/8 w - - 0 1", false},
        {"the pawn pinned along its rank", "4k3/r1P4K/8/8/8/8/8/8 w - - 0 1", true},
        {"a pinned Black knight still guards the square", "4k3/1P1n4/8/1B6/8/8/8/K7 w - - 0 1", false},
        {"the same without the knight", "4k3/1P6/8/1B6/8/8/8/K7 w - - 0 1", true},
        {"a rook behind the pawn sees the square once it has moved", "7k/2P5/8/8/8/8/8/K1r5 w - - 0 1", false},
        {"the edge pawn blocked, its only capture free", "nb5k/P7/8/8/8/8/8/K7 w - - 0 1", true},
        {"the edge pawn blocked, nothing to take", "n6k/P7/8/8/8/8/8/K7 w - - 0 1", false},
    };
    const auto Check = [](const auto& aRows, bool (*fnTest)(TChessboard&) noexcept) {
        for (const TPromotion& c : aRows) {
            TNode n(c.szFen, 5, 9, 0);
            const TSnapshot before(n.m_node);
            EXPECT_EQ(fnTest(n.m_node), c.bSafe) << c.szWhat;
            EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat;
        }
    };
    Check(kPromotions, &HasSafeWhitePromotion);
    Check(kPlain, &HasWhitePawnWithSafePromotion);
    struct TRace {
        const char* szWhat;
        const char* szFen;
        int nPlies;
        bool bWins;
    } const kRaces[] = {
        {"bare king, pawn three moves away, three moves left", "8/8/8/P7/8/8/8/KRB4k w - - 0 1", 5, true},
        {"bare king, pawn three moves away, two moves left", "8/8/8/P7/8/8/8/KRB4k w - - 0 1", 3, false},
        {"one piece only", "8/8/8/P7/8/8/8/KR5k w - - 0 1", 5, false},
        {"the lone Black knight is taken", "8/8/8/P7/8/8/1n6/KRB4k w - - 0 1", 7, true},
        {"two Black men", "8/8/8/P7/8/8/1n5p/KRB4k w - - 0 1", 7, false},
    };
    for (const TRace& c : kRaces) {
        TNode n(c.szFen, c.nPlies, 9, 0);
        EXPECT_EQ(CanWhiteWinPawnRace(n.m_node), c.bWins) << c.szWhat;
    }
}

TEST(NodeCheckBlocks, KingsNearAndNearCorner) {
    struct TKings {
        const char* szWhat;
        const char* szFen;
        int nPlies;
        TBlockOutcome eOutcome;
    } const kKings[] = {
        {"kings three apart, two moves left", "8/8/8/8/4k3/8/P7/4K3 w - - 0 1", 3, TBlockOutcome::Go},
        {"kings four apart, two moves left, a free king", "8/8/8/4k3/8/8/P7/4K3 w - - 0 1", 3, TBlockOutcome::Reject},
        {"kings four apart, three moves left", "8/8/8/4k3/8/8/P7/4K3 w - - 0 1", 5, TBlockOutcome::Go},
        {"far, king in the corner, back-rank mate", "7k/6pp/8/8/8/8/8/K2Q4 w - - 0 1", 3, TBlockOutcome::Pass},
        {"far, king in the corner, no mate", "7k/6p1/7p/8/8/8/8/K2Q4 w - - 0 1", 3, TBlockOutcome::Reject},
        {"the flight test comes before the mate", "6k1/5ppp/8/8/8/8/8/K2Q4 w - - 0 1", 3, TBlockOutcome::Reject},
        {"a safe promotion excuses the queen", "7k/P5p1/7p/8/8/8/8/K2Q4 w - - 0 1", 3, TBlockOutcome::Go},
        {"a promotion Black takes back does not", "3r3k/P5p1/7p/8/8/8/8/K2Q4 w - - 0 1", 3, TBlockOutcome::Reject},
        {"a rook and a queen: not this block's force", "7k/6p1/7p/8/8/8/8/KR1Q4 w - - 0 1", 3, TBlockOutcome::Go},
        {"queen against a rook beside its corner king", "6rk/8/8/8/8/8/8/K2Q4 w - - 0 1", 3, TBlockOutcome::Go},
        {"queen against a rook beside its edge king, no mate", "5r1k/6p1/8/8/8/8/8/K2Q4 w - - 0 1", 3,
         TBlockOutcome::Reject},
    };
    for (const TKings& c : kKings) {
        TNode n(c.szFen, c.nPlies, 9, SH_AREKINGSNEAR);
        const TSnapshot before(n.m_node);
        EXPECT_EQ(CheckKingsNearBlock(n.m_node), c.eOutcome) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat;
        if (c.eOutcome == TBlockOutcome::Pass) {
            EXPECT_TRUE(test::ReferenceWhiteMates(n.m_node, 1)) << c.szWhat;
        }
    }
    // Right after a promotion the block rests.
    TNode promoted("7k/6p1/7p/8/8/8/8/K2Q4 w - - 0 1", 3, 9, SH_AREKINGSNEAR);
    promoted.m_parent.m_lastMove = MakeMove(Square("d7"), Square("d8"), FIG_QUEEN);
    EXPECT_EQ(CheckKingsNearBlock(promoted.m_node), TBlockOutcome::Go);

    // Through the whole check: the heuristic's bit is the reason, and a mate passes outright.
    TNode far("8/8/8/4k3/8/8/P7/4K3 w - - 0 1", 3, 9, SH_AREKINGSNEAR);
    ThreadState(far.m_node).m_nDoubtfulReason = kUntouched;
    EXPECT_EQ(CheckSpecialHeuristicsWithReason(far.m_node), SHV_REJECT);
    EXPECT_EQ(ThreadState(far.m_node).m_nDoubtfulReason, std::int32_t(SH_AREKINGSNEAR));
    TNode mate("7k/6pp/8/8/8/8/8/K2Q4 w - - 0 1", 3, 9, SH_AREKINGSNEAR);
    EXPECT_EQ(CheckSpecialHeuristics(mate.m_node), SHV_PASS);

    struct TCorner {
        const char* szFen;
        int nLimit;
        bool bReject;
    } const kCorners[] = {
        {"8/8/8/8/8/8/2k5/7K w - - 0 1", 3, false},  // c2: 2 + 1
        {"8/8/8/8/8/2k5/8/7K w - - 0 1", 3, true},   // c3: 2 + 2
        {"8/8/8/8/8/8/1k6/7K w - - 0 1", -1, false}, // b2 within the 2 by 2 box
        {"8/8/8/8/8/1k6/8/7K w - - 0 1", -1, true},  // b3
        {"8/8/8/8/8/8/6k1/K7 w - - 0 1", -1, false}, // g2, the h1 corner
    };
    for (const TCorner& c : kCorners) {
        TNode n(c.szFen, 5, 9, SH_KEEPKINGNEARCORNER);
        ThreadState(n.m_node).m_cNearCornerLimit = std::int8_t(c.nLimit);
        EXPECT_EQ(CheckKingNearCornerBlock(n.m_node), c.bReject ? TBlockOutcome::Reject : TBlockOutcome::Go)
            << c.szFen << " limit " << c.nLimit;
    }
    // A mate in one (Rh8) keeps a king outside the zone; the later blocks still judge the node.
    TNode mated("3k4/8/3K4/8/8/8/8/7R w - - 0 1", 5, 9, SH_KEEPKINGNEARCORNER);
    ThreadState(mated.m_node).m_cNearCornerLimit = 1;
    EXPECT_EQ(CheckKingNearCornerBlock(mated.m_node), TBlockOutcome::Go);
}

// The unblocking block, in both forms of the guard list.
TEST(NodeCheckBlocks, GuardedFiguresStayShutIn) {
    struct TGuard {
        const char* szWhat;
        const char* szFen;  // Black to move; the guarded man stands on szGuard
        const char* szGuard;
        const char* szReply;
        bool bTracking;
        TBlockOutcome eOutcome;
        bool bMarked;
    } const kGuards[] = {
        {"tracking: one step from home", "r6k/6p1/7p/8/8/8/8/R3K3 b - - 0 1", "a8", "a8a7", true, TBlockOutcome::Go,
         false},
        {"tracking: two steps, onto a square a White pawn takes", "r6k/6p1/7p/1P6/8/8/8/R3K3 b - - 0 1", "a8", "a8a6",
         true, TBlockOutcome::Go, true},
        {"tracking: onto a square White does not reach", "r6k/6p1/7p/8/8/8/8/R3K3 b - - 0 1", "a8", "a8d8", true,
         TBlockOutcome::Reject, false},
        {"tracking: another man moves", "r6k/6p1/7p/8/8/8/8/R3K3 b - - 0 1", "a8", "h8h7", true, TBlockOutcome::Go,
         false},
        {"home: out onto a square White holds", "r6k/6p1/7p/8/8/8/8/R3K3 b - - 0 1", "a8", "a8a5", false,
         TBlockOutcome::Go, false},
        {"home: out, taking a bishop", "r6k/6p1/7p/8/B7/8/8/R3K3 b - - 0 1", "a8", "a8a4", false,
         TBlockOutcome::Reject, false},
        {"home: out onto a square White does not reach", "r6k/6p1/7p/8/8/8/8/R3K3 b - - 0 1", "a8", "a8d8", false,
         TBlockOutcome::Reject, false},
        {"home: out onto a square White does not reach, Re8 mates", "r5k1/5ppp/8/8/8/8/8/4RK2 b - - 0 1", "a8", "a8a5",
         false, TBlockOutcome::Pass, false},
        {"no White piece, the pawn far from promotion", "r6k/6p1/7p/8/8/8/P7/4K3 b - - 0 1", "a8", "h8g8", true,
         TBlockOutcome::Reject, false},
        {"no White piece and no pawn", "r6k/6p1/7p/8/8/8/8/4K3 b - - 0 1", "a8", "h8g8", true,
         TBlockOutcome::Reject, false},
        {"no White piece, a pawn on the sixth rank", "r6k/6p1/P6p/8/8/8/8/4K3 b - - 0 1", "a8", "h8g8", true,
         TBlockOutcome::Go, false},
    };
    for (const TGuard& c : kGuards) {
        TLine line(c.szFen, 8, SH_FINDFORCEDMATE);
        const std::uint8_t aSquares[1] = {std::uint8_t(Square(c.szGuard))};
        line.m_aNodes[0].m_ucSearchType = 1;
        SetDLFUSquares(line.m_aNodes[0], 1, aSquares);
        TSearchStatePlain& td = ThreadState(line.m_aNodes[0]);
        td.m_DLFU.m_aucOrigins[0] = aSquares[0];
        td.m_DLFU.m_bEff = c.bTracking ? 1 : 0;
        TChessboard& node = PlayReply(line, c.szReply);
        ASSERT_NE(node.Heur & SH_DONTLETFIGUREUNBLOCK, 0u) << c.szWhat;
        TMove reply = ReplyOf(c.szReply);
        bool bDoubtful = false;
        const TSnapshot before(node);
        EXPECT_EQ(CheckUnblockBlock(node, &reply, bDoubtful), c.eOutcome) << c.szWhat;
        EXPECT_TRUE(before.Same(node)) << c.szWhat;
        EXPECT_EQ((reply.m_promotion & MOVE_MARK_WHITE) != 0, c.bMarked) << c.szWhat;
        EXPECT_EQ(reply.m_promotion & ~MOVE_MARK_WHITE, 0) << c.szWhat;
        EXPECT_FALSE(bDoubtful) << c.szWhat;
        // The whole check: a rejection carries the heuristic's bit.
        TMove again = ReplyOf(c.szReply);
        std::int32_t nReason = 0;
        const std::uint8_t v = CheckBothForms(node, again, nReason, c.szWhat);
        if (c.eOutcome == TBlockOutcome::Reject) {
            EXPECT_EQ(v, SHV_REJECT) << c.szWhat;
            EXPECT_EQ(nReason, std::int32_t(SH_DONTLETFIGUREUNBLOCK)) << c.szWhat;
        } else {
            EXPECT_NE(nReason, std::int32_t(SH_DONTLETFIGUREUNBLOCK)) << c.szWhat;
        }
    }
}

// The exception list (the extra men the root analysis of the king's area asked to keep shut in):
// under its flag such a guarded rook that stood next to its home two plies ago may step off
// again. The rook goes a8-a7, White waits, then a7-d7, a square White does not reach.
TEST(NodeCheckBlocks, ExceptionListLetsAGuardedRookStepOffAgain) {
    struct TCase {
        const char* szWhat;
        bool bListed;
        bool bFlag;
        TBlockOutcome eOutcome;
    } const kCases[] = {
        {"home listed, flag set", true, true, TBlockOutcome::Go},
        {"home listed, flag clear", true, false, TBlockOutcome::Reject},
        {"home not listed, flag set", false, true, TBlockOutcome::Reject},
    };
    for (const TCase& c : kCases) {
        TLine line("r6k/6p1/7p/8/8/8/8/R3K3 b - - 0 1", 8, SH_FINDFORCEDMATE);
        const std::uint8_t aSquares[1] = {std::uint8_t(Square("a8"))};
        line.m_aNodes[0].m_ucSearchType = 1;
        SetDLFUSquares(line.m_aNodes[0], 1, aSquares);
        TSearchStatePlain& td = ThreadState(line.m_aNodes[0]);
        td.m_DLFU.m_aucOrigins[0] = aSquares[0];
        td.m_DLFU.m_bEff = 1;
        td.m_ExtraDLFU.Clear();
        if (c.bListed) td.m_ExtraDLFU.Add(aSquares[0]);
        td.m_bExtraDLFU = c.bFlag ? 1 : 0;
        line.Play("a8a7");
        line.Play("e1e2");
        TChessboard& node = line.Play("a7d7");
        ASSERT_EQ(node.DLFUSquares[0], Square("d7")) << c.szWhat;
        TMove reply = ReplyOf("a7d7");
        bool bDoubtful = false;
        const TSnapshot before(node);
        EXPECT_EQ(CheckUnblockBlock(node, &reply, bDoubtful), c.eOutcome) << c.szWhat;
        EXPECT_TRUE(before.Same(node)) << c.szWhat;
        EXPECT_EQ(reply.m_promotion, 0) << c.szWhat;
    }
}

// After a failed probe, a guarded bishop of the exception list that left a square bearing on the
// Black king's zone (h7, beside g8) for one that does not (e4) is excused when the king has at
// most one flight, White guards the zone twice, has a check Black cannot take and the short level
// search mates within four White moves. The level search here is a stand-in that claims a mate,
// so the rows show the test's own gates.
TEST(NodeCheckBlocks, ExceptionListExcusesAMoveOutOfTheKingsZone) {
    static int s_nLevelDepth = 0;
    const TLevelSearchHooks saved = LevelSearchHooks();
    struct TRestore {
        TLevelSearchHooks m_saved;
        ~TRestore() { SetLevelSearchHooks(m_saved); }
    } restore{saved};
    const TLevelSearchFn fnClaimsMate = [](TChessboard&, std::uint16_t nDepth) -> TSearchResult {
        s_nLevelDepth = nDepth;
        return RESULT_MATE;
    };
    struct TCase {
        const char* szWhat;
        bool bListed;
        bool bLevelSearch;
        TBlockOutcome eOutcome;
    } const kCases[] = {
        {"listed, the level search mates", true, true, TBlockOutcome::Go},
        {"listed, no level search", true, false, TBlockOutcome::Reject},
        {"not listed", false, true, TBlockOutcome::Reject},
    };
    for (const TCase& c : kCases) {
        TLevelSearchHooks hooks = saved;
        hooks.m_fnNodeCheckShort = c.bLevelSearch ? fnClaimsMate : nullptr;
        SetLevelSearchHooks(hooks);
        s_nLevelDepth = 0;
        TLine line("5k2/3R3b/5p2/8/7N/8/6R1/K7 b - - 0 1", 8, SH_FINDFORCEDMATE);
        const std::uint8_t aSquares[1] = {std::uint8_t(Square("h7"))};
        line.m_aNodes[0].m_ucSearchType = 1;
        SetDLFUSquares(line.m_aNodes[0], 1, aSquares);
        TSearchStatePlain& td = ThreadState(line.m_aNodes[0]);
        td.m_DLFU.m_aucOrigins[0] = aSquares[0];
        td.m_DLFU.m_bEff = 1;
        td.m_ExtraDLFU.Clear();
        if (c.bListed) td.m_ExtraDLFU.Add(aSquares[0]);
        TChessboard& node = PlayReply(line, "h7e4");
        TMove reply = ReplyOf("h7e4");
        bool bDoubtful = false;
        const TSnapshot before(node);
        EXPECT_EQ(CheckUnblockBlock(node, &reply, bDoubtful), c.eOutcome) << c.szWhat;
        EXPECT_TRUE(before.Same(node)) << c.szWhat;
        EXPECT_FALSE(bDoubtful) << c.szWhat;
        EXPECT_EQ(s_nLevelDepth, c.bListed && c.bLevelSearch ? 4 : 0) << c.szWhat;
    }
}

// A guarded knight that was the only defender of the key White figure's shield (the rook d1
// behind the bishop d3) steps into the figure's line between shield and king: it came to block,
// not to get out, and is excused. Where that reading fails, the move lands on a square White's
// pawn attacks and is marked.
TEST(NodeCheckBlocks, UnblockKnightThatShieldsTheKeyLineIsExcused) {
    struct TCase {
        const char* szWhat;
        const char* szFen;  // Black to move
        bool bKeyFigure;
        bool bMarked;
    } const kCases[] = {
        {"sole defender steps into the line", "8/3k4/8/8/1n2P3/3b4/8/3R3K b - - 0 1", true, false},
        {"without the key figure", "8/3k4/8/8/1n2P3/3b4/8/3R3K b - - 0 1", false, true},
        {"a pawn defends the shield too", "8/3k4/8/8/1np1P3/3b4/8/3R3K b - - 0 1", true, true},
        {"another man between the knight and the king", "8/3k4/3p4/8/1n2P3/3b4/8/3R3K b - - 0 1", true, true},
        {"the figure has left its square", "8/3k4/8/8/1n2P3/3b4/8/2R4K b - - 0 1", true, true},
    };
    for (const TCase& c : kCases) {
        TLine line(c.szFen, 8, SH_FINDFORCEDMATE);
        TChessboard& root = line.m_aNodes[0];
        root.m_ucSearchType = 1;
        const std::uint8_t aSquares[1] = {std::uint8_t(Square("b4"))};
        SetDLFUSquares(root, 1, aSquares);
        TSearchStatePlain& td = ThreadState(root);
        td.m_DLFU.m_aucOrigins[0] = aSquares[0];
        td.m_DLFU.m_bEff = 1;
        td.m_cKeyFigureSquare = std::uint8_t(Square("d1"));
        td.m_ucKeyShieldSquare = std::uint8_t(Square("d3"));
        if (c.bKeyFigure) root.Heur |= SH_KEYWHITEFIGURE;
        else root.Heur &= ~SH_KEYWHITEFIGURE;
        TChessboard& node = line.Play("b4d5");
        ASSERT_EQ(node.DLFUSquares[0], Square("d5")) << c.szWhat;
        TMove reply = ReplyOf("b4d5");
        bool bDoubtful = false;
        const TSnapshot before(node);
        EXPECT_EQ(CheckUnblockBlock(node, &reply, bDoubtful), TBlockOutcome::Go) << c.szWhat;
        EXPECT_TRUE(before.Same(node)) << c.szWhat;
        EXPECT_EQ((reply.m_promotion & MOVE_MARK_WHITE) != 0, c.bMarked) << c.szWhat;
    }
}

// Once every Black rook and queen is listed and cannot move, White is a piece up and its queen
// faces a king on the edge, a guarded bishop that gets out is excused; after a quiet White move
// the bishop is no longer followed in the other replies (its entry in the node above is dropped),
// after a White capture it still is. Where the rule does not hold, the bishop lands on a square
// White's pawn attacks and is marked.
TEST(NodeCheckBlocks, UnblockLesserManExcusedOnceHeavyPiecesAreShutIn) {
    struct TCase {
        const char* szWhat;
        const char* szFen;  // Black to move
        const char* szWhite;
        int nWon;           // pieces White won before the root
        bool bMarked;
        bool bDropped;
    } const kCases[] = {
        {"rook shut in, White a piece up, quiet move", "rn3b1k/p5pp/8/8/1P6/8/3R4/3Q2K1 b - - 0 1", "g1f1", 1, false, true},
        {"rook shut in, White just took a pawn", "rn3b1k/p5pp/8/3p4/1P6/8/3R4/3Q2K1 b - - 0 1", "d2d5", 1, false, false},
        {"White not ahead", "rn3b1k/p5pp/8/8/1P6/8/3R4/3Q2K1 b - - 0 1", "g1f1", 0, true, false},
        {"the rook can move", "r4b1k/p5pp/8/8/1P6/8/3R4/3Q2K1 b - - 0 1", "g1f1", 1, true, false},
        {"no White queen", "rn3b1k/p5pp/8/8/1P6/8/3R4/3R2K1 b - - 0 1", "g1f1", 1, true, false},
    };
    for (const TCase& c : kCases) {
        TLine line(c.szFen, 8, SH_FINDFORCEDMATE);
        TChessboard& root = line.m_aNodes[0];
        root.m_ucSearchType = 1;
        const std::uint8_t aSquares[2] = {std::uint8_t(Square("a8")), std::uint8_t(Square("f8"))};
        SetDLFUSquares(root, 2, aSquares);
        TSearchStatePlain& td = ThreadState(root);
        td.m_DLFU.m_aucOrigins[0] = aSquares[0];
        td.m_DLFU.m_aucOrigins[1] = aSquares[1];
        td.m_DLFU.m_bEff = 1;
        td.m_ucRootUntestedRooks = 1;  // the root analysis found the listed rook blocked
        // Start material as the problem record counts it (kings included): the pieces on the
        // board at the root, White's won pieces added to Black's start.
        TChessProblem problem;
        const int nWhite = root.m_nWhiteQueens + root.m_nWhiteRooks + root.m_nWhiteBishops + root.m_nWhiteKnights + 1;
        const int nBlack = root.m_nBlackQueens + root.m_nBlackRooks + root.m_nBlackBishops + root.m_nBlackKnights + 1;
        problem.m_aMaterial[2] = std::uint8_t(nWhite);
        problem.m_aMaterial[4] = std::uint8_t(nBlack + c.nWon);
        root.m_pProblem = &problem;
        line.Play("h7h6");
        TChessboard& parent = line.Play(c.szWhite);
        TChessboard& node = line.Play("f8c5");
        ASSERT_EQ(node.DLFUSquares[1], Square("c5")) << c.szWhat;
        const std::uint8_t ucParentEntry = parent.DLFUSquares[1];
        TMove reply = ReplyOf("f8c5");
        bool bDoubtful = false;
        const TSnapshot before(node);
        const TBlockOutcome e = CheckUnblockBlock(node, &reply, bDoubtful);
        EXPECT_TRUE(before.Same(node)) << c.szWhat;
        EXPECT_EQ((reply.m_promotion & MOVE_MARK_WHITE) != 0, c.bMarked) << c.szWhat;
        EXPECT_EQ(e, TBlockOutcome::Go) << c.szWhat;
        EXPECT_EQ(parent.DLFUSquares[1], c.bDropped ? 255 : ucParentEntry) << c.szWhat;
        EXPECT_EQ(parent.DLFUSquares[0], Square("a8")) << c.szWhat;
        for (int i = 0; i < line.m_nCount; ++i) line.m_aNodes[i].m_pProblem = nullptr;
    }
}

// A guarded bishop, Black's only piece, takes a knight on a square White's rook still covers.
// With a White pawn that runs through, the capture wins Black nothing: the bishop is only marked
// (White has to shut it in again); with a pawn Black's king catches, it counts as a capture and
// is not marked.
TEST(NodeCheckBlocks, UnblockCaptureCountsOnlyWithoutARunningPawn) {
    struct TCase {
        const char* szWhat;
        const char* szFen;  // Black to move
        bool bMarked;
    } const kCases[] = {
        {"a pawn on the seventh runs through", "7k/P5pp/5b2/8/3N4/8/8/2KR4 b - - 0 1", true},
        {"the Black king catches the pawn", "7k/6pp/5b2/8/3N4/8/4P3/2KR4 b - - 0 1", false},
    };
    for (const TCase& c : kCases) {
        TLine line(c.szFen, 8, SH_FINDFORCEDMATE);
        TChessboard& root = line.m_aNodes[0];
        root.m_ucSearchType = 1;
        const std::uint8_t aSquares[1] = {std::uint8_t(Square("f6"))};
        SetDLFUSquares(root, 1, aSquares);
        TSearchStatePlain& td = ThreadState(root);
        td.m_DLFU.m_aucOrigins[0] = aSquares[0];
        td.m_DLFU.m_bEff = 1;
        TChessboard& node = line.Play("f6d4");
        ASSERT_EQ(node.DLFUSquares[0], Square("d4")) << c.szWhat;
        TMove reply = ReplyOf("f6d4");
        bool bDoubtful = false;
        const TSnapshot before(node);
        (void)CheckUnblockBlock(node, &reply, bDoubtful);
        EXPECT_TRUE(before.Same(node)) << c.szWhat;
        EXPECT_EQ((reply.m_promotion & MOVE_MARK_WHITE) != 0, c.bMarked) << c.szWhat;
    }
}

// SH_KEYSQUARE ends in the child once the Black rook or queen beside the key square leaves that
// square or, guarded, is taken there: the heuristic's bit and the flag word's mark 0x4000 go.
TEST(NodeCheckBlocks, KeySquareEndsWhenItsRookGoes) {
    const auto fnOldBlack = g_heuristicHooks.fnBlackKeySquareStep;
    const auto fnOldWhite = g_heuristicHooks.fnWhiteKeySquareStep;
    g_heuristicHooks.fnBlackKeySquareStep = nullptr;
    g_heuristicHooks.fnWhiteKeySquareStep = nullptr;
    InstallNodeCheckMakeMoveSteps();
    struct TCase {
        const char* szWhat;
        const char* szFen;  // the key square is c7 throughout
        const char* szMove;
        bool bGuarded;      // the moved or taken man is on the guard list
        bool bEnds;
    } const kCases[] = {
        {"the rook beside the key square leaves", "k7/8/1r6/8/8/8/8/K7 b - - 0 1", "b6b2", false, true},
        {"a queen beside it leaves", "k7/8/2q5/8/8/8/8/K7 b - - 0 1", "c6f3", false, true},
        {"a knight beside it leaves", "k7/8/2n5/8/8/8/8/K7 b - - 0 1", "c6e5", false, false},
        {"a rook two squares off leaves", "k7/8/8/1r6/8/8/8/K7 b - - 0 1", "b5b2", false, false},
        {"White takes the guarded rook beside it", "k7/8/1r6/8/8/8/8/KR6 w - - 0 1", "b1b6", true, true},
        {"White takes the rook beside it, not guarded", "k7/8/1r6/8/8/8/8/KR6 w - - 0 1", "b1b6", false, false},
    };
    for (const TCase& c : kCases) {
        bool bMismatch = false, bEp = false;
        TChessboard root;
        ASSERT_TRUE(ParseFEN(root, c.szFen, bMismatch, bEp)) << c.szWhat;
        const bool bWhite = std::string(c.szFen).find(" w ") != std::string::npos;
        root.m_nMoves = root.m_nRootMoves = std::uint16_t(bWhite ? 9 : 8);
        root.Heur = SH_KEYSQUARE | (c.bGuarded ? SH_DONTLETFIGUREUNBLOCK : 0u);
        root.m_usNodeFlags = std::uint16_t(root.m_usNodeFlags | NODE_FLAG_WHITE_KING_MARCH);
        AttachSearchData(root);
        ThreadState(root).m_cKeySquare = std::int8_t(Square("c7"));
        if (c.bGuarded) root.DLFUSquares[0] = std::uint8_t(Square("b6"));
        root.HeurParams = ComputeHeurParams(root);
        TChessboard child;
        CopyChild(child, root);
        TMove m = ReplyOf(c.szMove);
        const std::uint8_t ucMade = bWhite ? MakeWhiteMove(child, m) : MakeBlackMove(child, m, 0);
        EXPECT_NE(ucMade, MAKE_REFUSED) << c.szWhat;
        EXPECT_EQ((child.Heur & SH_KEYSQUARE) == 0, c.bEnds) << c.szWhat;
        EXPECT_EQ((child.m_usNodeFlags & NODE_FLAG_WHITE_KING_MARCH) == 0, c.bEnds) << c.szWhat;
        EXPECT_EQ(child.HeurParams, ComputeHeurParams(child)) << c.szWhat;
        FreeSearchData(root);
    }
    g_heuristicHooks.fnBlackKeySquareStep = fnOldBlack;
    g_heuristicHooks.fnWhiteKeySquareStep = fnOldWhite;
}

TEST(NodeCheckBlocks, PromotedPiecesMayNotRoam) {
    struct TPromoted {
        const char* szWhat;
        const char* szFen;  // Black to move: the promotion, a White move, the promoted man's move
        const char* aszLine[3];
        std::uint32_t uHeur;
        bool bStrict;
        std::uint8_t ucVerdict;
        bool bMarked;
    } const kCases[] = {
        {"the queen roams far from its king", "k7/8/2K5/8/8/8/p7/6RB b - - 0 1", {"a2a1q", "g1g2", "a1a5"},
         SH_DONTLETPROMOTEDQUEENMOVE, false, SHV_REJECT, false},
        {"the same under the strict list", "k7/8/2K5/8/8/8/p7/6RB b - - 0 1", {"a2a1q", "g1g2", "a1a5"},
         SH_DONTLETPROMOTEDQUEENMOVE, true, SHV_REJECT, false},
        {"the queen goes where the rook takes it", "k7/8/2K5/8/8/8/p7/6RB b - - 0 1", {"a2a1q", "g1g2", "a1b2"},
         SH_DONTLETPROMOTEDQUEENMOVE, false, SHV_PASS, false},
        {"the same under the strict list: marked", "k7/8/2K5/8/8/8/p7/6RB b - - 0 1", {"a2a1q", "g1g2", "a1b2"},
         SH_DONTLETPROMOTEDQUEENMOVE, true, SHV_PASS, true},
        {"the queen steps next to its king", "k7/8/2K5/8/8/8/p7/6RB b - - 0 1", {"a2a1q", "g1g2", "a1a7"},
         SH_DONTLETPROMOTEDQUEENMOVE, false, SHV_PASS, false},
        {"a promoted rook roams, Rg8 mates", "k7/pp6/8/8/8/8/p7/6RK b - - 0 1", {"a2a1r", "h1h2", "a1a5"},
         SH_DONTLETPROMOTEDFIGUREMOVE, false, SHV_PASS, false},
        {"a promoted rook roams, no mate", "k7/p7/8/8/8/8/p7/6RK b - - 0 1", {"a2a1r", "h1h2", "a1a5"},
         SH_DONTLETPROMOTEDFIGUREMOVE, false, SHV_REJECT, false},
        {"the promoted queen under the figure heuristic", "k7/8/2K5/8/8/8/p7/6RB b - - 0 1", {"a2a1q", "g1g2", "a1a5"},
         SH_DONTLETPROMOTEDFIGUREMOVE, false, SHV_REJECT, false},
        {"an unpromoted rook roams", "k7/p7/8/8/8/8/r7/6RK b - - 0 1", {"a2a1", "h1h2", "a1a5"},
         SH_DONTLETPROMOTEDFIGUREMOVE, false, SHV_PASS, false},
    };
    for (const TPromoted& c : kCases) {
        TLine line(c.szFen, 8, c.uHeur);
        TChessboard* pNode = nullptr;
        for (const char* szMove : c.aszLine) pNode = &line.Play(szMove);
        ThreadState(*pNode).m_bPromotedMoveStrict = c.bStrict ? 1 : 0;
        TMove reply = ReplyOf(c.aszLine[2]);
        std::int32_t nReason = 0;
        EXPECT_EQ(CheckBothForms(*pNode, reply, nReason, c.szWhat), c.ucVerdict) << c.szWhat;
        EXPECT_EQ(nReason, c.ucVerdict == SHV_REJECT ? std::int32_t(c.uHeur) : kUntouched) << c.szWhat;
        EXPECT_EQ((reply.m_promotion & MOVE_MARK_WHITE) != 0, c.bMarked) << c.szWhat;
        // The promotion itself never counts as the promoted man's move.
        TMove promotion = MakeMove(Square(c.aszLine[0]), Square(c.aszLine[0] + 2));
        EXPECT_EQ(CheckPromotedQueenBlock(line.m_aNodes[1], &promotion), TBlockOutcome::Go) << c.szWhat;
        EXPECT_EQ(CheckPromotedFigureBlock(line.m_aNodes[1], &promotion), TBlockOutcome::Go) << c.szWhat;
    }
}

TEST(NodeCheckBlocks, WhiteKeepsItsMen) {
    struct TLoss {
        const char* szWhat;
        const char* szFen;  // Black to move
        std::vector<const char*> aszLine;
        std::uint8_t ucMode;
        std::uint8_t ucStartPieces;  // White pieces at the start, king included (0: no problem record)
        TBlockOutcome eOutcome;
        bool bMarked;
    } const kLosses[] = {
        {"the knight that took a bishop is taken back", "k2r4/8/8/3b4/8/4N3/8/K6Q b - - 0 1",
         {"a8b8", "e3d5", "d8d5"}, 1, 0, TBlockOutcome::Go, false},
        {"a knight lost, the king free", "k7/8/8/3b4/8/8/6N1/K6Q b - - 0 1", {"d5g2"}, 1, 0, TBlockOutcome::Reject,
         false},
        {"pieces only: the knight counted against the start", "k7/8/8/3b4/8/8/6N1/K6Q b - - 0 1", {"d5g2"}, 0, 3,
         TBlockOutcome::Reject, false},
        {"pieces only: no fewer than at the start", "k7/8/8/3b4/8/8/6N1/K6Q b - - 0 1", {"d5g2"}, 0, 2,
         TBlockOutcome::Go, false},
        {"a rook lost, the king boxed in, the queen left", "6bk/6pp/8/8/8/8/r7/R5QK b - - 0 1", {"a2a1"}, 1, 0,
         TBlockOutcome::Go, true},
        {"promotable pawns: taken on the fifth rank", "k7/8/3p4/4P3/8/8/7n/K5Q1 b - - 0 1", {"d6e5"}, 2, 0,
         TBlockOutcome::Go, false},
        {"promotable pawns: taken on the sixth rank", "k7/3p4/4P3/8/8/8/7n/K5Q1 b - - 0 1", {"d7e6"}, 2, 0,
         TBlockOutcome::Reject, false},
        {"pawns count: taken on the fifth rank", "k7/8/3p4/4P3/8/8/7n/K5Q1 b - - 0 1", {"d6e5"}, 1, 0,
         TBlockOutcome::Reject, false},
        {"a pawn lost with Black left without pieces", "k7/3p4/4P3/8/8/8/8/K5Q1 b - - 0 1", {"d7e6"}, 1, 0,
         TBlockOutcome::Go, false},
    };
    for (const TLoss& c : kLosses) {
        TLine line(c.szFen, 8, SH_DONTLOSEANYFIGURES);
        TChessProblem problem;
        problem.m_aMaterial[2] = c.ucStartPieces;
        problem.m_nSearchPlies = 8;
        TChessboard* pNode = nullptr;
        for (const char* szMove : c.aszLine) pNode = &line.Play(szMove);
        if (c.ucStartPieces) pNode->m_pProblem = &problem;
        ThreadState(*pNode).m_ucDontLosePawnMode = c.ucMode;
        TMove reply = ReplyOf(c.aszLine.back());
        const TSnapshot before(*pNode);
        EXPECT_EQ(CheckKeepFiguresBlock(*pNode, &reply), c.eOutcome) << c.szWhat;
        EXPECT_TRUE(before.Same(*pNode)) << c.szWhat;
        EXPECT_EQ((reply.m_promotion & MOVE_MARK_WHITE) != 0, c.bMarked) << c.szWhat;
        TMove again = ReplyOf(c.aszLine.back());
        std::int32_t nReason = 0;
        const std::uint8_t v = CheckBothForms(*pNode, again, nReason, c.szWhat);
        EXPECT_EQ(v == SHV_REJECT && nReason == std::int32_t(SH_DONTLOSEANYFIGURES),
                  c.eOutcome == TBlockOutcome::Reject)
            << c.szWhat;
        pNode->m_pProblem = nullptr;
    }
    // After White's answer to a marked loss only a king without flights keeps the line.
    TNode free("k7/8/8/8/8/8/8/K6Q w - - 0 1", 5, 9, SH_DONTLOSEANYFIGURES);
    free.m_node.m_usNodeFlags |= NODE_FLAG_PIECE_LOSS_ANSWERED;
    EXPECT_EQ(CheckKeepFiguresBlock(free.m_node, nullptr), TBlockOutcome::Reject);
    TNode boxed("6bk/6pp/8/8/8/8/8/K6Q w - - 0 1", 5, 9, SH_DONTLOSEANYFIGURES);
    boxed.m_node.m_usNodeFlags |= NODE_FLAG_PIECE_LOSS_ANSWERED;
    EXPECT_EQ(CheckKeepFiguresBlock(boxed.m_node, nullptr), TBlockOutcome::Go);
}

TEST(NodeCheckBlocks, PatternBlocks) {
    struct TPattern {
        const char* szWhat;
        const char* szFen;  // Black to move
        std::vector<const char*> aszLine;
        std::uint32_t uHeur;
        int nLevel;          // sea-snake level
        bool bOneColour;     // one-colour play on at the root
        TBlockOutcome eOutcome;
    } const kPatterns[] = {
        {"sea snake: the queen lands where White does not reach", "k7/8/8/3q4/8/8/8/K5R1 b - - 0 1", {"d5h5"},
         SH_SEASNAKE, 0, false, TBlockOutcome::Reject},
        {"sea snake: the queen lands where the rook takes it", "k7/8/8/3q4/8/8/8/K5R1 b - - 0 1", {"d5g5"},
         SH_SEASNAKE, 0, false, TBlockOutcome::Go},
        {"sea snake with a level: no mate in two either", "k7/8/8/3q4/8/8/8/K5R1 b - - 0 1", {"d5h5"}, SH_SEASNAKE,
         2, false, TBlockOutcome::Reject},
        {"sweeping rook: the bishop leaves its root diagonals", "2b4k/6pp/8/8/8/8/8/K5R1 b - - 0 1",
         {"c8a6", "a1b1", "a6b5"}, SH_SWEEPINGWHITEROOK, 0, false, TBlockOutcome::Reject},
        {"sweeping rook: on a diagonal of its root square", "2b4k/6pp/8/8/8/8/8/K5R1 b - - 0 1", {"c8a6"},
         SH_SWEEPINGWHITEROOK, 0, false, TBlockOutcome::Go},
        {"sweeping rook: White takes the bishop", "2b4k/6pp/8/8/8/8/8/KR6 b - - 0 1", {"c8a6", "a1a2", "a6b5"},
         SH_SWEEPINGWHITEROOK, 0, false, TBlockOutcome::Go},
        {"sweeping rook: a bishop of the king's colour", "1b5k/6pp/8/8/8/8/8/K5R1 b - - 0 1",
         {"b8e5", "a1b1", "e5c3"}, SH_SWEEPINGWHITEROOK, 0, false, TBlockOutcome::Go},
        {"one colour: the promoted bishop leaves the first rank", "7k/8/8/8/8/8/1p6/4K1R1 b - - 0 1",
         {"b2b1b", "g1g2", "b1c2"}, SH_ONECOLORPLAYPOSSIBLE, 0, true, TBlockOutcome::Reject},
        {"one colour off: nothing to keep", "7k/8/8/8/8/8/1p6/4K1R1 b - - 0 1", {"b2b1b", "g1g2", "b1c2"},
         SH_ONECOLORPLAYPOSSIBLE, 0, false, TBlockOutcome::Go},
    };
    for (const TPattern& c : kPatterns) {
        TLine line(c.szFen, 8, c.uHeur | SH_FINDFORCEDMATE);
        if (c.bOneColour) line.m_aNodes[0].m_ucLineState |= 1;
        TChessboard* pNode = nullptr;
        for (const char* szMove : c.aszLine) pNode = &line.Play(szMove);
        ThreadState(*pNode).m_cSeaSnakeLevel = std::int8_t(c.nLevel);
        const TSnapshot before(*pNode);
        const TBlockOutcome e = c.uHeur == SH_SEASNAKE            ? CheckSeaSnakeBlock(*pNode)
                                : c.uHeur == SH_SWEEPINGWHITEROOK ? CheckSweepingRookBlock(*pNode)
                                                                  : CheckOneColourBlock(*pNode);
        EXPECT_EQ(e, c.eOutcome) << c.szWhat;
        EXPECT_TRUE(before.Same(*pNode)) << c.szWhat;
        // The whole check: the block runs before the material rules, so its bit is the reason.
        TMove reply = ReplyOf(c.aszLine.back());
        std::int32_t nReason = 0;
        const std::uint8_t v = CheckBothForms(*pNode, reply, nReason, c.szWhat);
        if (c.eOutcome == TBlockOutcome::Reject) {
            EXPECT_EQ(v, SHV_REJECT) << c.szWhat;
            EXPECT_EQ(nReason, std::int32_t(c.uHeur)) << c.szWhat;
        } else {
            EXPECT_NE(nReason, std::int32_t(c.uHeur)) << c.szWhat;
        }
    }
    // The strict surrounded-king form: two flights pass, three are rejected unless White mates.
    // The normal form allows three (more with a larger White force) and then looks for an excuse;
    // without one a king with room is rejected unless White has a queen it just won back.
    struct TSurround {
        const char* szFen;
        bool bReject;
        TBlockOutcome eNormal;
    } const kSurround[] = {
        {"7k/5K2/8/8/8/8/8/8 w - - 0 1", false, TBlockOutcome::Go},      // g8, h7 held: no flight at all
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", true, TBlockOutcome::Go},        // g8, g7, h7
        {"7k/8/8/8/8/8/8/K5R1 w - - 0 1", false, TBlockOutcome::Go},     // the rook holds the g-file: h7 alone
        {"3k4/8/8/8/8/8/8/K7 w - - 0 1", true, TBlockOutcome::Reject},   // five flights, no queen
        {"3k4/8/3K4/8/8/8/8/7R w - - 0 1", false, TBlockOutcome::Go},    // two flights, c8 and e8
        {"8/8/8/4k3/8/8/8/QR4K1 w - - 0 1", true, TBlockOutcome::Reject},   // six flights
        {"8/1P6/8/4k3/8/8/8/QR4K1 w - - 0 1", true, TBlockOutcome::Go},     // b8 promotes safely
    };
    for (const TSurround& c : kSurround) {
        TNode n(c.szFen, 5, 9, SH_ASSERTBLACKKINGSURROUNDED);
        {
            const TSnapshot before(n.m_node);
            EXPECT_EQ(CheckSurroundedKingBlock(n.m_node), c.eNormal) << c.szFen << ": the normal form";
            EXPECT_TRUE(before.Same(n.m_node)) << c.szFen;
        }
        ThreadState(n.m_node).m_bStrictAssertBKS = 1;
        const TSnapshot before(n.m_node);
        EXPECT_EQ(CheckSurroundedKingBlock(n.m_node), c.bReject ? TBlockOutcome::Reject : TBlockOutcome::Go) << c.szFen;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szFen;
    }

    // Inside a quicker-mate probe the sea-snake block passes the node outright: not even the
    // material rules (a rook against a lone king in the centre) are asked.
    TNode rook("8/8/8/4k3/8/8/8/K6R w - - 0 1", 3, 7, SH_SEASNAKE);
    EXPECT_EQ(CheckSpecialHeuristics(rook.m_node), SHV_REJECT);
    ThreadState(rook.m_node).m_nQuickerMateNesting = 1;
    EXPECT_EQ(CheckSpecialHeuristics(rook.m_node), SHV_PASS);
    ThreadState(rook.m_node).m_nQuickerMateNesting = 0;
}

TEST(NodeCheckBlocks, QueenAndKingZoneTests) {
    struct TZone {
        const char* szFen;
        const char* szSquare;
        bool bControls;
    } const kZones[] = {
        {"4k3/8/8/8/B7/8/8/4K3 w - - 0 1", "a4", true},    // the diagonal runs into d7
        {"4k3/8/2p5/8/B7/8/8/4K3 w - - 0 1", "a4", false},  // blocked on c6
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "d1", true},    // up the d-file beside the king
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1", false},
        {"4k3/8/8/8/7Q/8/8/4K3 w - - 0 1", "h4", true},    // h4-e7
        {"4k3/8/8/2N5/8/8/8/4K3 w - - 0 1", "c5", true},
        {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "a1", false},
    };
    for (const TZone& c : kZones) {
        TNode n(c.szFen, 5, 9, 0);
        EXPECT_EQ(PieceControlsBlackKingZone(n.m_node, Square(c.szSquare)), c.bControls) << c.szFen;
    }
    TNode two("4k3/8/8/8/B6Q/8/8/3RK1N1 w - - 0 1", 5, 9, 0);
    EXPECT_EQ(CountHeavyPiecesNearBlackKing(two.m_node), 2);
    EXPECT_EQ(CountMinorPiecesNearBlackKing(two.m_node), 1);  // the bishop; the knight on g1 is far
    EXPECT_EQ(CountWhiteQueensNearBlackKingZone(two.m_node), 1);

    struct TContact {
        const char* szWhat;
        const char* szFen;
        bool bContact;
    } const kContacts[] = {
        {"Qd7+ guarded by the c6 pawn, attacked by the king only", "4k3/8/2P5/8/8/8/8/3QK3 w - - 0 1", true},
        {"the same square also attacked by a knight", "1n2k3/8/2P5/8/8/8/8/3QK3 w - - 0 1", false},
        {"only checks from a distance are safe", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", false},
    };
    for (const TContact& c : kContacts) {
        TNode n(c.szFen, 5, 9, 0);
        const TSnapshot before(n.m_node);
        EXPECT_EQ(WhiteQueenHasGuardedContactCheck(n.m_node), c.bContact) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat;
    }
    // With the cache valid only the cached queen counts.
    TNode cached("4k3/8/2P5/8/8/8/8/3QK2Q w - - 0 1", 5, 9, 0);
    if (cached.m_node.m_bWhitePieceSquaresValid) {
        EXPECT_EQ(WhiteQueenHasGuardedContactCheck(cached.m_node),
                  QueenHasGuardedContactCheck(cached.m_node, cached.m_node.m_whiteQueenSquare));
    }

    TNode safe("4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 5, 9, 0);
    EXPECT_TRUE(WhiteQueenHasSafeMove(safe.m_node));  // Qa4+ from afar
    safe.m_node.m_nMoves = 4;                          // Black to move in double check
    safe.m_node.m_cBlackKingCheck = 64;
    EXPECT_FALSE(WhiteQueenHasSafeMove(safe.m_node));

    struct TBoxed {
        const char* szFen;
        bool bBoxed;
    } const kBoxed[] = {
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", true},           // not one of the two endings
        {"4k3/4p3/8/8/3q4/8/8/3QK3 w - - 0 1", false},     // four flights
        {"k7/pp6/8/8/3q4/8/8/4K2Q w - - 0 1", true},       // one flight, White not in check
        {"3k4/2ppp3/8/8/3q4/8/8/4K2Q w - - 0 1", false},   // two flights, the kings far apart
    };
    for (const TBoxed& c : kBoxed) {
        TNode n(c.szFen, 5, 9, 0);
        const TSnapshot before(n.m_node);
        EXPECT_EQ(IsBlackKingBoxedIn(n.m_node), c.bBoxed) << c.szFen;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szFen;
    }
}

// Over the trees below a few positions, with every block of this family forced on: both forms
// agree, the node and the nesting counter come back as they were, the reply record changes only
// in its mark bits, and every pass a block proves rests on a mate the reference solver finds.
struct TTreeStats {
    int nNodes = 0, nRejects = 0, nPasses = 0, nMarks = 0;
};

void JudgeNode(TChessboard& node, const TMove& reply, TTreeStats& st) {
    TSearchStatePlain& td = ThreadState(node);
    const std::uint8_t ucNesting = td.m_nSpecialHeuristicsCheckNesting;
    const TSnapshot before(node);
    const std::uint32_t uParentHeur = node.m_pParent->Heur;
    TMove a = reply, b = reply;
    td.m_nDoubtfulReason = kUntouched;
    const std::uint8_t v = CheckSpecialHeuristics(node, &a);
    ASSERT_EQ(td.m_nDoubtfulReason, kUntouched);
    const std::uint8_t w = CheckSpecialHeuristicsWithReason(node, &b);
    ASSERT_EQ(v, w) << MoveToLongAlgebraic(reply);
    ASSERT_EQ(a.m_promotion, b.m_promotion);
    ASSERT_EQ(a.m_promotion & ~(MOVE_MARK_BLACK | MOVE_MARK_WHITE), reply.m_promotion);
    ASSERT_TRUE(before.Same(node)) << MoveToLongAlgebraic(reply);
    ASSERT_EQ(td.m_nSpecialHeuristicsCheckNesting, ucNesting);
    ASSERT_EQ(node.m_pParent->Heur, uParentHeur);
    ++st.nNodes;
    st.nRejects += v == SHV_REJECT ? 1 : 0;
    st.nMarks += a.m_promotion != reply.m_promotion ? 1 : 0;
    if (v == SHV_REJECT) {
        ASSERT_NE(td.m_nDoubtfulReason, kUntouched);
    }

    bool bDoubtful = false;
    TMove c = reply;
    const TBlockOutcome aOutcomes[] = {CheckSaveQueenRookBlock(node),      CheckUnblockBlock(node, &c, bDoubtful),
                                       CheckPromotedQueenBlock(node, &c),   CheckPromotedFigureBlock(node, &c),
                                       CheckKingsNearBlock(node),           CheckKingNearCornerBlock(node),
                                       CheckKeepFiguresBlock(node, &c),     CheckSeaSnakeBlock(node),
                                       CheckSweepingRookBlock(node),        CheckOneColourBlock(node),
                                       CheckSurroundedKingBlock(node)};
    ASSERT_TRUE(before.Same(node));
    for (const TBlockOutcome e : aOutcomes) {
        if (e != TBlockOutcome::Pass) continue;
        ++st.nPasses;
        ASSERT_TRUE(test::ReferenceWhiteMates(node, (node.m_nMoves + 1) / 2)) << MoveToLongAlgebraic(reply);
    }
}

void WalkReplies(TChessboard& black, int nDepth, TTreeStats& st) {
    test_nodecheck::WalkBlackReplies(black, nDepth, [&](TChessboard& white, const TMove& reply) { JudgeNode(white, reply, st); });
}

TEST(NodeCheckBlocks, TreesWithEveryBlockForcedOn) {
    const char* const kFens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "6k1/5ppp/8/8/8/2b5/3Q4/R6K b - - 0 1",
        "r6k/6p1/7p/1P6/8/8/8/R3K3 b - - 0 1",
        "6k1/8/8/8/1q6/8/3BPP2/3QKR2 b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 1",
        "3r3k/PP4p1/7p/8/8/8/8/K2Q4 b - - 0 1",
        "k7/8/2K5/8/8/8/p7/6RB b - - 0 1",
        "k7/pp6/8/8/8/1p6/p7/6RK b - - 0 1",
    };
    constexpr std::uint32_t kBlocks =
        SH_SAVEQUEENROOK | SH_DONTLETFIGUREUNBLOCK | SH_AREKINGSNEAR | SH_KEEPKINGNEARCORNER |
        SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE | SH_DONTLOSEANYFIGURES |
        SH_SEASNAKE | SH_SWEEPINGWHITEROOK | SH_ONECOLORPLAYPOSSIBLE | SH_ASSERTBLACKKINGSURROUNDED;
    TTreeStats st;
    for (const bool bTracking : {true, false}) {
        for (const bool bGrace : {false, true}) {
            for (const char* szFen : kFens) {
                TLine line(szFen, 6, kBlocks);
                TChessboard& root = line.m_aNodes[0];
                root.m_ucSearchType = 1;
                std::uint8_t aSquares[8];
                int nCount = 0;
                for (int sq = 63; sq >= 0 && nCount < 8; --sq)
                    if (root.m_board[sq] == BLACK_ROOK || root.m_board[sq] == BLACK_BISHOP ||
                        root.m_board[sq] == BLACK_QUEEN || root.m_board[sq] == BLACK_KNIGHT)
                        aSquares[nCount++] = std::uint8_t(sq);
                SetDLFUSquares(root, nCount, aSquares);
                TSearchStatePlain& td = ThreadState(root);
                for (int i = 0; i < nCount; ++i) td.m_DLFU.m_aucOrigins[std::size_t(i)] = aSquares[i];
                td.m_DLFU.m_bEff = bTracking ? 1 : 0;
                td.m_bSaveQueenRookOption = bGrace ? 1 : 0;
                td.m_cNearCornerLimit = 3;
                root.Heur |= kBlocks;
                root.HeurParams = ComputeHeurParams(root);
                WalkReplies(root, 2, st);
                ASSERT_FALSE(HasFatalFailure()) << szFen;
            }
        }
    }
    EXPECT_GT(st.nNodes, 20000);
    EXPECT_GT(st.nRejects, 100);
    EXPECT_GT(st.nPasses, 10);
    EXPECT_GT(st.nMarks, 10);
}

// The king-region tests of the normal surround form, and its traits form.
TEST(NodeCheckBlocks, SurroundTests) {
    struct TRing {
        const char* szFen;
        int nRing2;
    } const kRings[] = {
        {"8/8/8/4k3/8/8/8/K7 w - - 0 1", 16},
        {"8/8/8/4k3/8/8/8/K1R5 w - - 0 1", 11},  // the rook holds c3 to c7
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 5},      // the corner: f6, f7, f8, g6, h6
    };
    for (const TRing& c : kRings) {
        TNode n(c.szFen, 5, 9, 0);
        const TSnapshot before(n.m_node);
        EXPECT_EQ(CountBlackKingRing2FreeSquares(n.m_node, true), c.nRing2) << c.szFen;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szFen;
    }
    // Diagonal opposition: the kings on c3 and e5, a White bishop on g7 behind the Black king.
    {
        int aSteps[8];
        TNode n("8/6B1/8/4k3/8/2K5/8/8 w - - 0 1", 5, 9, 0);
        EXPECT_EQ(ListWhiteKingStepsInDiagonalOpposition(n.m_node, aSteps), 6);
        TNode plain("8/8/8/4k3/8/2K5/8/8 w - - 0 1", 5, 9, 0);
        EXPECT_EQ(ListWhiteKingStepsInDiagonalOpposition(plain.m_node, aSteps), 0);
    }
    // A queen wins the knight next to the king when the rook keeps the king from taking back.
    {
        TNode held("4k3/3n4/8/8/Q7/8/8/3RK3 w - - 0 1", 5, 9, 0);
        EXPECT_EQ(FindSafeQueenCaptureNearKing(held.m_node), 51);
        TNode loose("4k3/3n4/8/8/Q7/8/8/4K3 w - - 0 1", 5, 9, 0);
        EXPECT_EQ(FindSafeQueenCaptureNearKing(loose.m_node), 255);
        // Pinned by the queen, the knight guards nothing; free, it guards f8 of the king's squares.
        EXPECT_EQ(CountBlackPieceGuardsNearKing(loose.m_node), 0);
        TNode free("4k3/3n4/8/8/8/8/8/4K3 w - - 0 1", 5, 9, 0);
        EXPECT_EQ(CountBlackPieceGuardsNearKing(free.m_node), 1);
    }
    // A queen promoted on the move before the last counts as a promotion now.
    {
        TLine line("k7/1P6/8/8/8/8/8/K7 b - - 0 1", 8);
        line.Play("a8a7");
        line.Play("b7b8q");
        TChessboard& node = line.Play("a7a6");
        EXPECT_TRUE(CanWhitePromoteSafelyOrJustPromoted(node));
        TNode none("8/8/k7/8/8/8/8/K7 w - - 0 1", 5, 9, 0);
        EXPECT_FALSE(CanWhitePromoteSafelyOrJustPromoted(none.m_node));
    }
    // Safe White takers of a square.
    struct TTakers {
        const char* szWhat;
        const char* szFen;
        int nSq;
        int nWant;
    } const kTakers[] = {
        {"a rook defended by a pawn", "7k/8/4p3/3r4/8/8/8/K2R4 w - - 0 1", 35, 0},
        {"a loose knight, the king far", "7k/8/8/3n4/8/8/8/K2R4 w - - 0 1", 35, 1},
        {"a loose knight next to its king", "8/8/4k3/3n4/8/8/8/K2R4 w - - 0 1", 35, 0},
        {"the same with a second White taker", "8/8/4k3/3n4/8/1B6/8/K2R4 w - - 0 1", 35, 2},
        {"double check: the king alone (the rook's capture left out)", "r7/8/6k1/8/8/1n6/1n5R/K7 w - - 0 1", 9, 1},
        {"double check: the king may not take a defended man", "r7/8/6k1/4b3/8/1n6/1n5R/K7 w - - 0 1", 9, 0},
    };
    for (const TTakers& c : kTakers) {
        TNode n(c.szFen, 5, 9, 0);
        std::uint8_t aOut[kAttackerListCapacity + 2];
        const TSnapshot before(n.m_node);
        EXPECT_EQ(ListSafeWhiteTakers(n.m_node, c.nSq & 7, c.nSq >> 3, aOut), c.nWant) << c.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << c.szWhat;
    }
    {
        TLine line("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", 8);
        TChessboard& node = line.Play("d7d5");
        std::uint8_t aOut[kAttackerListCapacity + 2];
        ASSERT_EQ(ListSafeWhiteTakers(node, 3, 4, aOut), 1);  // en passant from e5
        EXPECT_EQ(aOut[0], 36);
    }
    // Black took a bishop next to its king: White takes back with a bishop or the queen when the
    // king cannot take back.
    for (const bool bSecond : {true, false}) {
        TLine line(bSecond ? "5rk1/5B2/8/8/8/1B6/8/5QK1 b - - 0 1" : "5rk1/5B2/8/8/8/8/8/5QK1 b - - 0 1", 8);
        TChessboard& node = line.Play("f8f7");
        EXPECT_EQ(HasMatchingWhiteRecapture(node), bSecond);
    }
    // The traits form: a lone Black king at the detection leaves no verdict.
    {
        TNode n("8/8/8/4k3/8/8/8/QR4K1 w - - 0 1", 5, 9, SH_ASSERTBLACKKINGSURROUNDED);
        n.m_node.m_shPositionTraits |= 0x2;
        EXPECT_EQ(CheckSurroundedKingBlock(n.m_node), TBlockOutcome::Reject);
        n.m_node.m_shPositionTraits |= 0x400;
        EXPECT_EQ(CheckSurroundedKingBlock(n.m_node), TBlockOutcome::Go);
    }
}

TEST(NodeCheckBlocks, WonPiecesCountFromTheStart) {
    TChessProblem problem;
    // Start: White K, Q, R (3 pieces) against K, R, R (3 pieces).
    problem.m_aMaterial = {6, 0, 3, 0, 3, 0, 6, 3, 3, 0};
    TNode n("k7/8/8/3r4/8/8/7K/3R2Q1 w - - 0 1", 5, 9, 0);  // one Black rook gone
    n.m_node.m_pProblem = &problem;
    EXPECT_EQ(CountWonPieces(n.m_node), 1);
    n.m_node.m_pProblem = nullptr;
    EXPECT_EQ(CountWonPieces(n.m_node), 0);
}

}  // namespace
}  // namespace tarnwick
