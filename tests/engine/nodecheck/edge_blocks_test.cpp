// The edge blocks of the node check: the Black king kept on the edge (or within one step of it),
// the strict forms that keep it in place, the excuses, the grace period, and passes that rest on
// a mate the reference solver confirms.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "core/movegen.h"
#include "engine/nodecheck/node_check.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "tests/engine/nodecheck/node_fixtures.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using test_nodecheck::TSnapshot;
using test_nodecheck::TNode;

using test_nodecheck::TLine;

constexpr std::int32_t kUntouched = 12345;

const char* OutcomeName(TBlockOutcome e) {
    return e == TBlockOutcome::Go ? "go" : e == TBlockOutcome::Reject ? "reject" : "pass";
}

enum class TForm { Normal, Strict, AlmostStrict };

struct TEdgeCase {
    const char* szWhat;
    const char* szFen;  // Black to move at the root
    const char* szLine; // moves from the root, space separated, the last one Black's
    TForm eForm;
    bool bInclCorner;
    TBlockOutcome eOutcome;
};

// Plays the line from a fresh root with the edge options set; the block runs on the last node.
void RunEdgeCase(const TEdgeCase& c, bool bExtended) {
    // The side to move decides the parity of the plies left (White moves on odd counts).
    const int nPlies = std::string(c.szFen).find(" w ") != std::string::npos ? 9 : 8;
    const std::uint32_t uHeur = bExtended ? SH_KEEPKINGWITHINEXTEDGE : SH_KEEPKINGONTHEEDGE;
    TLine line(c.szFen, nPlies, uHeur);
    TChessboard& root = line.m_aNodes[0];
    TSearchStatePlain& td = ThreadState(root);
    td.m_pRootNode = &root;
    td.m_bStrictKingOnEdge = c.eForm != TForm::Normal ? 1 : 0;
    td.m_bAlmostStrictKingOnEdge = c.eForm == TForm::AlmostStrict ? 1 : 0;
    td.m_bExtEdgeStrict = bExtended && c.eForm != TForm::Normal ? 1 : 0;
    td.m_bEdgeCorner = c.bInclCorner ? 1 : 0;
    root.HeurParams = ComputeHeurParams(root);
    TChessboard* pNode = &root;
    const std::string s = c.szLine;
    for (std::size_t i = 0; i < s.size(); i += 5) pNode = &line.Play(s.substr(i, 4).c_str());
    ASSERT_TRUE(pNode->WhiteToMove()) << c.szWhat;
    const TSnapshot before(*pNode);
    TMove reply = pNode->m_lastMove;
    const TBlockOutcome e =
        bExtended ? CheckExtendedEdgeBlock(*pNode, &reply) : CheckKingOnEdgeBlock(*pNode, &reply);
    EXPECT_EQ(OutcomeName(e), std::string(OutcomeName(c.eOutcome))) << c.szWhat;
    EXPECT_TRUE(before.Same(*pNode)) << c.szWhat;
    if (e == TBlockOutcome::Pass) {
        EXPECT_TRUE(test::ReferenceWhiteMates(*pNode, (pNode->m_nMoves + 1) / 2)) << c.szWhat;
    }
    // Through the whole check a rejection names the heuristic and stays doubtful.
    TMove a = pNode->m_lastMove, b = pNode->m_lastMove;
    td.m_nDoubtfulReason = kUntouched;
    const std::uint8_t v = CheckSpecialHeuristics(*pNode, &a);
    EXPECT_EQ(td.m_nDoubtfulReason, kUntouched) << c.szWhat;
    const std::uint8_t w = CheckSpecialHeuristicsWithReason(*pNode, &b);
    EXPECT_EQ(v, w) << c.szWhat;
    EXPECT_EQ(a.m_promotion, b.m_promotion) << c.szWhat;
    EXPECT_NE(v, SHV_IMPOSSIBLE) << c.szWhat;
    if (e == TBlockOutcome::Reject) {
        EXPECT_EQ(v, SHV_REJECT) << c.szWhat;
        EXPECT_EQ(td.m_nDoubtfulReason, std::int32_t(uHeur)) << c.szWhat;
    }
    EXPECT_TRUE(before.Same(*pNode)) << c.szWhat;
}

