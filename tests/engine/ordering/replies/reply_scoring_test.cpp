// The Black reply scorers only order: in the exhaustive pass every instance keeps exactly the
// legal replies (the refused ones cut behind them) or settles the node with an exact verdict;
// the node, the nesting counter and the heuristic words are back on every return. Also the
// list helpers' saturation and the search's answers with the scorers on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/perft.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "engine/nodecheck/surrounded_king_test.h"
#include "engine/ordering/replies/reply_check_escapes.h"
#include "engine/ordering/replies/reply_cornered_white_king.h"
#include "engine/ordering/replies/reply_pawn_threats.h"
#include "engine/ordering/replies/reply_scoring_lists.h"
#include "engine/ordering/replies/reply_scoring_probes.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/main/best_defence.h"
#include "engine/search/hooks/ffm_candidate_hooks.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/stores/register_access.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using TScorer = int (*)(TChessboard&, int, TMove*);
struct TInstance {
    const char* m_szName;
    TScorer m_fn;
    bool m_bFull;  // the full scorer: may answer -2
};
const TInstance kInstances[] = {
    {"full<0,1,0>", &ScoreBlackReplies<false, true, false>, true},
    {"full<1,1,0>", &ScoreBlackReplies<true, true, false>, true},
    {"full<0,0,0>", &ScoreBlackReplies<false, false, false>, true},
    {"full<1,0,0>", &ScoreBlackReplies<true, false, false>, true},
    {"full<0,1,1>", &ScoreBlackReplies<false, true, true>, true},
    {"full<1,1,1>", &ScoreBlackReplies<true, true, true>, true},
    {"light<0,0>", &ScoreBlackRepliesLight<false, false>, false},
    {"light<0,1>", &ScoreBlackRepliesLight<false, true>, false},
    {"light<1,1>", &ScoreBlackRepliesLight<true, true>, false},
};

// The engine is installed before the problem record exists: the record's position gets its search
// data through the installed hooks.
struct TEngineInstalled {
    TEngineInstalled() { InstallSearchEngine(); }
};

struct TRoot : TEngineInstalled {
    TChessProblem m_problem;
    TRootHistory m_history;
    TChessboard* m_pNode = nullptr;
    TRoot(const std::string& sFen, int nMoves) {
        std::string sError;
        const bool bSet = SetUpProblemFromFen(m_problem, m_history, sFen, nMoves, sError);
        EXPECT_TRUE(bSet) << sFen << ": " << sError;
        if (!bSet) throw std::runtime_error(sError);
        m_pNode = m_problem.GetPosition();
        m_pNode->m_pSearchData->m_State.Reset(true);
        m_pNode->m_ucSearchType = 2;
        if (TAggregatedTemporaryChessboardRegister* pRegister = m_problem.EnsureTempRegister())
            pRegister->SetHashSize(0x4000, false);
    }
};

std::string MoveKey(const TMove& m) {
    return std::to_string(m.m_from) + "-" + std::to_string(m.m_to) + "/" + std::to_string(m.PromotionKind());
}

// The legal replies of a Black node, and whether one of them checkmates White.
struct TLegal {
    std::set<std::string> m_keys;
    bool m_bMatesWhite = false;
    bool m_bCheckWithoutShortMate = false;  // a checking reply after which White has no mate in two
    bool m_bRepeats = false;                // a reply gives the board of four plies up again
};
TLegal LegalReplies(TChessboard& node, const TMove* pMoves, int nCount) {
    TLegal legal;
    for (int i = 0; i < nCount; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = pMoves[i];
        if (MakeBlackMove(child, m, 0) == 0) continue;
        legal.m_keys.insert(MoveKey(pMoves[i]));
        const TChessboard* pUp = &child;
        for (int k = 0; k < 4 && pUp; ++k) pUp = pUp->m_pParent;
        if (pUp && std::memcmp(pUp->m_board, child.m_board, 64) == 0) legal.m_bRepeats = true;
        if (!child.IsWhiteInCheck()) continue;
        if (!test::ReferenceWhiteMates(child, 2)) legal.m_bCheckWithoutShortMate = true;
        // Checkmate: no White move survives make-move.
        TMove aWhite[kMoveListCapacity + 8];
        const int nWhite = GenerateAllWhiteMoves(child, aWhite);
        bool bAnswer = false;
        for (int k = 0; k < nWhite && !bAnswer; ++k) {
            TChessboard& answer = child.m_pSearchData->StackNode(kSearchStackSize - 2);
            answer = child;
            answer.m_pParent = &child;
            TMove w = aWhite[k];
            bAnswer = MakeWhiteMove(answer, w) != 0;
        }
        if (!bAnswer) legal.m_bMatesWhite = true;
    }
    return legal;
}

// Runs every instance on the node at its own plies and at 9 and 15 plies, with Heur 0 in the
// exhaustive pass; checks the answer against the legal replies. Returns the nodes checked.
int g_nNotMatedVerdicts = 0;

int CheckInvariant(TChessboard& node, const std::string& sWhere) {
    int nChecked = 0;
    const std::uint16_t nOwnPlies = node.m_nMoves, nOwnRoot = node.m_nRootMoves;
    // 10 and 16 plies run the costlier terms and the register; 30 the probes of checking replies;
    // 36 the hanging-piece terms.
    for (const int nPlies : {int(nOwnPlies), 10, 16, 30, 36}) {
        node.m_nMoves = std::uint16_t(nPlies);
        node.m_nRootMoves = std::uint16_t(std::max<int>(nOwnRoot, nPlies + 1));
        for (const TInstance& inst : kInstances) {
            TMove aList[kMoveListCapacity + 8];
            const int nCount = GenerateAllBlackReplies(node, aList);
            const TLegal legal = LegalReplies(node, aList, nCount);
            TChessboard before = node;
            TSearchStatePlain& td = ThreadState(node);
            const std::uint8_t nNesting = td.m_nReplyScoringNesting;
            const int r = inst.m_fn(node, nCount, aList);
            SCOPED_TRACE(sWhere + " plies " + std::to_string(nPlies) + " " + inst.m_szName);
            EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
            EXPECT_EQ(td.m_nReplyScoringNesting, nNesting);
            EXPECT_NE(r, -1);
            if (r == -2) {
                // Only from a reply that mates White, or (deep) a check after which White cannot
                // mate: then White has no mate in two either (no register entry was written here).
                ++g_nNotMatedVerdicts;
                EXPECT_TRUE(inst.m_bFull);
                EXPECT_TRUE(legal.m_bMatesWhite || (nPlies > 16 && legal.m_bCheckWithoutShortMate));
            } else if (r == -3) {
                // Only from a reply that returns to the board of four plies up, beyond the
                // exhaustive pass's near plies.
                EXPECT_TRUE(legal.m_bRepeats && nPlies > 13);
            } else {
                EXPECT_GE(r, 0);
                EXPECT_EQ(std::size_t(std::max(r, 0)), legal.m_keys.size());
                std::set<std::string> kept;
                for (int i = 0; i < std::max(r, 0); ++i) {
                    EXPECT_NE(aList[i].m_score, SCORE_EXCLUDED);
                    kept.insert(MoveKey(aList[i]));
                }
                for (int i = std::max(r, 0); i < nCount; ++i) EXPECT_EQ(aList[i].m_score, SCORE_EXCLUDED);
                EXPECT_EQ(kept, legal.m_keys);
                // The reporting instances never stop at a reply that mates White.
            }
            ++nChecked;
        }
    }
    node.m_nMoves = nOwnPlies;
    node.m_nRootMoves = nOwnRoot;
    return nChecked;
}

TEST(ReplyScoring, EveryInstanceKeepsTheLegalRepliesOrAnswersExactly) {
    // The Black nodes one White move below peer problems (castling, en passant, promotions among
    // them) and a few endings where Black's checks mate White.
    std::vector<std::string> aFens;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE))
        if (row.m_nMoves <= 3) aFens.push_back(row.m_sFen);
    aFens.push_back("6k1/q7/8/8/8/8/5PPP/6K1 w - - 0 1");  // back-rank mates of White
    aFens.push_back("8/8/8/8/5k2/6q1/8/7K w - - 0 1");
    aFens.push_back("r3k2r/ppp2ppp/4q3/3pP3/8/8/PPP2PPP/R3K2R w KQkq d6 0 1");
    int nNodes = 0;
    for (const std::string& sFen : aFens) {
        TRoot root(sFen, 4);
        TChessboard& node = *root.m_pNode;
        TMove aWhite[kMoveListCapacity + 8];
        const int nWhite = GenerateAllWhiteMoves(node, aWhite);
        for (int i = 0; i < nWhite; i += 3) {
            TChessboard& child = PrepareChild(node);
            TMove m = aWhite[i];
            if (!MakeWhiteMove(child, m)) continue;
            child.m_ucSearchType = 2;
            child.Heur = 0;
            child.HeurParams = ComputeHeurParams(child);
            // The child lives in the root's stack slot; move it one slot up so that the scorer's
            // own children do not overwrite it.
            TChessboard& black = root.m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
            black = child;
            nNodes += CheckInvariant(black, sFen + " after " + std::to_string(i));
        }
    }
    EXPECT_GT(nNodes, 300);
    EXPECT_GT(g_nNotMatedVerdicts, 0);  // the verdict paths ran
}

