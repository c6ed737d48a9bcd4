// Every Black reply scorer in the exhaustive pass with no heuristic in force, over Black nodes one
// White move below the peer problems and at the ends of random walks (some of which step back to
// repeat a position): the answer is the count of the legal replies, kept in front as a permutation
// of them, or a verdict a plain legal-move search confirms. A "not mated" answer must come from a
// reply that checkmates White, from a check after which every White move lets Black mate (at once,
// or in two), or from the register's exact entry of a reply's position; a repetition answer only
// from a reply the search's own walk finds repeating four plies up, and with the thread's
// repetition entry raised beyond the node, so that the search reads it as a repetition and not as
// a doubtful answer. The node comes back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/make_move.h"
#include "core/perft.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/stores/register_access.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

using TScorer = int (*)(TChessboard&, int, TMove*);
struct TInstance {
    const char* m_szName;
    TScorer m_fn;
    bool m_bFull;  // may answer "not mated"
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

using TMoveKey = std::tuple<int, int, int>;
TMoveKey KeyOf(const TMove& m) { return {m.m_from, m.m_to, m.PromotionKind()}; }

// A move of the side to move made on a copy linked below the node.
TChessboard Played(TChessboard& node, TMove m) {
    TChessboard child = node;
    child.m_pParent = &node;
    if (node.WhiteToMove()) {
        EXPECT_NE(MakeWhiteMove(child, m), 0);
    } else {
        EXPECT_NE(MakeBlackMove(child, m, 1), 0);
    }
    return child;
}

bool IsCheckmated(TChessboard& b) {
    const bool bInCheck = b.WhiteToMove() ? b.IsWhiteInCheck() : b.IsBlackInCheck();
    return bInCheck && LegalMoves(b).empty();
}

// Black to move: Black forces checkmate of White within nMoves Black moves.
bool BlackForcesMate(TChessboard& node, int nMoves) {
    for (const TMove& m : LegalMoves(node)) {
        TChessboard after = Played(node, m);
        const std::vector<TMove> answers = LegalMoves(after);
        if (answers.empty()) {
            if (after.IsWhiteInCheck()) return true;
            continue;
        }
        if (nMoves == 1) continue;
        bool bEvery = true;
        for (const TMove& w : answers) {
            TChessboard next = Played(after, w);
            if (LegalMoves(next).empty() || !BlackForcesMate(next, nMoves - 1)) {
                bEvery = false;
                break;
            }
        }
        if (bEvery) return true;
    }
    return false;
}

// White to move after a Black check: every White move lets Black force mate within nMoves (a
// White move that mates or stalemates Black stops it). Then White can never mate after the check.
bool EveryWhiteMoveLetsBlackMate(TChessboard& afterReply, int nMoves) {
    const std::vector<TMove> moves = LegalMoves(afterReply);
    if (moves.empty()) return false;
    for (const TMove& w : moves) {
        TChessboard next = Played(afterReply, w);
        if (LegalMoves(next).empty() || !BlackForcesMate(next, nMoves)) return false;
    }
    return true;
}

bool HasBareWhiteKing(const TChessboard& b) {
    return std::count_if(std::begin(b.m_board), std::begin(b.m_board) + 64, [](TPieceCode c) { return IsWhiteMan(c); }) == 1;
}

// What a plain legal-move search finds behind a "not mated" answer.
enum class EWhy { Unjustified, MatesWhite, MateInOneAfterEveryMove, MateInTwoAfterEveryMove, Register };
constexpr std::array<const char*, 5> kWhyNames = {"unjustified", "reply mates White", "Black mates in one after every White move",
                                                  "Black mates in two after every White move", "register"};

EWhy WhyNotMated(TChessboard& node, const std::vector<TMove>& legal) {
    for (const TMove& m : legal) {
        TChessboard child = Played(node, m);
        if (!child.IsWhiteInCheck()) continue;
        if (IsCheckmated(child)) return EWhy::MatesWhite;
    }
    for (const TMove& m : legal) {
        TChessboard child = Played(node, m);
        if (child.IsWhiteInCheck() && EveryWhiteMoveLetsBlackMate(child, 1)) return EWhy::MateInOneAfterEveryMove;
    }
    // The register's entry is the search's: confirmed by the reference solver where it reaches,
    // and beyond it when White has only the king left (no mate at any depth).
    bool bUnconfirmed = false;
    for (const TMove& m : legal) {
        TChessboard child = Played(node, m);
        if (RegisterFindResult(child, child.m_nMoves) != RESULT_NO_MATE) continue;
        if (child.m_nMoves <= 5 ? !test::ReferenceWhiteMates(child, (child.m_nMoves + 1) / 2) : HasBareWhiteKing(child))
            return EWhy::Register;
        bUnconfirmed = true;
    }
    for (const TMove& m : legal) {
        TChessboard child = Played(node, m);
        if (child.IsWhiteInCheck() && EveryWhiteMoveLetsBlackMate(child, 2)) return EWhy::MateInTwoAfterEveryMove;
    }
    // A register entry deeper than the reference solver reaches is taken as the search's.
    return bUnconfirmed ? EWhy::Register : EWhy::Unjustified;
}

// A legal reply the search's own walk finds repeating an earlier board four plies up (the only
// distance the exhaustive pass books), on the same board as the child.
bool HasReplyRepeatingFourPliesUp(TChessboard& node, const std::vector<TMove>& legal) {
    for (const TMove& m : legal) {
        TChessboard child = Played(node, m);
        const TChessboard* pA = FindRepeatedAncestor(child, node.m_nRootMoves);
        if (pA && pA->m_nMoves == child.m_nMoves + 4 && std::memcmp(pA->m_board, child.m_board, 64) == 0) return true;
    }
    return false;
}

struct TTally {
    int m_nNodes = 0, m_nCalls = 0, m_nRepetitions = 0;
    std::array<int, 5> m_anNotMated{};
};

// Runs every instance on the node (Black to move, in a node-stack slot) with Heur 0 in the
// exhaustive pass, and checks each answer.
void CheckNode(TChessboard& node, const std::string& sWhere, TTally& tally) {
    ASSERT_FALSE(node.WhiteToMove()) << sWhere;
    node.m_ucSearchType = 2;
    node.Heur = 0;
    node.HeurParams = ComputeHeurParams(node);
    const std::vector<TMove> legal = LegalMoves(node);
    std::vector<TMoveKey> legalKeys;
    for (const TMove& m : legal) legalKeys.push_back(KeyOf(m));
    std::sort(legalKeys.begin(), legalKeys.end());
    TSearchStatePlain& td = ThreadState(node);
    ++tally.m_nNodes;
    int nVerdictCache = -1;  // the reason of a "not mated" answer, found once per node
    for (const TInstance& inst : kInstances) {
        SCOPED_TRACE(sWhere + " plies " + std::to_string(node.m_nMoves) + " " + inst.m_szName);
        TMove aList[kMoveListCapacity + 8];
        const int nCount = GenerateAllBlackReplies(node, aList);
        const TChessboard before = node;
        const std::uint8_t nNesting = td.m_nReplyScoringNesting;
        td.m_ashRepetitionPly[node.m_nMoves] = 0;
        const int r = inst.m_fn(node, nCount, aList);
        ++tally.m_nCalls;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof(TChessboard)), 0) << "the node changed";
        EXPECT_EQ(td.m_nReplyScoringNesting, nNesting);
        if (r >= 0) {
            // The kept replies are exactly the legal ones, each once; the refused ones behind.
            ASSERT_LE(r, nCount);
            std::vector<TMoveKey> kept;
            for (int i = 0; i < r; ++i) {
                EXPECT_NE(aList[i].m_score, SCORE_EXCLUDED);
                kept.push_back(KeyOf(aList[i]));
            }
            for (int i = r; i < nCount; ++i) EXPECT_EQ(aList[i].m_score, SCORE_EXCLUDED);
            std::sort(kept.begin(), kept.end());
            EXPECT_EQ(kept, legalKeys);
        } else if (r == -2) {
            EXPECT_TRUE(inst.m_bFull) << "the light scorer answered not mated";
            if (nVerdictCache < 0) nVerdictCache = int(WhyNotMated(node, legal));
            ++tally.m_anNotMated[std::size_t(nVerdictCache)];
            EXPECT_NE(nVerdictCache, int(EWhy::Unjustified)) << "not mated without a reason a legal-move search finds";
        } else if (r == -3) {
            ++tally.m_nRepetitions;
            EXPECT_EQ(td.m_bNoRepetitionBooking, 0);
            EXPECT_GT(node.m_nMoves, 13) << "a repetition this near the leaves of the exhaustive pass";
            EXPECT_TRUE(HasReplyRepeatingFourPliesUp(node, legal));
            // Read by the search as a repetition only when the entry reaches beyond the node.
            EXPECT_GT(td.m_ashRepetitionPly[node.m_nMoves], node.m_nMoves);
        } else {
            ADD_FAILURE() << "answer " << r << " in the exhaustive pass with no heuristic";
        }
    }
}