TEST(NodeCheckEdgeBlocks, KingOnTheEdge) {
    const TEdgeCase kCases[] = {
        {"normal: a step along the edge", "6k1/8/8/8/8/8/8/R5K1 b - - 0 1", "g8f8", TForm::Normal, false,
         TBlockOutcome::Go},
        {"normal: a step off the edge with room", "6k1/8/8/8/8/8/8/R5K1 b - - 0 1", "g8g7", TForm::Normal, false,
         TBlockOutcome::Reject},
        {"normal: b7 counts as edge with incl.corner", "1k6/8/8/8/8/8/8/R5K1 b - - 0 1", "b8b7", TForm::Normal,
         true, TBlockOutcome::Go},
        {"normal: b7 without incl.corner and no queen", "1k6/8/8/8/8/8/8/R5K1 b - - 0 1", "b8b7", TForm::Normal,
         false, TBlockOutcome::Reject},
        {"strict: any king step is judged", "6k1/8/8/8/8/8/8/R5K1 b - - 0 1", "g8f8", TForm::Strict, false,
         TBlockOutcome::Reject},
        {"strict: a pawn move is no king move", "6k1/p7/8/8/8/8/8/R5K1 b - - 0 1", "a7a6", TForm::Strict, false,
         TBlockOutcome::Go},
        {"strict: a step into a mate in one passes", "7k/8/6K1/8/8/8/8/R7 b - - 0 1", "h8g8", TForm::Strict,
         false, TBlockOutcome::Pass},
        {"almost strict: leaving the root square is allowed", "6k1/8/8/8/8/8/8/R5K1 b - - 0 1", "g8f8",
         TForm::AlmostStrict, false, TBlockOutcome::Go},
        {"almost strict: a later step is judged", "6k1/8/8/8/8/8/8/R5K1 b - - 0 1", "g8f8 a1a2 f8e8",
         TForm::AlmostStrict, false, TBlockOutcome::Reject},
        {"strict: back to the root square while both sides shuffle", "6k1/8/8/8/8/8/8/R5K1 w - - 0 1",
         "a1a2 g8f8 a2a1 f8g8", TForm::Strict, false, TBlockOutcome::Go},
        {"strict: back to the root square while White does not shuffle", "6k1/8/8/8/8/8/8/R5K1 w - - 0 1",
         "a1a2 g8f8 a2a3 f8g8", TForm::Strict, false, TBlockOutcome::Reject},
        {"strict: a step answering a plain capture", "r5k1/8/8/8/8/8/8/R5K1 b - - 0 1", "g8g7 a1a8 g7f7",
         TForm::Strict, false, TBlockOutcome::Go},
        {"strict: a step answering a recapture", "6k1/8/8/8/8/8/1r6/RR4K1 b - - 0 1", "b2b1 a1b1 g8f8",
         TForm::Strict, false, TBlockOutcome::Reject},
        // Two flights, no battery, off the inner corners: only the queen's guarded check next to
        // the king (Qg7+, the White king guarding g7) opens the mate-by-checks probe.
        {"normal: a guarded queen contact check opens the probe", "5k1K/8/8/8/4R3/8/8/Q7 b - - 0 1", "f8f7",
         TForm::Normal, false, TBlockOutcome::Pass},
    };
    for (const TEdgeCase& c : kCases) RunEdgeCase(c, false);
}

