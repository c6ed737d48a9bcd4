#include "engine/ordering/white_scorer/white_scorer_force_return.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/ordering/replies/black_moves_to_square.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

constexpr int kMoveRoom = int(kMaxMovesPerNode) + 8;

[[nodiscard]] int Chebyshev(int a, int b) noexcept {
    return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3)));
}

[[nodiscard]] bool IsListed(const std::uint8_t* p, int n, int s) noexcept { return std::find(p, p + n, std::uint8_t(s)) != p + n; }

// After a White move of the tree: the squares Black's men could take or reach.
void AddSquaresAfterWhiteMove(TChessboard& pos, int nKingBefore, std::uint8_t* pSquares, int& nCount) {
    for (int s = 0; s < 64 && nCount < 64; ++s) {
        if (s == nKingBefore || IsListed(pSquares, nCount, s)) continue;
        bool bAdd = false;
        std::uint8_t aTakers[kAttackerListCapacity];
        const std::uint8_t nTakers = FindBlackAttackersMarkPinned(pos, s & 7, s >> 3, aTakers);
        for (int i = 0; i < nTakers && !bAdd; ++i) {
            const int from = aTakers[i] & ATTACKER_SQUARE_MASK;
            bAdd = pos.m_board[from] != BLACK_PAWN || Chebyshev(from, nKingBefore) <= 2;
        }
        if (!bAdd && Chebyshev(s, nKingBefore) > 3) {
            TMove aTo[kMoveRoom];
            const std::uint8_t nTo = ListBlackMovesToSquare(pos, s, aTo);
            for (int i = 0; i < nTo && !bAdd; ++i) {
                const int from = aTo[i].m_from & 63;
                bAdd = pos.m_board[from] != BLACK_PAWN || Chebyshev(from, nKingBefore) <= 2;
            }
        }
        if (bAdd) pSquares[nCount++] = std::uint8_t(s);
    }
}

}  // namespace

void CollectKingMarchAvoidSquares(TChessboard& node, const TMoveTreeLevel& tree, std::uint8_t* pSquares, int& nCount) {
    for (const TMoveTreeEntry& e : tree) {
        TChessboard& child = PrepareChild(node);
        TMove m = e.m_Move;
        if (node.WhiteToMove()) {
            const int nKingBefore = node.BlackKingSquare();
            if (m.m_from == m.m_to) {
                if (node.IsWhiteInCheck()) continue;
                MakeWhitePass(child);
            } else if (!MakeWhiteMove(child, m)) {
                continue;
            }
            if (!child.IsBlackInCheck()) AddSquaresAfterWhiteMove(child, nKingBefore, pSquares, nCount);
        } else if (MakeBlackMove(child, m, 0) <= 0) {
            continue;
        }
        CollectKingMarchAvoidSquares(child, e.m_Children, pSquares, nCount);
    }
}

void ComputeKingMarchAvoidSquares(TChessboard& node) {
    if (!node.m_pSearchData) return;
    TSearchStatePlain& td = ThreadState(node);
    td.m_nKingMarchAvoidCount = 0;
    if (node.m_nMoves <= 16 || !node.m_nWhiteQueens || node.IsWhiteInCheck()) return;
    TChessboard& passed = PrepareChild(node);
    MakeWhitePass(passed);
    TMove aKing[kMoveRoom];
    std::uint8_t n = GenerateBlackKingMoves(passed, passed.m_cBlackKingFile, passed.m_cBlackKingRank, aKing);
    n = FilterLegalBlackMoves(passed, aKing, n);
    if (n != 1) return;
    TChessboard& reply = PrepareChild(passed);
    TMove m = aKing[0];
    if (MakeBlackMove(reply, m, 1) <= 0) return;
    TMoveTreeLevel tree;
    if (!ProveReturnToPosition(reply, 11, tree, node, true, true)) return;
    std::uint8_t aLocal[64];
    int nLocal = 0;
    CollectKingMarchAvoidSquares(reply, tree, aLocal, nLocal);
    for (int i = 0; i < nLocal && td.m_nKingMarchAvoidCount < 64; ++i)
        if (!IsListed(td.m_aucKingMarchAvoidSquares.data(), td.m_nKingMarchAvoidCount, aLocal[i]))
            td.m_aucKingMarchAvoidSquares[td.m_nKingMarchAvoidCount++] = aLocal[i];
}

}  // namespace tarnwick