// The node one slot up the stack, so that the scorer's own children do not overwrite it.
TChessboard& StackCopy(TFenRoot& root, const TChessboard& node) {
    TChessboard& copy = root.m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
    copy = node;
    return copy;
}

TEST(ReplyScoringVerdicts, PeerProblemsAfterTheirFirstMoves) {
    TTally tally;
    const std::vector<test::TDirectmateRow> rows = test::PeerTable();
    for (std::size_t nRow = 0; nRow < rows.size(); ++nRow) {
        const test::TDirectmateRow& row = rows[nRow];
        TFenRoot root(row.m_sFen, row.m_nMoves);
        root.StartSearch(2);
        root.m_pNode->Heur = 0;
        root.m_pNode->HeurParams = ComputeHeurParams(*root.m_pNode);
        const std::vector<TMove> firsts = LegalMoves(*root.m_pNode);
        // Half the first moves of each row, the other half in the next row.
        for (std::size_t i = nRow % 2; i < firsts.size(); i += 2) {
            TChessboard& child = PrepareChild(*root.m_pNode);
            TMove m = firsts[i];
            ASSERT_TRUE(MakeWhiteMove(child, m));
            TChessboard& node = StackCopy(root, child);
            const std::uint16_t nOwn = node.m_nMoves, nOwnRoot = node.m_nRootMoves;
            // Its own plies, the Black nodes of 9- and 15-ply searches, and the depths of the
            // probes of checking replies and the hanging-man terms.
            for (const int nPlies : {int(nOwn), 8, 14, 30, 36}) {
                node.m_nMoves = std::uint16_t(nPlies);
                node.m_nRootMoves = std::uint16_t(std::max<int>(nOwnRoot, nPlies + 1));
                CheckNode(node, row.m_sId + " after " + MoveToUci(m), tally);
                if (::testing::Test::HasFatalFailure()) return;
            }
            node.m_nMoves = nOwn;
            node.m_nRootMoves = nOwnRoot;
        }
    }
    std::printf("peer nodes %d, calls %d, not mated:", tally.m_nNodes, tally.m_nCalls);
    for (std::size_t i = 0; i < kWhyNames.size(); ++i) std::printf(" %s %d;", kWhyNames[i], tally.m_anNotMated[i]);
    std::printf(" repetitions %d\n", tally.m_nRepetitions);
    EXPECT_GT(tally.m_nNodes, 300);
    EXPECT_GT(tally.m_anNotMated[std::size_t(EWhy::MatesWhite)], 0);  // the verdict path ran
}