TEST(NodeCheckEdgeBlocks, KingWithinTheExtendedEdge) {
    const TEdgeCase kCases[] = {
        {"normal: one step inside is allowed", "6k1/8/8/8/8/8/8/R5K1 b - - 0 1", "g8g7", TForm::Normal, false,
         TBlockOutcome::Go},
        {"normal: two steps inside are not", "8/8/5k2/8/8/8/8/R5K1 b - - 0 1", "f6e5", TForm::Normal, false,
         TBlockOutcome::Reject},
        {"normal: a lone White piece may let the king onto f6", "8/6k1/8/8/8/8/8/R5K1 b - - 0 1", "g7f6",
         TForm::Normal, false, TBlockOutcome::Go},
        {"normal: c6 counts with incl.corner", "8/1k6/8/8/8/8/8/R5K1 b - - 0 1", "b7c6", TForm::Normal, true,
         TBlockOutcome::Go},
        {"strict: b2 to a1 is onto the edge", "8/8/8/8/8/8/1k6/R5K1 b - - 0 1", "b2a1", TForm::Strict, false,
         TBlockOutcome::Go},
        {"strict: the first step off the root square is free", "8/8/8/8/8/8/8/k5K1 b - - 0 1", "a1b2",
         TForm::Strict, false, TBlockOutcome::Go},
        {"strict: b2 to c3 later is judged", "8/8/8/8/8/8/8/k5K1 b - - 0 1", "a1b2 g1h1 b2c3", TForm::Strict,
         false, TBlockOutcome::Reject},
        {"strict: a pawn move while the king is on its root square", "8/8/8/8/8/p7/2k5/6KR b - - 0 1", "a3a2",
         TForm::Strict, false, TBlockOutcome::Go},
        {"strict: a pawn move beside a king that left the edge", "8/8/8/8/8/p7/2k5/6KR b - - 0 1",
         "c2b2 g1f1 a3a2", TForm::Strict, false, TBlockOutcome::Reject},
    };
    for (const TEdgeCase& c : kCases) RunEdgeCase(c, true);
}

// The grace period of option "D": the first violation marks the reply and sets where the grace
// runs out; a node below a marked reply is tolerated until then and rejected after.
// A king one step from the edge: can a White move take its last way back to the centre?
TEST(NodeCheckEdgeBlocks, SealingTheWayToTheCentre) {
    struct TRow {
        const char* szWhat;
        const char* szFen;
        bool bWant;
    } const kRows[] = {
        {"a rook to the sixth covers g6, the other rook holds f6 and f7", "8/6k1/8/8/8/8/8/2R2R1K w - - 0 1", true},
        {"the White king alone cannot", "8/6k1/8/8/8/8/8/7K w - - 0 1", false},
    };
    for (const TRow& row : kRows) {
        TNode n(row.szFen, 9, 13, SH_KEEPKINGONTHEEDGE);
        const TSnapshot before(n.m_node);
        EXPECT_EQ(CanWhiteSealKingFromCentre(n.m_node), row.bWant) << row.szWhat;
        EXPECT_TRUE(before.Same(n.m_node)) << row.szWhat;
    }
}