TEST(ReplyScoring, InvariantOnPerftTrees) {
    // Black-to-move nodes one and three plies into trees rich in castling, en passant and
    // promotions (every 23rd node).
    const char* aFens[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                           "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1",
                           "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
    int nNodes = 0, nSeen = 0;
    for (const char* szFen : aFens) {
        TRoot root(szFen, 3);
        ForEachTreeNode(*root.m_pNode, 3, [&](TChessboard& tree) {
            if (tree.WhiteToMove() || tree.m_nMoves == root.m_pNode->m_nMoves || nSeen++ % 23 != 0) return;
            TChessboard& black = root.m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
            black = tree;
            black.m_ucSearchType = 2;
            black.Heur = 0;
            black.HeurParams = ComputeHeurParams(black);
            nNodes += CheckInvariant(black, std::string(szFen) + " node " + std::to_string(nSeen));
        });
    }
    EXPECT_GT(nNodes, 1000);
}

// Random few-men endings (a fixed seed): White's king with one or two pieces and maybe pawns
// against Black's king, pawns near promotion and maybe a piece. Placements the problem set-up
// refuses (kings too close, the side not to move in check) are skipped.
std::vector<std::string> RandomEndings(int nWanted) {
    std::mt19937 rng(20261218);
    auto Pick = [&](int n) { return int(rng() % unsigned(n)); };
    std::vector<std::string> aFens;
    for (int nTries = 0; int(aFens.size()) < nWanted && nTries < 50 * nWanted; ++nTries) {
        char aBoard[64];
        std::memset(aBoard, 0, sizeof aBoard);
        auto Place = [&](char c, int nLowRank, int nHighRank) {
            for (;;) {
                const int s = (nLowRank + Pick(nHighRank - nLowRank + 1)) * 8 + Pick(8);
                if (aBoard[s] == 0) {
                    aBoard[s] = c;
                    return;
                }
            }
        };
        Place('K', 0, 7);
        Place('k', 0, 7);
        for (int i = 0, n = 1 + Pick(2); i < n; ++i) Place("QRBN"[Pick(4)], 0, 7);
        for (int i = 0, n = Pick(3); i < n; ++i) Place('P', 1, 6);
        for (int i = 0, n = 1 + Pick(3); i < n; ++i) Place('p', 1, 3);
        if (Pick(2) == 0) Place("qrbn"[Pick(4)], 0, 7);
        std::string sFen;
        for (int r = 7; r >= 0; --r) {
            int nEmpty = 0;
            for (int f = 0; f < 8; ++f) {
                const char c = aBoard[r * 8 + f];
                if (c == 0) {
                    ++nEmpty;
                    continue;
                }
                if (nEmpty) sFen += char('0' + nEmpty);
                nEmpty = 0;
                sFen += c;
            }
            if (nEmpty) sFen += char('0' + nEmpty);
            if (r) sFen += '/';
        }
        sFen += " w - - 0 1";
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        if (SetUpProblemFromFen(problem, history, sFen, 4, sError)) aFens.push_back(sFen);
    }
    return aFens;
}

TEST(ReplyScoring, InvariantOnRandomEndings) {
    InstallSearchEngine();
    const std::vector<std::string> aFens = RandomEndings(30);
    ASSERT_EQ(aFens.size(), 30u);
    int nNodes = 0;
    for (const std::string& sFen : aFens) {
        TRoot root(sFen, 4);
        TChessboard& node = *root.m_pNode;
        TMove aWhite[kMoveListCapacity + 8];
        const int nWhite = GenerateAllWhiteMoves(node, aWhite);
        for (int i = 0; i < nWhite; i += 4) {
            TChessboard& child = PrepareChild(node);
            TMove m = aWhite[i];
            if (!MakeWhiteMove(child, m)) continue;
            child.m_ucSearchType = 2;
            child.Heur = 0;
            child.HeurParams = ComputeHeurParams(child);
            TChessboard& black = root.m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
            black = child;
            nNodes += CheckInvariant(black, sFen + " after " + std::to_string(i));
        }
    }
    EXPECT_GT(nNodes, 1000);
}

// The check-escape tests handed to the scorers for one scope; none again afterwards.
struct TEscapeTestsScope {
    explicit TEscapeTestsScope(const TReplyCheckEscapeTests& tests) noexcept { SetReplyCheckEscapeTests(tests); }
    ~TEscapeTestsScope() { SetReplyCheckEscapeTests({}); }
    TEscapeTestsScope(const TEscapeTestsScope&) = delete;
    TEscapeTestsScope& operator=(const TEscapeTestsScope&) = delete;
};

// With the real check-escape tests the scorers still keep every legal reply (or answer exactly),
// on positions where Black has the material for the escape terms to run.
TEST(ReplyScoring, InvariantWithCheckEscapeTests) {
    const TEscapeTestsScope scope({&HasBlackEscapeByCheck, &HasUnattackedWhiteCheck});
    const char* aFens[] = {"3r4/8/4k3/q7/8/8/1R6/7K w - - 0 1", "6k1/q4ppp/8/8/3r4/8/5PPP/1R4K1 w - - 0 1",
                           "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"};
    int nNodes = 0;
    for (const char* szFen : aFens) {
        TRoot root(szFen, 4);
        TChessboard& node = *root.m_pNode;
        TMove aWhite[kMoveListCapacity + 8];
        const int nWhite = GenerateAllWhiteMoves(node, aWhite);
        for (int i = 0; i < nWhite; i += 3) {
            TChessboard& child = PrepareChild(node);
            TMove m = aWhite[i];
            if (!MakeWhiteMove(child, m)) continue;
            child.m_ucSearchType = 2;
            child.Heur = 0;
            child.HeurParams = ComputeHeurParams(child);
            TChessboard& black = root.m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
            black = child;
            nNodes += CheckInvariant(black, std::string(szFen) + " after " + std::to_string(i));
        }
    }
    EXPECT_GT(nNodes, 200);
}

// Endings where Black's pawns run against few White officers: the running-pawn lists and their
// terms are in play (checked on each node), and the scorers still keep every legal reply.
TEST(ReplyScoring, InvariantWithRunningPawns) {
    const char* aFens[] = {"7K/8/8/1k6/8/p7/8/1N6 w - - 0 1", "6K1/8/8/8/3k4/1p6/p7/4R3 w - - 0 1",
                           "8/5k2/8/8/2p5/p7/8/K2N1B2 w - - 0 1", "8/8/8/8/8/2k5/p3p3/4K2R w - - 0 1",
                           "8/1p6/8/8/8/2k5/p7/4K2Q w - - 0 1"};
    int nNodes = 0, nRunning = 0, nFewOfficers = 0;
    for (const char* szFen : aFens) {
        TRoot root(szFen, 4);
        TChessboard& node = *root.m_pNode;
        TMove aWhite[kMoveListCapacity + 8];
        const int nWhite = GenerateAllWhiteMoves(node, aWhite);
        for (int i = 0; i < nWhite; i += 2) {
            TChessboard& child = PrepareChild(node);
            TMove m = aWhite[i];
            if (!MakeWhiteMove(child, m)) continue;
            child.m_ucSearchType = 2;
            child.Heur = 0;
            child.HeurParams = ComputeHeurParams(child);
            TChessboard& black = root.m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
            black = child;
            TReplyPawnThreats threats;
            PrepareReplyPawnThreats(black, false, false, threats);
            nRunning += threats.m_bFlag ? 1 : 0;
            nFewOfficers += threats.m_bFewWhiteOfficers && threats.m_First.Size() != 0 ? 1 : 0;
            nNodes += CheckInvariant(black, std::string(szFen) + " after " + std::to_string(i));
        }
    }
    EXPECT_GT(nNodes, 100);
    EXPECT_GT(nRunning, 10);
    EXPECT_GT(nFewOfficers, 10);
}

// Black's mobile material: pawns 1, free officers their value, pinned or immobile officers and
// the king nothing.
TEST(ReplyScoringLists, MobileBlackMaterial) {
    InstallSearchEngine();
    const struct {
        const char* m_szFen;
        int m_nMaterial;
    } kRows[] = {
        {"3rk3/8/8/q7/8/8/8/7K w - - 0 1", 14},
        // The bishop on e7 is pinned by the White rook: only the queen counts.
        {"4k3/4b3/8/q7/8/8/8/4R2K w - - 0 1", 9},
        // The a8 rook walled in by its own pawn and knight (which can move) and the pawns count.
        {"rn2k3/p7/8/8/8/8/8/7K w - - 0 1", 4},
        // A bishop with no square to go to counts nothing; the pawn that shuts it in counts 1.
        {"4k3/8/8/8/8/8/1p6/b6K w - - 0 1", 1},
    };
    for (const auto& row : kRows) {
        TRoot root(row.m_szFen, 2);
        EXPECT_EQ(CountMobileBlackMaterial(*root.m_pNode), row.m_nMaterial) << row.m_szFen;
    }
}

// A quiet reply that leaves strong Black material an escape by check comes first by one (fine
// -1), only where the node itself has no such escape, only in the full scorer beyond the light
// plies, and never for a checking reply. The escape test is a fixture: true at White nodes (the
// positions after the replies), and in the second setting at the Black node too.
namespace escape_fixture {
bool AtWhiteNodes(TChessboard& b) noexcept { return b.WhiteToMove(); }
bool Always(TChessboard&) noexcept { return true; }
}  // namespace escape_fixture

TEST(ReplyScoring, QuietReplyLeavingAnEscapeByCheck) {
    // After Rb2-b3 Black (queen and rook against a rook) has quiet and checking replies.
    const char* szFen = "3r4/8/4k3/q7/8/8/1R6/7K w - - 0 1";
    std::set<std::string> closingIn;
    const auto Scores = [&](const TReplyCheckEscapeTests& tests, int nPlies, TScorer fnScore, std::set<std::string>* pChecks) {
        const TEscapeTestsScope scope(tests);
        TRoot root(szFen, 3);
        TChessboard& white = *root.m_pNode;
        TChessboard& child = PrepareChild(white);
        TMove m = MakeMove(9, 17);
        EXPECT_TRUE(MakeWhiteMove(child, m));
        TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
        black = child;
        black.m_nMoves = std::uint16_t(nPlies);
        black.m_nRootMoves = std::uint16_t(nPlies + 1);
        black.m_ucSearchType = 2;
        black.Heur = 0;
        black.HeurParams = ComputeHeurParams(black);
        TMove aList[kMoveListCapacity + 8];
        const int nCount = GenerateAllBlackReplies(black, aList);
        if (pChecks)
            for (int i = 0; i < nCount; ++i) {
                TChessboard& reply = PrepareChild(black);
                TMove r = aList[i];
                if (MakeBlackMove(reply, r, 0) == 0) continue;
                if (reply.IsWhiteInCheck()) pChecks->insert(MoveKey(aList[i]));
                // A quiet man closing in on the hemmed White king reads the escape test too.
                const TEscapeTestsScope closing({&escape_fixture::AtWhiteNodes, nullptr});
                if (!reply.IsWhiteInCheck() && CorneredWhiteKingTerm(reply, aList[i].m_to & 63, false) == -1)
                    closingIn.insert(MoveKey(aList[i]));
            }
        const int r = fnScore(black, nCount, aList);
        EXPECT_GT(r, 10);
        std::map<std::string, int> scores;
        for (int i = 0; i < r; ++i) scores[MoveKey(aList[i])] = aList[i].m_score;
        return scores;
    };
    const TScorer fnFull = &ScoreBlackReplies<false, false, false>;
    const TScorer fnLight = &ScoreBlackRepliesLight<false, false>;
    std::set<std::string> checks;
    const auto base = Scores({}, 16, fnFull, &checks);
    const auto withEscape = Scores({&escape_fixture::AtWhiteNodes, nullptr}, 16, fnFull, nullptr);
    ASSERT_FALSE(checks.empty());
    ASSERT_EQ(base.size(), withEscape.size());
    int nLowered = 0;
    for (const auto& [sMove, nScore] : base) {
        const int nDelta = withEscape.at(sMove) - nScore;
        if (checks.count(sMove)) {
            EXPECT_EQ(nDelta, 0) << sMove;
        } else {
            const int nExtra = closingIn.count(sMove) ? -1 : 0;
            EXPECT_TRUE(nDelta == nExtra || nDelta == nExtra - 1) << sMove << " " << nDelta;
            nLowered += nDelta == nExtra - 1;
        }
    }
    // Every quiet queen or rook move keeps the king its flights: at least those go forward.
    EXPECT_GE(nLowered, int(base.size() - checks.size()) - 8);
    EXPECT_EQ(withEscape.at(MoveKey(MakeMove(32, 40))), base.at(MoveKey(MakeMove(32, 40))) - 1);  // Qa5-a6
    // The node itself has the escape: nothing changes but the men closing in on the hemmed king;
    // nor in the light plies or the light scorer.
    ASSERT_FALSE(closingIn.empty());
    auto closingLowered = base;
    for (const std::string& sMove : closingIn) closingLowered.at(sMove) -= 1;
    EXPECT_EQ(Scores({&escape_fixture::Always, nullptr}, 16, fnFull, nullptr), closingLowered);
    EXPECT_EQ(Scores({&escape_fixture::AtWhiteNodes, nullptr}, 6, fnFull, nullptr), Scores({}, 6, fnFull, nullptr));
    EXPECT_EQ(Scores({&escape_fixture::AtWhiteNodes, nullptr}, 16, fnLight, nullptr), Scores({}, 16, fnLight, nullptr));
}

// The short plain mate checks order Black's replies with the light scorer: their answers stay
// those of the reference solver (mate within three moves) with the scorer on and off, and the
// four-move check answers alike on and off.
TEST(ReplyScoring, PlainMateChecksAnswerAlikeWithTheScorer) {
    InstallReplyScorers();
    int nCompared = 0, nMates = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves != 2 || nCompared >= 16) continue;
        TRoot root(row.m_sFen, 4);
        TChessboard& node = *root.m_pNode;
        const bool bMate3 = test::ReferenceWhiteMates(node, 3);
        bool abDeep[2] = {false, false};
        for (const bool bOn : {true, false}) {
            SetBlackReplyScorersEnabled(bOn);
            node.m_nMoves = 5;
            EXPECT_EQ(PlainMateCheck(node), bMate3) << row.m_sId << (bOn ? " on" : " off");
            node.m_nMoves = 7;
            abDeep[bOn] = PlainMateCheckDeep(node);
        }
        EXPECT_EQ(abDeep[0], abDeep[1]) << row.m_sId;
        nMates += bMate3;
        ++nCompared;
    }
    SetBlackReplyScorersEnabled(kBlackReplyScorersDefault);
    EXPECT_GT(nCompared, 10);
    EXPECT_GT(nMates, 5);
}

