// White wins material and keeps the Black king caged: the short capture search the strict edge
// rule uses to let a Black promotion pass when White takes the new man and still holds the king.
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/attackers.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/types.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/node/node_black_men.h"

namespace tarnwick {

namespace {

using TLocalMoves = std::array<TMove, kMaxMovesPerNode>;

int ValueOf(std::uint8_t ucCode) noexcept { return ucCode == EMPTY ? 0 : PieceValueTable[PieceKind(ucCode)]; }

// The controllers are counted first, so the board copy made by HasMovableBlackPiece is spent only
// on nodes with at least three of them.
bool IsKingZoneHeldWithBlackPiecesFrozen(TChessboard& node) {
    return CountWhiteControllersOfBlackKingZone(node) >= 3 && !HasMovableBlackPiece(node);
}

}  // namespace

// Works on a copy, so the caller's node keeps its move count and check state. King and pawn moves
// do not count; one legal move by another Black man is enough.
bool HasMovableBlackPiece(const TChessboard& b) {
    TChessboard probe = b;
    // The White pass: Black to move, White's check state cleared.
    if (probe.m_nMoves > 0) --probe.m_nMoves;
    probe.m_cWhiteKingCheck = CHECK_NONE;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t u = probe.m_board[s];
        if (!IsBlackMan(u) || u == BLACK_KING || u == BLACK_PAWN) continue;
        if (HasLegalBlackMoveFrom(probe, s)) return true;
    }
    return false;
}

// An and-or search: White needs one move that works, Black's replies must all fail. The balance e
// is kept from White's side along the line, and fnSuccess is asked only after a White move.
bool SearchMaterialGain(TChessboard& node, int nPlies, int e, TMaterialGainTest fnSuccess) {
    TLocalMoves aMoves;
    if (node.WhiteToMove()) {
        const int n = GenerateWhiteMoveList(node, aMoves.data());
        for (int i = 0; i < n; ++i) {
            TMove m = aMoves[std::size_t(i)];
            const std::uint8_t ucTaken = node.m_board[m.m_to];
            TChessboard child;
            CopyChild(child, node);
            if (!MakeWhiteMove(child, m)) continue;
            int g = ValueOf(ucTaken);
            if (m.PromotionKind() != 0) g += PieceValueTable[m.PromotionKind()] - 2;
            if (e + g >= 2) {
                // The gain has to survive Black's best immediate capture or promotion. With e + g
                // = 5 a threat of 3 leaves 2 and passes, while a threat of 4 leaves 1 and fails.
                const int nThreat = std::max(BestBlackPromotionCaptureValue(child), BestBlackCaptureValue(child));
                if (e + g - nThreat >= 2 && fnSuccess && fnSuccess(child)) return true;
            }
            // A move that falls short now may still prepare a gain, so it is searched on with the
            // new balance.
            if (nPlies > 1 && SearchMaterialGain(child, nPlies - 1, e + g, fnSuccess)) return true;
        }
        return false;
    }
    const int n = GenerateBlackReplyList(node, aMoves.data());
    bool bAny = false;
    for (int i = 0; i < n; ++i) {
        TMove m = aMoves[std::size_t(i)];
        const int nTo = m.m_to;
        const std::uint8_t ucTaken = m.IsPass() ? EMPTY : node.m_board[nTo];
        TChessboard child;
        CopyChild(child, node);
        const std::int8_t r = MakeBlackMove(child, m, 0);
        if (r == MAKE_REFUSED) continue;
        if (r == MAKE_HOPELESS) return false;
        bAny = true;
        // A White pawn one step from promotion weighs 2 when lost, instead of its table value.
        int nLoss = ucTaken == WHITE_PAWN && RankOf(nTo) == 6 ? 2 : ValueOf(ucTaken);
        if (m.PromotionKind() != 0) nLoss += PieceValueTable[m.PromotionKind()] - 1;
        // With no ply left for White's answer, any legal Black reply refutes the line.
        if (nPlies <= 1 || !SearchMaterialGain(child, nPlies - 1, e - nLoss, fnSuccess)) return false;
    }
    // Without a legal reply the line succeeds only if Black is in check, so mate counts and
    // stalemate does not.
    return bAny || node.IsBlackInCheck();
}

bool CanWinMaterialAndCageKing(TChessboard& node) {
    if (node.m_nMoves < 5) return false;
    // From a node with White to move, three plies are a White move, every Black reply and a second
    // White move.
    return SearchMaterialGain(node, 3, 0, &IsKingZoneHeldWithBlackPiecesFrozen);
}

}  // namespace tarnwick