TEST(NodeCheckEdgeBlocks, GracePeriodOpensAndRunsOut) {
    for (const bool bExtended : {false, true}) {
        const std::uint32_t uHeur = bExtended ? SH_KEEPKINGWITHINEXTEDGE : SH_KEEPKINGONTHEEDGE;
        TLine line(bExtended ? "8/8/5k2/8/8/8/8/R5K1 b - - 0 1" : "6k1/8/8/8/8/8/8/R5K1 b - - 0 1", 12, uHeur);
        TChessboard& root = line.m_aNodes[0];
        TSearchStatePlain& td = ThreadState(root);
        td.m_pRootNode = &root;
        td.m_bStrictKingOnEdge = 0;
        td.m_ucExtEdgeC = 3;  // out of reach: only the grace period can excuse
        td.m_shDeferCheckMoves = 3;
        TChessboard& node = line.Play(bExtended ? "f6e5" : "g8g7");
        TMove reply = node.m_lastMove;
        const TBlockOutcome e = bExtended ? CheckExtendedEdgeBlock(node, &reply) : CheckKingOnEdgeBlock(node, &reply);
        EXPECT_EQ(e, TBlockOutcome::Go);
        EXPECT_EQ(reply.m_promotion & MOVE_MARK_BLACK, MOVE_MARK_BLACK);
        EXPECT_EQ(td.m_shDeferCheckPly, node.m_nMoves - 6);  // eleven plies left, three moves of grace
        // Below the marked reply: tolerated while the plies reach the end of the grace, then not.
        node.m_usNodeFlags |= NODE_FLAG_BLACK_MARK_8;
        td.m_shDeferCheckPly = std::uint16_t(node.m_nMoves);
        TMove again = node.m_lastMove;
        EXPECT_EQ(bExtended ? CheckExtendedEdgeBlock(node, &again) : CheckKingOnEdgeBlock(node, &again),
                  TBlockOutcome::Go);
        td.m_shDeferCheckPly = std::uint16_t(node.m_nMoves + 1);
        EXPECT_EQ(bExtended ? CheckExtendedEdgeBlock(node, &again) : CheckKingOnEdgeBlock(node, &again),
                  TBlockOutcome::Reject);
        EXPECT_EQ(again.m_promotion, node.m_lastMove.m_promotion);
        // Grace longer than half the plies: the extended edge never lets it run out before the end.
        td.m_shDeferCheckMoves = 9;
        node.m_usNodeFlags &= std::uint16_t(~NODE_FLAG_BLACK_MARK_8);
        TMove longGrace = node.m_lastMove;
        (void)(bExtended ? CheckExtendedEdgeBlock(node, &longGrace) : CheckKingOnEdgeBlock(node, &longGrace));
        EXPECT_EQ(td.m_shDeferCheckPly, bExtended ? 1 : 9);
    }
}

// Over the trees below a few positions with both edge blocks forced on, in their strict, almost
// strict and normal forms and with a grace period: both forms of the check agree, the node comes
// back byte for byte, the reply changes only in its mark bits, nothing is called impossible unless
// White is mated, and every pass rests on a mate the reference solver finds.
struct TEdgeTreeStats {
    int nNodes = 0, nRejects = 0, nPasses = 0;
};

void JudgeEdgeNode(TChessboard& node, const TMove& reply, TEdgeTreeStats& st) {
    TSearchStatePlain& td = ThreadState(node);
    const TSnapshot before(node);
    const std::uint8_t ucNesting = td.m_nSpecialHeuristicsCheckNesting;
    const std::uint16_t usGrace = td.m_shDeferCheckPly;
    TMove a = reply, b = reply;
    td.m_nDoubtfulReason = kUntouched;
    const std::uint8_t v = CheckSpecialHeuristics(node, &a);
    ASSERT_EQ(td.m_nDoubtfulReason, kUntouched);
    const std::uint16_t usGracePlain = td.m_shDeferCheckPly;
    td.m_shDeferCheckPly = usGrace;
    const std::uint8_t w = CheckSpecialHeuristicsWithReason(node, &b);
    ASSERT_EQ(v, w) << MoveToLongAlgebraic(reply);
    ASSERT_EQ(td.m_shDeferCheckPly, usGracePlain);
    ASSERT_EQ(a.m_promotion, b.m_promotion);
    ASSERT_EQ(a.m_promotion & ~(MOVE_MARK_BLACK | MOVE_MARK_WHITE), reply.m_promotion);
    ASSERT_TRUE(before.Same(node)) << MoveToLongAlgebraic(reply);
    ASSERT_EQ(td.m_nSpecialHeuristicsCheckNesting, ucNesting);
    if (v == SHV_IMPOSSIBLE) {
        ASSERT_TRUE(node.IsWhiteInCheck());
    }
    ++st.nNodes;
    for (const TBlockOutcome e : {CheckKingOnEdgeBlock(node, nullptr), CheckExtendedEdgeBlock(node, nullptr),
                                  CheckMainDiagonalBlock(node), CheckKeyFigureBlock(node)}) {
        ASSERT_TRUE(before.Same(node));
        st.nRejects += e == TBlockOutcome::Reject ? 1 : 0;
        if (e != TBlockOutcome::Pass) continue;
        ++st.nPasses;
        ASSERT_TRUE(test::ReferenceWhiteMates(node, (node.m_nMoves + 1) / 2)) << MoveToLongAlgebraic(reply);
    }
}