TEST(ReplyScoring, RefusedRepliesAreCutAndAnAllIllegalListKeepsNone) {
    // Black in check from the rook: none of the listed king-side pawn moves parries it.
    TRoot root("4k3/5ppp/8/8/8/8/8/3R2K1 w - - 0 1", 2);
    TChessboard& white = *root.m_pNode;
    TChessboard& node = PrepareChild(white);
    TMove step = MakeMove(3, 4);  // Rd1-e1+
    ASSERT_TRUE(MakeWhiteMove(node, step));
    node.m_ucSearchType = 2;
    TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
    black = node;
    ASSERT_TRUE(black.IsBlackInCheck());
    for (const TInstance& inst : kInstances) {
        SCOPED_TRACE(inst.m_szName);
        TMove aList[3] = {MakeMove(53, 45), MakeMove(54, 46), MakeMove(55, 39)};  // f6, g6, h5
        EXPECT_EQ(inst.m_fn(black, 3, aList), 0);
        for (const TMove& m : aList) EXPECT_EQ(m.m_score, SCORE_EXCLUDED);
        // One legal reply among them (Kd8, e8 -> d8) is kept, first.
        TMove aMixed[3] = {MakeMove(53, 45), MakeMove(60, 59), MakeMove(55, 39)};
        EXPECT_EQ(inst.m_fn(black, 3, aMixed), 1);
        EXPECT_EQ(aMixed[0].m_to, 59);
    }
}

// A reply that gives the board of four plies up again: in a heuristic pass the scorers answer
// the repetition (-3, the thread's repetition entry raised) as the search would; never while the
// search books no repetitions, nor in the exhaustive pass this near the leaves (where every legal
// reply is kept).
TEST(ReplyScoring, RepetitionVerdictOnlyWhereTheSearchBooksIt) {
    // Ka1-b1 Kh8-g8 Kb1-a1: Black's Kg8-h8 returns to the root's board.
    TRoot root("7k/8/8/8/8/8/1R6/K7 w - - 0 1", 5);
    TChessboard& white = *root.m_pNode;
    TChessboard& b1 = PrepareChild(white);
    TMove m1 = MakeMove(0, 1);
    ASSERT_TRUE(MakeWhiteMove(b1, m1));
    TChessboard& g8 = PrepareChild(b1);
    TMove m2 = MakeMove(63, 62);
    ASSERT_NE(MakeBlackMove(g8, m2, 0), 0);
    TChessboard& node = PrepareChild(g8);
    TMove m3 = MakeMove(1, 0);
    ASSERT_TRUE(MakeWhiteMove(node, m3));
    node.Heur = 0;
    node.HeurParams = 0;
    TSearchStatePlain& td = ThreadState(node);
    struct TRow {
        std::uint8_t m_ucSearchType;
        std::uint8_t m_bNoBooking;
        bool m_bVerdict;
    };
    const TRow kRows[] = {{1, 0, true}, {1, 1, false}, {2, 0, false}};
    for (const TRow& row : kRows) {
        node.m_ucSearchType = row.m_ucSearchType;
        td.m_bNoRepetitionBooking = row.m_bNoBooking;
        for (const TInstance& inst : kInstances) {
            SCOPED_TRACE(std::string(inst.m_szName) + " type " + std::to_string(row.m_ucSearchType) + " no booking " +
                         std::to_string(row.m_bNoBooking));
            td.m_ashRepetitionPly[node.m_nMoves] = 0;
            TMove aList[kMoveListCapacity + 8];
            const int nCount = GenerateAllBlackReplies(node, aList);
            // The repeating reply first: the node check of the others may end a heuristic pass.
            std::stable_partition(aList, aList + nCount, [](const TMove& m) { return m.m_from == 62 && m.m_to == 63; });
            ASSERT_EQ(aList[0].m_to, 63);
            const TLegal legal = LegalReplies(node, aList, nCount);
            ASSERT_TRUE(legal.m_bRepeats);
            const int r = inst.m_fn(node, nCount, aList);
            if (row.m_bVerdict) {
                EXPECT_EQ(r, -3);
                EXPECT_NE(td.m_ashRepetitionPly[node.m_nMoves], 0);
            } else {
                EXPECT_NE(r, -3);
                EXPECT_EQ(td.m_ashRepetitionPly[node.m_nMoves], 0);
                if (row.m_ucSearchType == 2) {
                    EXPECT_EQ(r, int(legal.m_keys.size()));
                }
            }
        }
    }
    td.m_bNoRepetitionBooking = 0;
}

// A reply that make-move accepts but the active heuristics reject ends the scoring at once: the
// answer is 1 with that reply in front, and every instance gives back the thread's nesting and
// the node's heuristic words.
THookVerdict RejectCaptures(TChessboard&, const TMove&, TPieceCode ucCaptured) {
    return ucCaptured != EMPTY ? THookVerdict::Hopeless : THookVerdict::Go;
}