// The register filled by the plain search itself, deep enough for the scorers to read it: a
// Black node of 14 plies where one reply takes White's last man, searched exhaustively (every
// reply's position stored with its exact answer), then scored. The bare White king can never
// mate, so a "not mated" answer read from the register is exact; the other replies' entries
// are the search's mates.
TEST(ReplyScoringVerdicts, RegisterFilledByTheSearch) {
    struct TRow {
        const char* m_szFen;  // White to move
        const char* m_szFirst;
    };
    const TRow kRows[] = {
        {"7k/8/8/8/8/8/8/K5R1 w - - 0 1", "g1g8"},
        {"7k/8/8/8/8/8/8/K5Q1 w - - 0 1", "g1g7"},
        {"k7/8/8/8/8/8/1r6/K3N3 w - - 0 1", "e1c2"},
        {"k7/8/8/8/8/8/8/K4B2 w - - 0 1", "f1b5"},
    };
    TTally tally;
    for (const TRow& row : kRows) {
        TFenRoot root(row.m_szFen, 8);
        root.StartSearch(2);
        root.m_pNode->Heur = 0;
        root.m_pNode->HeurParams = ComputeHeurParams(*root.m_pNode);
        TMove m{};
        for (const TMove& c : LegalMoves(*root.m_pNode))
            if (MoveToUci(c) == row.m_szFirst) m = c;
        TChessboard& child = PrepareChild(*root.m_pNode);
        ASSERT_TRUE(MakeWhiteMove(child, m)) << row.m_szFirst;
        TChessboard& node = StackCopy(root, child);
        node.Heur = 0;
        node.HeurParams = ComputeHeurParams(node);
        // Some reply takes White's last man: the node is not mated, and the search says so.
        EXPECT_EQ((FindMateBlackReplies<false, 0>(node)), RESULT_NO_MATE);
        CheckNode(node, std::string(row.m_szFen) + " after " + row.m_szFirst, tally);
    }
    std::printf("register nodes %d, not mated:", tally.m_nNodes);
    for (std::size_t i = 0; i < kWhyNames.size(); ++i) std::printf(" %s %d;", kWhyNames[i], tally.m_anNotMated[i]);
    std::printf("\n");
    EXPECT_GT(tally.m_anNotMated[std::size_t(EWhy::Register)], 0);  // the register path ran
}