void WalkEdgeReplies(TChessboard& black, int nDepth, TEdgeTreeStats& st) {
    test_nodecheck::WalkBlackReplies(black, nDepth, [&](TChessboard& white, const TMove& reply) { JudgeEdgeNode(white, reply, st); });
}

TEST(NodeCheckEdgeBlocks, TreesWithBothEdgeBlocksOn) {
    const char* const kFens[] = {
        "6k1/5ppp/8/8/8/2b5/3Q4/R6K b - - 0 1",
        "r6k/6p1/7p/1P6/8/8/8/R3K3 b - - 0 1",
        "3r3k/PP4p1/7p/8/8/8/8/K2Q4 b - - 0 1",
        "8/8/8/3k4/8/2Q5/8/R3K3 b - - 0 1",
        "1k6/8/1K6/8/8/8/8/2R5 b - - 0 1",
        "r1b1k2r/ppp2ppp/8/8/8/8/PPP2PPP/R1BQK2R b KQkq - 0 1",
        "7k/6p1/5p2/8/8/8/1B6/K5R1 b - - 0 1",
        "4k3/4b3/3p4/8/8/5n2/7B/K3R3 b - - 0 1",
        "6k1/8/P5p1/8/3K4/8/8/3R4 b - - 0 1",
        // A bishop shut in by its pawn while the knight moves; Black pawn advances near the kings.
        "b6k/1p4pp/8/4n3/8/8/8/K3Q3 b - - 0 1",
        "7k/p5pp/8/1p6/8/1P6/2K5/6R1 b - - 0 1",
    };
    TEdgeTreeStats st;
    // Forms: 0 normal, 1 strict, 2 almost strict, 3 corner with the capture count and grace,
    // 4 normal with an unstoppable pawn lifting the rule.
    for (int nForm = 0; nForm < 5; ++nForm) {
        for (const char* szFen : kFens) {
            TLine line(szFen, 6,
                       SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLEAVEMAINDIAGONAL | SH_KEYWHITEFIGURE);
            TChessboard& root = line.m_aNodes[0];
            root.m_ucSearchType = 1;
            TSearchStatePlain& td = ThreadState(root);
            td.m_pRootNode = &root;
            td.m_bStrictKingOnEdge = nForm == 1 || nForm == 2 ? 1 : 0;
            td.m_bAlmostStrictKingOnEdge = nForm == 2 ? 1 : 0;
            td.m_bExtEdgeStrict = nForm == 1 ? 1 : 0;
            td.m_bEdgeCorner = nForm == 3 ? 1 : 0;
            td.m_ucExtEdgeC = nForm == 3 ? 2 : 0;
            td.m_shDeferCheckMoves = nForm == 3 ? 1 : 0;
            td.m_bDynRelaxOnAdvancedPawn = nForm == 4 ? 1 : 0;
            for (int sq = 0; sq < 64; ++sq)
                if (root.m_board[sq] == WHITE_BISHOP) td.m_ucMainDiagonalSquare = std::uint8_t(sq);
            // A rook on e1 against the king on e8 behind one Black man is the key figure.
            if (root.m_board[4] == WHITE_ROOK && root.m_board[60] == BLACK_KING) {
                td.m_cKeyFigureSquare = 4;
                for (int sq = 52; sq > 4; sq -= 8)
                    if (IsBlackMan(root.m_board[sq])) td.m_ucKeyShieldSquare = std::uint8_t(sq);
            }
            root.HeurParams = ComputeHeurParams(root);
            WalkEdgeReplies(root, 2, st);
            ASSERT_FALSE(HasFatalFailure()) << szFen;
        }
    }
    EXPECT_GT(st.nNodes, 5000);
    EXPECT_GT(st.nRejects, 100);
    EXPECT_GT(st.nPasses, 5);
}