TEST(ReplyScoring, RejectedReplyIsSearchedAlone) {
    // The queen on a1 stays out of play; without it a pawn against a far king is a line the node
    // check gives up, and every reply would end the scoring.
    TRoot root("6k1/8/8/8/8/2p5/1P6/Q5K1 w - - 0 1", 3);
    TChessboard& white = *root.m_pNode;
    TChessboard& child = PrepareChild(white);
    TMove m = MakeMove(6, 5);  // Kg1-f1
    ASSERT_TRUE(MakeWhiteMove(child, m));
    TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
    const auto fnSaved = g_heuristicHooks.fnBlackMaterialStep;
    g_heuristicHooks.fnBlackMaterialStep = &RejectCaptures;
    for (const TInstance& inst : kInstances) {
        SCOPED_TRACE(inst.m_szName);
        black = child;
        black.m_ucSearchType = 0;
        // A heuristic that judges none of the king's steps: the edge heuristics would reject them.
        black.Heur = SH_FINDFORCEDMATE | SH_ONECOLORPLAYPOSSIBLE;
        black.HeurParams = ComputeHeurParams(black);
        const std::uint32_t uHeur = black.Heur, uParams = black.HeurParams;
        TMove aList[kMoveListCapacity + 8];
        const int nCount = GenerateAllBlackReplies(black, aList);
        // The capture c3xb2 last in the list: every reply before it is scored first.
        const auto it = std::find_if(aList, aList + nCount, [](const TMove& r) { return r.m_to == 9; });
        ASSERT_NE(it, aList + nCount);
        std::swap(*it, aList[nCount - 1]);
        EXPECT_EQ(inst.m_fn(black, nCount, aList), 1);
        EXPECT_EQ(aList[0].m_from, 18);
        EXPECT_EQ(aList[0].m_to, 9);
        EXPECT_EQ(black.Heur, uHeur);
        EXPECT_EQ(black.HeurParams, uParams);
        EXPECT_EQ(ThreadState(black).m_nReplyScoringNesting, 0);
    }
    g_heuristicHooks.fnBlackMaterialStep = fnSaved;
}

TEST(ReplyScoring, OneMovingManIsScoredTwice) {
    // Black's king (a8) has no move and is not in check: every reply is a move of the rook on h8,
    // away from the king, so the replies are scored a second time, where a check counts far more
    // (and the rook's moves beside the White king come first). All thirteen rook moves stay.
    TRoot root("k6r/2K5/8/4N3/8/8/8/8 w - - 0 1", 3);
    TChessboard& white = *root.m_pNode;
    TChessboard& child = PrepareChild(white);
    TMove m = MakeMove(36, 42);  // Ne5-c6
    ASSERT_TRUE(MakeWhiteMove(child, m));
    TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
    for (const int nPlies : {12, 16}) {
        SCOPED_TRACE(nPlies);
        black = child;
        black.m_nMoves = std::uint16_t(nPlies);
        black.m_nRootMoves = std::uint16_t(nPlies + 1);
        black.m_ucSearchType = 2;
        TMove aList[kMoveListCapacity + 8];
        const int nCount = GenerateAllBlackReplies(black, aList);
        ASSERT_EQ((ScoreBlackReplies<false, false, false>(black, nCount, aList)), 13);
        // The checks (Rh8-c8+, Rh8-h7+) first, with the second pass's weight of a check.
        int nChecks = 0;
        for (int i = 0; i < 13; ++i) {
            TChessboard& after = PrepareChild(black);
            TMove r = aList[i];
            ASSERT_NE(MakeBlackMove(after, r, 0), 0);
            const bool bCheck = after.IsWhiteInCheck();
            nChecks += bCheck;
            EXPECT_EQ(bCheck, i < 2) << i;
            // (Rh8-c8+ hangs to the White king from 16 plies on, which costs it a little.)
            EXPECT_EQ(bCheck, aList[i].m_score <= -40) << i << " " << int(aList[i].m_score);
        }
        EXPECT_EQ(nChecks, 2);
    }
}

TEST(ReplyScoring, ShortRatingNearTheLeaves) {
    // After g3-g4 Black has one check (Ra3-h3+), four promotions on b1, two captures (Nd6xe4 of
    // a knight, Ra3xa5 of a pawn) and quiet moves. Near the leaves they come in that order, the
    // equals in the generator's order; every reply stays. In the search's passes (with or without
    // heuristics) so at every depth, but from 12 plies on the two captures weigh alike and keep the
    // generator's order; at a best-defence root the terms reorder them.
    TRoot root("k7/8/3n4/P7/4N3/r5P1/1p6/4R2K w - - 0 1", 3);
    TChessboard& white = *root.m_pNode;
    TChessboard& child = PrepareChild(white);
    TMove m = MakeMove(22, 30);  // g3-g4
    ASSERT_TRUE(MakeWhiteMove(child, m));
    TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
    struct TCase {
        int m_nPlies;
        std::uint8_t m_ucSearchType;
        TScorer m_fn;
        bool m_bShort;
        bool m_bCapturesAlike;
    };
    const TScorer fnSearch = &ScoreBlackReplies<false, true, false>;
    const TCase kCases[] = {
        {4, 2, fnSearch, true, false},   {6, 2, fnSearch, true, false},
        {10, 2, fnSearch, true, false},  {10, 1, fnSearch, true, false},
        {12, 2, fnSearch, true, true},   {16, 2, fnSearch, true, true},
        {20, 2, fnSearch, true, true},   {12, 1, fnSearch, true, true},
        {16, 1, fnSearch, true, true},
        {16, 2, &ScoreBlackReplies<false, true, true>, false, false},
    };
    for (const TCase& c : kCases) {
        const int nPlies = c.m_nPlies;
        SCOPED_TRACE(std::to_string(nPlies) + " plies, search type " + std::to_string(c.m_ucSearchType) +
                     (c.m_fn == fnSearch ? "" : ", best-defence root"));
        black = child;
        black.m_nMoves = std::uint16_t(nPlies);
        black.m_nRootMoves = std::uint16_t(nPlies + 1);
        black.m_ucSearchType = c.m_ucSearchType;
        TMove aGenerated[kMoveListCapacity + 8];
        const int nCount = GenerateAllBlackReplies(black, aGenerated);
        TMove aList[kMoveListCapacity + 8];
        std::copy(aGenerated, aGenerated + nCount, aList);
        const TLegal legal = LegalReplies(black, aList, nCount);
        const int r = c.m_fn(black, nCount, aList);
        ASSERT_EQ(std::size_t(r), legal.m_keys.size());
        std::set<std::string> kept;
        for (int i = 0; i < r; ++i) kept.insert(MoveKey(aList[i]));
        EXPECT_EQ(kept, legal.m_keys);
        // The short order: the check, the promotions in the generator's order, the captures by the
        // man taken (or in the generator's order), then the quiet replies in the generator's order.
        std::vector<std::string> shortOrder = {"16-23/0"};
        for (int i = 0; i < nCount; ++i)
            if (aGenerated[i].PromotionKind() != 0) shortOrder.push_back(MoveKey(aGenerated[i]));
        ASSERT_EQ(shortOrder.size(), 5u);
        const std::vector<std::string> byManTaken = {"43-28/0", "16-32/0"};
        std::vector<std::string> captures;
        for (int i = 0; i < nCount; ++i)
            if (std::find(byManTaken.begin(), byManTaken.end(), MoveKey(aGenerated[i])) != byManTaken.end())
                captures.push_back(MoveKey(aGenerated[i]));
        // The generator lists the pawn's capture first: the rows weighing captures alike show it.
        ASSERT_EQ(captures, (std::vector<std::string>{"16-32/0", "43-28/0"}));
        if (!c.m_bCapturesAlike) captures = byManTaken;
        shortOrder.insert(shortOrder.end(), captures.begin(), captures.end());
        const std::set<std::string> frontSet(shortOrder.begin(), shortOrder.end());
        for (int i = 0; i < nCount; ++i)
            if (!frontSet.count(MoveKey(aGenerated[i])) && legal.m_keys.count(MoveKey(aGenerated[i])))
                shortOrder.push_back(MoveKey(aGenerated[i]));
        std::vector<std::string> scored;
        for (int i = 0; i < r; ++i) scored.push_back(MoveKey(aList[i]));
        if (c.m_bShort)
            EXPECT_EQ(scored, shortOrder);
        else
            EXPECT_NE(scored, shortOrder);
    }
}

TEST(ReplyScoring, ForcedMateRestrictionIsUndoneOnEveryReturn) {
    TRoot root("6k1/q7/8/8/8/8/5PPP/6K1 w - - 0 1", 3);
    TChessboard& white = *root.m_pNode;
    TChessboard& child = PrepareChild(white);
    TMove m = MakeMove(15, 23);  // h2-h3
    ASSERT_TRUE(MakeWhiteMove(child, m));
    TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
    black = child;
    black.m_nMoves = 16;
    black.m_nRootMoves = 17;
    for (const std::uint8_t ucType : {std::uint8_t(0), std::uint8_t(2)}) {
        black.m_ucSearchType = ucType;
        black.Heur = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE;
        black.HeurParams = ComputeHeurParams(black);
        const std::uint32_t uHeur = black.Heur, uParams = black.HeurParams;
        for (const TScorer fn : {TScorer(&ScoreBlackReplies<false, false, false>),
                                 TScorer(&ScoreBlackReplies<true, false, false>),
                                 TScorer(&ScoreBlackRepliesLight<false, false>)}) {
            TMove aList[kMoveListCapacity + 8];
            const int nCount = GenerateAllBlackReplies(black, aList);
            (void)fn(black, nCount, aList);  // Qa1xg1... lines: the answer varies, the words must not
            EXPECT_EQ(black.Heur, uHeur);
            EXPECT_EQ(black.HeurParams, uParams);
            EXPECT_EQ(ThreadState(black).m_nReplyScoringNesting, 0);
        }
    }
}