// Random legal walks down from a few positions, ending with Black to move. At every step a move
// that takes back the same side's move of two plies ago is preferred half of the time, so that
// many walks end next to a repetition. The roots are set up so that the walks end at 6, 16 and 30
// plies, with the whole line's plies consistent.
TEST(ReplyScoringVerdicts, RandomWalksSomeRepeating) {
    const char* aFens[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                           "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                           "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                           "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
                           "6k1/1r6/8/8/8/8/r5PP/1Q5K w - - 0 1",
                           "4k3/8/8/8/8/8/4q3/R3K2R w KQ - 0 1"};
    std::mt19937 rng(1812);
    TTally tally;
    int nWalk = 0;
    for (const char* szFen : aFens) {
        for (const int nEndPlies : {6, 16, 30}) {
            for (int nRep = 0; nRep < 8; ++nRep, ++nWalk) {
                const int nLength = 3 + 2 * int(rng() % 3);  // 3, 5 or 7 plies
                TFenRoot root(szFen, (nEndPlies + nLength + 1) / 2);
                root.StartSearch(2);
                root.m_pNode->Heur = 0;
                root.m_pNode->HeurParams = ComputeHeurParams(*root.m_pNode);
                TChessboard* pNode = root.m_pNode;
                std::vector<TMove> line;
                bool bEnded = false;
                for (int nPly = 0; nPly < nLength; ++nPly) {
                    const std::vector<TMove> moves = LegalMoves(*pNode);
                    if (moves.empty()) {
                        bEnded = true;
                        break;
                    }
                    TMove m = moves[rng() % moves.size()];
                    if (line.size() >= 2 && rng() % 2 == 0) {
                        const TMove back = MakeMove(line[line.size() - 2].m_to, line[line.size() - 2].m_from);
                        for (const TMove& c : moves)
                            if (IsSameMove(c, back)) m = c;
                    }
                    TChessboard& child = PrepareChild(*pNode);
                    const bool bMade = pNode->WhiteToMove() ? MakeWhiteMove(child, m) != 0 : MakeBlackMove(child, m, 1) != 0;
                    ASSERT_TRUE(bMade);
                    line.push_back(m);
                    pNode = &child;
                }
                if (bEnded) continue;
                ASSERT_EQ(pNode->m_nMoves, nEndPlies);
                std::string sLine;
                for (const TMove& m : line) sLine += " " + MoveToUci(m);
                CheckNode(*pNode, std::string(szFen) + " walk" + sLine, tally);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
    std::printf("walk nodes %d, calls %d, not mated:", tally.m_nNodes, tally.m_nCalls);
    for (std::size_t i = 0; i < kWhyNames.size(); ++i) std::printf(" %s %d;", kWhyNames[i], tally.m_anNotMated[i]);
    std::printf(" repetitions %d\n", tally.m_nRepetitions);
    EXPECT_GT(tally.m_nNodes, 100);
    EXPECT_GT(tally.m_nRepetitions, 0);  // the repetition path ran
}

}  // namespace
}  // namespace tarnwick