TEST(NodeCheckEdgeBlocks, FlightsAndDiscoveredCheckBatteries) {
    struct TCase {
        const char* szFen;
        int nFlights;
        bool bBattery;
    } const kCases[] = {
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 2, false},         // three flights, counting stops at two
        {"7k/6pp/8/8/8/8/8/K7 w - - 0 1", 1, false},       // g8 only
        {"6rk/6pp/8/8/8/8/8/K7 w - - 0 1", 0, false},      // shut in by its own men
        {"7k/8/8/8/8/8/8/K5R1 w - - 0 1", 1, false},       // the rook holds the g-file
        {"7k/8/8/8/3B4/8/8/K6Q w - - 0 1", 1, false},      // bishop on the long diagonal (g7), queen on h7: no screen
        {"7k/8/8/8/8/8/7N/K6Q w - - 0 1", 2, true},        // the knight screens the queen on the h-file
        {"7k/8/8/4R3/8/8/1Q6/K7 w - - 0 1", 2, true},      // rook on the diagonal in front of the queen
        {"7k/8/8/8/8/7B/8/K6R w - - 0 1", 2, true},        // bishop on the file in front of the rook
        {"7k/8/8/7p/8/7N/8/K6R w - - 0 1", 2, false},      // a Black man between king and knight
        {"7k/8/8/8/8/7N/8/K6b w - - 0 1", 2, false},       // nothing White behind the knight
    };
    for (const TCase& c : kCases) {
        TChessboard b;
        bool bMismatch = false, bEp = false;
        ASSERT_TRUE(ParseFEN(b, c.szFen, bMismatch, bEp)) << c.szFen;
        EXPECT_EQ(CountBlackKingFlightsUpToTwo(b), c.nFlights) << c.szFen;
        EXPECT_EQ(HasWhiteDiscoveredCheckBattery(b), c.bBattery) << c.szFen;
    }
}

// The White bishop of the root square has to stay on a diagonal of the Black king; the block works
// with the strict edge form only.
TEST(NodeCheckEdgeBlocks, BishopKeepsTheMainDiagonal) {
    struct TCase {
        const char* szWhat;
        const char* szFen;  // Black to move
        const char* szBishop;
        const char* szReply;
        bool bStrict;
        TBlockOutcome eOutcome;
    } const kCases[] = {
        {"a quiet reply, the bishop still aims at the king", "7k/p5p1/8/8/8/8/1B6/K7 b - - 0 1", "b2", "a7a6", true,
         TBlockOutcome::Go},
        {"the king steps off the bishop's diagonal", "7k/6p1/8/8/8/8/1B6/K7 b - - 0 1", "b2", "h8g8", true,
         TBlockOutcome::Reject},
        {"the same without the strict edge form", "7k/6p1/8/8/8/8/1B6/K7 b - - 0 1", "b2", "h8g8", false,
         TBlockOutcome::Go},
        {"off the diagonal, a pawn steps where the bishop takes it", "6k1/8/8/8/2p5/8/1B6/K7 b - - 0 1", "b2",
         "c4c3", true, TBlockOutcome::Go},
        {"off the diagonal, the king steps freely", "6k1/8/8/8/2p5/8/1B6/K7 b - - 0 1", "b2", "g8f8", true,
         TBlockOutcome::Reject},
        {"a rook takes the bishop on the king's diagonal", "1r5k/6p1/8/8/8/8/1B6/K7 b - - 0 1", "b2", "b8b2", true,
         TBlockOutcome::Reject},
        {"the rook takes it and no mate follows, the king far away", "1r5k/6p1/8/8/8/8/1B6/7K b - - 0 1", "b2",
         "b8b2", true, TBlockOutcome::Reject},
    };
    for (const TCase& c : kCases) {
        const std::uint32_t uHeur = SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL;
        TLine line(c.szFen, 8, uHeur);
        TChessboard& root = line.m_aNodes[0];
        TSearchStatePlain& td = ThreadState(root);
        td.m_pRootNode = &root;
        td.m_ucMainDiagonalSquare = std::uint8_t((c.szBishop[0] - 'a') + 8 * (c.szBishop[1] - '1'));
        td.m_bStrictKingOnEdge = c.bStrict ? 1 : 0;
        TChessboard& node = line.Play(c.szReply);
        const TSnapshot before(node);
        EXPECT_EQ(OutcomeName(CheckMainDiagonalBlock(node)), std::string(OutcomeName(c.eOutcome))) << c.szWhat;
        EXPECT_TRUE(before.Same(node)) << c.szWhat;
        // Through the whole check both forms agree and nothing is called lost.
        TMove a = node.m_lastMove, b = node.m_lastMove;
        const std::uint8_t v = CheckSpecialHeuristics(node, &a);
        td.m_nDoubtfulReason = kUntouched;
        const std::uint8_t w = CheckSpecialHeuristicsWithReason(node, &b);
        EXPECT_EQ(v, w) << c.szWhat;
        EXPECT_NE(v, SHV_IMPOSSIBLE) << c.szWhat;
        EXPECT_TRUE(before.Same(node)) << c.szWhat;
    }
}