// A best-defence root of 14 plies (White mates in 7 after Black's reply), Black to move, exhaustive.
struct TDefenceRoot : TEngineInstalled {
    TChessProblem m_problem;
    TChessboard* m_pNode = nullptr;
    std::vector<std::string> m_aReports;
    explicit TDefenceRoot(const std::string& sFen) {
        std::string sError;
        EXPECT_TRUE(SetUpDefenceFromFen(m_problem, sFen, 7, sError)) << sError;
        m_pNode = m_problem.GetPosition();
        m_pNode->m_pSearchData->m_State.Reset(true);
        m_pNode->m_ucSearchType = 2;
        m_pNode->Heur = 0;
        m_pNode->HeurParams = 0;
        if (TAggregatedTemporaryChessboardRegister* pRegister = m_problem.EnsureTempRegister())
            pRegister->SetHashSize(0x4000, false);
        m_problem.Run().m_fnSolutions = [this](std::uint32_t, const char* szText, std::uint32_t, const wchar_t*) {
            m_aReports.emplace_back(szText);
        };
    }
};

TEST(ReplyScoring, ReportingInstancesReportEveryReplyThatMatesWhiteAndGoOn) {
    // Black has two mates of White on the first rank: Ra2-a1 and Rb7-b1.
    const std::string sFen = "6k1/1r6/8/8/8/8/r5PP/7K b - - 0 1";
    for (const TScorer fn : {TScorer(&ScoreBlackReplies<false, true, true>), TScorer(&ScoreBlackReplies<true, true, true>)}) {
        TDefenceRoot root(sFen);
        TMove aList[kMoveListCapacity + 8];
        const int nCount = GenerateAllBlackReplies(*root.m_pNode, aList);
        const TLegal legal = LegalReplies(*root.m_pNode, aList, nCount);
        EXPECT_EQ(fn(*root.m_pNode, nCount, aList), int(legal.m_keys.size()));
        std::sort(root.m_aReports.begin(), root.m_aReports.end());
        EXPECT_EQ(root.m_aReports, (std::vector<std::string>{"Ra2-a1", "Rb7-b1"}));
        // Both are listed as settled (unmarked) first moves of the defence.
        EXPECT_EQ(root.m_problem.m_vFirstMoves.size(), 2u);
        EXPECT_EQ(std::count(root.m_problem.m_vFirstMoveMarks.begin(), root.m_problem.m_vFirstMoveMarks.end(), true), 0);
    }
    // The model instance stops at the first of them.
    TDefenceRoot root(sFen);
    TMove aList[kMoveListCapacity + 8];
    const int nCount = GenerateAllBlackReplies(*root.m_pNode, aList);
    EXPECT_EQ((ScoreBlackReplies<false, true, false>(*root.m_pNode, nCount, aList)), -2);
    EXPECT_TRUE(root.m_aReports.empty());
}

TEST(ReplyScoring, RegisterAnswersOfTheReplies) {
    // Kg8-f8 leads to a position the register knows: as not mated (exact), or as doubtful (a
    // search under heuristics). Only the exact answer settles the node, and only it puts the
    // reply at the front of the defence's first-move list.
    const std::string sFen = "6k1/8/8/n7/8/8/6PP/7K b - - 0 1";
    const TMove kf8 = MakeMove(62, 61);
    struct TRow {
        const char* m_szName;
        bool m_bDoubtful;
        std::uint8_t m_ucSearchType;
        int m_nModel;        // the answer of the model instance, 99: the reply count
        bool m_bInserted;    // the reporting instance listed the reply first
    };
    const TRow kRows[] = {
        {"exact_no_mate", false, 2, -2, true},
        {"exact_no_mate_heuristic_pass", false, 0, -2, true},
        {"doubtful_in_exhaustive_pass", true, 2, 99, false},
        {"doubtful_in_heuristic_pass", true, 0, -1, false},
    };
    for (const TRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        for (int nInstance = 0; nInstance < 2; ++nInstance) {
            TDefenceRoot root(sFen);
            TChessboard& node = *root.m_pNode;
            {
                TChessboard& child = PrepareChild(node);
                TMove m = kf8;
                ASSERT_NE(MakeBlackMove(child, m, 0), 0);
                if (row.m_bDoubtful) {
                    RegisterStoreDoubtful(child, child.m_nMoves);
                } else {
                    RegisterStoreResult(child, child.m_nMoves, false);
                }
            }
            node.m_ucSearchType = row.m_ucSearchType;
            TMove aList[kMoveListCapacity + 8];
            const int nCount = GenerateAllBlackReplies(node, aList);
            const int nLegal = int(LegalReplies(node, aList, nCount).m_keys.size());
            const int r = nInstance == 0 ? ScoreBlackReplies<false, true, false>(node, nCount, aList)
                                         : ScoreBlackReplies<false, true, true>(node, nCount, aList);
            EXPECT_EQ(r, row.m_nModel == 99 ? nLegal : row.m_nModel);
            const bool bListed = !root.m_problem.m_vFirstMoves.empty() && IsSameMove(root.m_problem.m_vFirstMoves[0], kf8);
            EXPECT_EQ(bListed, nInstance == 1 && row.m_bInserted);
        }
    }
}

TEST(ReplyScoringProbes, EveryWhiteMoveLettingBlackMate) {
    struct TRow {
        const char* m_szName;
        const char* m_szFen;  // White to move, after Black's reply
        bool m_bStopsMateInOne, m_bStopsMateInTwo;
    };
    const TRow kRows[] = {
        // Kh1 in check from b1: only Kh2, then Rg8-h8 mates.
        {"single_evasion_then_mate", "6r1/8/8/8/8/8/5k2/1r5K w - - 0 1", false, false},
        // The queen takes the checker: Black has nothing left to mate with.
        {"checker_taken", "8/8/8/8/8/1Q6/5k2/1r5K w - - 0 1", true, true},
        // A quiet position: Black has no mate at all.
        {"no_counterplay", "6k1/8/8/8/8/8/8/R5K1 w - - 0 1", true, true},
        // Checkmated already: White has no move, so no move stops anything.
        {"no_white_move", "k5rr/8/8/8/8/8/8/1r5K w - - 0 1", false, false},
    };
    for (const TRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TRoot root(row.m_szFen, 2);
        TChessboard& node = *root.m_pNode;
        node.m_nMoves = 31;
        node.m_nRootMoves = 31;
        const TChessboard before = node;
        EXPECT_EQ(ProbeWhiteMovesWithReplies(node), row.m_bStopsMateInOne);
        EXPECT_EQ(WhiteHasMoveStoppingBlackMateInTwo(node), row.m_bStopsMateInTwo);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
    }
}

TEST(ReplyScoringProbes, CheckThatWinsAPiece) {
    struct TRow {
        const char* m_szName;
        const char* m_szFen;  // White to move, after Black's reply
        int m_nTarget;
        bool m_bWins;
    };
    const TRow kRows[] = {
        // Rxa8+ takes the queen and nothing takes the rook back.
        {"safe_capture_with_check", "q3k3/8/8/8/8/8/8/R5K1 w - - 0 1", 56, true},
        // The knight on b6 takes back on a8; Re1+ leaves the queen out of White's reach.
        {"capture_taken_back", "q3k3/8/1n6/8/8/8/8/R5K1 w - - 0 1", 56, false},
        // Nc7+ forks king and queen: every king move leaves her to the knight.
        {"knight_fork", "q3k3/8/8/1N6/8/8/8/6K1 w - - 0 1", 56, true},
        // Re8 mates: no answer at all, however far the queen stands.
        {"mating_check", "6k1/5ppp/8/8/8/7K/8/1q2R3 w - - 0 1", 1, true},
        // The pawn guards the rook; the checks that attack it lose the queen to the rook or king.
        {"guarded_target", "4k3/8/1p6/r7/8/8/8/3Q3K w - - 0 1", 32, false},
        // No White check at all.
        {"no_check", "q3k3/8/8/8/8/8/8/6K1 w - - 0 1", 56, false},
    };
    for (const TRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TRoot root(row.m_szFen, 2);
        TChessboard& node = *root.m_pNode;
        node.m_nMoves = 31;
        node.m_nRootMoves = 31;
        const TChessboard before = node;
        EXPECT_EQ(ProbeWhiteMovesAgainstPiece(node, row.m_nTarget), row.m_bWins);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
    }
}

