// The scorer's promotion search asks whether White wins Black's last officers, and its preparation
// whether White wins material after a queen promotion; both questions used to be answered by
// searches of the scorer's own and are now asked of the shared material-gain searches. The
// scorer's former searches are kept here, frozen, as the reference: on every White node of some
// perft trees and peer positions, with the arguments the scorer passes, both give the same answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/evasions.h"
#include "core/fen.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "engine/search/shortcuts/material_gain_searches.h"
#include "engine/search/node/node_black_men.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// Puts two material questions to White nodes of small trees, once to the recursive FormerSearch
// and once to the shared search, and expects equal answers. FormerSearch is an and-or search: at a
// White node one winning move is enough, at a Black node each legal reply must still leave White
// winning. The balance travels down as nGain, seen from White's side, and is weighed against
// nTarget only after a White move. The enum picks the question: LastOfficers also wants Black's
// officers gone, NearEdge counts promotions and some lost pawns differently.
enum class TFormerForm : std::uint8_t { LastOfficers, NearEdge };

// Pawns are left out of the sum, so Black with king and pawns alone counts as stripped.
[[nodiscard]] bool FormerBlackHasOfficers(const TChessboard& b) noexcept {
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights != 0;
}

// The scorer's former search, below the root.
bool FormerSearch(TChessboard& node, int nPlies, int nTarget, int nGain, TFormerForm eForm) {
    constexpr int kMoveRoom = int(kMaxMovesPerNode) + 8;
    // Out of plies means not won. With nPlies 3 the line is White, Black, White, and the last
    // White move must reach the target by itself.
    if (!node.m_pSearchData || nPlies <= 0 || node.m_nMoves <= 0) return false;
    TMove aMoves[kMoveRoom];
    auto PromotionGain = [](const TMove& m) { return m.PromotionKind() != 0 ? PieceValue(m.PromotionKind()) - 1 : 0; };
    if (node.WhiteToMove()) {
        int n = 0;
        if (node.IsWhiteInCheck()) {
            n = GenerateWhiteCheckEvasions(node, aMoves);
        } else {
            // The loop stops when fewer than 28 slots are free. A queen has at most 27 moves, so
            // one man's moves cannot run past the array.
            for (int s = 0; s < 64 && n + 28 <= kMoveRoom; ++s)
                if (IsWhiteMan(node.m_board[s])) n += GenerateWhiteManMoves(node, s, aMoves + n);
        }
        for (int i = 0; i < n; ++i) {
            TChessboard& child = PrepareChild(node);
            TMove m = aMoves[i];
            const std::uint8_t ucTaken = node.m_board[aMoves[i].m_to & 63];
            if (!MakeWhiteMove(child, m)) continue;
            // NearEdge takes 3 off the new piece where the other form takes 1, matching the 3
            // charged below when Black captures a White pawn on rank index 6.
            const int nPromotionGain = eForm == TFormerForm::NearEdge && aMoves[i].PromotionKind() != 0
                                           ? PieceValue(aMoves[i].PromotionKind()) - 3
                                           : PromotionGain(aMoves[i]);
            const int g = (IsBlackMan(ucTaken) ? PieceValue(ucTaken) : 0) + nPromotionGain;
            bool bWins = false;
            if (nGain + g >= nTarget) {
                // Black has one move to strike back, so the larger of the two values is taken, not
                // their sum. With target 3 and a gain of 3, a reply worth 1 leaves 2 and the move
                // does not win at once.
                const int nBack = std::max<int>(BestBlackPromotionCaptureValue(child), BestBlackCaptureValue(child));
                const int nNet = nGain + g - nBack;
                bWins = eForm == TFormerForm::NearEdge ? nNet >= nTarget
                                                       : nNet >= nTarget && !FormerBlackHasOfficers(child);
            }
            // Failing the quick test is not final. The gain goes down without nBack, since Black's
            // actual captures are subtracted at his own node and would otherwise count twice.
            if (!bWins && nPlies > 1) bWins = FormerSearch(child, nPlies - 1, nTarget, nGain + g, eForm);
            if (bWins) return true;
        }
        return false;
    }
    const int n = GenerateBlackReplyList(node, aMoves);
    bool bMade = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        const std::uint8_t ucTaken = node.m_board[aMoves[i].m_to & 63];
        const std::int8_t r = MakeBlackMove(child, m, 0);
        if (r == MAKE_REFUSED) continue;
        // This result settles the node against White at once, whereas a refused move is merely
        // passed over.
        if (r == MAKE_HOPELESS) return false;
        bMade = true;
        int nLost = IsWhiteMan(ucTaken) ? PieceValue(ucTaken) : 0;
        if (eForm == TFormerForm::NearEdge && ucTaken == WHITE_PAWN && RankOf(aMoves[i].m_to & 63) == 6) nLost = 3;
        // One reply that holds refutes White's try. From a gain of 5, a Black capture worth 3
        // hands 2 to the next White node.
        if (!FormerSearch(child, nPlies - 1, nTarget, nGain - nLost - PromotionGain(aMoves[i]), eForm)) return false;
    }
    // With no legal reply, check means mate and counts as won whatever the balance; stalemate does
    // not. If replies were made, all of them have failed by now.
    return bMade || node.IsBlackInCheck();
}

TEST(MaterialSearchIdentity, SharedSearchesAnswerAsTheScorersFormerOnes) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 1},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3},
        {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1", 2},
        // Few Black officers, hanging ones, promotions on both sides.
        {"4k3/1P4b1/8/3n4/8/5q2/1p4P1/R3K3 w - - 0 1", 2},
        {"1n2k3/P7/8/2b5/8/8/5p2/4K1R1 w - - 0 1", 2},
    };
    const std::vector<test::TDirectmateRow> peers = test::RequireDirectmates(TARNWICK_PEER_TABLE);
    for (std::size_t i = 0; i < peers.size(); i += 12) roots.emplace_back(peers[i].m_sFen, 1);
    int nCompared = 0, nStripped = 0, nWon = 0;
    for (const auto& [sFen, nDepth] : roots) {
        SCOPED_TRACE(sFen);
        TFenRoot root(sFen, 5);
        root.StartSearch(2);
        auto compare = [&](TChessboard& b) {
            if (!b.WhiteToMove() || b.m_nMoves < 3) return;
            // Target -1 lets White end one unit down, provided Black's last officers are gone.
            for (const int K : {-1, 1, 3, 5}) {
                const bool bFormer = FormerSearch(b, 3, K, 0, TFormerForm::LastOfficers);
                // A failed ASSERT leaves only this lambda, so the walk goes on with the next node.
                ASSERT_EQ(CanWhiteStripBlackPieces(b, 3, std::int16_t(K), 0), bFormer)
                    << "last officers, target " << K << ": " << GetFENString(b, false);
                nStripped += bFormer;
                ++nCompared;
            }
            for (const int nPlies : {1, 3}) {
                const bool bFormer = FormerSearch(b, nPlies, 2, 0, TFormerForm::NearEdge);
                ASSERT_EQ(CanWhiteWinMaterialAfterGain(b, std::uint8_t(nPlies), 2, 0, -1), bFormer)
                    << "after a promotion, " << nPlies << " plies: " << GetFENString(b, false);
                nWon += bFormer;
                ++nCompared;
            }
        };
        compare(*root.m_pNode);
        ForEachTreeNode(*root.m_pNode, nDepth, compare);
    }
    EXPECT_GT(nCompared, 5000);
    // Both answers occur, so the comparison says something.
    EXPECT_GT(nStripped, 100);
    EXPECT_GT(nWon, 100);
}

}  // namespace
}  // namespace tarnwick
