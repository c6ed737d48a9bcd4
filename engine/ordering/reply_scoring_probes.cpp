/*
 * Makes trial moves on the search's node stack to learn whether White has a move that holds
 * against Black's replies. One probe looks at single Black replies. The other asks whether Black
 * still mates in two, and for that it turns the position round with colours swapped, so that a
 * mate search for White can judge Black's attack. Both return at the first White move that
 * succeeds.
 */
#include "engine/ordering/reply_scoring_probes.h"

#include "core/make_move.h"
#include "engine/search/heur_params.h"
#include "engine/search/move_lists.h"
#include "engine/search/node_mate_tests.h"
#include "engine/search/node_white_men.h"
#include "engine/search/search_thread_data.h"

namespace tarnwick {

namespace {

// Looks at king and rook placement only, not at castling rights, so it can say yes when castling
// is no longer allowed.
[[nodiscard]] bool SuggestsCastling(const TChessboard& b) noexcept {
    return (b.m_board[4] == WHITE_KING && (b.m_board[0] == WHITE_ROOK || b.m_board[7] == WHITE_ROOK)) ||
           (b.m_board[60] == BLACK_KING && (b.m_board[56] == BLACK_ROOK || b.m_board[63] == BLACK_ROOK));
}

}  // namespace

bool MakeColourFlippedPosition(const TChessboard& src, TChessboard& dst, int nPlies) noexcept {
    dst = src;
    for (int sq = 0; sq < 64; ++sq) {
        // The xor with 56 mirrors the rank and keeps the file: square 12 is filled from square 52.
        const std::uint8_t c = src.m_board[sq ^ 56];
        dst.m_board[sq] = c == EMPTY ? EMPTY : std::uint8_t(c ^ (FIG_WHITE | FIG_BLACK));
    }
    dst.m_pParent = nullptr;
    dst.m_lastMove = TMove{};
    dst.m_nMoves = std::uint16_t(nPlies);
    dst.m_nRootMoves = std::uint16_t(nPlies);
    dst.m_ucLineState = 0;
    for (std::uint8_t& s : dst.DLFUSquares) s = 255;
    // The data copied from src must be rebuilt from the new board here, before HeurParams is
    // computed from dst.
    if (!dst.UpdateFromBoard(true)) return false;
    dst.m_usNodeFlags = std::uint16_t(dst.m_usNodeFlags & ~0x800u);
    dst.Heur = 0;
    dst.HeurParams = ComputeHeurParams(dst);
    return true;
}

bool ProbeWhiteMovesWithReplies(TChessboard& node) {
    TMove aWhite[kMoveListCapacity + 8];
    const int nWhite = GenerateAllWhiteMoves(node, aWhite);
    for (int i = 0; i < nWhite; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove w = aWhite[i];
        if (!MakeWhiteMove(child, w)) continue;
        TMove aBlack[kMoveListCapacity + 8];
        const int nBlack = GenerateAllBlackReplies(child, aBlack);
        bool bFails = false;
        for (int k = 0; k < nBlack && !bFails; ++k) {
            TChessboard& grand = PrepareChild(child);
            TMove b = aBlack[k];
            const std::uint8_t ucMade = std::uint8_t(MakeBlackMove(grand, b, 0));
            if (ucMade == 0) continue;
            bFails = ucMade == 255 || (grand.IsWhiteInCheck() && !CanWhiteMeetCheck(grand));
        }
        // A child without any Black reply also ends here, since nothing has set bFails.
        if (!bFails) return true;
    }
    return false;
}

bool WhiteHasMoveStoppingBlackMateInTwo(TChessboard& node) {
    TMove aWhite[kMoveListCapacity + 8];
    const int nWhite = GenerateAllWhiteMoves(node, aWhite);
    for (int i = 0; i < nWhite; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove w = aWhite[i];
        if (!MakeWhiteMove(child, w)) continue;
        // The flipped board on the slot below (the child stays intact for the next move).
        TChessboard& flipped = node.m_pSearchData->StackNode(child.m_nMoves);
        // When the flip fails or castling might matter, the mate search is not asked and the move
        // counts as a defence.
        if (!MakeColourFlippedPosition(child, flipped, 3) || SuggestsCastling(flipped)) return true;
        if (!IsMateInTwoForEvaluation(flipped)) return true;
    }
    return false;
}

}  // namespace tarnwick