TEST(ReplyScoringProbes, SurroundedKingTest) {
    struct TRow {
        const char* m_szName;
        const char* m_szFen;  // White to move; White's move then Black's reply give the tested node
        TMove m_white, m_black;
        std::uint32_t m_uHeur;
        bool m_bReject;
    };
    const TRow kRows[] = {
        // The king in the open keeps eight flights; a lone rook has no mate in two by a check.
        {"roomy_king", "8/8/8/4k3/8/8/8/K5R1 w - - 0 1", MakeMove(6, 7), MakeMove(36, 28), SH_ASSERTBLACKKINGSURROUNDED, true},
        {"heuristic_off", "8/8/8/4k3/8/8/8/K5R1 w - - 0 1", MakeMove(6, 7), MakeMove(36, 28), SH_KEEPKINGONTHEEDGE, false},
        // The cornered king had one flight before its reply.
        {"cramped_before", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", MakeMove(6, 14), MakeMove(63, 55), SH_ASSERTBLACKKINGSURROUNDED, false},
    };
    for (const TRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TRoot root(row.m_szFen, 4);
        TChessboard& white = *root.m_pNode;
        TChessboard& after = PrepareChild(white);
        TMove w = row.m_white;
        ASSERT_TRUE(MakeWhiteMove(after, w));
        TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
        black = after;
        TChessboard& child = PrepareChild(black);
        TMove b = row.m_black;
        ASSERT_NE(MakeBlackMove(child, b, 0), 0);
        child.Heur = row.m_uHeur;
        const TChessboard before = child;
        TSearchStatePlain& td = ThreadState(child);
        td.m_nDoubtfulReason = 0;
        const std::uint8_t nNesting = td.m_nSpecialHeuristicsCheckNesting;
        EXPECT_EQ(CheckAssertBlackKingSurrounded(child), row.m_bReject);
        EXPECT_EQ(td.m_nDoubtfulReason, 0) << "the plain form records no reason";
        EXPECT_EQ(CheckAssertBlackKingSurroundedWithReason(child), row.m_bReject);
        EXPECT_EQ(td.m_nDoubtfulReason, row.m_bReject ? std::int32_t(SH_ASSERTBLACKKINGSURROUNDED) : 0);
        EXPECT_EQ(td.m_nSpecialHeuristicsCheckNesting, nNesting);
        EXPECT_EQ(std::memcmp(before.m_board, child.m_board, 64), 0);
    }

    // The scorers without the node check reject the roomy king's node (-1) only in the forced-mate
    // searches' verifying runs (VerifyHeuristics -1, no custom settings) of the heuristic passes.
    TRoot root("8/8/8/4k3/8/8/8/K5R1 w - - 0 1", 4);
    TChessboard& white = *root.m_pNode;
    TChessboard& after = PrepareChild(white);
    TMove w = MakeMove(6, 7);
    ASSERT_TRUE(MakeWhiteMove(after, w));
    TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
    TSearchStatePlain& td = ThreadState(white);
    struct TSetting {
        std::int8_t m_cVerify;
        std::uint8_t m_ucSearchType;
        bool m_bReject;
    };
    for (const TSetting& set : {TSetting{-1, 0, true}, TSetting{0, 0, false}, TSetting{-1, 2, false}}) {
        for (const TScorer fn : {TScorer(&ScoreBlackReplies<false, false, false>), TScorer(&ScoreBlackReplies<true, false, false>),
                                 TScorer(&ScoreBlackRepliesLight<false, false>)}) {
            black = after;
            black.m_ucSearchType = set.m_ucSearchType;
            black.Heur = SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED;
            black.HeurParams = ComputeHeurParams(black);
            const std::uint32_t uHeur = black.Heur, uParams = black.HeurParams;
            td.VerifyHeuristics = set.m_cVerify;
            td.m_bFFMCustom = 0;
            TMove aList[kMoveListCapacity + 8];
            const int nCount = GenerateAllBlackReplies(black, aList);
            const int r = fn(black, nCount, aList);
            if (set.m_bReject)
                EXPECT_EQ(r, -1);
            else
                EXPECT_EQ(r, 8);
            EXPECT_EQ(black.Heur, uHeur);
            EXPECT_EQ(black.HeurParams, uParams);
        }
    }
    td.VerifyHeuristics = -1;
}

TEST(ReplyScoringProbes, FlippedPositionStandsAlone) {
    // Black's castling rook and a pawn that has just double-stepped: the flipped board has White
    // to move with the men mirrored and swapped, no line above it (so no en-passant capture and no
    // castling judged against the real line), and flipping it back gives the board again.
    TRoot root("4k2r/8/8/3pP3/8/8/8/4K3 w k d6 0 1", 2);
    TChessboard& node = *root.m_pNode;
    TChessboard& flipped = node.m_pSearchData->StackNode(kSearchStackSize - 2);
    ASSERT_TRUE(MakeColourFlippedPosition(node, flipped, 3));
    EXPECT_EQ(flipped.m_pParent, nullptr);
    EXPECT_TRUE(flipped.m_lastMove.IsPass());
    EXPECT_TRUE(flipped.WhiteToMove());
    EXPECT_EQ(flipped.m_board[4], WHITE_KING);   // the Black king of e8
    EXPECT_EQ(flipped.m_board[7], WHITE_ROOK);   // the Black rook of h8
    EXPECT_EQ(flipped.m_board[60], BLACK_KING);  // the White king of e1
    EXPECT_EQ(flipped.m_board[27], WHITE_PAWN);  // the Black pawn of d5 now on d4
    EXPECT_EQ(flipped.Heur, 0u);
    TChessboard& back = node.m_pSearchData->StackNode(kSearchStackSize - 3);
    ASSERT_TRUE(MakeColourFlippedPosition(flipped, back, 3));
    EXPECT_EQ(std::memcmp(back.m_board, node.m_board, 64), 0);
}

TEST(ReplyScoringLists, ScoresSaturateAndNeverBecomeTheDropMark) {
    struct TRow {
        std::int8_t m_cScore;
        int m_nBy;
        std::int8_t m_cExpected;
    };
    const TRow kRows[] = {{-111, 18, -128}, {-120, 9, -128}, {-128, 4, -128}, {0, 18, -18}, {127, 0, 127}};
    for (const TRow& row : kRows)
        EXPECT_EQ(LowerScoreSaturating(row.m_cScore, row.m_nBy), row.m_cExpected) << int(row.m_cScore);
}

// The score byte of a reply: sums of 127 or more stay kept at 126, never the drop mark.
TEST(ReplyScoringLists, ScoreByteIsClampedBelowTheDropMark) {
    struct TRow {
        int m_nPrimary, m_nFine;
        std::int8_t m_cExpected;
    };
    const TRow kRows[] = {{0, 0, 0},     {31, 2, 126},   {31, 3, 126},   {32, -1, 126}, {40, 0, 126},
                          {31, 1, 125},  {-32, 0, -128}, {-40, 5, -128}, {-31, -4, -128}, {-2, 3, -5}};
    for (const TRow& row : kRows)
        EXPECT_EQ(PackReplyScore(row.m_nPrimary, row.m_nFine), row.m_cExpected) << row.m_nPrimary << " " << row.m_nFine;
}

TEST(ReplyScoringLists, KingWingOrderKeepsEveryRookMove) {
    // White king on h4 (the edge file): the rook's move to g4, beside it on its rank, is moved
    // forward by 18 from -120. It must stay kept (not wrap to the drop mark) and come first.
    // The rook stands on g5; g5-g4 is the move beside the king. The order reads only the White
    // king's square.
    TChessboard node2;
    node2.m_cWhiteKingFile = 7;
    node2.m_cWhiteKingRank = 3;
    TMove aMoves[4] = {MakeMove(38, 46, 0, -5), MakeMove(38, 30, 0, -120), MakeMove(38, 54, 0, -3),
                       MakeMove(38, 62, 0, 127)};
    SortMovesByKingWing(node2, aMoves, 4);
    EXPECT_EQ(aMoves[0].m_to, 30);
    EXPECT_EQ(aMoves[0].m_score, -128);
    EXPECT_EQ(aMoves[3].m_score, 127);
    EXPECT_EQ(std::count_if(aMoves, aMoves + 4, [](const TMove& m) { return m.m_score != 127; }), 3);
}

// White to move: a move after which mate in one follows. Each row's answer is also checked against
// the reference solver's mate in two (a mate within three plies needs such a move).
TEST(ReplyScoringProbes, MateInOneAfterReplies) {
    struct TRow {
        const char* m_szName;
        const char* m_szFen;
        int m_nPlies;
        bool m_bExpected;
    };
    const TRow kRows[] = {
        // Ra8 mates at once: a check without evasions.
        {"mate_at_once", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5, true},
        // The same board with one ply left: no probe.
        {"one_ply_left", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, false},
        // Kb6 is quiet and threatens Rh8 mate.
        {"quiet_threat", "k7/8/8/1K6/8/8/8/7R w - - 0 1", 5, true},
        // Every check is answered (Rh8+ Kb7) and no quiet move threatens mate at once.
        {"nothing_follows", "k7/8/8/8/8/8/8/K6R w - - 0 1", 5, false},
        // Qg7+ Ke8 (the only evasion) allows Qe7 mate; no mate at once.
        {"check_then_mate", "5k2/8/5K2/8/8/8/8/6Q1 w - - 0 1", 5, true},
    };
    for (const TRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        TRoot root(row.m_szFen, 3);
        TChessboard& node = *root.m_pNode;
        node.m_nMoves = std::uint16_t(row.m_nPlies);
        node.m_nRootMoves = std::uint16_t(row.m_nPlies);
        const TChessboard before = node;
        EXPECT_EQ(ProbeMateInOneAfterReplies(node), row.m_bExpected);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0);
        if (row.m_nPlies > 1) {
            EXPECT_EQ(row.m_bExpected, test::ReferenceWhiteMates(node, 2));
        }
    }
}

// In the forced-mate passes the full scorer asks the installed candidate generator, with the
// thread's pass level and verify setting, whether White keeps a candidate after a reply with no
// mate in one in sight: a reply that leaves none is moved forward by 12 (primary 3). The
// generator here is a fixture that answers "none" or "one" for every position.
struct TFakeGenerator {
    static inline bool s_bNone = false;
    static inline int s_nCalls = 0, s_nLevel = -1;
    static inline bool s_bVerify = false;
    static std::uint8_t Generate(TChessboard& node, int nLevel, bool bVerify, TMove* pList, bool, std::size_t nCapacity) {
        ++s_nCalls;
        s_nLevel = nLevel;
        s_bVerify = bVerify;
        if (s_bNone || nCapacity == 0) return 0;
        pList[0] = MakeMove(node.WhiteKingSquare(), node.WhiteKingSquare());
        return 1;
    }
};

