// The seven-ply mate search after a Black promotion: its verdicts in the temporary register (a
// plain result under the plain key, a result under heuristics only under their key, nothing near
// the root or below seven plies), the mating move in the thread's field, and its answers against
// the reference solver on the nodes of small trees with the light reply scorer off and on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/heuristic_flags.h"
#include "core/perft.h"
#include "engine/heuristics/seasnake/sea_snake_seven_ply.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/state/search_thread_data.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

struct TReplyScorers {
    explicit TReplyScorers(bool bOn) {
        InstallReplyScorers();
        SetBlackReplyScorersEnabled(bOn);
    }
    ~TReplyScorers() { SetBlackReplyScorersEnabled(kBlackReplyScorersDefault); }
};

bool IsKeyOf(const std::vector<TMove>& vKeys, const TMove& m) {
    for (const TMove& k : vKeys)
        if ((k.m_from & 63) == (m.m_from & 63) && (k.m_to & 63) == (m.m_to & 63)) return true;
    return false;
}

// What the register holds for the node's board at seven plies: in the main store, under the
// node's own heuristics key (which answers only "no mate under them"), and a mate under that key
// as a reply's look-up sees it.
struct TStored {
    std::uint8_t ucPlain, ucKeyed, ucKeyedMate;
};
TStored StoredAtSeven(TFenRoot& root, const TChessboard& node) {
    TAggregatedTemporaryChessboardRegister* pReg = root.m_problem.GetTempRegister();
    return {pReg->FindResult(7, node.m_board, 0, 0), pReg->FindResult(7, node.m_board, node.Heur, node.HeurParams),
            pReg->FindForReply(7, 7, node.m_board, node.Heur, node.HeurParams)};
}

TEST(SeaSnakeSevenPly, RegisterKeysAndMatingMove) {
    struct TCase {
        const char* szFen;
        int nRootMoves;      // the root's plies are 2n - 1
        int nPlies;          // the node's plies (a copy of the root)
        std::uint32_t uHeur;
        bool bMate;
        std::uint8_t ucPlain, ucKeyed, ucKeyedMate;  // the register afterwards (S: as after PlainMateCheck alone)
    };
    constexpr std::uint8_t U = kRegisterUnknown;
    constexpr std::uint8_t S = 0xF0;
    const TCase kCases[] = {
        // Plain results go to the main store, a mate as a mate and a failure as a failure.
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 6, 11, 0, true, kRegisterMate, kRegisterMate, 255},
        {"8/8/8/8/8/k7/8/K7 w - - 0 1", 6, 11, 0, false, kRegisterNoMate, kRegisterNoMate, 255},
        // Under a heuristic the verdict is filed under its key only: the plain question stays open.
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 6, 11, SH_SAVEQUEENROOK, true, U, U, 1},
        {"8/8/8/8/8/k7/8/K7 w - - 0 1", 6, 11, SH_SAVEQUEENROOK, false, U, kRegisterDoubtful, 0},
        // A root of nine plies or fewer: nothing is stored.
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 5, 9, 0, true, U, U, 255},
        // Below seven plies the plain mate check answers; the register holds only its entries.
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 6, 5, 0, true, S, S, S},
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 6, 3, 0, true, S, S, S},
        {"6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 6, 1, 0, true, S, S, S},
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 6, 1, 0, false, S, S, S},
        {"8/8/8/8/8/k7/8/K7 w - - 0 1", 6, 5, 0, false, S, S, S},
    };
    for (const TCase& c : kCases) {
        SCOPED_TRACE(std::string(c.szFen) + " plies " + std::to_string(c.nPlies) + " heur " +
                     std::to_string(c.uHeur));
        TFenRoot root(c.szFen, c.nRootMoves);
        root.StartSearch(2);
        TChessboard& node = root.m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
        node = *root.m_pNode;
        node.m_nMoves = std::uint16_t(c.nPlies);
        node.Heur = c.uHeur;
        const TChessboard before = node;
        ThreadState(node).m_MatingMove = TMove{};
        TMove mate{};
        const bool bFound = FindMateWithinSevenPlies(node, mate);
        EXPECT_EQ(bFound, c.bMate);
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
        TStored expected{c.ucPlain, c.ucKeyed, c.ucKeyedMate};
        if (c.ucPlain == S) {
            // The same node in a fresh problem, asked only the plain mate check.
            TFenRoot alone(c.szFen, c.nRootMoves);
            alone.StartSearch(2);
            TChessboard& twin = alone.m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
            twin = node;
            twin.m_pSearchData = alone.m_pNode->m_pSearchData;
            twin.m_pProblem = alone.m_pNode->m_pProblem;
            EXPECT_EQ(PlainMateCheck(twin), c.bMate);
            expected = StoredAtSeven(alone, twin);
        }
        if (bFound) {
            EXPECT_TRUE(IsKeyOf(test::ReferenceMatingKeys(node, (std::min(c.nPlies, 7) + 1) / 2), mate))
                << MoveToLongAlgebraic(mate);
            EXPECT_TRUE(IsSameMove(ThreadState(node).m_MatingMove, mate));
        }
        const TStored s = StoredAtSeven(root, node);
        EXPECT_EQ(int(s.ucPlain), int(expected.ucPlain));
        EXPECT_EQ(int(s.ucKeyed), int(expected.ucKeyed));
        EXPECT_EQ(int(s.ucKeyedMate), int(expected.ucKeyedMate));
    }
}

