/*
 * Plays a short two-sided search in which White needs one move that reaches the material target
 * and Black needs one reply that spoils it. One function serves both sides by recursion and passes
 * the running gain down: White's captures and promotions raise it, Black's lower it. A White node
 * succeeds on a single winning move, a Black node only if White still wins after each reply.
 */
#include "engine/ordering/white_scorer_material_win.h"

#include <algorithm>

#include "core/evasions.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/node_black_men.h"
#include "engine/search/search_thread_data.h"

namespace tarnwick {

namespace {

constexpr int kMoveRoom = int(kMaxMovesPerNode) + 8;

[[nodiscard]] int PromotionGain(const TMove& m) noexcept {
    return m.PromotionKind() != 0 ? PieceValue(m.PromotionKind()) - 1 : 0;
}

[[nodiscard]] bool BlackHasOfficers(const TChessboard& b) noexcept {
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights != 0;
}

}  // namespace

int SearchMaterialWin(TChessboard& node, int nPlies, int nTarget, int nGain, TMove* pOut) {
    if (!node.m_pSearchData || nPlies <= 0) return 0;
    TMove aMoves[kMoveRoom];
    if (node.WhiteToMove()) {
        int n = 0;
        if (node.IsWhiteInCheck()) {
            n = GenerateWhiteCheckEvasions(node, aMoves);
        } else {
            // A queen has at most 27 moves, so stopping when fewer than 28 slots are free keeps
            // one man's moves from overrunning the array.
            for (int s = 0; s < 64 && n + 28 <= kMoveRoom; ++s)
                if (IsWhiteMan(node.m_board[s])) n += GenerateWhiteManMoves(node, s, aMoves + n);
        }
        int nFound = 0;
        for (int i = 0; i < n; ++i) {
            TChessboard& child = PrepareChild(node);
            TMove m = aMoves[i];
            const std::uint8_t ucTaken = node.m_board[aMoves[i].m_to & 63];
            if (!MakeWhiteMove(child, m)) continue;
            const int g = (IsBlackMan(ucTaken) ? PieceValue(ucTaken) : 0) + PromotionGain(aMoves[i]);
            bool bWins = false;
            // With nGain 5, a capture worth 9 and a best Black capture of 3 the net is 11, enough
            // for a target up to 11 even while officers remain.
            if (nGain + g >= nTarget) {
                const int nBack = std::max<int>(BestBlackPromotionCaptureValue(child), BestBlackCaptureValue(child));
                const int nNet = nGain + g - nBack;
                bWins = nNet >= nTarget && (!BlackHasOfficers(child) || nNet >= 11);
            }
            // nBack is not passed down, since the Black node subtracts what each actual reply
            // takes.
            if (!bWins && nPlies > 1) bWins = SearchMaterialWin(child, nPlies - 1, nTarget, nGain + g, nullptr) != 0;
            if (!bWins) continue;
            if (!pOut) return 1;
            pOut[nFound++] = aMoves[i];
        }
        return nFound;
    }
    const int n = GenerateBlackReplyList(node, aMoves);
    bool bMade = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        const std::uint8_t ucTaken = node.m_board[aMoves[i].m_to & 63];
        const std::int8_t r = MakeBlackMove(child, m, 0);
        if (r == MAKE_REFUSED) continue;
        if (r == MAKE_HOPELESS) return 0;
        bMade = true;
        const int nLeft = nGain - (IsWhiteMan(ucTaken) ? PieceValue(ucTaken) : 0) - PromotionGain(aMoves[i]);
        if (!SearchMaterialWin(child, nPlies - 1, nTarget, nLeft, nullptr)) return 0;
    }
    // With no move made, check means mate and counts as success; stalemate counts as failure.
    return bMade || node.IsBlackInCheck() ? 1 : 0;
}

}  // namespace tarnwick