// The rook on e1 is held off the king on e8 by the bishop on e7; a Black man stepping into the file
// between them must be one the rook can take, or a quick mate by checks must follow.
TEST(NodeCheckEdgeBlocks, KeyFigureLine) {
    struct TCase {
        const char* szWhat;
        const char* szFen;  // Black to move
        const char* szReply;
        bool bRecorded;
        TBlockOutcome eOutcome;
    } const kCases[] = {
        {"an undefended knight steps into the file", "4k3/4b3/8/8/8/5n2/8/K3R3 b - - 0 1", "f3e5", true,
         TBlockOutcome::Go},
        {"a knight defended by a pawn, the rook alone", "4k3/4b3/3p4/8/8/5n2/8/K3R3 b - - 0 1", "f3e5", true,
         TBlockOutcome::Reject},
        {"the same knight with a White bishop on it too: after Rxe5 dxe5 White has no mate in one",
         "4k3/4b3/3p4/8/8/5n2/7B/K3R3 b - - 0 1", "f3e5", true, TBlockOutcome::Reject},
        {"the rook is taken", "4k3/4b3/8/8/8/8/8/K3R2r b - - 0 1", "h1e1", true, TBlockOutcome::Reject},
        {"a man off the file", "4k3/4b3/3p4/8/8/5n2/8/K3R3 b - - 0 1", "f3g5", true, TBlockOutcome::Go},
        {"no figure recorded", "4k3/4b3/3p4/8/8/5n2/8/K3R3 b - - 0 1", "f3e5", false, TBlockOutcome::Go},
    };
    for (const TCase& c : kCases) {
        TLine line(c.szFen, 8, SH_KEYWHITEFIGURE);
        TChessboard& root = line.m_aNodes[0];
        TSearchStatePlain& td = ThreadState(root);
        td.m_pRootNode = &root;
        td.m_cKeyFigureSquare = c.bRecorded ? std::uint8_t(4) : std::uint8_t(255);  // e1
        td.m_ucKeyShieldSquare = c.bRecorded ? std::uint8_t(52) : std::uint8_t(255);  // e7
        TChessboard& node = line.Play(c.szReply);
        const TSnapshot before(node);
        const TBlockOutcome e = CheckKeyFigureBlock(node);
        EXPECT_EQ(OutcomeName(e), std::string(OutcomeName(c.eOutcome))) << c.szWhat;
        EXPECT_TRUE(before.Same(node)) << c.szWhat;
        TMove a = node.m_lastMove, b = node.m_lastMove;
        const std::uint8_t v = CheckSpecialHeuristics(node, &a);
        td.m_nDoubtfulReason = kUntouched;
        const std::uint8_t w = CheckSpecialHeuristicsWithReason(node, &b);
        EXPECT_EQ(v, w) << c.szWhat;
        if (e == TBlockOutcome::Reject) {
            EXPECT_EQ(v, SHV_REJECT) << c.szWhat;
            EXPECT_EQ(td.m_nDoubtfulReason, std::int32_t(SH_KEYWHITEFIGURE)) << c.szWhat;
        }
        EXPECT_TRUE(before.Same(node)) << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