// On the White nodes of small trees (root of eleven plies: the register is written), each node
// asked with seven plies: the answer is the reference's with the light scorer off; with it on a
// mate is still a reference mate and its move a reference key. Each entry the search leaves in
// the main store agrees with the reference.
TEST(SeaSnakeSevenPly, AnswersOnTreeNodes) {
    const char* aFens[] = {"7k/5Kpp/8/8/8/8/R7/2b5 w - - 0 1", "k7/8/8/3K4/8/8/8/6R1 w - - 0 1",
                           "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"};
    for (const bool bScorers : {false, true}) {
        SCOPED_TRACE(bScorers ? "light scorer on" : "light scorer off");
        TReplyScorers scorers(bScorers);
        int nNodes = 0, nMates = 0;
        for (const char* szFen : aFens) {
            TFenRoot root(szFen, 6);
            root.StartSearch(2);
            ForEachTreeNode(*root.m_pNode, 2, [&](TChessboard& tree) {
                if (!tree.WhiteToMove() || tree.m_pParent == nullptr) return;
                TChessboard& white = root.m_pNode->m_pSearchData->StackNode(kSearchStackSize - 1);
                white = tree;
                white.m_nMoves = 7;
                const std::string sWhere = GetFENString(white, false);
                const std::vector<TMove> vKeys = test::ReferenceMatingKeys(white, 4);
                TMove mate{};
                const bool bFound = FindMateWithinSevenPlies(white, mate);
                if (bScorers) {
                    EXPECT_TRUE(!bFound || !vKeys.empty()) << sWhere;
                } else {
                    EXPECT_EQ(bFound, !vKeys.empty()) << sWhere;
                }
                if (bFound) {
                    EXPECT_TRUE(IsKeyOf(vKeys, mate)) << sWhere << " " << MoveToLongAlgebraic(mate);
                }
                const std::uint8_t ucStored = root.m_problem.GetTempRegister()->FindResult(7, white.m_board, 0, 0);
                if (ucStored == kRegisterMate || ucStored == kRegisterNoMate) {
                    EXPECT_EQ(ucStored == kRegisterMate, !vKeys.empty()) << sWhere << ": the stored entry";
                }
                ++nNodes;
                nMates += !vKeys.empty();
            });
        }
        EXPECT_GT(nNodes, 20);
        EXPECT_GT(nMates, 3);
    }
}

}  // namespace
}  // namespace tarnwick
