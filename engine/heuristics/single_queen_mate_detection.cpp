/*
 * Tests the no-move pattern first for the present moment (variant 0) and then for good (variant
 * 1), and records a hit in the node's Heur bits and in the thread's variant byte. The pattern test
 * itself records nothing; storing results is left to the detection.
 */
#include "engine/heuristics/single_queen_mate_detection.h"

#include <cstdint>

#include "core/frozen_men.h"
#include "core/heuristic_flags.h"
#include "engine/search/node_mobility.h"
#include "engine/search/search_thread_data.h"

namespace tarnwick {

bool CanPromoteIntoNoMovePosition(TChessboard& node, int nVariant) noexcept {
    if (node.m_nMoves < 8) return false;
    // Pawns do not count: a lone rook with five pawns gives 1 and fails.
    if (node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights < 2) return false;
    if (node.m_nWhiteQueens == 1) return IsNoMovePosition(node, nVariant);
    // A lone White pawn: nothing to lift, the pawn itself must stand frozen.
    const bool bLonePawn = node.m_nWhiteQueens == 0 && node.m_nWhiteRooks == 0 && node.m_nWhiteBishops == 0 &&
                           node.m_nWhiteKnights == 0 && node.m_nWhitePawns == 1;
    if (!bLonePawn) return false;
    const bool bBlocked = nVariant == 0 ? AreBlackPiecesBlocked(node) : AreBlackPiecesBlockedLongTerm(node);
    return bBlocked && IsWhiteFrozenByBlackPawns(node);
}

bool DetectSingleQueenMate(TChessboard& node) {
    if (!node.m_pSearchData) return false;
    TSearchStatePlain& td = ThreadState(node);
    if (node.IsBlackInCheck()) {
        td.m_ucQueenMateVariant = 255;
        return false;
    }
    if (CanPromoteIntoNoMovePosition(node, 0)) {
        const std::uint32_t uPacked = PackSingleQueenMateSquares(node);
        // The lowest byte goes to entry 0.
        for (int i = 0; i < 4; ++i) td.m_aucQueenMateSquares[std::size_t(i)] = std::uint8_t(uPacked >> (8 * i));
        node.m_pSearchData->m_State.m_RootMates.m_moves.clear();
        // A packed value of exactly 255 leaves the bit unset, so variant 1 may still be tried.
        if (uPacked != 255) {
            node.Heur |= SH_SINGLEQUEENMATE;
            td.m_ucQueenMateVariant = 0;
        }
    }
    // Also catches a bit set before this call; variant 1 is then not tried and the variant byte
    // stays as it is.
    if (node.Heur & SH_SINGLEQUEENMATE) return true;
    if (CanPromoteIntoNoMovePosition(node, 1)) {
        node.m_pSearchData->m_State.m_RootMates.m_moves.clear();
        node.Heur |= SH_SINGLEQUEENMATE;
        td.m_ucQueenMateVariant = 1;
        return true;
    }
    td.m_ucQueenMateVariant = 255;
    return false;
}

}  // namespace tarnwick