TEST(ReplyScoring, ForcedMatePassesAskWhetherWhiteKeepsACandidate) {
    TFFMCandidateHooks& hooks = FFMCandidateHooks();
    const TFFMCandidateGenerator fnOld = hooks.m_fnFirst.exchange(&TFakeGenerator::Generate);
    TRoot root("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 3);
    TChessboard& white = *root.m_pNode;
    TChessboard& child = PrepareChild(white);
    TMove m = MakeMove(6, 7);  // Kg1-h1
    ASSERT_TRUE(MakeWhiteMove(child, m));
    TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
    black = child;
    black.m_nMoves = 16;
    black.m_nRootMoves = 17;
    black.m_ucSearchType = 2;
    black.Heur = SH_FINDFORCEDMATE;
    black.HeurParams = ComputeHeurParams(black);
    TSearchStatePlain& td = ThreadState(black);
    td.FFMPassLevel = 4;
    td.VerifyHeuristics = 1;

    std::map<std::string, int> aScores[2];
    for (int nNone = 0; nNone < 2; ++nNone) {
        TFakeGenerator::s_bNone = nNone == 1;
        TFakeGenerator::s_nCalls = 0;
        TMove aList[kMoveListCapacity + 8];
        const int nCount = GenerateAllBlackReplies(black, aList);
        const int r = ScoreBlackReplies<false, false, false>(black, nCount, aList);
        ASSERT_EQ(r, 8);  // Kf8, Kh8 and six pawn moves, all kept
        for (int i = 0; i < r; ++i) aScores[nNone][MoveKey(aList[i])] = aList[i].m_score;
        EXPECT_GT(TFakeGenerator::s_nCalls, 0);
        EXPECT_EQ(TFakeGenerator::s_nLevel, 4);
        EXPECT_TRUE(TFakeGenerator::s_bVerify);
    }
    int nForward = 0;
    TMove aList[kMoveListCapacity + 8];
    const int nCount = GenerateAllBlackReplies(black, aList);
    for (int i = 0; i < nCount; ++i) {
        TChessboard& after = PrepareChild(black);
        TMove reply = aList[i];
        if (MakeBlackMove(after, reply, 0) == 0) continue;
        const bool bAsked = !IsWhiteMateInOne(after) && !ProbeMateInOneAfterReplies(after);
        const std::string sKey = MoveKey(aList[i]);
        EXPECT_EQ(aScores[1][sKey], aScores[0][sKey] - (bAsked ? 12 : 0)) << sKey;
        nForward += bAsked;
    }
    EXPECT_GT(nForward, 0);
    EXPECT_LT(nForward, 8);  // the king's moves leave Ra8 mate
    hooks.m_fnFirst.store(fnOld);
}

// The terms of the sweeping-rook heuristic, as the change of each reply's score byte when the
// node holds it, in the full and the light scorer alike: quiet pawn steps are put back (+20, a double step +28), a man landing on the
// Black king's open rank or file too (+12); checks, captures and king moves keep their score.
// (The search's own Black nodes are rated short at every depth: the full terms are the
// best-defence root's, the light ones those of the scorer without the node check.)
TEST(ReplyScoring, SweepingRookTerms) {
    for (const TScorer fnScore : {TScorer(&ScoreBlackReplies<false, true, true>), TScorer(&ScoreBlackRepliesLight<false, false>)}) {
        SCOPED_TRACE(fnScore == TScorer(&ScoreBlackRepliesLight<false, false>) ? "light" : "full");
        TRoot root("7k/p7/8/4r3/8/1p6/8/K1R5 w - - 0 1", 3);
        TChessboard& white = *root.m_pNode;
        TChessboard& child = PrepareChild(white);
        TMove m = MakeMove(2, 10);  // Rc1-c2
        ASSERT_TRUE(MakeWhiteMove(child, m));
        TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
        black = child;
        black.m_nMoves = 16;
        black.m_nRootMoves = 17;
        black.m_ucSearchType = 1;
        std::map<std::string, int> aScores[2];
        for (int nOn = 0; nOn < 2; ++nOn) {
            black.Heur = nOn ? SH_SWEEPINGWHITEROOK : 0;
            black.HeurParams = ComputeHeurParams(black);
            TMove aList[kMoveListCapacity + 8];
            const int nCount = GenerateAllBlackReplies(black, aList);
            const int r = fnScore(black, nCount, aList);
            ASSERT_GT(r, 10);
            for (int i = 0; i < r; ++i) aScores[nOn][MoveKey(aList[i])] = aList[i].m_score;
        }
        ASSERT_EQ(aScores[0].size(), aScores[1].size());
        const auto Key = [](const char* sz) {
            return MoveKey(MakeMove((sz[1] - '1') * 8 + sz[0] - 'a', (sz[3] - '1') * 8 + sz[2] - 'a'));
        };
        const std::map<std::string, int> kDeltas = {
            {Key("a7a6"), 20}, {Key("a7a5"), 28}, {Key("e5e8"), 12}, {Key("e5h5"), 12},
        };
        for (const auto& [sKey, nOff] : aScores[0]) {
            const auto it = kDeltas.find(sKey);
            EXPECT_EQ(aScores[1][sKey] - nOff, it == kDeltas.end() ? 0 : it->second) << sKey;
        }
        // b3-b2 (check), b3xc2 (capture), the king's moves and the rook's other moves are among them.
        for (const char* sz : {"b3b2", "b3c2", "h8g8", "e5e4", "e5e1"}) EXPECT_EQ(aScores[0].count(Key(sz)), 1u) << sz;
    }
}

// The Black bishop the main-diagonal heuristic tracks: with the heuristic on, its steps off the
// king's diagonal move up by 20 primary (80), its capture of White's knight (off the diagonal
// too) by 3 more (no side has a queen or rook); its steps along the diagonal and the king's moves
// keep their scores. Without the thread's tracked square nothing changes.
TEST(ReplyScoring, TrackedDiagonalManTerms) {
    const auto Key = [](const char* sz) {
        return MoveKey(MakeMove((sz[1] - '1') * 8 + sz[0] - 'a', (sz[3] - '1') * 8 + sz[2] - 'a'));
    };
    for (const bool bTracked : {true, false}) {
        SCOPED_TRACE(bTracked ? "tracked" : "no tracked square");
        TRoot root("7k/8/8/8/8/8/1b6/2N1K3 w - - 0 1", 3);
        TChessboard& white = *root.m_pNode;
        TChessboard& child = PrepareChild(white);
        TMove m = MakeMove(4, 5);  // Ke1-f1
        ASSERT_TRUE(MakeWhiteMove(child, m));
        TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
        black = child;
        black.m_nMoves = 16;
        black.m_nRootMoves = 17;
        black.m_ucSearchType = 2;
        ThreadState(black).m_ucMainDiagonalSquare = bTracked ? 9 : 255;  // b2 at the root
        std::map<std::string, int> aScores[2];
        for (int nOn = 0; nOn < 2; ++nOn) {
            black.Heur = nOn ? SH_DONTLEAVEMAINDIAGONAL : 0;
            black.HeurParams = ComputeHeurParams(black);
            TMove aList[kMoveListCapacity + 8];
            const int nCount = GenerateAllBlackReplies(black, aList);
            const int r = ScoreBlackReplies<false, false, false>(black, nCount, aList);
            ASSERT_GT(r, 6);
            for (int i = 0; i < r; ++i) aScores[nOn][MoveKey(aList[i])] = aList[i].m_score;
        }
        const std::map<std::string, int> kDeltas = {{Key("b2a3"), -80}, {Key("b2c1"), -92}};
        ASSERT_EQ(aScores[0].size(), aScores[1].size());
        for (const char* sz : {"b2a3", "b2c1", "b2a1", "b2c3", "b2g7", "h8g8", "h8h7"})
            EXPECT_EQ(aScores[0].count(Key(sz)), 1u) << sz;
        for (const auto& [sKey, nOff] : aScores[0]) {
            const auto it = kDeltas.find(sKey);
            const int nDelta = bTracked && it != kDeltas.end() ? it->second : 0;
            EXPECT_EQ(aScores[1][sKey], std::max(-128, nOff + nDelta)) << sKey;
        }
    }
}

// A reply that stops White's promoting pawn comes forward: against the same position without the
// d7 pawn, a rook move that covers d8 (from behind the pawn too) is moved up by 24 (primary 4 with two White officers, 2 more
// with no White queen, fine unchanged at 16 plies); a reply that leaves the pawn through keeps its
// score.
TEST(ReplyScoring, StoppingAPromotionComesFirst) {
    std::map<std::string, int> aScores[2];
    const char* aFens[2] = {"8/3P4/7r/8/8/K7/B7/1N5k w - - 0 1", "8/8/7r/8/8/K7/B7/1N5k w - - 0 1"};
    for (int nPawn = 0; nPawn < 2; ++nPawn) {
        TRoot root(aFens[nPawn], 3);
        TChessboard& white = *root.m_pNode;
        TChessboard& child = PrepareChild(white);
        TMove m = MakeMove(1, 18);  // Nb1-c3
        ASSERT_TRUE(MakeWhiteMove(child, m));
        TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
        black = child;
        black.m_nMoves = 16;
        black.m_nRootMoves = 17;
        black.m_ucSearchType = 2;
        TMove aList[kMoveListCapacity + 8];
        const int nCount = GenerateAllBlackReplies(black, aList);
        const int r = ScoreBlackReplies<false, false, false>(black, nCount, aList);
        ASSERT_GT(r, 10);
        for (int i = 0; i < r; ++i) aScores[nPawn][MoveKey(aList[i])] = aList[i].m_score;
    }
    const auto Key = [](const char* sz) {
        return MoveKey(MakeMove((sz[1] - '1') * 8 + sz[0] - 'a', (sz[3] - '1') * 8 + sz[2] - 'a'));
    };
    struct TRow {
        const char* m_szMove;
        int m_nDelta;
    };
    const TRow kRows[] = {{"h6h8", -24}, {"h6d6", -24}, {"h6h7", 0}, {"h6g6", 0}, {"h6h2", 0}, {"h1g1", 0}, {"h1h2", 0}};
    for (const TRow& row : kRows) {
        ASSERT_EQ(aScores[0].count(Key(row.m_szMove)), 1u) << row.m_szMove;
        EXPECT_EQ(aScores[0][Key(row.m_szMove)] - aScores[1][Key(row.m_szMove)], row.m_nDelta) << row.m_szMove;
    }
}

// King replies. Each row scores the Black node (16 plies, after White's first move) twice, with a
// setting changed, and lists the change of each king move's score byte; the edge rows hold for the
// full and the light scorer alike.
TEST(ReplyScoring, KingReplyTerms) {
    struct TKingRow {
        const char* m_szName;
        const char* m_szFen;  // White to move; White's first move is made, then Black scores
        const char* m_szWhiteMove;
        int m_nSetting;  // 0: search type 2 against 0; 1: the extended-edge heuristic; 2: traits 0x02
        std::vector<std::pair<const char*, int>> m_aDeltas;
    };
    const TKingRow kRows[] = {
        // Keeping the king within the extended edge: b2-c3 leaves it (edge distances 1, 1 to
        // 2, 2): fine -4; steps that stay on the extended edge keep their score.
        {"extended_edge", "8/8/8/8/8/8/1k6/R6K w - - 0 1", "a1a8", 1,
         {{"b2c3", -4}, {"b2c2", 0}, {"b2b3", 0}, {"b2c1", 0}, {"b2b1", 0}}},
        // From b1 (distances 1, 0) to c2 (2, 1): fine -3; along the first rank nothing.
        {"extended_edge_from_b1", "8/8/8/8/8/8/7R/1k5K w - - 0 1", "h2h8", 1, {{"b1c2", -3}, {"b1c1", 0}, {"b1a2", 0}}},
        // In the exhaustive pass a king move gaining flights moves up by half the gain: a8 has 3,
        // b7 8, b8 and a7 5.
        {"flights_exhaustive", "k7/8/8/8/8/8/7P/7K w - - 0 1", "h2h3", 0, {{"a8b7", -2}, {"a8b8", -1}, {"a8a7", -1}}},
        // Leaving the corner: the weights 8 (corner), 4 (edge) and 0 (off the edge) become 20, 12
        // and 0 with the edge-king traits, and a change of 4 or more counts 8 more: b8 -8 - 8 = -16
        // against -4, b7 -20 - 8 = -28 against -8.
        {"corner_traits", "k7/8/8/8/8/8/7P/7K w - - 0 1", "h2h3", 2, {{"a8b8", -12}, {"a8a7", -12}, {"a8b7", -20}}},
    };
    const auto Key = [](const char* sz) {
        return MoveKey(MakeMove((sz[1] - '1') * 8 + sz[0] - 'a', (sz[3] - '1') * 8 + sz[2] - 'a'));
    };
    for (const TKingRow& row : kRows)
    for (const TScorer fnScore : {TScorer(&ScoreBlackReplies<false, false, false>), TScorer(&ScoreBlackRepliesLight<false, false>)}) {
        // The light scorer has the edge terms too, not the exhaustive pass's flights.
        if (row.m_nSetting == 0 && fnScore != TScorer(&ScoreBlackReplies<false, false, false>)) continue;
        SCOPED_TRACE(std::string(row.m_szName) + (fnScore == TScorer(&ScoreBlackReplies<false, false, false>) ? " full" : " light"));
        std::map<std::string, int> aScores[2];
        for (int nOn = 0; nOn < 2; ++nOn) {
            TRoot root(row.m_szFen, 3);
            TChessboard& white = *root.m_pNode;
            TChessboard& child = PrepareChild(white);
            const char* w = row.m_szWhiteMove;
            TMove m = MakeMove((w[1] - '1') * 8 + w[0] - 'a', (w[3] - '1') * 8 + w[2] - 'a');
            ASSERT_TRUE(MakeWhiteMove(child, m));
            TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
            black = child;
            black.m_nMoves = 16;
            black.m_nRootMoves = 17;
            black.m_ucSearchType = row.m_nSetting != 0 || nOn ? 2 : 0;
            black.Heur = row.m_nSetting == 1 && nOn ? SH_KEEPKINGWITHINEXTEDGE : 0;
            black.m_shPositionTraits = row.m_nSetting == 2 && nOn ? 0x02 : 0;
            black.HeurParams = ComputeHeurParams(black);
            TMove aList[kMoveListCapacity + 8];
            const int nCount = GenerateAllBlackReplies(black, aList);
            const int r = fnScore(black, nCount, aList);
            ASSERT_GT(r, 2);
            for (int i = 0; i < r; ++i) aScores[nOn][MoveKey(aList[i])] = aList[i].m_score;
        }
        ASSERT_EQ(aScores[0].size(), aScores[1].size());
        for (const auto& [szMove, nDelta] : row.m_aDeltas) {
            ASSERT_EQ(aScores[0].count(Key(szMove)), 1u) << szMove;
            EXPECT_EQ(aScores[1][Key(szMove)] - aScores[0][Key(szMove)], nDelta) << szMove;
        }
    }
}

// Under heuristic words the scorers still only order, in the exhaustive pass: every reply the
// make-move accepts is kept (or, when it flags one as rejected, that one is handed back alone), the
// node is byte-identical afterwards and the nesting counter is back.
TEST(ReplyScoring, HeuristicWordsOnlyOrder) {
    const std::uint32_t aWords[] = {
        SH_SWEEPINGWHITEROOK | SH_KEEPKINGWITHINEXTEDGE,
        SH_DONTLOSEANYFIGURES | SH_ASSERTBLACKKINGSURROUNDED | SH_SAVEQUEENROOK,
        SH_SEASNAKE | SH_KEEPKINGONTHEEDGE | SH_DONTLETPROMOTEDQUEENMOVE,
        SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETFIGUREUNBLOCK | SH_KEYSQUARE,
    };
    const char* aFens[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                           "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                           // Black pawns stepping to the second rank before a free promotion square,
                           // White's queen or rook to keep.
                           "8/8/8/8/1k6/p2p3p/8/4K2Q w - - 0 1", "r7/8/8/8/8/1p1p4/1k6/R6K w - - 0 1"};
    int nChecked = 0;
    for (const char* szFen : aFens) {
        TRoot root(szFen, 3);
        TChessboard& white = *root.m_pNode;
        TMove aWhite[kMoveListCapacity + 8];
        const int nWhite = GenerateAllWhiteMoves(white, aWhite);
        for (int i = 0; i < nWhite; i += 4) {
            TChessboard& child = PrepareChild(white);
            TMove m = aWhite[i];
            if (!MakeWhiteMove(child, m)) continue;
            TChessboard& black = white.m_pSearchData->StackNode(kSearchStackSize - 1);
            black = child;
            black.m_ucSearchType = 2;
            for (const std::uint32_t uWord : aWords)
                for (const int nPlies : {16, 36}) {
                    black.m_nMoves = std::uint16_t(nPlies);
                    black.m_nRootMoves = std::uint16_t(nPlies + 1);
                    black.Heur = uWord;
                    black.HeurParams = ComputeHeurParams(black);
                    for (const TInstance& inst : kInstances) {
                        SCOPED_TRACE(std::string(szFen) + " move " + std::to_string(i) + " " + inst.m_szName);
                        TMove aList[kMoveListCapacity + 8];
                        const int nCount = GenerateAllBlackReplies(black, aList);
                        std::set<std::string> made;
                        bool bRejected = false;
                        for (int k = 0; k < nCount; ++k) {
                            TChessboard& reply = PrepareChild(black);
                            TMove r = aList[k];
                            const int v = MakeBlackMove(reply, r, 0);
                            if (v == 0) continue;
                            if (std::uint8_t(v) == 255) bRejected = true;
                            made.insert(MoveKey(aList[k]));
                        }
                        const TChessboard before = black;
                        const int r = inst.m_fn(black, nCount, aList);
                        EXPECT_EQ(std::memcmp(&before, &black, sizeof(TChessboard)), 0);
                        EXPECT_EQ(ThreadState(black).m_nReplyScoringNesting, 0);
                        if (bRejected) {
                            EXPECT_EQ(r, 1);
                            continue;
                        }
                        if (r < 0) {
                            // Only the exact verdicts of the full scorers.
                            EXPECT_TRUE(inst.m_bFull && (r == -2 || r == -3)) << r;
                            continue;
                        }
                        std::set<std::string> kept;
                        for (int k = 0; k < r; ++k) kept.insert(MoveKey(aList[k]));
                        EXPECT_EQ(kept, made);
                        ++nChecked;
                    }
                }
        }
    }
    EXPECT_GT(nChecked, 300);
}

// The search's answers do not depend on the scorers: key sets with them on and off, the model
// and the light orderings, on the small peer problems.
TEST(ReplyScoring, SearchAnswersAreTheSameWithTheScorersOnAndOff) {
    InstallSearchEngine();
    InstallReplyScorers();
    int nCompared = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves > 3 || nCompared >= 40) continue;
        std::string aKeys[2];
        for (int nOn = 0; nOn < 2; ++nOn) {
            SetBlackReplyScorersEnabled(nOn == 1);
            TRoot root(row.m_sFen, row.m_nMoves);
            TMove aWhite[kMoveListCapacity + 8];
            TChessboard& node = *root.m_pNode;
            const int nWhite = GenerateAllWhiteMoves(node, aWhite);
            for (int i = 0; i < nWhite; ++i) {
                TChessboard& child = PrepareChild(node);
                TMove m = aWhite[i];
                if (!MakeWhiteMove(child, m)) continue;
                child.m_ucSearchType = 2;
                const TSearchResult r = FindMateBlackReplies<false, 0>(child);
                const TSearchResult rLight = FindMateBlackReplies<false, 2>(child);
                EXPECT_EQ(r == RESULT_MATE, rLight == RESULT_MATE) << row.m_sId;
                if (r == RESULT_MATE) aKeys[nOn] += MoveKey(aWhite[i]) + " ";
            }
        }
        EXPECT_EQ(aKeys[0], aKeys[1]) << row.m_sId;
        ++nCompared;
    }
    SetBlackReplyScorersEnabled(kBlackReplyScorersDefault);
    EXPECT_GT(nCompared, 20);
}

}  // namespace
}  // namespace tarnwick
